#!/usr/bin/env node
'use strict';

// A widget extension for the widget service's tests: it answers the
// service's requests as the JSON script named by STUB_EXTENSION_SCRIPT says,
// read afresh for every request, and notes each request in the script's log.
//
//   {
//     "kinds": [{"kind": "Clock", "families": ["small"]}],   the declared kinds
//     "timeline": {"entries": [{"offset": ms, ...fields}], "policy": POLICY},
//                 entry dates are the request's now plus the offset; POLICY is
//                 "atEnd", "never" or {"afterOffset": ms}
//     "tap": ANSWER, "perform": ANSWER,      answers (a perform answer with
//                                            "error" exits 1)
//     "raw": {"timeline": "text"},           an answer written as it stands
//     "hang": ["timeline"], "crash": [...],  requests that never end or crash
//     "exit": {"render": 1},                 requests that fail with a status
//     "delay": {"timeline": ms},             requests that take this long
//     "hold": {"timeline": "/path"},         requests held (noted as "held")
//                                            until the file exists: the test
//                                            says when they may go on
//     "datesFromAnswer": true,               entry dates from the instant the
//                                            last timeline answered, not the
//                                            request's now
//     "extensions": {"Name": {...}},         members that replace the script's
//                                            for the extension of that name
//     "initial": {...},                      the configuration of a new widget
//     "outAsFolder": "/path",                render makes a folder at its --out
//                                            (a file and a link to the path in it)
//     "log": "/path"                         one JSON line per request
//   }
const fs = require('node:fs');

const path = require('node:path');

const request = process.argv[2] || '';
const whole = JSON.parse(fs.readFileSync(process.env.STUB_EXTENSION_SCRIPT, 'utf8'));
// The executable is <Name>.appex/Contents/MacOS/<Name>; started from the
// descriptor the service judged, it is named /dev/fd/N, which leads there.
const executable = fs.realpathSync(process.argv[1]);
const script = { ...whole, ...((whole.extensions || {})[path.basename(executable)] || {}) };
const now = process.env.PLATFORM_NOW ? Number(process.env.PLATFORM_NOW) * 1000 : Date.now();

function option(name) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
}

function note(event) {
  if (!script.log) return;
  fs.appendFileSync(script.log, JSON.stringify({ request, event, pid: process.pid, at: Date.now(),
    now: process.env.PLATFORM_NOW, arguments: process.argv.slice(3) }) + '\n');
}

function timeline() {
  const given = script.timeline || { entries: [{ offset: 0 }], policy: 'never' };
  // The instant the last timeline answered, which its renders draw from too.
  const answeredAt = `${process.env.STUB_EXTENSION_SCRIPT}.answered-at`;
  let from = now;
  if (script.datesFromAnswer && request === 'timeline') {
    from = Date.now();
    fs.writeFileSync(answeredAt, String(from));
  } else if (script.datesFromAnswer) {
    from = Number(fs.readFileSync(answeredAt, 'utf8'));
  }
  const entries = given.entries.map(({ offset, ...fields }) => ({ date: from + (offset || 0), ...fields }));
  let policy = given.policy;
  if (policy && typeof policy === 'object' && 'afterOffset' in policy) policy = { after: from + policy.afterOffset };
  return { entries, policy };
}

function answer() {
  switch (request) {
    case 'kinds':
      return { kinds: script.kinds || [{ kind: 'Clock', displayName: 'Clock', families: ['small', 'medium'] }] };
    case 'timeline':
      return timeline();
    case 'configuration':
      if (script.configurationError) {
        process.stderr.write(`${script.configurationError}\n`);
        process.exit(64);
      }
      return script.initial ? { kind: process.argv[3], initial: script.initial } : { kind: process.argv[3] };
    case 'render': {
      const index = Number(option('--entry') || 0);
      const entry = timeline().entries[index];
      if (!entry) {
        process.stderr.write(`render: there is no entry ${index}\n`);
        process.exit(1);
      }
      const out = option('--out');
      if (script.outAsFolder) {
        fs.mkdirSync(`${out}/inner`, { recursive: true });
        fs.writeFileSync(`${out}/inner/file`, 'not a picture');
        fs.symlinkSync(script.outAsFolder, `${out}/inner/link`);
        return { entry, out };
      }
      fs.writeFileSync(out, JSON.stringify({ kind: option('--kind'), family: option('--family'), index, entry,
        configuration: option('--configuration') || null }));
      return { entry, out };
    }
    case 'tap':
      return script.tap || {};
    case 'perform':
      if (script.perform && script.perform.error) {
        process.stdout.write(`${JSON.stringify(script.perform)}\n`);
        process.exit(1);
      }
      return script.perform || { ok: true };
    default:
      process.stderr.write(`unknown request: ${request}\n`);
      process.exit(64);
  }
}

note('start');
const delay = (script.delay || {})[request];
if (delay) Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, delay);
const release = (script.hold || {})[request];
if (release) {
  note('held');
  const pause = new Int32Array(new SharedArrayBuffer(4));
  while (!fs.existsSync(release)) Atomics.wait(pause, 0, 0, 10);
}
if ((script.hang || []).includes(request)) setInterval(() => {}, 1000);
else if ((script.crash || []).includes(request)) process.kill(process.pid, 'SIGSEGV');
else {
  const status = (script.exit || {})[request];
  if (status) {
    process.stderr.write(`${request} refused by the script\n`);
    process.exitCode = status;
  } else {
    const raw = (script.raw || {})[request];
    process.stdout.write(raw !== undefined ? raw : `${JSON.stringify(answer())}\n`);
  }
  note('end');
}
