#!/usr/bin/env node
// The parents' picture of progress after a week of play, shot in Chromium
// from the built page at a phone's size held sideways (844 x 390) and a
// tablet's (1280 x 800), both at device pixel ratio 2 with touch emulation.
// A week's learning record is planted in the page's store first (IndexedDB,
// the file the game reads at start); then the corner is opened as its
// settings entry opens it, the gate is answered by finger (its task read
// from its words) and Progress is tapped.
// Writes docs/screenshots/web-progress-phone.png and web-progress-tablet.png.
// Usage: tools/web/progress-shots.js [--site DIR] [--out DIR]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const repo = path.resolve(__dirname, '..', '..');
const puppeteer = require(path.join(repo, 'tools', 'web', 'node_modules', 'puppeteer-core'));
const {serve} = require(path.join(repo, 'tools', 'web', 'serve.js'));
const {CHROMIUM, FLAGS} = require(path.join(repo, 'tools', 'web', 'session.js'));
const cards = require(path.join(repo, 'tests', 'web', 'cards.js'));
let site = path.join(repo, 'build-web', 'site');
let out = path.join(repo, 'docs', 'screenshots');
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  if (argv[i] === '--site') site = argv[++i];
  else if (argv[i] === '--out') out = argv[++i];
  else {
    console.error("progress-shots: unknown option '" + argv[i] + "' (--site DIR, --out DIR)");
    process.exit(2);
  }
}
const SHAPES = [['phone', 844, 390], ['tablet', 1280, 800]];
const STORE_KEY = 'tovimo-kids/settings.xml';
const ITEMS = {letters: 26, numbers: 10, words: 26, colours: 10, counts: 10};

// Today as the learning record counts days: 1 + days since 2026-01-01,
// local time.
function today() {
  const now = new Date();
  return Math.round((Date.UTC(now.getFullYear(), now.getMonth(), now.getDate()) -
    Date.UTC(2026, 0, 1)) / 86400000) + 1;
}

// One item's stored value (app/learning_record.h): strength, whether the
// first answer was right, seconds, times asked, day.
function item({strength, right, seconds, asked, day}) {
  return strength | (right ? 8 : 0) | (Math.min(seconds, 31) << 4) | (Math.min(asked, 127) << 9) |
    day * 65536;
}

// A week of a four-year-old: six days of play (none on the fourth), more
// each day; the first letters and words known, the later ones on the way,
// three colours missed again and again, the counts up to seven known.
function week() {
  const day = today();
  const values = {family_adaptive: 1, chack_lock_level: 2};
  const put = (activity, i, strength, asked) => {
    values['learn_' + activity + '_' + i] = item({strength, right: strength > 0, seconds: 4,
      asked, day: day - (i % 3)});
  };
  for (const activity of ['letters', 'words']) {
    for (let i = 0; i < 14; ++i) put(activity, i, i < 6 ? 4 : i < 11 ? 2 : 0, 3 + (i % 4));
  }
  for (let i = 0; i < ITEMS.numbers; ++i) put('numbers', i, i < 5 ? 5 : i < 8 ? 1 : 0, 4);
  for (let i = 0; i < ITEMS.colours; ++i) put('colours', i, i < 3 ? 0 : i < 8 ? 3 : 1, 6);
  for (let i = 0; i < 9; ++i) put('counts', i, i < 7 ? 4 : 1, 3);
  const minutes = [6, 9, 0, 12, 14, 18, 21];
  for (let d = 0; d < minutes.length; ++d) {
    const which = day - (minutes.length - 1 - d);
    if (minutes[d] > 0) values['learn_day_' + (which % 14)] = which * 131072 + minutes[d] * 60;
  }
  let xml = '<?xml version="1.0" encoding="utf-8"?>\n<settings>\n';
  for (const k of Object.keys(values).sort()) xml += '  <int key="' + k + '" value="' + values[k] + '"/>\n';
  return xml + '</settings>\n';
}

(async () => {
  fs.mkdirSync(out, {recursive: true});
  const {server, url} = await serve(site, 0);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tovimo-progress-'));
  const browser = await puppeteer.launch({executablePath: CHROMIUM,
    headless: 'new', userDataDir: profile,
    args: FLAGS});
  try {
    const page = await browser.newPage();
    const cdp = await page.target().createCDPSession();
    // Planted from a page of the origin that is not the game, so that no
    // running game saves over it.
    await page.goto(url + 'manifest.webmanifest');
    await page.evaluate((key, text) => new Promise((resolve, reject) => {
      const open = indexedDB.open('tovimo-store', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('files');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const tx = open.result.transaction('files', 'readwrite');
        tx.objectStore('files').put(text, key);
        tx.oncomplete = () => {
          open.result.close();
          resolve();
        };
        tx.onabort = () => reject(tx.error);
      };
    }), STORE_KEY, week());

    let shape = {w: 1024, h: 768};
    const setShape = async (w, h) => {
      shape = {w, h};
      await cdp.send('Emulation.setDeviceMetricsOverride', {width: w, height: h, deviceScaleFactor: 2, mobile: true});
      await cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
    };
    const card = (kind) => page.waitForFunction((k) =>
      JSON.parse(window.Module.ccall('tovimo_web_family_state', 'string', [], [])).card === k,
    {timeout: 10000}, kind);
    // A finger on the middle of a card's button, where the page draws it.
    const touch = async (name) => {
      const box = await cards.buttonBox(page, name);
      if (!box) throw new Error('no card button "' + name + '"');
      const [l, t, w, h] = box;
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart',
        touchPoints: [{x: l + w / 2, y: t + h / 2, id: 1, radiusX: 4, radiusY: 4, force: 1}]});
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
      await cards.frames(page);
    };

    await setShape(...SHAPES[0].slice(1));
    await page.goto(url + 'index.html?nosw');
    await page.waitForFunction(() => window.tovimoStartedAt || window.tovimoFailed, {timeout: 120000});
    const failed = await page.evaluate(() => window.tovimoFailed || null);
    if (failed) throw new Error('the page failed: ' + failed);
    // The cards' font comes with the second asset package.
    await page.waitForFunction(() => 'rest in' in window.tovimoMarks, {timeout: 120000});
    for (const [name, w, h] of SHAPES) {
      await setShape(w, h);
      await page.waitForFunction((cw, ch) => {
        const c = document.getElementById('canvas');
        return c.clientWidth === cw && c.clientHeight === ch && c.width === cw * 2 && c.height === ch * 2;
      }, {timeout: 10000}, w, h);
      await page.evaluate(() => window.Module._tovimo_web_family_open_corner());
      await card('gate');
      for (const d of String(cards.gateAnswer(await cards.state(page)))) await touch(d);
      await touch('ok');
      await card('parents_corner');
      await touch('progress');
      await card('progress');
      await cards.frames(page);
      const {data} = await cdp.send('Page.captureScreenshot', {format: 'png'});
      const file = path.join(out, 'web-progress-' + name + '.png');
      fs.writeFileSync(file, Buffer.from(data, 'base64'));
      console.log(path.relative(repo, file) + ' (' + shape.w + 'x' + shape.h + ' at ratio 2)');
      await touch('done');
      await card('parents_corner');
      await touch('done');
      await card('none');
    }
  } finally {
    await browser.close().catch(() => {});
    fs.rmSync(profile, {recursive: true, force: true});
    server.close();
  }
})().catch((e) => {
  console.error('progress-shots: ' + e.message);
  process.exit(1);
});
