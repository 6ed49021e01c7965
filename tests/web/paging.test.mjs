// Paging by every control and key, with the program's stepping rules: no wrap at either end,
// the prize row and the prize area as number 0, and the not-found state of an empty
// catalogue.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import * as h from './harness.mjs';

const notFound = 'Bild nicht gefunden!';
const white = 'rgb(255, 255, 255)';
const red = 'rgb(255, 0, 0)';

const browser = await h.launch();
after(() => browser.close());

const types = await h.exportFolder((await h.contentFolder('types')).dir);
const empty = await h.exportFolder((await h.contentFolder('empty')).dir);

// What a user does: a control clicked, a key pressed where the focus is, a list row chosen.
const click = (selector) => ({ name: `click ${selector}`, act: (page) => page.click(selector) });
const key = (name) => ({ name, act: (page) => page.keyboard.press(name) });
const row = (index, label) => ({
  name: `list row ${label}`,
  act: async (page) => (await page.$(`#list option:nth-child(${index + 1})`)).click(),
});
const onButton = (name) => ({
  name: `${name} on a button`,
  act: async (page) => {
    await page.focus('#info');
    await page.keyboard.press(name);
  },
});
const onList = (name) => ({
  name: `${name} in the list`,
  act: async (page) => {
    await page.focus('#list');
    await page.keyboard.press(name);
  },
});

// Picture n on show, or with no entry the not-found state, under the counter n / count.
async function expectShown(page, catalogue, n, entry = catalogue.entry(n)) {
  assert.equal(await h.text(page, '#counter'), `${n} / ${catalogue.count}`);
  const caption = await h.text(page, '#caption');
  const colour = await page.$eval('#caption', (c) => getComputedStyle(c).color);
  if (!entry) {
    assert.equal(caption, notFound);
    assert.equal(colour, red);
    assert.equal(await h.visible(page, '#preview img.shown'), false, 'no picture on show');
    return;
  }
  await h.waitForPicture(page, catalogue, n);
  if (n === 0) assert.ok(caption.endsWith(entry.name), caption);
  else assert.equal(caption, `Bilder/${entry.name}`);
  assert.equal(colour, white);
}

// Each step: what is done and the number then on show (0: the prize).
const steps = [
  [click('#next'), 2],
  [key('ArrowRight'), 3],
  [click('#previous'), 2],
  [key('ArrowLeft'), 1],
  [click('#previous'), 1],
  [key('ArrowLeft'), 1],
  [click('#last'), 15],
  [click('#next'), 15],
  [key('ArrowRight'), 15],
  [click('#first'), 1],
  // Off the list, Home and End stand for "<<" and ">>"; in the list they are its own.
  [onButton('End'), 15],
  [onButton('Home'), 1],
  [row(7, 'Bild 7'), 7],
  [onList('ArrowDown'), 8],
  [row(0, 'Gewinnspiel'), 0],
  [click('#next'), 1],
  // Only a change of the list's selection chooses: the row still selected does nothing.
  [row(0, 'Gewinnspiel'), 1],
  [row(3, 'Bild 3'), 3],
  [row(0, 'Gewinnspiel'), 0],
  [click('#previous'), 1],
  [row(5, 'Bild 5'), 5],
  [row(0, 'Gewinnspiel'), 0],
  [click('#last'), 15],
  [row(2, 'Bild 2'), 2],
  [row(0, 'Gewinnspiel'), 0],
  [click('#first'), 1],
  [click('#next'), 2],
  [click('#next'), 3],
  // The prize area leaves the number: ">" goes on from the picture before the prize.
  [click('#prize-area'), 0],
  [click('#next'), 4],
  [onList('End'), 15],
  [onList('Home'), 0],
  [key('ArrowRight'), 1],
];

test('every control and key pages as the program does', async (t) => {
  const visit = await h.visit(browser, types.out);
  const { page } = visit;
  try {
    const catalogue = types.catalogue;
    assert.equal(catalogue.count, 15);
    await page.waitForSelector('#list option');
    assert.deepEqual(
      await page.$$eval('#list option', (options) => options.map((o) => o.textContent)),
      ['Gewinnspiel', ...Array.from({ length: 15 }, (_, i) => `Bild ${i + 1}`)],
    );
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'list', 'the list has the focus');
    await expectShown(page, catalogue, 1);
    for (const [i, [step, n]] of steps.entries()) {
      await t.test(`${i + 1}: ${step.name} shows ${n}`, async () => {
        await step.act(page);
        await h.settle(page);
        await expectShown(page, catalogue, n);
      });
    }
  } finally {
    await visit.close();
  }
});

test('the buttons leave the list’s row alone', async () => {
  const visit = await h.visit(browser, types.out);
  const { page } = visit;
  try {
    await row(5, 'Bild 5').act(page);
    await h.waitForPicture(page, types.catalogue, 5);
    for (const selector of ['#next', '#first', '#last', '#previous']) await page.click(selector);
    await h.waitForPicture(page, types.catalogue, 14);
    assert.equal(await page.$eval('#list', (list) => list.selectedIndex), 5);
  } finally {
    await visit.close();
  }
});

// No picture 1 and none at all: the counter counts from 1 / 0, ">>" gives 0 / 0.
const emptySteps = [
  [click('#next'), 1],
  [click('#last'), 0],
  [click('#previous'), 1],
  [click('#last'), 0],
  [click('#first'), 1],
  [key('ArrowRight'), 1],
  [key('ArrowLeft'), 1],
];

test('an empty catalogue shows the not-found state', async (t) => {
  const visit = await h.visit(browser, empty.out);
  const { page } = visit;
  try {
    const catalogue = empty.catalogue;
    assert.equal(catalogue.count, 0);
    // The list is filled once picture 1's place is on screen.
    await page.waitForSelector('#list option');
    assert.deepEqual(await page.$$eval('#list option', (o) => o.map((e) => e.textContent)), ['Gewinnspiel']);
    await expectShown(page, catalogue, 1, null);
    for (const [i, [step, n]] of emptySteps.entries()) {
      await t.test(`${i + 1}: ${step.name} reads ${n} / 0`, async () => {
        await step.act(page);
        await h.settle(page);
        await expectShown(page, catalogue, n, null);
      });
    }
    await row(0, 'Gewinnspiel').act(page);
    await h.settle(page);
    await expectShown(page, catalogue, 0);
  } finally {
    await visit.close();
  }
});
