'use strict';

// The sample host application. Started with no argument, it opens the app:
// publishes the snapshot of its data for the widgets. Started with a URL of
// its scheme by the widget extension (a command) or by the widget service (a
// tap on a link), it carries out the command or notes the link, publishes the
// new snapshot and asks the widget service to reload.
//
//   PLENDA_DATA_DIR   the host's own data folder (default $XDG_DATA_HOME/Plenda)
//
// The data folder and the App Group container are judged (owned.js) before
// anything in them is read or written; a folder refused ends the launch
// with one line that names it and says why.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const commands = require('./commands');
const { Container, COMMANDS, REQUEST_ID } = require('./container');
const dates = require('./dates');
const files = require('./files');
const { ModelStore, catchUp } = require('./model');
const owned = require('./owned');
const { buildSnapshot } = require('./snapshot');

const config = JSON.parse(fs.readFileSync(path.join(__dirname, 'config.json'), 'utf8'));

// Joined as text, not by path.join: a ".." in it is the walk's to take from
// the folder it reaches (owned.js), as the kernel takes it.
function dataFolder() {
  if (process.env.PLENDA_DATA_DIR) return process.env.PLENDA_DATA_DIR;
  const data = process.env.XDG_DATA_HOME || `${os.homedir()}/.local/share`;
  return `${data}/Plenda`;
}

// The model store in the data folder, once that is judged.
let store = null;
let logRefused = false;

// Appends a line to host.log in the data folder, once that is judged. The
// log is a courtesy and the work goes on without it; but it is written only
// into a regular file, never through a link and never with an open that
// could wait (a FIFO put in its place), and a log that cannot be written is
// said once, in one line.
function log(text) {
  if (!store) return;
  const file = path.join(store.folder, 'host.log');
  const opened = files.openRegular(file, fs.constants.O_WRONLY | fs.constants.O_APPEND | fs.constants.O_CREAT);
  if (opened.fd === undefined) {
    if (!logRefused) process.stderr.write(`Plenda: the log ${file} ${opened.problem}; nothing is written to it\n`);
    logRefused = true;
    return;
  }
  try {
    fs.writeSync(opened.fd, `${new Date().toISOString()} ${text}\n`);
  } catch {
    // A full disk: the work goes on.
  } finally {
    fs.closeSync(opened.fd);
  }
}

// The Ferrow package sits beside the host in the bundle's resources.
function ferrow() {
  return require(process.env.FERROW_PACKAGE_DIR || path.join(__dirname, '..', 'ferrow'));
}

// The host stands in for the Electron main process, the only one allowed to
// ask for reloads.
function reloadWidgets() {
  process.type = 'browser';
  ferrow().reloadTimelines();
}

// A host killed while it wrote a file leaves the write's temporary behind
// for good. Every write of the host (model, snapshot, results) is made with
// the model lock held, so while this launch holds it no temporary can belong
// to a write under way, and each that is there is stale.
function removeStaleTemporaries(container) {
  const removed = store.locked(() => store.removeTemporaries() + container.removeTemporaries());
  if (removed > 0) log(`removed ${removed} temporary file(s) that a killed launch left`);
}

function publish(container, model, now) {
  const zone = dates.deviceTimeZone();
  container.publish(buildSnapshot(model, now, zone, container.requestedLists(model.accountKey, now)));
}

function today() {
  return dates.dateKey(dates.now(), dates.deviceTimeZone());
}

function openApp(container) {
  store.update(today(), (model) => {
    const now = dates.now();
    catchUp(model, now);
    publish(container, model, now);
  });
  reloadWidgets();
  log(`published the snapshot into ${container.folder}`);
}

function runCommand(container, command, requestId) {
  const apply = command.field === 'complete' ? commands.setComplete : commands.controlFocus;
  // Where the answer goes, before anything is done: a command that cannot
  // be answered (its folder a link, or no folder) is not carried out.
  const results = container.results(command);
  let outcome;
  try {
    outcome = runLocked(container, command, requestId, apply, results);
  } finally {
    results.close();
  }
  log(`${requestId}: ${outcome.result.status}${outcome.result.message ? ` (${outcome.result.message})` : ''}`);
  if (outcome.changed) reloadWidgets();
  if (outcome.confirmation) awaitStopDecision(container, outcome.confirmation);
}

function runLocked(container, command, requestId, apply, results) {
  return store.update(today(), (model) => {
    const now = dates.now();
    catchUp(model, now);
    const earlier = commands.rememberedResult(model, requestId);
    if (earlier) return { result: earlier, changed: false };
    const text = container.readRequest(command, requestId);
    const request = text === null ? null : commands.readRequest(text, requestId, command.field);
    const applied = apply(model, request, now);
    commands.remember(model, requestId, applied.result, now);
    // The new state is there before the widget learns that its command is done.
    if (applied.changed) publish(container, model, now);
    container.writeResult(results, requestId, applied.result);
    container.clearOld(now);
    return applied;
  });
}

// The app asks the person whether to stop the running focus; the sample
// host plays the person's answer from its settings.
function awaitStopDecision(container, sessionId) {
  const { stopConfirmation, confirmationDelayMs } = store.update(today(), (model) => model.settings);
  files.sleep(confirmationDelayMs);
  const changed = store.update(today(), (model) => {
    const now = dates.now();
    const decided = commands.decideStop(model, sessionId, stopConfirmation, now);
    if (decided) publish(container, model, now);
    return decided;
  });
  log(`stop of ${sessionId}: ${changed ? stopConfirmation : 'no longer asked'}`);
  if (changed) reloadWidgets();
}

function openLink(url) {
  store.update(today(), (model) => {
    model.opened = [{ url: url.href, at: dates.now() }, ...model.opened].slice(0, 20);
  });
  log(`opened ${url.href}`);
}

function main(argv) {
  store = new ModelStore(owned.ownedFolder('the data folder', dataFolder(), { make: true }).folder);
  const containerPath = ferrow().getContainerPath(config.appGroup);
  const judged = owned.ownedFolder('the App Group container', containerPath);
  const container = new Container(containerPath, log, judged);
  removeStaleTemporaries(container);
  if (argv.length === 0) return openApp(container);
  let url;
  try {
    url = new URL(argv[0]);
  } catch {
    url = null;
  }
  if (argv.length !== 1 || !url || url.protocol !== `${config.urlScheme}:` || url.host !== 'widget') {
    log(`refused to open ${JSON.stringify(argv)}`);
    process.stderr.write(`usage: Plenda [${config.urlScheme}://widget/...]\n`);
    return 64;
  }
  const command = COMMANDS[url.pathname];
  if (!command) return openLink(url);
  const requestId = url.searchParams.get('request') || '';
  if (!REQUEST_ID.test(requestId) || [...url.searchParams.keys()].length !== 1) {
    log(`refused the command URL ${url.href}`);
    return 64;
  }
  return runCommand(container, command, requestId);
}

try {
  process.exitCode = main(process.argv.slice(2)) || 0;
} catch (error) {
  log(`failed: ${error.code ? `${error.code}: ` : ''}${error.message}`);
  process.stderr.write(`Plenda: ${error.message}\n`);
  process.exitCode = 1;
}
