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

// A temporary file in the same folder, flushed, then renamed over the target
// (which goes itself, whatever it is, never what a link there leads to). The
// folder is there already: its caller opened or judged it.
function writeAtomically(file, text, mode = 0o600) {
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

// What kind of entry `info` (of an lstat or fstat) tells of, as words.
function kindOf(info) {
  if (info.isFile()) return 'a regular file';
  if (info.isDirectory()) return 'a folder';
  if (info.isSymbolicLink()) return 'a symbolic link';
  if (info.isFIFO()) return 'a FIFO';
  if (info.isSocket()) return 'a socket';
  return 'a device';
}

// Why `file`, which could not be opened with `error`, could not: words that
// follow its name.
function openProblem(file, error, wanted) {
  let info;
  try {
    info = fs.lstatSync(file, { throwIfNoEntry: false });
  } catch {
    info = null;
  }
  if (error.code === 'ENOENT' && !info) return 'does not exist';
  if (info && (info.isSymbolicLink() || (wanted === 'a folder' ? !info.isDirectory() : !info.isFile()))) {
    return `is ${kindOf(info)}, not ${wanted}`;
  }
  return `cannot be opened: ${error.code || error.message}`;
}

const OPEN_FOLDER = fs.constants.O_RDONLY | fs.constants.O_DIRECTORY | fs.constants.O_NOFOLLOW |
                    fs.constants.O_NONBLOCK;

// Opens the folder `folder` without following a link in its last place:
// { fd }, or { problem, missing } with the words that follow its name ("is
// a symbolic link, not a folder"). With `make`, a missing folder is made
// (mode 0700) first.
function openFolder(folder, make = false) {
  for (let attempt = 0; ; attempt += 1) {
    try {
      return { fd: fs.openSync(folder, OPEN_FOLDER) };
    } catch (error) {
      if (error.code === 'ENOENT' && make && attempt < 2) {
        try {
          fs.mkdirSync(folder, { mode: 0o700 });
        } catch (made) {
          if (made.code !== 'EEXIST') return { problem: `cannot be made: ${made.code || made.message}` };
        }
        continue;
      }
      const problem = openProblem(folder, error, 'a folder');
      return { problem, missing: problem === 'does not exist' };
    }
  }
}

// Opens `file` with `flags` without following a link in its last place and
// without waiting (a FIFO without a writer, or without a reader, would hold
// an open that waits), so that no terminal becomes the host's, and keeps it
// only when it is a regular file: { fd },
// or { problem, missing } with the words that follow its name ("is a FIFO,
// not a regular file").
function openRegular(file, flags, mode = 0o600) {
  let fd;
  try {
    fd = fs.openSync(file, flags | fs.constants.O_NOFOLLOW | fs.constants.O_NONBLOCK | fs.constants.O_NOCTTY,
                     mode);
  } catch (error) {
    const problem = openProblem(file, error, 'a regular file');
    return { problem, missing: problem === 'does not exist' };
  }
  const info = fs.fstatSync(fd);
  if (!info.isFile()) {
    fs.closeSync(fd);
    return { problem: `is ${kindOf(info)}, not a regular file` };
  }
  return { fd };
}

// The text of a regular file of at most `limit` bytes, not a symbolic link;
// null when there is no such file.
function readBounded(file, limit = 8192) {
  const { fd } = openRegular(file, fs.constants.O_RDONLY);
  if (fd === undefined) return null;
  try {
    if (fs.fstatSync(fd).size > limit) return null;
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
  const { fd } = openFolder(folder);
  if (fd === undefined) return 0;  // no folder, or something else in its place: nothing of ours to sweep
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
  const { fd, problem } = openFolder(folder, true);
  if (fd === undefined) throw new Error(`the lock ${folder} ${problem}`);
  const taken = spawnSync('flock', ['--exclusive', '--wait', String(timeoutMilliseconds / 1000), '3'],
                          { stdio: ['ignore', 'ignore', 'pipe', fd] });
  if (taken.status === 0) return () => fs.closeSync(fd);
  fs.closeSync(fd);
  // 1 is what flock(1) answers when the wait ran out.
  if (taken.status === 1) throw new Error(`the lock ${folder} is held by another process`);
  const reason = taken.error ? taken.error.message : String(taken.stderr).trim() || `flock ended by ${taken.signal}`;
  throw new Error(`cannot take the lock ${folder}: ${reason}`);
}

module.exports = {
  writeAtomically, temporaryName, removeTemporaries, readBounded, openFolder, openRegular, lock, sleep,
};
