// The browser's scripted runs against the native headless runs (tests/web/run.js
// runs them): each with its default host, the scripted one, on storage that
// starts empty.
//   tour        the menus tour, then the second launch in a new tab of the
//               same browser: traces equal to the native ones event for
//               event;
//   activities  the activities tour, likewise;
//   shots       a shot of each activity from Chromium against the native
//               shot: at most MAX_DIFFERENT of the pixels may lack a match
//               within one pixel of their place (no channel off by more
//               than CHANNEL_TOLERANCE). SDL's software renderer and the
//               browser's WebGL round the edges of scaled images half a
//               pixel apart; a missing sprite or a moved layout is far over.
'use strict';
const fs = require('fs');
const path = require('path');

const CHANNEL_TOLERANCE = 32;
const MAX_DIFFERENT = 0.01;
const ARC = '3,14,15,92,65';
const ACTIVITIES = 'tests/e2e/data/activities.script';

// The activities tour with a shot into `dir` once each activity has faded in.
function withShots(script, dir) {
  const out = [];
  let state = 0;
  let n = 0;
  for (const line of script.split('\n')) {
    out.push(line);
    if (/^# The level button/.test(line)) state = 1;
    else if (state === 1 && /^tap /.test(line)) state = 2;
    else if (state === 2 && /^wait /.test(line)) {
      out.push('shot ' + dir + '/level-' + ++n + '.png');
      state = 0;
    }
  }
  return out.join('\n');
}

// The share of pixels of PNG `a` with no pixel of PNG `b` near them (one
// pixel around, every channel within `tol`), decoded and compared in `page`.
function compare(page, a, b, tol) {
  const url = (p) => 'data:image/png;base64,' + fs.readFileSync(p).toString('base64');
  return page.evaluate(async (x64, y64, tol) => {
    const load = (src) => new Promise((res, rej) => {
      const i = new Image();
      i.onload = () => res(i);
      i.onerror = () => rej(new Error('cannot decode'));
      i.src = src;
    });
    const [x, y] = await Promise.all([load(x64), load(y64)]);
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
  }, url(a), url(b), tol);
}

const checks = {
  async tour(t) {
    const {ctx, tab} = await t.player();
    const [nativeTour, first] = await Promise.all([t.native('tour'),
      t.run(tab, t.read('tests/screens/data/tour.script'))]);
    const results = [t.same('menus tour', nativeTour, first.trace, 'web-tour.jsonl')];
    // The game launched again: a new tab on the settings the first run kept.
    const [nativeRestart, second] = await Promise.all([t.native('restart'),
      t.play(ctx, t.read('tests/e2e/data/tour_restart.script'))]);
    results.push(t.same('second launch (a new tab)', nativeRestart, second.trace, 'web-restart.jsonl'));
    for (const [r, label] of [[first, 'menus tour'], [second, 'second launch']]) {
      if (r.code !== 0) results.push([label + ' exit', false, r.code + ': ' + r.stderr.join(' | ')]);
    }
    return results;
  },

  async activities(t) {
    const {tab} = await t.player();
    const [nativeTrace, web] = await Promise.all([t.native('activities'),
      t.run(tab, t.read(ACTIVITIES), ['--arc4random', ARC])]);
    const result = t.same('activities tour', nativeTrace, web.trace, 'web-activities.jsonl');
    if (web.code !== 0) return [result, ['activities exit', false, web.code + ': ' + web.stderr.join(' | ')]];
    return [result];
  },

  async shots(t) {
    const dirs = {native: path.join(t.out, 'shots-native'), web: path.join(t.out, 'shots-web')};
    for (const d of Object.values(dirs)) fs.mkdirSync(d, {recursive: true});
    const script = t.read(ACTIVITIES);
    const nativeScript = path.join(t.out, 'shots-native.script');
    fs.writeFileSync(nativeScript, withShots(script, dirs.native));
    const {ctx, tab} = await t.player();
    const [nativeRun, web] = await Promise.all([
      t.nativeRun(['--script', nativeScript, '--arc4random', ARC, '--trace', '/dev/null',
        '--data', path.join(t.out, 'native-data-shots')]),
      t.run(tab, withShots(script, dirs.web), ['--arc4random', ARC])]);
    if (nativeRun.code !== 0) return [false, 'the native run ended with ' + nativeRun.code];
    if (web.code !== 0) return [false, 'the browser run ended with ' + web.code + ': ' + web.stderr.join(' | ')];
    const files = fs.readdirSync(dirs.native).filter((f) => f.endsWith('.png')).sort();
    if (files.length !== 7) return [false, files.length + ' native shots, not 7'];
    const page = await t.tab(ctx, {plain: true});
    const found = [];
    let ok = true;
    for (const f of files) {
      const web = path.join(dirs.web, f);
      if (!fs.existsSync(web)) {
        ok = false;
        found.push(f + ' MISSING');
        continue;
      }
      const r = await compare(page, path.join(dirs.native, f), web, CHANNEL_TOLERANCE);
      if (r.size) {
        ok = false;
        found.push(f + ' size ' + r.size);
      } else {
        if (r.fraction > MAX_DIFFERENT) ok = false;
        found.push(f + ' ' + (r.fraction * 100).toFixed(2) + '%');
      }
    }
    return [ok, 'pixels with no match within 1 px (at most ' + (MAX_DIFFERENT * 100) + '%): ' +
      found.join(', ')];
  },
};

module.exports = {checks};
