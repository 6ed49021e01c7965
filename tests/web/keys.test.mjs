// Every key of the page's data does its command, in the normal view, in zoom and in full
// screen, as the program's keys do: the first of a key's commands that works at the time runs.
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

// What each key does with picture 3 on show and the focus in the list, in zoom and in full
// screen: the command that runs, or where none does, 'list' (left to the list, whose row
// moves), 'unused' (left to the browser, which does nothing with it) or 'taken' (the page's
// still, its button hidden, so that the browser's own Print or Help does not open either).
const table = [
  { key: 'ArrowLeft', normal: 'previous', zoomed: 'panLeft', fullScreen: 'fullScreenPrevious' },
  { key: 'ArrowRight', normal: 'next', zoomed: 'panRight', fullScreen: 'fullScreenNext' },
  { key: 'ArrowUp', normal: 'list', zoomed: 'panUp', fullScreen: 'unused' },
  { key: 'ArrowDown', normal: 'list', zoomed: 'panDown', fullScreen: 'unused' },
  { key: 'Enter', normal: 'zoom', zoomed: 'zoom', fullScreen: 'taken' },
  { key: 'Escape', normal: 'unused', zoomed: 'leaveZoom', fullScreen: 'leaveFullScreen' },
  { key: 'F1', normal: 'info', zoomed: 'taken', fullScreen: 'taken' },
  { key: 'Ctrl+p', normal: 'print', zoomed: 'taken', fullScreen: 'taken' },
  { key: 'Ctrl+s', normal: 'copy', zoomed: 'taken', fullScreen: 'taken' },
  { key: 'F11', normal: 'fullScreen', zoomed: 'fullScreen', fullScreen: 'fullScreen' },
  { key: ' ', normal: 'slideShow', zoomed: 'slideShow', fullScreen: 'slideShow' },
  // The list has Home and End, and off the list they are "<<" and ">>".
  { key: 'Home', normal: 'list', zoomed: 'taken', fullScreen: 'fullScreenFirst' },
  { key: 'End', normal: 'list', zoomed: 'taken', fullScreen: 'fullScreenLast' },
  { key: 'PageUp', normal: 'list', zoomed: 'unused', fullScreen: 'fullScreenPrevious' },
  { key: 'PageDown', normal: 'list', zoomed: 'unused', fullScreen: 'fullScreenNext' },
  { key: '+', normal: 'unused', zoomed: 'unused', fullScreen: 'longerSlides' },
  { key: '-', normal: 'unused', zoomed: 'unused', fullScreen: 'shorterSlides' },
  // With Shift or Alt held a key is none of the table's, as in the program; a sign such as "+"
  // may take Shift on the way.
  { key: 'Shift+ArrowRight', normal: 'unused', zoomed: 'unused', fullScreen: 'unused' },
  { key: 'Alt+F1', normal: 'unused', zoomed: 'unused', fullScreen: 'unused' },
  { key: 'Ctrl+Shift+s', normal: 'unused', zoomed: 'unused', fullScreen: 'unused' },
  { key: 'Shift+Equal', normal: 'unused', zoomed: 'unused', fullScreen: 'longerSlides' },
];
const views = { normal: 'in the normal view', zoomed: 'in zoom', fullScreen: 'in full screen' };
const noCommand = ['list', 'unused', 'taken'];
const commandsOf = (row) =>
  [...new Set(Object.keys(views).map((view) => row[view]))].filter((does) => !noCommand.includes(does));

const keyName = ({ key, ctrl }) => (ctrl ? 'Ctrl+' : '') + key;

test('the data’s keys are the table’s, each with the commands the table runs by it', () => {
  const bound = new Map();
  for (const command of catalogue.commands)
    for (const key of command.keys) bound.set(keyName(key), [...(bound.get(keyName(key)) ?? []), command.name]);
  const tableBound = table.filter((row) => commandsOf(row).length > 0 && !row.key.startsWith('Shift+'));
  assert.deepEqual([...bound.keys()].sort(), tableBound.map((row) => row.key).sort());
  for (const row of tableBound) assert.deepEqual(bound.get(row.key).sort(), commandsOf(row).sort(), row.key);
});

const normalPicture = 3;
// The slide length the page starts with, and the next ones up and down the program's.
const { lengths, seconds } = catalogue.slideShow;
const slideText = (s) => catalogue.texts.slideLength.replace('%1', s);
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
  // The list's own keys move its row, and the picture follows the row; the prize's row opens
  // the prize text beside the window, which comes back to the front.
  list: async ({ visit, before }) => {
    const { page } = visit;
    await page.waitForFunction((row) => document.querySelector('#list').selectedIndex !== row, {}, before.row);
    const row = await page.$eval('#list', (list) => list.selectedIndex);
    const n = catalogue.prize ? row : row + 1;
    if (n === 0) await visit.context.waitForTarget((t) => t.url().includes(catalogue.prizeText));
    await h.settle(page);
    await h.waitForPicture(page, catalogue, n);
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
  fullScreen: async ({ page, view }) => {
    await h.inFullScreen(page, view !== 'fullScreen');
    await h.waitForPicture(page, catalogue, view === 'zoomed' ? zoomedPicture : normalPicture);
  },
  slideShow: async ({ page }) => {
    await h.inFullScreen(page, true);
    assert.equal(await page.evaluate(() => document.body.classList.contains('zoomed')), false);
  },
  fullScreenFirst: ({ page }) => h.waitForPicture(page, catalogue, 1),
  fullScreenPrevious: ({ page }) => h.waitForPicture(page, catalogue, normalPicture - 1),
  fullScreenNext: ({ page }) => h.waitForPicture(page, catalogue, normalPicture + 1),
  fullScreenLast: ({ page }) => h.waitForPicture(page, catalogue, catalogue.count),
  leaveFullScreen: async ({ page }) => {
    await h.inFullScreen(page, false);
    await h.waitForPicture(page, catalogue, normalPicture);
  },
  longerSlides: async ({ page }) => {
    assert.equal((await h.fullScreenView(page)).caption, slideText(lengths[lengths.indexOf(seconds) + 1]));
  },
  shorterSlides: async ({ page }) => {
    assert.equal((await h.fullScreenView(page)).caption, slideText(lengths[lengths.indexOf(seconds) - 1]));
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
  previous: ['counter'], next: ['counter'], list: ['counter', 'row'], zoom: ['zoomed'], leaveZoom: ['zoomed'],
  info: ['message'], print: ['prints'], fullScreen: ['fullScreen'], slideShow: ['fullScreen', 'slideShow'],
  fullScreenFirst: ['counter'], fullScreenPrevious: ['counter'], fullScreenNext: ['counter'],
  fullScreenLast: ['counter'], leaveFullScreen: ['fullScreen'],
};
function changedFields(does, view) {
  const fields = changes[does] ?? [];
  // Zoom ends where full screen begins; Space in full screen starts the show there.
  if (view === 'zoomed' && ['fullScreen', 'slideShow'].includes(does)) return [...fields, 'zoomed'];
  if (view === 'fullScreen' && does === 'slideShow') return ['slideShow'];
  return fields;
}

// The window, and for each key pressed since the listener came, whether the page took it from
// the browser.
const state = (page) =>
  page.evaluate((slideMs) => ({
    taken: window.pixaroKeys.map((k) => k.taken),
    counter: document.querySelector('#counter').textContent.trim(),
    row: document.querySelector('#list').selectedIndex,
    zoomed: document.body.classList.contains('zoomed'),
    fullScreen: document.body.classList.contains('full-screen'),
    slideShow: window.pixaroClock.timers().some((timer) => timer.every === slideMs),
    message: document.querySelector('#message').open,
    prints: window.pixaroPrints ?? 0,
  }), seconds * 1000);

const modifierKeys = { Ctrl: 'Control', Shift: 'Shift', Alt: 'Alt' };

// "Ctrl+p", "Shift+-", "+": the modifiers before the last "+" that joins, then the key.
async function press(page, name) {
  const parts = name.length > 1 ? name.split(/\+(?=.)/) : [name];
  const key = parts.pop();
  const modifiers = parts.map((part) => modifierKeys[part]);
  for (const modifier of modifiers) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  for (const modifier of modifiers.reverse()) await page.keyboard.up(modifier);
}

for (const row of table) {
  for (const [view, where] of Object.entries(views)) {
    const does = row[view];
    test(`${JSON.stringify(row.key)} ${where}: ${does}`, async () => {
      const visit = await h.visit(browser, out, { setUp: h.handClock });
      const downloads = await h.downloads(browser, visit.context);
      const { page } = visit;
      try {
        if (view === 'zoomed') await enterZoomAndDrag(page);
        else await h.showPicture(page, catalogue, normalPicture);
        if (view === 'fullScreen') await h.enterFullScreen(page);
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
        await effects[does]({ visit, page, view, copied, before });
        await h.settle(page);
        const after = await state(page);
        assert.deepEqual(after.taken, [does !== 'list' && does !== 'unused'], 'taken from the browser');
        for (const field of ['counter', 'row', 'zoomed', 'fullScreen', 'slideShow', 'message', 'prints']) {
          if (changedFields(does, view).includes(field)) assert.notEqual(after[field], before[field], `${field} changed`);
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
