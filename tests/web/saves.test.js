// Progress kept by the browser: finish level 1, and level 2 is open after a reload and after
// the browser is started again.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve } from './lib/server.js';
import { launchBrowser } from './lib/browser.js';
import { webDir, requireBuild, trace, waitForTrace, faults } from './lib/game.js';

const unlocked = "(l) => l.kind === 'interactable' && l.object === 'Canvas/Levels/Level2' && l.value === true";

async function levelSelection(page, origin) {
  await page.goto(`${origin}/?scene=LevelSelection&trace=1`);
  await page.waitFor("window.roadcrew && roadcrew.state === 'running' && roadcrew.frames > 30", { timeout: 60000, what: 'level selection running' });
  return trace(page);
}

test('a finished level stays finished across a reload and a browser restart', { timeout: 240000 }, async (t) => {
  requireBuild();
  const server = await serve(webDir); // one origin throughout: the browser keeps data by origin
  t.after(() => server.close());
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'roadcrew-web-profile-'));
  let browser = null;
  t.after(async () => {
    if (browser) await browser.close();
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 3 });
  });

  browser = await launchBrowser({ profile });
  let page = await browser.newPage();

  // A new player: only level 1 is open.
  const fresh = await levelSelection(page, server.origin);
  assert.equal(fresh.filter((l) => l.object === 'Canvas/Levels/Level2' && l.kind === 'interactable' && l.value === true).length, 0);

  // A playbook keeps its progress only in the store it is told to use; the normal one here.
  await page.goto(`${server.origin}/?autoplay=0&trace=1&store=RoadCrew`);
  await page.waitFor("window.roadcrew && roadcrew.state !== 'loading' && roadcrew.state !== 'running'", { timeout: 180000, what: 'level 1 played' });
  assert.equal(await page.evaluate('roadcrew.exitCode'), 0);
  assert.ok((await trace(page)).some((l) => l.kind === 'store' && l.key === 'Level0' && l.value === 1));
  assert.ok(await page.evaluate('roadcrew.storeCommits') >= 1, 'no store write was committed');
  assert.deepEqual(await faults(page), []);

  await levelSelection(page, server.origin);
  await waitForTrace(page, unlocked, { what: 'level 2 open after a reload' });
  assert.deepEqual(await faults(page), []);

  await browser.close();
  browser = null;
  browser = await launchBrowser({ profile });
  page = await browser.newPage();
  await levelSelection(page, server.origin);
  await waitForTrace(page, unlocked, { what: 'level 2 open after the browser started again' });
  assert.deepEqual(await faults(page), []);
  const db = await page.evaluate(`new Promise((resolve) => {
    const open = indexedDB.open('RoadCrew');
    open.onsuccess = () => resolve([...open.result.objectStoreNames]);
    open.onerror = () => resolve(String(open.error));
  })`);
  assert.ok(db.includes('settings'), `IndexedDB "RoadCrew" has no "settings" store: ${JSON.stringify(db)}`);
});
