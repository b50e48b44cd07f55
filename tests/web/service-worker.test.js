// The service worker over a small stand-in build: what a new build does to cached ones.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { repoRoot, startSession, sleep } from './lib/game.js';

const page = `<!doctype html><meta charset="utf-8"><title>build</title>
<link rel="manifest" href="manifest.webmanifest">
<script src="a.js"></script>
<script>
  navigator.serviceWorker.register('sw.js');
  window.loadB = () => fetch('b.txt').then((r) => r.text());
</script>`;

// Writes the stand-in build VERSION into DIR and stamps it; returns the cache name.
function writeBuild(dir, version) {
  fs.writeFileSync(path.join(dir, 'index.html'), page);
  fs.writeFileSync(path.join(dir, 'a.js'), `window.buildA = '${version}';\n`);
  fs.writeFileSync(path.join(dir, 'b.txt'), version);
  return stamp(dir);
}

// The build folder also holds what the build leaves beside the site; none of it is cached.
const site = [
  'a.js', 'b.txt', 'icons/icon-192.png', 'icons/icon-512.png', 'icons/icon-maskable-192.png',
  'icons/icon-maskable-512.png', 'index.html', 'manifest.webmanifest',
];

function stamp(dir) {
  fs.mkdirSync(path.join(dir, 'obj'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'obj/game.o'), 'object file');
  fs.writeFileSync(path.join(dir, 'configure.log'), 'log');
  execFileSync('bash', [path.join(repoRoot, 'web/pwa.sh'), dir], { stdio: 'pipe' });
  const sw = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const files = JSON.parse(/files: (\[.*?\])/.exec(sw)[1]);
  assert.deepEqual([...files].sort(), site);
  return `roadcrew-${/version: '([0-9a-f]+)'/.exec(sw)[1]}`;
}

const cacheNames = "caches.keys().then((k) => k.filter((n) => n !== 'roadcrew-meta').sort())";
const controlled = 'navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)';

// The stand-in build v1 in a temp folder, visited once: its service worker is in charge.
async function firstVisit(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'roadcrew-sw-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const v1 = writeBuild(dir, 'v1');
  const s = await startSession({ dir });
  t.after(() => s.close());
  await s.page.goto(s.url());
  await s.page.waitFor(controlled, { timeout: 20000, what: 'the service worker in charge' });
  return { dir, v1, s, page: s.page };
}

test('a new build takes over on the next visit; an open page keeps reading its own; offline it still loads', { timeout: 90000 }, async (t) => {
  const { dir, v1, s, page } = await firstVisit(t);
  assert.deepEqual(await page.evaluate(cacheNames), [v1]);

  const v2 = writeBuild(dir, 'v2');
  assert.notEqual(v2, v1);
  await page.evaluate('navigator.serviceWorker.getRegistration().then((r) => r.update()).then(() => true)');
  await page.waitFor(`${cacheNames}.then((k) => k.includes('${v2}'))`, { what: 'the new build cached' });
  await page.waitFor("navigator.serviceWorker.getRegistration().then((r) => !r.installing && !r.waiting)", { what: 'the new worker active' });
  // This page started on v1: its later requests still get v1's files.
  assert.equal(await page.evaluate('window.buildA'), 'v1');
  assert.equal(await page.evaluate('loadB()'), 'v1');

  await page.reload();
  assert.equal(await page.evaluate('window.buildA'), 'v2');
  assert.equal(await page.evaluate('loadB()'), 'v2');
  await page.waitFor(`${cacheNames}.then((k) => JSON.stringify(k) === '${JSON.stringify([v2])}')`, {
    what: 'only the new build left in the cache',
  });

  await s.server.close();
  const served = s.server.requests.length;
  await page.reload();
  assert.equal(await page.evaluate('window.buildA'), 'v2');
  assert.equal(await page.evaluate('loadB()'), 'v2');
  assert.equal(s.server.requests.length, served);
});

test('a new build with a file missing never replaces the cached one', { timeout: 90000 }, async (t) => {
  const { dir, v1, s, page } = await firstVisit(t);

  writeBuild(dir, 'v2');
  fs.rmSync(path.join(dir, 'b.txt')); // listed in the new worker, but the server has no such file
  await page.evaluate('navigator.serviceWorker.getRegistration().then((r) => r.update()).catch(() => {}).then(() => true)');
  await page.waitFor("navigator.serviceWorker.getRegistration().then((r) => !r.installing && !r.waiting)", { what: 'the failed install over' });
  await sleep(200);
  for (let i = 0; i < 2; i++) {
    await page.reload();
    assert.equal(await page.evaluate('window.buildA'), 'v1');
    assert.equal(await page.evaluate('loadB()'), 'v1');
  }
  assert.deepEqual(await page.evaluate(cacheNames), [v1]);
  // The page's own errors here are the failed install's, which is the point of the test.
});
