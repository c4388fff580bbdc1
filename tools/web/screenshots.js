#!/usr/bin/env node
// The browser's screenshots in docs/screenshots/web-*.png, taken in Chromium
// from the built page as a person plays it (the family host, 1024 x 768):
// the loading screen with its progress bar, the main screen, the parental
// gate over the rate-us popup, the "would open" card, the parents' corner
// and the gate on a phone held sideways. Usage: tools/web/screenshots.js [--site DIR] [--out DIR]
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
    console.error("screenshots: unknown option '" + argv[i] + "' (--site DIR, --out DIR)");
    process.exit(2);
  }
}
fs.mkdirSync(out, {recursive: true});
const W = 1024;
const H = 768;
const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));

(async () => {
  const {server, url} = await serve(site, 0);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tovimo-shots-'));
  const browser = await puppeteer.launch({executablePath: CHROMIUM,
    headless: 'new', userDataDir: profile,
    args: FLAGS});
  try {
    const page = await browser.newPage();
    await page.setViewport({width: W, height: H, deviceScaleFactor: 1});
    // A design point (origin bottom left) on the page.
    const tap = async (x, y) => {
      await page.mouse.click(x, H - y);
      await sleep(0.2);
    };
    const shot = async (name) => {
      await page.screenshot({path: path.join(out, 'web-' + name + '.png')});
      console.log('web-' + name + '.png');
    };
    // The family layer's cards are drawn on the canvas: a click on the
    // middle of a button where it is drawn, and waits for the card `kind`.
    const press = async (name) => {
      const [l, t, w, h] = await cards.buttonBox(page, name);
      await page.mouse.click(l + w / 2, t + h / 2);
      await cards.frames(page);
    };
    const card = (kind) => page.waitForFunction((k) =>
      JSON.parse(window.Module.ccall('tovimo_web_family_state', 'string', [], [])).card === k,
    {timeout: 10000}, kind);
    // Answers the gate up now as a grown-up would: reads its task in words
    // and taps the digits and OK.
    const answerGate = async () => {
      for (const d of String(cards.gateAnswer(await cards.state(page)))) await press(d);
      await press('ok');
    };
    await page.goto(url + 'index.html?nosw');
    await page.waitForFunction(() => window.tovimoFirstFrame, {timeout: 60000});
    await sleep(1.5);
    await shot('loading');
    await sleep(10.5);
    await shot('main');
    // Play, the next arrow, the locked level 2 (its rate-us popup), rate.
    await tap(400, 250);
    await sleep(1.5);
    await tap(964, 385);
    await sleep(1.1);
    await tap(530, 384);
    await sleep(0.8);
    await tap(391, 293);
    await card('gate');
    await sleep(0.3);
    await shot('gate');
    // The grown-up's answer.
    await answerGate();
    await card('page');
    await shot('would-open');
    await press('page_ok');
    await sleep(0.5);
    // The parents' corner, as the settings panel's entry opens it.
    await page.evaluate(() => window.Module._tovimo_web_family_open_corner());
    await card('gate');
    await answerGate();
    await card('parents_corner');
    await sleep(0.3);
    await shot('parents-corner');
    await press('done');
    // The gate on a phone held sideways (844 x 390 CSS px at ratio 2).
    await page.setViewport({width: 844, height: 390, deviceScaleFactor: 2});
    await page.waitForFunction(() => document.getElementById('canvas').width === 1688, {timeout: 10000});
    await page.evaluate(() => window.Module._tovimo_web_family_open_corner());
    await card('gate');
    await sleep(0.5);
    await shot('gate-phone');
  } finally {
    await browser.close().catch(() => {});
    fs.rmSync(profile, {recursive: true, force: true});
    server.close();
  }
})().catch((e) => {
  console.error('screenshots: ' + e.message);
  process.exit(1);
});
