// One Chromium and the built page served on 127.0.0.1, for as many runs as a
// caller makes: tools/web-run makes one, the browser tests (tests/web/run)
// all of theirs, so Chromium starts once and each run costs only its page.
//
//   const s = await Session.start({site, profile, port, flags});
//   const ctx = await s.context();         // storage of its own (none kept)
//   const tab = await s.tab(ctx);          // a page for scripted runs
//   const r = await tab.run({args, files}); // {code, trace, stderr, failed}
//   await s.close();
//
// A run is the shell's command line and files put in place before the page's
// scripts run (window.TOVIMO_RUN, read by host/web/page.js); its output comes
// back through the functions exposed to the page.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const repo = path.resolve(__dirname, '..', '..');
const CHROMIUM = process.env.TOVIMO_CHROMIUM || '/usr/bin/chromium';
const SITE = path.join(repo, 'build-web', 'site');
// A software WebGL without a GPU or display, sound without a gesture when a
// run asks for it, and no throttling of pages that are not in front.
const FLAGS = ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--no-first-run', '--no-default-browser-check', '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'];

function load() {
  try {
    return {
      puppeteer: require(path.join(__dirname, 'node_modules', 'puppeteer-core')),
      serve: require(path.join(__dirname, 'serve.js')).serve,
    };
  } catch (e) {
    const err = new Error('puppeteer-core is missing (run scripts/setup --web)');
    err.missing = true;
    throw err;
  }
}

class Session {
  // site: the built page; profile: the browser's profile folder (kept), or
  // none for a fresh one removed by close(); port: the port to serve on (0:
  // any free one); flags: more Chromium flags.
  static async start({site = SITE, profile = null, port = 0, flags = []} = {}) {
    const {puppeteer, serve} = load();
    const s = new Session();
    s.served = await serve(site, port);
    s.url = s.served.url;
    s.ownProfile = !profile;
    s.profile = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'tovimo-web-'));
    try {
      s.browser = await puppeteer.launch({executablePath: CHROMIUM, headless: 'new',
        userDataDir: s.profile, args: [...FLAGS, ...flags]});
    } catch (e) {
      s.served.server.close();
      if (s.ownProfile) fs.rmSync(s.profile, {recursive: true, force: true});
      throw e;
    }
    return s;
  }

  // The profile's own context (storage kept in the profile folder), or with
  // fresh: true a context of its own, whose storage starts empty and is
  // dropped with it: runs in different contexts never see each other's
  // settings, and may run side by side.
  async context({fresh = true} = {}) {
    return fresh ? this.browser.createBrowserContext() : this.browser.defaultBrowserContext();
  }

  // A page in `ctx` for scripted runs (see Tab), or a plain page with
  // `plain: true` (what a person gets: no run, the family host).
  async tab(ctx, options = {}) {
    const page = await ctx.newPage();
    const [w, h] = options.frame || [1024, 768];
    await page.setViewport({width: w, height: h, deviceScaleFactor: 1});
    if (options.setup) await page.evaluateOnNewDocument(options.setup, options.setupArg);
    if (options.plain) return page;
    const tab = new Tab(page, this.url, options);
    await tab.expose();
    return tab;
  }

  async close() {
    if (this.browser) await this.browser.close().catch(() => {});
    this.served.server.close();
    if (this.ownProfile) fs.rmSync(this.profile, {recursive: true, force: true});
  }
}

// A page that plays scripted runs one after the other. Its output goes to
// options.out(stream, line) when given (as it comes), else into the run's
// trace and stderr arrays; `shot FILE` is written to FILE.
class Tab {
  constructor(page, url, options) {
    this.page = page;
    this.url = url;
    this.options = options;
    this.current = null;
    this.script = null;
  }

  async expose() {
    const page = this.page;
    await page.exposeFunction('tovimoOut', (stream, line) => {
      const r = this.current;
      if (!r) return;
      if (this.options.out) this.options.out(stream, line);
      else if (stream === 'stdout') r.trace.push(line);
      else r.stderr.push(line);
    });
    await page.exposeFunction('tovimoShot', (file, dataUrl) => {
      const r = this.current;
      const png = Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64');
      const written = fs.promises.writeFile(file, png).catch((e) => {
        const line = 'shot ' + file + ' could not be written: ' + e.message;
        if (this.options.out) this.options.out('stderr', line);
        else if (r) r.stderr.push(line);
      });
      if (r) r.pending.push(written);
    });
    await page.exposeFunction('tovimoExit', (c) => this.current && this.current.end(c));
    page.on('pageerror', (e) => this.problem('page error: ' + e.message));
    page.on('close', () => this.current && this.current.end('closed'));
    page.on('console', (m) => {
      if (m.type() === 'error' && this.options.console) this.problem('console: ' + m.text(), false);
    });
  }

  // A page error ends the run (exit 1); a console error is only said.
  problem(text, ends = true) {
    const r = this.current;
    if (!r) return;
    if (this.options.out) this.options.out('stderr', 'web-run: ' + text);
    else r.stderr.push(text);
    if (ends) r.end(1);
  }

  // run({args, files}, {how, timeout}): navigates to the page (or
  // reloads it, how: 'reload') with that run and resolves when it ends:
  // {code, trace, stderr, failed} (failed: what the page said when it gave
  // up). code is the program's exit code, 1 for a page error, 'timeout'
  // after `timeout` seconds, 'closed' when the page was closed first.
  async run({args, files = {}}, {how = 'goto', timeout = 300} = {}) {
    const page = this.page;
    if (this.script) await page.removeScriptToEvaluateOnNewDocument(this.script.identifier);
    this.script = await page.evaluateOnNewDocument((r) => {
      window.TOVIMO_RUN = r;
    }, {args, files});
    const r = {trace: [], stderr: [], pending: []};
    let timer;
    const ended = new Promise((resolve) => {
      r.end = (c) => resolve(c);
      timer = setTimeout(() => resolve('timeout'), timeout * 1000);
    });
    this.current = r;
    try {
      // A page behind another gets no animation frames, which the program
      // starts on.
      await page.bringToFront();
      if (how === 'reload') await page.reload();
      else await page.goto(this.url + 'index.html?nosw');
      r.code = await ended;
    } catch (e) {
      this.problem(e.message, false);
      r.code = 1;
    } finally {
      clearTimeout(timer);
    }
    r.failed = await page.evaluate(() => window.tovimoFailed || null).catch(() => null);
    await Promise.all(r.pending);
    this.current = null;
    delete r.pending;
    delete r.end;
    return r;
  }
}

module.exports = {Session, FLAGS, CHROMIUM, SITE};
