// The page's hosts: what the phone's host activity is to the game
// (engine/backend/web/js_host.h), written in the page.
//
// makeHost(variant, scale, scaleAfter, env) returns the host of that name:
// - "desktop" (what a family plays with; the default when a person plays):
//   no ads, no banner, the scale answer is 1.0. The exit dialog asks to
//   leave. Share, rate and more games asked for by a person (a tap or key
//   being handled) show the parental gate first, then a card saying which
//   page this would open; asked for by the game on its own they show
//   nothing (one log line says so). The parents' corner (behind the gate)
//   has the family's three switches. Families start with read aloud and
//   letter slots on.
// - "demo": as "desktop"; a page shows no ads either.
// - "scripted" (the default of a scripted run): every method of the phone's
//   host, each one recording itself; getScaleLevel answers 1.0 for its first
//   `scaleAfter` calls, then `scale`.
// - "empty": no methods at all; the game skips every call.
// - "throwing": every method records itself, then fails.
// - "none": no host (null).
// Every recording host writes a "host" event (method, sig) before it
// answers, as the native and Java hosts do; the family host's cards and gate
// write "card" and "gate" events of the same shape as the desktop's.
//
// The gate, as the desktop's: a grown-up reads a sum written in words ("What
// is fourteen plus seven?", new each time), types its answer on the keypad
// and presses OK; a wrong answer or "Not now" closes it. A child hears "ask a grown-up". A button acts
// when the pointer that went down on it (mouse, pen or finger) comes up over
// it: a press that wanders off does nothing.
//
// env: {trace(kind, fields), log(text), cards (element), setCovered(bool),
//       leave(), familyOptions() -> bits, setFamilyOptions(bits),
//       playEffect(file)}.
(function () {
  'use strict';

  // The host activity's methods and their signatures.
  const VOID_METHODS = ['isDataConnection', 'Game_1_clicked', 'Game_2_clicked', 'Game_3_clicked',
    'Game_4_clicked', 'Game_5_clicked', 'hideAd', 'showAd', 'showFullAd', 'setHintEnable',
    'callRewardedVideo', 'Prealod_fullad', 'shareApp', 'rateUs', 'moreGames', 'game_desc',
    'playphone_showLederBoard', 'playphone_submitscore', 'extiDialog', 'showChartboost_FULLAD',
    'showChartboost_MOREAPP', 'showChartboost_VIDEOADD', 'Adcolony_V4V_Video', 'APPNEXT_VIDEO_AD',
    'AppLovin_FullAd', 'viewBoard', 'displayVideoAds', 'showLeaderBoard', 'shareTwitter', 'shareFb',
    'isSignedIn', 'gameServicesSignIn', 'gameServicesSignOut', 'unlockAchievement',
    'incrementAchievement', 'showAchievements', 'showLeaderboard'];
  const SIGNATURES = {getScaleLevel: '()F', Submit_Score: '(J)V'};
  for (const m of VOID_METHODS) SIGNATURES[m] = '()V';

  // The family host's requests: method -> card word.
  const CARDS = {extiDialog: 'exit_dialog', shareApp: 'share', shareTwitter: 'share',
    shareFb: 'share', rateUs: 'rate', moreGames: 'more_games', showChartboost_MOREAPP: 'more_games'};
  const NEEDS_PERSON = {share: true, rate: true, more_games: true};
  const PAGES = {
    share: 'This would open the share page.',
    rate: 'This would open the store page to rate the app.',
    more_games: 'This would open the more-games page.',
  };
  const SWITCHES = [
    {option: 'read_aloud', bit: 1, label: 'Read each new word aloud'},
    {option: 'letter_slots', bit: 2, label: 'Outline the letters\' places'},
    {option: 'colour_marks', bit: 4, label: 'Marks on the paint colours'},
  ];
  const GATE_VOICE = 'Ask_A_Grown_Up.mp3';

  const SMALL = ['zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine',
    'ten', 'eleven', 'twelve', 'thirteen', 'fourteen', 'fifteen', 'sixteen', 'seventeen',
    'eighteen', 'nineteen'];
  const TENS = ['', '', 'twenty', 'thirty', 'forty', 'fifty', 'sixty', 'seventy', 'eighty', 'ninety'];
  function numberWords(n) {
    if (n < 0 || n > 99) return String(n);
    if (n < 20) return SMALL[n];
    return TENS[Math.floor(n / 10)] + (n % 10 ? '-' + SMALL[n % 10] : '');
  }
  function randomInt(lo, hi) {
    const a = new Uint32Array(1);
    crypto.getRandomValues(a);
    return lo + (a[0] % (hi - lo + 1));
  }
  // A gate task: a sum of two numbers written in words, new each time.
  function gateTask() {
    const a = randomInt(11, 19);
    const b = randomInt(2, 9);
    return {question: 'What is ' + numberWords(a) + ' plus ' + numberWords(b) + '?', answer: a + b};
  }

  // A host that records each call; `answer(method, sig)` gives the value.
  class RecordingHost {
    constructor(env) {
      this.env = env;
    }
    record(method, sig) {
      this.env.trace('host', [['method', 's', method], ['sig', 's', sig]]);
    }
  }

  class ScriptedHost extends RecordingHost {
    constructor(env, scale, after) {
      super(env);
      this.scale = scale;
      this.after = after;
      this.scaleCalls = 0;
    }
    call(method, sig) {
      if (SIGNATURES[method] !== sig) return undefined;
      this.record(method, sig);
      if (method === 'getScaleLevel') {
        this.scaleCalls++;
        return this.scaleCalls <= this.after ? 1.0 : this.scale;
      }
      return 0;
    }
  }

  class ThrowingHost extends RecordingHost {
    call(method, sig) {
      if (SIGNATURES[method] !== sig) return undefined;
      this.record(method, sig);
      throw new Error('host method ' + method + ' failed on purpose');
    }
  }

  class FamilyHost extends RecordingHost {
    constructor(env) {
      super(env);
      this.queue = [];
      this.shown = null;
      this.covering = false;
    }
    call(method, sig, arg, byPerson) {
      this.record(method, sig);
      if (SIGNATURES[method] !== sig) return undefined;
      const word = CARDS[method];
      if (word) this.request(word, byPerson);
      return method === 'getScaleLevel' ? 1.0 : 0;
    }
    familyDefaults() {
      return {readAloud: true, letterSlots: true, colourMarks: false};
    }
    hasParentsCorner() {
      return true;
    }
    openParentsCorner() {
      this.request('parents_corner', true);
    }

    // --- cards: one at a time, the others wait in order ---
    request(word, byPerson) {
      if (NEEDS_PERSON[word] && !byPerson) {
        this.env.log('web host: ' + word + ' asked for with no tap; nothing shown');
        return;
      }
      const card = word === 'exit_dialog' ? {kind: 'exit_dialog'} : {kind: 'gate', page: word};
      this.show(card);
    }
    show(card) {
      const same = (o) => o && o.kind === card.kind && o.page === card.page;
      if (same(this.shown) || this.queue.some(same)) return;
      if (this.shown) {
        this.queue.push(card);
        return;
      }
      this.shown = card;
      const fields = [['op', 's', 'show'], ['card', 's', card.kind]];
      if (card.page && card.kind !== 'parents_corner') fields.push(['page', 's', card.page]);
      this.env.trace('card', fields);
      if (card.kind === 'gate') {
        card.task = gateTask();
        this.env.trace('gate', [['op', 's', 'shown'], ['for', 's', card.page]]);
        this.env.playEffect(GATE_VOICE);
      }
      const covers = card.kind === 'page' || card.kind === 'parents_corner';
      if (covers !== this.covering) {
        this.covering = covers;
        this.env.setCovered(covers);
      }
      this.draw(card);
    }
    close(how) {
      this.env.trace('card', [['op', 's', 'close'], ['card', 's', this.shown.kind], ['how', 's', how]]);
      this.shown = null;
      if (this.queue.length) this.show(this.queue.shift());
      if (!this.shown) {
        if (this.covering) {
          this.covering = false;
          this.env.setCovered(false);
        }
        this.draw(null);
      }
    }
    passGate() {
      const page = this.shown.page;
      this.env.trace('gate', [['op', 's', 'passed'], ['for', 's', page]]);
      this.queue.unshift(page === 'parents_corner' ? {kind: 'parents_corner'} : {kind: 'page', page});
      this.close('passed');
    }
    cancelGate(why) {
      this.env.trace('gate', [['op', 's', 'cancelled'], ['for', 's', this.shown.page], ['why', 's', why]]);
      this.close(why);
    }
    isShowing() {
      return !!this.shown;
    }
    // A key typed on the gate's keypad: a digit types it, Enter is OK and
    // Backspace is Clear. True when the key was the gate's.
    key(name) {
      const card = this.shown;
      if (!card || card.kind !== 'gate' || !card.showEntry) return false;
      if (/^[0-9]$/.test(name)) {
        if (card.entry.length < 3) card.entry += name;
        card.showEntry();
      } else if (name === 'Backspace') {
        card.entry = '';
        card.showEntry();
      } else if (name === 'Enter') {
        if (card.entry === String(card.task.answer)) this.passGate();
        else this.cancelGate('wrong_answer');
      } else {
        return false;
      }
      return true;
    }
    // The back key while a card is up dismisses it.
    back() {
      if (!this.shown) return false;
      if (this.shown.kind === 'gate') this.cancelGate('back');
      else this.close('back');
      return true;
    }

    draw(card) {
      const cards = this.env.cards;
      if (!cards) return;
      cards.textContent = '';
      cards.classList.toggle('shown', !!card);
      if (!card) return;
      const box = document.createElement('div');
      box.className = 'card';
      box.dataset.kind = card.kind;
      const add = (tag, text, cls, parent) => {
        const e = document.createElement(tag);
        if (text) e.textContent = text;
        if (cls) e.className = cls;
        (parent || box).appendChild(e);
        return e;
      };
      const button = (text, action, cls, parent) => {
        const b = add('button', text, cls, parent);
        b.type = 'button';
        b.dataset.action = action;
        return b;
      };
      if (card.kind === 'exit_dialog') {
        add('h2', 'Leave the game?');
        add('p', 'Your progress is kept.');
        button('Stay', 'stay', 'secondary');
        button('Leave', 'leave');
      } else if (card.kind === 'gate') {
        add('h2', 'For grown-ups');
        add('p', 'Children: ask a grown-up to help you.', 'soft');
        add('p', card.task.question, 'question');
        card.entry = '';
        const entry = add('div', '?', 'entry');
        card.showEntry = () => (entry.textContent = card.entry || '?');
        const keys = add('div', '', 'keypad');
        for (const d of [1, 2, 3, 4, 5, 6, 7, 8, 9, 0]) button(String(d), 'digit:' + d, 'key', keys);
        const row = add('div', '', 'row');
        button('Clear', 'clear', 'secondary', row);
        button('OK', 'check', '', row);
        button('Not now', 'not_now', 'secondary');
      } else if (card.kind === 'page') {
        add('h2', 'Grown-ups only');
        add('p', PAGES[card.page] || 'This would open another page.');
        button('OK', 'ok');
      } else if (card.kind === 'parents_corner') {
        add('h2', 'Parents\' corner');
        const bits = this.env.familyOptions();
        for (const s of SWITCHES) {
          const label = add('label', '', 'switch');
          const box2 = document.createElement('input');
          box2.type = 'checkbox';
          box2.checked = (bits & s.bit) !== 0;
          box2.dataset.option = s.option;
          label.append(box2, document.createTextNode(' ' + s.label));
          box2.addEventListener('change', () => {
            let now = this.env.familyOptions();
            now = box2.checked ? now | s.bit : now & ~s.bit;
            this.env.setFamilyOptions(now);
            this.env.trace('card', [['op', 's', 'switch'], ['card', 's', 'parents_corner'],
              ['option', 's', s.option], ['on', 'b', box2.checked]]);
          });
        }
        button('Done', 'done');
      }
      // A pointer's press counts when it comes up over the button it went
      // down on: mouse, pen and finger alike, so a press that slides off
      // presses nothing. (A finger's pointer stays captured by the button it
      // went down on, and its pointerleave comes only once it is lifted,
      // before the click: where it comes up is what counts.) A click from
      // the keyboard (detail 0) counts as it comes; a pointer's own click
      // has been counted already.
      const act = (b) => {
        if (this.shown !== card) return;
        const action = b.dataset.action;
        if (action.startsWith('digit:')) {
          if (card.entry.length < 3) card.entry += action.slice(6);
          card.showEntry();
        } else if (action === 'clear') {
          card.entry = '';
          card.showEntry();
        } else if (action === 'check') {
          if (card.entry === String(card.task.answer)) this.passGate();
          else this.cancelGate('wrong_answer');
        } else if (action === 'not_now') {
          this.cancelGate('not_now');
        } else if (action === 'leave') {
          this.close('leave');
          this.env.leave();
        } else {
          this.close(action);
        }
      };
      for (const b of box.querySelectorAll('button')) {
        let down = null;  // the pointer that went down on b
        b.addEventListener('pointerdown', (e) => {
          if (e.button !== 0) return;
          // No mouse events made up from a finger: once the card has gone
          // they would reach the game under it as a tap.
          e.preventDefault();
          down = e.pointerId;
          try {
            b.setPointerCapture(e.pointerId);
          } catch (err) {
            // no capture: its pointerup still comes to b when it is over b
          }
        });
        b.addEventListener('pointerup', (e) => {
          if (down !== e.pointerId) return;
          down = null;
          const r = b.getBoundingClientRect();
          if (e.clientX >= r.left && e.clientX < r.right && e.clientY >= r.top &&
              e.clientY < r.bottom) {
            act(b);
          }
        });
        b.addEventListener('pointercancel', () => (down = null));
      }
      box.addEventListener('click', (e) => {
        const b = e.target.closest('button');
        if (b && e.detail === 0) act(b);
      });
      cards.appendChild(box);
      const first = box.querySelector('button');
      if (first) first.focus({preventScroll: true});
    }
  }

  function makeHost(variant, scale, scaleAfter, env) {
    switch (variant) {
      case 'desktop':
      case 'demo':
        return new FamilyHost(env);
      case 'scripted':
        return new ScriptedHost(env, scale, scaleAfter);
      case 'throwing':
        return new ThrowingHost(env);
      case 'empty':
        return {call: () => undefined};
      default:
        return null;
    }
  }

  window.TovimoHost = {makeHost, numberWords, gateTask};
})();
