'use strict';

// The sample host's handling of the widgets' commands, on its model alone.
const assert = require('node:assert/strict');
const { test } = require('node:test');

const host = require('../../examples/host/commands');
const { sampleModel, catchUp } = require('../../examples/host/model');

const NOW = Date.UTC(2026, 0, 15, 4);  // 12:00 in Shanghai
const ID = '0f8fad5b-d9cb-469f-a165-70867728950e';

function request(model, fields) {
  return { schemaVersion: 1, requestId: ID, accountKey: model.accountKey, createdAt: NOW - 100,
           expiresAt: NOW + 9900, ...fields };
}

test('a completion request ticks the to-do off and reopens it, each time with a new token', () => {
  const model = sampleModel('2026-01-15');
  const todo = model.todos[0];
  const first = todo.token;
  assert.deepEqual(host.setComplete(model, request(model, { actionToken: first, complete: true }), NOW),
    { result: { status: 'handled' }, changed: true });
  assert.equal(todo.complete, true);
  assert.notEqual(todo.token, first);

  // The widget drew the row before the change: its token is stale now.
  assert.deepEqual(host.setComplete(model, request(model, { actionToken: first, complete: false }), NOW),
    { result: { status: 'rejected', message: host.MESSAGES.staleTodo }, changed: false });
  assert.deepEqual(host.setComplete(model, request(model, { actionToken: todo.token, complete: false }), NOW),
    { result: { status: 'handled' }, changed: true });
  assert.equal(todo.complete, false);
});

test('requests of another account, past their expiry, of a locked account or unreadable are refused', () => {
  const model = sampleModel('2026-01-15');
  const good = { actionToken: model.todos[0].token, complete: true };
  const cases = [
    [null, host.MESSAGES.malformed],
    [request(model, { ...good, accountKey: 'f'.repeat(64) }), host.MESSAGES.account],
    [request(model, { ...good, expiresAt: NOW - 1 }), host.MESSAGES.expired],
  ];
  for (const [given, message] of cases) {
    assert.deepEqual(host.setComplete(model, given, NOW).result, { status: 'rejected', message });
  }
  model.privacyState = 'locked';
  assert.equal(host.setComplete(model, request(model, good), NOW).result.message, host.MESSAGES.account);
  assert.equal(model.todos[0].complete, false);
});

test('request records are read as strictly as the widgets write them', () => {
  const model = sampleModel('2026-01-15');
  const base = request(model, { actionToken: 'act-1', complete: true });
  assert.deepEqual(host.readRequest(JSON.stringify(base), ID, 'complete'), base);
  const broken = [
    'not json', 'null', '[]',
    JSON.stringify({ ...base, schemaVersion: 2 }),
    JSON.stringify({ ...base, requestId: '1f8fad5b-d9cb-469f-a165-70867728950e' }),
    JSON.stringify({ ...base, complete: 'yes' }),
    JSON.stringify({ ...base, actionToken: '' }),
    JSON.stringify({ ...base, actionToken: 'x'.repeat(2049) }),
    JSON.stringify({ ...base, createdAt: 1.5 }),
    JSON.stringify({ ...base, expiresAt: undefined }),
  ];
  for (const text of broken) assert.equal(host.readRequest(text, ID, 'complete'), null, text);
  assert.equal(host.readRequest(JSON.stringify(base), ID, 'command'), null);
});

test('the focus timer starts, and a running focus is stopped only after the person confirms', () => {
  const model = sampleModel('2026-01-15');
  const focus = model.focus;
  const start = host.controlFocus(model, request(model, { actionToken: focus.actionToken, command: 'start' }), NOW);
  assert.deepEqual(start.result, { status: 'handled' });
  assert.equal(focus.status, 'startTomatoTime');
  assert.equal(focus.endsAt, NOW + 1500 * 1000);
  const session = focus.sessionId;

  const stop = host.controlFocus(model,
    request(model, { actionToken: focus.actionToken, command: 'request-stop-focus' }), NOW + 1000);
  assert.deepEqual(stop.result, { status: 'handled', requiresConfirmation: true });
  assert.equal(stop.confirmation, session);
  assert.equal(focus.status, 'startTomatoTime');
  assert.equal(focus.confirmationOpen, true);

  assert.equal(host.decideStop(model, session, 'stop', NOW + 2000), true);
  assert.equal(focus.status, 'default');
  assert.equal(focus.confirmationOpen, false);
  assert.equal(focus.endsAt, null);
  assert.equal(host.decideStop(model, session, 'stop', NOW + 3000), false);  // asked once
});

test('the person may keep the focus going, and a host that does not ask stops at once', () => {
  const model = sampleModel('2026-01-15');
  const focus = model.focus;
  host.controlFocus(model, request(model, { actionToken: focus.actionToken, command: 'start' }), NOW);
  const running = { ...focus };
  const asked = host.controlFocus(model,
    request(model, { actionToken: focus.actionToken, command: 'request-stop-focus' }), NOW);
  assert.equal(host.decideStop(model, asked.confirmation, 'keep', NOW), true);
  assert.deepEqual(focus, running);  // still running, the question closed

  model.settings.stopConfirmation = 'none';
  const stopped = host.controlFocus(model,
    request(model, { actionToken: focus.actionToken, command: 'request-stop-focus' }), NOW);
  assert.deepEqual(stopped.result, { status: 'handled' });
  assert.equal(stopped.confirmation, undefined);
  assert.equal(focus.status, 'default');
});

test('a focus command that does not fit the phase, or carries an old token, is refused', () => {
  const model = sampleModel('2026-01-15');
  const focus = model.focus;
  const old = focus.actionToken;
  const refused = { status: 'rejected', message: host.MESSAGES.staleFocus };
  assert.deepEqual(host.controlFocus(model, request(model, { actionToken: old, command: 'stop-rest' }), NOW).result,
    refused);
  host.controlFocus(model, request(model, { actionToken: old, command: 'start' }), NOW);
  assert.deepEqual(host.controlFocus(model, request(model, { actionToken: old, command: 'request-stop-focus' }),
    NOW).result, refused);
  assert.equal(focus.status, 'startTomatoTime');
});

test('phases that ended while the host was away are caught up: focus to rest, rest to idle', () => {
  const model = sampleModel('2026-01-15');
  const focus = model.focus;
  host.controlFocus(model, request(model, { actionToken: focus.actionToken, command: 'start' }), NOW);
  const focusEnd = focus.endsAt;
  catchUp(model, focusEnd + 1000);
  assert.equal(focus.status, 'startRestTime');
  assert.equal(focus.endsAt, focusEnd + 300 * 1000);
  const rest = host.controlFocus(model,
    request(model, { actionToken: focus.actionToken, command: 'stop-rest', expiresAt: focusEnd + 9000 }),
    focusEnd + 2000);
  assert.deepEqual(rest.result, { status: 'handled' });
  assert.equal(focus.status, 'default');

  host.controlFocus(model, request(model, { actionToken: focus.actionToken, command: 'start' }), NOW);
  catchUp(model, NOW + 3600 * 1000);  // both phases over
  assert.equal(focus.status, 'default');
  assert.equal(focus.endsAt, null);
});

test('a request is carried out once and later launches answer the same', () => {
  const model = sampleModel('2026-01-15');
  assert.equal(host.rememberedResult(model, ID), null);
  host.remember(model, ID, { status: 'handled' }, NOW);
  assert.deepEqual(host.rememberedResult(model, ID), { status: 'handled' });
  for (let i = 0; i < 150; i += 1) host.remember(model, `id-${i}`, { status: 'handled' }, NOW);
  assert.equal(model.handled.length, 100);
});
