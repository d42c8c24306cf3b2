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

const { isPrivateGroup } = require('../../examples/host/owned');

const repository = path.resolve(__dirname, '..', '..');
const app = process.env.PLENDA_APP_DIR || path.join(repository, 'build', 'default', 'Plenda.app');
const executable = path.join(app, 'Contents', 'MacOS', 'Plenda');
const group = JSON.parse(fs.readFileSync(path.join(app, 'Contents', 'Resources', 'host', 'config.json'))).appGroup;
const NOW = 1768449600;  // 2026-01-15 12:00 in Shanghai
// How long a run of the host may take before it counts as hung and is
// stopped: far more than a start of Node on a loaded machine takes.
const HANG_MS = 60000;
// What the test's own connection to the widget service's socket sends.
const MARKER = 'marker\n';
const modeOf = (info) => (info.mode & 0o7777).toString(8);

// The host as a child that dies with the test, however the test ends.
function tied(file, argv) {
  return ['setpriv', ['--pdeathsig', 'KILL', '--', file, ...argv]];
}

// A data folder, a container and a listening widget service of its own.
async function setUp(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'plenda-host-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const container = path.join(dir, 'groups', group);
  fs.mkdirSync(container, { recursive: true, mode: 0o700 });
  const reloads = [];
  let open = 0;  // connections taken and not yet closed
  let markerClosed = false;
  let settle = null;
  const server = net.createServer((connection) => {
    open += 1;
    let text = '';
    connection.on('data', (chunk) => { text += chunk; });
    connection.on('close', () => {
      open -= 1;
      if (text === MARKER) markerClosed = true;
      else reloads.push(text);
      if (markerClosed && open === 0 && settle) settle();
    });
  });
  const socket = path.join(dir, 'widgets.sock');
  // Every reload line that a host which has ended sent is in: a connection
  // of the test's own, made after the host's, is taken after them, and then
  // every connection taken has closed.
  async function settled() {
    markerClosed = false;
    const done = new Promise((resolve) => { settle = resolve; });
    const marker = net.connect(socket, () => marker.end(MARKER));
    await done;
    settle = null;
  }
  await new Promise((resolve) => server.listen(socket, resolve));
  t.after(() => new Promise((resolve) => server.close(resolve)));
  const host = {
    dir, container, reloads,
    // What the host is started with; a test may change it.
    environment: {
      ...process.env, PLENDA_DATA_DIR: path.join(dir, 'data'), PLATFORM_APP_GROUPS_DIR: path.join(dir, 'groups'),
      PLATFORM_WIDGET_CENTER_SOCKET: socket, PLATFORM_NOW: String(NOW), TZ: 'Asia/Shanghai',
    },
    // Runs the host; the widget service's socket is served meanwhile. A host
    // that hangs is stopped, and its status is then null.
    async run(...argv) {
      const result = await new Promise((resolve) => {
        const child = spawn(...tied(executable, argv), { env: host.environment, timeout: HANG_MS });
        let stderr = '';
        child.stderr.on('data', (chunk) => { stderr += chunk; });
        child.on('close', (status) => resolve({ status, stderr }));
      });
      await settled();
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

// Whatever the umask the build ran under and the checkout's modes: a bundle
// its group may write would be refused by the widget service.
test('the build lays out Plenda.app with modes of its own: folders and what runs 0755, other files 0644', () => {
  const modes = {};
  for (const name of ['', ...fs.readdirSync(app, { recursive: true })]) {
    const info = fs.lstatSync(path.join(app, name));
    const runs = info.isDirectory() || (info.mode & 0o111) !== 0;
    assert.equal(modeOf(info), runs ? '755' : '644', name);
    modes[name] = modeOf(info);
  }
  const appex = path.join('Contents', 'PlugIns', 'PlendaWidgets.appex', 'Contents');
  assert.equal(modes[path.join('Contents', 'MacOS', 'Plenda')], '755');
  assert.equal(modes[path.join(appex, 'MacOS', 'PlendaWidgets')], '755');
  assert.equal(modes[path.join(appex, 'Info.plist')], '644');
  assert.equal(modes[path.join('Contents', 'Resources', 'host', 'main.js')], '644');
});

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
  assert.equal(spawnSync(...tied(executable, ['plenda://widget/action?request=0f8fad5b-d9cb-469f-a165-70867728950e']), {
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
  fs.mkdirSync(lock, { recursive: true, mode: 0o700 });
  fs.writeFileSync(path.join(lock, 'pid'), '');  // its process id never written
  assert.deepEqual(await host.run(), { status: 0, stderr: '' });
  assert.deepEqual(await host.run(), { status: 0, stderr: '' });
  assert.equal(host.snapshot().accountKey, host.model().accountKey);
});

// The container's request and result folders replaced by links to folders
// elsewhere that hold old files, a name the host never writes among them.
// `contents()` tells what lies there: each file's path, text and times.
function linkContainerFolders(host) {
  const elsewhere = path.join(host.dir, 'elsewhere');
  for (const command of ['actions', 'action-results', 'tomato-actions', 'tomato-action-results']) {
    const target = path.join(elsewhere, command);
    fs.mkdirSync(target, { recursive: true });
    for (const name of ['keep.txt', `${crypto.randomUUID()}.json`]) {
      fs.writeFileSync(path.join(target, name), 'not the host\'s to touch');
      fs.utimesSync(path.join(target, name), NOW - 3600, NOW - 3600);
    }
    fs.rmSync(path.join(host.container, command), { recursive: true, force: true });
    fs.symlinkSync(target, path.join(host.container, command));
  }
  const contents = () => fs.readdirSync(elsewhere, { recursive: true }).sort().map((name) => {
    const file = path.join(elsewhere, name);
    const info = fs.lstatSync(file);
    return [name, info.isFile() ? fs.readFileSync(file, 'utf8') : 'folder', info.mtimeMs];
  });
  return { elsewhere, contents };
}

test('container folders that are links are neither read, cleared nor written into', async (t) => {
  const host = await setUp(t);
  await host.run();
  const token = host.model().todos[0].token;
  const linked = linkContainerFolders(host);
  // A valid request lies behind the link (the helper writes through it).
  const { id, url } = host.request('actions', '/action', { actionToken: token, complete: true });
  const before = linked.contents();

  // Nowhere to answer but through a link: refused before anything is done.
  const refused = await host.run(url);
  assert.equal(refused.status, 1);
  assert.equal(refused.stderr, `Plenda: the container folder ${path.join(host.container, 'action-results')} ` +
                               'is a symbolic link, not a folder: not followed\n');
  assert.deepEqual(linked.contents(), before);
  assert.equal(host.model().todos[0].complete, false);

  // With a folder of its own to answer into, the request behind the link is
  // not read, and nothing behind any link is cleared. In its own folder only
  // the old records of its own form go.
  const results = path.join(host.container, 'action-results');
  fs.unlinkSync(results);
  fs.mkdirSync(results, { mode: 0o700 });
  const old = { 'keep.txt': true, [`${crypto.randomUUID()}.json`]: false, [`${crypto.randomUUID()}.json.bak`]: true,
                [`${crypto.randomUUID().toUpperCase()}.json`]: true };
  for (const name of Object.keys(old)) {
    fs.writeFileSync(path.join(results, name), 'old');
    fs.utimesSync(path.join(results, name), NOW - 3600, NOW - 3600);
  }
  assert.deepEqual(await host.run(url), { status: 0, stderr: '' });
  assert.deepEqual(host.result('action-results', id),
    { requestId: id, status: 'rejected', message: '无法识别的操作请求。' });
  assert.equal(host.model().todos[0].complete, false);
  assert.deepEqual(linked.contents(), before);
  for (const [name, stays] of Object.entries(old)) assert.equal(fs.existsSync(path.join(results, name)), stays, name);

  assert.deepEqual(await host.run(), { status: 0, stderr: '' });
  assert.deepEqual(linked.contents(), before);
  const log = fs.readFileSync(path.join(host.dir, 'data', 'host.log'), 'utf8');
  for (const name of ['actions', 'tomato-actions', 'tomato-action-results']) {
    assert.ok(log.includes(`${path.join(host.container, name)} is a symbolic link, not a folder: not followed`), name);
  }
});

test('a FIFO or a link in place of the model or the log neither holds the host nor is written through', async (t) => {
  const host = await setUp(t);
  await host.run();
  const data = path.join(host.dir, 'data');
  const outside = path.join(host.dir, 'outside');
  fs.mkdirSync(outside);
  const saved = fs.readFileSync(path.join(data, 'model.json'), 'utf8');
  fs.writeFileSync(path.join(outside, 'model.json'), saved);
  fs.writeFileSync(path.join(outside, 'secret'), 'root only\n');
  const link = (target) => (file) => fs.symlinkSync(path.join(outside, target), file);
  // The file, what is put in its place, how it is told, and the status.
  const cases = [
    ['model.json', mkfifo, 'a FIFO', 1],
    ['model.json', link('model.json'), 'a symbolic link', 1],
    ['host.log', mkfifo, 'a FIFO', 0],
    ['host.log', link('secret'), 'a symbolic link', 0],
    ['host.log', link('new.log'), 'a symbolic link', 0],  // leading nowhere yet
  ];
  for (const [name, make, kind, status] of cases) {
    const file = path.join(data, name);
    const what = name === 'host.log' ? 'the log' : 'the model file';
    fs.rmSync(file, { force: true });
    make(file);
    const result = await host.run();
    assert.equal(result.status, status, `${name}: ${kind}`);
    assert.equal(result.stderr.split('\n').length, 2, result.stderr);
    assert.ok(result.stderr.startsWith(`Plenda: ${what} ${file} is ${kind}, not a regular file; `), result.stderr);
    const left = fs.lstatSync(file);
    assert.ok(kind === 'a FIFO' ? left.isFIFO() : left.isSymbolicLink(), `${name}: ${kind} left as it was`);
    fs.rmSync(file);
    fs.writeFileSync(path.join(data, 'model.json'), saved);
  }
  assert.deepEqual(fs.readdirSync(outside).sort(), ['model.json', 'secret']);
  assert.equal(fs.readFileSync(path.join(outside, 'model.json'), 'utf8'), saved);
  assert.equal(fs.readFileSync(path.join(outside, 'secret'), 'utf8'), 'root only\n');
});

const isRoot = process.geteuid() === 0;

test('a data folder or a container in a folder others can write is refused in one line, before anything is done',
  async (t) => {
    const host = await setUp(t);
    const at = (name) => path.join(host.dir, name);
    const folder = (name, mode) => {
      fs.mkdirSync(at(name));
      fs.chmodSync(at(name), mode);
      return at(name);
    };
    const open = folder('open', 0o757);
    const sticky = folder('sticky', 0o1777);
    const shared = folder('shared', 0o770);
    // Its group must be one its owner shares with others: a group of the
    // owner's alone writes as the owner does. Root can give it one; another
    // user has only the groups it is in.
    if (isRoot) fs.chownSync(shared, 0, 65534);
    const sharedGroup = !isPrivateGroup(fs.statSync(shared).gid, process.geteuid());
    const way = '; every folder and link on its way must be root\'s or this user\'s, ' +
                'and no folder on it writable by others unless sticky';
    // A container of this user's in each of the given folders.
    const containerIn = (groups) => {
      fs.mkdirSync(path.join(groups, group), { recursive: true, mode: 0o700 });
      return path.join(groups, group);
    };
    const cases = [
      [{ PLENDA_DATA_DIR: path.join(open, 'data') },
       `the data folder ${open}/data is reached through ${open}, which is writable by others (mode 0757) ` +
       `and is not sticky${way}`],
      // The container's lookup judges the App Group folder first.
      [{ PLATFORM_APP_GROUPS_DIR: path.dirname(containerIn(path.join(open, 'groups'))) },
       `the App Group folder ${open}/groups is reached through ${open}, which is ` +
       `writable by others (mode 0757) and is not sticky${way}`],
    ];
    if (sharedGroup) {
      cases.push([{ PLENDA_DATA_DIR: shared },
        `the data folder ${shared} is writable by its group (mode 0770); it must be this user's and writable by ` +
        'no one else']);
    } else {
      t.diagnostic('a folder of a group shared with others: this user has only its private group');
    }
    if (isRoot) {
      const foreign = folder('foreign', 0o755);
      fs.chownSync(foreign, 65534, 65534);
      fs.symlinkSync(sticky, at('their-link'));
      fs.lchownSync(at('their-link'), 65534, 65534);
      cases.push(
        [{ PLENDA_DATA_DIR: path.join(foreign, 'data') },
         `the data folder ${foreign}/data is reached through ${foreign}, which belongs to another user ` +
         `(uid 65534)${way}`],
        [{ PLENDA_DATA_DIR: path.join(at('their-link'), 'data') },
         `the data folder ${at('their-link')}/data is reached through ${at('their-link')}, which is a symbolic ` +
         `link of another user (uid 65534)${way}`],
        [{ PLATFORM_APP_GROUPS_DIR: path.dirname(containerIn(path.join(foreign, 'groups'))) },
         `the App Group folder ${foreign}/groups is reached through ${foreign}, ` +
         `which belongs to another user (uid 65534)${way}`]);
    } else {
      t.diagnostic('folders and links of another user: only root can make them');
    }
    const given = { ...host.environment };
    for (const [environment, refusal] of cases) {
      Object.assign(host.environment, given, environment);
      const container = path.join(host.environment.PLATFORM_APP_GROUPS_DIR, group);
      assert.deepEqual(await host.run(), { status: 1, stderr: `Plenda: ${refusal}\n` });
      assert.deepEqual(fs.readdirSync(container), [], 'nothing written into the container');
      if (environment.PLENDA_DATA_DIR && environment.PLENDA_DATA_DIR !== shared) {
        assert.ok(!fs.existsSync(environment.PLENDA_DATA_DIR), 'no data folder made');
      }
    }
    assert.deepEqual(fs.readdirSync(shared), []);
    assert.deepEqual(host.reloads, []);

    // A sticky folder keeps others from swapping what is this user's: taken,
    // as /tmp is, and the data folder is made for this user alone.
    Object.assign(host.environment, given, { PLENDA_DATA_DIR: path.join(sticky, 'data') });
    assert.deepEqual(await host.run(), { status: 0, stderr: '' });
    assert.equal(fs.statSync(path.join(sticky, 'data')).mode & 0o7777, 0o700);
  });

test('a ".." after a link is taken from where the link led, as the widget service and the bridge take it',
  async (t) => {
    const host = await setUp(t);
    // "lnk/.." is deep/, the folder above the one the link leads to; as text
    // it would be the test's own folder, where the container of setUp lies.
    const deep = path.join(host.dir, 'deep');
    const container = path.join(deep, 'groups', group);
    fs.mkdirSync(path.join(deep, 'inner'), { recursive: true, mode: 0o700 });
    fs.mkdirSync(container, { recursive: true, mode: 0o700 });
    fs.symlinkSync(path.join(deep, 'inner'), path.join(host.dir, 'lnk'));
    const through = `${host.dir}/lnk/..`;
    delete host.environment.PLENDA_DATA_DIR;
    Object.assign(host.environment, { PLATFORM_APP_GROUPS_DIR: `${through}/groups`, XDG_DATA_HOME: `${through}/share` });
    assert.deepEqual(await host.run(), { status: 0, stderr: '' });
    assert.ok(fs.existsSync(path.join(container, 'snapshot.json')), 'published into the container the bridge found');
    assert.ok(fs.existsSync(path.join(deep, 'share', 'Plenda', 'model.json')));
    assert.deepEqual(fs.readdirSync(host.container), []);
    assert.ok(!fs.existsSync(path.join(host.dir, 'share')));
  });
