// Nothing the page asks for lies outside its folder, from file:// and from a web host under a
// sub-path; and no original is fetched before the natural view or Copy asks for it.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import * as h from './harness.mjs';

const browser = await h.launch();
after(() => browser.close());
const types = await h.contentFolder('types');
const { out, catalogue } = await h.exportFolder(types.dir);
const server = await h.serve(out);
after(() => server.close());

// What is fetched only on demand: the originals, the natural pictures, Copy's data.
const onDemand = /\/(Bilder|pixaro-web\/natural|pixaro-web\/copy)\//;

for (const via of ['file', 'http']) {
  test(`every request stays inside the folder (${via})`, async () => {
    const visit = await h.visit(browser, out, { server: via === 'http' ? server : undefined });
    const downloads = await h.downloads(browser, visit.context);
    const { page } = visit;
    try {
      await h.waitForPicture(page, catalogue, 1);
      await page.click('#next');
      await h.waitForPicture(page, catalogue, 2);
      assert.deepEqual(visit.requests.filter((a) => onDemand.test(a)), [], 'nothing fetched ahead of need');

      // Every picture, the natural view, Info, Copy, Print, the prize text and the order form.
      for (let n = 3; n <= catalogue.count; ++n) {
        await page.click('#next');
        await h.waitForPicture(page, catalogue, n);
      }
      await page.click('#first');
      await h.waitForPicture(page, catalogue, 1);
      await h.enterZoom(page);
      await page.waitForFunction(() => {
        const natural = document.querySelector('#natural');
        return natural.tagName !== 'IMG' || (natural.complete && natural.naturalWidth > 0);
      });
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !document.body.classList.contains('zoomed'));
      await page.click('#info');
      await h.messageText(page);
      await h.closeMessage(page);
      await downloads.expect(() => page.click('#copy'));
      await page.click('#print');
      await page.waitForFunction(() => window.pixaroPrints === 1);
      await h.pageOpenedBy(visit, 'gewinn.html', async () => (await page.$('#list option:nth-child(1)')).click());
      await h.settle(page);
      await h.pageOpenedBy(visit, 'bestellung.html', () => page.click('#order-form'));

      const natural = catalogue.entry(1).natural;
      assert.ok(visit.requests.some((a) => decodeURI(a).endsWith(natural)), `${natural} was asked for`);
      assert.deepEqual(visit.strays(), []);
      if (via === 'http') {
        const outside = server.requests.filter((r) => !new URL(r.url, server.base).href.startsWith(server.base));
        assert.deepEqual(outside, []);
      }
    } finally {
      await downloads.close();
      await visit.close();
    }
  });
}
