// Texts from the folder are shown as text, never run as markup; a damaged picture is reported
// with the program's own message, and never shows as a broken image.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import * as h from './harness.mjs';

const browser = await h.launch();
after(() => browser.close());
const hostile = await h.contentFolder('hostile');
const { out, catalogue } = await h.exportFolder(hostile.dir);

// The text as the program reads it: single bytes of Windows-1252, lines as the page shows them.
const folderText = (name) =>
  new TextDecoder('windows-1252').decode(fs.readFileSync(path.join(hostile.dir, name))).replace(/\r\n/g, '\n').trim();

// Each way to a text of the folder: the control that opens it, its page and its file.
const texts = [
  { name: 'the prize text', open: (page) => page.$('#list option:nth-child(1)').then((o) => o.click()), file: 'Gewinn.txt', page: 'gewinn.html' },
  { name: 'the order form', open: (page) => page.click('#order-form'), file: 'BESTLLG.TXT', page: 'bestellung.html' },
];

for (const { name, open, file, page: shownIn } of texts) {
  test(`${name} shows its markup as characters and runs none of it`, async () => {
    const written = folderText(file);
    assert.match(written, /<script>.*<\/script>.*<img [^>]*onerror/s, 'the fixture holds markup');
    const visit = await h.visit(browser, out);
    try {
      const page = await h.pageOpenedBy(visit, shownIn, () => open(visit.page));
      const shown = await page.evaluate(() => ({
        text: document.body.innerText.replace(/\r\n/g, '\n').trim(),
        scripts: [...document.scripts].map((s) => s.textContent).filter((t) => t.includes('alert')),
        images: document.images.length,
        handlers: document.querySelectorAll('[onerror]').length,
      }));
      assert.ok(shown.text.includes(written), `${JSON.stringify(shown.text)} lacks ${JSON.stringify(written)}`);
      assert.deepEqual([shown.scripts, shown.images, shown.handlers], [[], 0, 0]);
      await h.settle(visit.page);
      assert.deepEqual(visit.dialogs, [], 'no dialog opened');
      assert.deepEqual(visit.requests.filter((a) => /\/x$/.test(a)), [], 'the img of the text was not fetched');
    } finally {
      await visit.close();
    }
  });
}

test('a damaged picture shows the program’s message and no broken image', async () => {
  const program = await h.programDrawing(hostile.dir, 2);
  const entry = catalogue.entry(2);
  assert.ok(entry.error, 'the export knows picture 2 fails');
  assert.deepEqual(program.messages.map((m) => m.text), [entry.error], 'the program says the same');
  const visit = await h.visit(browser, out);
  const { page } = visit;
  try {
    await h.waitForPicture(page, catalogue, 1);
    await page.click('#next');
    assert.ok((await h.messageText(page)).includes(entry.error));
    await h.closeMessage(page);
    // As the program leaves it: the new counter, the old caption in white, an empty preview.
    assert.equal(await h.text(page, '#counter'), `2 / ${catalogue.count}`);
    assert.equal(await h.text(page, '#caption'), 'Bilder/1.JPG');
    const broken = await page.$$eval('img', (images) =>
      images.filter((i) => i.checkVisibility() && (!i.complete || i.naturalWidth === 0)).map((i) => i.src),
    );
    assert.deepEqual(broken, []);
    assert.equal(await h.visible(page, '#preview img.shown'), false);
    const stage = await h.stageBox(page);
    const { left, top, width, height } = h.previewBox;
    const shot = await h.screenshot(page, { x: stage.left + left, y: stage.top + top, width, height });
    const difference = h.meanDifference(shot, h.crop(program.image, h.previewBox), { left: 0, top: 0, right: width, bottom: height });
    assert.ok(difference <= 3, `the preview box is ${difference.toFixed(1)} levels off the program’s`);

    // Picture 3 shows; going back tries picture 2 again.
    await page.click('#next');
    await h.waitForPicture(page, catalogue, 3);
    await page.click('#previous');
    assert.ok((await h.messageText(page)).includes(entry.error));
    await h.closeMessage(page);
    assert.deepEqual(visit.dialogs, []);
  } finally {
    await visit.close();
  }
});
