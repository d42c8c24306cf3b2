'use strict';

// Instants are milliseconds since 1970; days are date keys "yyyy-MM-dd" in
// the device's time zone, as the widgets read them.

// "Now": PLATFORM_NOW (seconds, fractions allowed) fixes it, as it does for
// every process of the platform.
function now(environment = process.env) {
  const fixed = environment.PLATFORM_NOW;
  if (fixed !== undefined && /^[+-]?\d+(\.\d+)?$/.test(fixed)) return Number(fixed) * 1000;
  return Date.now();
}

// The device's zone: TZ (without a leading ':'), else the system's.
function deviceTimeZone(environment = process.env) {
  const zone = (environment.TZ || '').replace(/^:/, '');
  return zone || Intl.DateTimeFormat().resolvedOptions().timeZone;
}

function dateKey(instant, timeZone) {
  const parts = {};
  const format = new Intl.DateTimeFormat('en-US', { timeZone, year: 'numeric', month: '2-digit', day: '2-digit' });
  for (const { type, value } of format.formatToParts(new Date(instant))) parts[type] = value;
  return `${parts.year.padStart(4, '0')}-${parts.month}-${parts.day}`;
}

function keyParts(key) {
  const [year, month, day] = key.split('-').map(Number);
  return { year, month, day };
}

function keyOf(year, month, day) {
  const date = new Date(Date.UTC(year, month - 1, day));
  const pad = (value, width) => String(value).padStart(width, '0');
  return `${pad(date.getUTCFullYear(), 4)}-${pad(date.getUTCMonth() + 1, 2)}-${pad(date.getUTCDate(), 2)}`;
}

function addDays(key, days) {
  const { year, month, day } = keyParts(key);
  return keyOf(year, month, day + days);
}

// The days from the first of the month before `key` to the last of the month after.
function daysAround(key) {
  const { year, month } = keyParts(key);
  const first = keyOf(year, month - 1, 1);
  const last = keyOf(year, month + 2, 0);
  const days = [];
  for (let day = first; day <= last; day = addDays(day, 1)) days.push(day);
  return days;
}

module.exports = { now, deviceTimeZone, dateKey, addDays, keyOf, keyParts, daysAround };
