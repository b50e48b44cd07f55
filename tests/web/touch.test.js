// Fingers on the screen: through the menus into level 1, then driving with the touch pads.
import test from 'node:test';
import assert from 'node:assert/strict';
import { startSession, waitForMenu, waitForTrace, trace, faults, keepScreenshot, sleep } from './lib/game.js';
import { decodePng } from './lib/png.js';

// Places on the 1280×720 screen the test's window has (the canvas fills it at scale 1).
const at = {
  menuPlay: [640, 390],
  garageSelect: [640, 632],
  levelOne: [190, 215],
  levelsPlay: [640, 641],
  adClose: [980, 132],
  // The driving pads keep to the corners: y is from the top here.
  left: [125, 720 - 125],
  right: [315, 720 - 125],
  accelerate: [1280 - 115, 720 - 150],
};

const point = (name, id) => ({ x: at[name][0], y: at[name][1], id, radiusX: 8, radiusY: 8, force: 1 });

async function tap(page, name) {
  await page.touch('touchStart', [point(name, 1)]);
  await sleep(80);
  await page.touch('touchEnd', []);
}

// The road's dark grey in the band below the horizon, the vehicle and the handbrake pad left out:
// how many pixels, and their mean x as a share of the width. The camera rides behind the
// vehicle, so a turn moves the road sideways, or out of the view.
// Whether the pad NAME is drawn held: the game lights a pad while a finger is on it. Read
// beside the pad's middle, clear of its arrow.
const padSpot = { left: [75, 595], right: [265, 595], accelerate: [1165, 640] };
function held(png, name) {
  const [r, g, b] = decodePng(png).at(...padSpot[name]);
  return (r + g + b) / 3 > 160;
}

function road(png) {
  const img = decodePng(png);
  let sum = 0, count = 0;
  for (let y = Math.floor(img.height * 0.5); y < img.height * 0.7; y += 2) {
    for (let x = 0; x < img.width; x += 2) {
      const fx = x / img.width, fy = y / img.height;
      if (fx > 0.38 && fx < 0.62) continue;
      if (fx > 0.73 && fx < 0.85 && fy > 0.52) continue;
      const [r, g, b] = img.at(x, y);
      if (Math.max(r, g, b) < 95 && Math.max(r, g, b) - Math.min(r, g, b) < 20) {
        sum += fx;
        count++;
      }
    }
  }
  return { count, meanX: count ? sum / count : NaN };
}

test('touch presses PLAY, walks the garage and level selection into level 1, and drives', { timeout: 180000 }, async (t) => {
  const s = await startSession();
  t.after(() => s.close());
  const { page } = s;
  // Real frame times: a finger held for a second drives for a second.
  await page.goto(s.url('trace=1'));
  await waitForMenu(page);
  await sleep(300);

  let mark = (await trace(page)).length;
  // SCENES: the names the next screen may load under (the build list names level selection twice).
  const step = async (button, ...scenes) => {
    await tap(page, button);
    await waitForTrace(page, `(l) => l.kind === 'scene' && ${JSON.stringify(scenes)}.includes(l.name)`, {
      from: mark, what: `loading ${scenes.join(' or ')} after ${button}`,
    });
    mark = (await trace(page)).length;
    await sleep(500);
  };
  await step('menuPlay', 'Mode');
  await step('garageSelect', 'LevelSelection', 'LevelS');
  await tap(page, 'levelOne');
  await sleep(300);
  const beforePlay = mark;
  await step('levelsPlay', 'Game');
  // Starting a level may show the house interstitial first; a player closes it once it offers to.
  if ((await trace(page, beforePlay)).some((l) => l.kind === 'ad' && l.op === 'show_interstitial')) {
    for (let i = 0; ; i++) {
      await tap(page, 'adClose');
      if ((await trace(page, beforePlay)).some((l) => l.kind === 'ad' && l.ad === 'interstitial' && l.op === 'closed')) break;
      assert.ok(i < 40, 'the interstitial never closed');
      await sleep(1000);
    }
  }
  await waitForTrace(page, "(l) => l.kind === 'active' && l.object === 'Level00' && l.value === true", { what: 'level 1 started' });
  await waitForTrace(page, "(l) => l.kind === 'active' && l.object === 'Canvas/Drive' && l.value === true", { timeout: 60000, what: 'the controls handed over' });

  // One finger holds the accelerator: the pickup rolls up the road to the gate, which stops it.
  const start = (await trace(page)).length;
  await page.touch('touchStart', [point('accelerate', 1)]);
  await waitForTrace(page, "(l) => l.kind === 'drag' && l.object === 'Players/Pickup' && l.value >= 100", {
    from: start, timeout: 60000, what: 'the pickup reaching the gate',
  });
  await waitForTrace(page, "(l) => l.kind === 'enabled' && l.object === 'Gate/Arm' && l.value === true", {
    from: start, timeout: 30000, what: 'the gate opening',
  });
  await sleep(500);
  const straightShot = await page.screenshot();
  const straight = road(straightShot);
  const straightFile = keepScreenshot('one-finger', straightShot);
  assert.ok(straight.count > 200 && Math.abs(straight.meanX - 0.5) < 0.08, `the road is not ahead (${JSON.stringify(straight)}): ${straightFile}`);
  assert.deepEqual(['accelerate', 'left'].map((p) => held(straightShot, p)), [true, false], `pads drawn held: ${straightFile}`);

  // A second finger on the left pad while the first still accelerates: the pickup turns left,
  // so the road swings to the right of the view or out of it. Looked at for up to 2 s, however
  // few frames a busy machine draws in that time; driving straight on, the finish is 10 s away.
  await page.touch('touchStart', [point('accelerate', 1), point('left', 2)]);
  const swung = (r) => r.count < straight.count * 0.15 || r.meanX - straight.meanX > 0.05;
  let shot, turned;
  for (const end = Date.now() + 2000; ;) {
    await sleep(250);
    shot = await page.screenshot();
    turned = road(shot);
    if (swung(turned) || Date.now() > end) break;
  }
  await page.touch('touchEnd', []); // both fingers up
  const file = keepScreenshot('two-fingers', shot);
  assert.ok(swung(turned), `the road did not swing right (${JSON.stringify(straight)} → ${JSON.stringify(turned)}): ${straightFile}, ${file}`);
  // Both fingers count at once: the accelerator stays held beside the left pad.
  assert.deepEqual(['accelerate', 'left', 'right'].map((p) => held(shot, p)), [true, true, false], `pads drawn held: ${file}`);

  const lines = await trace(page);
  assert.deepEqual(lines.filter((l) => l.kind === 'fault'), []);
  assert.deepEqual(await faults(page), []);
});
