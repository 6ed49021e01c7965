// The slide show in full screen, on a clock turned by hand: every 5 s by default, + and - through
// the program's lengths, from the last picture back to the first and never to the prize, the
// next picture decoded before its turn; whatever else is pressed, clicked or turned stops it on
// the picture on show. While it runs the screen is kept on, where the browser can. A folder
// with the slide-show file opens as a show.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import * as h from './harness.mjs';

const browser = await h.launch();
after(() => browser.close());

// The types folder without its splash (each visit starts at once), or with it; with the
// slide-show file `diashow` where it is given.
async function exported({ splash = false, diashow } = {}) {
  const { dir } = await h.contentFolder('types');
  if (!splash) fs.rmSync(path.join(dir, 'Splash.JPG'));
  if (diashow !== undefined) fs.writeFileSync(path.join(dir, 'Diashow.txt'), diashow);
  return h.exportFolder(dir);
}

const { out, catalogue } = await exported();
const { count } = catalogue;
const slideText = (seconds) => catalogue.texts.slideLength.replace('%1', seconds);

const setUp = async (page) => {
  await h.handClock(page);
  await h.recordWakeLock(page);
};

// The show's timer, as the page's clock holds it: its interval in ms, or null.
const showInterval = (page) =>
  page.evaluate(() => window.pixaroClock.timers().find((t) => t.every >= 2000)?.every ?? null);
const wakeLock = (page) => page.evaluate(() => window.pixaroWakeLock);
const counter = (page) => h.text(page, '#counter');

// The clock moved on by `ms`, and what full screen shows at once, before anything could load.
const advance = (page, ms) =>
  page.evaluate((ms) => {
    window.pixaroClock.advance(ms);
    const img = document.querySelector('#full-screen img.shown');
    return {
      counter: document.querySelector('#counter').textContent,
      loaded: Boolean(img && img.complete && img.naturalWidth > 0),
    };
  }, ms);

// The full-screen picture of `n` has come (as the page's resource timing tells, over HTTP):
// the next slide is ready before its turn.
async function preloaded(page, n) {
  const entry = catalogue.entry(n);
  const src = entry.natural ?? `pixaro-web/preview/${n}@2x.${entry.preview}`;
  await page.waitForFunction(
    (src) => performance.getEntriesByType('resource').some((r) => decodeURI(r.name).endsWith(`/${src}`)),
    {},
    src,
  );
  await h.settle(page);
}

// Asks `check` again until it holds, within the harness's patience.
async function until(check) {
  for (const end = Date.now() + h.patience; !(await check()); ) {
    if (Date.now() > end) throw new Error(`${check} never held`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

async function showFrom(page, n) {
  await h.showPicture(page, catalogue, n);
  await page.keyboard.press('Space');
  await h.inFullScreen(page, true);
  assert.equal(await showInterval(page), 5000, 'every 5 s');
}

test('every 5 s the next picture, ready at once, from the last back to the first and never the prize', async () => {
  const server = await h.serve(out);
  const visit = await h.visit(browser, out, { setUp, server });
  const { page } = visit;
  try {
    await showFrom(page, count - 1);
    assert.deepEqual(await wakeLock(page), ['request screen']);
    assert.equal((await advance(page, 4999)).counter, `${count - 1} / ${count}`, 'not before its time');
    for (const n of [count, 1, 2]) {
      await preloaded(page, n);
      assert.deepEqual(await advance(page, n === count ? 1 : 5000), { counter: `${n} / ${count}`, loaded: true });
      const { announced } = await h.fullScreenView(page);
      assert.equal(announced, `Bild ${n} von ${count}: ${catalogue.entry(n).name}`);
    }
    assert.deepEqual(await wakeLock(page), ['request screen'], 'held throughout');
  } finally {
    await visit.close();
    await server.close();
  }
});

// + and - step through the program's lengths, kept within them, and show the new one; the show
// goes on at it from the key on. Shift on its way to "+" does not stop the show.
test('+ and - change the length and show it', async () => {
  const visit = await h.visit(browser, out, { setUp });
  const { page } = visit;
  const presses = [
    ['+', 6], ['-', 5], ['-', 4], [['-', '-', '-', '-', '-'], 2], ['+', 3],
    [Array(20).fill('+'), 60], ['-', 45],
  ];
  try {
    await showFrom(page, 1);
    await advance(page, 3000);
    for (const [keys, seconds] of presses) {
      for (const key of [keys].flat()) await page.keyboard.press(key);
      assert.equal(await showInterval(page), seconds * 1000, `${keys} to ${seconds} s`);
      assert.equal((await h.fullScreenView(page)).caption, slideText(seconds));
      assert.equal((await h.fullScreenView(page)).announced, slideText(seconds));
    }
    await page.keyboard.down('Shift');
    await page.keyboard.press('Equal');
    await page.keyboard.up('Shift');
    assert.equal(await showInterval(page), 60000, 'Shift and "+" make it longer');
    assert.equal((await advance(page, 59999)).counter, `1 / ${count}`);
    assert.equal((await advance(page, 1)).counter, `2 / ${count}`);
  } finally {
    await visit.close();
  }
});

// After two slides, each of these stops the show on the picture on show; those that leave full
// screen leave it too. The screen may go off again.
const stops = [
  { stop: 'Space', fullScreen: true },
  { stop: 'ArrowRight', fullScreen: true },
  { stop: 'a', fullScreen: true },
  { stop: 'Escape', fullScreen: false },
  { stop: 'F11', fullScreen: false },
  { stop: 'click', fullScreen: true },
  { stop: 'wheel', fullScreen: true },
  { stop: 'exit', fullScreen: false },
  { stop: 'tap', fullScreen: true, touch: true },
];

for (const { stop, fullScreen, touch = false } of stops) {
  test(`${stop} stops the show${fullScreen ? '' : ' and leaves full screen'}`, async () => {
    const viewport = touch ? { width: 360, height: 640, deviceScaleFactor: 2 } : h.windowSize;
    const visit = await h.visit(browser, out, { setUp, touch, viewport });
    const { page } = visit;
    try {
      await showFrom(page, 1);
      await advance(page, 10000);
      assert.equal(await counter(page), `3 / ${count}`);
      if (stop === 'click') await page.mouse.click(620, 240);
      else if (stop === 'wheel') await page.mouse.wheel({ deltaY: 100 });
      else if (stop === 'exit') await page.evaluate(() => document.exitFullscreen());
      else if (stop === 'tap') await page.touchscreen.tap(340, 320);
      else await page.keyboard.press(stop);
      await h.inFullScreen(page, fullScreen);
      await h.settle(page);
      assert.equal(await showInterval(page), null, 'stopped');
      assert.deepEqual(await wakeLock(page), ['request screen', 'release']);
      await advance(page, 60000);
      assert.equal(await counter(page), `3 / ${count}`, 'on the picture on show');
    } finally {
      await visit.close();
    }
  });
}

// A damaged picture ends the show and full screen with the window's error box, on its number.
test('a damaged picture stops the show with the window’s error box', async () => {
  const hostile = await h.exportFolder((await h.contentFolder('hostile')).dir);
  const visit = await h.visit(browser, hostile.out, { setUp });
  const { page } = visit;
  try {
    await page.keyboard.press('Space');
    await h.inFullScreen(page, true);
    await advance(page, 5000);
    assert.ok((await h.messageText(page)).includes(hostile.catalogue.entry(2).error));
    await h.inFullScreen(page, false);
    assert.equal(await showInterval(page), null);
    assert.deepEqual(await wakeLock(page), ['request screen', 'release']);
    assert.equal(await counter(page), `2 / ${hostile.catalogue.count}`);
  } finally {
    await visit.close();
  }
});

// The slide-show file: the page opens as a show at its length on its full-screen stage, once the
// splash has gone. (Whether the browser shows the stage as its own full screen depends on a
// gesture of the user's, which the harness's every step counts as: its own test stands beside
// the full screen's.)
const files = [
  { diashow: '7\r\n', seconds: 7 },
  { diashow: 'sieben', seconds: 5 },
  { diashow: '12', seconds: 12, splash: true },
];

for (const { diashow, seconds, splash = false } of files) {
  test(`a slide-show file ${JSON.stringify(diashow)} opens a ${seconds} s show${splash ? ' after the splash' : ''}`, async () => {
    const web = await exported({ diashow, splash });
    assert.deepEqual(web.catalogue.slideShow.byItself, true);
    const visit = await h.visit(browser, web.out, {
      setUp: async (page) => {
        await setUp(page);
        // The splash's time passes as soon as it shows; the harness waits for it to go.
        if (splash) await page.evaluateOnNewDocument(closeSplashByClock);
      },
    });
    const { page } = visit;
    try {
      await page.waitForFunction(() => document.body.classList.contains('full-screen'));
      assert.equal(await h.visible(page, '#full-screen'), true);
      assert.deepEqual(visit.errors, []);
      assert.equal(await showInterval(page), seconds * 1000);
      assert.deepEqual(await wakeLock(page), ['request screen']);
      assert.equal((await advance(page, seconds * 1000)).counter, `2 / ${web.catalogue.count}`);
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !document.body.classList.contains('full-screen'));
      assert.equal(await h.visible(page, '#full-screen'), false);
      assert.equal(await showInterval(page), null);
    } finally {
      await visit.close();
    }
  });
}

// Runs in the page: once the splash shows, its time has passed.
function closeSplashByClock() {
  const showModal = HTMLDialogElement.prototype.showModal;
  HTMLDialogElement.prototype.showModal = function () {
    showModal.call(this);
    if (this.id === 'splash') window.pixaroClock.advance(3000);
  };
}

test('without the file the page opens as a window', async () => {
  const visit = await h.visit(browser, out, { setUp });
  try {
    assert.equal(catalogue.slideShow.byItself, false);
    await h.settle(visit.page);
    assert.equal(await h.visible(visit.page, '#full-screen'), false);
    assert.equal(await showInterval(visit.page), null);
  } finally {
    await visit.close();
  }
});

// A browser without the wake lock runs the show all the same. A page hidden loses the lock, and
// asks again when it comes back; its show goes on where it ran on the page's own stage (here a
// browser without a full screen of its own; one that has it leaves it with the tab, and the show
// with it).
test('the screen is kept on where the browser can, and again after the page was hidden', async () => {
  const without = await h.visit(browser, out, { setUp: (page) => Promise.all([h.handClock(page), h.recordWakeLock(page, false)]) });
  try {
    await showFrom(without.page, 1);
    assert.equal((await advance(without.page, 5000)).counter, `2 / ${count}`);
    assert.deepEqual(await wakeLock(without.page), []);
    assert.deepEqual(without.errors, []);
  } finally {
    await without.close();
  }
  const noFullScreen = (page) =>
    page.evaluateOnNewDocument(() => {
      delete Element.prototype.requestFullscreen;
    });
  const visit = await h.visit(browser, out, {
    setUp: (page) => Promise.all([setUp(page), noFullScreen(page)]),
  });
  const { page } = visit;
  try {
    await h.showPicture(page, catalogue, 1);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.body.classList.contains('full-screen'));
    const other = await visit.context.newPage();
    await other.bringToFront();
    // A hidden page draws no frames, by which the harness's waits poll: asked from here.
    await until(() => page.evaluate(() => document.visibilityState === 'hidden'));
    await page.bringToFront();
    await until(() => page.evaluate(() => window.pixaroWakeLock.length === 3));
    assert.deepEqual(await wakeLock(page), ['request screen', 'release', 'request screen']);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.pixaroWakeLock.length === 4);
    assert.equal(await showInterval(page), null);
  } finally {
    await visit.close();
  }
});
