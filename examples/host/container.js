'use strict';

// The App Group container that the host shares with the widget extension.
const fs = require('node:fs');
const path = require('node:path');

const files = require('./files');

// The two commands: where their requests lie and where the widgets wait for
// the result.
const COMMANDS = {
  '/action': { requests: 'actions', results: 'action-results', field: 'complete' },
  '/tomato-action': { requests: 'tomato-actions', results: 'tomato-action-results', field: 'command' },
};

const REQUEST_ID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
// Requests and results older than this are cleared away.
const KEEP_MS = 10 * 60 * 1000;
// A list hint counts for this long.
const HINT_MS = 7 * 24 * 3600 * 1000;

// Whether `name` is one the host writes into a request or result folder:
// "<request id>.json".
const isRecord = (name) => name.endsWith('.json') && REQUEST_ID.test(name.slice(0, -'.json'.length));

// A container folder that is not to be used: its one line says which and why.
class FolderRefusal extends Error {}

// The container, once judged this user's own (see owned.js), is opened
// once; every folder and file in it is then reached through that
// descriptor, each folder opened without following a link and each file read
// only when it is a regular file, never through a link and never with an
// open that could wait. A folder of the container that is a link or not a
// folder is refused and reported through `report`, never followed: nothing
// in what it leads to is read, cleared or written.
class Container {
  // `judged`, owned.js's judgement of `folder`, gives the folder as reached
  // and what it was when judged: the folder opened must be that one.
  constructor(folder, report = () => {}, judged = null) {
    this.folder = folder;
    this.report = report;
    const opened = files.openFolder(judged ? judged.folder : folder);
    if (opened.fd === undefined) throw new FolderRefusal(`the container ${folder} ${opened.problem}`);
    const info = fs.fstatSync(opened.fd);
    if (judged && (info.dev !== judged.info.dev || info.ino !== judged.info.ino)) {
      fs.closeSync(opened.fd);
      throw new FolderRefusal(`the container ${folder} changed while it was judged`);
    }
    // Held for the whole launch.
    this.at = `/proc/self/fd/${opened.fd}`;
  }

  // Runs `work(at)` with the container's folder `name` open as `at`, and
  // returns what it returns; `otherwise` when there is no such folder. A
  // folder that is a link or not a folder is reported and not followed.
  // With `make`, a missing folder is made (mode 0700).
  inFolder(name, work, otherwise, make = false) {
    const opened = this.openFolder(name, make);
    if (opened.fd === undefined) {
      if (!opened.missing) this.report(opened.refusal);
      return otherwise;
    }
    try {
      return work(`/proc/self/fd/${opened.fd}`);
    } finally {
      fs.closeSync(opened.fd);
    }
  }

  // The container's folder `name` opened: { fd }, or { missing, refusal }.
  openFolder(name, make = false) {
    const opened = files.openFolder(path.join(this.at, name), make);
    if (opened.fd !== undefined || opened.missing) return opened;
    return { refusal: `the container folder ${this.folder}/${name} ${opened.problem}: not followed` };
  }

  // The folder where the results of `command` go, opened (made when
  // missing) before the command is carried out: { at, close }. A folder
  // that is a link or not a folder is refused with a FolderRefusal: a result
  // is never written through a link, and a command whose result cannot be
  // answered is not carried out.
  results(command) {
    const opened = this.openFolder(command.results, true);
    if (opened.fd === undefined) {
      throw new FolderRefusal(opened.refusal ||
        `the container folder ${this.folder}/${command.results} cannot be made`);
    }
    return { at: `/proc/self/fd/${opened.fd}`, close: () => fs.closeSync(opened.fd) };
  }

  // The request record's text, or null when there is none to read.
  readRequest(command, requestId) {
    return this.inFolder(command.requests, (at) => files.readBounded(path.join(at, `${requestId}.json`)), null);
  }

  // Writes the result into the folder `results` gave.
  writeResult(results, requestId, result) {
    const record = { requestId, ...result };
    files.writeAtomically(path.join(results.at, `${requestId}.json`), JSON.stringify(record));
  }

  publish(snapshot) {
    files.writeAtomically(path.join(this.at, 'snapshot.json'), JSON.stringify(snapshot));
  }

  // The lists the widgets of this account asked for.
  requestedLists(accountKey, now) {
    return this.inFolder('list-selections', (at) => {
      const lists = [];
      for (const name of entries(at)) {
        if (!name.endsWith('.json')) continue;
        let hint;
        try {
          hint = JSON.parse(files.readBounded(path.join(at, name)));
        } catch {
          continue;
        }
        if (!hint || hint.schemaVersion !== 1 || hint.accountKey !== accountKey) continue;
        if (typeof hint.listId !== 'string' || !Number.isSafeInteger(hint.updatedAt)) continue;
        if (now - hint.updatedAt < HINT_MS && !lists.includes(hint.listId)) lists.push(hint.listId);
      }
      return lists;
    }, []);
  }

  // Removes what writes of the snapshot and of results left when the host
  // was killed mid-way; only while no write of the host is under way.
  removeTemporaries() {
    // "/." as the last name: the descriptor's own entry is a link, which a
    // folder opened without following one would refuse.
    let removed = files.removeTemporaries(`${this.at}/.`, (name) => name === 'snapshot.json');
    for (const command of Object.values(COMMANDS)) {
      removed += files.removeTemporaries(path.join(this.at, command.results), isRecord);
    }
    return removed;
  }

  // Removes requests and results that nobody waits for any more: only the
  // records the host and the extension write ("<request id>.json"), only
  // regular files, and only in folders that are no link.
  clearOld(now) {
    for (const command of Object.values(COMMANDS)) {
      for (const folderName of [command.requests, command.results]) {
        this.inFolder(folderName, (at) => {
          for (const name of entries(at)) {
            if (!isRecord(name)) continue;
            const file = path.join(at, name);
            try {
              const info = fs.lstatSync(file, { throwIfNoEntry: false });
              if (info && info.isFile() && now - info.mtimeMs > KEEP_MS) fs.unlinkSync(file);
            } catch {
              // Gone meanwhile, or not ours to remove: it stays.
            }
          }
        });
      }
    }
  }
}

// The names in a folder open as `at`; none when it cannot be listed.
function entries(at) {
  try {
    return fs.readdirSync(at);
  } catch {
    return [];
  }
}

module.exports = { Container, FolderRefusal, COMMANDS, REQUEST_ID };
