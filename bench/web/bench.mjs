#!/usr/bin/env node
// The browser build against the native one on this machine, measured in the same run:
//   frame     a level's playbook frame, headless on both sides, over bench_levels' Levels/LevelNN
//             (the engine's frame, warm, over many plays), two ways:
//               warm         the same frame timed inside the wasm, the playbook played --plays
//                            times in one page (plays=N), the first --warmup plays left out (half
//                            of them unless given): V8 compiles the wasm lazily and tiers the hot
//                            functions up as they run, which takes several plays to settle
//               main thread  all of the page's main-thread work (its tasks' thread time in a
//                            DevTools trace) from the first animation frame to the end of a single
//                            play, over its frames: what a player's browser pays, compiling and
//                            the animation frames included
//   start-up  page open → the main menu's first frame (window.roadcrew.firstFrameMs), a first
//             visit and a repeat visit, over bench_render's Startup/RoadcrewMainMenu
//   download  index.html, the page script, the loader, the wasm and the data, gzip-compressed
//   memory    the page's renderer process (resident set), its JS heap and the wasm memory
// Usage: node bench/web/bench.mjs [--levels 0,3,9] [--runs 3] [--plays 12] [--warmup 6] [--web-dir DIR]
//        [--native-dir DIR] [--frame-only]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { serve } from '../../tests/web/lib/server.js';
import { launchBrowser } from '../../tests/web/lib/browser.js';
import { waitForExit } from '../../tests/web/lib/game.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
const webDir = path.resolve(opt('web-dir', process.env.ROADCREW_WEB_DIR || path.join(root, 'build-web')));
const nativeDir = path.resolve(opt('native-dir', path.join(root, 'build')));
const levels = opt('levels', '0,1,2,3,4,5,6,7,8,9,10').split(',').map(Number);
const runs = Number(opt('runs', '3'));
const plays = Number(opt('plays', '12'));
const warmup = Number(opt('warmup', String(Math.floor(plays / 2))));
const frameOnly = args.includes('--frame-only');
if (!(warmup >= 1 && plays > warmup)) throw new Error('--plays must be more than --warmup, and --warmup at least 1');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const pad2 = (n) => String(n).padStart(2, '0');

for (const f of ['index.html', 'roadcrew.js', 'roadcrew.wasm', 'roadcrew.data']) {
  if (!fs.existsSync(path.join(webDir, f))) throw new Error(`${webDir}/${f} is missing: run scripts/web.sh`);
}
const benchLevels = path.join(nativeDir, 'bench/levels/bench_levels');
const benchRender = path.join(nativeDir, 'bench/render/bench_render');
for (const b of [benchLevels, benchRender]) {
  if (!fs.existsSync(b)) throw new Error(`${b} is missing: run scripts/build.sh (or --release)`);
}

// Google Benchmark results by name, in the unit asked for.
function googleBench(cmd, cmdArgs, unit) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'roadcrew-bench-')), 'out.json');
  execFileSync(cmd, [...cmdArgs, `--benchmark_out=${file}`, '--benchmark_out_format=json'], { stdio: ['ignore', 'ignore', 'inherit'] });
  const out = fs.readFileSync(file, 'utf8');
  fs.rmSync(path.dirname(file), { recursive: true, force: true });
  const scale = { ns: 1e-9, us: 1e-6, ms: 1e-3, s: 1 };
  const result = {};
  for (const b of JSON.parse(out).benchmarks) {
    if (b.run_type === 'aggregate' && b.aggregate_name !== 'median') continue;
    result[b.run_name ?? b.name] = (b.real_time * scale[b.time_unit]) / scale[unit];
  }
  return result;
}

function findResult(results, prefix) {
  const k = Object.keys(results).find((n) => n.startsWith(prefix));
  if (!k) throw new Error(`no result ${prefix} in ${Object.keys(results).join(', ')}`);
  return results[k];
}

async function metrics(page) {
  const { metrics: m } = await page.client.Performance.getMetrics();
  return Object.fromEntries(m.map(({ name, value }) => [name, value]));
}

async function rendererRss(browser, page) {
  const { processInfo } = await browser.client.SystemInfo.getProcessInfo();
  const pids = processInfo.filter((p) => p.type === 'renderer').map((p) => p.id);
  // The page's renderer is the one whose resident set is largest: the wasm memory lives there.
  let best = 0;
  for (const pid of pids) {
    try {
      const kb = Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
      best = Math.max(best, kb * 1024);
    } catch {}
  }
  return best;
}

// Plays URL in `page` under DevTools' tracing: the page's main-thread time (thread time of its
// tasks) from the task that runs the first animation frame to the end of the last one, and the
// frames run. A short play runs in a few animation frames, too few to sample between them.
async function mainThreadOfPlay(page, url) {
  const { Tracing } = page.client;
  const events = [];
  Tracing.dataCollected(({ value }) => events.push(...value));
  const complete = new Promise((resolve) => Tracing.tracingComplete(resolve));
  await Tracing.start({ traceConfig: { includedCategories: ['toplevel', 'devtools.timeline'] }, transferMode: 'ReportEvents' });
  await page.goto(url);
  await waitForExit(page, { timeout: 300000, interval: 20 });
  const code = await page.evaluate('roadcrew.exitCode');
  const frames = await page.evaluate('roadcrew.frames');
  await Tracing.end();
  await complete;
  if (code !== 0) throw new Error(`${url}: the playbook ended with ${code}`);
  const rafs = events.filter((e) => e.name === 'FireAnimationFrame' && e.ph === 'X').sort((a, b) => a.ts - b.ts);
  if (!rafs.length) throw new Error(`${url}: no animation frame in the trace`);
  const { pid, tid } = rafs[0];
  const from = rafs[0].ts, to = rafs.at(-1).ts + rafs.at(-1).dur;
  let us = 0, end = -Infinity;
  const tasks = events
    .filter((e) => e.pid === pid && e.tid === tid && e.ph === 'X' && e.name === 'ThreadControllerImpl::RunTask')
    .sort((a, b) => a.ts - b.ts);
  for (const t of tasks) {
    if (t.ts + t.dur < from || t.ts > to || t.ts < end) continue; // outside, or nested in the last one
    end = t.ts + t.dur;
    us += t.tdur ?? t.dur;
  }
  return { us, frames };
}

const mb = (b) => (b / 1e6).toFixed(2);
const server = await serve(webDir);
const lines = [];
const say = (s) => {
  console.log(s);
  lines.push(s);
};

try {
  // --- frame ---
  const filter = `^Levels/Level(${levels.map(pad2).join('|')})/`;
  const native = googleBench(benchLevels, [`--benchmark_filter=${filter}`, '--benchmark_repetitions=3', '--benchmark_report_aggregates_only=true'], 'us');
  const browser = await launchBrowser();
  say('| level | native µs | browser warm µs | ratio | browser first play µs | browser main thread µs | ratio | frames |');
  say('|---|---|---|---|---|---|---|---|');
  const warmRatios = [], mainRatios = [];
  for (const n of levels) {
    const url = `${server.origin}/?scenario=/scenes/playbooks/level${n}.json&store=memory`;
    // Warm: the plays after the warm-up ones in one page, timed inside the wasm.
    const warm = [], first = [];
    for (let r = 0; r < runs; r++) {
      const page = await browser.newPage();
      await page.goto(`${url}&plays=${plays}`);
      await waitForExit(page, { timeout: 600000, interval: 20 });
      const code = await page.evaluate('roadcrew.exitCode');
      if (code !== 0) throw new Error(`level ${n}: the playbook ended with ${code}`);
      const done = await page.evaluate('roadcrew.plays');
      if (done.length !== plays) throw new Error(`level ${n}: ${done.length} of ${plays} plays reported`);
      const later = done.slice(warmup);
      warm.push((later.reduce((a, p) => a + p.ms, 0) * 1000) / later.reduce((a, p) => a + p.frames, 0));
      first.push((done[0].ms * 1000) / done[0].frames);
      await page.client.Page.close();
    }
    // Main thread: one play a page, from its first animation frame on (start-up is not a frame).
    const per = [];
    let frames = 0;
    for (let r = 0; r < runs; r++) {
      const page = await browser.newPage();
      const { us, frames: f } = await mainThreadOfPlay(page, url);
      per.push(us / f);
      frames = f;
      await page.client.Page.close();
    }
    const nat = findResult(native, `Levels/Level${pad2(n)}`);
    const w = median(warm), main = median(per);
    warmRatios.push(w / nat);
    mainRatios.push(main / nat);
    say(`| ${n + 1} | ${nat.toFixed(2)} | ${w.toFixed(2)} | ${(w / nat).toFixed(2)} | ${median(first).toFixed(2)} | ${main.toFixed(2)} | ${(main / nat).toFixed(2)} | ${frames} |`);
  }
  say(`frame ratio, median over the levels: warm ${median(warmRatios).toFixed(2)}, main thread ${median(mainRatios).toFixed(2)}`);
  await browser.close();
  if (!frameOnly) {
    // --- start-up ---
    const start = googleBench('xvfb-run', ['-a', '-s', '-screen 0 1280x720x24', benchRender, '--benchmark_filter=^Startup/RoadcrewMainMenu', '--benchmark_repetitions=3', '--benchmark_report_aggregates_only=true'], 'ms');
    const nativeStart = findResult(start, 'Startup/RoadcrewMainMenu');
    const cold = [], warm = [];
    let memory;
    for (let r = 0; r < runs; r++) {
      const b = await launchBrowser();
      const page = await b.newPage();
      await page.client.Performance.enable({});
      await page.goto(`${server.origin}/`);
      await page.waitFor('window.roadcrew && roadcrew.menuShown', { timeout: 60000, interval: 5 });
      cold.push(await page.evaluate('roadcrew.firstFrameMs'));
      await page.waitFor('navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)', { timeout: 30000 });
      await sleep(500);
      await page.reload();
      await page.waitFor('window.roadcrew && roadcrew.menuShown', { timeout: 60000, interval: 5 });
      warm.push(await page.evaluate('roadcrew.firstFrameMs'));
      if (r === 0) {
        await sleep(2000);
        const m = await metrics(page);
        memory = {
          rss: await rendererRss(b, page),
          jsHeap: m.JSHeapUsedSize,
          wasm: await page.evaluate('window.Module && Module.HEAP8 ? Module.HEAP8.length : 0'),
        };
      }
      await b.close();
    }
    say('');
    say('| start-up | ms | ratio to native |');
    say('|---|---|---|');
    say(`| native: exec → main menu on screen | ${nativeStart.toFixed(0)} | 1 |`);
    say(`| browser, first visit: page open → main menu | ${median(cold).toFixed(0)} | ${(median(cold) / nativeStart).toFixed(2)} |`);
    say(`| browser, next visit (service worker's cache) | ${median(warm).toFixed(0)} | ${(median(warm) / nativeStart).toFixed(2)} |`);

    // --- download ---
    say('');
    say('| file | bytes | gzip -9 |');
    say('|---|---|---|');
    let raw = 0, packed = 0;
    for (const f of ['index.html', 'roadcrew-page.js', 'roadcrew.js', 'roadcrew.wasm', 'roadcrew.data']) {
      const p = path.join(webDir, f);
      if (!fs.existsSync(p)) continue;
      const data = fs.readFileSync(p);
      const gz = zlib.gzipSync(data, { level: 9 }).length;
      raw += data.length;
      packed += gz;
      say(`| ${f} | ${data.length} | ${gz} |`);
    }
    say(`| all | ${raw} (${mb(raw)} MB) | ${packed} (${mb(packed)} MB) |`);

    // --- memory ---
    say('');
    say(`memory at the main menu: renderer resident ${mb(memory.rss)} MB, JS heap ${mb(memory.jsHeap)} MB, wasm memory ${mb(memory.wasm)} MB`);
  }
} finally {
  await server.close();
}
