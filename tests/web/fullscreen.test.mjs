// Full screen: the picture on show alone on black, fitted to the screen at its device pixels;
// the keys, the wheel, a click or a finger page as the label-buttons do; the counter and the
// name show for a moment and fade; Escape, F11 and the browser's own exit come back to the
// window on the same number, the list's row with it. A missing picture shows as such, and a
// damaged one ends full screen with the window's error box.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import * as h from './harness.mjs';

const browser = await h.launch();
after(() => browser.close());
const types = await h.contentFolder('types');
// Without the splash, each visit starts at once.
fs.rmSync(path.join(types.dir, 'Splash.JPG'));
const { out, catalogue } = await h.exportFolder(types.dir);
const hostile = await h.exportFolder((await h.contentFolder('hostile')).dir);
const empty = await h.exportFolder((await h.contentFolder('empty')).dir);

const { count, texts } = catalogue;
const rowOf = (n) => (catalogue.prize ? n : n - 1);
const nameOf = (n) => catalogue.entry(n).name;
// The best picture the export has for the screen.
const bestOf = (n) => catalogue.entry(n).natural ?? `pixaro-web/preview/${n}@2x.${catalogue.entry(n).preview}`;
const announcement = (n, name) =>
  texts.fullScreenAnnouncement.replace('%1', n).replace('%2', count).replace('%3', name);

// The window's full screen seen from the page: a third of its width from either side.
const at = { left: 20, middle: 320, right: 620 };

// One step: a key, or a gesture. 'exit' is the browser leaving its full screen by itself, as
// it does on Escape; 'zoom' a double-click on the preview.
async function act(page, step) {
  if (step === 'ctrl-double-click') return h.enterFullScreen(page);
  if (step === 'zoom') return h.enterZoom(page);
  if (step === 'exit') return page.evaluate(() => document.exitFullscreen());
  if (step.wheel) return page.mouse.wheel({ deltaY: step.wheel });
  if (step.click) return page.mouse.click(at[step.click], 240);
  const before = await page.evaluate(() => document.body.classList.contains('full-screen'));
  await page.keyboard.press(step);
  if (step === 'F11') await h.inFullScreen(page, !before);
}

// From picture 2 of the catalogue: where the steps lead, whether full screen is still on, and
// where the focus comes back to: where it was, the list unless a double-click took it.
const steps = [
  { steps: ['F11'], n: 2, fullScreen: true },
  { steps: ['ctrl-double-click'], n: 2, fullScreen: true },
  { steps: ['F11', 'ArrowRight'], n: 3, fullScreen: true },
  { steps: ['F11', 'PageDown'], n: 3, fullScreen: true },
  { steps: ['F11', 'ArrowLeft'], n: 1, fullScreen: true },
  { steps: ['F11', 'PageUp'], n: 1, fullScreen: true },
  { steps: ['F11', 'End'], n: count, fullScreen: true },
  { steps: ['F11', 'End', 'Home'], n: 1, fullScreen: true },
  { steps: ['F11', 'End', 'ArrowRight'], n: count, fullScreen: true },
  { steps: ['F11', 'ArrowLeft', 'ArrowLeft'], n: 1, fullScreen: true },
  // One notch a step: down goes on, up goes back.
  { steps: ['F11', { wheel: 100 }, { wheel: 100 }], n: 4, fullScreen: true },
  { steps: ['F11', { wheel: -100 }], n: 1, fullScreen: true },
  // A click on the right third goes on, on the left third back; the middle does nothing.
  { steps: ['F11', { click: 'right' }, { click: 'middle' }], n: 3, fullScreen: true },
  { steps: ['F11', { click: 'left' }], n: 1, fullScreen: true },
  { steps: ['F11', 'ArrowRight', 'Escape'], n: 3, fullScreen: false },
  { steps: ['F11', 'ArrowLeft', 'F11'], n: 1, fullScreen: false },
  { steps: ['F11', 'ArrowRight', 'ArrowRight', 'exit'], n: 4, fullScreen: false },
  { steps: ['ctrl-double-click', 'Escape'], n: 2, fullScreen: false, focus: 'preview' },
  // Zoom ends where full screen begins.
  { steps: ['zoom', 'F11'], n: 2, fullScreen: true },
  { steps: ['zoom', 'F11', 'Escape'], n: 2, fullScreen: false, focus: 'preview' },
];

for (const { steps: list, n, fullScreen, focus = 'list' } of steps) {
  test(`${JSON.stringify(list)} from picture 2: picture ${n}, ${fullScreen ? 'in full screen' : 'back in the window'}`, async () => {
    const visit = await h.visit(browser, out);
    const { page } = visit;
    try {
      await h.showPicture(page, catalogue, 2);
      for (const step of list) await act(page, step);
      await h.inFullScreen(page, fullScreen);
      await h.waitForPicture(page, catalogue, n);
      assert.equal(await page.evaluate(() => document.body.classList.contains('zoomed')), false, 'not zoomed');
      if (fullScreen) {
        const view = await h.fullScreenView(page);
        assert.equal(view.caption, `${n} / ${count}\n${nameOf(n)}`);
        assert.equal(view.announced, announcement(n, nameOf(n)));
        assert.ok(view.src.endsWith(`/${bestOf(n)}`), view.src);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'full-screen', 'the focus');
        return;
      }
      await page.waitForFunction((id) => document.activeElement?.id === id, {}, focus);
      assert.equal(await page.$eval('#list', (list) => list.selectedIndex), rowOf(n), 'the list’s row');
      assert.equal(await h.visible(page, '#full-screen'), false);
    } finally {
      await visit.close();
    }
  });
}

// The picture covers the screen's height (or width), centred on black, at 1, 2 and 3 device
// pixels a CSS pixel: the screenshot is in device pixels.
const fits = [
  { viewport: { width: 640, height: 480, deviceScaleFactor: 1 }, n: 2 },
  { viewport: { width: 640, height: 480, deviceScaleFactor: 2 }, n: 2 },
  { viewport: { width: 360, height: 640, deviceScaleFactor: 3 }, n: 1 },
];

const black = ({ data, width }, x, y) => {
  const o = (y * width + x) * 4;
  return data[o] + data[o + 1] + data[o + 2] <= 6;
};

for (const { viewport, n } of fits) {
  const { width: w, height: hgt } = catalogue.entry(n);
  test(`a ${w} × ${hgt} picture fills ${viewport.width} × ${viewport.height} at ${viewport.deviceScaleFactor} device pixels`, async () => {
    const visit = await h.visit(browser, out, { viewport });
    const { page } = visit;
    try {
      await h.showPicture(page, catalogue, n);
      await page.keyboard.press('F11');
      await h.inFullScreen(page, true);
      await page.waitForFunction(() => document.querySelector('#full-screen img.shown')?.complete);
      // The caption gone, so that only the picture and the black show.
      await page.evaluate(() => document.querySelector('#full-screen-caption').getAnimations()[0].finish());
      await h.settle(page);
      const shot = await h.screenshot(page);
      const scale = viewport.deviceScaleFactor;
      assert.deepEqual([shot.width, shot.height], [viewport.width * scale, viewport.height * scale]);
      const fit = Math.min(viewport.width / w, viewport.height / hgt);
      const box = {
        left: Math.round(((viewport.width - w * fit) / 2) * scale),
        top: Math.round(((viewport.height - hgt * fit) / 2) * scale),
      };
      box.right = shot.width - box.left;
      box.bottom = shot.height - box.top;
      const [mx, my] = [shot.width >> 1, shot.height >> 1];
      // Just inside each edge the picture; two device pixels outside, where there is room, black.
      const inside = [[mx, box.top], [mx, box.bottom - 1], [box.left, my], [box.right - 1, my]];
      for (const [x, y] of inside) assert.ok(!black(shot, x, y), `picture at ${x}, ${y}`);
      const outside = [[mx, box.top - 3], [mx, box.bottom + 2], [box.left - 3, my], [box.right + 2, my]];
      const room = outside.filter(([x, y]) => x >= 0 && y >= 0 && x < shot.width && y < shot.height);
      assert.equal(room.length, 2, 'two sides meet the screen');
      for (const [x, y] of room) assert.ok(black(shot, x, y), `black at ${x}, ${y}`);
      assert.ok((await h.fullScreenView(page)).src.endsWith(`/${bestOf(n)}`));
    } finally {
      await visit.close();
    }
  });
}

// The caption shows for the program's time, then fades over its time; the next step shows it
// again. The fade's clock is set by hand.
test('the counter and the name show for a moment, then fade', async () => {
  const visit = await h.visit(browser, out);
  const { page } = visit;
  const shown = catalogue.fullScreenCaptionMilliseconds;
  const fade = catalogue.fullScreenFadeMilliseconds;
  const opacityAt = (ms) =>
    page.evaluate((ms) => {
      const caption = document.querySelector('#full-screen-caption');
      const [fading] = caption.getAnimations();
      fading.pause();
      fading.currentTime = ms;
      return Number(getComputedStyle(caption).opacity);
    }, ms);
  try {
    await h.enterFullScreen(page);
    const times = [[0, 1], [shown - 1, 1], [shown + fade / 2, 0.5], [shown + fade, 0], [shown + 10 * fade, 0]];
    for (const [ms, opacity] of times) assert.ok(Math.abs((await opacityAt(ms)) - opacity) < 0.01, `at ${ms} ms`);
    await page.keyboard.press('ArrowRight');
    await h.waitForPicture(page, catalogue, 2);
    assert.equal((await h.fullScreenView(page)).caption, `2 / ${count}\n${nameOf(2)}`);
    assert.equal(await page.$eval('#full-screen-caption', (c) => c.getAnimations().length), 1, 'one fade');
    assert.equal(await opacityAt(shown - 1), 1);
  } finally {
    await visit.close();
  }
});

// On a phone: the window's own control in the preview's corner, a finger's size however small
// the window is drawn, goes to full screen; there a swipe or a tap on a side pages, and a tap
// in the middle starts the slide show, which a tap stops. A screen with a mouse has no such
// control.
test('on a phone the control in the preview’s corner goes to full screen, where a finger pages', async () => {
  const phone = { width: 360, height: 640, deviceScaleFactor: 2 };
  const visit = await h.visit(browser, out, { viewport: phone, touch: true, setUp: h.handClock });
  const { page } = visit;
  const session = await page.createCDPSession();
  const showRuns = () => page.evaluate(() => window.pixaroClock.timers().some((t) => t.every >= 2000));
  try {
    const control = await page.$eval('#full-screen-control', (c) => c.getBoundingClientRect().toJSON());
    const preview = await page.$eval('#preview', (p) => p.getBoundingClientRect().toJSON());
    assert.ok(control.width >= 24 && control.height >= 24, 'a finger’s size');
    assert.ok(control.right <= preview.right && control.top >= preview.top, 'inside the preview');
    assert.ok(preview.right - control.right < 10 && control.top - preview.top < 10, 'in its top right corner');
    assert.equal(await page.$eval('#full-screen-control', (c) => c.getAttribute('aria-label')), texts.fullScreenControl);
    await page.tap('#full-screen-control');
    await h.inFullScreen(page, true);
    const tap = (x) => page.touchscreen.tap(x, phone.height / 2);
    const moves = [
      ['swipe to the left', () => h.swipe(page, session, '#full-screen', -120), 2],
      ['swipe to the left', () => h.swipe(page, session, '#full-screen', -120), 3],
      ['swipe to the right', () => h.swipe(page, session, '#full-screen', 120), 2],
      ['tap on the left', () => tap(20), 1],
      ['tap on the right', () => tap(340), 2],
    ];
    for (const [what, move, n] of moves) {
      await move();
      await h.settle(page);
      await h.waitForPicture(page, catalogue, n).catch((e) => assert.fail(`${what}: ${e.message}`));
    }
    assert.equal(await showRuns(), false);
    await tap(180);
    assert.equal(await showRuns(), true, 'a tap in the middle starts the show');
    await tap(340);
    assert.equal(await showRuns(), false, 'a tap stops it');
    await h.waitForPicture(page, catalogue, 2);
  } finally {
    await session.detach();
    await visit.close();
  }
  const desktop = await h.visit(browser, out);
  try {
    assert.equal(await h.visible(desktop.page, '#full-screen-control'), false, 'none beside a mouse');
  } finally {
    await desktop.close();
  }
});

test('a missing picture shows as such in full screen', async () => {
  const visit = await h.visit(browser, empty.out);
  const { page } = visit;
  try {
    await page.keyboard.press('F11');
    await h.inFullScreen(page, true);
    const view = await h.fullScreenView(page);
    assert.equal(view.notFound, true);
    assert.equal(view.src, null);
    assert.equal(await h.text(page, '#full-screen-not-found'), empty.catalogue.texts.notFound);
    assert.equal(view.caption, `1 / ${empty.catalogue.count}`);
    assert.equal(view.announced, `Bild 1 von ${empty.catalogue.count}: ${empty.catalogue.texts.notFound}`);
  } finally {
    await visit.close();
  }
});

// The error box is the window's: a damaged picture ends full screen and reports, on its number.
test('a damaged picture ends full screen with the window’s error box', async () => {
  const visit = await h.visit(browser, hostile.out);
  const { page } = visit;
  try {
    await h.enterFullScreen(page);
    await page.keyboard.press('ArrowRight');
    assert.ok((await h.messageText(page)).includes(hostile.catalogue.entry(2).error));
    await h.inFullScreen(page, false);
    assert.equal(await h.text(page, '#counter'), `2 / ${hostile.catalogue.count}`);
  } finally {
    await visit.close();
  }
});

// A browser without a full screen of its own for the page (an iPhone's): the stage covers the
// page, and works as it does in the browser's full screen.
test('without the browser’s full screen the stage covers the page', async () => {
  const phone = { width: 390, height: 844, deviceScaleFactor: 3 };
  const visit = await h.visit(browser, out, {
    viewport: phone,
    touch: true,
    setUp: (page) =>
      page.evaluateOnNewDocument(() => {
        delete Element.prototype.requestFullscreen;
      }),
  });
  const { page } = visit;
  try {
    await page.tap('#full-screen-control');
    await page.waitForFunction(() => document.body.classList.contains('full-screen'));
    const box = await page.$eval('#full-screen', (stage) => stage.getBoundingClientRect().toJSON());
    assert.deepEqual([box.left, box.top, box.width, box.height], [0, 0, phone.width, phone.height]);
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    await page.touchscreen.tap(phone.width - 20, phone.height / 2);
    await h.waitForPicture(page, catalogue, 2);
    assert.equal((await h.fullScreenView(page)).announced, announcement(2, nameOf(2)));
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.body.classList.contains('full-screen'));
    assert.equal(await h.visible(page, '#full-screen'), false);
    assert.deepEqual(visit.errors, []);
  } finally {
    await visit.close();
  }
});

// A browser that refuses its full screen (as without a gesture of the user's, or where it
// keeps it to itself): the stage covers the page; F11 asks again, and leaves once it is there.
test('where the browser refused its full screen, F11 asks again', async () => {
  const visit = await h.visit(browser, out, {
    setUp: (page) =>
      page.evaluateOnNewDocument(() => {
        const ask = Element.prototype.requestFullscreen;
        let refused = false;
        Element.prototype.requestFullscreen = function (...options) {
          if (refused) return ask.apply(this, options);
          refused = true;
          return Promise.reject(new TypeError('refused'));
        };
      }),
  });
  const { page } = visit;
  try {
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.body.classList.contains('full-screen'));
    assert.equal(await page.evaluate(() => document.fullscreenElement), null, 'refused');
    await page.keyboard.press('ArrowRight');
    await h.waitForPicture(page, catalogue, 2);
    await page.keyboard.press('F11');
    await h.inFullScreen(page, true);
    await page.keyboard.press('F11');
    await h.inFullScreen(page, false);
    await h.waitForPicture(page, catalogue, 2);
    assert.deepEqual(visit.errors, []);
  } finally {
    await visit.close();
  }
});
