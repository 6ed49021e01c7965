// Copy hands out the original file byte for byte, from a web host and from file://; Print
// prints the picture alone at the top-left of an A4 page, fitted as the program fits it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import * as h from './harness.mjs';

const noPicture = 'Bild konnte nicht gefunden werden!';

const browser = await h.launch();
after(() => browser.close());
const types = await h.contentFolder('types');
const hostile = await h.contentFolder('hostile');
const empty = await h.contentFolder('empty');
const web = await h.exportFolder(types.dir);
const hostileWeb = await h.exportFolder(hostile.dir);
const emptyWeb = await h.exportFolder(empty.dir);
const server = await h.serve(web.out);
after(() => server.close());

const copied = ['jpeg-baseline', 'jpeg-cmyk', 'gif-transparent', 'bmp-4bit-rle', 'wmf', 'emf'];

for (const via of ['http', 'file']) {
  test(`Copy gives the original file over ${via}`, async (t) => {
    const visit = await h.visit(browser, web.out, { server: via === 'http' ? server : undefined });
    const downloads = await h.downloads(browser, visit.context);
    const { page } = visit;
    try {
      for (const label of copied) {
        const n = types.labels.get(label);
        await t.test(`${n}: ${label}`, async () => {
          const entry = web.catalogue.entry(n);
          await h.showPicture(page, web.catalogue, n);
          const download = await downloads.expect(() => page.click('#copy'));
          assert.equal(download.name, entry.name);
          assert.ok(download.bytes.equals(fs.readFileSync(path.join(types.dir, entry.original))));
          // The page stays: nothing navigated away from the window.
          assert.equal(page.url(), visit.address);
          assert.equal(await h.text(page, '#counter'), `${n} / ${web.catalogue.count}`);
        });
      }
    } finally {
      await downloads.close();
      await visit.close();
    }
  });
}

// Nothing on show: an empty catalogue, and a damaged picture, which leaves nothing on show in
// the program either.
const nothingShown = [
  { name: 'in an empty catalogue', web: () => emptyWeb, reach: async () => {} },
  {
    name: 'after a damaged picture',
    web: () => hostileWeb,
    reach: async (page) => {
      await h.waitForPicture(page, hostileWeb.catalogue, 1);
      await page.click('#next');
      assert.ok((await h.messageText(page)).includes(hostileWeb.catalogue.entry(2).error));
      await h.closeMessage(page);
    },
  },
];

for (const { name, web: folder, reach } of nothingShown) {
  test(`with no picture on show (${name}) Copy says so and Print does nothing`, async () => {
    const visit = await h.visit(browser, folder().out);
    const downloads = await h.downloads(browser, visit.context);
    try {
      await reach(visit.page);
      await visit.page.click('#copy');
      assert.ok((await h.messageText(visit.page)).includes(noPicture));
      await h.closeMessage(visit.page);
      await visit.page.click('#print');
      await h.settle(visit.page);
      assert.equal(downloads.begun(), 0);
      assert.equal(await visit.page.evaluate(() => window.pixaroPrints ?? 0), 0);
      assert.equal(await visit.page.$eval('#message', (m) => m.open), false);
    } finally {
      await downloads.close();
      await visit.close();
    }
  });
}

// pdftoppm's page at 96 dots an inch, one dot a CSS pixel, and the box of what is not white.
async function inkBox(pdf) {
  const png = h.scratch('page', false);
  await h.run('pdftoppm', ['-r', '96', '-png', '-singlefile', pdf, png]);
  const image = h.readPng(`${png}.png`);
  let [left, top, right, bottom] = [image.width, image.height, 0, 0];
  for (let y = 0; y < image.height; ++y)
    for (let x = 0; x < image.width; ++x) {
      const o = (y * image.width + x) * 4;
      if (Math.min(image.data[o], image.data[o + 1], image.data[o + 2]) < 240) {
        left = Math.min(left, x);
        top = Math.min(top, y);
        right = Math.max(right, x + 1);
        bottom = Math.max(bottom, y + 1);
      }
    }
  return { left, top, width: right - left, height: bottom - top };
}

const cssPixelsPerMm = 96 / 25.4;

for (const label of ['jpeg-baseline', 'jpeg-progressive', 'jpeg-exif-rotated']) {
  test(`Print puts ${label} alone at the top-left of an A4 page`, async () => {
    const n = types.labels.get(label);
    const entry = web.catalogue.entry(n);
    const [printBox, margin] = [web.catalogue.page, 5 * cssPixelsPerMm];
    assert.deepEqual(entry.print, h.fitRect(entry.width, entry.height, printBox.width, printBox.height, false).slice(2));
    const visit = await h.visit(browser, web.out);
    const { page } = visit;
    try {
      await h.showPicture(page, web.catalogue, n);
      await page.click('#print');
      await page.waitForFunction(() => window.pixaroPrints === 1);
      const pdf = path.join(h.scratch('print'), 'page.pdf');
      await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });

      const info = (await h.run('pdfinfo', [pdf])).stdout;
      assert.match(info, /^Pages:\s+1$/m);
      const [, width, height] = info.match(/^Page size:\s+([\d.]+) x ([\d.]+) pts/m);
      assert.ok(Math.abs(width - 595.28) < 1 && Math.abs(height - 841.89) < 1, `page ${width} × ${height} pt`);
      assert.equal((await h.run('pdftotext', [pdf, '-'])).stdout.trim(), '', 'no text on the page');

      const images = (await h.run('pdfimages', ['-list', pdf])).stdout.trim().split('\n').slice(2);
      assert.equal(images.length, 1, `one picture: ${images.join('; ')}`);
      const pixels = Number(images[0].trim().split(/\s+/)[3]);
      assert.ok(pixels >= Math.min(entry.width, entry.print[0]), `printed from ${pixels} pixels across`);

      // The rasteriser widens a picture to whole dots: each edge within a dot and a half.
      const ink = await inkBox(pdf);
      const near = (a, b) => Math.abs(a - b) <= 1.5;
      const [right, bottom] = [ink.left + ink.width, ink.top + ink.height];
      assert.ok(near(ink.left, margin) && near(ink.top, margin), `at ${ink.left}, ${ink.top}`);
      assert.ok(near(right, margin + entry.print[0]) && near(bottom, margin + entry.print[1]), `to ${right}, ${bottom}`);
    } finally {
      await visit.close();
    }
  });
}
