// The splash: over the window, centred, in its window's size, while picture 1 is already on
// show; a click closes it at once, and it closes by itself once its three seconds are up.
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import path from 'node:path';
import { after, test } from 'node:test';
import * as h from './harness.mjs';

const browser = await h.launch();
after(() => browser.close());
const { out, catalogue } = await h.exportFolder((await h.contentFolder('types')).dir);

// The page just opened, the splash not waited out as visit() does.
async function open() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.setDefaultTimeout(h.patience);
  await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(() => {
    // When the splash came and went, by the page's own clock.
    const watch = () => {
      const splash = document.querySelector('#splash');
      new MutationObserver(() => {
        if (splash.open) window.splashOpened ??= performance.now();
      }).observe(splash, { attributes: true });
      splash.addEventListener('close', () => { window.splashClosed = performance.now(); });
    };
    document.addEventListener('DOMContentLoaded', watch);
  });
  await page.goto(pathToFileURL(path.join(out, 'index.html')).href);
  await page.waitForFunction(() => window.splashOpened !== undefined);
  return { page, close: () => context.close() };
}

test('the splash stands centred over the window with picture 1 already on show', async () => {
  const { page, close } = await open();
  try {
    const box = await page.$eval('#splash', (s) => s.getBoundingClientRect().toJSON());
    assert.deepEqual([box.x, box.y, box.width, box.height], [(1024 - 320) / 2, (768 - 240) / 2, 320, 240]);
    assert.equal(await h.text(page, '#counter'), `1 / ${catalogue.count}`);
    assert.ok(await page.$eval('#preview img.shown', (img) => img.complete && img.naturalWidth > 0));
    await page.mouse.click(512, 384);
    await page.waitForFunction(() => window.splashClosed !== undefined);
    const shown = await page.evaluate(() => window.splashClosed - window.splashOpened);
    assert.ok(shown < 3000, `a click closed it only after ${shown} ms`);
  } finally {
    await close();
  }
});

test('left alone, the splash closes after its three seconds', async () => {
  const { page, close } = await open();
  try {
    await page.waitForFunction(() => window.splashClosed !== undefined);
    const shown = await page.evaluate(() => window.splashClosed - window.splashOpened);
    assert.ok(shown >= 2990, `closed after ${shown} ms`);
    assert.equal(await page.$eval('#splash', (s) => s.open), false);
  } finally {
    await close();
  }
});
