'use strict';

// Every case loads the module in a fresh Node process: the bridge is loaded
// once per process, and a failed load stays failed there.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const { packageDir, fakeBridge, moduleBeside, runScript, temporaryDirectory } = require('./support.js');

const incompatible = 'The macOS widget Swift bridge has missing symbols or an incompatible ABI.';

// Requires the module at `modulePath` `times` times (running `between` in
// between) and prints what each attempt gave.
function requireScript(modulePath, { times = 2, between = '' } = {}) {
  return `
    const outcomes = [];
    for (let i = 0; i < ${times}; i++) {
      if (i > 0) { ${between} }
      try {
        const ferrow = require(${JSON.stringify(modulePath)});
        outcomes.push({ loaded: Object.getOwnPropertyNames(ferrow) });
      } catch (error) {
        outcomes.push({ name: error.constructor.name, code: error.code, message: error.message });
      }
    }
    console.log(JSON.stringify(outcomes));
  `;
}

test('the built package loads with its bridge beside it', () => {
  const { value } = runScript(requireScript(packageDir));
  assert.deepEqual(value, [
    { loaded: ['getContainerPath', 'reloadTimelines'] },
    { loaded: ['getContainerPath', 'reloadTimelines'] },
  ]);
});

test('a missing bridge fails every load in the process, even once it appears', (t) => {
  const dir = temporaryDirectory(t);
  const modulePath = moduleBeside(dir);
  const bridgePath = path.join(dir, 'libPlendaWidgetBridge.dylib');
  const bring = `require('node:fs').copyFileSync(${JSON.stringify(path.join(packageDir, 'libPlendaWidgetBridge.dylib'))},
                                                 ${JSON.stringify(bridgePath)});`;
  const { value } = runScript(requireScript(modulePath, { between: bring }));
  assert.equal(value.length, 2);
  const [first, second] = value;
  assert.equal(first.name, 'Error');
  assert.equal(first.code, 'ERR_FERROW_BRIDGE');
  assert.ok(first.message.startsWith('Unable to load the macOS widget Swift bridge: '), first.message);
  assert.ok(first.message.includes(bridgePath), first.message); // the loader's own text
  assert.deepEqual(second, first);
  assert.ok(fs.existsSync(bridgePath));
});

test('a module whose loaded path holds no "/" is refused', (t) => {
  const dir = temporaryDirectory(t);
  moduleBeside(dir, path.join(packageDir, 'libPlendaWidgetBridge.dylib'));
  // An empty search path entry makes the loader find the bare name in the
  // working folder and keep that bare name as the module's path.
  const script = `
    const module = { exports: {} };
    try {
      process.dlopen(module, 'ferrow.node');
      console.log(JSON.stringify(Object.getOwnPropertyNames(module.exports)));
    } catch (error) {
      console.log(JSON.stringify({ code: error.code, message: error.message }));
    }
  `;
  const { value } = runScript(script, { cwd: dir, env: { LD_LIBRARY_PATH: ':' } });
  assert.deepEqual(value, {
    code: 'ERR_FERROW_BRIDGE',
    message: 'The macOS widget addon must be loaded by its absolute path.',
  });
});

test('a bridge with a missing function or another interface version is refused', async (t) => {
  for (const name of ['missing_symbol', 'wrong_abi']) {
    await t.test(name, (st) => {
      const modulePath = moduleBeside(temporaryDirectory(st), fakeBridge(name));
      const { value } = runScript(requireScript(modulePath));
      const refused = { name: 'Error', code: 'ERR_FERROW_BRIDGE', message: incompatible };
      assert.deepEqual(value, [refused, refused]);
    });
  }
});

test('a worker thread and the main thread share the one load of the process', async (t) => {
  const attempt = `function attempt(modulePath) {
    try {
      return { loaded: Object.getOwnPropertyNames(require(modulePath)) };
    } catch (error) {
      return { code: error.code, message: error.message };
    }
  }`;
  const cases = [
    ['with the real bridge', path.join(packageDir, 'libPlendaWidgetBridge.dylib'),
      { loaded: ['getContainerPath', 'reloadTimelines'] }],
    ['with a refused bridge', fakeBridge('wrong_abi'), { code: 'ERR_FERROW_BRIDGE', message: incompatible }],
  ];
  for (const [name, bridge, expected] of cases) {
    await t.test(name, (st) => {
      const modulePath = JSON.stringify(moduleBeside(temporaryDirectory(st), bridge));
      const workerSource = `${attempt}
        require('node:worker_threads').parentPort.postMessage(attempt(${modulePath}));`;
      const { value } = runScript(`${attempt}
        const { Worker } = require('node:worker_threads');
        new Worker(${JSON.stringify(workerSource)}, { eval: true }).once('message', (inWorker) => {
          console.log(JSON.stringify({ inWorker, inMain: attempt(${modulePath}) }));
        });`);
      assert.deepEqual(value, { inWorker: expected, inMain: expected });
    });
  }
});

test('failures the bridge reports without a text get the fixed texts, and its strings are released', (t) => {
  const modulePath = moduleBeside(temporaryDirectory(t), fakeBridge('counting'));
  const script = `
    process.type = 'browser';
    const ferrow = require(${JSON.stringify(modulePath)});
    const outcome = (call) => { try { return { value: call() }; } catch (e) { return { code: e.code, message: e.message }; } };
    console.log(JSON.stringify([
      outcome(() => ferrow.getContainerPath('found')),
      outcome(() => ferrow.getContainerPath('failing')),
      outcome(() => ferrow.getContainerPath('silent')),
      outcome(() => ferrow.reloadTimelines()),
      outcome(() => ferrow.reloadTimelines('DayPlenda')),
    ]));
  `;
  const { value, stderr } = runScript(script);
  assert.deepEqual(value, [
    { value: '/fake/found' },
    { code: 'ERR_FERROW_BRIDGE', message: 'fake: no container' },
    { code: 'ERR_FERROW_BRIDGE', message: 'The App Group container lookup failed.' },
    { code: 'ERR_FERROW_BRIDGE', message: 'The WidgetKit refresh request failed.' },
    { code: 'ERR_FERROW_BRIDGE', message: 'fake: no reload' },
  ]);
  assert.match(stderr, /fake bridge: 3 strings handed out, 3 released/);
});
