'use strict';

// The host's judgement of the folders it is given: every entry on the way
// from / out of other users' reach, links followed only when root's or this
// user's, the folder itself this user's and writable by no one else.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const { judge, ownedFolder, Refusal, userDatabase } = require('../../examples/host/owned');

const isRoot = process.geteuid() === 0;

// A user database of the test's own, answering as getent would from the
// lines of a group and a passwd file (`passwd` null: the users cannot be
// walked), so that a group is private or shared whoever runs the test.
// `asked` counts the questions put to it.
function usersFrom({ group = [], passwd = [] }) {
  let asked = 0;
  const found = (lines, at, key) => {
    const line = lines.find((entry) => entry.split(':')[at] === key);
    return line === undefined ? null : `${line}\n`;
  };
  const database = userDatabase(([name, key]) => {
    asked += 1;
    if (name === 'group') return found(group, 2, key);
    if (passwd === null) throw new Error('no walk');
    return key === undefined ? passwd.map((line) => `${line}\n`).join('') : found(passwd, 0, key);
  });
  return { ...database, asked: () => asked };
}

// The group the test's entries get, as a group of this user's that another
// user shares.
const me = process.geteuid();
const someoneElse = me + 1;
const sharedWith = (gid) => usersFrom({
  group: [`team:x:${gid}:other`],
  passwd: [`me:x:${me}:${gid}::/:/bin/sh`, `other:x:${someoneElse}:${someoneElse}::/:/bin/sh`],
});

test('a folder is taken only when nothing on its way is in another user\'s reach', (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'plenda-owned-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const at = (name) => path.join(dir, name);
  const folder = (name, mode = 0o700) => {
    fs.mkdirSync(at(name), { recursive: true, mode: 0o700 });
    fs.chmodSync(at(name), mode);
    return at(name);
  };
  folder('mine');
  const shared = sharedWith(fs.statSync(at('mine')).gid);
  folder('open', 0o757);
  folder('sticky', 0o1777);
  folder('shared', 0o770);
  fs.writeFileSync(at('file'), '');
  fs.symlinkSync(at('mine'), at('link'));
  fs.symlinkSync('../mine', at('mine/up'));
  // ".." after a link is the parent of where the link led, as the kernel
  // takes it, not the link's own folder: there a decoy of the same name.
  folder('deep/inner');
  folder('deep/target');
  folder('decoy/target');
  fs.symlinkSync('../deep/inner', at('decoy/link'));
  folder('open/inner');
  fs.symlinkSync(at('open/inner'), at('mine/into-open'));
  fs.symlinkSync('link-1', at('link-0'));
  for (let i = 1; i <= 41; i += 1) fs.symlinkSync(i === 41 ? 'mine' : `link-${i + 1}`, at(`link-${i}`));
  if (isRoot) {
    fs.chownSync(folder('theirs', 0o755), 65534, 65534);
    fs.chownSync(folder('mine/given', 0o700), 65534, 65534);
    fs.symlinkSync(at('mine'), at('their-link'));
    fs.lchownSync(at('their-link'), 65534, 65534);
  }
  // The path, whether missing folders are made, and the folder reached or
  // the entry found wanting with what is wrong with it.
  const cases = [
    ['mine', false, { folder: 'mine' }],
    ['link', false, { folder: 'mine' }],
    ['mine/up/up/.', false, { folder: 'mine' }],
    ['decoy/link/../target', false, { folder: 'deep/target' }],
    ['mine/into-open/../made', true,
      { entry: 'open', problem: 'is writable by others (mode 0757) and is not sticky' }],
    ['sticky/made/deeper', true, { folder: 'sticky/made/deeper' }],
    ['missing', false, { entry: 'missing', problem: 'does not exist' }],
    ['open/made', true, { entry: 'open', problem: 'is writable by others (mode 0757) and is not sticky' }],
    ['shared', false, { entry: 'shared', problem: 'is writable by its group (mode 0770)' }],
    ['shared/made', true, { entry: 'shared', problem: 'is writable by its group (mode 0770) and is not sticky' }],
    ['file', false, { entry: 'file', problem: 'is not a folder' }],
    ['file/made', true, { entry: 'file', problem: 'is not a folder' }],
    ['link-0', false, { entry: 'link-40', problem: 'leads through more than 40 symbolic links' }],
  ];
  if (isRoot) {
    cases.push(
      ['theirs/made', true, { entry: 'theirs', problem: 'belongs to another user (uid 65534)' }],
      ['mine/given', false, { entry: 'mine/given', problem: 'belongs to another user (uid 65534, not 0)' }],
      ['their-link', false, { entry: 'their-link', problem: 'is a symbolic link of another user (uid 65534)' }]);
  } else {
    t.diagnostic('folders and links of another user: only root can make them');
  }
  for (const [name, make, expected] of cases) {
    // Not path.join: it would take ".." as text.
    const found = judge(`${dir}/${name}`, { make, users: shared });
    if (expected.folder) {
      assert.equal(found.folder, at(expected.folder), name);
    } else {
      assert.deepEqual([found.entry, found.problem], [at(expected.entry), expected.problem], name);
    }
  }
  // What is made is made for this user alone, whatever the umask; nothing
  // is made where it would not be taken.
  for (const made of ['sticky/made', 'sticky/made/deeper']) assert.equal(fs.statSync(at(made)).mode & 0o7777, 0o700);
  for (const name of ['open/made', 'shared/made', 'missing', 'theirs/made']) assert.ok(!fs.existsSync(at(name)), name);

  // A refusal is one line naming the folder and why.
  assert.throws(() => ownedFolder('the data folder', at('open/made'), { users: shared }), (error) =>
    error instanceof Refusal &&
    error.message === `the data folder ${at('open/made')} is reached through ${at('open')}, which is writable by ` +
      'others (mode 0757) and is not sticky; every folder and link on its way must be root\'s or this user\'s, ' +
      'and no folder on it writable by others unless sticky');
  assert.throws(() => ownedFolder('the container', at('shared'), { users: shared }), {
    message: `the container ${at('shared')} is writable by its group (mode 0770); it must be this user's and ` +
      'writable by no one else',
  });
});

// A group that may write is no one else when it is the private group of the
// entry's owner: the rule the widget service and the bridge keep, so that a
// user whose umask is 002 can use the folders it makes. Whatever cannot be
// looked up refuses.
test('a folder its group may write is taken only when that group is its owner\'s own', (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'plenda-owned-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const at = (name) => path.join(dir, name);
  const folder = (name, mode) => {
    fs.mkdirSync(at(name));
    fs.chmodSync(at(name), mode);
  };
  folder('group', 0o770);
  folder('group/inner', 0o700);
  folder('open', 0o777);
  folder('others', 0o757);
  const gid = fs.statSync(at('group')).gid;
  const user = (name, uid, primary) => `${name}:x:${uid}:${primary}:${name}:/home/${name}:/bin/sh`;
  const other = gid + 1;  // a primary group that is not theirs
  // Which group the entries' group is, and whether it is the owner's own.
  const cases = [
    ['the owner\'s primary group, listing no one', [`own:x:${gid}:`], [user('me', me, gid)], true],
    ['listing the owner alone', [`own:x:${gid}:me`], [user('me', me, other)], true],
    ['listing the owner alone, and its primary group', [`own:x:${gid}:me`], [user('me', me, gid)], true],
    ['another user\'s primary group too', [`team:x:${gid}:`],
      [user('me', me, gid), user('bob', someoneElse, gid)], false],
    ['listing another user', [`team:x:${gid}:bob`], [user('me', me, gid), user('bob', someoneElse, other)], false],
    ['listing the owner and another user', [`team:x:${gid}:me,bob`],
      [user('me', me, gid), user('bob', someoneElse, other)], false],
    ['listing no one, and no one\'s primary group', [`none:x:${gid}:`], [user('me', me, other)], false],
    ['listing a name no user has', [`ghost:x:${gid}:ghost`], [user('me', me, other)], false],
    ['no such group', [], [user('me', me, gid)], false],
    ['users that cannot be walked', [`own:x:${gid}:`], null, false],
    ['an answer that cannot be read', [`own:x:${gid}`], [user('me', me, gid)], false],
  ];
  for (const [name, group, passwd, own] of cases) {
    const users = usersFrom({ group, passwd });
    const judged = (entry) => {
      const found = judge(at(entry), { users });
      return found.folder ? 'taken' : `${path.relative(dir, found.entry)} ${found.problem}`;
    };
    assert.equal(judged('group'), own ? 'taken' : 'group is writable by its group (mode 0770)', name);
    assert.equal(judged('group/inner'), own ? 'taken' : 'group is writable by its group (mode 0770) and is not sticky',
      name);
    // Others may write whatever the group: never taken, in the same words.
    assert.equal(judged('open'), 'open is writable by its group and others (mode 0777)', name);
    assert.equal(judged('others'), 'others is writable by others (mode 0757)', name);
  }

  // The database is asked only when a folder its group may write is met, and
  // once a process for each question.
  fs.chmodSync(at('group'), 0o750);
  const users = usersFrom({ group: [`own:x:${gid}:`], passwd: [user('me', me, gid)] });
  assert.equal(judge(at('group/inner'), { users }).folder, at('group/inner'));
  assert.equal(users.asked(), 0);
  fs.chmodSync(at('group'), 0o770);
  for (let i = 0; i < 3; i += 1) assert.equal(judge(at('group/inner'), { users }).folder, at('group/inner'));
  assert.equal(users.asked(), 2);  // the group, then every user
});

test('the system\'s user database is asked through getent', () => {
  const users = userDatabase();
  // Root's primary group is 0 wherever this runs; no user has a name with a
  // space in it.
  assert.ok(users.primaryMembers(0).includes(0));
  assert.ok(Array.isArray(users.groupMembers(0)));
  assert.equal(users.userNamed('no such user'), null);
});

test('a getent found first on the caller\'s PATH is not the one asked', (t) => {
  // Its answer would make root's group shared with a stranger.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'getent-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  fs.writeFileSync(path.join(folder, 'getent'), '#!/bin/sh\necho "root:x:0:stranger"\n', { mode: 0o755 });
  const saved = process.env.PATH;
  process.env.PATH = `${folder}:${saved}`;
  t.after(() => { process.env.PATH = saved; });
  assert.deepEqual(userDatabase().groupMembers(0).filter((name) => name === 'stranger'), []);
});
