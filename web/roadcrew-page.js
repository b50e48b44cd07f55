// The page around the game: its address parameters become the command line, the saves are read
// from IndexedDB before the game starts, a loading bar covers the download, and window.roadcrew
// tells a player's browser tools (and the tests) how the run goes.
(function () {
  'use strict';

  const params = new URLSearchParams(location.search);
  const rc = (window.roadcrew = {
    state: 'loading',   // 'loading' | 'running' | 'exited' | 'error'
    progress: 0,        // 0..1 while loading
    menuShown: false,   // the first frame of the first scene is on screen
    firstFrameMs: null, // performance.now() then
    frames: 0,
    exitCode: null,
    trace: [],
    plays: [],          // with plays=N: each passed play's { frames, ms } (ms inside the wasm)
    errors: [],
    storeCommits: 0,    // IndexedDB writes committed
    held: false,        // hidden or without focus: no frame runs
  });

  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');

  // ---------------------------------------------------------------- the command line
  // Each option by its name without the dashes; autoplay=N plays level N's playbook.
  const valued = ['scene', 'level', 'fixed-dt', 'ad-latency', 'ad-fill', 'frames', 'seconds', 'scenario'];
  const args = [];
  for (const name of valued) if (params.has(name)) args.push('--' + name, params.get(name));
  if (params.get('headless') === '1') args.push('--headless');
  if (params.has('autoplay')) args.push('--level', params.get('autoplay'), '--autoplay');
  const storeParam = params.get('store');
  if (storeParam === 'memory') args.push('--store', ':memory:');
  else if (storeParam) args.push('--store', storeParam);
  // A playbook plays on a throwaway store unless the address names one, as on the desktop.
  const dbName = storeParam && storeParam !== 'memory' ? storeParam : 'RoadCrew';
  const usesDb = storeParam ? storeParam !== 'memory' : !params.has('autoplay') && !params.has('scenario');
  const wantsTrace = params.get('trace') === '1';
  // A headless run played this many times in one page, to measure frames once the wasm is warm.
  const plays = /^[1-9][0-9]{0,3}$/.test(params.get('plays') || '') ? Number(params.get('plays')) : 1;

  // ---------------------------------------------------------------- what the player sees
  let noticeTimer = 0;
  function notice(text, seconds) {
    const n = $('notice');
    n.textContent = text;
    n.style.display = 'block';
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { n.style.display = 'none'; }, seconds * 1000);
  }

  // The console is slow (most of all with the browser's tools open), so the game's lines reach it
  // after the animation frame that wrote them, in order, and all of them before the run's end shows.
  const unsaid = [];
  function said(line) {
    if (!unsaid.length) setTimeout(sayAll, 0);
    unsaid.push(line);
  }
  function sayAll() {
    for (const line of unsaid.splice(0)) console.log(line);
  }

  function report(text) {
    rc.errors.push(text);
  }

  function fail(text) {
    if (rc.state === 'error') return;
    sayAll();
    report(text);
    rc.state = 'error';
    $('loading').style.display = 'none';
    $('fullscreen').style.display = 'none';
    $('failure-text').textContent = text;
    $('failure').style.display = 'flex';
  }

  // Download (the wasm and the data, byte by byte) fills 90 % of the bar, start-up the rest.
  const loads = {};
  function loaded(name, done, total) {
    loads[name] = { done, total };
    let d = 0, t = 0;
    for (const k in loads) { d += loads[k].done; t += Math.max(loads[k].total, loads[k].done); }
    if (rc.state !== 'loading' || t <= 0) return;
    setProgress(0.9 * d / t, 'Loading… ' + Math.round(d / 1048576 * 10) / 10 + ' of ' + Math.round(t / 1048576 * 10) / 10 + ' MB');
  }
  function setProgress(p, text) {
    rc.progress = Math.max(rc.progress, Math.min(1, p));
    $('fill').style.width = (rc.progress * 100).toFixed(1) + '%';
    if (text) $('status').textContent = text;
  }

  // ---------------------------------------------------------------- saves
  // The database "RoadCrew", object store "settings": key = setting key, value = the integer.
  // Opens at the version it has; one without the object store (made by another page of this
  // site) gets it added by the next version, leaving what it holds alone.
  function openStore(name, version) {
    return new Promise((resolve, reject) => {
      if (!window.indexedDB) { reject(Object.assign(new Error('no IndexedDB'), { name: 'Unavailable' })); return; }
      let req;
      try { req = version ? indexedDB.open(name, version) : indexedDB.open(name); } catch (e) { reject(e); return; }
      req.onupgradeneeded = () => {
        if (!req.result.objectStoreNames.contains('settings')) req.result.createObjectStore('settings');
      };
      req.onerror = () => reject(req.error || new Error('it could not be opened'));
      req.onblocked = () => reject(new Error('another page holds an older version of it'));
      req.onsuccess = () => {
        const db = req.result;
        if (!db.objectStoreNames.contains('settings')) {
          const next = db.version + 1;
          db.close();
          if (version) reject(new Error('it has no object store "settings"'));
          else openStore(name, next).then(resolve, reject);
          return;
        }
        db.onversionchange = () => db.close();
        let tx;
        try { tx = db.transaction('settings', 'readonly'); } catch (e) { reject(e); return; }
        const os = tx.objectStore('settings');
        const keys = os.getAllKeys();
        const values = os.getAll();
        tx.oncomplete = () => {
          const out = {};
          keys.result.forEach((k, i) => { out[String(k)] = values.result[i]; });
          resolve({ db, values: out });
        };
        tx.onerror = tx.onabort = () => reject(tx.error || new Error('it could not be read'));
      };
    });
  }

  let saveTrouble = false;
  function storeOf(name, db, values) {
    return {
      name, ok: true, values,
      put(key, value) {
        let tx;
        try {
          tx = db.transaction('settings', 'readwrite', { durability: 'strict' });
          tx.objectStore('settings').put(value, key);
        } catch (e) { saveFailed(e); return; }
        tx.oncomplete = () => { rc.storeCommits++; };
        tx.onerror = tx.onabort = () => saveFailed(tx.error);
      },
    };
  }
  function saveFailed(e) {
    if (saveTrouble) return;
    saveTrouble = true;
    const text = 'Saving failed (' + (e && e.message || e || 'unknown') + '): progress is kept until the page closes.';
    report(text);
    notice(text, 8);
  }

  // Private windows either have no IndexedDB or refuse to open one.
  function storeUnusable(e) {
    const privateLike = !window.indexedDB || (e && /InvalidStateError|SecurityError|Unavailable/.test(e.name || ''));
    const text = privateLike
      ? 'This window keeps no saves (a private window?): progress lasts until the page closes.'
      : 'Saves could not be opened (' + (e && e.message || e) + '): progress lasts until the page closes; nothing saved was changed.';
    report(text);
    notice(text, 8);
    return { name: dbName, ok: false, why: text };
  }

  const storeReady = usesDb
    ? openStore(dbName).then((s) => storeOf(dbName, s.db, s.values), storeUnusable)
    : Promise.resolve(null);

  // ---------------------------------------------------------------- the game's side
  const Module = (window.Module = {
    arguments: args,
    canvas,
    // The game's log lines are no errors; they go to the console as plain lines.
    print: (line) => said(line),
    printErr: (line) => { said(line); if (/^roadcrew: /.test(line)) lastWords.push(line); },
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) loaded('data', Number(m[1]), Number(m[2]));
    },
    monitorRunDependencies: (left) => {
      if (left === 0 && rc.state === 'loading') setProgress(0.92, 'Starting…');
    },
    preRun: [() => {
      Module.addRunDependency('store');
      storeReady.then((s) => { Module.rcStore = s; Module.removeRunDependency('store'); });
    }],
    instantiateWasm: (imports, receive) => {
      fetchCounted('roadcrew.wasm', 'wasm')
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((r) => receive(r.instance, r.module))
        .catch((e) => fail('The game could not be loaded: ' + (e && e.message || e)));
      return {};
    },
    onAbort: (what) => fail('The game stopped: ' + what),
    rcPage: {
      wantsTrace,
      plays,
      played(frames, ms) { rc.plays.push({ frames, ms }); },
      presented() {
        setTimeout(followUpright, 0);
        rc.menuShown = true;
        rc.firstFrameMs = performance.now();
        if (rc.state === 'loading') rc.state = 'running';
        setProgress(1, '');
        $('loading').style.display = 'none';
        if (document.fullscreenEnabled) $('fullscreen').style.display = 'block';
      },
      trace(line) { rc.trace.push(line); },
      frames(n) {
        rc.frames = n;
        // A headless run shows no frame; it runs from its first one.
        if (rc.state === 'loading' && n > 0) rc.state = 'running';
      },
      held(h) { gameHeld = h; followHeld(); },
      exited(status) {
        sayAll();
        rc.exitCode = status;
        if (rc.state === 'error') return;
        rc.state = 'exited';
        $('fullscreen').style.display = 'none';
        $('loading').style.display = 'none';
        const why = status === 0 ? 'The game has ended.' : lastWords.join('\n') || 'The game stopped.';
        if (status !== 0) report(why);
        $('failure-text').textContent = why + '\nReload the page to play again.';
        $('failure').style.display = 'flex';
      },
    },
  });
  const lastWords = [];

  // Hidden or without focus, no frame runs, so the game cannot say it holds: the page does.
  let gameHeld = false;
  let pageHidden = document.visibilityState === 'hidden';
  let blurred = false;
  function followHeld() { rc.held = gameHeld || pageHidden || blurred; }
  document.addEventListener('visibilitychange', () => { pageHidden = document.visibilityState === 'hidden'; followHeld(); });
  window.addEventListener('blur', () => { blurred = true; followHeld(); });
  window.addEventListener('focus', () => { blurred = false; followHeld(); });
  followHeld();

  function fetchCounted(url, name) {
    return fetch(url, { credentials: 'same-origin' }).then((res) => {
      if (!res.ok) throw new Error(url + ': HTTP ' + res.status);
      const total = Number(res.headers.get('Content-Length')) || 0;
      if (!res.body || !res.body.getReader) return res.arrayBuffer();
      const reader = res.body.getReader();
      const parts = [];
      let done = 0;
      loaded(name, 0, total);
      const pump = () => reader.read().then((r) => {
        if (r.done) {
          const all = new Uint8Array(done);
          let at = 0;
          for (const p of parts) { all.set(p, at); at += p.length; }
          return all.buffer;
        }
        parts.push(r.value);
        done += r.value.length;
        loaded(name, done, total);
        return pump();
      });
      return pump();
    });
  }

  window.addEventListener('error', (e) => fail('The page failed: ' + (e.message || e)));
  window.addEventListener('unhandledrejection', (e) => fail('The page failed: ' + (e.reason && e.reason.message || e.reason)));

  // ---------------------------------------------------------------- the player's hands
  // Sound may start only after a touch, click or key: the first one opens the audio device. The
  // browser's back gesture then acts like the game's Escape, through a history entry of our own.
  let gestured = false;
  function gesture() {
    if (gestured || !Module._rc_web_gesture || rc.state !== 'running') return;
    if (!Module._rc_web_gesture()) return;
    gestured = true;
    for (const type of gestureEvents) window.removeEventListener(type, gesture, true);
    history.pushState({ roadcrew: true }, '');
  }
  const gestureEvents = ['pointerup', 'touchend', 'keydown', 'click'];
  for (const type of gestureEvents) window.addEventListener(type, gesture, true);
  window.addEventListener('popstate', () => {
    if (rc.state !== 'running' || !Module._rc_web_back) return;
    Module._rc_web_back();
    history.pushState({ roadcrew: true }, '');
  });

  // Held upright, the hint covers the game, so the game holds until the phone is turned.
  const upright = window.matchMedia('(orientation: portrait)');
  function followUpright() {
    if (Module._rc_web_upright) Module._rc_web_upright(upright.matches ? 1 : 0);
  }
  if (upright.addEventListener) upright.addEventListener('change', followUpright);

  // No page scrolling, zooming, text selection or long-press menu while playing.
  for (const type of ['touchmove', 'gesturestart', 'dblclick']) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }

  // The whole page goes full screen (the canvas keeps filling it); a phone then stays landscape.
  function toggleFullscreen() {
    if (!document.fullscreenEnabled) return;
    const p = document.fullscreenElement ? document.exitFullscreen()
      : document.documentElement.requestFullscreen({ navigationUI: 'hide' });
    Promise.resolve(p).then(() => {
      if (document.fullscreenElement && screen.orientation && screen.orientation.lock)
        return screen.orientation.lock('landscape').catch(() => {});
    }).catch(() => {});
  }
  $('fullscreen').addEventListener('click', () => { toggleFullscreen(); canvas.focus(); });
  // F11 and Alt+Enter as in the game's window; only a key's own event may ask for full screen.
  window.addEventListener('keydown', (e) => {
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey)) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
    }
  }, true);

  if ('serviceWorker' in navigator) {
    window.addEventListener('load', () => { navigator.serviceWorker.register('sw.js').catch(() => {}); });
  }
})();
