'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const { assertThrowsLike, packageDir, temporaryDirectory } = require('./support.js');

const ferrow = require(packageDir);

const identifierNotString = {
  name: 'TypeError',
  code: 'ERR_INVALID_ARG_TYPE',
  message: 'getContainerPath requires an App Group identifier string.',
};
const identifierLength = {
  name: 'RangeError',
  code: 'ERR_INVALID_ARG_VALUE',
  message: 'The App Group identifier must contain 1 to 255 ASCII characters.',
};
const identifierCharacters = {
  name: 'TypeError',
  code: 'ERR_INVALID_ARG_VALUE',
  message: 'The App Group identifier may contain only ASCII letters, digits, dots, and hyphens.',
};
const containerUnavailable = {
  name: 'Error',
  code: 'ERR_FERROW_BRIDGE',
  message: "The App Group container is unavailable. Check the host application's signed App Groups entitlement.",
};


function withGroups(t) {
  const root = temporaryDirectory(t);
  const previous = process.env.PLATFORM_APP_GROUPS_DIR;
  process.env.PLATFORM_APP_GROUPS_DIR = root;
  t.after(() => {
    if (previous === undefined) delete process.env.PLATFORM_APP_GROUPS_DIR;
    else process.env.PLATFORM_APP_GROUPS_DIR = previous;
  });
  return root;
}

test('the package exports the two functions as fixed properties', () => {
  for (const name of ['getContainerPath', 'reloadTimelines']) {
    const descriptor = Object.getOwnPropertyDescriptor(ferrow, name);
    assert.equal(typeof descriptor.value, 'function');
    assert.equal(descriptor.writable, false);
    assert.equal(descriptor.enumerable, false);
    assert.equal(descriptor.configurable, false);
  }
});

test('returns the path of an existing container', (t) => {
  const root = withGroups(t);
  fs.mkdirSync(path.join(root, 'group.app.plenda-1'), { mode: 0o700 });
  assert.equal(ferrow.getContainerPath('group.app.plenda-1'), path.join(root, 'group.app.plenda-1'));
});

test('checks its argument in order: count, type, length, characters', (t) => {
  withGroups(t);
  const cases = [
    [[], identifierNotString],
    [['group.a', 'group.b'], identifierNotString],
    [[undefined], identifierNotString],
    [[42], identifierNotString],
    [[new String('group.a')], identifierNotString],
    [['x', 'y', 'z'], identifierNotString],
    [[''], identifierLength],
    [['a'.repeat(256)], identifierLength],
    [['_'.repeat(256)], identifierLength], // length comes before characters
    [['é'.repeat(128)], identifierLength], // 256 bytes of UTF-8
    [['group_a'], identifierCharacters],
    [['grün'], identifierCharacters],
    [['group a'], identifierCharacters],
    [['group/a'], identifierCharacters],
    [['group\u0000a'], identifierCharacters],
    [['group.a\u0000'], identifierCharacters],
    [['\ud800'], identifierCharacters], // a lone surrogate
  ];
  for (const [args, expected] of cases) {
    assertThrowsLike(() => ferrow.getContainerPath(...args), expected);
  }
});

test('an identifier that names no container is the bridge error', (t) => {
  const root = withGroups(t);
  // A file in the container's place is no container.
  fs.writeFileSync(path.join(root, 'group.file'), '');
  for (const identifier of ['group.unknown', 'a'.repeat(255), '.', '..', 'group.file']) {
    assertThrowsLike(() => ferrow.getContainerPath(identifier), containerUnavailable);
  }
});
