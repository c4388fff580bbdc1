#!/usr/bin/env node
// The browser tests' driver (tests/web/run builds the page first): starts one
// Chromium and one server for all of them, loads the checks of each file in
// CHECK_FILES and runs them in order, each on storage that starts empty,
// beside the native headless runs they compare with. Prints one line per
// result; exits 1 when any failed.
//
// A check file exports {checks: {name: async (t) => result}}, where result
// is [ok, text], or a list of [label, ok, text] for a check that makes
// several. t gives:
//   t.player()            {ctx, tab}: the one page that plays scripted runs
//                         check after check, and its context, whose storage
//                         is emptied before a check first gets it. A page
//                         that has run the game starts it again in a
//                         fraction of a new page's time (its renderer is up,
//                         the program compiled), so plain runs go here.
//   t.run(tab, script, args, how)  a run in that tab ('reload': reloads it)
//   t.context()           a fresh browser context, closed after the check
//   t.tab(ctx, options)   a new page for scripted runs (or plain: true, a
//                         page as a person gets it), closed after the check
//   t.play(ctx, script, args, options)  a run in a new tab of ctx, the tab
//                         closed after it; options as for t.tab
//   (a run resolves to {code, trace, stderr, failed})
//   t.native(name)        the trace lines of a native run named in NATIVE
//   t.nativeRun(args)     build/bin/tovimo --headless ARGS: {code, stderr}
//   t.same(label, native, web, file)  the two traces compared (file: where
//                         the browser's is written, in t.out)
//   t.read(file)          a file of the repository; t.out: the work folder
//   t.url                 the served page
//   t.served              its server ({stats}: tools/web/serve.js)
//
// Usage: tests/web/run.js --native BIN [--site DIR] [--out DIR] [CHECK...]
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const repo = path.resolve(__dirname, '..', '..');
const {Session} = require(path.join(repo, 'tools', 'web', 'session.js'));

// The files whose checks run, in this order.
const CHECK_FILES = ['traces.js', 'checks.js'];

// The native runs the browser's are compared with. Runs that share a data
// folder run in the order given by `after`.
const ARC = '3,14,15,92,65';
const NATIVE = {
  tour: {script: 'tests/screens/data/tour.script', data: 'menus'},
  restart: {script: 'tests/e2e/data/tour_restart.script', data: 'menus', after: 'tour'},
  activities: {script: 'tests/e2e/data/activities.script', args: ['--arc4random', ARC],
    data: 'activities'},
};

let native = null;
let site;
let out = null;
const wanted = [];
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  if (argv[i] === '--native') native = path.resolve(argv[++i]);
  else if (argv[i] === '--site') site = argv[++i];
  else if (argv[i] === '--out') out = argv[++i];
  else if (argv[i].startsWith('-')) {
    console.error('web tests: unknown option ' + argv[i]);
    process.exit(2);
  } else wanted.push(argv[i]);
}
if (!native) {
  console.error('web tests: --native BIN is needed');
  process.exit(2);
}
const keepOut = !!out;
out = out ? path.resolve(out) : fs.mkdtempSync(path.join(os.tmpdir(), 'tovimo-web-tests-'));
fs.mkdirSync(out, {recursive: true});

const checks = {};
for (const file of CHECK_FILES) {
  for (const [name, fn] of Object.entries(require(path.join(__dirname, file)).checks)) {
    if (checks[name]) throw new Error(file + ': a second check named ' + name);
    checks[name] = fn;
  }
}
for (const n of wanted) {
  if (!checks[n]) {
    console.error('web tests: no check named ' + n + ' (' + Object.keys(checks).join(', ') + ')');
    process.exit(2);
  }
}

const read = (f) => fs.readFileSync(path.join(repo, f), 'utf8');
const lines = (text) => text.split('\n').filter((l, i, all) => l !== '' || i < all.length - 1);

function nativeRun(args) {
  return new Promise((resolve) => {
    childProcess.execFile(native, ['--headless', ...args], {maxBuffer: 64 << 20},
      (err, stdout, stderr) => resolve({code: err ? (err.code ?? 1) : 0, stderr}));
  });
}

const nativeDone = {};
function nativeTrace(name) {
  if (!nativeDone[name]) {
    const run = NATIVE[name];
    if (!run) throw new Error('no native run named ' + name);
    nativeDone[name] = (async () => {
      if (run.after) await nativeTrace(run.after);
      const trace = path.join(out, 'native-' + name + '.jsonl');
      const r = await nativeRun(['--script', path.join(repo, run.script), ...(run.args || []),
        '--trace', trace, '--data', path.join(out, 'native-data-' + run.data)]);
      if (r.code !== 0) throw new Error('the native ' + name + ' run ended with ' + r.code + ': ' + r.stderr);
      return lines(fs.readFileSync(trace, 'utf8'));
    })();
  }
  return nativeDone[name];
}

// [label, ok, text]: the browser's trace against the native one, event for
// event; the browser's is kept in `file` for a look.
function same(label, nativeLines, webLines, file) {
  if (file) fs.writeFileSync(path.join(out, file), webLines.join('\n') + '\n');
  const n = Math.max(nativeLines.length, webLines.length);
  let i = 0;
  while (i < n && nativeLines[i] === webLines[i]) ++i;
  if (i === n) return [label, true, nativeLines.length + ' events, the same as native'];
  const show = (side, xs) => xs.slice(i, i + 4).map((l) => side + ' ' + l.slice(0, 300));
  return [label, false, 'the traces differ from event ' + (i + 1) + ' (native <, browser >' +
    (file ? ', ' + file : '') + '):\n' + [...show('<', nativeLines), ...show('>', webLines)].join('\n')];
}

// A scripted run of `script` (its text) with the shell's `args` in `tab`.
function run(tab, script, args = [], how = 'goto') {
  return tab.run({args: ['--headless', '--script', '/run/script.txt', ...args],
    files: {'/run/script.txt': script}}, {how});
}

async function main() {
  // A browser that lets any page sound before a touch (as an installed app
  // or an often-played site may): the sound check then shows that the page
  // itself keeps quiet until the first touch, whatever the browser allows.
  const session = await Session.start({site,
    flags: ['--autoplay-policy=no-user-gesture-required']});
  let player = null;
  let failed = 0;
  let passed = 0;
  try {
    const names = wanted.length ? wanted : Object.keys(checks);
    for (const name of names) {
      const contexts = [];
      const pages = [];
      let emptied = false;
      const tab = async (ctx, options) => {
        const made = await session.tab(ctx, options);
        pages.push(made.page || made);
        return made;
      };
      const t = {
        url: session.url,
        served: session.served,
        out,
        read,
        same,
        native: nativeTrace,
        nativeRun,
        run,
        tab,
        async player() {
          if (!player) {
            const ctx = await session.context();
            player = {ctx, tab: await session.tab(ctx)};
            emptied = true;
          }
          if (!emptied) {
            const cdp = await player.tab.page.createCDPSession();
            await cdp.send('Storage.clearDataForOrigin', {origin: new URL(session.url).origin,
              storageTypes: 'all'});
            await cdp.detach();
            emptied = true;
          }
          return player;
        },
        async context() {
          const ctx = await session.context();
          contexts.push(ctx);
          return ctx;
        },
        async play(ctx, script, args = [], options = {}) {
          const made = await session.tab(ctx, options);
          try {
            return await run(made, script, args);
          } finally {
            await made.page.close().catch(() => {});
          }
        },
      };
      const start = Date.now();
      let results;
      try {
        const r = await checks[name](t);
        results = Array.isArray(r[0]) ? r : [[name, ...r]];
      } catch (e) {
        results = [[name, false, 'error: ' + (e.stack || e.message)]];
      } finally {
        await Promise.all(pages.map((p) => p.close().catch(() => {})));
        await Promise.all(contexts.map((c) => c.close().catch(() => {})));
      }
      const took = ' (' + ((Date.now() - start) / 1000).toFixed(1) + ' s)';
      results.forEach(([label, ok, text], i) => {
        if (ok) passed++;
        else failed++;
        console.log((ok ? 'ok     ' : 'FAILED ') + label + ': ' + text + (i === results.length - 1 ? took : ''));
      });
    }
  } finally {
    await session.close();
  }
  if (failed) console.log('=== web tests: FAILED (the traces are in ' + out + ')');
  else {
    console.log('=== web tests: all passed');
    if (!keepOut) fs.rmSync(out, {recursive: true, force: true});
  }
  console.log('web: ' + passed + ' passed, ' + failed + ' failed');
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error('web tests: ' + (e.stack || e.message));
  process.exit(1);
});
