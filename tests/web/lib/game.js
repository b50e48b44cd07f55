// The browser build under test: where it is, and a page of it opened in a fresh browser.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './server.js';
import { launchBrowser } from './browser.js';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const webDir = path.resolve(process.env.ROADCREW_WEB_DIR || path.join(repoRoot, 'build-web'));

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Fails, naming what to do, when the build folder lacks the page.
export function requireBuild() {
  for (const f of ['index.html', 'roadcrew.js', 'roadcrew.wasm']) {
    if (!fs.existsSync(path.join(webDir, f))) {
      throw new Error(`${path.join(webDir, f)} is missing: build the browser game with scripts/web.sh (or set ROADCREW_WEB_DIR)`);
    }
  }
}

// Starts a server for the build folder (or DIR) and a browser; `close` ends both.
export async function startSession({ dir = webDir, width, height, profile } = {}) {
  if (dir === webDir) requireBuild();
  const server = await serve(dir);
  let browser;
  try {
    browser = await launchBrowser({ width, height, profile });
  } catch (e) {
    await server.close();
    throw e;
  }
  const page = await browser.newPage();
  return {
    server,
    browser,
    page,
    url: (query = '') => `${server.origin}/${query ? `?${query}` : ''}`,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

// Waits until the game has presented the main menu's first frame.
export async function waitForMenu(page, timeout = 60000) {
  await page.waitFor("window.roadcrew && roadcrew.menuShown === true && roadcrew.state === 'running'", {
    timeout,
    what: 'the main menu',
  });
}

// Waits until the game's run has ended, passed or not.
// Options as page.waitFor's (timeout, what, interval).
export async function waitForExit(page, options) {
  await page.waitFor("window.roadcrew && (roadcrew.state === 'exited' || roadcrew.state === 'error')", options);
}

// The page's console lines from now on, as text, in an array that fills as they come.
export function consoleLines(page) {
  const said = [];
  page.client.Runtime.consoleAPICalled(({ args }) => said.push(args.map((a) => a.value ?? '').join(' ')));
  return said;
}

// The trace lines seen so far (the page runs with trace=1), parsed; from the index FROM on.
export async function trace(page, from = 0) {
  const lines = await page.evaluate(`(window.roadcrew && roadcrew.trace || []).slice(${from})`);
  return lines.map((l) => JSON.parse(l));
}

// Waits for a trace line for which MATCH (a JS function source, given the parsed line) is true.
export async function waitForTrace(page, match, { timeout = 30000, what = match, from = 0 } = {}) {
  return page.waitFor(
    `(window.roadcrew && roadcrew.trace || []).slice(${from}).map((l) => JSON.parse(l)).find(${match}) || null`,
    { timeout, what: `a trace line ${what}` },
  );
}

// The game's own errors and the page's script faults and console errors, as one list.
export async function faults(page) {
  const own = await page.evaluate('window.roadcrew ? roadcrew.errors : []').catch((e) => [e.message]);
  return [...own, ...page.problems];
}

// Addresses the page asked for that are not its own files.
export function foreignRequests(page, origin) {
  return page.requests.filter((u) => !u.startsWith(`${origin}/`) && !u.startsWith('data:') && !u.startsWith('blob:') && u !== 'about:blank');
}

// Writes a screenshot to the temp folder, so a failed check can name a picture to look at.
export function keepScreenshot(name, png) {
  const file = path.join(os.tmpdir(), `roadcrew-web-${name}.png`);
  fs.writeFileSync(file, png);
  return file;
}
