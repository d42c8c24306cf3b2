'use strict';

// The sample host's file operations: bounded reads of what other programs put
// in the container, the sweep of its own stale temporaries, and the lock
// around its model.
const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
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

test('a sweep removes the temporaries of the files asked for alone, regular files only, never through a link', (t) => {
  const dir = folder(t);
  const swept = path.join(dir, 'swept');
  const outside = path.join(dir, 'outside');
  fs.mkdirSync(swept);
  fs.mkdirSync(outside);
  fs.writeFileSync(path.join(outside, 'precious'), 'keep me');
  const at = (name) => path.join(swept, name);
  const ofSnapshot = () => files.temporaryName('snapshot.json');

  const stale = [ofSnapshot(), ofSnapshot()];
  for (const name of stale) fs.writeFileSync(at(name), 'half a snapshot');
  const kept = {
    [files.temporaryName('model.json')]: 'file',  // of a file not asked for
    [`.${crypto.randomUUID()}.tmp`]: 'file',  // a temporary of the extension's
    'snapshot.json': 'file',
    [ofSnapshot().slice(1)]: 'file',  // not a hidden name
    [`.snapshot.json.${crypto.randomUUID().toUpperCase()}.tmp`]: 'file',
    [`.snapshot.json.${crypto.randomUUID()}.tmp.x`]: 'file',
    [ofSnapshot()]: 'folder',
    [ofSnapshot()]: 'link',  // to a file outside
    [ofSnapshot()]: 'fifo',
  };
  for (const [name, kind] of Object.entries(kept)) {
    if (kind === 'file') fs.writeFileSync(at(name), '');
    if (kind === 'folder') fs.mkdirSync(at(name));
    if (kind === 'link') fs.symlinkSync(path.join(outside, 'precious'), at(name));
    if (kind === 'fifo') assert.equal(spawnSync('mkfifo', [at(name)]).status, 0);
  }
  assert.equal(files.removeTemporaries(swept, (name) => name === 'snapshot.json'), stale.length);
  assert.deepEqual(fs.readdirSync(swept).sort(), Object.keys(kept).sort());
  assert.equal(fs.readFileSync(path.join(outside, 'precious'), 'utf8'), 'keep me');

  // A folder that is a link is not swept, nor is anything that is no folder.
  const behind = path.join(outside, ofSnapshot());
  fs.writeFileSync(behind, 'not ours to sweep through a link');
  fs.symlinkSync(outside, path.join(dir, 'link'));
  for (const name of ['link', 'outside/precious', 'missing']) {
    assert.equal(files.removeTemporaries(path.join(dir, name), () => true), 0, name);
  }
  assert.ok(fs.existsSync(behind));
});

// Another process of the host holding the lock of `dir`, once it says so.
function holder(t, dir, timeoutMilliseconds = 0) {
  const script = `const release = require(${JSON.stringify(require.resolve('../../examples/host/files'))})
    .lock(${JSON.stringify(dir)}, ${timeoutMilliseconds});
    process.stdout.write('held\\n');
    process.stdin.on('end', release).resume();`;
  const child = spawn(process.execPath, ['-e', script], { stdio: ['pipe', 'pipe', 'inherit'] });
  t.after(() => child.kill('SIGKILL'));
  child.held = new Promise((resolve, reject) => {
    child.stdout.once('data', resolve);
    child.once('exit', (status) => reject(new Error(`the holder ended with ${status}`)));
  });
  child.gone = new Promise((resolve) => child.once('exit', resolve));
  return child;
}

test('whatever a holder that died left behind, the lock is taken at once', (t) => {
  const dir = folder(t);
  const pid = (text) => (lockFolder) => {
    fs.mkdirSync(lockFolder);
    fs.writeFileSync(path.join(lockFolder, 'pid'), text);
  };
  const leftovers = {
    nothing: () => {},
    'an empty folder': (lockFolder) => fs.mkdirSync(lockFolder),
    'an empty process id': pid(''),
    'a process id that is not one': pid('12ab'),
    'the id of a process that lives on': pid('1'),
  };
  for (const [name, leave] of Object.entries(leftovers)) {
    const lockFolder = path.join(dir, `${name}.lock`);
    leave(lockFolder);
    const release = files.lock(lockFolder, 0);
    release();
    files.lock(lockFolder, 0)();  // and again after the release
  }
});

test('the lock keeps others out until its holder lets go or is killed', async (t) => {
  const dir = path.join(folder(t), 'model.lock');
  const first = holder(t, dir);
  await first.held;
  assert.throws(() => files.lock(dir, 0), /is held by another process/);

  const second = holder(t, dir, 60000);  // waits for the first
  first.kill('SIGKILL');
  await second.held;
  assert.throws(() => files.lock(dir, 0), /is held by another process/);

  second.stdin.end();  // lets go
  await second.gone;
  files.lock(dir, 0)();
});

test('a lock path that is not a folder is refused at once', (t) => {
  const dir = folder(t);
  fs.writeFileSync(path.join(dir, 'file'), '');
  assert.equal(spawnSync('mkfifo', [path.join(dir, 'fifo')]).status, 0);
  fs.mkdirSync(path.join(dir, 'folder'));
  fs.symlinkSync('folder', path.join(dir, 'link'));
  const kinds = { file: 'a regular file', fifo: 'a FIFO', link: 'a symbolic link' };
  for (const [name, kind] of Object.entries(kinds)) {
    const lock = path.join(dir, name);
    assert.throws(() => files.lock(lock, 0), { message: `the lock ${lock} is ${kind}, not a folder` }, name);
  }
});
