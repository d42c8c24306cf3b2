'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { inspect } = require('node:util');

const { assertThrowsLike, packageDir, temporaryDirectory, widgetService } = require('./support.js');

const ferrow = require(packageDir);

const arity = {
  name: 'TypeError',
  code: 'ERR_INVALID_ARG_TYPE',
  message: 'reloadTimelines accepts no arguments or one supported widget kind string.',
};
const kindNotString = { name: 'TypeError', code: 'ERR_INVALID_ARG_TYPE', message: 'The native widget kind must be a string.' };
const kindUnsupported = {
  name: 'RangeError',
  code: 'ERR_INVALID_ARG_VALUE',
  message: 'A supported native widget kind is required.',
};
const notMainProcess = {
  name: 'Error',
  code: 'ERR_FERROW_BRIDGE',
  message: 'reloadTimelines must run in the Electron main process with its AppKit event loop.',
};


// Sets process.type (as the Electron main process has it, "browser") for one
// test; undefined removes it, a descriptor is used as given.
function withProcessType(t, value) {
  const previous = Object.getOwnPropertyDescriptor(process, 'type');
  t.after(() => {
    delete process.type;
    if (previous) Object.defineProperty(process, 'type', previous);
  });
  delete process.type;
  if (value && typeof value === 'object' && ('get' in value || 'value' in value)) {
    Object.defineProperty(process, 'type', { configurable: true, ...value });
  } else if (value !== undefined) {
    process.type = value;
  }
}

async function withService(t) {
  const service = await widgetService(t, temporaryDirectory(t));
  const previous = process.env.PLATFORM_WIDGET_CENTER_SOCKET;
  process.env.PLATFORM_WIDGET_CENTER_SOCKET = service.socketPath;
  t.after(() => {
    if (previous === undefined) delete process.env.PLATFORM_WIDGET_CENTER_SOCKET;
    else process.env.PLATFORM_WIDGET_CENTER_SOCKET = previous;
  });
  return service;
}

test('in the main process, reloads reach the widget service as one line each', async (t) => {
  withProcessType(t, 'browser');
  const service = await withService(t);
  assert.equal(ferrow.reloadTimelines(), true);
  for (const kind of ['DayPlenda', 'CalendarOverview', 'CalendarMonth', 'TomatoFocus']) {
    assert.equal(ferrow.reloadTimelines(kind), true);
  }
  assert.deepEqual(await service.received(5), [
    'reload-all\n',
    'reload-kind DayPlenda\n',
    'reload-kind CalendarOverview\n',
    'reload-kind CalendarMonth\n',
    'reload-kind TomatoFocus\n',
  ]);
});

test('without a listening widget service a reload still succeeds', (t) => {
  withProcessType(t, 'browser');
  const previous = process.env.PLATFORM_WIDGET_CENTER_SOCKET;
  process.env.PLATFORM_WIDGET_CENTER_SOCKET = `${temporaryDirectory(t)}/nobody.sock`;
  t.after(() => {
    if (previous === undefined) delete process.env.PLATFORM_WIDGET_CENTER_SOCKET;
    else process.env.PLATFORM_WIDGET_CENTER_SOCKET = previous;
  });
  assert.equal(ferrow.reloadTimelines(), true);
  assert.equal(ferrow.reloadTimelines('DayPlenda'), true);
});

test('checks its arguments in order, before the process', async (t) => {
  withProcessType(t, undefined); // the argument errors come first even outside the main process
  const service = await withService(t);
  const cases = [
    [['DayPlenda', 'DayPlenda'], arity],
    [[1, 2, 3], arity],
    [[undefined], kindNotString],
    [[null], kindNotString],
    [[1], kindNotString],
    [[new String('DayPlenda')], kindNotString],
    [[''], kindUnsupported],
    [['dayplenda'], kindUnsupported],
    [['DAYPLENDA'], kindUnsupported],
    [['DayPlenda '], kindUnsupported],
    [['DayPlenda\u0000'], kindUnsupported],
    [['Day\u0000Plenda'], kindUnsupported],
    [['x'.repeat(65)], kindUnsupported],
    [['DayPlenda'.padEnd(65, '\u0000')], kindUnsupported],
  ];
  for (const [args, expected] of cases) {
    assertThrowsLike(() => ferrow.reloadTimelines(...args), expected);
  }
  assert.deepEqual(service.requests, []);
});

test('outside the Electron main process a reload is refused', async (t) => {
  const service = await withService(t);
  const others = [undefined, 'renderer', 'worker', 'utility', 'Browser', 'browser ', 'browser\u0000x',
    'browser'.repeat(3), new String('browser'), 1, null, { toString: () => 'browser' }];
  for (const type of others) {
    await t.test(`process.type ${inspect(type)}`, (st) => {
      withProcessType(st, type);
      assertThrowsLike(() => ferrow.reloadTimelines(), notMainProcess);
      assertThrowsLike(() => ferrow.reloadTimelines('DayPlenda'), notMainProcess);
    });
  }
  assert.deepEqual(service.requests, []);
});

test('an exception from reading process.type passes through unchanged', (t) => {
  const failure = new Error('no type here');
  withProcessType(t, { get() { throw failure; } });
  assert.throws(() => ferrow.reloadTimelines(), (error) => error === failure);
  assert.throws(() => ferrow.reloadTimelines('TomatoFocus'), (error) => error === failure);
});
