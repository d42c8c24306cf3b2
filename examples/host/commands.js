'use strict';

// What the host does with the widgets' commands. Every function here works
// on the model it is given and the request's own record; none touches a file.
const { catchUp, token } = require('./model');

const MESSAGES = {
  malformed: '无法识别的操作请求。',
  account: '账户已切换，请刷新小组件后重试。',
  expired: '操作已过期，请重试。',
  staleTodo: '待办已在别处更新，请刷新小组件后重试。',
  staleFocus: '番茄状态已变化，请打开应用后重试。',
};

// The focus command that each phase accepts (any other status: the empty one).
const FOCUS_COMMANDS = { default: 'start', startTomatoTime: 'request-stop-focus', startRestTime: 'stop-rest' };

const rejected = (message) => ({ status: 'rejected', message });

const isInteger = (value) => Number.isSafeInteger(value);
const isToken = (value) => typeof value === 'string' && value.length > 0 && Buffer.byteLength(value) <= 2048;

// The record of a request, checked as strictly as the widgets write it;
// null when it is not one.
function readRequest(text, requestId, field) {
  let record;
  try {
    record = JSON.parse(text);
  } catch {
    return null;
  }
  if (!record || typeof record !== 'object' || record.schemaVersion !== 1 || record.requestId !== requestId) return null;
  if (typeof record.accountKey !== 'string' || !isToken(record.actionToken)) return null;
  if (!isInteger(record.createdAt) || !isInteger(record.expiresAt)) return null;
  if (field === 'complete' && typeof record.complete !== 'boolean') return null;
  if (field === 'command' && typeof record.command !== 'string') return null;
  return record;
}

// Checks common to both commands; a refusal, or null.
function refusal(model, request, now) {
  if (!request) return rejected(MESSAGES.malformed);
  if (request.accountKey !== model.accountKey || model.privacyState !== 'ready') return rejected(MESSAGES.account);
  if (now > request.expiresAt) return rejected(MESSAGES.expired);
  return null;
}

// Completes or reopens the to-do whose current token the request carries.
// A token the model no longer gives out (the to-do changed since the widget
// was drawn) is refused. Returns { result, changed }.
function setComplete(model, request, now) {
  const refused = refusal(model, request, now);
  if (refused) return { result: refused, changed: false };
  const todo = model.todos.find((candidate) => candidate.token === request.actionToken);
  if (!todo) return { result: rejected(MESSAGES.staleTodo), changed: false };
  const changed = todo.complete !== request.complete;
  if (changed) Object.assign(todo, { complete: request.complete, token: token() });
  return { result: { status: 'handled' }, changed };
}

// Starts or stops the focus timer. A stop of a running focus phase is first
// put to the person (the result asks the widget to wait for the decision)
// unless the settings say the app does not ask. Returns { result, changed,
// confirmation } where confirmation names the session awaiting a decision.
function controlFocus(model, request, now) {
  catchUp(model, now);
  const refused = refusal(model, request, now);
  if (refused) return { result: refused, changed: false };
  const focus = model.focus;
  const expected = FOCUS_COMMANDS[focus.status] ?? '';
  if (request.actionToken !== focus.actionToken || request.command !== expected) {
    return { result: rejected(MESSAGES.staleFocus), changed: false };
  }
  switch (request.command) {
    case 'start':
      Object.assign(focus, { status: 'startTomatoTime', endsAt: now + focus.focusSeconds * 1000,
                             sessionId: `session-${token()}`, actionToken: token(), confirmationOpen: false });
      return { result: { status: 'handled' }, changed: true };
    case 'request-stop-focus':
      if (model.settings.stopConfirmation === 'none') {
        stopFocus(focus);
        return { result: { status: 'handled' }, changed: true };
      }
      focus.confirmationOpen = true;
      return { result: { status: 'handled', requiresConfirmation: true }, changed: true,
               confirmation: focus.sessionId };
    default:
      stopFocus(focus);
      return { result: { status: 'handled' }, changed: true };
  }
}

function stopFocus(focus) {
  Object.assign(focus, { status: 'default', endsAt: null, actionToken: token(), confirmationOpen: false });
}

// The person's answer to the stop question of a session: "stop" ends the
// focus phase, anything else keeps it running; either closes the question.
// Returns whether anything changed (the session may be over by then).
function decideStop(model, sessionId, decision, now) {
  catchUp(model, now);
  const focus = model.focus;
  if (focus.sessionId !== sessionId || !focus.confirmationOpen) return false;
  if (decision === 'stop') {
    stopFocus(focus);
  } else {
    focus.confirmationOpen = false;
  }
  return true;
}

// A request is carried out once: a launch with a request id seen before
// answers what it answered then.
function rememberedResult(model, requestId) {
  const entry = model.handled.find((handled) => handled.requestId === requestId);
  return entry ? entry.result : null;
}

function remember(model, requestId, result, now) {
  model.handled = [{ requestId, result, at: now }, ...model.handled].slice(0, 100);
}

module.exports = { MESSAGES, readRequest, setComplete, controlFocus, decideStop, rememberedResult, remember };
