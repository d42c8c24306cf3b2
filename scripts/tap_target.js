'use strict';

// Where to tap in a widget's laid-out tree (the JSON that widgetd draws
// beside each picture): prints "X Y" in points, and a title.
//
//   node scripts/tap_target.js TREE.json checkbox   the checkbox of the first open to-do
//   node scripts/tap_target.js TREE.json next       the calendar grid's next arrow
//   node scripts/tap_target.js TREE.json focus      the focus timer's button
const fs = require('node:fs');

const [file, target] = process.argv.slice(2);
const tree = JSON.parse(fs.readFileSync(file, 'utf8'));

// Every node with its ancestors, in drawing order.
function* walk(node, ancestors = []) {
  yield { node, ancestors };
  for (const child of node.children || []) yield* walk(child, [...ancestors, node]);
}

function texts(node) {
  return [...walk(node)].map(({ node: inner }) => inner.text).filter((text) => text);
}

const intentOf = (node, type) => node.intent && node.intent.type === type;
const matches = {
  checkbox: ({ node, ancestors }) => intentOf(node, 'SetPlendaCompleteIntent') && node.intent.parameters.complete &&
    ancestors.some((ancestor) => ancestor.toggle),
  next: ({ node }) => intentOf(node, 'SetCalendarGridPositionIntent') && node.intent.parameters.operation === 'next',
  focus: ({ node }) => intentOf(node, 'ControlTomatoIntent'),
};
if (!matches[target]) {
  process.stderr.write('usage: tap_target.js TREE.json checkbox|next|focus\n');
  process.exit(64);
}
const found = [...walk(tree.root)].find(matches[target]);
if (!found) {
  process.stderr.write(`no ${target} in ${file}\n`);
  process.exit(1);
}
const { frame } = found.node;
const row = [...found.ancestors].reverse().find((ancestor) => ancestor.toggle) || found.node;
const round = (value) => Math.round(value * 100) / 100;
console.log(`${round(frame.x + frame.width / 2)} ${round(frame.y + frame.height / 2)} ${texts(row)[0] || ''}`);
