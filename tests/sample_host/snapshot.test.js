'use strict';

// The snapshot the sample host publishes, built from its model.
const assert = require('node:assert/strict');
const { test } = require('node:test');

const { sampleModel } = require('../../examples/host/model');
const { buildSnapshot } = require('../../examples/host/snapshot');

test('covers the month before to the month after, with today in the device zone', () => {
  // 16:30 UTC on the 31st of January is already the 1st of February in Shanghai.
  const now = Date.UTC(2026, 0, 31, 16, 30);
  const snapshot = buildSnapshot(sampleModel('2026-02-01'), now, 'Asia/Shanghai');
  assert.equal(snapshot.today, '2026-02-01');
  assert.equal(snapshot.timeZone, 'Asia/Shanghai');
  assert.equal(snapshot.days[0].date, '2026-01-01');
  assert.equal(snapshot.days.at(-1).date, '2026-03-31');
  assert.equal(snapshot.days.length, 90);
  assert.ok(snapshot.days.length <= 100);
  assert.equal(snapshot.generatedAt, now);
  assert.equal(snapshot.validUntil, now + 24 * 3600 * 1000);
  assert.equal(snapshot.listsValidUntil, snapshot.validUntil);
  assert.equal(buildSnapshot(sampleModel('2026-01-31'), now, 'UTC').today, '2026-01-31');
  // Three months never come to more than the hundred days a snapshot may hold.
  assert.equal(buildSnapshot(sampleModel('2026-01-15'), Date.UTC(2026, 0, 15), 'UTC').days.length, 90);
  assert.equal(buildSnapshot(sampleModel('2025-08-15'), Date.UTC(2025, 7, 15), 'UTC').days.length, 92);
});

test('each day lists its to-dos with their tokens and its calendar entries', () => {
  const model = sampleModel('2026-01-15');
  const snapshot = buildSnapshot(model, Date.UTC(2026, 0, 15, 4), 'Asia/Shanghai');
  const today = snapshot.days.find((day) => day.date === '2026-01-15');
  assert.deepEqual(today.dayPlendaTasks.map((task) => task.title),
    ['回复客户邮件', 'Buy milk & bread', '准备周会材料', 'Call the dentist']);
  assert.equal(today.dayPlendaTotal, 4);
  assert.equal(today.dayPlendaCompleted, 1);
  assert.deepEqual(today.dayPlendaTasks[0], { id: 'task-1', title: '回复客户邮件', complete: false, color: '#4a90e2',
    actionToken: model.todos[0].token, date: '2026-01-15' });
  assert.deepEqual(today.calendarTasks.map((task) => task.title), ['团队周会']);
  assert.equal(today.calendarTasks[0].actionToken, undefined);
  assert.equal(snapshot.days.find((day) => day.date === '2026-02-03').calendarTasks[0].title, '季度规划');
});

test('offers the categories and folders, the recent list, and the lists the widgets asked for', () => {
  const model = sampleModel('2026-01-15');
  const now = Date.UTC(2026, 0, 15, 4);
  const snapshot = buildSnapshot(model, now, 'Asia/Shanghai', ['category.work', 'category.unknown']);
  assert.deepEqual(snapshot.listOptions.map((option) => [option.id, option.kind]), [
    ['category.work', 'category'], ['category.home', 'category'], ['category.inbox', 'category'],
    ['folder.life', 'folder']]);
  assert.equal(snapshot.listOptions[0].groupTitle, 'Life');
  assert.equal(snapshot.listOptions[2].isUncategorized, true);
  assert.deepEqual(snapshot.lists.map((list) => list.id), ['recent', 'category.work']);
  const work = snapshot.lists[1];
  assert.deepEqual(work.tasks.map((task) => task.title),
    ['Review pull request', '回复客户邮件', '准备周会材料', 'Quarterly report']);
  // Without the expired: the open to-do of yesterday goes.
  assert.deepEqual(work.withoutExpired.tasks.map((task) => task.title),
    ['回复客户邮件', '准备周会材料', 'Quarterly report']);
  assert.equal(work.withoutExpired.total, 3);
  assert.equal(snapshot.lists[0].tasks.at(-1).title, 'Read a book');  // undated ones last
});

test('shows the focus timer as it stands', () => {
  const model = sampleModel('2026-01-15');
  const now = Date.UTC(2026, 0, 15, 4);
  const idle = buildSnapshot(model, now, 'UTC').tomato;
  assert.deepEqual(Object.keys(idle).sort(),
    ['actionToken', 'available', 'confirmationOpen', 'durationSeconds', 'sessionId', 'status']);
  assert.equal(idle.durationSeconds, 1500);
  Object.assign(model.focus, { status: 'startRestTime', endsAt: now + 300000 });
  const resting = buildSnapshot(model, now, 'UTC').tomato;
  assert.equal(resting.durationSeconds, 300);
  assert.equal(resting.endsAt, now + 300000);
});
