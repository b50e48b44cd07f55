// Fingers on the screen: through the menus into level 1, then driving with the touch pads.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startSession, waitForMenu, waitForTrace, trace, faults, sleep } from './lib/game.js';
import { decodePng } from './lib/png.js';

// Places on the 1280×720 screen the test's window has (the canvas fills it at scale 1).
const at = {
  menuPlay: [640, 390],
  garageSelect: [640, 632],
  levelOne: [190, 215],
  levelsPlay: [640, 641],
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

// How far right of the middle the road's dark grey lies in the lower half of the view, as a
// share of the width: the camera rides behind the vehicle, so a turn moves the road sideways.
function roadOffset(png) {
  const img = decodePng(png);
  let sum = 0, n = 0;
  for (let y = Math.floor(img.height * 0.55); y < img.height * 0.8; y += 3) {
    for (let x = 0; x < img.width; x += 3) {
      const [r, g, b] = img.at(x, y);
      if (Math.max(r, g, b) < 90 && Math.max(r, g, b) - Math.min(r, g, b) < 20) {
        sum += x;
        n++;
      }
    }
  }
  return n > 50 ? sum / n / img.width - 0.5 : NaN;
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
  const step = async (button, scene) => {
    await tap(page, button);
    await waitForTrace(page, `(l) => l.kind === 'scene' && l.name === '${scene}'`, { from: mark, what: `loading ${scene} after ${button}` });
    mark = (await trace(page)).length;
    await sleep(500);
  };
  await step('menuPlay', 'Mode');
  await step('garageSelect', 'LevelSelection');
  await tap(page, 'levelOne');
  await sleep(300);
  await step('levelsPlay', 'Game');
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
  const straight = roadOffset(await page.screenshot());

  // A second finger on the left pad while the first still accelerates: the pickup turns left,
  // so the road swings to the right of the view.
  await page.touch('touchStart', [point('accelerate', 1), point('left', 2)]);
  await sleep(1500);
  const shot = await page.screenshot();
  const turned = roadOffset(shot);
  await page.touch('touchEnd', [point('accelerate', 1)]);
  await page.touch('touchEnd', []);
  const file = path.join(os.tmpdir(), 'roadcrew-web-two-fingers.png');
  fs.writeFileSync(file, shot);
  assert.ok(Number.isFinite(straight) && Number.isFinite(turned), `no road in view (${straight}, ${turned}): ${file}`);
  assert.ok(turned - straight > 0.05, `the road did not swing right (${straight.toFixed(3)} → ${turned.toFixed(3)}): ${file}`);

  const lines = await trace(page);
  assert.deepEqual(lines.filter((l) => l.kind === 'fault'), []);
  assert.deepEqual(await faults(page), []);
});
