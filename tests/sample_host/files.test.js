'use strict';

// The sample host's file operations: bounded reads of what other programs put
// in the container, and the lock around its model.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const files = require('../../examples/host/files');

function folder(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'plenda-files-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

test('a bounded read takes regular files up to the limit and refuses every other kind at once', async (t) => {
  const dir = folder(t);
  const at = (name) => path.join(dir, name);
  fs.writeFileSync(at('record.json'), '{"a":1}');
  fs.writeFileSync(at('empty.json'), '');
  fs.writeFileSync(at('full.json'), 'x'.repeat(8192));
  fs.writeFileSync(at('over.json'), 'x'.repeat(8193));
  fs.mkdirSync(at('folder.json'));
  fs.symlinkSync('record.json', at('link.json'));
  assert.equal(spawnSync('mkfifo', [at('fifo.json')]).status, 0);
  const server = net.createServer();
  await new Promise((resolve) => server.listen(at('socket.json'), resolve));
  t.after(() => server.close());

  const cases = [
    ['record.json', '{"a":1}'],
    ['empty.json', ''],
    ['full.json', 'x'.repeat(8192)],
    ['over.json', null],
    ['missing.json', null],
    ['folder.json', null],
    ['link.json', null],  // even to a valid record
    ['fifo.json', null],  // without a writer: would block an open that waits
    ['socket.json', null],
  ];
  for (const [name, expected] of cases) assert.equal(files.readBounded(at(name)), expected, name);
  assert.equal(files.readBounded(at('record.json'), 6), null);
});
