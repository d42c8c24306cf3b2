'use strict';

// Shared pieces of the addon tests: where the built package and the fake
// bridges are, a stand-in widget service, and child Node processes.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');

const repository = path.resolve(__dirname, '..', '..');
const packageDir = process.env.FERROW_PACKAGE_DIR || path.join(repository, 'build', 'default', 'ferrow');
const fakeBridgesDir = process.env.FERROW_FAKE_BRIDGES_DIR || path.join(repository, 'build', 'default', 'tests', 'addon');

function temporaryDirectory(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ferrow-test-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// A folder holding a copy of the module and, when given, a library under the
// bridge's file name; returns the module's path.
function moduleBeside(dir, bridgeLibrary) {
  fs.copyFileSync(path.join(packageDir, 'ferrow.node'), path.join(dir, 'ferrow.node'));
  if (bridgeLibrary) fs.copyFileSync(bridgeLibrary, path.join(dir, 'libPlendaWidgetBridge.dylib'));
  return path.join(dir, 'ferrow.node');
}

function fakeBridge(name) {
  return path.join(fakeBridgesDir, `libfake_bridge_${name}.so`);
}

// Listens where the widget centre sends reload requests; each connection
// carries one request.
async function widgetService(t, dir) {
  const socketPath = path.join(dir, 'widgets.sock');
  const requests = [];
  let notify = () => {};
  const server = net.createServer((connection) => {
    let text = '';
    connection.setEncoding('utf8');
    connection.on('data', (chunk) => { text += chunk; });
    connection.on('end', () => { requests.push(text); notify(); });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(socketPath, resolve);
  });
  t.after(() => new Promise((resolve) => server.close(resolve)));
  return {
    socketPath,
    requests,
    // Resolves with the first `count` requests once they have all arrived.
    async received(count) {
      while (requests.length < count) await new Promise((resolve) => { notify = resolve; });
      return requests.slice(0, count);
    },
  };
}

// Runs a script in a fresh Node process (so the bridge is loaded anew) and
// returns what it printed as JSON on its last line.
function runScript(script, { env = {}, cwd } = {}) {
  const result = spawnSync(process.execPath, ['-e', script], {
    env: { ...process.env, ...env },
    cwd,
    encoding: 'utf8',
  });
  if (result.status !== 0) {
    throw new Error(`child exited with ${result.status}:\n${result.stdout}\n${result.stderr}`);
  }
  const lines = result.stdout.trim().split('\n');
  return { value: JSON.parse(lines[lines.length - 1]), stderr: result.stderr };
}

// Checks the error's class as well as its name, code and message.
function assertThrowsLike(call, expected) {
  assert.throws(call, (error) => {
    assert.equal(error.constructor, globalThis[expected.name]);
    assert.equal(error.code, expected.code);
    assert.equal(error.message, expected.message);
    return true;
  });
}

module.exports = { assertThrowsLike, packageDir, fakeBridge, moduleBeside, runScript, temporaryDirectory, widgetService };
