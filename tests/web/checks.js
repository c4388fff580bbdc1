// The browser checks a single scripted run cannot make (tests/web/run.js runs
// them against the built page, each on storage that starts empty):
//   gate      the family layer's gate and corner on a played page, by finger;
//   audio     the page as a person gets it: silent until the first tap,
//             then the music's samples reach the output (the script
//             processor SDL feeds is wrapped and its output's peak read);
//   reload    the menus tour, then a reload of the same tab playing the
//             second launch: its trace equals the native one;
//   tabs      a second tab, open all along with the settings it read at the
//             start, saves a change after the first tab's unlock: the
//             stored file keeps both, and a third tab opens level 2;
//   hostile   stored settings with a value out of range and a foreign
//             entry, in IndexedDB and in the older version's localStorage:
//             the game starts on the good ones and says why;
//   blocked   storage that throws (IndexedDB and localStorage, as a
//             browser set to keep no site data): the game plays the
//             tour to its end on defaults, says so once, and its trace
//             equals the native one;
//   nowebgl   a browser without the WebGL API, and one whose canvas gives
//             no WebGL context: the page shows its message;
//   precache  a first visit with the service worker: it is registered only
//             after the game started and rest.data is in, and the files the
//             page downloaded are revalidated by it (304), not sent twice.
'use strict';
const path = require('path');
const cards = require(path.join(__dirname, 'cards.js'));
const STORE_KEY = 'tovimo-kids/settings.xml';

// In a page: readStored(key), the text the store keeps at `key` (its
// IndexedDB database), and plantStored(where, key, text), which puts a
// value there or in localStorage, where the older version kept it.
function storageReader() {
  const inStore = (mode, f) => new Promise((resolve, reject) => {
    const open = indexedDB.open('tovimo-store', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('files');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('files', mode);
      const r = f(tx.objectStore('files'));
      tx.oncomplete = () => {
        open.result.close();
        resolve(r.result);
      };
      tx.onabort = () => reject(tx.error);
    };
  });
  window.readStored = async (key) => (await inStore('readonly', (s) => s.get(key))) || null;
  window.plantStored = async (where, key, text) => {
    if (where === 'localStorage') localStorage.setItem(key, text);
    else await inStore('readwrite', (s) => s.put(text, key));
  };
}

const checks = {
  // The family layer's gate on a played page, drawn on the canvas and
  // pressed by real taps on it (CDP touch events where its buttons are
  // drawn): a finger that slides off OK does nothing, Escape erases what is
  // typed and then closes the gate, Backspace erases a typo, the typed
  // answer opens the parents' corner, whose switch and Done answer fingers,
  // and two wrong answers lock the gate behind its clock.
  async gate(t) {
    const page = await t.tab(await t.context(), {plain: true});
    const cdp = await page.target().createCDPSession();
    await cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
    await page.goto(t.url + 'index.html?nosw');
    await page.waitForFunction(() => window.tovimoFirstFrame, {timeout: 60000});
    const open = async () => {
      await page.evaluate(() => window.Module._tovimo_web_family_open_corner());
      await cards.frames(page);
    };
    const kind = async () => (await cards.state(page)).card;
    const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {type,
      touchPoints: type === 'touchEnd' ? [] : [{x, y, id: 1, radiusX: 4, radiusY: 4, force: 1}]});
    // A finger on the middle of button `name`; `slide`: it slides off first.
    const tap = async (name, slide = false) => {
      const box = await cards.buttonBox(page, name);
      if (!box) throw new Error('no button ' + name + ' on the ' + (await kind()) + ' card');
      const x = box[0] + box[2] / 2;
      const y = box[1] + box[3] / 2;
      await touch('touchStart', x, y);
      if (slide) {
        for (let i = 1; i <= 4; ++i) await touch('touchMove', x + box[2] * i, y + 40 * i);
      }
      await touch('touchEnd');
      await cards.frames(page);
    };
    const type = async (keys) => {
      for (const k of keys) await page.keyboard.press(k);
      await cards.frames(page);
    };
    const answer = async () => String(cards.gateAnswer(await cards.state(page)));
    const problems = [];
    try {
      // The right answer typed, then OK pressed and slid off before release.
      await open();
      if ((await kind()) !== 'gate') throw new Error('the corner\'s entry showed no gate');
      const right = await answer();
      await type(right.split(''));
      await tap('ok', true);
      if ((await kind()) !== 'gate') problems.push('a finger that slid off OK passed the gate');
      await type(['Escape']);
      if ((await cards.state(page)).entry !== '') problems.push('Escape did not erase the entry');
      await type(['Escape']);
      if ((await kind()) !== 'none') problems.push('Escape on an empty entry left the gate up');
      // Backspace erases a typo; the right answer with Enter opens the corner.
      await open();
      await type(['7', 'Backspace']);
      await type([...(await answer()).split(''), 'Enter']);
      if ((await kind()) !== 'parents_corner') problems.push('the right typed answer did not pass');
      const before = (await cards.state(page)).texts.join('|');
      await tap('switch:colour_marks');
      if ((await cards.state(page)).texts.join('|') === before) problems.push('the switch did not switch');
      await tap('done');
      if ((await kind()) !== 'none') problems.push('Done by finger did nothing');
      // Two wrong answers lock the gate: its clock and "Not now", no keypad.
      await open();
      const wrong = String(Number(await answer()) + 1);
      await type([...wrong.split(''), 'Enter']);
      if ((await kind()) !== 'gate') problems.push('one wrong answer closed the gate');
      await type([...wrong.split(''), 'Enter']);
      const locked = await cards.state(page);
      if (!(locked.locked > 0) || locked.buttons.some((b) => b.name === 'ok'))
        problems.push('two wrong answers did not lock the gate');
      await tap('not_now');
      if ((await kind()) !== 'none') problems.push('"Not now" by finger did nothing');
    } catch (e) {
      problems.push(e.message);
    }
    return [problems.length === 0, problems.length ? problems.join('; ') :
      'a finger that slid off OK did nothing, Escape erased and closed, the typed answer passed, ' +
      'the corner\'s switch and Done answered fingers, two wrong answers locked the gate'];
  },

  async audio(t) {
    const page = await t.tab(await t.context(), {plain: true});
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
    await page.goto(t.url + 'index.html?nosw');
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
  },

  async reload(t) {
    const {tab} = await t.player();
    const first = await t.run(tab, t.read('tests/screens/data/tour.script'));
    if (first.code !== 0) return [false, 'the tour ended with ' + first.code + ': ' + first.stderr.join(' | ')];
    const [nativeRestart, second] = await Promise.all([t.native('restart'),
      t.run(tab, t.read('tests/e2e/data/tour_restart.script'), [], 'reload')]);
    const opened = second.trace.some((l) => l.includes('"scene":"Phase_2"'));
    return [['reload', second.code === 0 && opened, 'after the reload level 2 ' +
      (opened ? 'opens' : 'does not open') + ', exit ' + second.code],
    t.same('second launch (the tab reloaded)', nativeRestart, second.trace, 'reload-restart.jsonl')];
  },

  async tabs(t) {
    const {ctx, tab} = await t.player();
    const b = await t.tab(ctx, {setup: storageReader});
    // Tab B idles on the loading screen, holding the settings it read (its
    // run ends when the tab is closed after the check).
    t.run(b, 'wait 120\n');
    await b.page.waitForFunction(() => window.Module && window.Module._tovimo_web_set_family_options &&
      window.tovimoStartedAt, {timeout: 120000}).catch(() => {});
    const unlocked = await t.run(tab, t.read('tests/screens/data/tour.script'));
    if (unlocked.code !== 0) return [false, 'tab A ended with ' + unlocked.code];
    // B switches a family option: its save merges with what A stored.
    const stored = await b.page.evaluate(async (key) => {
      window.Module._tovimo_web_set_family_options(1);
      await window.Module.storeSettled();
      return readStored(key);
    }, STORE_KEY);
    const keeps = /key="chack_lock_level" value="2"/.test(stored || '');
    const adds = /key="family_read_aloud" value="1"/.test(stored || '');
    const third = await t.run(tab, t.read('tests/e2e/data/tour_restart.script'));
    const opened = third.trace.some((l) => l.includes('"scene":"Phase_2"'));
    return [keeps && adds && opened && third.code === 0,
      'stored after both tabs wrote: unlock ' + (keeps ? 'kept' : 'LOST') + ', B\'s option ' +
      (adds ? 'there' : 'MISSING') + '; a third tab ' + (opened ? 'opens' : 'does not open') + ' level 2'];
  },

  async hostile(t) {
    const results = [];
    for (const where of ['IndexedDB', 'localStorage']) {
      const ctx = await t.context();
      // Planted from a page of the origin that is not the game.
      const plain = await t.tab(ctx, {plain: true, setup: storageReader});
      await plain.goto(t.url + 'manifest.webmanifest');
      await plain.evaluate((w, key, text) => plantStored(w, key, text), where, STORE_KEY,
        '<?xml version="1.0"?>\n<settings>\n' +
        '  <int key="chack_lock_level" value="2"/>\n  <int key="temp" value="99999999999"/>\n' +
        '  <string key="x">y</string>\n</settings>\n');
      await plain.close();
      const r = await t.play(ctx, t.read('tests/e2e/data/tour_restart.script'));
      const logs = r.trace.filter((l) => l.includes('"ev":"log"') && l.includes('settings'));
      const opened = r.trace.some((l) => l.includes('"scene":"Phase_2"'));
      results.push(['hostile (' + where + ')', r.code === 0 && opened && logs.length >= 2,
        'exit ' + r.code + ', the good entry ' + (opened ? 'kept (level 2 opens)' : 'LOST') + ', ' +
        logs.length + ' lines about the bad ones']);
    }
    return results;
  },

  async blocked(t) {
    const ctx = await t.context();
    const tab = await t.tab(ctx, {setup: () => {
      for (const name of ['indexedDB', 'localStorage']) {
        Object.defineProperty(window, name, {
          configurable: true,
          get() {
            throw new DOMException('The user denied storage', 'SecurityError');
          },
        });
      }
    }});
    const [nativeTour, r] = await Promise.all([t.native('tour'),
      t.run(tab, t.read('tests/screens/data/tour.script'))]);
    const said = r.stderr.filter((l) => l.includes('settings are not kept'));
    const reason = await tab.page.evaluate(() => window.tovimoStorageBlocked || null);
    return [['blocked', r.code === 0 && said.length === 1 && !!reason,
      'exit ' + r.code + ', said ' + said.length + ' time(s): ' + (said[0] || '-')],
    t.same('menus tour with storage blocked', nativeTour, r.trace, 'blocked-tour.jsonl')];
  },

  // Each way a browser can lack WebGL, made in the page before its scripts
  // run: the page says so, whichever it is.
  async precache(t) {
    const page = await t.tab(await t.context(), {plain: true});
    const log = t.served.stats.requests;
    const from = log.length;
    await page.goto(t.url + 'index.html');
    await page.waitForFunction(() => window.tovimoStartedAt || window.tovimoFailed, {timeout: 60000});
    // Until the worker is active: its install's requests are all in.
    await page.waitForFunction(() => navigator.serviceWorker.controller || window.tovimoFailed,
                               {timeout: 60000});
    const {marks, failed} = await page.evaluate(() => ({marks: window.tovimoMarks,
      failed: window.tovimoFailed || null}));
    const seen = log.slice(from);
    const problems = [];
    if (failed) problems.push('the page failed: ' + failed);
    if (!(marks.precache > marks['rest in'] && marks['rest in'] > marks['game started'])) {
      problems.push('marks out of order: ' + JSON.stringify(marks));
    }
    const at = (file, status) => seen.findIndex((r) => r.path === file && (!status || r.status === status));
    if (at('/sw.js') < at('/rest.data', 200)) problems.push('the worker was fetched before rest.data was in');
    for (const file of ['/tovimo.wasm', '/first.data', '/rest.data']) {
      const sent = seen.filter((r) => r.path === file && r.status === 200).length;
      const revalidated = seen.filter((r) => r.path === file && r.status === 304).length;
      if (sent !== 1 || revalidated !== 1) problems.push(`${file}: sent ${sent}, 304 ${revalidated}`);
    }
    return [problems.length === 0, problems.length ? problems.join('; ') :
      'the worker came after rest.data and revalidated the downloaded files'];
  },

  async nowebgl(t) {
    const cases = {
      'no WebGL API': () => {
        delete window.WebGLRenderingContext;
        delete window.WebGL2RenderingContext;
      },
      'no WebGL context': () => {
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return /webgl/.test(String(kind)) ? null : get.call(this, kind, ...rest);
        };
      },
    };
    const found = [];
    let ok = true;
    for (const [label, setup] of Object.entries(cases)) {
      const page = await t.tab(await t.context(), {plain: true, setup});
      await page.goto(t.url + 'index.html?nosw');
      await page.waitForFunction(() => window.tovimoFailed, {timeout: 30000}).catch(() => {});
      const m = await page.evaluate(() => {
        const e = document.getElementById('message');
        return {shown: !e.hidden && getComputedStyle(e).display !== 'none', text: e.textContent};
      });
      if (!(m.shown && /needs WebGL/.test(m.text))) ok = false;
      found.push(label + ': ' + (m.shown ? 'shown' : 'NOT shown') + (found.length ? '' : ' "' + m.text + '"'));
    }
    return [ok, found.join('; ')];
  },
};

module.exports = {checks};
