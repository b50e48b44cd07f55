// The game's service worker: keeps every file of one build in a cache named by its version and
// serves the game from it, so the game starts with no network after the first visit.
// A new build is cached whole before it takes over. A page keeps reading the build it started
// with until it is reloaded, so no page ever mixes the files of two builds.
const BUILD = { version: 'unstamped', files: [] }; // stamped by web/pwa.sh
const PREFIX = 'roadcrew-';
const CACHE = PREFIX + BUILD.version;
const META = PREFIX + 'meta';
const META_URL = new URL('meta.json', self.registration.scope).href;

// { current: cache of the last activated build, pins: { clientId: cache } for pages that
// started on an older build and are still open, builds: every cache that was ever current }.
async function readMeta() {
  const r = await (await caches.open(META)).match(META_URL);
  const meta = r ? await r.json() : {};
  return { current: meta.current ?? null, pins: meta.pins ?? {}, builds: meta.builds ?? [] };
}

async function writeMeta(meta) {
  const body = JSON.stringify(meta);
  await (await caches.open(META)).put(META_URL, new Response(body, { headers: { 'Content-Type': 'application/json' } }));
}

// Drops pins of closed pages and the caches of old builds no open page reads. A build that is
// still installing is not among `builds` yet, so its cache is left alone.
async function prune(meta) {
  for (const id of Object.keys(meta.pins)) {
    if (!(await self.clients.get(id))) delete meta.pins[id];
  }
  const keep = new Set([meta.current, ...Object.values(meta.pins)]);
  for (const name of meta.builds.filter((b) => !keep.has(b))) await caches.delete(name);
  meta.builds = meta.builds.filter((b) => keep.has(b));
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // All or nothing: if one file fails, the install fails and the old build stays in charge.
    // 'reload' skips the HTTP cache, so the set is the one on the server now.
    try {
      await cache.addAll(BUILD.files.map((f) => new Request(f, { cache: 'reload' })));
    } catch (e) {
      await caches.delete(CACHE);
      throw e;
    }
    await self.skipWaiting();
  })());
});

const pinned = new Map(); // clientId → cache, the meta's pins while this worker runs
let metaLoaded = null;
let activated;
const activation = new Promise((resolve) => { activated = resolve; });

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const meta = await readMeta();
    if (meta.current && meta.current !== CACHE) {
      // Pages open now started on the build before this one.
      for (const c of await self.clients.matchAll({ type: 'window', includeUncontrolled: true })) {
        meta.pins[c.id] ??= meta.current;
      }
    }
    meta.current = CACHE;
    if (!meta.builds.includes(CACHE)) meta.builds.push(CACHE);
    await prune(meta);
    await writeMeta(meta);
    for (const [id, name] of Object.entries(meta.pins)) pinned.set(id, name);
    metaLoaded = Promise.resolve();
    activated();
    await self.clients.claim();
  })());
});

// Drops what closed pages held, one run at a time. Only the worker in charge writes, so a
// replaced one never undoes its successor's state.
let settling = null;
function settle() {
  settling ??= (async () => {
    const meta = await readMeta();
    if (meta.current !== CACHE) return;
    await prune(meta);
    await writeMeta(meta);
    for (const id of [...pinned.keys()]) if (!(id in meta.pins)) pinned.delete(id);
  })().finally(() => { settling = null; });
  return settling;
}

// A worker started again later reads the pins from the meta cache.
async function cacheFor(clientId) {
  // Requests can reach a worker before its activate event has run; they wait for its pins
  // (not for ever: a worker started again after activating never sees that event).
  if (self.serviceWorker?.state !== 'activated') {
    await Promise.race([activation, new Promise((r) => setTimeout(r, 3000))]);
  }
  metaLoaded ??= readMeta().then((meta) => {
    for (const [id, name] of Object.entries(meta.pins)) pinned.set(id, name);
  });
  await metaLoaded;
  return pinned.get(clientId) ?? CACHE;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  event.respondWith((async () => {
    let name = CACHE;
    let key = request;
    if (request.mode === 'navigate') {
      // Any address of the page, whatever its parameters, is index.html.
      const rel = url.pathname.slice(scope.pathname.length);
      if (rel === '' || rel === 'index.html') key = new URL('index.html', scope).href;
      event.waitUntil(settle());
    } else if (event.clientId) {
      name = await cacheFor(event.clientId);
      // A page reloaded from an old build is gone by the time its successor asks for files.
      if (pinned.size > 0 && !pinned.has(event.clientId)) event.waitUntil(settle());
    }
    const cache = await caches.open(name);
    const hit = await cache.match(key, { ignoreSearch: request.mode === 'navigate' });
    return hit ?? fetch(request);
  })());
});
