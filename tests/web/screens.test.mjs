// The window on screens of every size: 1:1 at 640 × 480, centred on a larger one, scaled to
// the width of a phone, where a swipe on the preview pages and a tap works as a click.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import * as h from './harness.mjs';

const browser = await h.launch();
after(() => browser.close());
const { out, catalogue } = await h.exportFolder((await h.contentFolder('types')).dir);

const phone = { width: 360, height: 640, deviceScaleFactor: 2 };

const screens = [
  { viewport: h.windowSize, stage: { left: 0, top: 0, width: 640, height: 480 } },
  { viewport: { width: 1280, height: 800, deviceScaleFactor: 1 }, stage: { left: 320, top: 160, width: 640, height: 480 } },
  { viewport: phone, touch: true, stage: { left: 0, width: 360, height: 270 } },
  { viewport: { width: 412, height: 915, deviceScaleFactor: 2.625 }, touch: true, stage: { left: 0, width: 412, height: 309 } },
];

for (const { viewport, touch, stage } of screens) {
  test(`at ${viewport.width} × ${viewport.height} the window is at ${JSON.stringify(stage)}`, async () => {
    const visit = await h.visit(browser, out, { viewport, touch });
    try {
      const box = await h.stageBox(visit.page);
      for (const [side, value] of Object.entries(stage))
        assert.ok(Math.abs(box[side] - value) <= 0.5, `${side} ${box[side]}, not ${value}`);
      const overflow = await visit.page.evaluate(() => document.scrollingElement.scrollWidth - innerWidth);
      assert.ok(overflow <= 0, 'nothing to scroll sideways');
      assert.deepEqual(await h.boxInWindow(visit.page, '#preview'), h.previewBox);
    } finally {
      await visit.close();
    }
  });
}

// A finger drawn across the preview in a fifth of a second, held still, lifted. Times are the
// events' own: a finger lifted in motion would fling, and the next tap would only stop the
// fling, as on a phone.
async function swipe(page, session, dx) {
  const { x, y, width, height } = await page.$eval('#preview', (p) => p.getBoundingClientRect().toJSON());
  const [cx, cy] = [x + width / 2, y + height / 2];
  const point = (f) => [{ x: cx - dx / 2 + dx * f, y: cy, id: 1 }];
  const start = Date.now() / 1000;
  const touch = (type, touchPoints, after) =>
    session.send('Input.dispatchTouchEvent', { type, touchPoints, timestamp: start + after });
  await touch('touchStart', point(0), 0);
  for (const f of [0.25, 0.5, 0.75, 1]) await touch('touchMove', point(f), 0.2 * f);
  await touch('touchMove', point(1), 0.5);
  await touch('touchEnd', [], 0.5);
}

test('on a phone a swipe on the preview pages and a tap works', async () => {
  const visit = await h.visit(browser, out, { viewport: phone, touch: true });
  const { page } = visit;
  const session = await page.createCDPSession();
  try {
    await h.waitForPicture(page, catalogue, 1);
    const steps = [
      ['swipe to the left', () => swipe(page, session, -120), 2],
      ['swipe to the left', () => swipe(page, session, -120), 3],
      ['swipe to the right', () => swipe(page, session, 120), 2],
      ['tap on >', () => page.tap('#next'), 3],
      ['tap on <<', () => page.tap('#first'), 1],
      ['swipe to the right on 1', () => swipe(page, session, 120), 1],
    ];
    for (const [what, act, n] of steps) {
      await act();
      await h.settle(page);
      await h.waitForPicture(page, catalogue, n).catch((e) => assert.fail(`${what}: ${e.message}`));
    }
    assert.equal(await page.evaluate(() => document.body.classList.contains('zoomed')), false);
  } finally {
    await session.detach();
    await visit.close();
  }
});
