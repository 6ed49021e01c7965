// Every key of the page's data does its command, in the normal view and in zoom, as the
// program's keys do: the first of a key's commands that works at the time runs.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import * as h from './harness.mjs';

const browser = await h.launch();
after(() => browser.close());
const types = await h.contentFolder('types');
// Without the splash, each visit starts at once: it has its own test.
fs.rmSync(path.join(types.dir, 'Splash.JPG'));
const { out, catalogue } = await h.exportFolder(types.dir);

// What each key does with picture 3 on show and the focus in the list, and in zoom: the command
// that runs, or where none does, 'list' (left to the list, whose row moves), 'unused' (left to
// the browser, which does nothing with it) or 'taken' (the page's still, its button hidden, so
// that the browser's own Print or Help does not open either).
const table = [
  { key: 'ArrowLeft', normal: 'previous', zoomed: 'panLeft' },
  { key: 'ArrowRight', normal: 'next', zoomed: 'panRight' },
  { key: 'ArrowUp', normal: 'list', zoomed: 'panUp' },
  { key: 'ArrowDown', normal: 'list', zoomed: 'panDown' },
  { key: 'Enter', normal: 'zoom', zoomed: 'zoom' },
  { key: 'Escape', normal: 'unused', zoomed: 'leaveZoom' },
  { key: 'F1', normal: 'info', zoomed: 'taken' },
  { key: 'Ctrl+p', normal: 'print', zoomed: 'taken' },
  { key: 'Ctrl+s', normal: 'copy', zoomed: 'taken' },
  // With Shift or Alt held a key is none of the table's, as in the program.
  { key: 'Shift+ArrowRight', normal: 'unused', zoomed: 'unused' },
  { key: 'Alt+F1', normal: 'unused', zoomed: 'unused' },
  { key: 'Ctrl+Shift+s', normal: 'unused', zoomed: 'unused' },
];
const noCommand = ['list', 'unused', 'taken'];
const commandsOf = (row) => [...new Set([row.normal, row.zoomed])].filter((does) => !noCommand.includes(does));

const keyName = ({ key, ctrl }) => (ctrl ? 'Ctrl+' : '') + key;

test('the data’s keys are the table’s, each with the commands the table runs by it', () => {
  const bound = new Map();
  for (const command of catalogue.commands)
    for (const key of command.keys) bound.set(keyName(key), [...(bound.get(keyName(key)) ?? []), command.name]);
  const tableBound = table.filter((row) => commandsOf(row).length > 0);
  assert.deepEqual([...bound.keys()].sort(), tableBound.map((row) => row.key).sort());
  for (const row of tableBound) assert.deepEqual(bound.get(row.key).sort(), commandsOf(row).sort(), row.key);
});

const normalPicture = 3;
const zoomedPicture = 1;
// Where the zoomed picture is dragged first, so that a pan to any side shows.
const dragFrom = [300, 300];
const dragTo = [220, 240];
const natural = catalogue.entry(zoomedPicture);
const clamped = ([left, top]) => [h.panClamp(left, 640, natural.width), h.panClamp(top, 480, natural.height)];
const zoomedAt = clamped([dragTo[0] - dragFrom[0], dragTo[1] - dragFrom[1]]);

async function enterZoomAndDrag(page) {
  await h.showPicture(page, catalogue, zoomedPicture);
  await h.enterZoom(page);
  await page.mouse.move(...dragFrom);
  await page.mouse.down();
  await page.mouse.move(...dragTo, { steps: 3 });
  await page.mouse.up();
  await h.settle(page);
  assert.deepEqual(await h.naturalPosition(page), zoomedAt, 'dragged');
}

async function leftZoom(page) {
  await page.waitForFunction(() => !document.body.classList.contains('zoomed'));
  assert.equal(await h.visible(page, '#natural'), false);
  await h.waitForPicture(page, catalogue, zoomedPicture);
}

// What each command does, beyond the window's state checked for every key.
const effects = {
  previous: ({ page }) => h.waitForPicture(page, catalogue, normalPicture - 1),
  next: ({ page }) => h.waitForPicture(page, catalogue, normalPicture + 1),
  list: async ({ page, key }) => {
    const n = key === 'ArrowUp' ? normalPicture - 1 : normalPicture + 1;
    await h.waitForPicture(page, catalogue, n);
    assert.equal(await page.$eval('#list', (list) => list.selectedIndex), catalogue.prize ? n : n - 1);
  },
  zoom: async ({ page, view }) => {
    if (view === 'zoomed') return leftZoom(page);
    const { width, height } = catalogue.entry(normalPicture);
    await page.waitForFunction(() => document.body.classList.contains('zoomed'));
    assert.deepEqual(await h.boxInWindow(page, '#natural'), { left: 0, top: 0, width, height });
  },
  leaveZoom: ({ page }) => leftZoom(page),
  info: async ({ page }) => {
    const text = await h.messageText(page);
    for (const line of catalogue.texts.info) assert.ok(text.includes(line), line);
    assert.equal(await h.text(page, '#message-caption'), catalogue.texts.infoCaption);
  },
  print: ({ page }) => page.waitForFunction(() => window.pixaroPrints === 1),
  copy: ({ copied }) => {
    const entry = catalogue.entry(normalPicture);
    assert.equal(copied.name, entry.name);
    assert.ok(copied.bytes.equals(fs.readFileSync(path.join(types.dir, entry.original))));
  },
  unused: () => {},
  taken: () => {},
};
// The pans, each by its arrow key.
const arrowPans = h.arrowPans(catalogue.panStep);
const pans = new Set();
for (const { key, zoomed } of table.filter((row) => row.key in arrowPans)) {
  const [dx, dy] = arrowPans[key];
  pans.add(zoomed);
  effects[zoomed] = async ({ page }) => {
    const to = clamped([zoomedAt[0] + dx, zoomedAt[1] + dy]);
    assert.notDeepEqual(to, zoomedAt, 'a pan that shows');
    assert.deepEqual(await h.naturalPosition(page), to);
  };
}

// What of the window a key may change: a command's own part, or the list's row.
const changes = {
  previous: ['counter'], next: ['counter'], list: ['counter'], zoom: ['zoomed'], leaveZoom: ['zoomed'],
  info: ['message'], print: ['prints'],
};

// The window, and for each key pressed since the listener came, whether the page took it from
// the browser.
const state = (page) =>
  page.evaluate(() => ({
    taken: window.pixaroKeys.map((k) => k.taken),
    counter: document.querySelector('#counter').textContent.trim(),
    zoomed: document.body.classList.contains('zoomed'),
    message: document.querySelector('#message').open,
    prints: window.pixaroPrints ?? 0,
  }));

const modifierKeys = { Ctrl: 'Control', Shift: 'Shift', Alt: 'Alt' };

async function press(page, name) {
  const parts = name.split('+');
  const key = parts.pop();
  const modifiers = parts.map((part) => modifierKeys[part]);
  for (const modifier of modifiers) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  for (const modifier of modifiers.reverse()) await page.keyboard.up(modifier);
}

for (const row of table) {
  for (const view of ['normal', 'zoomed']) {
    const does = row[view];
    test(`${row.key} ${view === 'normal' ? 'in the normal view' : 'in zoom'}: ${does}`, async () => {
      const visit = await h.visit(browser, out);
      const downloads = await h.downloads(browser, visit.context);
      const { page } = visit;
      try {
        if (view === 'normal') await h.showPicture(page, catalogue, normalPicture);
        else await enterZoomAndDrag(page);
        await page.evaluate((modifiers) => {
          window.pixaroKeys = [];
          // On the window, after the page's listener on the document.
          window.addEventListener('keydown', (event) => {
            if (!modifiers.includes(event.key)) window.pixaroKeys.push({ taken: event.defaultPrevented });
          });
        }, Object.values(modifierKeys));
        const before = await state(page);
        let copied = null;
        if (does === 'copy') copied = await downloads.expect(() => press(page, row.key));
        else await press(page, row.key);
        await effects[does]({ page, view, key: row.key, copied });
        await h.settle(page);
        const after = await state(page);
        assert.deepEqual(after.taken, [does !== 'list' && does !== 'unused'], 'taken from the browser');
        for (const field of ['counter', 'zoomed', 'message', 'prints']) {
          if ((changes[does] ?? []).includes(field)) assert.notEqual(after[field], before[field], `${field} changed`);
          else assert.equal(after[field], before[field], `${field} unchanged`);
        }
        assert.equal(downloads.begun(), does === 'copy' ? 1 : 0, 'downloads');
        if (view === 'zoomed' && after.zoomed && !pans.has(does)) assert.deepEqual(await h.naturalPosition(page), zoomedAt, 'not panned');
      } finally {
        await downloads.close();
        await visit.close();
      }
    });
  }
}
