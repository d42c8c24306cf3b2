'use strict';

// The host's own data: to-dos, calendar events, the focus timer and a few
// settings, kept as one JSON file in the host's data folder.
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

const { addDays, keyOf, keyParts } = require('./dates');
const files = require('./files');

const FOCUS_SECONDS = 1500;
const REST_SECONDS = 300;

const token = () => crypto.randomBytes(12).toString('hex');

// A small sample of an account, dated around `today`.
function sampleModel(today) {
  const { year, month } = keyParts(today);
  const todo = (id, title, date, category, color, complete = false) =>
    ({ id, title, date, category, color, complete, token: token() });
  const event = (id, title, date, color) => ({ id, title, date, color, complete: false });
  return {
    version: 1,
    accountKey: crypto.randomBytes(32).toString('hex'),
    privacyState: 'ready',
    accentColor: '#11abac',
    weekStartDay: 1,
    folders: [{ id: 'folder.life', title: 'Life' }],
    categories: [
      { id: 'category.work', title: '工作', folder: 'folder.life' },
      { id: 'category.home', title: '生活', folder: 'folder.life' },
      { id: 'category.inbox', title: '收集箱', uncategorized: true },
    ],
    todos: [
      todo('task-1', '回复客户邮件', today, 'category.work', '#4a90e2'),
      todo('task-2', 'Buy milk & bread', today, 'category.home', '#4a90e2', true),
      todo('task-3', '准备周会材料', today, 'category.work', '#4a90e2'),
      todo('task-4', 'Call the dentist', today, 'category.home', '#e94f37'),
      todo('task-5', 'Review pull request', addDays(today, -1), 'category.work', '#4a90e2'),
      todo('task-6', '整理照片', addDays(today, 1), 'category.home', '#4a90e2'),
      todo('task-7', 'Read a book', null, 'category.inbox', '#4a90e2'),
      todo('task-8', 'Quarterly report', addDays(today, 5), 'category.work', '#4a90e2'),
    ],
    events: [
      event('event-1', '团队周会', today, '#7b61ff'),
      event('event-2', '健身', addDays(today, 1), '#34c759'),
      event('event-3', '客户回访', addDays(today, 2), '#ff9500'),
      event('event-4', '读书会', addDays(today, -3), '#7b61ff'),
      event('event-5', '牙医预约', addDays(today, 7), '#e94f37'),
      event('event-6', '季度规划', keyOf(year, month + 1, 3), '#ff9500'),
    ],
    focus: {
      status: 'default',
      focusSeconds: FOCUS_SECONDS,
      restSeconds: REST_SECONDS,
      endsAt: null,
      sessionId: `session-${token()}`,
      actionToken: token(),
      confirmationOpen: false,
    },
    // How the person answers the app's question before a running focus is
    // stopped: "stop" (after confirmationDelayMs), "keep", or "none" (the
    // app does not ask).
    settings: { stopConfirmation: 'stop', confirmationDelayMs: 1500 },
    handled: [],
    opened: [],
  };
}

// Moves the focus timer past the phases that ended while the host was not running.
function catchUp(model, now) {
  const focus = model.focus;
  if (focus.status === 'startTomatoTime' && focus.endsAt !== null && focus.endsAt <= now) {
    Object.assign(focus, { status: 'startRestTime', endsAt: focus.endsAt + focus.restSeconds * 1000,
                           actionToken: token(), confirmationOpen: false });
  }
  if (focus.status === 'startRestTime' && focus.endsAt !== null && focus.endsAt <= now) {
    Object.assign(focus, { status: 'default', endsAt: null, actionToken: token(), confirmationOpen: false });
  }
}

// The model file with a lock around every change, so that two launches of
// the host never lose each other's work. The folder is the host's data
// folder, judged (owned.js) before the store is made; the model file and
// the lock in it are opened without following a link and without waiting,
// and the model is read only from a regular file: anything else in its
// place refuses the launch (ModelRefusal) rather than be read or replaced.
class ModelStore {
  constructor(folder) {
    this.folder = folder;
    this.file = path.join(folder, 'model.json');
  }

  // Runs `work()` with the lock held and returns what it returns.
  locked(work) {
    const release = files.lock(path.join(this.folder, 'model.lock'));
    try {
      return work();
    } finally {
      release();
    }
  }

  // The saved model; null when there is none yet.
  read() {
    const opened = files.openRegular(this.file, fs.constants.O_RDONLY);
    if (opened.missing) return null;
    if (opened.fd === undefined) {
      throw new ModelRefusal(`the model file ${this.file} ${opened.problem}; it is neither read nor replaced`);
    }
    try {
      return JSON.parse(fs.readFileSync(opened.fd, 'utf8'));
    } finally {
      fs.closeSync(opened.fd);
    }
  }

  // Runs `change(model)` with the lock held; the model is saved afterwards.
  // Without a file the sample model of `today` is made first.
  update(today, change) {
    return this.locked(() => {
      const model = this.read() ?? sampleModel(today);
      const result = change(model);
      files.writeAtomically(this.file, `${JSON.stringify(model, null, 2)}\n`);
      return result;
    });
  }

  // Removes what saves of the model left when the host was killed mid-way;
  // only while no save is under way.
  removeTemporaries() {
    return files.removeTemporaries(this.folder, (name) => name === path.basename(this.file));
  }
}

// The model file is not one the host may read or replace: its one line.
class ModelRefusal extends Error {}

module.exports = { sampleModel, catchUp, ModelStore, ModelRefusal, token };
