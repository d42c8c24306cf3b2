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
// A group that may write counts as no one else when it is the private group
// of the entry's owner (see isPrivateGroup). Folders missing on the way, the
// folder itself included, are made (mode 0700) when asked, and judged as made.
// The path is walked as the kernel walks it: ".." after a link leads to the
// parent of the folder the link led to, never to the link's own folder.
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

// As many links as the kernel follows on one path.
const MOST_LINKS = 40;

const modeText = (mode) => (mode & 0o7777).toString(8).padStart(4, '0');

// How long one question to the user database may take, and how much it may
// answer (every user, for a walk of them all), before it counts as not
// looked up.
const LOOKUP_MS = 10000;
const LOOKUP_BYTES = 16 * 1024 * 1024;

// getent's answer on the database and key in `args`; null when it knows no
// such key. getent asks the name service switch, as the C library's lookups
// of the widget service and the bridge do, so that both sides judge a group
// by the same users and groups (local files, a directory service alike).
// It is run from the system's own folders with an environment of its own:
// a getent found through the caller's PATH could answer anything.
const GETENT = ['/usr/bin/getent', '/bin/getent'].find((at) => fs.existsSync(at)) ?? '/usr/bin/getent';
function getent(args) {
  try {
    return execFileSync(GETENT, args, {
      encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], timeout: LOOKUP_MS, maxBuffer: LOOKUP_BYTES,
      env: { PATH: '/usr/bin:/bin', LC_ALL: 'C' },
    });
  } catch (error) {
    if (error.status === 2) return null;  // no such key
    throw error;
  }
}

// The fields of one line of the group or passwd database, checked for their
// count and their numbers; anything else throws.
function fieldsOf(line, count, numbers) {
  const fields = line.split(':');
  if (fields.length !== count || numbers.some((at) => !/^[0-9]+$/.test(fields[at]))) {
    throw new Error(`unreadable user database line: ${JSON.stringify(line)}`);
  }
  return fields;
}
const linesOf = (text) => text.split('\n').filter((line) => line !== '');

// The user database as the private-group rule asks it, through `ask` (getent,
// or a test's own), each answer kept for the life of the process. Each
// question answers null for no such group or user, and throws when it cannot
// be answered.
function userDatabase(ask = getent) {
  const known = new Map();
  const once = (key, work) => {
    if (!known.has(key)) {
      try {
        known.set(key, { value: work() });
      } catch (error) {
        known.set(key, { error });
      }
    }
    const answer = known.get(key);
    if (answer.error) throw answer.error;
    return answer.value;
  };
  // Every user: { name, uid, gid }.
  const everyone = () => once('passwd', () => {
    const text = ask(['passwd']);
    if (text === null) throw new Error('the users cannot be walked');
    return linesOf(text).map((line) => {
      const [name, , uid, gid] = fieldsOf(line, 7, [2, 3]);
      return { name, uid: Number(uid), gid: Number(gid) };
    });
  });
  return {
    // The names the group lists as its members; null: no such group.
    groupMembers: (gid) => once(`group ${gid}`, () => {
      const text = ask(['group', String(gid)]);
      if (text === null) return null;
      const [line, ...more] = linesOf(text);
      const fields = fieldsOf(line || '', 4, [2]);
      if (more.length > 0 || Number(fields[2]) !== gid) throw new Error(`getent answered another group than ${gid}`);
      return fields[3] === '' ? [] : fields[3].split(',');
    }),
    // The uid of the user of that name; null: no such user.
    userNamed: (name) => once(`user ${name}`, () => {
      const text = ask(['passwd', name]);
      if (text === null) return null;
      const [line, ...more] = linesOf(text);
      const fields = fieldsOf(line || '', 7, [2, 3]);
      // A name made of digits is taken for a uid.
      if (more.length > 0 || fields[0] !== name) throw new Error(`getent answered another user than ${name}`);
      return Number(fields[2]);
    }),
    // The uids of every user whose primary group it is.
    primaryMembers: (gid) => everyone().filter((user) => user.gid === gid).map((user) => user.uid),
  };
}

// The system's, asked only when an entry its group may write is met.
const systemUsers = userDatabase();

// Whether `gid` is the private group of the user `owner`, so that its
// members can change nothing the owner could not: the group exists, it lists
// no member but the owner, every user whose primary group it is is the owner,
// and the owner belongs to it (as the primary group, or as its one listed
// member: a group with no member at all is no one's). Whatever cannot be
// looked up makes it no private group.
function isPrivateGroup(gid, owner, users = systemUsers) {
  try {
    const members = users.groupMembers(gid);
    if (!members || members.length > 1) return false;
    const listed = members.length === 1;
    if (listed && users.userNamed(members[0]) !== owner) return false;
    const primary = users.primaryMembers(gid);
    if (primary.some((uid) => uid !== owner)) return false;
    return listed || primary.length > 0;
  } catch {
    return false;
  }
}

// "is writable by its group (mode 0770)"; null when neither its group nor
// others may write. A group that is the private group of the entry's owner
// writes only as the owner does, unless others may write too.
function writableProblem(info, users) {
  const others = (info.mode & 0o002) !== 0;
  const group = (info.mode & 0o020) !== 0 && (others || !isPrivateGroup(info.gid, info.uid, users));
  if (!group && !others) return null;
  const who = group && others ? 'its group and others' : group ? 'its group' : 'others';
  return `is writable by ${who} (mode ${modeText(info.mode)})`;
}

// What a folder on the way must be: root's or the owner's, and writable by
// no one else unless it is sticky.
function wayProblem(info, owner, users) {
  if (info.uid !== 0 && info.uid !== owner) return `belongs to another user (uid ${info.uid})`;
  if ((info.mode & 0o1000) !== 0) return null;
  const writable = writableProblem(info, users);
  return writable && `${writable} and is not sticky`;
}

const examined = (error) => `cannot be examined: ${error.code || error.message}`;
const namesOf = (text) => text.split('/').filter((name) => name !== '');

// Why the folder at `folder` cannot be taken as the owner's own: { entry,
// problem, atFolder, untrusted } (the entry found wanting as reached, words
// that follow its name, whether it is the folder itself, whether a rule
// refused it rather than the system failing to examine it); or { folder,
// info } naming the folder as reached, links followed, when it can be.
// `users` is the user database the private-group rule asks.
function judge(folder, { owner = process.geteuid(), make = false, users = systemUsers } = {}) {
  // A relative path is taken from the working folder; "." and ".." are left
  // to the walk, which takes them from the folder actually reached.
  const left = namesOf(path.isAbsolute(folder) ? folder : `${process.cwd()}/${folder}`);
  const way = ['/'];
  let info;
  try {
    info = fs.lstatSync('/');
  } catch (error) {
    return { entry: '/', problem: examined(error), atFolder: left.length === 0 };
  }
  if (left.length > 0) {
    const problem = wayProblem(info, owner, users);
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
      const problem = wayProblem(info, owner, users);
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
  const writable = writableProblem(info, users);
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

module.exports = { judge, ownedFolder, refusal, Refusal, isPrivateGroup, userDatabase };
