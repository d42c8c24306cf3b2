'use strict';

// Whether the host may take a folder it is given (its data folder, the App
// Group container) as its own: the rule the widget service keeps for its
// state folder, so that no other user can swap anything on the way between
// a judgement and a use. Every folder of the host's is asked about here
// before anything in it is read, written or run:
// - each folder on the way from / belongs to root or this user, and no one
//   else can write to it unless it is sticky (as /tmp is: there others can
//   add entries but cannot take or swap one of root's or this user's);
// - a symbolic link is followed only when it belongs to root or this user,
//   and what it leads to is judged in the same way, at most 40 links;
// - the folder itself belongs to this user and no one else can write to it.
// Folders missing on the way, the folder itself included, are made (mode
// 0700) when asked, and judged as made.
const fs = require('node:fs');
const path = require('node:path');

// As many links as the kernel follows on one path.
const MOST_LINKS = 40;

const modeText = (mode) => (mode & 0o7777).toString(8).padStart(4, '0');

// "is writable by its group (mode 0770)"; null when neither its group nor
// others may write.
function writableProblem(mode) {
  const group = (mode & 0o020) !== 0;
  const others = (mode & 0o002) !== 0;
  if (!group && !others) return null;
  const who = group && others ? 'its group and others' : group ? 'its group' : 'others';
  return `is writable by ${who} (mode ${modeText(mode)})`;
}

// What a folder on the way must be: root's or the owner's, and writable by
// no one else unless it is sticky.
function wayProblem(info, owner) {
  if (info.uid !== 0 && info.uid !== owner) return `belongs to another user (uid ${info.uid})`;
  if ((info.mode & 0o1000) !== 0) return null;
  const writable = writableProblem(info.mode);
  return writable && `${writable} and is not sticky`;
}

const examined = (error) => `cannot be examined: ${error.code || error.message}`;
const namesOf = (text) => text.split('/').filter((name) => name !== '');

// Why the folder at `folder` cannot be taken as the owner's own: { entry,
// problem, atFolder, untrusted } (the entry found wanting as reached, words
// that follow its name, whether it is the folder itself, whether a rule
// refused it rather than the system failing to examine it); or { folder,
// info } naming the folder as reached, links followed, when it can be.
function judge(folder, { owner = process.geteuid(), make = false } = {}) {
  const left = namesOf(path.resolve(folder));
  const way = ['/'];
  let info;
  try {
    info = fs.lstatSync('/');
  } catch (error) {
    return { entry: '/', problem: examined(error), atFolder: left.length === 0 };
  }
  if (left.length > 0) {
    const problem = wayProblem(info, owner);
    if (problem) return { entry: '/', problem, untrusted: true };
  }
  let links = 0;
  // A folder that vanishes each time after it was found missing and made by
  // someone else cannot hold the walk forever.
  let madeMeanwhile = 0;
  while (left.length > 0) {
    const name = left.shift();
    if (name === '.') continue;
    if (name === '..') {
      if (way.length > 1) way.pop();
      continue;
    }
    const entry = path.join(way.at(-1), name);
    const atFolder = left.length === 0;
    try {
      info = fs.lstatSync(entry, { throwIfNoEntry: false });
    } catch (error) {
      return { entry, problem: examined(error), atFolder };
    }
    if (!info) {
      if (!make) return { entry, problem: 'does not exist', atFolder };
      try {
        fs.mkdirSync(entry, { mode: 0o700 });
        // The creation mode passes through the umask. Nobody else can swap
        // the new folder: the one that holds it was judged.
        fs.chmodSync(entry, 0o700);
      } catch (error) {
        if (error.code !== 'EEXIST' || ++madeMeanwhile > MOST_LINKS) {
          return { entry, problem: `cannot be made: ${error.code || error.message}`, atFolder };
        }
      }
      // Made here, or by someone else meanwhile: judged as any other.
      left.unshift(name);
      continue;
    }
    if (info.isSymbolicLink()) {
      if (info.uid !== 0 && info.uid !== owner) {
        return { entry, problem: `is a symbolic link of another user (uid ${info.uid})`, untrusted: true };
      }
      if (++links > MOST_LINKS) return { entry, problem: `leads through more than ${MOST_LINKS} symbolic links` };
      let target;
      try {
        target = fs.readlinkSync(entry);
      } catch (error) {
        return { entry, problem: examined(error) };
      }
      if (target === '') return { entry, problem: examined({ code: 'ENOENT' }) };
      if (path.isAbsolute(target)) way.length = 1;
      left.unshift(...namesOf(target));
      continue;
    }
    if (!info.isDirectory()) return { entry, problem: 'is not a folder', atFolder, untrusted: true };
    // The folder itself is judged below, by the stricter rule.
    if (!atFolder) {
      const problem = wayProblem(info, owner);
      if (problem) return { entry, problem, untrusted: true };
    }
    way.push(entry);
  }
  const reached = way.at(-1);
  try {
    info = fs.lstatSync(reached);
  } catch (error) {
    return { entry: reached, problem: examined(error), atFolder: true };
  }
  if (info.uid !== owner) {
    return { entry: reached, problem: `belongs to another user (uid ${info.uid}, not ${owner})`, atFolder: true,
             untrusted: true };
  }
  const writable = writableProblem(info.mode);
  if (writable) return { entry: reached, problem: writable, atFolder: true, untrusted: true };
  return { folder: reached, info };
}

// A folder refused: its one line says which and why.
class Refusal extends Error {}

// The one line that refuses `folder`, called `what` ("the data folder"),
// for the judgement `found`.
function refusal(what, folder, found) {
  if (found.atFolder) {
    return `${what} ${folder} ${found.problem}` +
           (found.untrusted ? '; it must be this user\'s and writable by no one else' : '');
  }
  return `${what} ${folder} is reached through ${found.entry}, which ${found.problem}` +
         (found.untrusted ? '; every folder and link on its way must be root\'s or this user\'s, ' +
                            'and no folder on it writable by others unless sticky' : '');
}

// The folder as reached (links followed) once judged this user's own;
// otherwise a Refusal whose message is the one line. `what` names it.
function ownedFolder(what, folder, options) {
  const found = judge(folder, options);
  if (!found.folder) throw new Refusal(refusal(what, folder, found));
  return found;
}

module.exports = { judge, ownedFolder, refusal, Refusal };
