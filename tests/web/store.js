#!/usr/bin/env node
// The browser checks of the settings store kept in IndexedDB and of the
// service worker, in one Chromium, against the built page on 127.0.0.1:
//   setaside  each hostile value at the store's key (garbage, empty, JSON,
//             another root element, a half file with no whole entry, a file
//             over the store's 64 KiB, 3 MB), and a file with one bad
//             entry, in IndexedDB (with records that are no text) and in
//             the older version's localStorage: the page starts, an option
//             switched is saved, the value is kept aside whole under
//             settings.xml.corrupt, and a reload reads the option back;
//   move      settings saved in localStorage are read, stored in IndexedDB
//             by the first save (unlock included) and left in localStorage;
//   quota     an origin whose storage is full (every put fails as a full
//             origin's does): the saved settings are still read at start,
//             a save that does not fit is reported as failed (a
//             "save_failed" event, a line on standard error, which is the
//             console in a played page, whose corner says so), and once
//             there is room the next save stores what the failed one could
//             not and is told as "saved_again";
//   dots      keys "tovimo-kids/." and "tovimo-kids/.." beside the settings,
//             in either storage: storage is not taken as blocked, the
//             settings are read and saved, the two keys left alone;
//   tabs      two tabs switch an option each, 0, 1, 5 and 10 ms apart, 20
//             rounds each, also with one tab's thread busy: none is lost;
//   cleared   site data cleared while the page is open: the next save works;
//   kill      a browser killed (SIGKILL, its process group) 1 s after a
//             save, started again on the same profile: the save is kept,
//             10 rounds;
//   private   a private window (an incognito context) is not blocked
//             storage: settings last over a reload while it is open, no
//             note shows, and another private window starts on defaults;
//   sw        behind a server that lets the HTTP cache keep every file for an
//             hour, a new build is installed with its own files only, and a
//             build whose files do not match its list of hashes (a server
//             half way through a deploy) is not installed: the old one stays.
// Usage: tests/web/store.js [--site DIR] [CHECK...]
// Prints one line per check; exit 1 when any failed.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const repo = path.resolve(__dirname, '..', '..');
const puppeteer = require(path.join(repo, 'tools', 'web', 'node_modules', 'puppeteer-core'));
const {serve} = require(path.join(repo, 'tools', 'web', 'serve.js'));
// Chromium and its flags: the browser checks' own (tools/web/session.js).
const {CHROMIUM, FLAGS} = require(path.join(repo, 'tools', 'web', 'session.js'));
const KEY = 'tovimo-kids/settings.xml';
// Family option bits (host/web/main.cpp): 1 read aloud, 2 letter slots,
// 4 colour marks. The family host starts with 1 | 2. Bits 8 and 16, spelling
// help and adaptive practice, are left as the host starts them: these checks
// neither read nor write them.
const DEFAULT_BITS = 3;
const CHECKED_BITS = 7;

let site = path.join(repo, 'build-web', 'site');
const wanted = [];
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  if (argv[i] === '--site') site = argv[++i];
  else wanted.push(argv[i]);
}

// A page of the origin that is not the game: storage is planted from here,
// with no game running that could save over it.
const plain = (url) => url + 'manifest.webmanifest';

// The played page, loaded (or reloaded) until the game has started, which
// is after the store has read its file.
async function playedPage(page, url) {
  await page.goto(url + 'index.html?nosw');
  await page.waitForFunction(() => window.tovimoStartedAt || window.tovimoFailed, {timeout: 120000});
  const failed = await page.evaluate(() => window.tovimoFailed || null);
  if (failed) throw new Error('the page failed: ' + failed);
}

async function newPage(context) {
  const page = await context.newPage();
  await page.setViewport({width: 1024, height: 768, deviceScaleFactor: 1});
  page.consoleLines = [];
  page.on('console', (m) => page.consoleLines.push(m.text()));
  page.on('pageerror', (e) => page.consoleLines.push('page error: ' + e.message));
  await page.evaluateOnNewDocument(storageTools);
  await page.evaluateOnNewDocument(fullOrigin);
  return page;
}

const options = (page) => page.evaluate((m) => window.Module._tovimo_web_family_options() & m,
  CHECKED_BITS);
const setOptions = async (page, bits) => {
  await page.evaluate((b, m) => window.Module._tovimo_web_set_family_options(
    b | (window.Module._tovimo_web_family_options() & ~m)), bits, CHECKED_BITS);
  await settled(page);
};
// Until every save the page asked for has committed or failed (at once for
// a build whose saves are made on the spot).
const settled = (page) => page.evaluate(() => window.Module.storeSettled ? window.Module.storeSettled() : null);

// In every page: the origin's storage as the store keeps it (records of the
// IndexedDB database "tovimo-store", or localStorage's keys, where an older
// version kept them), for planting values and reading what was saved.
function storageTools() {
  const db = () => new Promise((resolve, reject) => {
    const open = indexedDB.open('tovimo-store', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('files');
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
  const inTx = async (mode, f) => {
    const d = await db();
    try {
      return await new Promise((resolve, reject) => {
        const tx = d.transaction('files', mode);
        const r = f(tx.objectStore('files'));
        tx.oncomplete = () => resolve(r && 'result' in r ? r.result : undefined);
        tx.onabort = () => reject(tx.error);
      });
    } finally {
      d.close();
    }
  };
  window.tovimoStorage = {
    // The text saved at `key`: IndexedDB's record, else localStorage's.
    async read(key) {
      const v = await inTx('readonly', (s) => s.get(key));
      return v === undefined ? localStorage.getItem(key) : v;
    },
    clear: async () => {
      localStorage.clear();
      await inTx('readwrite', (s) => s.clear());
    },
    // Empties both, then plants `records` (key -> value) in one of them.
    async plant(where, records) {
      await this.clear();
      if (where === 'localStorage') {
        for (const [k, v] of Object.entries(records)) localStorage.setItem(k, v);
      } else {
        await inTx('readwrite', (s) => {
          for (const [k, v] of Object.entries(records)) s.put(v, k);
        });
      }
    },
  };
}
const stored = (page, key = KEY) => page.evaluate((k) => window.tovimoStorage.read(k), key);
const plant = (page, where, records) =>
  page.evaluate((w, r) => window.tovimoStorage.plant(w, r), where, records);
const entry = (text, key) => {
  const m = new RegExp('key="' + key + '" value="(-?\\d+)"').exec(text || '');
  return m ? Number(m[1]) : null;
};
// What a stored file says of the three family options, as bits.
const bitsIn = (text) => (entry(text, 'family_read_aloud') ? 1 : 0) |
  (entry(text, 'family_letter_slots') ? 2 : 0) | (entry(text, 'family_colour_marks') ? 4 : 0);

// A full origin: while window.tovimoFull is set, every put into IndexedDB
// fails as a full origin's does (the transaction aborts with
// QuotaExceededError), and so does localStorage.setItem. Reads still work.
function fullOrigin() {
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    if (!window.tovimoFull) return put.apply(this, args);
    const tx = this.transaction;
    const r = put.apply(this, args);
    Object.defineProperty(tx, 'error', {configurable: true,
      get: () => new DOMException('The quota has been exceeded.', 'QuotaExceededError')});
    tx.abort();
    return r;
  };
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (...args) {
    if (window.tovimoFull && !String(args[0]).startsWith('filler.')) {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    }
    return setItem.apply(this, args);
  };
}

const HEAD = '<?xml version="1.0" encoding="utf-8"?>\n<settings>\n';
const HOSTILE = [
  ['garbage', 'hello'],
  ['empty', ''],
  ['JSON', '{"chack_lock_level": 2}'],
  ['another root', '<?xml version="1.0"?>\n<preferences>\n  <int key="chack_lock_level" value="2"/>\n' +
   '</preferences>\n'],
  ['half file', HEAD + '  <int key="chack_lock_le'],
  ['over 64 KiB', HEAD + Array.from({length: 2200}, (_, i) => '  <int key="foreign.' + i +
   '" value="' + i + '"/>\n').join('') + '</settings>\n'],
  ['3 MB', 'x'.repeat(3000000)],
  // Not hostile as a whole: its good entry is kept, and the original is
  // copied aside (written in place, stored when it is closed).
  ['bad entries', HEAD + '  <int key="chack_lock_level" value="2"/>\n  <int key="temp" value="x"/>\n' +
   '</settings>\n'],
];

// Records IndexedDB can hold that are no text at all: kept aside as their
// JSON text.
const NOT_TEXT = [
  ['a number', 42],
  ['an object', {chack_lock_level: 2}],
];

// Where a family's settings may be found: IndexedDB, and localStorage,
// where the older version kept them (read once, taken over).
const WHERE = ['IndexedDB', 'localStorage'];

const checks = {
  async setaside(browser, url) {
    const page = await newPage(browser);
    const lines = [];
    let ok = true;
    try {
      for (const where of WHERE) {
        const found = [];
        for (const [name, value] of where === 'IndexedDB' ? HOSTILE.concat(NOT_TEXT) : HOSTILE) {
          await page.goto(plain(url));
          await plant(page, where, {[KEY]: value});
          page.consoleLines = [];
          await playedPage(page, url);
          // Colour marks alone: not what a family starts with.
          await setOptions(page, 4);
          const file = await stored(page);
          const aside = await stored(page, KEY + '.corrupt');
          const blocked = await page.evaluate(() => window.tovimoStorageBlocked || null);
          await page.reload();
          await page.waitForFunction(() => window.tovimoStartedAt, {timeout: 120000});
          const bits = await options(page);
          const kept = aside === (typeof value === 'string' ? value : JSON.stringify(value));
          const saved = bitsIn(file) === 4;
          const good = kept && saved && bits === 4 && !blocked;
          if (!good) ok = false;
          found.push(name + ': ' + (kept ? 'kept aside' : 'NOT kept aside') + ', ' +
            (saved ? 'saved' : 'NOT saved') + ', ' + (bits === 4 ? 'read back' : 'read back as ' + bits) +
            (blocked ? ', storage taken as blocked' : ''));
        }
        lines.push('in ' + where + ': ' + found.join('; '));
      }
      return [ok, lines.join(' | ')];
    } finally {
      await page.close();
    }
  },

  // A family's saved settings in localStorage (the older version's) are
  // read, and the first save stores them in IndexedDB: the unlock survives
  // the move, and later visits read it from there.
  async move(browser, url) {
    const page = await newPage(browser);
    try {
      await page.goto(plain(url));
      await plant(page, 'localStorage', {[KEY]: HEAD + '  <int key="chack_lock_level" value="2"/>\n' +
        '  <int key="family_colour_marks" value="1"/>\n  <int key="family_letter_slots" value="0"/>\n' +
        '  <int key="family_read_aloud" value="0"/>\n</settings>\n'});
      await playedPage(page, url);
      const read = await options(page);
      await setOptions(page, 6);
      const inDb = await page.evaluate((k) => new Promise((resolve) => {
        const open = indexedDB.open('tovimo-store', 1);
        open.onsuccess = () => {
          const r = open.result.transaction('files').objectStore('files').get(k);
          r.onsuccess = () => resolve(r.result === undefined ? null : r.result);
          r.onerror = () => resolve(null);
        };
        open.onerror = () => resolve(null);
      }), KEY);
      const left = await page.evaluate((k) => localStorage.getItem(k), KEY);
      await page.reload();
      await page.waitForFunction(() => window.tovimoStartedAt, {timeout: 120000});
      const again = await options(page);
      const ok = read === 4 && entry(inDb, 'chack_lock_level') === 2 && bitsIn(inDb) === 6 &&
        again === 6 && !!left;
      return [ok, 'options read as ' + read + ' (4 in localStorage); IndexedDB then holds level ' +
        entry(inDb, 'chack_lock_level') + ' and options ' + bitsIn(inDb) + ' (6 set); read again as ' +
        again + '; localStorage ' + (left ? 'keeps its copy' : 'lost its copy')];
    } finally {
      await page.close();
    }
  },

  async quota(browser, url) {
    const page = await newPage(browser);
    try {
      // Saved settings (colour marks alone, level 2 unlocked), then a full origin.
      await page.goto(plain(url));
      await plant(page, 'IndexedDB', {[KEY]: HEAD + '  <int key="chack_lock_level" value="2"/>\n' +
        '  <int key="family_colour_marks" value="1"/>\n  <int key="family_letter_slots" value="0"/>\n' +
        '  <int key="family_read_aloud" value="0"/>\n</settings>\n'});
      // The game idles while its saves are made from here; each save's end
      // is told by a store event.
      let trace = [];
      let stderr = [];
      let flushed = null;
      let last = '"op":"flush"';
      await page.exposeFunction('tovimoOut', (s, line) => {
        (s === 'stdout' ? trace : stderr).push(line);
        if (flushed && line.includes(last)) flushed();
      });
      // Runs `f` in the page until the store event `op` (the save's last).
      const save = (f, op = 'flush') => {
        last = '"op":"' + op + '"';
        const done = new Promise((resolve) => (flushed = resolve));
        return Promise.all([page.evaluate(f), Promise.race([done,
          new Promise((resolve) => setTimeout(resolve, 10000))])]);
      };
      await page.exposeFunction('tovimoShot', () => {});
      await page.exposeFunction('tovimoExit', () => {});
      // Played, with the trace on standard output: the frames keep the pace
      // of the display, and the trace stays open as long as the page. The
      // origin is full from the start: reading needs no room.
      await page.evaluateOnNewDocument(() => {
        window.TOVIMO_RUN = {args: ['--trace', '-'], files: {}};
        window.tovimoFull = true;
      });
      // The start-up's own save fails too: it is told before this check's.
      last = '"op":"save_failed"';
      const startUp = new Promise((resolve) => (flushed = resolve));
      await page.goto(url + 'index.html?nosw');
      await page.waitForFunction(() => window.tovimoStartedAt, {timeout: 120000});
      await settled(page);
      await Promise.race([startUp, new Promise((resolve) => setTimeout(resolve, 10000))]);
      const problems = [];
      const read = await options(page);
      if (read !== 4) problems.push('a full origin hid the saved options (read ' + read + ', not 4)');
      const blocked = await page.evaluate(() => window.tovimoStorageBlocked || null);
      if (blocked) problems.push('a full origin counts as blocked storage (' + blocked + ')');
      // Read aloud and letter slots: the save does not fit.
      trace = [];
      stderr = [];
      await save(() => window.Module._tovimo_web_set_family_options(3), 'save_failed');
      // What the parents' corner is told: a failed save, then one saved again.
      const told = (op) => trace.filter((l) => l.includes('"ev":"store"') && l.includes('"op":"' + op + '"'));
      if (told('save_failed').length !== 1) {
        problems.push('the save that did not fit was told ' + told('save_failed').length +
          ' times as save_failed, not once');
      }
      const said = stderr.filter((l) => l.includes('cannot write'));
      if (said.length !== 1) problems.push(said.length + ' lines on standard error about it, not 1');
      if (bitsIn(await stored(page)) !== 4) problems.push('the stored file changed though the save failed');
      // Room again: the next save stores the options the failed one kept in memory.
      await page.evaluate(() => (window.tovimoFull = false));
      trace = [];
      await save(() => window.Module._tovimo_web_set_family_options(
        window.Module._tovimo_web_family_options()), 'saved_again');
      if (told('saved_again').length !== 1) {
        problems.push('the save with room again was told ' + told('saved_again').length + ' times, not once');
      }
      await settled(page);
      const text = await stored(page);
      if (bitsIn(text) !== 3 || entry(text, 'chack_lock_level') !== 2) {
        problems.push('after the next save storage holds options ' + bitsIn(text) + ', level ' +
          entry(text, 'chack_lock_level'));
      }
      // In a played page the line reaches the console.
      const played = await newPage(browser);
      try {
        await played.goto(plain(url));
        // No settings stored yet: the save needs room that is not there.
        await played.evaluate(() => window.tovimoStorage.clear());
        await played.evaluateOnNewDocument(() => (window.tovimoFull = true));
        await playedPage(played, url);
        await settled(played);
        played.consoleLines = [];
        await setOptions(played, 4);
        const seen = played.consoleLines.filter((l) => l.includes('cannot write'));
        if (seen.length !== 1) problems.push('a played page\'s console got ' + seen.length + ' lines, not 1');
        const note = await played.evaluate(() => {
          const e = document.getElementById('note');
          return e && !e.hidden ? e.textContent : '';
        });
        if (!/could not save/.test(note)) problems.push('the page\'s corner said "' + note + '"');
      } finally {
        await played.close();
      }
      return [problems.length === 0, problems.length ? problems.join('; ') :
        'full origin: options read, the save that did not fit told as save_failed with one line "' +
        (said[0] || '') + '", the next save with room stored it and was told as saved_again, ' +
        'a played page\'s console got the line and its corner said so'];
    } finally {
      await page.close();
    }
  },

  async dots(browser, url) {
    const page = await newPage(browser);
    const lines = [];
    let ok = true;
    try {
      for (const where of WHERE) {
        await page.goto(plain(url));
        await plant(page, where, {[KEY]: '<settings><int key="family_colour_marks" value="1"/>' +
          '<int key="family_letter_slots" value="0"/><int key="family_read_aloud" value="0"/></settings>',
        'tovimo-kids/.': 'dot', 'tovimo-kids/..': 'dot dot'});
        await playedPage(page, url);
        const blocked = await page.evaluate(() => window.tovimoStorageBlocked || null);
        const read = await options(page);
        await setOptions(page, 6);
        const saved = bitsIn(await stored(page));
        const left = [await stored(page, 'tovimo-kids/.'), await stored(page, 'tovimo-kids/..')];
        const alone = left[0] === 'dot' && left[1] === 'dot dot';
        if (blocked || read !== 4 || saved !== 6 || !alone) ok = false;
        lines.push('in ' + where + ': ' + (blocked ? 'storage taken as blocked (' + blocked + ')' : 'storage in use') +
          ', options read as ' + read + ' (4 stored), saved as ' + saved + ' (6 set), the two keys ' +
          (alone ? 'left alone' : 'changed'));
      }
      return [ok, lines.join(' | ')];
    } finally {
      await page.close();
    }
  },

  // Two tabs each switch an option of their own, 0, 1, 5 and 10 ms apart,
  // and with the second tab's thread busy for 50 ms before its switch:
  // once both saves are done, storage holds both switches.
  async tabs(browser, url) {
    const a = await newPage(browser);
    const b = await newPage(browser);
    const lines = [];
    let lost = 0;
    try {
      await a.goto(plain(url));
      await a.evaluate(() => window.tovimoStorage.clear());
      await Promise.all([playedPage(a, url), playedPage(b, url)]);
      const ROUNDS = 20;
      for (const [gap, busy] of [[0, 0], [1, 0], [5, 0], [10, 0], [0, 50], [10, 50]]) {
        let lostHere = 0;
        for (let round = 0; round < ROUNDS; ++round) {
          // A flips read aloud, B colour marks, each from what it has in force.
          const mine = await a.evaluate(() => window.Module._tovimo_web_family_options());
          const theirs = await b.evaluate(() => window.Module._tovimo_web_family_options());
          const wantA = !(mine & 1);
          const wantB = !(theirs & 4);
          const first = a.evaluate(() => {
            const o = window.Module._tovimo_web_family_options();
            window.Module._tovimo_web_set_family_options(o ^ 1);
          });
          if (gap) await new Promise((resolve) => setTimeout(resolve, gap));
          const second = b.evaluate((ms) => {
            const until = performance.now() + ms;
            while (performance.now() < until) {
              // the tab's thread is held
            }
            const o = window.Module._tovimo_web_family_options();
            window.Module._tovimo_web_set_family_options(o ^ 4);
          }, busy);
          await Promise.all([first, second]);
          await Promise.all([settled(a), settled(b)]);
          const text = await stored(a);
          if (entry(text, 'family_read_aloud') !== (wantA ? 1 : 0) ||
              entry(text, 'family_colour_marks') !== (wantB ? 1 : 0)) ++lostHere;
        }
        lost += lostHere;
        lines.push(gap + ' ms' + (busy ? ' (B busy ' + busy + ' ms)' : '') + ': ' + lostHere + ' of ' +
          ROUNDS + ' lost');
      }
      return [lost === 0, lines.join(', ')];
    } finally {
      await a.close();
      await b.close();
    }
  },

  // Site data cleared while the page is open (the browser closes the
  // store's connection): the next save opens it again and stores.
  async cleared(browser, url) {
    const page = await newPage(browser);
    try {
      await page.goto(plain(url));
      await page.evaluate(() => window.tovimoStorage.clear());
      await playedPage(page, url);
      await setOptions(page, 4);
      const cdp = await page.createCDPSession();
      await cdp.send('Storage.clearDataForOrigin', {origin: new URL(url).origin, storageTypes: 'all'});
      await cdp.detach();
      await setOptions(page, 6);
      const failed = await page.evaluate(() => window.tovimoSaveFailed || null);
      const saved = bitsIn(await stored(page));
      return [saved === 6 && !failed, 'after the clearing the save ' +
        (failed ? 'failed: ' + failed : 'was made') + ', storage holds options ' + saved + ' (6 set)'];
    } finally {
      await page.close();
    }
  },

  async kill(_browser, url) {
    return killedBrowser(url);
  },

  async private(browser, url) {
    const context = await browser.createBrowserContext();
    const again = await browser.createBrowserContext();
    try {
      const page = await newPage(context);
      await playedPage(page, url);
      await setOptions(page, 4);
      await page.reload();
      await page.waitForFunction(() => window.tovimoStartedAt, {timeout: 120000});
      const bits = await options(page);
      const note = await page.evaluate(() => {
        const e = document.getElementById('note');
        return {shown: !!e && !e.hidden, blocked: window.tovimoStorageBlocked || null};
      });
      // Another private window starts afresh.
      const other = await newPage(again);
      await playedPage(other, url);
      const fresh = await options(other);
      const ok = bits === 4 && !note.shown && !note.blocked && fresh === DEFAULT_BITS;
      return [ok, 'options ' + (bits === 4 ? 'kept over a reload' : 'read back as ' + bits) +
        ' in the private window, ' + (note.shown ? 'a note shown' : 'no note') +
        (note.blocked ? ', storage taken as blocked' : '') + ', another private window starts on ' +
        (fresh === DEFAULT_BITS ? 'the defaults' : 'options ' + fresh)];
    } finally {
      await context.close();
      await again.close();
    }
  },

  async sw(browser) {
    return serviceWorker(browser);
  },
};

// --- a browser killed after a save ------------------------------------------
// Ten rounds on one profile: a Chromium of its own starts, reads the options
// the last round saved, saves others, and 1 s after the save is killed with
// its process group (SIGKILL: no shut-down of any kind).
async function killedBrowser(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tovimo-kill-'));
  const ROUNDS = 10;
  // Colour marks alone, then letter slots alone, in turn: never the defaults.
  const wanted = (round) => (round % 2 ? 2 : 4);
  let kept = 0;
  const found = [];
  try {
    for (let round = 0; round <= ROUNDS; ++round) {
      const browser = await puppeteer.launch({executablePath: CHROMIUM, headless: 'new',
        userDataDir: profile, args: FLAGS});
      const proc = browser.process();
      const gone = new Promise((resolve) => proc.once('exit', resolve));
      try {
        const page = await newPage(browser);
        if (round === 0) {
          await page.goto(plain(url));
          await page.evaluate(() => window.tovimoStorage.clear());
        }
        await playedPage(page, url);
        if (round > 0) {
          const bits = await options(page);
          if (bits === wanted(round - 1)) ++kept;
          else found.push('round ' + round + ': read ' + bits + ', saved ' + wanted(round - 1));
        }
        if (round === ROUNDS) break;
        await setOptions(page, wanted(round));
        await new Promise((resolve) => setTimeout(resolve, 1000));
      } finally {
        try {
          process.kill(-proc.pid, 'SIGKILL');
        } catch (e) {
          proc.kill('SIGKILL');
        }
        await gone;
      }
    }
  } finally {
    fs.rmSync(profile, {recursive: true, force: true});
  }
  return [kept === ROUNDS, 'kept after SIGKILL 1 s after the save: ' + kept + ' of ' + ROUNDS +
    (found.length ? ' (' + found.join('; ') + ')' : '')];
}

// --- the service worker ------------------------------------------------------
// Three builds served in turn from one folder name: A (the built site), B
// (A with a changed style sheet, its own sw.js and build.js) and C (B with
// another change, then its style sheet changed again after its list of
// hashes was made: what a cache in front of a half-deployed server sends).
function makeBuild(from, to, css, after) {
  fs.cpSync(from, to, {recursive: true});
  fs.appendFileSync(path.join(to, 'style.css'), css);
  fs.rmSync(path.join(to, 'sw.js'), {force: true});
  fs.rmSync(path.join(to, 'build.js'), {force: true});
  childProcess.execFileSync('cmake', ['-DSITE=' + to, '-DIN=' + path.join(repo, 'host/web/sw.js.in'),
    '-DOUT=' + path.join(to, 'sw.js'), '-P', path.join(repo, 'host/web/service_worker.cmake')]);
  if (after) fs.appendFileSync(path.join(to, 'style.css'), after);
  return /BUILD = '([^']+)'/.exec(fs.readFileSync(path.join(to, 'sw.js'), 'utf8'))[1];
}

async function serviceWorker(browser) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tovimo-sw-'));
  const link = path.join(work, 'site');
  const use = (dir) => {
    fs.rmSync(link, {force: true});
    fs.symlinkSync(dir, link);
  };
  const a = /BUILD = '([^']+)'/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
  const b = makeBuild(site, path.join(work, 'b'), '\n/* build b */\n');
  const c = makeBuild(path.join(work, 'b'), path.join(work, 'c'), '\n/* build c */\n', '/* deployed later */\n');
  use(site);
  // Every file may be kept for an hour, sw.js included (the browser checks
  // that one past the cache itself).
  const {server, url} = await serve(link, 0, {headers: () => ({'Cache-Control': 'max-age=3600'})});
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(url + 'index.html');
    await page.waitForFunction(() => window.tovimoStartedAt || window.tovimoFailed, {timeout: 120000});
    const state = () => page.evaluate(async () => {
      const keys = (await caches.keys()).filter((k) => k.startsWith('tovimo-')).sort();
      const reg = await navigator.serviceWorker.getRegistration();
      const css = {};
      for (const k of keys) {
        const hit = await (await caches.open(k)).match('style.css');
        css[k] = hit ? (await hit.text()).trim().split('\n').pop() : null;
      }
      return {keys, css, installing: !!(reg && reg.installing), waiting: !!(reg && reg.waiting)};
    });
    const settled = async () => {
      await page.evaluate(async () => {
        const reg = await navigator.serviceWorker.ready;
        await reg.update().catch(() => {});
        // Until the new worker is active or has failed (redundant).
        const worker = reg.installing || reg.waiting;
        if (!worker) return;
        await new Promise((resolve) => {
          const check = () => {
            if (worker.state === 'activated' || worker.state === 'redundant') resolve();
          };
          worker.addEventListener('statechange', check);
          check();
        });
      });
      return state();
    };
    const problems = [];
    let s = await settled();
    if (s.keys.join() !== 'tovimo-' + a) problems.push('build A: caches ' + s.keys.join());
    // Build B: its cache must hold its own style sheet, not A's from the HTTP cache.
    use(path.join(work, 'b'));
    s = await settled();
    const bCss = s.css['tovimo-' + b];
    if (s.keys.join() !== 'tovimo-' + b) problems.push('build B: caches ' + s.keys.join());
    if (bCss !== '/* build b */') problems.push('build B cached the style sheet "' + bCss + '"');
    // Build C does not match its own hashes: B stays.
    use(path.join(work, 'c'));
    s = await settled();
    if (s.keys.join() !== 'tovimo-' + b || s.css['tovimo-' + b] !== '/* build b */') {
      problems.push('after the mismatched build C: caches ' + JSON.stringify(s.css));
    }
    const served = await page.evaluate(async () => (await (await fetch('style.css')).text()).trim().split('\n').pop());
    if (served !== '/* build b */') problems.push('the page got the style sheet "' + served + '"');
    return [problems.length === 0, problems.length ? problems.join('; ') :
      'A installed; B installed with its own files behind max-age=3600; C (a file not matching its ' +
      'hash) refused, B kept and served'];
  } finally {
    await context.close();
    server.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
}

async function main() {
  const names = wanted.length ? wanted : Object.keys(checks);
  for (const n of names) {
    if (!checks[n]) {
      console.error('store: no check named ' + n + ' (' + Object.keys(checks).join(', ') + ')');
      process.exit(2);
    }
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tovimo-store-'));
  const browser = await puppeteer.launch({executablePath: CHROMIUM, headless: 'new',
    userDataDir: profile, args: FLAGS});
  const {server, url} = await serve(site, 0);
  let failed = 0;
  try {
    for (const n of names) {
      const start = Date.now();
      let ok = false;
      let what = '';
      try {
        [ok, what] = await checks[n](browser, url);
      } catch (e) {
        what = 'error: ' + e.message;
      }
      if (!ok) failed++;
      console.log((ok ? 'ok     ' : 'FAILED ') + ('store ' + n).padEnd(14) + ' ' + what + ' (' +
        ((Date.now() - start) / 1000).toFixed(1) + ' s)');
    }
  } finally {
    server.close();
    await browser.close().catch(() => {});
    fs.rmSync(profile, {recursive: true, force: true});
  }
  process.exit(failed ? 1 : 0);
}

main();
