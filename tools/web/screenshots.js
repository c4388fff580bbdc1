#!/usr/bin/env node
// The browser's screenshots in docs/screenshots/web-*.png, taken in Chromium
// from the built page as a person plays it (the family host, 1024 x 768):
// the loading screen with its progress bar, the main screen, the parental
// gate over the rate-us popup, the "would open" card and the parents'
// corner. Usage: tools/web/screenshots.js [--site DIR] [--out DIR]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const repo = path.resolve(__dirname, '..', '..');
const puppeteer = require(path.join(repo, 'tools', 'web', 'node_modules', 'puppeteer-core'));
const {serve} = require(path.join(repo, 'tools', 'web', 'serve.js'));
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
  const browser = await puppeteer.launch({executablePath: process.env.TOVIMO_CHROMIUM || '/usr/bin/chromium',
    headless: 'new', userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run']});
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
    // Answers the gate up now as a grown-up would: reads its sum, in the
    // host's own number words, and taps the digits and OK.
    const answerGate = () => page.evaluate(() => {
      const q = document.querySelector('.card .question').textContent;
      const words = q.replace(/^What is /, '').replace(/\?$/, '').split(' plus ');
      const value = (w) => [...Array(100).keys()].find((n) => window.TovimoHost.numberWords(n) === w);
      const sum = words.reduce((total, w) => total + value(w), 0);
      const key = (t) => [...document.querySelectorAll('.card button')].find((b) => b.textContent === t);
      for (const d of String(sum)) key(d).click();
      key('OK').click();
    });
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
    await page.waitForSelector('#cards.shown .card[data-kind="gate"]', {timeout: 10000});
    await sleep(0.3);
    await shot('gate');
    // The grown-up's answer.
    await answerGate();
    await page.waitForSelector('#cards.shown .card[data-kind="page"]', {timeout: 10000});
    await shot('would-open');
    await page.click('.card button');
    await sleep(0.5);
    // The parents' corner, as the settings panel's entry opens it.
    await page.evaluate(() => window.Module.host.openParentsCorner());
    await page.waitForSelector('#cards.shown .card[data-kind="gate"]', {timeout: 10000});
    await answerGate();
    await page.waitForSelector('#cards.shown .card[data-kind="parents_corner"]', {timeout: 10000});
    await shot('parents-corner');
  } finally {
    await browser.close().catch(() => {});
    fs.rmSync(profile, {recursive: true, force: true});
    server.close();
  }
})().catch((e) => {
  console.error('screenshots: ' + e.message);
  process.exit(1);
});
