// Every kind of picture the program reads lands in the page's preview box where the program
// draws it, with the program's colours: the page's screenshot at 640 × 480 held against the
// real program's window showing the same folder.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import * as h from './harness.mjs';

const box = h.previewBox;
const whole = { left: 0, top: 0, right: box.width, bottom: box.height };

const types = await h.contentFolder('types');
const web = await h.exportFolder(types.dir);
const browser = await h.launch();
after(() => browser.close());

// The page's picture n against the program's drawing of it.
async function holdAgainstProgram(page, content, catalogue, n) {
  const entry = catalogue.entry(n);
  assert.ok(!entry.error, `picture ${n} failed in the export: ${entry.error}`);
  const [left, top, right, bottom] = h.fitRect(entry.width, entry.height, box.width, box.height, true);
  assert.deepEqual(entry.fit, [left, top, right, bottom], 'the fit rule');
  const drawing = h.programDrawing(content, n);
  drawing.catch(() => {});
  await h.showPicture(page, catalogue, n);
  assert.deepEqual(await h.boxInWindow(page, '#preview'), box);
  const shown = await page.$eval('#preview img.shown', (img) => ({
    src: decodeURI(img.currentSrc),
    width: img.naturalWidth,
    height: img.naturalHeight,
  }));
  assert.ok(shown.src.endsWith(`pixaro-web/preview/${catalogue.key(n)}.${entry.preview}`), shown.src);
  assert.deepEqual([shown.width, shown.height], [right - left, bottom - top], 'shown at the fitted size');
  assert.deepEqual(h.imageSize(path.join(catalogue.folder, `pixaro-web/preview/${catalogue.key(n)}.${entry.preview}`)),
    [right - left, bottom - top], 'the 1x preview’s pixels');

  const stage = await h.stageBox(page);
  const page1x = await h.screenshot(page, {
    x: stage.left + box.left,
    y: stage.top + box.top,
    width: box.width,
    height: box.height,
  });
  const program = h.crop((await drawing).image, box);
  const fit = h.asRect(entry.fit);
  for (const area of h.around(box, fit)) {
    assert.equal(h.notWhite(program, area), 0, `the program draws outside ${JSON.stringify(area)}`);
    assert.equal(h.notWhite(page1x, area), 0, `the page is not white in ${JSON.stringify(area)}`);
  }
  const inside = h.meanDifference(page1x, program, fit);
  if (entry.preview === 'png') {
    assert.equal(inside, 0, 'a PNG preview shows the program’s pixels exactly');
  } else {
    assert.ok(inside <= 3, `mean difference ${inside.toFixed(2)} inside the picture`);
    for (const edge of h.edges(fit)) {
      const d = h.meanDifference(page1x, program, edge);
      assert.ok(d <= 8, `mean difference ${d.toFixed(2)} along ${JSON.stringify(edge)}`);
    }
  }
  assert.ok(h.meanDifference(page1x, program, whole) <= 3);
}

test('each kind of picture lands in the program’s rectangle with its colours', async (t) => {
  const visit = await h.visit(browser, web.out);
  try {
    for (const [label, n] of types.labels) {
      await t.test(`${n}: ${label}`, () => holdAgainstProgram(visit.page, types.dir, web.catalogue, n));
    }
  } finally {
    await visit.close();
  }
});

test('at 2 device pixels per CSS pixel the 2x previews are shown', async () => {
  const visit = await h.visit(browser, web.out, {
    viewport: { ...h.windowSize, deviceScaleFactor: 2 },
  });
  try {
    for (const n of types.labels.values()) {
      const entry = web.catalogue.entry(n);
      await h.showPicture(visit.page, web.catalogue, n);
      const shown = await visit.page.$eval('#preview img.shown', (img) => ({
        src: img.currentSrc,
        width: img.naturalWidth,
        height: img.naturalHeight,
      }));
      const wanted = `pixaro-web/preview/${n}@2x.${entry.preview}`;
      assert.ok(decodeURI(shown.src).endsWith(wanted), `${n}: ${shown.src}`);
      const [left, top, right, bottom] = entry.fit;
      assert.deepEqual([shown.width, shown.height], [right - left, bottom - top], 'shown at the fitted size');
      assert.deepEqual(h.imageSize(path.join(web.out, wanted)), [2 * (right - left), 2 * (bottom - top)]);
    }
  } finally {
    await visit.close();
  }
});

// Peers' public test files, a few of each kind spread over their manifests, shown as the
// program shows them (or failing with the program's message).
const corpus = process.env.PIXARO_CORPUS_DIR;
const corpusThere = corpus && fs.existsSync(corpus);

function corpusPicks() {
  const rows = (kind, good) =>
    fs
      .readFileSync(path.join(corpus, kind, 'MANIFEST.tsv'), 'utf8')
      .split('\n')
      .filter((line) => line && !line.startsWith('#') && !line.startsWith('file\t'))
      .map((line) => line.split('\t'))
      .filter(good)
      .map((fields) => path.join(kind, fields[0]));
  const spread = (list, count) =>
    Array.from({ length: count }, (_, i) => list[Math.floor(((i + 0.5) * list.length) / count)]);
  return [
    ...spread(rows('jpeg', (f) => f[1] === 'good'), 4).map((file) => [file, 'JPG']),
    ...spread(rows('gif', (f) => f[1] === 'good'), 3).map((file) => [file, 'GIF']),
    ...spread(rows('bmp', (f) => f[1] === 'good'), 4).map((file) => [file, 'BMP']),
    ...spread(rows('metafile', (f) => f[5] === 'render'), 3).map((file) => [file, 'WMF']),
  ];
}

test('public test files land as the program draws them', { skip: !corpusThere && 'no public test files' }, async (t) => {
  const content = h.scratch('corpus-content');
  fs.mkdirSync(path.join(content, 'Bilder'));
  const picks = corpusPicks();
  picks.forEach(([file, extension], i) =>
    fs.copyFileSync(path.join(corpus, file), path.join(content, 'Bilder', `${i + 1}.${extension}`)),
  );
  const { out, catalogue } = await h.exportFolder(content);
  assert.equal(catalogue.count, picks.length);
  const visit = await h.visit(browser, out);
  try {
    for (const [i, [file]] of picks.entries()) {
      const n = i + 1;
      await t.test(file, async () => {
        const entry = catalogue.entry(n);
        if (!entry.error) return holdAgainstProgram(visit.page, content, catalogue, n);
        const { messages } = await h.programDrawing(content, n);
        assert.ok(
          messages.some((m) => m.text === entry.error),
          `the page says ${entry.error}, the program ${JSON.stringify(messages)}`,
        );
      });
    }
  } finally {
    await visit.close();
  }
});
