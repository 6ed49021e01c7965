// The largest catalogue the numbering allows, 65,535 pictures, exports and opens, and pages
// to its last picture.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import * as h from './harness.mjs';

const count = 65535;
const browser = await h.launch();
after(() => browser.close());

test(`a catalogue of ${count} pictures exports and opens`, async () => {
  const content = await h.contentFolder('large', count);
  const { out, catalogue } = await h.exportFolder(content.dir);
  assert.equal(catalogue.count, count);
  const visit = await h.visit(browser, out);
  const { page } = visit;
  try {
    await h.waitForPicture(page, catalogue, 1);
    // The list may fill in steps behind picture 1; it has every row in the end.
    await page.waitForFunction((count) => document.querySelector('#list').options.length === count, { timeout: h.patience }, count);
    assert.equal(await page.$eval('#list', (list) => list.options[list.options.length - 1].textContent), `Bild ${count}`);
    await page.click('#last');
    await h.waitForPicture(page, catalogue, count);
    assert.equal(await h.text(page, '#caption'), `Bilder/${count}.GIF`);
    await page.click('#next');
    await h.settle(page);
    await h.waitForPicture(page, catalogue, count);
    await page.keyboard.press('ArrowLeft');
    await h.waitForPicture(page, catalogue, count - 1);
    await page.click('#first');
    await h.waitForPicture(page, catalogue, 1);
    assert.deepEqual(visit.strays(), []);
  } finally {
    await visit.close();
  }
});
