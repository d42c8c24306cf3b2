'use strict';

// The sample host as the widget extension starts it: the application of the
// built bundle, with a command URL as its only argument.
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const repository = path.resolve(__dirname, '..', '..');
const app = process.env.PLENDA_APP_DIR || path.join(repository, 'build', 'default', 'Plenda.app');
const executable = path.join(app, 'Contents', 'MacOS', 'Plenda');
const group = JSON.parse(fs.readFileSync(path.join(app, 'Contents', 'Resources', 'host', 'config.json'))).appGroup;
const NOW = 1768449600;  // 2026-01-15 12:00 in Shanghai
const HANG_MS = 20000;

// A data folder, a container and a listening widget service of its own.
async function setUp(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'plenda-host-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const container = path.join(dir, 'groups', group);
  fs.mkdirSync(container, { recursive: true, mode: 0o700 });
  const reloads = [];
  const server = net.createServer((connection) => {
    let text = '';
    connection.on('data', (chunk) => { text += chunk; });
    connection.on('end', () => reloads.push(text));
  });
  const socket = path.join(dir, 'widgets.sock');
  await new Promise((resolve) => server.listen(socket, resolve));
  t.after(() => new Promise((resolve) => server.close(resolve)));
  const environment = {
    ...process.env, PLENDA_DATA_DIR: path.join(dir, 'data'), PLATFORM_APP_GROUPS_DIR: path.join(dir, 'groups'),
    PLATFORM_WIDGET_CENTER_SOCKET: socket, PLATFORM_NOW: String(NOW), TZ: 'Asia/Shanghai',
  };
  const host = {
    dir, container, reloads,
    // Runs the host; the widget service's socket is served meanwhile. A host
    // that hangs is stopped, and its status is then null.
    async run(...argv) {
      const result = await new Promise((resolve) => {
        const child = spawn(executable, argv, { env: environment, timeout: HANG_MS });
        let stderr = '';
        child.stderr.on('data', (chunk) => { stderr += chunk; });
        child.on('close', (status) => resolve({ status, stderr }));
      });
      await new Promise((resolve) => setTimeout(resolve, 50));  // the last reload line arrives
      return result;
    },
    model: () => JSON.parse(fs.readFileSync(path.join(dir, 'data', 'model.json'))),
    editModel(change) {
      const model = host.model();
      change(model);
      fs.writeFileSync(path.join(dir, 'data', 'model.json'), JSON.stringify(model));
    },
    snapshot: () => JSON.parse(fs.readFileSync(path.join(container, 'snapshot.json'))),
    // A request written the way the extension writes it; its URL.
    request(folder, pathName, fields) {
      const id = crypto.randomUUID();
      const record = { schemaVersion: 1, requestId: id, accountKey: host.model().accountKey,
                       createdAt: NOW * 1000, expiresAt: NOW * 1000 + 10000, ...fields };
      fs.mkdirSync(path.join(container, folder), { recursive: true, mode: 0o700 });
      fs.writeFileSync(path.join(container, folder, `${id}.json`), JSON.stringify(record), { mode: 0o600 });
      return { id, url: `plenda://widget${pathName}?request=${id}` };
    },
    result: (folder, id) => JSON.parse(fs.readFileSync(path.join(container, folder, `${id}.json`))),
  };
  return host;
}

test('opening the app publishes its snapshot whole and asks for a reload', async (t) => {
  const host = await setUp(t);
  assert.deepEqual(await host.run(), { status: 0, stderr: '' });
  const snapshot = host.snapshot();
  assert.equal(snapshot.generatedAt, NOW * 1000);
  assert.equal(snapshot.today, '2026-01-15');
  assert.equal(snapshot.accountKey, host.model().accountKey);
  assert.deepEqual(fs.readdirSync(host.container), ['snapshot.json']);  // no temporary file left
  assert.deepEqual(host.reloads, ['reload-all\n']);
});

test('a completion command is carried out once, answered, published and reloaded', async (t) => {
  const host = await setUp(t);
  await host.run();
  const token = host.model().todos[0].token;
  const { id, url } = host.request('actions', '/action', { actionToken: token, complete: true });
  assert.equal((await host.run(url)).status, 0);
  assert.deepEqual(host.result('action-results', id), { requestId: id, status: 'handled' });
  assert.equal(host.snapshot().days.find((day) => day.date === '2026-01-15').dayPlendaTasks[0].complete, true);
  assert.deepEqual(host.reloads, ['reload-all\n', 'reload-all\n']);

  // Launched again with the same request: the same answer, nothing done twice.
  const tokenAfter = host.model().todos[0].token;
  assert.equal((await host.run(url)).status, 0);
  assert.equal(host.model().todos[0].token, tokenAfter);
  assert.equal(host.reloads.length, 2);

  // The old token is stale now.
  const stale = host.request('actions', '/action', { actionToken: token, complete: false });
  await host.run(stale.url);
  assert.deepEqual(host.result('action-results', stale.id),
    { requestId: stale.id, status: 'rejected', message: '待办已在别处更新，请刷新小组件后重试。' });
  assert.equal(host.model().todos[0].complete, true);
});

test('a stop of the focus waits for the person and then publishes the stopped timer', async (t) => {
  const host = await setUp(t);
  await host.run();
  host.editModel((model) => { model.settings.confirmationDelayMs = 100; });
  const start = host.request('tomato-actions', '/tomato-action',
    { actionToken: host.model().focus.actionToken, command: 'start' });
  await host.run(start.url);
  assert.equal(host.snapshot().tomato.status, 'startTomatoTime');
  assert.equal(host.snapshot().tomato.endsAt, NOW * 1000 + 1500 * 1000);

  const stop = host.request('tomato-actions', '/tomato-action',
    { actionToken: host.snapshot().tomato.actionToken, command: 'request-stop-focus' });
  await host.run(stop.url);
  assert.deepEqual(host.result('tomato-action-results', stop.id),
    { requestId: stop.id, status: 'handled', requiresConfirmation: true });
  const tomato = host.snapshot().tomato;
  assert.equal(tomato.status, 'default');
  assert.equal(tomato.confirmationOpen, false);
  assert.equal(tomato.endsAt, undefined);
  assert.ok(fs.readFileSync(path.join(host.dir, 'data', 'host.log'), 'utf8').includes(': stop\n'));
});

test('list hints bring their lists into the snapshot; links are noted; other launches are refused', async (t) => {
  const host = await setUp(t);
  await host.run();
  const accountKey = host.model().accountKey;
  const hints = path.join(host.container, 'list-selections');
  fs.mkdirSync(hints, { mode: 0o700 });
  fs.writeFileSync(path.join(hints, 'a.json'),
    JSON.stringify({ schemaVersion: 1, accountKey, listId: 'category.home', updatedAt: NOW * 1000 - 1000 }));
  fs.writeFileSync(path.join(hints, 'b.json'),
    JSON.stringify({ schemaVersion: 1, accountKey: '0'.repeat(64), listId: 'category.work', updatedAt: NOW * 1000 }));
  await host.run();
  assert.deepEqual(host.snapshot().lists.map((list) => list.id), ['recent', 'category.home']);

  const link = `plenda://widget/tomato?account=${accountKey}`;
  assert.equal((await host.run(link)).status, 0);
  assert.equal(host.model().opened[0].url, link);

  for (const argv of [['plenda://widget/action?request=../../x'], ['other://widget/action'], ['a', 'b']]) {
    assert.equal((await host.run(...argv)).status, 64, argv.join(' '));
  }
  assert.equal(spawnSync(executable, ['plenda://widget/action?request=0f8fad5b-d9cb-469f-a165-70867728950e'], {
    env: { ...process.env, PLENDA_DATA_DIR: path.join(host.dir, 'data'), PLATFORM_APP_GROUPS_DIR: '/nonexistent' },
  }).status, 1);  // no container: nothing to answer into
});

const mkfifo = (file) => assert.equal(spawnSync('mkfifo', ['-m', '600', file]).status, 0);

test('a request that is not a regular file is refused at once, whatever lies there', async (t) => {
  const host = await setUp(t);
  await host.run();
  const actions = path.join(host.container, 'actions');
  fs.mkdirSync(actions, { mode: 0o700 });
  const valid = host.request('actions', '/action', { actionToken: host.model().todos[0].token, complete: true });
  const kinds = {
    fifo: mkfifo,
    folder: (file) => fs.mkdirSync(file),
    link: (file) => fs.symlinkSync(`${valid.id}.json`, file),  // to a valid request
  };
  for (const [kind, make] of Object.entries(kinds)) {
    const id = crypto.randomUUID();
    make(path.join(actions, `${id}.json`));
    assert.deepEqual(await host.run(`plenda://widget/action?request=${id}`), { status: 0, stderr: '' }, kind);
    assert.deepEqual(host.result('action-results', id),
      { requestId: id, status: 'rejected', message: '无法识别的操作请求。' }, kind);
  }
  assert.equal(host.model().todos[0].complete, false);
});

test('list hints that are not regular files are skipped and the snapshot is still published', async (t) => {
  const host = await setUp(t);
  await host.run();
  const accountKey = host.model().accountKey;
  const hints = path.join(host.container, 'list-selections');
  fs.mkdirSync(hints, { mode: 0o700 });
  const hint = (listId) => JSON.stringify({ schemaVersion: 1, accountKey, listId, updatedAt: NOW * 1000 });
  fs.writeFileSync(path.join(hints, 'good.json'), hint('category.home'));
  fs.writeFileSync(path.join(hints, 'work.hint'), hint('category.work'));  // not a hint's name: read only through a link
  mkfifo(path.join(hints, 'x.json'));
  fs.mkdirSync(path.join(hints, 'folder.json'));
  fs.symlinkSync('work.hint', path.join(hints, 'link.json'));
  assert.deepEqual(await host.run(), { status: 0, stderr: '' });
  assert.deepEqual(host.snapshot().lists.map((list) => list.id), ['recent', 'category.home']);
});

test('a container folder replaced by another kind of file stops neither publishing nor a command', async (t) => {
  const host = await setUp(t);
  await host.run();
  mkfifo(path.join(host.container, 'list-selections'));
  fs.writeFileSync(path.join(host.container, 'tomato-actions'), '');
  mkfifo(path.join(host.container, 'tomato-action-results'));
  fs.unlinkSync(path.join(host.container, 'snapshot.json'));
  assert.deepEqual(await host.run(), { status: 0, stderr: '' });
  assert.deepEqual(host.snapshot().lists.map((list) => list.id), ['recent']);

  const { id, url } = host.request('actions', '/action', { actionToken: host.model().todos[0].token, complete: true });
  assert.deepEqual(await host.run(url), { status: 0, stderr: '' });
  assert.deepEqual(host.result('action-results', id), { requestId: id, status: 'handled' });
  assert.equal(host.model().todos[0].complete, true);
});

test('the temporaries a host killed while writing left are gone after the next launch, and nothing else', async (t) => {
  const host = await setUp(t);
  await host.run();
  const data = path.join(host.dir, 'data');
  const results = path.join(host.container, 'action-results');
  const outside = path.join(host.dir, 'outside');
  fs.mkdirSync(results, { mode: 0o700 });
  fs.mkdirSync(outside);
  const uuid = () => crypto.randomUUID();
  const stale = [
    path.join(host.container, `.snapshot.json.${uuid()}.tmp`),
    path.join(results, `.${uuid()}.json.${uuid()}.tmp`),
    path.join(data, `.model.json.${uuid()}.tmp`),
  ];
  const kept = [
    path.join(host.container, `.${uuid()}.tmp`),  // the extension's
    path.join(host.container, `.notes.json.${uuid()}.tmp`),  // of no file the host writes there
    path.join(results, `.notes.json.${uuid()}.tmp`),
    path.join(outside, `.snapshot.json.${uuid()}.tmp`),
  ];
  for (const file of [...stale, ...kept]) fs.writeFileSync(file, 'half written');
  // Reached through links: neither the link nor what it leads to goes.
  const link = path.join(host.container, `.snapshot.json.${uuid()}.tmp`);
  fs.symlinkSync(kept[3], link);
  fs.symlinkSync(outside, path.join(host.container, 'tomato-action-results'));
  fs.writeFileSync(path.join(outside, `.${uuid()}.json.${uuid()}.tmp`), 'half written');

  assert.deepEqual(await host.run(), { status: 0, stderr: '' });
  for (const file of stale) assert.ok(!fs.existsSync(file), file);
  for (const file of [...kept, link]) assert.ok(fs.lstatSync(file, { throwIfNoEntry: false }), file);
  assert.equal(fs.readdirSync(outside).length, 2);
  assert.equal(host.snapshot().accountKey, host.model().accountKey);
  assert.ok(fs.readFileSync(path.join(data, 'host.log'), 'utf8').includes('removed 3 temporary file(s)'));
});

test('a model lock left by a host that died while taking it keeps no later launch out', async (t) => {
  const host = await setUp(t);
  const lock = path.join(host.dir, 'data', 'model.lock');
  fs.mkdirSync(lock, { recursive: true });
  fs.writeFileSync(path.join(lock, 'pid'), '');  // its process id never written
  assert.deepEqual(await host.run(), { status: 0, stderr: '' });
  assert.deepEqual(await host.run(), { status: 0, stderr: '' });
  assert.equal(host.snapshot().accountKey, host.model().accountKey);
});
