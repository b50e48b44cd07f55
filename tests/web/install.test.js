// Installable and offline: the browser's own reading of the manifest, then a reload with the
// network gone.
import test from 'node:test';
import assert from 'node:assert/strict';
import { startSession, waitForMenu, faults } from './lib/game.js';
import { decodePng } from './lib/png.js';

// A first visit: the main menu on screen and the service worker in charge.
async function firstVisit(t) {
  const s = await startSession();
  t.after(() => s.close());
  await s.page.goto(s.url());
  await waitForMenu(s.page);
  await s.page.waitFor('navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)', { what: 'the service worker in charge' });
  return s;
}

test('the manifest parses without errors and names an installable full-screen landscape game', { timeout: 120000 }, async (t) => {
  const s = await firstVisit(t);
  const { page } = s;

  const manifest = await page.client.Page.getAppManifest({});
  assert.ok(manifest.url.endsWith('/manifest.webmanifest'), `the page links no manifest (${manifest.url})`);
  assert.deepEqual(manifest.errors, []);
  const data = JSON.parse(manifest.data);
  assert.equal(data.name, 'Road Crew');
  assert.equal(data.display, 'fullscreen');
  assert.equal(data.orientation, 'landscape');
  assert.match(data.theme_color, /^#[0-9a-f]{6}$/i);
  assert.match(data.background_color, /^#[0-9a-f]{6}$/i);
  const { installabilityErrors } = await page.client.Page.getInstallabilityErrors();
  assert.deepEqual(installabilityErrors, []);

  // Each icon is a PNG file of the size it claims; 192 and 512 exist plain and maskable.
  const kinds = new Set();
  for (const icon of data.icons) {
    const bytes = await page.evaluate(`fetch(new URL(${JSON.stringify(icon.src)}, ${JSON.stringify(manifest.url)})).then(async (r) => r.ok ? Array.from(new Uint8Array(await r.arrayBuffer())) : r.status)`);
    assert.ok(Array.isArray(bytes), `icon ${icon.src}: HTTP ${bytes}`);
    const img = decodePng(Buffer.from(bytes));
    assert.equal(`${img.width}x${img.height}`, icon.sizes, icon.src);
    kinds.add(`${icon.sizes} ${icon.purpose ?? 'any'}`);
    if (icon.purpose === 'maskable') {
      // A launcher may cut any shape: no transparent corner may show.
      assert.equal(img.at(0, 0)[3], 255, `${icon.src} has a transparent corner`);
    }
  }
  for (const k of ['192x192 any', '512x512 any', '192x192 maskable', '512x512 maskable']) assert.ok(kinds.has(k), `no ${k} icon`);
  assert.deepEqual(await faults(page), []);
});

test('after a first visit the game reaches its main menu with the network gone', { timeout: 120000 }, async (t) => {
  const s = await firstVisit(t);
  const { page } = s;
  await page.waitFor("caches.keys().then((k) => k.some((n) => /^roadcrew-[0-9a-f]{16}$/.test(n)))", { what: 'the build cached' });

  await page.client.Network.emulateNetworkConditions({ offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await s.server.close(); // and nothing left to answer, should a request get past the emulation
  const problemsBefore = page.problems.length;
  await page.reload();
  await waitForMenu(page);
  assert.equal(await page.evaluate('navigator.onLine'), false);
  const own = await page.evaluate('roadcrew.errors');
  assert.deepEqual(own, []);
  // The only failures allowed are the browser's own checks for a newer service worker.
  const other = page.problems.slice(problemsBefore).filter((p) => !/sw\.js/.test(p));
  assert.deepEqual(other, []);
});
