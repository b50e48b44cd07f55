// The page: loading, the main menu on screen, only its own files, and holding while hidden.
import test from 'node:test';
import assert from 'node:assert/strict';
import { startSession, waitForMenu, faults, foreignRequests, keepScreenshot, sleep } from './lib/game.js';
import { decodePng, regionStats } from './lib/png.js';

test('the loading bar fills, then the main menu shows its title and PLAY button', { timeout: 120000 }, async (t) => {
  const s = await startSession();
  t.after(() => s.close());
  const { page } = s;
  // A slow line, so the loading is long enough to watch the bar move.
  await page.client.Network.emulateNetworkConditions({
    offline: false, latency: 20, downloadThroughput: 4 * 1024 * 1024, uploadThroughput: 1024 * 1024,
  });
  await page.goto(s.url());
  const seen = [];
  for (let i = 0; i < 1200; i++) {
    const r = await page.evaluate('window.roadcrew ? [roadcrew.state, roadcrew.progress, roadcrew.menuShown] : null');
    if (r) seen.push(r);
    if (r && r[2]) break;
    await sleep(50);
  }
  const progress = seen.map((r) => r[1]);
  assert.ok(seen.length > 0, 'window.roadcrew never appeared');
  assert.ok(progress.some((p) => p > 0 && p < 1), `no progress between 0 and 1 was seen: ${JSON.stringify(seen.slice(0, 20))}`);
  for (let i = 1; i < progress.length; i++) {
    assert.ok(progress[i] >= progress[i - 1], `the bar went back from ${progress[i - 1]} to ${progress[i]}`);
  }
  await waitForMenu(page);
  assert.equal(await page.evaluate('roadcrew.progress'), 1);
  assert.equal(await page.evaluate("typeof roadcrew.firstFrameMs === 'number' && roadcrew.firstFrameMs > 0"), true);
  await sleep(500);

  const png = await page.screenshot();
  const img = decodePng(png);
  const where = keepScreenshot('menu', png);
  assert.equal(img.width, 1280, where);
  assert.equal(img.height, 720, where);
  // The whole frame is a picture, not one cleared colour.
  assert.ok(regionStats(img, 0, 0, 1, 1).colours > 40, `the menu looks blank: ${where}`);
  // The title band: yellow letters on a dark band.
  const yellow = (x0, y0, x1, y1) => {
    let n = 0, all = 0;
    for (let y = Math.floor(y0 * 720); y < y1 * 720; y += 2) {
      for (let x = Math.floor(x0 * 1280); x < x1 * 1280; x += 2) {
        const [r, g, b] = img.at(x, y);
        if (r > 200 && g > 140 && g < 215 && b < 90) n++;
        all++;
      }
    }
    return n / all;
  };
  const title = yellow(0.26, 0.18, 0.74, 0.3);
  assert.ok(title > 0.15 && title < 0.7, `no yellow title letters (${title.toFixed(2)}): ${where}`);
  const band = regionStats(img, 0.21, 0.165, 0.25, 0.36);
  assert.ok(band.mean.every((c) => c < 110), `the title band is not dark (${band.mean}): ${where}`);
  // PLAY: a yellow button with dark letters, under the title.
  const play = yellow(0.37, 0.47, 0.63, 0.61);
  assert.ok(play > 0.5, `no yellow PLAY button (${play.toFixed(2)}): ${where}`);
  assert.ok(regionStats(img, 0.44, 0.5, 0.56, 0.58).unlikeShare > 0.1, `the PLAY button has no letters: ${where}`);
  // Sky above the title: blue over red.
  const sky = regionStats(img, 0.02, 0.02, 0.2, 0.1).mean;
  assert.ok(sky[2] > sky[0] + 20, `no sky at the top (${sky}): ${where}`);

  assert.deepEqual(await faults(page), []);
  assert.deepEqual(foreignRequests(page, s.server.origin), []);
});

async function windowOf(s) {
  const { targetInfos } = await s.browser.client.Target.getTargets();
  const target = targetInfos.find((ti) => ti.type === 'page' && ti.url.startsWith(s.server.origin));
  return (await s.browser.client.Browser.getWindowForTarget({ targetId: target.targetId })).windowId;
}

const framesNow = (page) => page.evaluate('roadcrew.frames');

async function assertHolds(page, why) {
  await sleep(200); // a frame already under way may still finish
  const before = await framesNow(page);
  await sleep(1500);
  const after = await framesNow(page);
  assert.equal(after, before, `the game ran ${after - before} frames while ${why}`);
  assert.equal(await page.evaluate('roadcrew.held'), true, `roadcrew.held is not set while ${why}`);
}

async function assertRuns(page, why) {
  const before = await framesNow(page);
  await page.waitFor(`roadcrew.frames > ${before + 10}`, { timeout: 15000, what: `frames again after ${why}` });
  assert.equal(await page.evaluate('roadcrew.held'), false, `roadcrew.held stays set after ${why}`);
}

test('the game holds while the page is hidden or loses focus, and goes on after', { timeout: 120000 }, async (t) => {
  const s = await startSession();
  t.after(() => s.close());
  const { page, browser } = s;
  await page.goto(s.url('level=0&trace=1'));
  await page.waitFor("window.roadcrew && roadcrew.state === 'running' && roadcrew.frames > 20", { timeout: 60000, what: 'the level running' });
  await page.evaluate(`(window.__seen = [], document.addEventListener('visibilitychange', () => __seen.push(document.visibilityState)), true)`);

  const windowId = await windowOf(s);
  await browser.client.Browser.setWindowBounds({ windowId, bounds: { windowState: 'minimized' } });
  await page.waitFor("document.visibilityState === 'hidden'", { what: 'the page hidden' });
  await assertHolds(page, 'hidden');
  await browser.client.Browser.setWindowBounds({ windowId, bounds: { windowState: 'normal' } });
  await page.waitFor("document.visibilityState === 'visible'", { what: 'the page shown' });
  await assertRuns(page, 'the page was shown');
  assert.deepEqual(await page.evaluate('__seen'), ['hidden', 'visible']);

  // Another program in front: the page stays visible and only loses the focus. Headless
  // chromium has no window focus to take away, so the window gets the events it would see.
  await page.evaluate("window.dispatchEvent(new FocusEvent('blur')), true");
  await assertHolds(page, 'without the focus');
  await page.evaluate("window.dispatchEvent(new FocusEvent('focus')), true");
  await assertRuns(page, 'the focus came back');

  assert.deepEqual(await faults(page), []);
});
