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

test('on a phone a swipe on the preview pages and a tap works', async () => {
  const visit = await h.visit(browser, out, { viewport: phone, touch: true });
  const { page } = visit;
  const session = await page.createCDPSession();
  try {
    await h.waitForPicture(page, catalogue, 1);
    const steps = [
      ['swipe to the left', () => h.swipe(page, session, '#preview', -120), 2],
      ['swipe to the left', () => h.swipe(page, session, '#preview', -120), 3],
      ['swipe to the right', () => h.swipe(page, session, '#preview', 120), 2],
      ['tap on >', () => page.tap('#next'), 3],
      ['tap on <<', () => page.tap('#first'), 1],
      ['swipe to the right on 1', () => h.swipe(page, session, '#preview', 120), 1],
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
