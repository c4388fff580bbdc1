#!/usr/bin/env node
// The browser checks of tests/web/run that a single scripted run cannot make,
// each in Chromium against the built page on 127.0.0.1:
//   audio     the page as a person gets it: silent until the first tap,
//             then the music's samples reach the output (the script
//             processor SDL feeds is wrapped and its output's peak read);
//   reload    the menus tour, then a reload of the same tab playing the
//             second launch: its trace is written for tests/web/run to
//             compare with the native one;
//   tabs      a second tab, open all along with the settings it read at the
//             start, saves a change after the first tab's unlock: the
//             stored file keeps both, and a third tab opens level 2;
//   hostile   stored settings with a value out of range and a foreign
//             entry: the game starts on the good ones and says why;
//   blocked   storage that throws (a private window): the game plays the
//             tour to its end on defaults and says so once;
//   nowebgl   a browser without WebGL: the page shows its message;
//   shots     (with --shots NATIVE WEB) each PNG of NATIVE against the one
//             of that name in WEB: at most MAX_DIFFERENT of the pixels may
//             lack a match within one pixel of their place (no channel off
//             by more than CHANNEL_TOLERANCE). SDL's software renderer and
//             the browser's WebGL round the edges of scaled images half a
//             pixel apart; a missing sprite or a moved layout is far over.
// Usage: tests/web/checks.js --out DIR [--site DIR] [--shots NATIVE WEB] [CHECK...]
// Prints one line per check; exit 1 when any failed.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const repo = path.resolve(__dirname, '..', '..');
const puppeteer = require(path.join(repo, 'tools', 'web', 'node_modules', 'puppeteer-core'));
const {serve} = require(path.join(repo, 'tools', 'web', 'serve.js'));
const CHROMIUM = process.env.TOVIMO_CHROMIUM || '/usr/bin/chromium';
const FLAGS = ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--no-first-run', '--no-default-browser-check', '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'];
const STORE_KEY = 'tovimo-kids/settings.xml';

let out = null;
let site = path.join(repo, 'build-web', 'site');
const wanted = [];
let shots = null;
const CHANNEL_TOLERANCE = 32;
const MAX_DIFFERENT = 0.01;
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  if (argv[i] === '--out') out = argv[++i];
  else if (argv[i] === '--site') site = argv[++i];
  else if (argv[i] === '--shots') shots = [argv[++i], argv[++i]];
  else wanted.push(argv[i]);
}
if (!out) {
  console.error('checks: --out DIR is needed');
  process.exit(2);
}
fs.mkdirSync(out, {recursive: true});
const read = (f) => fs.readFileSync(path.join(repo, f), 'utf8');

async function launch(extraFlags = [], profile = null) {
  const dir = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'tovimo-check-'));
  const browser = await puppeteer.launch({executablePath: CHROMIUM, headless: 'new',
    userDataDir: dir, args: [...FLAGS, ...extraFlags]});
  browser.profileDir = dir;
  return browser;
}

async function close(browser) {
  await browser.close().catch(() => {});
  fs.rmSync(browser.profileDir, {recursive: true, force: true});
}

// A tab that plays scripted runs: run(args, script) navigates (or reloads)
// it with that run and resolves {code, trace, stderr} when the run ends.
async function scriptedTab(browser, url, setup, setupArg) {
  const page = await browser.newPage();
  await page.setViewport({width: 1024, height: 768, deviceScaleFactor: 1});
  let current = null;
  await page.exposeFunction('tovimoOut', (stream, line) => {
    if (!current) return;
    if (stream === 'stdout') current.trace.push(line);
    else current.stderr.push(line);
  });
  await page.exposeFunction('tovimoShot', () => {});
  await page.exposeFunction('tovimoExit', (c) => current && current.resolve(c));
  page.on('pageerror', (e) => current && current.stderr.push('page error: ' + e.message));
  if (setup) await page.evaluateOnNewDocument(setup, setupArg);
  let script = null;
  const run = async (args, scriptText, how = 'goto') => {
    if (script) await page.removeScriptToEvaluateOnNewDocument(script.identifier);
    script = await page.evaluateOnNewDocument((r) => {
      window.TOVIMO_RUN = r;
    }, {args: ['--headless', '--script', '/run/script.txt', ...args],
      files: {'/run/script.txt': scriptText}});
    const r = {trace: [], stderr: []};
    const ended = new Promise((resolve) => (r.resolve = resolve));
    current = r;
    if (how === 'reload') await page.reload();
    else await page.goto(url + 'index.html?nosw');
    r.code = await Promise.race([ended, new Promise((res) => setTimeout(() => res('timeout'), 300000))]);
    return r;
  };
  return {page, run};
}

const checks = {
  // The family host's gate on a played page: a press that wanders off its
  // button does nothing, a wrong answer closes the gate, and the right one
  // typed on the keyboard opens the parents' corner.
  async gate(url) {
    const browser = await launch();
    try {
      const page = await browser.newPage();
      await page.setViewport({width: 1024, height: 768, deviceScaleFactor: 1});
      await page.goto(url + 'index.html?nosw');
      await page.waitForFunction(() => window.tovimoFirstFrame, {timeout: 60000});
      const open = async () => {
        await page.evaluate(() => window.Module.host.openParentsCorner());
        await page.waitForSelector('#cards.shown .card[data-kind="gate"]', {timeout: 10000});
      };
      const answer = () => page.evaluate(() => {
        const q = document.querySelector('.card .question').textContent;
        const words = q.replace(/^What is /, '').replace(/\?$/, '').split(' plus ');
        const value = (w) => [...Array(100).keys()].find((n) => window.TovimoHost.numberWords(n) === w);
        return words.reduce((sum, w) => sum + value(w), 0);
      });
      const kind = () => page.evaluate(() => {
        const card = document.querySelector('#cards.shown .card');
        return card ? card.dataset.kind : 'none';
      });
      const box = (text) => page.evaluate((t) => {
        const b = [...document.querySelectorAll('.card button')].find((e) => e.textContent === t);
        const r = b.getBoundingClientRect();
        return {x: r.x + r.width / 2, y: r.y + r.height / 2, w: r.width};
      }, text);
      const problems = [];
      // The right answer typed, then OK pressed and dragged off before release.
      await open();
      for (const d of String(await answer())) await page.keyboard.press(d);
      const ok = await box('OK');
      await page.mouse.move(ok.x, ok.y);
      await page.mouse.down();
      await page.mouse.move(ok.x + ok.w * 3, ok.y + 200, {steps: 5});
      await page.mouse.up();
      if ((await kind()) !== 'gate') problems.push('a press that left OK passed the gate');
      await page.keyboard.press('Escape');
      if ((await kind()) !== 'none') problems.push('Escape left the gate up');
      // A wrong answer closes the gate.
      await open();
      for (const d of String((await answer()) + 1)) await page.keyboard.press(d);
      await page.keyboard.press('Enter');
      if ((await kind()) !== 'none') problems.push('a wrong answer did not close the gate');
      // Backspace clears a typo; the right answer with Enter opens the corner.
      await open();
      await page.keyboard.press('7');
      await page.keyboard.press('Backspace');
      for (const d of String(await answer())) await page.keyboard.press(d);
      await page.keyboard.press('Enter');
      if ((await kind()) !== 'parents_corner') problems.push('the right typed answer did not pass');
      return [problems.length === 0, problems.length ? problems.join('; ') :
        'a press that left OK did nothing, Escape and a wrong answer closed it, the typed answer passed'];
    } finally {
      await close(browser);
    }
  },

  async audio(url) {
    const browser = await launch();
    try {
      const page = await browser.newPage();
      await page.setViewport({width: 1024, height: 768, deviceScaleFactor: 1});
      await page.evaluateOnNewDocument(() => {
        window.audioPeak = 0;
        window.audioBlocks = 0;
        const make = AudioContext.prototype.createScriptProcessor;
        AudioContext.prototype.createScriptProcessor = function (...args) {
          const node = make.apply(this, args);
          let handler = null;
          Object.defineProperty(node, 'onaudioprocess', {
            get: () => handler,
            set: (fn) => {
              handler = fn;
              node.addEventListener('audioprocess', (e) => {
                if (handler) handler.call(node, e);
                window.audioBlocks++;
                for (let c = 0; c < e.outputBuffer.numberOfChannels; ++c) {
                  const d = e.outputBuffer.getChannelData(c);
                  for (let i = 0; i < d.length; ++i) {
                    const v = Math.abs(d[i]);
                    if (v > window.audioPeak) window.audioPeak = v;
                  }
                }
              });
            },
          });
          return node;
        };
      });
      await page.goto(url + 'index.html?nosw');
      await page.waitForFunction(() => window.tovimoFirstFrame, {timeout: 120000});
      await new Promise((r) => setTimeout(r, 3000));
      const before = await page.evaluate(() => ({peak: window.audioPeak,
        state: window.Module.SDL2 && window.Module.SDL2.audioContext ?
          window.Module.SDL2.audioContext.state : 'none'}));
      await page.mouse.click(512, 600);
      await page.waitForFunction(() => window.audioPeak > 0.01, {timeout: 30000}).catch(() => {});
      const after = await page.evaluate(() => ({peak: window.audioPeak, blocks: window.audioBlocks,
        state: window.Module.SDL2.audioContext.state}));
      const ok = before.peak === 0 && after.peak > 0.01 && after.state === 'running';
      return [ok, 'before the tap: ' + before.state + ', peak ' + before.peak.toFixed(3) +
        '; after: ' + after.state + ', peak ' + after.peak.toFixed(3) + ' over ' + after.blocks + ' blocks'];
    } finally {
      await close(browser);
    }
  },

  async reload(url) {
    const browser = await launch();
    try {
      const tab = await scriptedTab(browser, url);
      const first = await tab.run([], read('tests/screens/data/tour.script'));
      if (first.code !== 0) return [false, 'the tour ended with ' + first.code + ': ' + first.stderr.join(' | ')];
      const second = await tab.run([], read('tests/e2e/data/tour_restart.script'), 'reload');
      fs.writeFileSync(path.join(out, 'reload-restart.jsonl'), second.trace.join('\n') + '\n');
      const opened = second.trace.some((l) => l.includes('"scene":"Phase_2"'));
      return [second.code === 0 && opened, 'after the reload level 2 ' +
        (opened ? 'opens' : 'does not open') + ' (trace in reload-restart.jsonl)'];
    } finally {
      await close(browser);
    }
  },

  async tabs(url) {
    const browser = await launch();
    try {
      const b = await scriptedTab(browser, url);
      // Tab B idles on the loading screen, holding the settings it read.
      const idle = b.run([], 'wait 120\n');
      await b.page.waitForFunction(() => window.Module && window.Module._tovimo_web_set_family_options &&
        window.tovimoStartedAt, {timeout: 120000}).catch(() => {});
      const a = await scriptedTab(browser, url);
      const unlocked = await a.run([], read('tests/screens/data/tour.script'));
      if (unlocked.code !== 0) return [false, 'tab A ended with ' + unlocked.code];
      // B switches a family option: its flush merges with what A stored.
      const stored = await b.page.evaluate((key) => {
        window.Module._tovimo_web_set_family_options(1);
        return window.localStorage.getItem(key);
      }, STORE_KEY);
      void idle;
      const keeps = /key="chack_lock_level" value="2"/.test(stored || '');
      const adds = /key="family_read_aloud" value="1"/.test(stored || '');
      const c = await scriptedTab(browser, url);
      const third = await c.run([], read('tests/e2e/data/tour_restart.script'));
      const opened = third.trace.some((l) => l.includes('"scene":"Phase_2"'));
      return [keeps && adds && opened && third.code === 0,
        'stored after both tabs wrote: unlock ' + (keeps ? 'kept' : 'LOST') + ', B\'s option ' +
        (adds ? 'there' : 'MISSING') + '; a third tab ' + (opened ? 'opens' : 'does not open') + ' level 2'];
    } finally {
      await close(browser);
    }
  },

  async hostile(url) {
    const browser = await launch();
    try {
      const tab = await scriptedTab(browser, url, (key) => {
        if (sessionStorage.getItem('planted')) return;
        sessionStorage.setItem('planted', '1');
        localStorage.setItem(key, '<?xml version="1.0"?>\n<settings>\n' +
          '  <int key="chack_lock_level" value="2"/>\n  <int key="temp" value="99999999999"/>\n' +
          '  <string key="x">y</string>\n</settings>\n');
      }, STORE_KEY);
      const r = await tab.run([], read('tests/e2e/data/tour_restart.script'));
      fs.writeFileSync(path.join(out, 'hostile-restart.jsonl'), r.trace.join('\n') + '\n');
      const logs = r.trace.filter((l) => l.includes('"ev":"log"') && l.includes('settings'));
      const opened = r.trace.some((l) => l.includes('"scene":"Phase_2"'));
      return [r.code === 0 && opened && logs.length >= 2,
        'exit ' + r.code + ', the good entry ' + (opened ? 'kept (level 2 opens)' : 'LOST') + ', ' +
        logs.length + ' lines about the bad ones'];
    } finally {
      await close(browser);
    }
  },

  async blocked(url) {
    const browser = await launch();
    try {
      const tab = await scriptedTab(browser, url, () => {
        Object.defineProperty(window, 'localStorage', {
          configurable: true,
          get() {
            throw new DOMException('The user denied storage', 'SecurityError');
          },
        });
      });
      const r = await tab.run([], read('tests/screens/data/tour.script'));
      fs.writeFileSync(path.join(out, 'blocked-tour.jsonl'), r.trace.join('\n') + '\n');
      const said = r.stderr.filter((l) => l.includes('settings are not kept'));
      const reason = await tab.page.evaluate(() => window.tovimoStorageBlocked || null);
      return [r.code === 0 && said.length === 1 && !!reason,
        'exit ' + r.code + ', said ' + said.length + ' time(s): ' + (said[0] || '-') +
        ' (trace in blocked-tour.jsonl)'];
    } finally {
      await close(browser);
    }
  },

  async nowebgl(url) {
    const browser = await launch(['--disable-webgl', '--disable-3d-apis']);
    try {
      const page = await browser.newPage();
      await page.goto(url + 'index.html?nosw');
      await page.waitForFunction(() => window.tovimoFailed, {timeout: 30000}).catch(() => {});
      const m = await page.evaluate(() => {
        const e = document.getElementById('message');
        return {shown: !e.hidden && getComputedStyle(e).display !== 'none', text: e.textContent};
      });
      return [m.shown && /WebGL/.test(m.text), (m.shown ? 'shown: ' : 'NOT shown: ') + m.text];
    } finally {
      await close(browser);
    }
  },
};

checks.shots = async function () {
  if (!shots) return [false, 'needs --shots NATIVE WEB'];
  const [nativeDir, webDir] = shots;
  const files = fs.readdirSync(nativeDir).filter((f) => f.endsWith('.png')).sort();
  if (!files.length) return [false, 'no shots in ' + nativeDir];
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const lines = [];
    let ok = true;
    for (const f of files) {
      const web = path.join(webDir, f);
      if (!fs.existsSync(web)) {
        ok = false;
        lines.push(f + ' MISSING');
        continue;
      }
      const url = (p) => 'data:image/png;base64,' + fs.readFileSync(p).toString('base64');
      const r = await page.evaluate(async (a, b, tol) => {
        const load = (src) => new Promise((res, rej) => {
          const i = new Image();
          i.onload = () => res(i);
          i.onerror = () => rej(new Error('cannot decode'));
          i.src = src;
        });
        const [x, y] = await Promise.all([load(a), load(b)]);
        if (x.width !== y.width || x.height !== y.height) {
          return {size: x.width + 'x' + x.height + ' vs ' + y.width + 'x' + y.height};
        }
        const px = (img) => {
          const c = document.createElement('canvas');
          c.width = img.width;
          c.height = img.height;
          const g = c.getContext('2d');
          g.drawImage(img, 0, 0);
          return g.getImageData(0, 0, img.width, img.height).data;
        };
        const w = x.width;
        const h = x.height;
        const p = px(x);
        const q = px(y);
        // A pixel differs when no pixel of the other shot within one pixel
        // of its place is within `tol` in every channel: an edge rounded
        // half a pixel off matches, a thing missing, moved or recoloured
        // does not.
        let differ = 0;
        for (let yy = 0; yy < h; ++yy) {
          for (let xx = 0; xx < w; ++xx) {
            const i = (yy * w + xx) * 4;
            let near = false;
            for (let dy = -1; dy <= 1 && !near; ++dy) {
              const ny = yy + dy;
              if (ny < 0 || ny >= h) continue;
              for (let dx = -1; dx <= 1; ++dx) {
                const nx = xx + dx;
                if (nx < 0 || nx >= w) continue;
                const j = (ny * w + nx) * 4;
                if (Math.abs(p[i] - q[j]) <= tol && Math.abs(p[i + 1] - q[j + 1]) <= tol &&
                    Math.abs(p[i + 2] - q[j + 2]) <= tol) {
                  near = true;
                  break;
                }
              }
            }
            if (!near) differ++;
          }
        }
        return {fraction: differ / (w * h)};
      }, url(path.join(nativeDir, f)), url(web), CHANNEL_TOLERANCE);
      if (r.size) {
        ok = false;
        lines.push(f + ' size ' + r.size);
      } else {
        if (r.fraction > MAX_DIFFERENT) ok = false;
        lines.push(f + ' ' + (r.fraction * 100).toFixed(2) + '%');
      }
    }
    return [ok, 'pixels with no match within 1 px (at most ' + (MAX_DIFFERENT * 100) + '%): ' +
      lines.join(', ')];
  } finally {
    await close(browser);
  }
};

async function main() {
  const names = wanted.length ? wanted : Object.keys(checks).filter((n) => n !== 'shots' || shots);
  for (const n of names) {
    if (!checks[n]) {
      console.error('checks: no check named ' + n + ' (' + Object.keys(checks).join(', ') + ')');
      process.exit(2);
    }
  }
  const {server, url} = await serve(site, 0);
  let failed = 0;
  try {
    for (const n of names) {
      const start = Date.now();
      let ok = false;
      let what = '';
      try {
        [ok, what] = await checks[n](url);
      } catch (e) {
        what = 'error: ' + e.message;
      }
      if (!ok) failed++;
      console.log((ok ? 'ok     ' : 'FAILED ') + n.padEnd(8) + ' ' + what + ' (' +
        ((Date.now() - start) / 1000).toFixed(1) + ' s)');
    }
  } finally {
    server.close();
  }
  process.exit(failed ? 1 : 0);
}

main();
