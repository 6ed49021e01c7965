// What every web test shares: the content folders and their export, Debian's Chromium driven by
// puppeteer-core, a static web server on 127.0.0.1, the requests a page makes, downloads,
// screenshots as pixels, the program's own drawing and the fit rule to hold the page against.
//
// CTest (tests/web/CMakeLists.txt) tells the paths through the environment:
//   PIXARO_WEB_EXPORT, PIXARO_WEB_FIXTURE, PIXARO_PROGRAM_DRAWING  the three programs
//   PIXARO_SOURCE_DIR, PIXARO_BUILD_DIR, PIXARO_CORPUS_DIR
//   PIXARO_CHROMIUM (optional)  the browser; else the first chromium on PATH
//   PIXARO_WEB_BROWSER=firefox, PIXARO_FIREFOX  Firefox ESR in its place
//   PIXARO_WEB_KEEP=1 (optional) keeps the temporary folders and prints where they are
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import vm from 'node:vm';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));

// A browser step that has not happened by then has failed: these are limits, not waits.
export const patience = 30_000;

export function environment(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the web tests through ctest`);
  return value;
}

// ---------------------------------------------------------------- temporary folders

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pixaro-web-'));
let made = 0;
process.on('exit', () => {
  if (process.env.PIXARO_WEB_KEEP === '1') console.log(`# kept ${work}`);
  else fs.rmSync(work, { recursive: true, force: true });
});

// A new path inside this run's folder; created as a folder unless `create` is false.
export function scratch(name, create = true) {
  const where = path.join(work, `${++made}-${name}`);
  if (create) fs.mkdirSync(where, { recursive: true });
  return where;
}

// ---------------------------------------------------------------- programs

// Runs a program to its end; its output is kept for the message when it fails.
export function run(program, args, { env = {}, allow = [0] } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, {
      env: { ...process.env, ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const out = [];
    const err = [];
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => err.push(d));
    child.on('error', reject);
    child.on('close', (code, signal) => {
      const result = {
        code: code ?? 128,
        stdout: Buffer.concat(out).toString('utf8'),
        stderr: Buffer.concat(err).toString('utf8'),
      };
      if (allow.includes(result.code)) resolve(result);
      else
        reject(
          new Error(
            `${path.basename(program)} ${args.join(' ')} ended with ${signal ?? code}\n` +
              `${result.stdout}${result.stderr}`,
          ),
        );
    });
  });
}

const skipped = 77;

// A content folder written by web_fixture. Its public test files missing, the whole test file
// is skipped (exit 77, CTest's SKIP_RETURN_CODE): call it before any test is declared.
export async function contentFolder(kind, ...args) {
  const dir = scratch(`content-${kind}`, false);
  const result = await run(environment('PIXARO_WEB_FIXTURE'), [dir, kind, ...args.map(String)], {
    allow: [0, skipped],
  });
  if (result.code === skipped) {
    console.log(`# skipped: ${result.stderr.trim()}`);
    process.exit(skipped);
  }
  const labels = new Map();
  for (const line of result.stdout.split('\n')) {
    const [number, label] = line.split('\t');
    if (label) labels.set(label, Number(number));
  }
  return { dir, labels };
}

// The web folder of a content folder, with the catalogue it holds.
export async function exportFolder(content) {
  const out = scratch('web', false);
  await run(environment('PIXARO_WEB_EXPORT'), [content, out]);
  return { out, catalogue: readCatalogue(out) };
}

// The data the page reads, run as the page runs it: catalogue.js and the picture chunks are
// scripts that hand their values to Pixaro.
export function readCatalogue(out) {
  const scripts = path.join(out, 'pixaro-web');
  const chunks = new Map();
  let data;
  const sandbox = {
    Pixaro: {
      // Values made in another realm: plain ones of this realm compare as equal.
      catalogue(value) {
        data = JSON.parse(JSON.stringify(value));
      },
      pictures(k, entries) {
        chunks.set(k, JSON.parse(JSON.stringify(entries)));
      },
    },
  };
  sandbox.window = sandbox;
  sandbox.self = sandbox;
  const load = (file) => {
    vm.runInNewContext(fs.readFileSync(path.join(scripts, file), 'utf8'), sandbox, { filename: file });
  };
  load('catalogue.js');
  if (!data) throw new Error('catalogue.js did not call Pixaro.catalogue');
  chunks.set(0, data.pictures);
  return {
    ...data,
    folder: out,
    // The entry of picture n (1 … count), or the prize's for 0.
    entry(n) {
      if (n === 0) return data.prize;
      const k = Math.floor((n - 1) / data.chunkSize);
      if (!chunks.has(k)) load(`pictures-${k}.js`);
      return chunks.get(k)[(n - 1) % data.chunkSize];
    },
    key: (n) => (n === 0 ? 'prize' : String(n)),
  };
}

// ---------------------------------------------------------------- a static web server

const mimeTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.txt': 'text/plain',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.gif': 'image/gif',
  '.bmp': 'image/bmp',
  '.wmf': 'image/wmf',
  '.emf': 'image/emf',
  '.svg': 'image/svg+xml',
  '.ico': 'image/vnd.microsoft.icon',
  '.zip': 'application/zip',
};

// Serves `root` at http://127.0.0.1:<free port><prefix> as a plain static host does: files
// only, with their types and nosniff, nothing outside `prefix`. `requests` holds every path
// asked for, also those it refused.
export async function serve(root, prefix = '/catalogues/2024/herbst/') {
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push({ method: request.method, url: request.url });
    const refuse = (status) => {
      response.writeHead(status, { 'content-type': 'text/plain' });
      response.end(String(status));
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return refuse(405);
    const { pathname } = new URL(request.url, 'http://127.0.0.1');
    if (!pathname.startsWith(prefix)) return refuse(404);
    let relative;
    try {
      relative = decodeURIComponent(pathname.slice(prefix.length));
    } catch {
      return refuse(400);
    }
    const file = path.resolve(root, relative || 'index.html');
    if (file !== root && !file.startsWith(root + path.sep)) return refuse(403);
    let stat;
    try {
      stat = fs.statSync(file);
    } catch {
      return refuse(404);
    }
    if (stat.isDirectory()) return refuse(404);
    response.writeHead(200, {
      'content-type': mimeTypes[path.extname(file).toLowerCase()] ?? 'application/octet-stream',
      'content-length': stat.size,
      'x-content-type-options': 'nosniff',
      'cache-control': 'no-cache',
    });
    if (request.method === 'HEAD') return response.end();
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}${prefix}`;
  return {
    base,
    requests,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections?.();
        server.close(resolve);
      }),
  };
}

// ---------------------------------------------------------------- the browser

function chromiumPath() {
  if (process.env.PIXARO_CHROMIUM) return process.env.PIXARO_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (scripts/deps.sh installs it) and PIXARO_CHROMIUM unset');
}

// The browser the tests run in: Debian's Chromium, or with PIXARO_WEB_BROWSER=firefox its
// Firefox ESR, driven over WebDriver BiDi.
export const firefox = process.env.PIXARO_WEB_BROWSER === 'firefox';

// Debian's Chromium, headless, with a profile of its own and nothing that talks to the network
// by itself. Its sandbox refuses to run as root, and only then is it turned off.
export async function launch() {
  if (firefox)
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.PIXARO_FIREFOX ?? 'firefox-esr',
      headless: true,
      userDataDir: scratch('profile'),
      protocolTimeout: patience * 2,
    });
  const args = [
    '--headless=new',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-quic',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    pipe: true,
    userDataDir: scratch('profile'),
    args,
    protocolTimeout: patience * 2,
  });
  return browser;
}

export const windowSize = { width: 640, height: 480, deviceScaleFactor: 1 };

// Whether `address` stays inside the exported folder: a file of it, a path under the server's
// prefix, or data the page made itself.
export function staysInside(address, { folder, base }) {
  if (address.startsWith('data:') || address.startsWith('blob:')) return true;
  if (address === 'about:blank') return true;
  if (address.startsWith('file:')) {
    const file = fileURLToPath(address.split('#')[0].split('?')[0]);
    return file === folder || file.startsWith(folder + path.sep);
  }
  return base !== undefined && address.startsWith(base);
}

// One visit of the exported folder `out` in a browser context of its own: by file:// or, with
// `server`, over HTTP. Every request of every page of the context is recorded, as is every
// dialog the page opens (each is dismissed) and every error the page throws; window.print only
// counts its calls, so that a headless browser never waits in it. `setUp(page)` runs before the
// page is opened (stand-ins for the page's clock and the like).
export async function visit(
  browser,
  out,
  { server, viewport = windowSize, touch = false, setUp = async () => {} } = {},
) {
  const context = await browser.createBrowserContext();
  const requests = [];
  const dialogs = [];
  const errors = [];
  const watched = new WeakMap();
  const watch = (page) => {
    if (!page) return null;
    if (!watched.has(page)) watched.set(page, watchNew(page));
    return watched.get(page);
  };
  const watchNew = async (page) => {
    page.setDefaultTimeout(patience);
    page.on('request', (request) => requests.push(request.url()));
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('dialog', (dialog) => {
      dialogs.push({ type: dialog.type(), message: dialog.message() });
      dialog.dismiss().catch(() => {});
    });
    await page.evaluateOnNewDocument(() => {
      window.print = () => {
        window.pixaroPrints = (window.pixaroPrints ?? 0) + 1;
      };
    });
    return page;
  };
  // Pages the page opens itself (the prize text, the order form); not the browser's own
  // chrome:// pages, such as the address bar's popup it makes beside a new tab.
  context.on('targetcreated', async (target) => {
    if (target.type() !== 'page' || target.url().startsWith('chrome://')) return;
    requests.push(target.url());
    await watch(await target.page().catch(() => null));
  });
  const page = await watch(await context.newPage());
  await page.setViewport({ ...viewport, isMobile: touch, hasTouch: touch });
  await setUp(page);
  const address = server ? server.base : pathToFileURL(path.join(out, 'index.html')).href;
  await page.goto(address, { waitUntil: 'load' });
  await ready(page);
  return {
    page,
    context,
    requests,
    dialogs,
    errors,
    address,
    // The requests that left the folder.
    strays: () => requests.filter((a) => !staysInside(a, { folder: out, base: server?.base })),
    close: () => context.close(),
  };
}

// The window is up: the counter reads, the splash has gone.
export async function ready(page) {
  await page.waitForFunction(
    () => {
      const counter = document.querySelector('#counter');
      const splash = document.querySelector('#splash');
      const splashGone = !splash || !splash.checkVisibility();
      return counter && /^\d+ \/ \d+$/.test(counter.textContent.trim()) && splashGone;
    },
    { timeout: patience },
  );
}

export const text = (page, selector) =>
  page.$eval(selector, (element) => element.textContent.trim());

// Whether the element is rendered and not made invisible (display, visibility).
export const visible = (page, selector) =>
  page
    .$eval(selector, (element) => element.checkVisibility({ visibilityProperty: true }))
    .catch(() => false);

// Waits for picture n (0: the prize) on show: the counter, and the picture's preview drawn in
// the box (at 1 or 2 device pixels per CSS pixel).
export async function waitForPicture(page, catalogue, n) {
  const entry = catalogue.entry(n);
  const counter = `${n} / ${catalogue.count}`;
  const preview = entry.preview ? `pixaro-web/preview/${catalogue.key(n)}` : null;
  try {
    await page.waitForFunction(
      (counter, preview) => {
        if (document.querySelector('#counter')?.textContent.trim() !== counter) return false;
        if (!preview) return true;
        const shown = document.querySelector('#preview img.shown');
        if (!shown || !shown.complete || shown.naturalWidth === 0) return false;
        const src = decodeURI(shown.currentSrc);
        return src.includes(`${preview}.`) || src.includes(`${preview}@2x.`);
      },
      { timeout: patience },
      counter,
      preview,
    );
  } catch (error) {
    const seen = await page.evaluate(() => ({
      counter: document.querySelector('#counter')?.textContent,
      shown: document.querySelector('#preview img.shown')?.currentSrc,
    }));
    throw new Error(`picture ${n} did not come (${JSON.stringify(seen)}): ${error.message}`);
  }
}

// Waits until the message box is open and gives its text.
export async function messageText(page) {
  await page.waitForFunction(() => document.querySelector('#message')?.open === true, {
    timeout: patience,
  });
  return text(page, '#message');
}

// Closes the message box with its own button, as a user does.
export async function closeMessage(page) {
  await page.click('#message button');
  await page.waitForFunction(() => !document.querySelector('#message').open, { timeout: patience });
}

// The element's box relative to the window (#stage), in window pixels.
export async function boxInWindow(page, selector) {
  return page.evaluate((selector) => {
    const stage = document.querySelector('#stage').getBoundingClientRect();
    const box = document.querySelector(selector).getBoundingClientRect();
    const scale = stage.width / 640;
    const window = (v) => Math.round((v / scale) * 100) / 100;
    return {
      left: window(box.left - stage.left),
      top: window(box.top - stage.top),
      width: window(box.width),
      height: window(box.height),
    };
  }, selector);
}

// ---------------------------------------------------------------- downloads

// Downloads of one browser context land in a folder of their own; `expect(action)` runs the
// action and gives the download it started, once complete.
export async function downloads(browser, context) {
  const folder = scratch('downloads');
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', {
    behavior: 'allowAndName',
    downloadPath: folder,
    browserContextId: context.id,
    eventsEnabled: true,
  });
  const begun = new Map();
  const waiting = [];
  session.on('Browser.downloadWillBegin', (event) => {
    begun.set(event.guid, event);
  });
  session.on('Browser.downloadProgress', (event) => {
    if (event.state !== 'completed' && event.state !== 'canceled') return;
    const started = begun.get(event.guid);
    for (const resolve of waiting.splice(0)) resolve({ ...started, state: event.state });
  });
  return {
    async expect(action) {
      const finished = new Promise((resolve, reject) => {
        waiting.push(resolve);
        setTimeout(() => reject(new Error('no download completed')), patience).unref();
      });
      await action();
      const download = await finished;
      if (download.state !== 'completed') throw new Error(`download ${download.state}`);
      return {
        name: download.suggestedFilename,
        url: download.url,
        bytes: fs.readFileSync(path.join(folder, download.guid)),
      };
    },
    // How many downloads have begun so far.
    begun: () => begun.size,
    close: () => session.detach(),
  };
}

// ---------------------------------------------------------------- pixels

// A PNG's pixels as RGBA, 8 bits a sample: Chromium's screenshots, the program's drawings and
// pdftoppm's pages are all non-interlaced PNGs of 8 or 16 bits (or palettes).
export function decodePng(buffer) {
  const signature = '89504e470d0a1a0a';
  if (buffer.subarray(0, 8).toString('hex') !== signature) throw new Error('not a PNG');
  let width, height, depth, type, interlace;
  let palette = null;
  let alphas = null;
  const idat = [];
  for (let at = 8; at < buffer.length; ) {
    const length = buffer.readUInt32BE(at);
    const name = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (name === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      [depth, type] = [body[8], body[9]];
      interlace = body[12];
    } else if (name === 'PLTE') palette = body;
    else if (name === 'tRNS') alphas = body;
    else if (name === 'IDAT') idat.push(body);
    else if (name === 'IEND') break;
    at += 12 + length;
  }
  if (interlace) throw new Error('interlaced PNG');
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  const bitsPerPixel = channels * depth;
  const stride = Math.ceil((width * bitsPerPixel) / 8);
  const step = Math.max(1, bitsPerPixel / 8);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let x = 0; x < stride; ++x) {
      const a = x >= step ? out[x - step] : 0;
      const b = up[x];
      const c = x >= step ? up[x - step] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[x] = (line[x] + predicted) & 0xff;
    }
  }
  const data = new Uint8Array(width * height * 4);
  const sample = (row, index) => {
    if (depth === 8) return row[index];
    if (depth === 16) return row[index * 2];
    const bit = index * depth;
    return (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
  };
  const scale = depth < 8 ? 255 / ((1 << depth) - 1) : 1;
  for (let y = 0; y < height; ++y) {
    const row = rows.subarray(y * stride, (y + 1) * stride);
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4;
      const s = (c) => sample(row, x * channels + c);
      if (type === 3) {
        const i = sample(row, x);
        data.set([palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2], alphas?.[i] ?? 255], o);
      } else if (type === 0 || type === 4) {
        const g = Math.round(s(0) * scale);
        data.set([g, g, g, type === 4 ? s(1) : 255], o);
      } else {
        data.set([s(0), s(1), s(2), type === 6 ? s(3) : 255], o);
      }
    }
  }
  return { width, height, data };
}

export function readPng(file) {
  return decodePng(fs.readFileSync(file));
}

// A part of a picture: {left, top, width, height} in its pixels.
export function crop(image, { left, top, width, height }) {
  const data = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const from = ((top + y) * image.width + left) * 4;
    data.set(image.data.subarray(from, from + width * 4), y * width * 4);
  }
  return { width, height, data };
}

// The PNG screenshot of a part of the page, in CSS pixels, as RGBA.
export async function screenshot(page, clip) {
  return decodePng(Buffer.from(await page.screenshot({ type: 'png', clip })));
}

// Pixels of `area` ({left, top, right, bottom}) of `image` that are not white, and the
// mean difference per channel between two pictures over that area.
export function notWhite(image, area) {
  let count = 0;
  forEachPixel(area, (x, y) => {
    const o = (y * image.width + x) * 4;
    if (image.data[o] !== 255 || image.data[o + 1] !== 255 || image.data[o + 2] !== 255) ++count;
  });
  return count;
}

export function meanDifference(a, b, area) {
  let sum = 0;
  let samples = 0;
  forEachPixel(area, (x, y) => {
    const oa = (y * a.width + x) * 4;
    const ob = (y * b.width + x) * 4;
    for (let c = 0; c < 3; ++c) sum += Math.abs(a.data[oa + c] - b.data[ob + c]);
    samples += 3;
  });
  return samples ? sum / samples : 0;
}

function forEachPixel({ left, top, right, bottom }, visit) {
  for (let y = top; y < bottom; ++y) for (let x = left; x < right; ++x) visit(x, y);
}

// The box minus the rectangle inside it, as up to four areas.
export function around(box, inner) {
  return [
    { left: 0, top: 0, right: box.width, bottom: inner.top },
    { left: 0, top: inner.bottom, right: box.width, bottom: box.height },
    { left: 0, top: inner.top, right: inner.left, bottom: inner.bottom },
    { left: inner.right, top: inner.top, right: box.width, bottom: inner.bottom },
  ].filter((a) => a.right > a.left && a.bottom > a.top);
}

// The one-pixel rows and columns just inside the rectangle's four edges.
export function edges(r) {
  return [
    { left: r.left, top: r.top, right: r.right, bottom: r.top + 1 },
    { left: r.left, top: r.bottom - 1, right: r.right, bottom: r.bottom },
    { left: r.left, top: r.top, right: r.left + 1, bottom: r.bottom },
    { left: r.right - 1, top: r.top, right: r.right, bottom: r.bottom },
  ];
}

// ---------------------------------------------------------------- the program

// The program's window (640 × 480) as it shows picture n of `content`, and the messages it
// showed on the way ({caption, text}).
export async function programDrawing(content, n) {
  const file = path.join(scratch('drawing'), `${n}.png`);
  const { stdout } = await run(environment('PIXARO_PROGRAM_DRAWING'), [content, String(n), file]);
  const messages = stdout
    .split('\n')
    .filter(Boolean)
    .map((line) => {
      const [caption, ...rest] = line.split('\t');
      return { caption, text: rest.join('\t') };
    });
  return { image: readPng(file), messages };
}

// The fit rule in single precision, truncated, centred or at the top-left: where the program
// draws a w × h picture in a box.
export function fitRect(w, h, boxW, boxH, centred) {
  const f = Math.fround;
  let W = f(w);
  let H = f(h);
  const R = f(W / H);
  if (boxW > W && boxH > H) {
    if (W >= H) {
      W = f(boxW);
      H = f(W / R);
    } else {
      H = f(boxH);
      W = f(H * R);
    }
  }
  if (boxW < W) {
    W = f(boxW);
    H = f(W / R);
  }
  if (boxH < H) {
    H = f(boxH);
    W = f(H * R);
  }
  const tw = Math.trunc(W);
  const th = Math.trunc(H);
  const left = centred ? Math.trunc((boxW - tw) / 2) : 0;
  const top = centred ? Math.trunc((boxH - th) / 2) : 0;
  return [left, top, left + tw, top + th];
}

export const asRect = ([left, top, right, bottom]) => ({ left, top, right, bottom });

// axe-core's script, to be evaluated in a page.
export const axeSource = () =>
  fs.readFileSync(path.join(here, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');

// Shows picture n (0: the prize) by clicking its row in the list, once the list has it, and
// waits for it.
export async function showPicture(page, catalogue, n) {
  const row = catalogue.prize ? n : n - 1;
  const option = await page.waitForSelector(`#list option:nth-child(${row + 1})`);
  await option.click();
  await waitForPicture(page, catalogue, n);
}

// The page's window (#stage) in page coordinates.
export const stageBox = (page) =>
  page.$eval('#stage', (stage) => {
    const { left, top, width, height } = stage.getBoundingClientRect();
    return { left: left + scrollX, top: top + scrollY, width, height };
  });

export const previewBox = { left: 276, top: 11, width: 338, height: 456 };

// Double-clicks the preview's middle and waits for the natural view.
export async function enterZoom(page) {
  const { left, top, width, height } = previewBox;
  await page.mouse.click(left + width / 2, top + height / 2, { count: 2 });
  await page.waitForFunction(() => document.body.classList.contains('zoomed'), { timeout: patience });
}

// The program's pan rule on one axis: a picture larger than the window stays between
// limit and 0, a smaller one rests flush with either edge.
export function panClamp(candidate, windowSize, pictureSize) {
  const limit = windowSize - pictureSize;
  if (candidate < limit) return limit;
  if (candidate < 0) return candidate;
  return 0;
}

// How far each arrow key moves the natural view: as a drag would, Left shows more of the
// picture's left side.
export const arrowPans = (step) => ({
  ArrowLeft: [step, 0], ArrowRight: [-step, 0], ArrowUp: [0, step], ArrowDown: [0, -step],
});

// Where the natural view stands in the window, in whole window pixels.
export async function naturalPosition(page) {
  const { left, top } = await boxInWindow(page, '#natural');
  return [Math.round(left), Math.round(top)];
}

// Lets the page handle what was dispatched and draw the result. A page the window opened
// (the prize text) hides the window's tab, and a hidden tab draws no frames: the window's tab
// comes to the front first, as the user's click on it would bring it.
export async function settle(page) {
  await page.bringToFront();
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

// The picture laid on white, as a page or the program shows a transparent picture.
export function overWhite({ width, height, data }) {
  const out = new Uint8Array(data.length);
  for (let o = 0; o < data.length; o += 4) {
    const a = data[o + 3];
    for (let c = 0; c < 3; ++c) out[o + c] = Math.round((data[o + c] * a + 255 * (255 - a)) / 255);
    out[o + 3] = 255;
  }
  return { width, height, data: out };
}

// The pixel size of a PNG or JPEG file, from its header.
export function imageSize(file) {
  const bytes = fs.readFileSync(file);
  if (bytes.readUInt32BE(0) === 0x89504e47) return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
  for (let at = 2; at + 9 < bytes.length; ) {
    if (bytes[at] !== 0xff) throw new Error(`${file}: no JPEG marker at ${at}`);
    const marker = bytes[at + 1];
    if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker))
      return [bytes.readUInt16BE(at + 7), bytes.readUInt16BE(at + 5)];
    at += 2 + bytes.readUInt16BE(at + 2);
  }
  throw new Error(`${file}: no frame header`);
}

// Runs `action` and gives the page it opens for `pixaro-web/<name>` (in a tab of its own or in
// the window's), once loaded.
export async function pageOpenedBy(visit, name, action) {
  const [target] = await Promise.all([
    visit.context.waitForTarget((t) => t.url().includes(`pixaro-web/${name}`), { timeout: patience }),
    action(),
  ]);
  const page = await target.page();
  await page.waitForFunction(() => document.readyState === 'complete', { timeout: patience });
  return page;
}

// ---------------------------------------------------------------- full screen and the show

// Ctrl and a double-click on the preview, and the browser's full screen of the picture.
export async function enterFullScreen(page) {
  const { left, top, width, height } = previewBox;
  await page.keyboard.down('Control');
  await page.mouse.click(left + width / 2, top + height / 2, { count: 2 });
  await page.keyboard.up('Control');
  await inFullScreen(page, true);
}

// Waits for full screen to be on (the browser's too) or off.
export async function inFullScreen(page, on) {
  await page.waitForFunction(
    (on) => {
      const shown = document.body.classList.contains('full-screen');
      const browsers = document.fullscreenElement?.id === 'full-screen';
      return shown === on && browsers === on;
    },
    { timeout: patience },
    on,
  );
}

// What full screen shows: the picture's address, whether it is loaded, the caption, what a
// screen reader hears; null when full screen is off.
export const fullScreenView = (page) =>
  page.evaluate(() => {
    if (!document.body.classList.contains('full-screen')) return null;
    const img = document.querySelector('#full-screen img.shown');
    return {
      src: img ? decodeURI(new URL(img.src).pathname) : null,
      loaded: Boolean(img && img.complete && img.naturalWidth > 0),
      notFound: !document.querySelector('#full-screen-not-found').hidden,
      caption: document.querySelector('#full-screen-caption').textContent,
      announced: document.querySelector('#full-screen-announcement').textContent,
    };
  });

// The page's timers turned by hand: setTimeout and setInterval wait until the test moves the
// clock on by window.pixaroClock.advance(ms), which runs what falls due in the order it does.
// window.pixaroClock.timers() tells what waits: in how many ms, repeating every how many.
export const handClock = (page) =>
  page.evaluateOnNewDocument(() => {
    const timers = new Map();
    let now = 0;
    let lastId = 0;
    const add = (run, ms, repeat, args) => {
      const wait = Math.max(0, Number(ms) || 0);
      timers.set(++lastId, { run, at: now + wait, every: repeat ? Math.max(1, wait) : 0, args });
      return lastId;
    };
    window.setTimeout = (run, ms, ...args) => add(run, ms, false, args);
    window.setInterval = (run, ms, ...args) => add(run, ms, true, args);
    window.clearTimeout = window.clearInterval = (id) => timers.delete(id);
    const nextDue = (end) => {
      let due = null;
      for (const entry of timers) if (entry[1].at <= end && (!due || entry[1].at < due[1].at)) due = entry;
      return due;
    };
    window.pixaroClock = {
      advance(ms) {
        const end = now + ms;
        for (let due; (due = nextDue(end)); ) {
          const [id, timer] = due;
          now = timer.at;
          if (timer.every) timer.at += timer.every;
          else timers.delete(id);
          if (typeof timer.run === 'function') timer.run(...timer.args);
        }
        now = end;
      },
      timers: () => [...timers.values()].map(({ at, every }) => ({ in: at - now, every })),
    };
  });

// A stand-in for the browser's screen wake lock that records what the page asks of it
// (window.pixaroWakeLock: "request screen", "release"); `supported` false: a browser without.
export const recordWakeLock = (page, supported = true) =>
  page.evaluateOnNewDocument((supported) => {
    window.pixaroWakeLock = [];
    const wakeLock = {
      request(type) {
        window.pixaroWakeLock.push(`request ${type}`);
        return Promise.resolve({
          type,
          release() {
            window.pixaroWakeLock.push('release');
            return Promise.resolve();
          },
        });
      },
    };
    Object.defineProperty(Navigator.prototype, 'wakeLock', {
      configurable: true,
      get: () => (supported ? wakeLock : undefined),
    });
  }, supported);

// A finger drawn `dx` CSS pixels across the middle of `selector` in a fifth of a second, held
// still, lifted. Times are the events' own: a finger lifted in motion would fling, and the next
// tap would only stop the fling, as on a phone.
export async function swipe(page, session, selector, dx) {
  const { x, y, width, height } = await page.$eval(selector, (e) => e.getBoundingClientRect().toJSON());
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
