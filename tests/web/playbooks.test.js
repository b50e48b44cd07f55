// Every level's playbook, played inside the browser by the game's own scenario runner.
import test from 'node:test';
import assert from 'node:assert/strict';
import os from 'node:os';
import { startSession, trace, faults, waitForExit, consoleLines } from './lib/game.js';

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
      await waitForExit(page, { timeout: 280000, what: `the playbook of level index ${n} to end` });
      const lines = await trace(page);
      const state = await page.evaluate('({ state: roadcrew.state, exitCode: roadcrew.exitCode })');
      const tail = lines.slice(-5).map((l) => JSON.stringify(l)).join('\n');
      assert.deepEqual(state, { state: 'exited', exitCode: 0 }, `the playbook failed; last trace lines:\n${tail}`);
      assert.deepEqual(lines.filter((l) => l.kind === 'fault'), []);
      assert.ok(lines.some((l) => l.kind === 'store' && l.key === `Level${n}` && l.value === 1), 'the level was not stored as done');
      assert.deepEqual(await faults(page), []);
    })));
});

// The engine catches a script's fault in the browser too, and the game goes on. Before main()
// the garage's price list is emptied, so choosing the next vehicle faults; the scenario checks
// the fault's trace line and that BACK still leads to the main menu.
test('a script fault is caught in the browser and the game goes on', { timeout: 120000 }, async (t) => {
  const s = await startSession();
  t.after(() => s.close());
  const { page } = s;
  const scenario = {
    steps: [
      { press: 'Canvas/Shop/Right' },
      { expect: { kind: 'fault', script: 'Garage', handler: 'Right' }, within: 0.5 },
      { wait: 0.5 },
      { press: 'Canvas/Shop/Back' },
      { expect: { kind: 'scene', name: 'MainMenu' }, within: 1 },
    ],
  };
  await page.client.Page.addScriptToEvaluateOnNewDocument({
    source: `Object.defineProperty(window, 'Module', { configurable: true, set(m) {
      m.onRuntimeInitialized = () => {
        const mode = FS.readFile('/scenes/Mode.json', { encoding: 'utf8' });
        FS.writeFile('/scenes/Mode.json', mode.replace(/"VehiclePrice": \\[[^\\]]*\\]/, '"VehiclePrice": []'));
        FS.writeFile('/fault.json', ${JSON.stringify(JSON.stringify(scenario))});
      };
      Object.defineProperty(window, 'Module', { value: m, writable: true, configurable: true });
    } });`,
  });
  const said = consoleLines(page);
  await page.goto(s.url('scene=Mode&scenario=/fault.json'));
  await waitForExit(page, { timeout: 100000, what: 'the scenario to end' });
  const state = await page.evaluate('({ state: roadcrew.state, exitCode: roadcrew.exitCode })');
  assert.deepEqual(state, { state: 'exited', exitCode: 0 }, said.join('\n'));
  assert.ok(said.includes('fault in Garage.Right on Garage: VehiclePrice[1] is outside the list of 0 entries'), said.join('\n'));
  assert.deepEqual(await faults(page), []);
});

// plays=N plays a headless run again in the same page, for measuring warm frames: every play
// passes with the same frames, and the game's console lines are all out, in order, by the end.
test('a playbook played three times in one page plays the same each time', { timeout: 180000 }, async (t) => {
  const s = await startSession();
  t.after(() => s.close());
  const { page } = s;
  const said = consoleLines(page);
  await page.goto(s.url('scenario=/scenes/playbooks/level0.json&store=memory&plays=3'));
  await waitForExit(page, { timeout: 150000, what: 'the three plays to end' });
  const run = await page.evaluate('({ state: roadcrew.state, exitCode: roadcrew.exitCode, plays: roadcrew.plays, frames: roadcrew.frames })');
  assert.deepEqual({ state: run.state, exitCode: run.exitCode }, { state: 'exited', exitCode: 0 }, said.join('\n'));
  assert.equal(run.plays.length, 3);
  const frames = run.plays.map((p) => p.frames);
  assert.ok(frames[0] > 100, `a play of ${frames[0]} frames`);
  assert.deepEqual(frames, [frames[0], frames[0], frames[0]]);
  assert.equal(run.frames, 3 * frames[0]);
  assert.ok(run.plays.every((p) => p.ms > 0));
  const passed = said.filter((l) => /^roadcrew: .*level0\.json: passed/.test(l));
  assert.equal(passed.length, 3, said.join('\n'));
  assert.ok(passed.every((l) => l === passed[0]), passed.join('\n'));
  assert.equal(said.at(-1), passed[2], 'a line came after the last play\'s verdict');
  assert.deepEqual(await faults(page), []);
});
