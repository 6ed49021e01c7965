// axe-core finds no serious or critical violation in any state of the window; the controls
// carry the program's accessible names and are all reached by the keyboard, with a visible
// focus.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import * as h from './harness.mjs';

const browser = await h.launch();
after(() => browser.close());
const types = await h.exportFolder((await h.contentFolder('types')).dir);
const hostile = await h.exportFolder((await h.contentFolder('hostile')).dir);
const empty = await h.exportFolder((await h.contentFolder('empty')).dir);
const axe = h.axeSource();

async function seriousViolations(page) {
  // Evaluated by the protocol, not as a script of the page: its content policy stays as it is.
  await page.evaluate(axe);
  const violations = await page.evaluate(async () => {
    const { violations } = await window.axe.run(document, { resultTypes: ['violations'] });
    return violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')) }));
  });
  return violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
}

const states = [
  { name: 'the normal view', web: types, reach: async () => {} },
  {
    name: 'Info open',
    web: types,
    reach: async (page) => {
      await page.click('#info');
      await h.messageText(page);
    },
  },
  {
    name: 'the error box of a damaged picture',
    web: hostile,
    reach: async (page) => {
      await page.click('#next');
      await h.messageText(page);
    },
  },
  { name: 'an empty catalogue', web: empty, reach: async () => {} },
  {
    name: 'the natural view',
    web: types,
    reach: (page) => h.enterZoom(page),
  },
  { name: 'full screen', web: types, reach: (page) => h.enterFullScreen(page) },
  {
    name: 'the slide show',
    web: types,
    reach: async (page) => {
      await page.keyboard.press('Space');
      await h.inFullScreen(page, true);
    },
  },
  {
    name: 'the window on a touch screen, with its full-screen control',
    web: types,
    options: { viewport: { width: 360, height: 640, deviceScaleFactor: 2 }, touch: true },
    reach: async (page) => assert.equal(await h.visible(page, '#full-screen-control'), true),
  },
];

for (const state of states) {
  test(`axe-core: ${state.name}`, async () => {
    const visit = await h.visit(browser, state.web.out, state.options);
    try {
      await state.reach(visit.page);
      assert.deepEqual(await seriousViolations(visit.page), []);
    } finally {
      await visit.close();
    }
  });
}

test('the controls have the program’s names and the keyboard reaches each with a visible focus', async () => {
  const visit = await h.visit(browser, types.out);
  const { page } = visit;
  const { controls, texts } = types.catalogue;
  try {
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'de');
    assert.ok(['polite', 'assertive'].includes(await page.$eval('#counter', (c) => c.closest('[aria-live]')?.getAttribute('aria-live'))), 'the counter is a live region');
    const named = [
      ['#first', 'button', controls.first.name],
      ['#previous', 'button', controls.previous.name],
      ['#next', 'button', controls.next.name],
      ['#last', 'button', controls.last.name],
      ['#info', 'button', controls.info.name],
      // A name holds the word a button shows, so that speech input finds it by that word.
      ['#print', 'button', `${controls.print.name}, ${controls.print.text}`],
      ['#copy', 'button', `${controls.copy.name}, ${controls.copy.text}`],
      ['#preview', 'image', texts.previewName],
      ['#list', 'listbox', texts.listName],
      ['#prize-area', undefined, texts.prizeEntry],
    ];
    for (const [selector, role, name] of named) {
      const node = await page.accessibility.snapshot({ root: await page.$(selector), interestingOnly: false });
      assert.equal(node?.name, name, selector);
      if (role) assert.equal(node.role, role, selector);
    }
    assert.deepEqual(
      named.slice(0, 7).map(([, , name]) => name),
      ['Erstes Bild', 'Vorheriges Bild', 'Nächstes Bild', 'Letztes Bild', 'Info', 'Drucken, Print', 'Kopieren, Copy'],
    );

    const wanted = ['first', 'previous', 'next', 'last', 'info', 'print', 'copy', 'list', 'prize-area', 'order-form'];
    const reached = new Map();
    await page.evaluate(() => document.activeElement?.blur());
    for (let i = 0; i < 40 && reached.size < wanted.length; ++i) {
      await page.keyboard.press('Tab');
      const focus = await page.evaluate(() => {
        const e = document.activeElement;
        const style = getComputedStyle(e);
        return { id: e.id, ring: (style.outlineStyle !== 'none' && style.outlineWidth !== '0px') || style.boxShadow !== 'none' };
      });
      if (wanted.includes(focus.id)) reached.set(focus.id, focus.ring);
    }
    assert.deepEqual(wanted.filter((id) => !reached.has(id)), [], 'not reached by Tab');
    assert.deepEqual([...reached].filter(([, ring]) => !ring).map(([id]) => id), [], 'no visible focus');
  } finally {
    await visit.close();
  }
});

// Full screen says each picture as "Bild n von N: name" through a live region of its own, and
// the window behind is out of reach: neither the focus nor a screen reader gets there.
test('full screen says each picture, and the window behind is out of reach', async () => {
  const visit = await h.visit(browser, types.out);
  const { page } = visit;
  const { count } = types.catalogue;
  const said = (n) =>
    types.catalogue.texts.fullScreenAnnouncement.replace('%1', n).replace('%2', count).replace('%3', types.catalogue.entry(n).name);
  try {
    await h.enterFullScreen(page);
    const region = await page.$eval('#full-screen-announcement', (e) => e.closest('[aria-live]').getAttribute('aria-live'));
    assert.equal(region, 'polite');
    for (const [key, n] of [[null, 1], ['ArrowRight', 2], ['End', count]]) {
      if (key) await page.keyboard.press(key);
      await h.waitForPicture(page, types.catalogue, n);
      const tree = await page.accessibility.snapshot();
      const names = [];
      const walk = (node) => {
        if (node.name) names.push(node.name);
        for (const child of node.children ?? []) walk(child);
      };
      walk(tree);
      assert.ok(names.includes(said(n)), `${said(n)} among ${JSON.stringify(names)}`);
      assert.ok(!names.includes(types.catalogue.texts.listName), 'the list is out of reach');
      assert.ok(!names.includes(types.catalogue.controls.next.name), 'the buttons are out of reach');
    }
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.closest('#frame')), null, 'Tab stays out of the window');
  } finally {
    await visit.close();
  }
});
