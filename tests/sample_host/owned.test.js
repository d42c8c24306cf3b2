'use strict';

// The host's judgement of the folders it is given: every entry on the way
// from / out of other users' reach, links followed only when root's or this
// user's, the folder itself this user's and writable by no one else.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const { judge, ownedFolder, Refusal } = require('../../examples/host/owned');

const isRoot = process.geteuid() === 0;

test('a folder is taken only when nothing on its way is in another user\'s reach', (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'plenda-owned-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const at = (name) => path.join(dir, name);
  const folder = (name, mode = 0o700) => {
    fs.mkdirSync(at(name), { recursive: true });
    fs.chmodSync(at(name), mode);
    return at(name);
  };
  folder('mine');
  folder('open', 0o757);
  folder('sticky', 0o1777);
  folder('shared', 0o770);
  fs.writeFileSync(at('file'), '');
  fs.symlinkSync(at('mine'), at('link'));
  fs.symlinkSync('../mine', at('mine/up'));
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
    const found = judge(at(name), { make });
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
  assert.throws(() => ownedFolder('the data folder', at('open/made')), (error) => error instanceof Refusal &&
    error.message === `the data folder ${at('open/made')} is reached through ${at('open')}, which is writable by ` +
      'others (mode 0757) and is not sticky; every folder and link on its way must be root\'s or this user\'s, ' +
      'and no folder on it writable by others unless sticky');
  assert.throws(() => ownedFolder('the container', at('shared')), { message: `the container ${at('shared')} is ` +
    'writable by its group (mode 0770); it must be this user\'s and writable by no one else' });
});
