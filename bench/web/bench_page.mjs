// The web page in Debian's Chromium, each figure against a bare page measured in the same run:
//   paging   a key press after a 0.8 s pause to the next picture on screen, read from the
//            screencast's frames: within one frame (16.7 ms) of a page that swaps two decoded
//            pictures, for a baseline and a progressive 24-megapixel JPEG and a metafile
//   opening  index.html to picture 1 on screen: ≤ 1.2 × a page holding only its preview, and
//            a catalogue of 1,000 pictures ≤ 1.2 × one of 10
//   bytes    the picture files fetched for picture 1 and one step, its neighbours settled:
//            ≤ 2 × picture 1's 2× preview, and no original or natural size among them
// All in the window at 640 × 480, one device pixel per CSS pixel, pages from file://.
// Usage: node bench/web/bench_page.mjs [BUILD] [RUNS]   (BUILD: the release build, default
// build/ beside the sources; RUNS ≥ 5, default 9, opening three times as many). Exits
// non-zero when a target is missed.
// The photos come from ImageMagick's convert, the metafile from the demo catalogue (or the
// public test files, PIXARO_CORPUS_DIR).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  decodePng,
  launch,
  patience,
  readCatalogue,
  ready,
  run,
  scratch,
  waitForPicture,
  windowSize,
} from '../../tests/web/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const build = path.resolve(process.argv[2] ?? path.join(here, '..', '..', 'build'));
const runs = Math.max(5, Math.trunc(Number(process.argv[3] ?? 9)) || 9);

const FrameMs = 1000 / 60;
const OpeningRatio = 1.2;
const BytesRatio = 2;
const PauseMs = 800;
// Opening is over in a few frames, so that where the first lands in its interval weighs more:
// it gets more runs than paging.
const OpeningRounds = 3;
// Long enough for the last frames of a change to arrive.
const SettleMs = 400;
// How long the page must fetch nothing for its neighbours to count as settled.
const QuietMs = 1000;

const exporter = path.join(build, 'web', 'pixaro-web-export');
const fixture = path.join(build, 'tests', 'web', 'web_fixture');
const quietQt = { env: { QT_QPA_PLATFORM: 'offscreen' } };

// Wall-clock milliseconds with a fraction, the clock the screencast stamps its frames with.
const now = () => performance.timeOrigin + performance.now();
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// ---------------------------------------------------------------- content

// A photo-like 6000 × 4000 JPEG: a plasma in the given colours, with grain, so that it
// costs what a camera's picture costs to decode.
async function photo(file, colours, seed, progressive) {
  const args = ['-seed', String(seed), '-size', '600x400', `plasma:${colours}`];
  args.push('-resize', '6000x4000!', '-attenuate', '0.4', '+noise', 'Gaussian', '-quality', '88');
  if (progressive) args.push('-interlace', 'JPEG');
  await run('convert', [...args, file]).catch((error) => {
    throw new Error(`ImageMagick's convert (scripts/deps.sh installs it) failed: ${error.message}`);
  });
}

function metafile() {
  const candidates = [path.join(build, 'demo', 'Bilder', '4.WMF')];
  if (process.env.PIXARO_CORPUS_DIR)
    candidates.push(path.join(process.env.PIXARO_CORPUS_DIR, 'metafile', 'wmf', 'libwmf-Eg.wmf'));
  const found = candidates.find((file) => fs.existsSync(file));
  if (!found) throw new Error(`no metafile: neither ${candidates.join(' nor ')}`);
  return found;
}

async function exportFolder(content) {
  const out = scratch('web', false);
  await run(exporter, [content, out], quietQt);
  return { out, catalogue: readCatalogue(out) };
}

// Neighbours differ at the preview's centre (blue, red, blue, the metafile's house, red), so
// that a frame tells which one it shows. No prize picture: its marquee makes frames of its own.
async function pagingContent(blue) {
  const content = scratch('content-paging');
  const pictures = path.join(content, 'Bilder');
  fs.mkdirSync(pictures);
  fs.copyFileSync(blue, path.join(pictures, '1.JPG'));
  await photo(path.join(pictures, '2.JPG'), 'red-yellow', 2, false);
  await photo(path.join(pictures, '3.JPG'), 'blue-cyan', 3, true);
  fs.copyFileSync(metafile(), path.join(pictures, '4.WMF'));
  fs.copyFileSync(path.join(pictures, '2.JPG'), path.join(pictures, '5.JPG'));
  return content;
}

// N small pictures after picture 1, the same photo in every size of catalogue.
async function sizedContent(count, blue) {
  const content = scratch(`content-${count}`, false);
  await run(fixture, [content, 'large', String(count)], quietQt);
  fs.rmSync(path.join(content, 'Bilder', '1.GIF'));
  fs.copyFileSync(blue, path.join(content, 'Bilder', '1.JPG'));
  return content;
}

// ---------------------------------------------------------------- bare pages

const bareStyle =
  'html,body{margin:0;background:#262626}' +
  '#box{position:absolute;background:#fff;overflow:hidden}' +
  'img{position:absolute}.hidden{visibility:hidden}';

function previewImg(catalogue, n, id, hidden) {
  const entry = catalogue.entry(n);
  const [left, top, right, bottom] = entry.fit;
  const src = (suffix) => `pixaro-web/preview/${n}${suffix}.${entry.preview}`;
  return (
    `<img id="${id}"${hidden ? ' class="hidden"' : ''} alt="" width="${right - left}" ` +
    `height="${bottom - top}" style="left:${left}px;top:${top}px" src="${src('')}" ` +
    `srcset="${src('')} 1x, ${src('@2x')} 2x">`
  );
}

function barePage(catalogue, images, script) {
  const { left, top, width, height } = catalogue.previewBox;
  return (
    `<!DOCTYPE html><html><head><meta charset="utf-8"><style>${bareStyle}</style></head>` +
    `<body><div id="box" style="left:${left}px;top:${top}px;width:${width}px;height:${height}px">` +
    `${images}</div><script>${script}</script></body></html>`
  );
}

// Picture `from` on show and `to` decoded beside it; the key swaps their visibility.
function writeSwapPage(out, catalogue, from, to) {
  const script =
    "const a = document.getElementById('a'), b = document.getElementById('b');" +
    "Promise.all([a.decode(), b.decode()]).then(() => { document.body.dataset.ready = '1'; });" +
    "document.addEventListener('keydown', (event) => { if (event.key !== 'ArrowRight') return;" +
    " a.classList.toggle('hidden'); b.classList.toggle('hidden'); });";
  const file = path.join(out, `bench-swap-${from}-${to}.html`);
  const images = previewImg(catalogue, from, 'a', false) + previewImg(catalogue, to, 'b', true);
  fs.writeFileSync(file, barePage(catalogue, images, script));
  return pathToFileURL(file).href;
}

function writeShowPage(out, catalogue) {
  const file = path.join(out, 'bench-show.html');
  fs.writeFileSync(file, barePage(catalogue, previewImg(catalogue, 1, 'a', false), ''));
  return pathToFileURL(file).href;
}

// A page of the folder that draws nothing, so that the renderer for file:// is up before
// the navigation that is timed, as it is for every page alike.
function writeBlankPage(out) {
  const file = path.join(out, 'bench-blank.html');
  fs.writeFileSync(file, '<!DOCTYPE html><html><body style="background:#262626"></body></html>');
  return pathToFileURL(file).href;
}

// ---------------------------------------------------------------- frames

// Every frame the page's compositor puts out, stamped with its swap time.
async function screencast(page) {
  const session = await page.createCDPSession();
  const frames = [];
  session.on('Page.screencastFrame', ({ data, metadata, sessionId }) => {
    frames.push({ time: metadata.timestamp * 1000, data, metadata, image: null });
    session.send('Page.screencastFrameAck', { sessionId }).catch(() => {});
  });
  await session.send('Page.startScreencast', { format: 'png', everyNthFrame: 1 });
  return frames;
}

// The 9 × 9 CSS pixels around `point` in a frame, or null where the frame does not reach.
function patch(frame, point) {
  frame.image ??= decodePng(Buffer.from(frame.data, 'base64'));
  const { width, height, data } = frame.image;
  const scale = width / frame.metadata.deviceWidth;
  const cx = Math.round(point.x * scale);
  const cy = Math.round((point.y - frame.metadata.offsetTop) * scale);
  const r = Math.round(4 * scale);
  if (cx - r < 0 || cy - r < 0 || cx + r >= width || cy + r >= height) return null;
  const samples = [];
  for (let y = cy - r; y <= cy + r; ++y)
    for (let x = cx - r; x <= cx + r; ++x) {
      const o = (y * width + x) * 4;
      samples.push(data[o], data[o + 1], data[o + 2]);
    }
  return samples;
}

const difference = (a, b) =>
  !a || !b ? Infinity : a.reduce((sum, value, i) => sum + Math.abs(value - b[i]), 0) / a.length;

// The first frame from index `start` on whose centre shows what `final` shows there.
function firstShowing(frames, start, final, point) {
  const wanted = patch(final, point);
  for (let i = start; i < frames.length; ++i)
    if (difference(patch(frames[i], point), wanted) <= 2) return frames[i];
  return null;
}

const centreOf = (page, selector) =>
  page.$eval(selector, (element) => {
    const box = element.getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  });

async function freshPage(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.setDefaultTimeout(patience);
  await page.setViewport(windowSize);
  return { context, page };
}

// ---------------------------------------------------------------- paging

// Presses ArrowRight after the pause and gives the time from the press to the first frame
// that shows the next picture. `shown` waits until the page says it is on show.
async function timedStep(page, frames, point, shown) {
  await sleep(PauseMs);
  const before = frames.at(-1);
  if (!before) throw new Error('the screencast sent no frame');
  const start = frames.length;
  const pressed = now();
  await page.keyboard.down('ArrowRight');
  await page.keyboard.up('ArrowRight');
  await shown();
  await sleep(PauseMs); // the next step's pause, and the frames of this one arrive
  const final = frames.at(-1);
  if (difference(patch(before, point), patch(final, point)) < 30)
    throw new Error('the two pictures do not differ at the preview centre');
  const frame = firstShowing(frames, start, final, point);
  if (!frame) throw new Error('no frame showed the next picture');
  return frame.time - pressed;
}

async function pagingRun(browser, paging, cases, swapPages) {
  const page = {};
  const bare = {};
  {
    const { context, page: tab } = await freshPage(browser);
    const frames = await screencast(tab);
    const index = pathToFileURL(path.join(paging.out, 'index.html')).href;
    await tab.goto(index, { waitUntil: 'load' });
    await ready(tab);
    await waitForPicture(tab, paging.catalogue, 1);
    const point = await centreOf(tab, '#preview');
    // Each case starts from the picture the one before it left on show.
    for (const { name, from } of cases) {
      const counter = await tab.$eval('#counter', (c) => c.textContent.trim());
      if (counter !== `${from} / ${paging.catalogue.count}`)
        throw new Error(`the page shows ${counter}, not picture ${from}, before the step`);
      page[name] = await timedStep(tab, frames, point, () =>
        waitForPicture(tab, paging.catalogue, from + 1),
      );
    }
    await context.close();
  }
  {
    const { context, page: tab } = await freshPage(browser);
    const frames = await screencast(tab);
    for (const { name } of cases) {
      await tab.goto(swapPages[name], { waitUntil: 'load' });
      await tab.waitForFunction(() => document.body.dataset.ready === '1');
      const point = await centreOf(tab, '#box');
      bare[name] = await timedStep(tab, frames, point, () =>
        tab.waitForFunction(() => document.getElementById('a').classList.contains('hidden')),
      );
    }
    await context.close();
  }
  return { page, bare };
}

// ---------------------------------------------------------------- opening

// Navigation start to the first frame that shows picture 1 as it stands once all is settled.
async function openingRun(browser, { url, blank, shown, selector }) {
  const { context, page } = await freshPage(browser);
  const frames = await screencast(page);
  await page.goto(blank, { waitUntil: 'load' });
  const start = frames.length;
  await page.goto(url, { waitUntil: 'load' });
  const origin = await page.evaluate(() => performance.timeOrigin);
  await shown(page);
  await sleep(SettleMs);
  const point = await centreOf(page, selector);
  const frame = firstShowing(frames, start, frames.at(-1), point);
  await context.close();
  if (!frame) throw new Error(`no frame of ${url} showed picture 1`);
  return frame.time - origin;
}

// ---------------------------------------------------------------- bytes

const fileOf = (url) => fileURLToPath(url.split(/[?#]/)[0]);

// Every file the page fetches, with its size, through the page's Network events.
async function fetchedFiles(page) {
  const session = await page.createCDPSession();
  const pending = new Map();
  const files = [];
  let last = now();
  session.on('Network.requestWillBeSent', ({ requestId, request }) => {
    pending.set(requestId, request.url);
    last = now();
  });
  session.on('Network.loadingFinished', ({ requestId, encodedDataLength }) => {
    const url = pending.get(requestId);
    pending.delete(requestId);
    last = now();
    if (!url || url.startsWith('data:')) return;
    // file:// loads may report no length of their own; the file's size is what was read.
    let bytes = encodedDataLength;
    if (!bytes && url.startsWith('file:')) bytes = fs.statSync(fileOf(url)).size;
    files.push({ url, bytes });
  });
  session.on('Network.loadingFailed', ({ requestId }) => {
    pending.delete(requestId);
    last = now();
  });
  await session.send('Network.enable');
  return {
    files,
    // Resolves once nothing has been in flight or begun for QuietMs.
    async quiet() {
      const limit = now() + patience;
      while (pending.size > 0 || now() - last < QuietMs) {
        if (now() > limit)
          throw new Error(`the page kept fetching: ${[...pending.values()].join(', ')}`);
        await sleep(50);
      }
    },
  };
}

async function bytesRun(browser, { out, catalogue }) {
  const { context, page } = await freshPage(browser);
  const network = await fetchedFiles(page);
  await page.goto(pathToFileURL(path.join(out, 'index.html')).href, { waitUntil: 'load' });
  await ready(page);
  await waitForPicture(page, catalogue, 1);
  await network.quiet();
  await page.keyboard.press('ArrowRight');
  await waitForPicture(page, catalogue, 2);
  await network.quiet();
  await context.close();
  const kinds = { preview: 0, original: 0, page: 0 };
  const originals = [];
  for (const { url, bytes } of network.files) {
    const relative = url.startsWith('file:') ? path.relative(out, fileOf(url)) : url;
    if (relative.startsWith('pixaro-web/preview/')) kinds.preview += bytes;
    else if (/^(Bilder|pixaro-web\/(natural|copy))\//.test(relative)) {
      kinds.original += bytes;
      originals.push(relative);
    } else kinds.page += bytes;
  }
  return { ...kinds, originals };
}

// ---------------------------------------------------------------- the run

const blue = path.join(scratch('photo'), 'blue.jpg');
await photo(blue, 'blue-cyan', 1, false);
const paging = await exportFolder(await pagingContent(blue));
const ten = await exportFolder(await sizedContent(10, blue));
const thousand = await exportFolder(await sizedContent(1000, blue));

const cases = [
  { name: 'baseline 24 MP JPEG', from: 1 },
  { name: 'progressive 24 MP JPEG', from: 2 },
  { name: 'metafile', from: 3 },
];
const swapPages = Object.fromEntries(
  cases.map(({ name, from }) => [
    name,
    writeSwapPage(paging.out, paging.catalogue, from, from + 1),
  ]),
);

const pageShown = (catalogue) => async (page) => {
  await ready(page);
  await waitForPicture(page, catalogue, 1);
};
const openings = [
  {
    name: 'bare page',
    url: writeShowPage(ten.out, ten.catalogue),
    blank: writeBlankPage(ten.out),
    shown: (page) => page.waitForFunction(() => document.getElementById('a').complete),
    selector: '#box',
  },
  ...[ten, thousand].map((folder) => ({
    name: `${folder.catalogue.count} pictures`,
    url: pathToFileURL(path.join(folder.out, 'index.html')).href,
    blank: writeBlankPage(folder.out),
    shown: pageShown(folder.catalogue),
    selector: '#preview',
  })),
];

const ms = (values) =>
  `${median(values).toFixed(1)} (${Math.min(...values).toFixed(1)}–` +
  `${Math.max(...values).toFixed(1)})`;
const verdict = (met) => (met ? '' : '  MISSED');

const browser = await launch();
let status = 0;
try {
  const version = (await browser.version()).replace(/^(Headless)?Chrome\//, '');
  const cores = os.availableParallelism?.() ?? os.cpus().length;
  const { width, height, deviceScaleFactor } = windowSize;
  // Other work on the machine shifts frames by whole intervals: say how busy it was.
  const load = os.loadavg()[0].toFixed(1);
  console.log(
    `Chromium ${version}, ${cores} cores (load ${load}), ${width} × ${height} at ` +
      `${deviceScaleFactor} device pixel per CSS pixel`,
  );

  // A first round of each, not counted: the files come into the system's cache.
  await pagingRun(browser, paging, cases, swapPages);
  for (const opening of openings) await openingRun(browser, opening);

  const paged = Object.fromEntries(cases.map(({ name }) => [name, { page: [], bare: [] }]));
  for (let r = 0; r < runs; ++r) {
    const result = await pagingRun(browser, paging, cases, swapPages);
    for (const { name } of cases) {
      paged[name].page.push(result.page[name]);
      paged[name].bare.push(result.bare[name]);
    }
  }
  const opened = Object.fromEntries(openings.map(({ name }) => [name, []]));
  for (let r = 0; r < OpeningRounds * runs; ++r) {
    // Each round begins with another, so that no case always follows the same one.
    for (let i = 0; i < openings.length; ++i) {
      const opening = openings[(r + i) % openings.length];
      opened[opening.name].push(await openingRun(browser, opening));
    }
  }

  console.log(
    `key press after a ${PauseMs / 1000} s pause to the next picture on screen, ` +
      `ms, medians of ${runs} (least–most):`,
  );
  for (const { name } of cases) {
    const { page, bare } = paged[name];
    const late = median(page) - median(bare);
    const met = late <= FrameMs;
    if (!met) status = 1;
    console.log(
      `  ${name.padEnd(23)} page ${ms(page)}, bare swap ${ms(bare)}: ` +
        `${late.toFixed(1)} later (target ≤ ${FrameMs.toFixed(1)})${verdict(met)}`,
    );
  }

  const openingRuns = OpeningRounds * runs;
  console.log(`index.html to picture 1 on screen, ms, medians of ${openingRuns} (least–most):`);
  for (const { name } of openings) console.log(`  ${name.padEnd(13)} ${ms(opened[name])}`);
  const [bare, small, large] = openings.map(({ name }) => median(opened[name]));
  for (const [label, ratio] of [
    [`${openings[1].name} / bare page`, small / bare],
    [`${openings[2].name} / bare page`, large / bare],
    [`${openings[2].name} / ${openings[1].name}`, large / small],
  ]) {
    const met = ratio <= OpeningRatio;
    if (!met) status = 1;
    console.log(
      `  ${label.padEnd(28)} ratio ${ratio.toFixed(2)} (target ≤ ${OpeningRatio})${verdict(met)}`,
    );
  }

  const fetched = [];
  for (let r = 0; r < 3; ++r) fetched.push(await bytesRun(browser, paging));
  const { preview } = paging.catalogue.entry(1);
  const preview2x = fs.statSync(path.join(paging.out, `pixaro-web/preview/1@2x.${preview}`)).size;
  const pictures = median(fetched.map((f) => f.preview + f.original));
  const ratio = pictures / preview2x;
  const originals = [...new Set(fetched.flatMap((f) => f.originals))];
  const met = ratio <= BytesRatio && originals.length === 0;
  if (!met) status = 1;
  const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
  console.log('bytes fetched for picture 1 and one step (medians of 3):');
  console.log(
    `  pictures ${kib(pictures)}, picture 1's 2× preview ${kib(preview2x)}: ` +
      `ratio ${ratio.toFixed(2)} (target ≤ ${BytesRatio})${verdict(met)}`,
  );
  console.log(`  besides: page, scripts, background ${kib(median(fetched.map((f) => f.page)))}`);
  if (originals.length) console.log(`  originals or natural sizes fetched: ${originals.join(' ')}`);
} finally {
  await browser.close();
}
process.exit(status);
