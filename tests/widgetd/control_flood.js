#!/usr/bin/env node
'use strict';

// One process flooding the widget service's control socket with the same
// request, as a script gone wrong would: it keeps IN_FLIGHT connections
// going, each sending the request and reading its answer, then making way
// for a new one, until SIGTERM. It writes "made N" each hundred connections
// made, and at the end the count of answers by status ("none" for a
// connection closed without one) and the first error heard for each status,
// as one JSON line.
//
//   control_flood.js SOCKET IN_FLIGHT REQUEST
const net = require('node:net');

const [socket, inFlight, request] = process.argv.slice(2);
const statuses = {};
const errors = {};
let made = 0;

function connect() {
  made += 1;
  if (made % 100 === 0) process.stdout.write(`made ${made}\n`);
  const connection = net.createConnection(socket, () => connection.write(`${request}\n`));
  let answer = '';
  connection.setEncoding('utf8');
  connection.on('data', (text) => { answer += text; });
  connection.on('error', () => {});
  connection.on('close', () => {
    let status = 'none';
    try {
      const reply = JSON.parse(answer.split('\n')[0]);
      status = String(reply.status);
      if (reply.error && !(status in errors)) errors[status] = reply.error;
    } catch {
      // no whole answer: counted as none
    }
    statuses[status] = (statuses[status] || 0) + 1;
    setImmediate(connect);
  });
}

process.on('SIGTERM', () => {
  process.stdout.write(`${JSON.stringify({ statuses, errors })}\n`);
  process.exit(0);
});
for (let i = 0; i < Number(inFlight); i += 1) connect();
