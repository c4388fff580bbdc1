#!/usr/bin/env node
// Real fingers on the played page, in Chromium: touch events dispatched
// through CDP (Input.dispatchTouchEvent, as a touch screen's reach the page;
// not the design-space feed of a scripted run, not Module), on one page whose
// shape and device pixel ratio are changed under it (Emulation.
// setDeviceMetricsOverride with touch emulation): 1024x768, 1280x800,
// 1180x820, 844x390 and 390x844, each at ratios 1, 2 and 3.
//   keys     at every shape and ratio, the centre of every letter key of the
//            letter keyboard and every number key of the number keyboard is
//            tapped; where the game says each touch ended (its "Vec2(x,y)"
//            log line in the trace) must lie on that key and on no other
//            key before it. Once per shape and ratio a key is also pressed
//            for real after its half-second lock: its own sound must play.
//   answers  the same for every answer of the picture quiz, the number-word
//            quiz, the counting quiz and the colour quiz; the answer pressed
//            for real must be judged ("Correct" or "Try again").
// The page is a phone's or a tablet's (a coarse pointer), so the game lays
// its activities out with large targets; where each key and answer is
// drawn comes from a dump of the running scene (Module._engine_web_dump),
// taken at every shape.
//   sharp    the canvas draws at device pixels: its buffer is its CSS size
//            times the ratio.
//   turn     the turn-the-phone picture held upright, not sideways
//   cards    the grown-up cards (the family layer, drawn on the canvas) by
//            finger at the design rects of their buttons: the gate's digits,
//            Erase and OK, the "would open" card's OK, "Not now", the
//            parents' corner's Done; a press that slides off OK presses
//            nothing.
//   back     the browser's Back in an activity leads to the levels, on the
//            main screen it asks to leave ("Stay" by finger), and the page
//            is never left.
// Where a design point is drawn is worked out here from the canvas's size.
// Usage: tests/web/touch.js [--site DIR] [--shots DIR]; one line per check, exit 1 when
// any failed.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const repo = path.resolve(__dirname, '..', '..');
const puppeteer = require(path.join(repo, 'tools', 'web', 'node_modules', 'puppeteer-core'));
const {serve} = require(path.join(repo, 'tools', 'web', 'serve.js'));
const cards = require(path.join(__dirname, 'cards.js'));
// Chromium and its flags: the browser checks' own (tools/web/session.js).
const {CHROMIUM, FLAGS} = require(path.join(repo, 'tools', 'web', 'session.js'));

let site = path.join(repo, 'build-web', 'site');
// --shots DIR: also keeps what the fingers saw at the tablet's, the
// sideways phone's and the upright phone's shape at ratio 2.
let shotsDir = null;
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  if (argv[i] === '--site') site = argv[++i];
  else if (argv[i] === '--shots') shotsDir = argv[++i];
  else {
    console.error("touch: unknown option '" + argv[i] + "' (--site DIR, --shots DIR)");
    process.exit(2);
  }
}
const SHOT_SHAPES = ['1280x800', '844x390', '390x844'];

const SHAPES = [[1024, 768], [1280, 800], [1180, 820], [844, 390], [390, 844]];
const RATIOS = [1, 2, 3];
// The images of the keys and answers of each activity, at rest and pressed
// (key n shows `image`(n)).
const LETTER_KEYS = {count: 26, image: (n) => ['AtoZ_up_Bnt_btu_' + n, 'AtoZ_Down_btu_' + n]};
const NUMBER_KEYS = {count: 20, image: (n) => ['main_number_B_' + n, 'ing_number_down_' + n]};
const PICTURE_ANSWERS = {count: 4, image: (n) => ['Used_button_' + n, 'Used_button_' + n + '_1']};
const BIG_NUMBER_KEYS = {count: 10,
  image: (n) => ['big_main_number_' + n, 'big_main_number__down_' + n]};
const PAINTS = {count: 10, image: (n) => ['color_Btn_' + n, 'color_Btn_Down_' + n]};
// The large targets' least side, in design points.
const LARGE = 112;
const JUDGED = (file) => file === 'Correct.mp3' || file === 'TryAgain.mp3';
const PLAY = [400, 250];
const LEVEL = [530, 384];
const NEXT = [964, 385];
const RATE = [391, 293];
const GEAR = [80, 700];
// The panel's menu entry: 100 points below the gear, 120 with large
// targets; this point is on it either way.
const MENU_ENTRY = [80, 595];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function main() {
  const {server, url} = await serve(site, 0);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tovimo-touch-'));
  const browser = await puppeteer.launch({executablePath: CHROMIUM, headless: 'new',
    userDataDir: profile, args: FLAGS});
  const results = [];
  let since = Date.now();
  const report = (name, ok, what) => {
    results.push(ok);
    console.log((ok ? 'ok     ' : 'FAILED ') + name.padEnd(8) + ' ' + what + ' (' +
      ((Date.now() - since) / 1000).toFixed(1) + ' s)');
    since = Date.now();
  };
  try {
    const page = await browser.newPage();
    const cdp = await page.target().createCDPSession();
    // The trace of the played run, line by line; waiters see each new line.
    const trace = [];
    let waiters = [];
    await page.exposeFunction('tovimoOut', (stream, line) => {
      if (stream !== 'stdout') return;
      let ev = null;
      try {
        ev = JSON.parse(line);
      } catch (e) {
        return;
      }
      trace.push(ev);
      waiters = waiters.filter((w) => !w(ev));
    });
    await page.exposeFunction('tovimoShot', () => {});
    await page.exposeFunction('tovimoExit', () => {});
    page.on('pageerror', (e) => console.error('touch: page error: ' + e.message));
    // The next trace event that `match` takes, or null after `ms`.
    const next = (match, ms = 5000) => new Promise((resolve) => {
      const t = setTimeout(() => resolve(null), ms);
      waiters.push((ev) => {
        if (!match(ev)) return false;
        clearTimeout(t);
        resolve(ev);
        return true;
      });
    });
    const scene = (name, ms = 20000) => next((e) => e.ev === 'scene' && e.scene === name, ms);
    // Where an activity says a touch ended: "Vec2(x,y)" (the colour quiz
    // inside a longer line) or, in the picture quiz, "X=x y=y".
    const LANDING = /Vec2\(\s*(-?[\d.]+),\s*(-?[\d.]+)\)|^X=\s*(-?[\d.]+) y=\s*(-?[\d.]+)$/;
    const isLanding = (e) => e.ev === 'log' && LANDING.test(e.text || '');
    const landingOf = (e) => {
      const m = LANDING.exec(e.text);
      if (!m) return null;
      return m[1] !== undefined ? [Number(m[1]), Number(m[2])] : [Number(m[3]), Number(m[4])];
    };
    // The boxes ([x, y, w, h] in the design) of keys 1 .. `count` in the
    // running scene, from a dump of it.
    const boxesOf = async ({image, count}) => {
      const dumped = next((e) => e.ev === 'dump', 5000);
      await page.evaluate(() => window.Module._engine_web_dump());
      const dump = await dumped;
      if (!dump) throw new Error('no dump for ' + image(1)[0]);
      const boxes = [];
      for (let n = 1; n <= count; ++n) {
        const names = image(n).map((i) => i + '.png');
        const node = dump.nodes.find((d) => names.includes(d.image));
        if (!node) throw new Error('no ' + names[0] + ' in ' + dump.scene);
        boxes.push(node.box);
      }
      return boxes;
    };

    let metrics = {w: 1024, h: 768, ratio: 1};
    let loaded = false;
    const setShape = async (w, h, ratio) => {
      metrics = {w, h, ratio};
      await cdp.send('Emulation.setDeviceMetricsOverride',
        {width: w, height: h, deviceScaleFactor: ratio, mobile: true});
      await cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
      if (!loaded) return;
      // Until the canvas has taken the shape and drawn a frame in it.
      await page.waitForFunction((cw, ch, r) => {
        const c = document.getElementById('canvas');
        return c.clientWidth === cw && c.clientHeight === ch &&
          c.width === Math.floor(cw * r) && c.height === Math.floor(ch * r);
      }, {timeout: 10000}, w, h, ratio).catch(() => {});
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    };
    // Where design point (x, y) (origin bottom left) is drawn, in CSS pixels:
    // the 4:3 box in the canvas's device pixels, centred, whole pixels.
    const drawnAt = (x, y) => {
      const pw = Math.floor(metrics.w * metrics.ratio);
      const ph = Math.floor(metrics.h * metrics.ratio);
      const fit = Math.min(pw / 1024, ph / 768);
      const bw = Math.round(1024 * fit);
      const bh = Math.round(768 * fit);
      const bx = Math.floor((pw - bw) / 2);
      const by = Math.floor((ph - bh) / 2);
      return [(bx + x * bw / 1024) / metrics.ratio, (by + (768 - y) * bh / 768) / metrics.ratio];
    };
    const touchAt = async (cx, cy, slideTo = null) => {
      const start = cdp.send('Input.dispatchTouchEvent', {type: 'touchStart',
        touchPoints: [{x: cx, y: cy, id: 1, radiusX: 4, radiusY: 4, force: 1}]});
      if (!slideTo) {
        await Promise.all([start, cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []})]);
        return;
      }
      await start;
      for (let i = 1; i <= 4; ++i) {
        await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{id: 1,
          x: cx + (slideTo[0] - cx) * i / 4, y: cy + (slideTo[1] - cy) * i / 4}]});
      }
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    };
    // A finger on design point (x, y); resolves with where the game says the
    // touch ended ([x, y] in the design), or null.
    const tap = async (x, y) => {
      const landed = next(isLanding, 3000);
      const [cx, cy] = drawnAt(x, y);
      await touchAt(cx, cy);
      const ev = await landed;
      return ev ? landingOf(ev) : null;
    };
    // A finger on a level screen's button, until the screen says it ended
    // there ("X=.. y=.."): a tap while a popup leaves is its.
    const pressLevels = async (x, y) => {
      for (let i = 0; i < 3; ++i) {
        const said = next((e) => e.ev === 'log' && e.text === 'X=' + x + ' y=' + y, 1500);
        await press(x, y);
        if (await said) return true;
      }
      return false;
    };
    // A finger on design point (x, y) where no landing is logged (menus).
    const press = async (x, y) => {
      const [cx, cy] = drawnAt(x, y);
      await touchAt(cx, cy);
    };
    // A card button's box in CSS pixels, and whether it is wholly on the
    // screen (the family layer says where it draws it, in the design).
    const cardButton = async (name) => {
      const box = await cards.buttonBox(page, name);
      if (!box) return null;
      const [l, t, w, h] = box;
      const whole = l >= 0 && t >= 0 && l + w <= metrics.w && t + h <= metrics.h;
      return [l + w / 2, t + h / 2, w, whole, h];
    };
    // Every grown-up button is wholly on the screen and at least 40 CSS
    // pixels tall (7 mm on a 6.1-inch phone held sideways); a finger taps
    // its middle.
    const tapButton = async (name, slideTo = null) => {
      const at = await cardButton(name);
      if (!at) throw new Error('no card button "' + name + '"');
      if (!at[3]) throw new Error('card button "' + name + '" is not wholly on the screen');
      if (at[4] < 40) throw new Error('card button "' + name + '" is ' + at[4].toFixed(0) + ' px tall');
      await touchAt(at[0], at[1], slideTo ? [at[0] + at[2] * 2, at[1] + 150] : null);
      await cards.frames(page);
    };
    const cardKind = async () => (await cards.state(page)).card;
    const gateAnswer = async () => cards.gateAnswer(await cards.state(page));
    const openCorner = async () => {
      await page.evaluate(() => window.Module._tovimo_web_family_open_corner());
      await cards.frames(page);
    };
    // A shot of the page as it is, at the shapes kept with --shots.
    const keepShot = async (what) => {
      const shape = metrics.w + 'x' + metrics.h;
      if (!shotsDir || metrics.ratio !== 2 || !SHOT_SHAPES.includes(shape)) return;
      fs.mkdirSync(shotsDir, {recursive: true});
      // Through the session that set the shape, so the shot has it too.
      const {data} = await cdp.send('Page.captureScreenshot', {format: 'png'});
      fs.writeFileSync(path.join(shotsDir, 'touch-' + what + '-' + shape + '@2.png'),
        Buffer.from(data, 'base64'));
    };
    const inBox = ([x, y], [bx, by, bw, bh]) => x >= bx && x <= bx + bw && y >= by && y <= by + bh;

    // Every key of `targets` at every shape and ratio; `sounds(i, file)`
    // says whether `file` is what pressing key i plays. A key is pressed for
    // real at every shape and ratio, or with `{perShape: true}` once per
    // shape (at ratio 1: the quizzes, whose locks are longer), `pause` ms
    // after the taps (past the activity's lock).
    const allKeys = async (name, targets, sounds, {perShape = false, pause = 600} = {}) => {
      const problems = [];
      let taps = 0;
      let pressed = 0;
      let caseNo = 0;
      for (const [w, h] of SHAPES) {
        for (const ratio of RATIOS) {
          await setShape(w, h, ratio);
          const keys = await boxesOf(targets);
          await keepShot(name);
          // A page with a finger for a pointer counts as a phone or tablet
          // screen, where the game draws every target 112 points or more.
          for (const [i, [, , bw, bh]] of keys.entries()) {
            if (Math.min(bw, bh) < LARGE - 0.5) {
              problems.push(w + 'x' + h + '@' + ratio + ' key ' + (i + 1) + ' is ' +
                Math.min(bw, bh).toFixed(1) + ' points, not large');
            }
          }
          // The taps go in one after another as fast as a frame takes them
          // (the game takes one touch at a time, in order); each logs where
          // it ended.
          const ended = [];
          const all = new Promise((resolve) => {
            const t = setTimeout(resolve, 15000);
            waiters.push((ev) => {
              if (!isLanding(ev)) return false;
              ended.push(landingOf(ev));
              if (ended.length < keys.length) return false;
              clearTimeout(t);
              resolve();
              return true;
            });
          });
          // Sent without waiting for each other: the browser keeps their order.
          await Promise.all(keys.map(([bx, by, bw, bh]) => touchAt(...drawnAt(bx + bw / 2, by + bh / 2))));
          await all;
          for (let i = 0; i < keys.length; ++i) {
            const at = ended[i] || null;
            taps++;
            // Keys never overlap, so the first box holding it is the key's.
            const hit = at ? keys.findIndex((k) => inBox(at, k)) : -1;
            if (hit !== i) {
              problems.push(w + 'x' + h + '@' + ratio + ' key ' + (i + 1) + ' landed at ' +
                (at ? at.join(',') : 'nothing') + (hit >= 0 ? ' (key ' + (hit + 1) + ')' : ''));
            }
          }
          // One key pressed for real, past the keyboard's half-second lock
          // (the taps above, quicker than it, pressed a few). The lock runs
          // on the game's clock, which on a busy machine falls behind the
          // wall clock: a tap that met the lock is tried again, a few times.
          const k = (caseNo++ * 7) % keys.length;
          if (perShape && ratio !== RATIOS[0]) continue;
          const [bx, by, bw, bh] = keys[k];
          let sounded = false;
          for (let attempt = 0; attempt < 4 && !sounded; ++attempt) {
            await sleep(pause);
            const heard = next((e) => e.ev === 'sfx' && sounds(k, e.file), 3000);
            await tap(bx + bw / 2, by + bh / 2);
            sounded = await heard;
          }
          if (sounded) pressed++;
          else problems.push(w + 'x' + h + '@' + ratio + ' key ' + (k + 1) + ' did not sound');
        }
      }
      report(name, problems.length === 0, taps + ' taps at ' + SHAPES.length * RATIOS.length +
        ' shapes and ratios, ' + pressed + ' keys pressed for real' +
        (problems.length ? ': ' + problems.slice(0, 8).join('; ') +
          (problems.length > 8 ? ' (' + problems.length + ' in all)' : '') : ''));
    };

    await page.evaluateOnNewDocument(() => {
      window.TOVIMO_RUN = {args: ['--trace', '-'], files: {}};
    });
    await setShape(1024, 768, 1);
    const mainScreen = scene('Main_Screen', 60000);
    await page.goto(url + 'index.html?nosw');
    loaded = true;
    if (!(await mainScreen)) throw new Error('the main screen did not come');
    await sleep(1200);
    const startUrl = page.url();
    const levels = scene('Level_screen');
    await press(...PLAY);
    if (!(await levels)) throw new Error('play did not lead to the levels');
    await sleep(1200);

    // --- the letter keyboard ---
    let activity = scene('phase_1');
    await press(...LEVEL);
    if (!(await activity)) throw new Error('level 1 did not open');
    await sleep(1200);
    await allKeys('letters', LETTER_KEYS, (i, file) => file === 'Latter_name_' + (i + 1) + '.mp3');

    // --- sharp: the canvas at device pixels (the shape left by the keys) ---
    const buffer = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return {w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight,
        r: window.devicePixelRatio};
    });
    report('sharp', buffer.w === buffer.cw * buffer.r && buffer.h === buffer.ch * buffer.r,
      'canvas ' + buffer.cw + 'x' + buffer.ch + ' CSS px at ratio ' + buffer.r + ' draws ' +
      buffer.w + 'x' + buffer.h);

    // --- turn: the turn-the-phone picture shows held upright, not sideways,
    // and the game under it still takes fingers (the letters above ran in
    // portrait too) ---
    const turnShown = async (w, h) => {
      await setShape(w, h, 2);
      await keepShot('turn');
      return page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
    };
    const upright = await turnShown(390, 844);
    const sideways = await turnShown(844, 390);
    report('turn', upright && !sideways,
      'the picture ' + (upright ? 'shows' : 'does not show') + ' at 390x844 and ' +
      (sideways ? 'shows' : 'does not show') + ' at 844x390');

    // --- back to the levels by the gear and the panel's menu entry; level 2
    // is locked: its rate-us popup's rate opens the gate ---
    await setShape(1280, 800, 2);
    const cardProblems = [];
    const back1 = scene('Level_screen');
    await press(...GEAR);
    await sleep(1200);
    await press(...MENU_ENTRY);
    if (!(await back1)) cardProblems.push('the gear and menu entry did not lead to the levels');
    await sleep(1500);
    await press(...NEXT);
    await sleep(1300);
    await press(...LEVEL);
    await sleep(700);
    const gate = next((e) => e.ev === 'gate' && e.op === 'shown', 5000);
    await press(...RATE);
    if (!(await gate)) cardProblems.push('rate did not show the gate');
    await sleep(200);
    // A press that slides off OK presses nothing, with the right answer typed.
    if ((await cardKind()) === 'gate') {
      for (const d of String(await gateAnswer())) await tapButton(d);
      await tapButton('ok', true);
      if ((await cardKind()) !== 'gate') cardProblems.push('a finger that slid off OK passed the gate');
      await tapButton('ok');
      if ((await cardKind()) !== 'page') cardProblems.push('the right answer and OK by finger did not pass');
      await tapButton('page_ok');
      if ((await cardKind()) !== 'none') cardProblems.push('the "would open" card\'s OK did nothing');
    }
    await sleep(1500);

    // --- the number keyboard: level 4 ---
    // Level 2 is open now; its panel leads to a new level screen (at level
    // 1), whose next arrow thrice shows level 4.
    activity = scene('Phase_2');
    await pressLevels(...LEVEL);
    if (!(await activity)) cardProblems.push('level 2 did not open after the gate');
    await sleep(1200);
    const back2 = scene('Level_screen');
    await press(...GEAR);
    await sleep(1200);
    await press(...MENU_ENTRY);
    if (!(await back2)) cardProblems.push('word spelling\'s gear and menu entry did not lead back');
    await sleep(1500);
    await setShape(1024, 768, 1);
    for (let i = 0; i < 3; ++i) {
      await pressLevels(...NEXT);
      await sleep(1200);
    }
    activity = scene('Phase_4');
    await press(...LEVEL);
    if (!(await activity)) {
      throw new Error('level 4 did not open (' + cardProblems.join('; ') + '; scenes: ' +
        trace.filter((e) => e.ev === 'scene').map((e) => e.scene).join(' ') + ')');
    }
    await sleep(1200);
    await allKeys('numbers', NUMBER_KEYS, (i, file) => file === 'Number_name_' + (i + 1) + '.mp3');

    // --- the answers of the four quizzes: levels 3, 5, 6 and 7, each from a
    // new level screen (at level 1) by the next arrow ---
    // Each with how long its lock may still hold after a right answer
    // among the taps (the counting quiz's new question locks for 1 s, the
    // colour quiz for 2.5 s).
    const quizzes = [[3, 'Phase_3', PICTURE_ANSWERS, 'pictures', 600],
      [5, 'Phase_5', BIG_NUMBER_KEYS, 'numwords', 300], [6, 'Phase_6', BIG_NUMBER_KEYS, 'counting', 1200],
      [7, 'Phase_8', PAINTS, 'colours', 2600]];
    for (const [level, layer, targets, name, pause] of quizzes) {
      // The gear and the menu entry, again if a new question (the counting
      // quiz's, a new scene) came in between and shut the panel.
      let back = false;
      for (let attempt = 0; attempt < 3 && !back; ++attempt) {
        const levelScreen = scene('Level_screen', 3000);
        await press(...GEAR);
        await sleep(1200);
        await press(...MENU_ENTRY);
        back = await levelScreen;
      }
      if (!back) throw new Error('the gear and menu entry did not lead to the levels');
      await sleep(1500);
      await setShape(1024, 768, 1);
      for (let i = 1; i < level; ++i) {
        await pressLevels(...NEXT);
        await sleep(1000);
      }
      activity = scene(layer);
      await press(...LEVEL);
      if (!(await activity)) throw new Error('level ' + level + ' did not open');
      await sleep(1200);
      await allKeys(name, targets, (i, file) => JUDGED(file), {perShape: true, pause});
    }

    // --- the parents' corner's gate: "Not now", then Done, by finger, in
    // portrait at ratio 3 ---
    await setShape(390, 844, 3);
    await openCorner();
    await tapButton('not_now');
    if ((await cardKind()) !== 'none') cardProblems.push('"Not now" by finger did nothing');
    await openCorner();
    for (const d of String(await gateAnswer())) await tapButton(d);
    await tapButton('ok');
    if ((await cardKind()) !== 'parents_corner') cardProblems.push('the corner\'s gate did not pass by finger');
    await tapButton('done');
    if ((await cardKind()) !== 'none') cardProblems.push('Done by finger did nothing');
    // ...and on a phone held sideways, where the cards are shortest: every
    // button wholly on the screen (tapButton says so when one is not).
    await setShape(844, 390, 2);
    try {
      await openCorner();
      await keepShot('gate');
      for (const d of String(await gateAnswer())) await tapButton(d);
      await tapButton('erase');
      for (const d of String(await gateAnswer())) await tapButton(d);
      await tapButton('ok');
      if ((await cardKind()) !== 'parents_corner') cardProblems.push('the gate did not pass at 844x390');
      await keepShot('corner');
      await tapButton('done');
      if ((await cardKind()) !== 'none') cardProblems.push('Done did nothing at 844x390');
    } catch (e) {
      cardProblems.push('at 844x390: ' + e.message);
      // The back key closes whatever card is left.
      for (let i = 0; i < 3; ++i) await page.evaluate(() => window.Module._engine_web_back_key());
    }
    const cardEvents = trace.filter((e) => e.ev === 'card' && e.op === 'close').map((e) => e.how);
    report('cards', cardProblems.length === 0, (cardProblems.length ? cardProblems.join('; ') + '; ' : '') +
      'cards closed by finger: ' + cardEvents.join(', '));

    // --- Back ---
    await setShape(1280, 800, 2);
    const backProblems = [];
    // Back that meets a scene's fade is dropped, as any key then is; the
    // fade runs on the game's clock, which on a busy machine lags the wall
    // clock, so Back is pressed again (a few times) until what it leads to
    // happens. Each step waits for its own sign, so no press goes two steps.
    const back = async (sign) => {
      for (let attempt = 0; attempt < 4; ++attempt) {
        const seen = next(sign, 4000);
        await page.evaluate(() => history.back());
        if (await seen) return true;
      }
      return false;
    };
    if (!(await back((e) => e.ev === 'scene' && e.scene === 'Level_screen')))
      backProblems.push('Back in an activity did not lead to the levels');
    await sleep(1500);
    if (!(await back((e) => e.ev === 'scene' && e.scene === 'Main_Screen')))
      backProblems.push('Back on the levels did not lead to the main screen');
    await sleep(1500);
    const asked = await back((e) => e.ev === 'card' && e.op === 'show' && e.card === 'exit_dialog');
    if (!(await asked)) backProblems.push('Back on the main screen did not ask to leave');
    else {
      await sleep(100);
      await tapButton('stay');
      if ((await cardKind()) !== 'none') backProblems.push('"Stay" by finger did nothing');
    }
    const still = await page.evaluate(() => !!(window.Module && window.Module._engine_web_back_key))
      .catch(() => false);
    if (page.url() !== startUrl || !still) backProblems.push('the page was left');
    report('back', backProblems.length === 0, backProblems.length ? backProblems.join('; ') :
      'Back led to the levels, to the main screen and to the exit dialog; the page stayed');
  } catch (e) {
    report('touch', false, 'error: ' + e.message);
  } finally {
    await browser.close().catch(() => {});
    fs.rmSync(profile, {recursive: true, force: true});
    server.close();
  }
  process.exit(results.every((ok) => ok) ? 0 : 1);
}

main();
