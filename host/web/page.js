// The page: checks that the browser can run the game, shows download
// progress, starts the program (tovimo.js/.wasm) with the loading screen's
// assets (first.data), fetches the other assets (rest.data) once the game
// runs, and offers full screen. The browser's Back is the game's back key.
// Installs the service worker (offline after one visit) once the page's own
// downloads are done and the game is idle on its main menu.
(function () {
  'use strict';

  const params = new URLSearchParams(location.search);
  // A scripted run (tools/web-run) sets this before the page's scripts run:
  // {args: the shell's command line, files: {path: text} to put in place}. Its output goes to the functions the driver
  // exposes: tovimoOut(stream, line), tovimoShot(file, dataUrl),
  // tovimoExit(code).
  const run = window.TOVIMO_RUN || null;
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const fill = document.getElementById('loading-fill');
  const fullscreen = document.getElementById('fullscreen');
  const message = document.getElementById('message');
  const build = window.TOVIMO_BUILD || {sizes: {}};

  // Moments of the start, for the benchmark (bench/web/first-frame).
  window.tovimoMarks = {};
  function mark(what) {
    window.tovimoMarks[what] = performance.now();
  }

  function fail(text) {
    message.textContent = text;
    message.hidden = false;
    loading.hidden = true;
    fullscreen.hidden = true;
    window.tovimoFailed = text;
  }

  // --- can this browser run it? -------------------------------------------
  // Without WebAssembly or the WebGL API the page says so at once. A browser
  // that has the API but gives no context (WebGL turned off, no driver) is
  // found when the program opens its canvas (onNoCanvas): a test context
  // here would cost a software rasteriser half a second before anything
  // else could start.
  const NEEDS = ' Try a current Chrome, Firefox, Edge or Safari, ' +
    'or turn on hardware acceleration in the browser\'s settings.';
  function cannotRun(missing) {
    fail('Tovimo Kids cannot run in this browser: it needs ' + missing.join(' and ') +
         ', which ' + (missing.length > 1 ? 'are' : 'is') + ' missing or turned off.' + NEEDS);
  }
  const missing = [];
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.compileStreaming !== 'function') {
    missing.push('WebAssembly');
  }
  if (typeof WebGLRenderingContext === 'undefined') missing.push('WebGL');
  if (missing.length) {
    cannotRun(missing);
    return;
  }

  // --- progress: the program and the loading screen's assets --------------
  // The program is fetched and compiled (off the main thread) from the
  // start, while the page's scripts load; it is instantiated once tovimo.js
  // asks for it.
  const progress = {wasm: 0, data: 0};
  const expected = (build.sizes['tovimo.wasm'] || 2e6) + (build.sizes['first.data'] || 8e5);
  function showProgress() {
    const f = Math.min(1, (progress.wasm + progress.data) / expected);
    fill.style.width = (f * 100).toFixed(1) + '%';
    loading.setAttribute('aria-valuenow', Math.round(f * 100));
  }

  const compiled = fetch('tovimo.wasm', {credentials: 'same-origin'}).then((response) => {
    if (!response.ok) throw new Error('tovimo.wasm: HTTP ' + response.status);
    const reader = response.body.getReader();
    const counted = new ReadableStream({
      pull(controller) {
        return reader.read().then((r) => {
          if (r.done) {
            controller.close();
            return;
          }
          progress.wasm += r.value.length;
          showProgress();
          controller.enqueue(r.value);
        });
      },
    });
    return WebAssembly.compileStreaming(
      new Response(counted, {headers: {'Content-Type': 'application/wasm'}}));
  });
  compiled.catch((e) => fail('Tovimo Kids could not load: ' + e.message));

  // --- the host ---------------------------------------------------------------
  // The program asks for a test host by name (host/web/host.js,
  // engine/backend/web/js_host.h); the family hosts and their cards are the
  // program's own, drawn on the canvas.
  function traceFields(fields) {
    return fields.map(([k, t, v]) => k + '\t' + t + '\t' + (t === 'b' ? (v ? '1' : '0') : String(v)))
      .join('\n');
  }
  const hostEnv = {
    trace: (kind, fields) => Module.ccall('engine_web_trace', null, ['string', 'string'],
      [kind, traceFields(fields)]),
  };

  // Settings that cannot be kept: said once, in a corner, for a grown-up.
  function storageBlocked() {
    const note = document.getElementById('note');
    if (!note || run) return;
    note.textContent = 'This browser does not let the game keep its settings: ' +
      'unlocked levels and choices are forgotten when the page closes.';
    note.hidden = false;
    setTimeout(() => (note.hidden = true), 12000);
  }
  // A save that storage refused (a full origin): said once, in the same
  // corner; the game keeps the settings and tries again at the next save.
  let toldSaveFailed = false;
  function saveFailed() {
    const note = document.getElementById('note');
    if (!note || run || toldSaveFailed) return;
    toldSaveFailed = true;
    note.textContent = 'The game could not save its settings: the browser\'s storage for this ' +
      'site is full. They last while this page is open, and the game tries again at the next change.';
    note.hidden = false;
    setTimeout(() => (note.hidden = true), 12000);
  }

  // --- the program ------------------------------------------------------------
  let started = false;
  const Module = (window.Module = {
    canvas: canvas,
    makeHost: (variant, scale, after, methods) =>
      window.TovimoHost.makeHost(variant, scale, after, methods, hostEnv),
    // "Leave" in the exit dialog: a page cannot close a tab it did not
    // open; it says goodbye instead.
    onLeave: () => {
      window.close();
      fail('Bye! Close this tab, or reload the page to play again.');
    },
    onStorageBlocked: (reason) => {
      window.tovimoStorageBlocked = reason;
      storageBlocked();
    },
    onSaveFailed: (line) => {
      window.tovimoSaveFailed = line;
      saveFailed();
    },
    noImageDecoding: true,
    noAudioDecoding: true,
    arguments: run ? run.args : params.has('log') ? ['--log'] : [],
    preRun: [
      () => {
        mark('pre-run');
        if (!run) return;
        for (const [file, text] of Object.entries(run.files || {})) {
          const dir = file.substring(0, file.lastIndexOf('/'));
          if (dir) FS.mkdirTree(dir);
          FS.writeFile(file, text);
        }
      },
    ],
    print: (t) => (run ? window.tovimoOut('stdout', t) : console.log(t)),
    printErr: (t) => (run ? window.tovimoOut('stderr', t) : console.warn(t)),
    onFirstFrame: () => {
      mark('first frame');
      window.tovimoFirstFrame = performance.now();
    },
    onRunEnd: (code) => {
      // A run ends once its saves are committed, as the desktop's waits for them.
      const saved = Module.storeSettled ? Module.storeSettled() : Promise.resolve();
      if (run) saved.then(() => window.tovimoExit(code));
    },
    onShot: (file, dataUrl) => {
      if (!run) return false;
      window.tovimoShot(file, dataUrl);
      return true;
    },
    setStatus: (text) => {
      // The asset packager reports "Downloading data... (loaded/total)".
      const m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m && !started) {
        progress.data = Number(m[1]);
        showProgress();
      }
    },
    onAbort: (what) => fail('Tovimo Kids stopped: ' + what + '. Reload the page to start again.'),
    instantiateWasm: (imports, done) => {
      compiled
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => {
          mark('wasm ready');
          done(instance, module);
        }))
        .catch((e) => fail('Tovimo Kids could not load: ' + e.message));
      return {};
    },
    // The program could not open its canvas: no WebGL context.
    onNoCanvas: () => cannotRun(['WebGL']),
    // Called by the program once the game has started (its first frame is
    // next): the rest of the assets are fetched behind the loading screen.
    onGameStarted: () => {
      mark('game started');
      started = true;
      window.tovimoStartedAt = performance.now();
      fill.style.width = '100%';
      loading.classList.add('done');
      setTimeout(() => (loading.hidden = true), 500);
      fullscreen.hidden = !document.fullscreenEnabled;
      if (!run && !params.has('norest')) addScript('rest.js');
    },
  });

  function addScript(src) {
    const s = document.createElement('script');
    s.src = src;
    s.async = false;
    s.onerror = () => fail('Tovimo Kids could not load ' + src + '. Check the connection and reload.');
    document.body.appendChild(s);
  }

  // Sound may start only after a person touches the page: the first touch,
  // click or key resumes the audio context. The page holds the context
  // itself rather than trust the browser's autoplay policy, which lets an
  // untouched page sound in some cases (an installed app, a site played
  // often, a browser started with another policy): a context made before
  // the first touch is suspended at once.
  let touched = false;
  const NativeAudioContext = window.AudioContext || window.webkitAudioContext;
  if (NativeAudioContext && !run) {
    const HeldAudioContext = function (...args) {
      const ctx = new NativeAudioContext(...args);
      if (!touched && ctx.state !== 'suspended') ctx.suspend();
      return ctx;
    };
    HeldAudioContext.prototype = NativeAudioContext.prototype;
    window.AudioContext = HeldAudioContext;
    if (window.webkitAudioContext) window.webkitAudioContext = HeldAudioContext;
  }
  function unlockAudio() {
    touched = true;
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }
  for (const ev of ['pointerdown', 'touchend', 'keydown']) {
    document.addEventListener(ev, unlockAudio, {capture: true, passive: true});
  }

  // --- the browser's Back is the game's back key ---------------------------
  // While the game is played the page keeps one history entry of its own
  // above the one it opened on. Back (the button, a swipe from the screen's
  // edge) pops it: the page puts it back at once and hands the back key to
  // the game (the exit dialog on the main screen, the levels from an
  // activity, or the card that is up: the game's cards hear keys first). So
  // a child's swipe never leaves the
  // page. (A browser may skip an entry made before a person touched the
  // page; their first touch or key makes it count.)
  const played = !run || run.args.indexOf('--headless') < 0;
  function backPressed() {
    if (Module._engine_web_back_key) Module._engine_web_back_key();
  }
  if (played && window.history && history.pushState) {
    const keep = () => history.pushState({tovimo: 'game'}, '');
    history.replaceState({tovimo: 'page'}, '');
    keep();
    window.addEventListener('popstate', (e) => {
      if (e.state && e.state.tovimo === 'game') return;
      keep();
      if (started) backPressed();
    });
  }

  // The canvas draws at device pixels: the program sizes its buffer on each
  // resize. A change of the device pixel ratio alone (a zoom, a window moved
  // to another screen) fires no resize and no observer reliably, so the page
  // looks once a frame and tells the program as if it had resized.
  let pixelRatio = window.devicePixelRatio;
  function watchPixelRatio() {
    if (window.devicePixelRatio !== pixelRatio) {
      pixelRatio = window.devicePixelRatio;
      window.dispatchEvent(new Event('resize'));
    }
    requestAnimationFrame(watchPixelRatio);
  }
  requestAnimationFrame(watchPixelRatio);

  // Full screen: the page, not the canvas alone.
  fullscreen.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen({navigationUI: 'hide'}).catch(() => {});
    canvas.focus();
  });
  canvas.addEventListener('pointerdown', () => canvas.focus());

  // --- the service worker: after the first visit's own downloads -----------
  // Its install fetches every file of the build (checked against the build's
  // hashes), most of which the page has just downloaded: started at the
  // page's load it would compete with the program, first.data and rest.data
  // for the link, and a first visit on a slow one would wait for it. So it
  // is registered only once the game runs, rest.data is in, and the browser
  // then has a moment with nothing to do (the main menu idle); its fetches
  // revalidate what the HTTP cache holds (sw.js), so they cost requests,
  // not the files again.
  const wantsWorker = 'serviceWorker' in navigator && !run && !params.has('nosw') &&
                      window.isSecureContext;
  let restIn = false;
  let workerAsked = false;
  function registerWorkerWhenIdle() {
    if (!wantsWorker || workerAsked || !started || !restIn) return;
    workerAsked = true;
    const register = () => {
      mark('precache');
      window.tovimoPrecacheAt = performance.now();
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('service worker: ' + e));
    };
    if (window.requestIdleCallback) window.requestIdleCallback(register, {timeout: 5000});
    else setTimeout(register, 1000);
  }
  // The asset packages are the program's run dependencies: once the game has
  // started, none left means rest.data is unpacked (and with ?norest it
  // never comes, so neither does the worker).
  let restPending = false;
  Module.monitorRunDependencies = (left) => {
    if (!started) return;
    if (left > 0) restPending = true;
    if (left !== 0 || !restPending) return;
    restIn = true;
    mark('rest in');
    registerWorkerWhenIdle();
  };

  showProgress();
  addScript('first.js');
  // A scripted run has every asset in place before the game starts.
  if (run) addScript('rest.js');
  addScript('tovimo.js');
  // The canvas's WebGL context, made now while the program and the assets
  // download and the program compiles: the program's own request gets this
  // one (same kind, same attributes), and a browser that gives none is told
  // so before anything runs.
  let gl = null;
  try {
    gl = canvas.getContext('webgl', {alpha: false, depth: false, stencil: false, antialias: false});
  } catch (e) {
    gl = null;
  }
  mark('context');
  if (!gl) {
    cannotRun(['WebGL']);
    return;
  }
})();
