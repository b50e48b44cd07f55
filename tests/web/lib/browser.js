// Headless chromium driven over the DevTools protocol: one browser per test, in a fresh profile.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import CDP from 'chrome-remote-interface';

export const chromiumPath = process.env.ROADCREW_CHROMIUM || '/usr/bin/chromium';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function readDevToolsPort(profile, child, timeoutMs) {
  const file = path.join(profile, 'DevToolsActivePort');
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (child.exitCode !== null) throw new Error(`chromium exited early (status ${child.exitCode})`);
    try {
      const [port, wsPath] = fs.readFileSync(file, 'utf8').split('\n');
      if (port && wsPath) return { port: Number(port), wsPath };
    } catch {}
    await sleep(50);
  }
  throw new Error(`chromium did not open its DevTools port within ${timeoutMs} ms`);
}

// Starts chromium. Options: width, height (the viewport), args (more switches), profile (a
// profile folder to use and keep, as a browser started again would; else a fresh one that
// close() removes).
export async function launchBrowser({ width = 1280, height = 720, args = [], profile: kept } = {}) {
  if (!fs.existsSync(chromiumPath)) {
    throw new Error(`no chromium at ${chromiumPath} (scripts/setup.sh installs it; ROADCREW_CHROMIUM names another)`);
  }
  const profile = kept ?? fs.mkdtempSync(path.join(os.tmpdir(), 'roadcrew-web-'));
  const removeProfile = () => {
    if (!kept) fs.rmSync(profile, { recursive: true, force: true, maxRetries: 3 });
  };
  const switches = [
    '--headless=new',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-quic',
    '--disable-default-apps',
    '--disable-extensions',
    '--no-first-run',
    '--no-default-browser-check',
    '--mute-audio',
    // WebGL 2 through the software renderer: there is no GPU here.
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    `--window-size=${width},${height}`,
    `--user-data-dir=${profile}`,
    '--remote-debugging-address=127.0.0.1',
    '--remote-debugging-port=0',
    ...args,
    'about:blank',
  ];
  // The sandbox refuses to start as root; a normal user keeps it.
  if (process.getuid && process.getuid() === 0) switches.unshift('--no-sandbox');
  fs.rmSync(path.join(profile, 'DevToolsActivePort'), { force: true }); // a kept profile's old one
  const child = spawn(chromiumPath, switches, { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => {
    if (stderr.length < 20000) stderr += d;
  });
  const kill = () => {
    try {
      child.kill('SIGKILL');
    } catch {}
  };
  process.once('exit', kill);
  let port, wsPath, client;
  try {
    ({ port, wsPath } = await readDevToolsPort(profile, child, 30000));
    client = await CDP({ target: `ws://127.0.0.1:${port}${wsPath}` });
  } catch (e) {
    kill();
    removeProfile();
    throw new Error(`${e.message}\n${stderr.slice(-2000)}`);
  }
  const pages = [];
  return {
    port,
    client,
    profile,
    stderr: () => stderr,
    // A tab whose viewport is exactly width × height CSS pixels, with touch input.
    async newPage() {
      const { targetId } = await client.Target.createTarget({ url: 'about:blank' });
      const page = await openPage(port, targetId);
      await page.client.Emulation.setDeviceMetricsOverride({ width, height, deviceScaleFactor: 1, mobile: false });
      await page.client.Emulation.setTouchEmulationEnabled({ enabled: true, maxTouchPoints: 5 });
      pages.push(page);
      return page;
    },
    async close() {
      for (const p of pages) await p.detach().catch(() => {});
      try {
        await Promise.race([client.Browser.close(), sleep(3000)]);
      } catch {}
      await Promise.race([new Promise((r) => child.once('exit', r)), sleep(3000)]);
      kill();
      process.removeListener('exit', kill);
      await client.close().catch(() => {});
      removeProfile();
    },
  };
}

async function openPage(port, targetId) {
  const client = await CDP({ target: `ws://127.0.0.1:${port}/devtools/page/${targetId}` });
  const { Runtime, Page, Log, Network } = client;
  const problems = []; // script faults and console errors, as text
  const requests = []; // every URL the page asked for, service workers' fetches not included
  Runtime.consoleAPICalled(({ type, args }) => {
    if (type === 'error' || type === 'assert') {
      problems.push(`console.${type}: ${args.map((a) => a.value ?? a.description ?? '').join(' ')}`);
    }
  });
  Runtime.exceptionThrown(({ exceptionDetails: d }) => {
    problems.push(`uncaught: ${d.exception?.description ?? d.text} (${d.url ?? ''}:${d.lineNumber})`);
  });
  Log.entryAdded(({ entry }) => {
    // The browser's own guess at /favicon.ico is not the page's request.
    if (entry.level === 'error' && !(entry.url ?? '').endsWith('/favicon.ico')) problems.push(`log(${entry.source}): ${entry.text} ${entry.url ?? ''}`);
  });
  Network.requestWillBeSent(({ request }) => requests.push(request.url));
  await Promise.all([Runtime.enable(), Page.enable(), Log.enable(), Network.enable()]);

  const evaluate = async (expression) => {
    const r = await Runtime.evaluate({ expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) {
      throw new Error(`${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    }
    return r.result.value;
  };

  return {
    client,
    problems,
    requests,
    evaluate,
    async goto(url) {
      const loaded = Page.loadEventFired();
      const r = await Page.navigate({ url });
      if (r.errorText) throw new Error(`navigating to ${url}: ${r.errorText}`);
      await loaded;
    },
    async reload() {
      const loaded = Page.loadEventFired();
      await Page.reload({ ignoreCache: false });
      await loaded;
    },
    // Polls EXPRESSION until it is truthy; fails after timeoutMs naming WHAT and the page's state.
    async waitFor(expression, { timeout = 30000, what = expression, interval = 100 } = {}) {
      const end = Date.now() + timeout;
      let last;
      for (;;) {
        try {
          last = await evaluate(expression);
          if (last) return last;
        } catch (e) {
          last = e.message;
        }
        if (Date.now() > end) {
          const state = await evaluate(
            'JSON.stringify(window.roadcrew ? {state: roadcrew.state, progress: roadcrew.progress, frames: roadcrew.frames, exitCode: roadcrew.exitCode, errors: roadcrew.errors} : "no window.roadcrew")',
          ).catch((e) => e.message);
          throw new Error(`timed out after ${timeout} ms waiting for ${what} (last: ${JSON.stringify(last)}; page: ${state}; problems: ${JSON.stringify(problems)})`);
        }
        await sleep(interval);
      }
    },
    async screenshot() {
      const { data } = await Page.captureScreenshot({ format: 'png' });
      return Buffer.from(data, 'base64');
    },
    // One touch event; points are {x, y, id} in CSS pixels.
    touch(type, touchPoints) {
      return client.Input.dispatchTouchEvent({ type, touchPoints });
    },
    async detach() {
      await client.close();
    },
  };
}
