// scripts/package-web.sh: a folder the publisher's check finds errors in is not packed unless
// --force is given; the archive holds the whole folder and is the same, byte for byte, from
// one run to the next.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import * as h from './harness.mjs';

const script = path.join(h.environment('PIXARO_SOURCE_DIR'), 'scripts', 'package-web.sh');
const env = { PIXARO_BUILD_DIR: h.environment('PIXARO_BUILD_DIR') };
const types = await h.contentFolder('types');
const hostile = await h.contentFolder('hostile');

const packWeb = (args, extra = {}) =>
  h.run('bash', [script, ...args], { env: { ...env, ...extra }, allow: [0, 1] });

// The names in a ZIP archive's central directory.
function zipNames(archive) {
  const end = archive.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  assert.ok(end >= 0, 'no end of central directory');
  const count = archive.readUInt16LE(end + 10);
  let at = archive.readUInt32LE(end + 16);
  const names = [];
  for (let i = 0; i < count; ++i) {
    assert.equal(archive.readUInt32LE(at), 0x02014b50, 'central directory entry');
    const [nameLength, extra, comment] = [28, 30, 32].map((o) => archive.readUInt16LE(at + o));
    names.push(archive.toString('utf8', at + 46, at + 46 + nameLength));
    at += 46 + nameLength + extra + comment;
  }
  return names;
}

function filesUnder(folder, prefix = '') {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? filesUnder(path.join(folder, e.name), `${prefix}${e.name}/`) : [`${prefix}${e.name}`],
  );
}

test('a folder with errors is not packed, unless forced', async () => {
  const out = path.join(h.scratch('refused'), 'Katalog');
  const refused = await packWeb([out, hostile.dir]);
  assert.equal(refused.code, 1, refused.stdout + refused.stderr);
  assert.match(refused.stdout + refused.stderr, /2\.BMP/, 'the check names the damaged picture');
  assert.equal(fs.existsSync(out), false);
  assert.equal(fs.existsSync(`${out}.zip`), false);

  const forced = await packWeb(['--force', out, hostile.dir]);
  assert.equal(forced.code, 0, forced.stdout + forced.stderr);
  assert.ok(fs.existsSync(path.join(out, 'index.html')));
  assert.ok(fs.existsSync(`${out}.zip`));
});

test('the archive holds the folder and is the same from run to run', async () => {
  const out = path.join(h.scratch('packed'), 'Katalog');
  const first = await packWeb([out, types.dir]);
  assert.equal(first.code, 0, first.stdout + first.stderr);
  const started = Date.now();
  const archive = fs.readFileSync(`${out}.zip`);
  const names = zipNames(archive);
  for (const file of filesUnder(out))
    assert.ok(names.includes(`Katalog/${file}`) || names.includes(file), `${file} is not in the archive`);

  // A ZIP keeps times to two seconds in local time: the second run comes later, in another
  // time zone, under another umask and with the content's files dated otherwise, so that
  // none of these can leak into the archive.
  await new Promise((resolve) => setTimeout(resolve, Math.max(0, started + 2100 - Date.now())));
  const earlier = new Date(Date.UTC(2001, 0, 2, 3, 4, 5));
  for (const file of filesUnder(types.dir)) fs.utimesSync(path.join(types.dir, file), earlier, earlier);
  fs.rmSync(out, { recursive: true });
  fs.rmSync(`${out}.zip`);
  const second = await h.run('bash', ['-c', 'umask 077 && exec bash "$@"', 'bash', script, out, types.dir], {
    env: { ...env, TZ: 'Pacific/Kiritimati' },
  });
  assert.equal(second.code, 0, second.stdout + second.stderr);
  assert.ok(fs.readFileSync(`${out}.zip`).equals(archive), 'the two archives differ');
});
