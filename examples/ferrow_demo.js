'use strict';

// Plays the host application's main process for a moment: listens where the
// widget service takes reload requests, loads the built Ferrow package, prints
// the App Group container's path, asks for two reloads and prints the request
// lines that arrived.
//
//   node examples/ferrow_demo.js [package folder] [App Group id]
//
// Without PLATFORM_APP_GROUPS_DIR it makes a temporary container of its own.
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');

const packageDir = path.resolve(process.argv[2] || path.join(__dirname, '..', 'build', 'default', 'ferrow'));
const groupID = process.argv[3] || 'group.app.plenda.desktop';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ferrow-demo-'));
const cleanUp = () => fs.rmSync(work, { recursive: true, force: true });
if (!process.env.PLATFORM_APP_GROUPS_DIR) {
  process.env.PLATFORM_APP_GROUPS_DIR = path.join(work, 'app-groups');
  fs.mkdirSync(path.join(process.env.PLATFORM_APP_GROUPS_DIR, groupID), { recursive: true, mode: 0o700 });
}
process.env.PLATFORM_WIDGET_CENTER_SOCKET = path.join(work, 'widget-center.sock');
// Reloads are taken only in the Electron main process, whose process type is
// "browser"; this script stands in for it.
process.type = 'browser';

const expected = 2;
const received = [];
const service = net.createServer((connection) => {
  let line = '';
  connection.setEncoding('utf8');
  connection.on('data', (chunk) => { line += chunk; });
  connection.on('end', () => {
    received.push(line);
    if (received.length === expected) finish();
  });
});
const giveUp = setTimeout(() => {
  console.error(`the widget service received ${received.length} of ${expected} requests`);
  cleanUp();
  process.exit(1);
}, 5000);

function finish() {
  clearTimeout(giveUp);
  console.log('The widget service received:');
  for (const line of received) console.log(`  ${JSON.stringify(line)}`);
  service.close(cleanUp);
}

service.listen(process.env.PLATFORM_WIDGET_CENTER_SOCKET, () => {
  try {
    const ferrow = require(packageDir);
    console.log(`getContainerPath(${JSON.stringify(groupID)}) = ${ferrow.getContainerPath(groupID)}`);
    console.log(`reloadTimelines() = ${ferrow.reloadTimelines()}`);
    console.log(`reloadTimelines("DayPlenda") = ${ferrow.reloadTimelines('DayPlenda')}`);
  } catch (error) {
    console.error(`${error.code}: ${error.message}`);
    clearTimeout(giveUp);
    service.close(cleanUp);
    process.exitCode = 1;
  }
});
