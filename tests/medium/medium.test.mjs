// scripts/package-medium.sh: the folder, its archive and its disc image. The image, unpacked as
// a recipient's system reads it, keeps the long names (Joliet) and the run bits (Rock Ridge), and
// its web page pages through the content; the archive holds what the folder holds; a content
// folder the check finds errors in is not packed unless forced; two runs give the same bytes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import * as h from '../web/harness.mjs';

const script = path.join(h.environment('PIXARO_SOURCE_DIR'), 'scripts', 'package-medium.sh');
const env = { PIXARO_BUILD_DIR: h.environment('PIXARO_BUILD_DIR') };
const types = await h.contentFolder('types');
const hostile = await h.contentFolder('hostile');
const browser = await h.launch();
after(() => browser.close());

const pack = (args, extra = {}) =>
  h.run('bash', [script, ...args], { env: { ...env, ...extra }, allow: [0, 1] });

// Every path below `folder`, folders too, as "a/b".
function tree(folder, prefix = '') {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((e) => {
    const name = `${prefix}${e.name}`;
    return e.isDirectory() ? [name, ...tree(path.join(folder, e.name), `${name}/`)] : [name];
  });
}
const files = (folder) => tree(folder).filter((p) => !fs.statSync(path.join(folder, p)).isDirectory());

// The image's tree as xorriso reads it: `view` is "norock" for the Joliet names, "ecma119"
// for the plain ISO 9660 ones.
async function imageTree(iso, view) {
  const { stdout } = await h.run('xorriso', ['-read_fs', view, '-indev', iso, '-find', '/']);
  return stdout
    .split('\n')
    .filter((line) => line.startsWith("'/") && line !== "'/'")
    .map((line) => line.slice(2, -1));
}

const sorted = (list) => [...list].sort();

async function volumeId(iso) {
  const { stdout } = await h.run('xorriso', ['-indev', iso, '-pvd_info']);
  return stdout.match(/^Volume Id\s*: (.*)$/m)?.[1].trim();
}

// One medium of the types' content, packed and unpacked once for the tests of it.
const out = path.join(h.scratch('packed'), 'Katalog');
const first = await pack([out, types.dir]);
assert.equal(first.code, 0, first.stdout + first.stderr);
const firstBytes = { zip: fs.readFileSync(`${out}.zip`), iso: fs.readFileSync(`${out}.iso`) };
const unpacked = h.scratch('unpacked', false);
await h.run('xorriso', ['-osirrox', 'on', '-indev', `${out}.iso`, '-extract', '/', unpacked]);
// Unpacked as the image has it, read-only: writable again so that it can be cleaned away.
await h.run('chmod', ['-R', 'u+w', unpacked]);

test('the image keeps the long names and cases in Joliet and the run bit in Rock Ridge', async () => {
  const folder = tree(out);
  assert.ok(folder.includes('Bilder/1.jpg') && folder.includes('pixaro-runtime'), folder.join(' '));
  assert.deepEqual(sorted(await imageTree(`${out}.iso`, 'norock')), sorted(folder));
  // What a reader without Joliet sees: the names shortened and upper case.
  assert.ok(!(await imageTree(`${out}.iso`, 'ecma119')).includes('Bilder/1.jpg'));

  assert.deepEqual(sorted(tree(unpacked)), sorted(folder), 'the unpacked image is the folder');
  for (const name of ['pixaro', 'pixaro.exe', 'index.html', 'LIESMICH.txt']) {
    if (name === 'pixaro.exe' && !fs.existsSync(path.join(out, name))) continue;
    assert.ok(fs.readFileSync(path.join(unpacked, name)).equals(fs.readFileSync(path.join(out, name))), name);
  }
  assert.ok(fs.statSync(path.join(unpacked, 'pixaro')).mode & 0o100, 'pixaro runs');
  assert.equal(await volumeId(`${out}.iso`), 'KATALOG');
  assert.equal(fs.statSync(path.join(unpacked, 'LIESMICH.txt')).mode & 0o111, 0, 'a text does not');
});

test('the medium carries the Windows program or says it does not', () => {
  const readme = fs.readFileSync(path.join(out, 'LIESMICH.txt'), 'utf8');
  const windows = fs.existsSync(path.join(out, 'pixaro.exe'));
  assert.equal(fs.existsSync(path.join(out, 'pixaro-runtime-windows')), windows);
  assert.equal(readme.includes('pixaro.exe'), windows, readme);
  assert.equal(/kein Windows-Programm/.test(readme), !windows, readme);
});

test('the archive holds the files of the folder', async () => {
  const { stdout } = await h.run('python3', [
    '-c',
    'import sys, zipfile; print("\\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))',
    `${out}.zip`,
  ]);
  const names = stdout.split('\n').filter((n) => n && !n.endsWith('/'));
  assert.deepEqual(sorted(names), sorted(files(out).map((f) => `Katalog/${f}`)));
});

test('the unpacked image’s page shows picture 1 and pages to picture 2', async () => {
  const catalogue = h.readCatalogue(unpacked);
  assert.equal(catalogue.count, types.labels.size);
  const visit = await h.visit(browser, unpacked);
  try {
    await h.waitForPicture(visit.page, catalogue, 1);
    await visit.page.click('#next');
    await h.waitForPicture(visit.page, catalogue, 2);
    assert.equal(await h.text(visit.page, '#counter'), `2 / ${types.labels.size}`);
    assert.deepEqual(visit.strays(), [], 'the page stays inside the medium');
  } finally {
    await visit.close();
  }
});

test('a content folder with errors is not packed, unless forced', async () => {
  const refusedOut = path.join(h.scratch('refused'), 'Katalog');
  const refused = await pack([refusedOut, hostile.dir]);
  assert.equal(refused.code, 1, refused.stdout + refused.stderr);
  assert.match(refused.stdout, /2\.BMP/, 'the check’s report names the damaged picture');
  for (const made of ['', '.zip', '.iso']) assert.equal(fs.existsSync(refusedOut + made), false, made);

  // The label given, cut to the 32 upper-case letters, digits and underscores of ISO 9660.
  const forced = await pack(['--force', refusedOut, hostile.dir, '--label', 'Herbst 2024: Katalog fuer alle Kunden']);
  assert.equal(forced.code, 0, forced.stdout + forced.stderr);
  for (const made of ['/index.html', '/pixaro', '/Bilder/2.BMP', '.zip', '.iso'])
    assert.ok(fs.existsSync(refusedOut + made), made);
  assert.equal(await volumeId(`${refusedOut}.iso`), 'HERBST_2024__KATALOG_FUER_ALLE_K');
});

// Later than the first (the tests above take their time), in another time zone, under another
// umask and with the content dated otherwise: none of these may reach the archive or the image.
test('a second run gives the same archive and image, byte for byte', async () => {
  const earlier = new Date(Date.UTC(2001, 0, 2, 3, 4, 5));
  for (const file of files(types.dir)) fs.utimesSync(path.join(types.dir, file), earlier, earlier);
  const again = path.join(h.scratch('again'), 'Katalog');
  const second = await h.run('bash', ['-c', 'umask 077 && exec bash "$@"', 'bash', script, again, types.dir], {
    env: { ...env, TZ: 'Pacific/Kiritimati' },
  });
  assert.equal(second.code, 0, second.stdout + second.stderr);
  assert.ok(fs.readFileSync(`${again}.zip`).equals(firstBytes.zip), 'the two archives differ');
  assert.ok(fs.readFileSync(`${again}.iso`).equals(firstBytes.iso), 'the two images differ');
});
