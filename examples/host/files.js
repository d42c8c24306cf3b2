'use strict';

// File operations of the host: whole files appear at once, small records are
// read within bounds and never through a link, and a lock keeps two
// processes of the host apart.
const { spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

function sleep(milliseconds) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, milliseconds);
}

// The temporary through which a write of the file `name` goes, beside it:
// ".<name>.<a fresh UUID>.tmp". Only this module makes and recognises them.
function temporaryName(name) {
  return `.${name}.${crypto.randomUUID()}.tmp`;
}

const TEMPORARY = /^\.(.+)\.[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\.tmp$/;

// The name of the file whose temporary `entry` is; null for any other name.
function temporaryTarget(entry) {
  const match = TEMPORARY.exec(entry);
  return match ? match[1] : null;
}

// A temporary file in the same folder, flushed, then renamed over the target.
function writeAtomically(file, text, mode = 0o600) {
  fs.mkdirSync(path.dirname(file), { recursive: true, mode: 0o700 });
  const temporary = path.join(path.dirname(file), temporaryName(path.basename(file)));
  const fd = fs.openSync(temporary, fs.constants.O_WRONLY | fs.constants.O_CREAT | fs.constants.O_EXCL |
                         fs.constants.O_NOFOLLOW, mode);
  try {
    fs.writeFileSync(fd, text);
    fs.fsyncSync(fd);
  } catch (error) {
    fs.closeSync(fd);
    fs.rmSync(temporary, { force: true });
    throw error;
  }
  fs.closeSync(fd);
  try {
    fs.renameSync(temporary, file);
  } catch (error) {
    fs.rmSync(temporary, { force: true });
    throw error;
  }
}

// How files that another program may have put in place are opened: never
// through a link, and so that whatever kind of file lies there the open
// returns at once (a FIFO without a writer would block it) and no terminal
// becomes the host's. The descriptor's own type is checked afterwards.
const OPEN_FOREIGN = fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW | fs.constants.O_NONBLOCK |
                     fs.constants.O_NOCTTY;

// The text of a regular file of at most `limit` bytes, not a symbolic link;
// null when there is no such file.
function readBounded(file, limit = 8192) {
  let fd;
  try {
    fd = fs.openSync(file, OPEN_FOREIGN);
  } catch {
    return null;
  }
  try {
    const info = fs.fstatSync(fd);
    if (!info.isFile() || info.size > limit) return null;
    const buffer = Buffer.alloc(limit + 1);
    const count = fs.readSync(fd, buffer, 0, limit + 1, 0);
    return count > limit ? null : buffer.subarray(0, count).toString('utf8');
  } finally {
    fs.closeSync(fd);
  }
}

// Removes from `folder` the temporaries that writes of the files `isTarget`
// accepts (by name) left behind: a process killed between its write and its
// rename leaves one for good. Only regular files go, and never through a
// link: the folder is opened without following one and its entries are
// reached through that descriptor. The caller makes sure that no write into
// the folder is under way. Returns how many were removed; an entry that
// cannot be removed stays.
function removeTemporaries(folder, isTarget) {
  let fd;
  try {
    fd = fs.openSync(folder, fs.constants.O_RDONLY | fs.constants.O_DIRECTORY | fs.constants.O_NOFOLLOW |
                     fs.constants.O_NONBLOCK);
  } catch {
    return 0;  // no folder, or something else in its place: nothing of ours to sweep
  }
  try {
    const opened = `/proc/self/fd/${fd}`;
    let removed = 0;
    for (const name of fs.readdirSync(opened)) {
      const target = temporaryTarget(name);
      if (target === null || !isTarget(target)) continue;
      const entry = path.join(opened, name);
      try {
        if (!fs.lstatSync(entry).isFile()) continue;
        fs.unlinkSync(entry);  // a link put there meanwhile goes itself, never what it leads to
        removed += 1;
      } catch {
        // Gone meanwhile, or not ours to remove: it stays.
      }
    }
    return removed;
  } finally {
    fs.closeSync(fd);
  }
}

// Takes the lock of `folder`, waiting up to `timeoutMilliseconds` for another
// holder; returns the release function. The lock is the kernel's flock on the
// folder, which goes when the holder's descriptor closes: at its release, its
// exit or its death at any moment. Nothing a holder leaves on disk can keep a
// later launch out, so the folder simply stays. Node has no flock of its own:
// util-linux's flock(1) takes it on the host's descriptor, handed over as its
// descriptor 3; the lock belongs to the open file that both share and stays
// with the host after flock(1) has exited.
function lock(folder, timeoutMilliseconds = 15000) {
  try {
    fs.mkdirSync(folder, { mode: 0o700 });
  } catch (error) {
    if (error.code !== 'EEXIST') throw error;
  }
  const fd = fs.openSync(folder, fs.constants.O_RDONLY | fs.constants.O_DIRECTORY | fs.constants.O_NOFOLLOW);
  const taken = spawnSync('flock', ['--exclusive', '--wait', String(timeoutMilliseconds / 1000), '3'],
                          { stdio: ['ignore', 'ignore', 'pipe', fd] });
  if (taken.status === 0) return () => fs.closeSync(fd);
  fs.closeSync(fd);
  // 1 is what flock(1) answers when the wait ran out.
  if (taken.status === 1) throw new Error(`the lock ${folder} is held by another process`);
  const reason = taken.error ? taken.error.message : String(taken.stderr).trim() || `flock ended by ${taken.signal}`;
  throw new Error(`cannot take the lock ${folder}: ${reason}`);
}

module.exports = { writeAtomically, temporaryName, removeTemporaries, readBounded, lock, sleep };
