// The page: checks that the browser can run the game, shows download
// progress, starts the program (tovimo.js/.wasm) with the loading screen's
// assets (first.data), fetches the other assets (rest.data) once the game
// runs, and offers full screen. Installs the service worker (offline after
// one visit).
(function () {
  'use strict';

  const params = new URLSearchParams(location.search);
  // A scripted run (tools/web-run) sets this before the page's scripts run:
  // {args: the shell's command line, files: {path: text} to put in place,
  //  host: the host variant}. Its output goes to the functions the driver
  // exposes: tovimoOut(stream, line), tovimoShot(file, dataUrl),
  // tovimoExit(code).
  const run = window.TOVIMO_RUN || null;
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const fill = document.getElementById('loading-fill');
  const fullscreen = document.getElementById('fullscreen');
  const message = document.getElementById('message');
  const build = window.TOVIMO_BUILD || {sizes: {}};

  function fail(text) {
    message.textContent = text;
    message.hidden = false;
    loading.hidden = true;
    fullscreen.hidden = true;
    window.tovimoFailed = text;
  }

  // --- can this browser run it? -------------------------------------------
  function hasWebGL() {
    try {
      const c = document.createElement('canvas');
      return !!(c.getContext('webgl2') || c.getContext('webgl'));
    } catch (e) {
      return false;
    }
  }
  const missing = [];
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    missing.push('WebAssembly');
  }
  if (!hasWebGL()) missing.push('WebGL');
  if (missing.length) {
    fail('Tovimo Kids cannot run in this browser: it needs ' + missing.join(' and ') +
         ', which ' + (missing.length > 1 ? 'are' : 'is') +
         ' missing or turned off. Try a current Chrome, Firefox, Edge or Safari, ' +
         'or turn on hardware acceleration in the browser\'s settings.');
    return;
  }

  // --- progress: the program and the loading screen's assets --------------
  const progress = {wasm: 0, data: 0};
  const expected = (build.sizes['tovimo.wasm'] || 2e6) + (build.sizes['first.data'] || 8e5);
  function showProgress() {
    const f = Math.min(1, (progress.wasm + progress.data) / expected);
    fill.style.width = (f * 100).toFixed(1) + '%';
    loading.setAttribute('aria-valuenow', Math.round(f * 100));
  }

  // --- the host -------------------------------------------------------------
  const cards = document.getElementById('cards');
  const host = new window.TovimoHost({
    variant: (run && run.host) || params.get('host') || 'desktop',
    cards: cards,
    emit: (method, sig) => Module.tovimoEmitHost && Module.tovimoEmitHost(method, sig),
    log: (text) => (Module.tovimoLog ? Module.tovimoLog(text) : console.log(text)),
    setCovered: (covered) => Module.tovimoSetCovered && Module.tovimoSetCovered(covered),
    leave: () => {
      // A page cannot close a tab it did not open; say goodbye instead.
      window.close();
      fail('Bye! Close this tab, or reload the page to play again.');
    },
  });

  // --- the program ------------------------------------------------------------
  let started = false;
  const Module = (window.Module = {
    canvas: canvas,
    tovimoHost: host,
    noImageDecoding: true,
    noAudioDecoding: true,
    arguments: run ? run.args : params.has('log') ? ['--log'] : [],
    preRun: [
      () => {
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
      window.tovimoFirstFrame = performance.now();
    },
    onTovimoExit: (code) => {
      if (run) window.tovimoExit(code);
    },
    onTovimoShot: (file, dataUrl) => {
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
      fetch('tovimo.wasm', {credentials: 'same-origin'})
        .then((response) => {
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
          return WebAssembly.instantiateStreaming(
            new Response(counted, {headers: {'Content-Type': 'application/wasm'}}), imports);
        })
        .then((r) => done(r.instance, r.module))
        .catch((e) => fail('Tovimo Kids could not load: ' + e.message));
      return {};
    },
    // Called by the program once the game has started (its first frame is
    // next): the rest of the assets are fetched behind the loading screen.
    onGameStarted: () => {
      started = true;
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
  // click or key resumes the audio context.
  function unlockAudio() {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }
  for (const ev of ['pointerdown', 'touchend', 'keydown']) {
    document.addEventListener(ev, unlockAudio, {capture: true, passive: true});
  }

  // Full screen: the page (canvas and cards), not the canvas alone.
  fullscreen.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen({navigationUI: 'hide'}).catch(() => {});
    canvas.focus();
  });
  canvas.addEventListener('pointerdown', () => canvas.focus());

  if ('serviceWorker' in navigator && !run && !params.has('nosw') && window.isSecureContext) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('service worker: ' + e));
    });
  }

  showProgress();
  addScript('first.js');
  // A scripted run has every asset in place before the game starts.
  if (run) addScript('rest.js');
  addScript('tovimo.js');
})();
