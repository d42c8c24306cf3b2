'use strict';

// The snapshot the widgets read: everything they may show, built from the
// model for one moment and one time zone.
const { dateKey, addDays, daysAround } = require('./dates');

const VALIDITY_MS = 24 * 3600 * 1000;
const RECENT_DAYS = 7;

const CALENDAR_PALETTE = {
  surface: '#ffffff', todaySurface: '#e6f7f7', foreground: '#242424', secondaryForeground: '#616161',
  grid: '#d1d1d166', accent: '#11abac', holidayForeground: '#ffffff', holidayBackground: '#e94f37',
  workForeground: '#ffffff', workBackground: '#616161',
};
const LIST_PALETTE = {
  foreground: '#242424', completedForeground: '#adadad', secondaryForeground: '#616161',
  checkboxStroke: '#adadad', checkboxFill: '#11abac', checkboxForeground: '#ffffff', overdueForeground: '#e94f37',
};

function todoTask(todo) {
  const task = { id: todo.id, title: todo.title, complete: todo.complete, color: todo.color, actionToken: todo.token };
  if (todo.date) task.date = todo.date;
  return task;
}

function eventTask(event) {
  return { id: event.id, title: event.title, complete: event.complete, color: event.color, date: event.date };
}

// A list's figures and tasks, and the same without its expired to-dos (open
// ones dated before today).
function summary(id, title, kind, todos, today) {
  const figures = (tasks) => ({
    total: tasks.length,
    completed: tasks.filter((todo) => todo.complete).length,
    visibleTotal: tasks.length,
    tasks: tasks.map(todoTask),
  });
  const current = todos.filter((todo) => todo.complete || !todo.date || todo.date >= today);
  return { id, title, kind, ...figures(todos), withoutExpired: figures(current) };
}

const byDate = (a, b) => (a.date || '9999').localeCompare(b.date || '9999');

// `requestedLists`: the category ids the widgets asked for with their hints.
function buildSnapshot(model, now, timeZone, requestedLists = []) {
  const today = dateKey(now, timeZone);
  const validUntil = now + VALIDITY_MS;
  const days = daysAround(today).map((date) => {
    const todos = model.todos.filter((todo) => todo.date === date);
    const events = model.events.filter((event) => event.date === date);
    return {
      date,
      dayPlendaTotal: todos.length,
      dayPlendaCompleted: todos.filter((todo) => todo.complete).length,
      dayPlendaTasks: todos.map(todoTask),
      calendarTotal: events.length,
      calendarCompleted: events.filter((event) => event.complete).length,
      calendarTasks: events.map(eventTask),
    };
  });

  const folderTitle = (id) => (model.folders.find((folder) => folder.id === id) || {}).title;
  const listOptions = [
    ...model.categories.map((category) => {
      const option = { id: category.id, title: category.title, kind: 'category' };
      if (category.folder) Object.assign(option, { groupID: category.folder, groupTitle: folderTitle(category.folder) });
      if (category.uncategorized) option.isUncategorized = true;
      return option;
    }),
    ...model.folders.map((folder) => ({ id: folder.id, title: folder.title, kind: 'folder' })),
  ];

  const recentFrom = addDays(today, -RECENT_DAYS);
  const recentTo = addDays(today, RECENT_DAYS);
  const recent = model.todos.filter((todo) => !todo.date || (todo.date >= recentFrom && todo.date <= recentTo));
  const lists = [summary('recent', '最近待办', 'recent', [...recent].sort(byDate), today)];
  for (const category of model.categories) {
    if (!requestedLists.includes(category.id)) continue;
    const todos = model.todos.filter((todo) => todo.category === category.id).sort(byDate);
    lists.push(summary(category.id, category.title, 'category', todos, today));
  }

  const focus = model.focus;
  const tomato = {
    available: true,
    status: focus.status,
    durationSeconds: focus.status === 'startRestTime' ? focus.restSeconds : focus.focusSeconds,
    sessionId: focus.sessionId,
    actionToken: focus.actionToken,
    confirmationOpen: focus.confirmationOpen,
  };
  if (focus.endsAt !== null) tomato.endsAt = focus.endsAt;

  return {
    schemaVersion: 1,
    generatedAt: now,
    timeZone,
    privacyState: model.privacyState,
    accountKey: model.accountKey,
    today,
    validUntil,
    weekStartDay: model.weekStartDay,
    accentColor: model.accentColor,
    days,
    listOptions,
    lists,
    listsValidUntil: validUntil,
    calendarPalette: CALENDAR_PALETTE,
    listPalette: LIST_PALETTE,
    tomato,
  };
}

module.exports = { buildSnapshot };
