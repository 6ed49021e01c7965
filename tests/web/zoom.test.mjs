// Natural size and pan: a double-click shows the picture 1:1 at the window's top-left corner,
// a drag pans it within the program's clamp, arrow keys pan by the pan step, Escape and a
// second double-click bring the normal view back.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, test } from 'node:test';
import * as h from './harness.mjs';

const browser = await h.launch();
after(() => browser.close());
const types = await h.contentFolder('types');
const { out, catalogue } = await h.exportFolder(types.dir);

const controls = ['#background', '#first', '#previous', '#next', '#last', '#info', '#print',
  '#copy', '#list', '#counter', '#caption', '#order-form', '#marquee', '#prize-area'];

async function enterZoom(page, entry) {
  await h.enterZoom(page);
  const natural = await h.boxInWindow(page, '#natural');
  assert.deepEqual(natural, { left: 0, top: 0, width: entry.width, height: entry.height });
  for (const selector of controls) assert.equal(await h.visible(page, selector), false, `${selector} hidden`);
}

async function expectNormalView(page, n) {
  await page.waitForFunction(() => !document.body.classList.contains('zoomed'));
  assert.equal(await h.visible(page, '#natural'), false);
  assert.deepEqual(await h.boxInWindow(page, '#preview'), h.previewBox);
  for (const selector of ['#first', '#next', '#list', '#counter', '#caption'])
    assert.equal(await h.visible(page, selector), true, `${selector} shown`);
  await h.waitForPicture(page, catalogue, n);
}

// Each gesture starts where the last one left the picture. A drag: left press at `from`, moves
// through `to`, release. The expected place follows from the pan rule.
const gestures = {
  // 800 × 600: limits -160, -120.
  1: [
    { drag: [300, 300], to: [[200, 250]] },
    { drag: [630, 470], to: [[10, 10]] },
    { keys: ['ArrowLeft', 'ArrowDown'] },
    { drag: [10, 10], to: [[630, 470]] },
    { keys: ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowDown'] },
    { keys: ['ArrowUp', 'ArrowUp', 'ArrowLeft'] },
    { move: [[100, 100], [400, 300]] },
    { rightDrag: [300, 300], to: [[100, 100]] },
  ],
  // 600 × 800: flush left or right, top between -320 and 0.
  2: [
    { drag: [300, 300], to: [[200, 250]] },
    { drag: [350, 300], to: [[351, 100]] },
    { drag: [300, 100], to: [[300, 470]] },
    { drag: [300, 470], to: [[300, 10], [300, 200]] },
  ],
  // 300 × 200: the program's own example, one drag to 340, 280 and on to 0, 0.
  7: [{ drag: [100, 100], to: [[101, 101], [450, 390]] }],
};

const keyPan = h.arrowPans(catalogue.panStep);

for (const [n, list] of Object.entries(gestures).map(([n, l]) => [Number(n), l])) {
  const entry = catalogue.entry(n);
  test(`picture ${n} (${entry.width} × ${entry.height}) at natural size pans within the clamp`, async (t) => {
    const visit = await h.visit(browser, out);
    const { page } = visit;
    try {
      await h.showPicture(page, catalogue, n);
      await enterZoom(page, entry);
      let at = [0, 0];
      const expectAt = async (what) => assert.deepEqual(await h.naturalPosition(page), at, what);
      for (const [i, g] of list.entries()) {
        await t.test(`${i + 1}: ${JSON.stringify(g)}`, async () => {
          if (g.drag || g.rightDrag) {
            const from = g.drag ?? g.rightDrag;
            const button = g.drag ? 'left' : 'right';
            const grab = [from[0] - at[0], from[1] - at[1]];
            await page.mouse.move(...from);
            await page.mouse.down({ button });
            for (const to of g.to) {
              await page.mouse.move(...to, { steps: 3 });
              await h.settle(page);
              if (button === 'left')
                at = [h.panClamp(to[0] - grab[0], 640, entry.width), h.panClamp(to[1] - grab[1], 480, entry.height)];
              await expectAt(`after the move to ${to}`);
            }
            await page.mouse.up({ button });
          } else if (g.move) {
            for (const to of g.move) await page.mouse.move(...to, { steps: 3 });
            await h.settle(page);
            await expectAt('a move without a press');
          } else {
            for (const name of g.keys) {
              await page.keyboard.press(name);
              const [dx, dy] = keyPan[name];
              at = [h.panClamp(at[0] + dx, 640, entry.width), h.panClamp(at[1] + dy, 480, entry.height)];
            }
            await h.settle(page);
            await expectAt(g.keys.join(' '));
            assert.equal(await h.text(page, '#counter'), `${n} / ${catalogue.count}`, 'no paging in zoom');
          }
        });
      }
      await page.keyboard.press('Escape');
      await expectNormalView(page, n);
      await enterZoom(page, entry);
      await page.mouse.click(10, 10, { count: 2 });
      await expectNormalView(page, n);
    } finally {
      await visit.close();
    }
  });
}

test('the natural view shows the picture’s own pixels 1:1', async () => {
  // A GIF: its natural picture is a PNG that can be read here.
  const n = types.labels.get('gif-transparent');
  const entry = catalogue.entry(n);
  assert.match(entry.natural, /\.png$/);
  const visit = await h.visit(browser, out);
  try {
    await h.showPicture(visit.page, catalogue, n);
    await enterZoom(visit.page, entry);
    const stage = await h.stageBox(visit.page);
    const shot = await h.screenshot(visit.page, { x: stage.left, y: stage.top, width: entry.width, height: entry.height });
    const natural = h.overWhite(h.readPng(path.join(out, entry.natural)));
    const area = { left: 0, top: 0, right: entry.width, bottom: entry.height };
    assert.equal(h.meanDifference(shot, natural, area), 0);
    assert.ok(h.notWhite(natural, area) > 0, 'the picture is not blank');
  } finally {
    await visit.close();
  }
});
