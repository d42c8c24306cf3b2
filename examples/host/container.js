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

// The names in a folder of the container; none when there is no folder to
// list (missing, or something else in its place).
function entries(folder) {
  try {
    return fs.readdirSync(folder);
  } catch {
    return [];
  }
}

class Container {
  constructor(folder) {
    this.folder = folder;
  }

  // The request record's text, or null when there is none to read.
  readRequest(command, requestId) {
    return files.readBounded(path.join(this.folder, command.requests, `${requestId}.json`));
  }

  writeResult(command, requestId, result) {
    const record = { requestId, ...result };
    files.writeAtomically(path.join(this.folder, command.results, `${requestId}.json`), JSON.stringify(record));
  }

  publish(snapshot) {
    files.writeAtomically(path.join(this.folder, 'snapshot.json'), JSON.stringify(snapshot));
  }

  // The lists the widgets of this account asked for.
  requestedLists(accountKey, now) {
    const folder = path.join(this.folder, 'list-selections');
    const lists = [];
    for (const name of entries(folder)) {
      if (!name.endsWith('.json')) continue;
      let hint;
      try {
        hint = JSON.parse(files.readBounded(path.join(folder, name)));
      } catch {
        continue;
      }
      if (!hint || hint.schemaVersion !== 1 || hint.accountKey !== accountKey) continue;
      if (typeof hint.listId !== 'string' || !Number.isSafeInteger(hint.updatedAt)) continue;
      if (now - hint.updatedAt < HINT_MS && !lists.includes(hint.listId)) lists.push(hint.listId);
    }
    return lists;
  }

  // Removes what writes of the snapshot and of results left when the host
  // was killed mid-way; only while no write of the host is under way.
  removeTemporaries() {
    const isResult = (name) => name.endsWith('.json') && REQUEST_ID.test(name.slice(0, -'.json'.length));
    let removed = files.removeTemporaries(this.folder, (name) => name === 'snapshot.json');
    for (const command of Object.values(COMMANDS)) {
      removed += files.removeTemporaries(path.join(this.folder, command.results), isResult);
    }
    return removed;
  }

  // Removes requests and results that nobody waits for any more.
  clearOld(now) {
    for (const command of Object.values(COMMANDS)) {
      for (const folderName of [command.requests, command.results]) {
        const folder = path.join(this.folder, folderName);
        for (const name of entries(folder)) {
          const file = path.join(folder, name);
          const info = fs.lstatSync(file, { throwIfNoEntry: false });
          if (info && info.isFile() && now - info.mtimeMs > KEEP_MS) fs.rmSync(file, { force: true });
        }
      }
    }
  }
}

module.exports = { Container, COMMANDS, REQUEST_ID };
