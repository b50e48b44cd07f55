// Every level's playbook, played inside the browser by the game's own scenario runner.
import test from 'node:test';
import assert from 'node:assert/strict';
import os from 'node:os';
import { startSession, trace, faults } from './lib/game.js';

const levels = Array.from({ length: 11 }, (_, i) => i);
// Each level gets its own browser; a few at a time share the cores.
const jobs = Number(process.env.ROADCREW_WEB_JOBS) || Math.max(1, Math.min(4, Math.floor(os.cpus().length / 2)));

test('every level\'s playbook passes in the browser', { concurrency: jobs, timeout: 25 * 60000 }, async (t) => {
  await Promise.all(levels.map((n) =>
    t.test(`level index ${n}`, { timeout: 300000 }, async (tt) => {
      const s = await startSession();
      tt.after(() => s.close());
      const { page } = s;
      await page.goto(s.url(`autoplay=${n}&trace=1`));
      await page.waitFor("window.roadcrew && (roadcrew.state === 'exited' || roadcrew.state === 'error')", {
        timeout: 280000, what: `the playbook of level index ${n} to end`,
      });
      const lines = await trace(page);
      const state = await page.evaluate('({ state: roadcrew.state, exitCode: roadcrew.exitCode })');
      const tail = lines.slice(-5).map((l) => JSON.stringify(l)).join('\n');
      assert.deepEqual(state, { state: 'exited', exitCode: 0 }, `the playbook failed; last trace lines:\n${tail}`);
      assert.deepEqual(lines.filter((l) => l.kind === 'fault'), []);
      assert.ok(lines.some((l) => l.kind === 'store' && l.key === `Level${n}` && l.value === 1), 'the level was not stored as done');
      assert.deepEqual(await faults(page), []);
    })));
});
