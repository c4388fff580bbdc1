// The page's host: what the phone's host activity is to the game, for a
// family playing in a browser. It answers the game's 41 host calls.
//
// Variants (the page's ?host= parameter, tools/web-run --host):
// - "desktop" (the default when a person plays): no ads, no banner, the scale
//   answer is 1.0. The exit dialog asks to leave. Share, rate and more games
//   asked for by a person (while a tap or key is being handled) show a
//   parental gate first (hold a button for 3 s), then a card saying which
//   page this would open. Asked for by the game on its own, they show
//   nothing (one log line says so).
// - "scripted" (the default of a scripted run): records each call, shows
//   nothing, answers 1.0.
// - "empty": has no methods at all; the game skips every call.
// Every recording variant writes a "host" event through `emit` (the game's
// trace), as the Java host classes do. Every method returns at once and
// never throws into the game.
(function () {
  'use strict';

  const GATE_HOLD_SECONDS = 3;

  // What a card says about each page the gate guards.
  const PAGES = {
    share: 'This would open the share page.',
    rate: 'This would open the store page to rate the app.',
    more_games: 'This would open the more-games page.',
  };

  // The calls that raise something on the desktop host; all others only
  // record. Values are request words.
  const REQUESTS = {
    extiDialog: 'exit_dialog',
    shareApp: 'share',
    rateUs: 'rate',
    moreGames: 'more_games',
    showChartboost_MOREAPP: 'more_games',
    shareTwitter: 'share',
    shareFb: 'share',
  };

  class Host {
    // options: {variant, emit(method, sig), log(text), setCovered(bool),
    //           leave(), cards (element)}
    constructor(options) {
      this.variant = options.variant || 'desktop';
      this.emit = options.emit || (() => {});
      this.log = options.log || ((t) => console.log(t));
      this.setCovered = options.setCovered || (() => {});
      this.leave = options.leave || (() => {});
      this.cards = options.cards || null;
      this.queue = [];
      this.shown = null;
    }

    // Whether the host class has a method of this name (the "empty" host
    // has none, so the game skips its calls).
    has(method) {
      return this.variant !== 'empty' && this.variant !== 'none';
    }

    // One host call. `byPerson`: a tap or key is being handled. Returns the
    // float for "()F" calls (getScaleLevel), else 0.
    call(method, sig, byPerson) {
      if (!this.has(method)) return 0;
      try {
        this.emit(method, sig);
      } catch (e) {
        // No trace: nothing to record.
      }
      if (this.variant === 'desktop') {
        const word = REQUESTS[method];
        if (word) this.request(word, !!byPerson);
      }
      return method === 'getScaleLevel' ? 1.0 : 0;
    }

    // --- cards: one at a time, the others wait in order ---
    request(word, byPerson) {
      if (word !== 'exit_dialog' && !byPerson) {
        this.log('web host: ' + word + ' asked for with no tap; nothing shown');
        return;
      }
      if ((this.shown && this.shown.word === word) || this.queue.some((r) => r.word === word)) return;
      this.queue.push({word: word, kind: word === 'exit_dialog' ? 'exit' : 'gate'});
      if (!this.shown) this.next();
    }

    isShowing() {
      return !!this.shown;
    }

    next() {
      this.close();
      const r = this.queue.shift();
      if (!r) return;
      this.show(r);
    }

    close() {
      if (this.shown && this.shown.covers) this.setCovered(false);
      this.shown = null;
      if (this.cards) {
        this.cards.classList.remove('shown');
        this.cards.textContent = '';
      }
    }

    // The back key while a card is up dismisses it.
    back() {
      if (!this.shown) return false;
      this.next();
      return true;
    }

    show(r) {
      this.shown = r;
      if (!this.cards) return;
      const card = document.createElement('div');
      card.className = 'card';
      card.dataset.kind = r.kind;
      const add = (tag, text, cls) => {
        const e = document.createElement(tag);
        e.textContent = text;
        if (cls) e.className = cls;
        card.appendChild(e);
        return e;
      };
      if (r.kind === 'exit') {
        add('h2', 'Leave the game?');
        add('p', 'Your progress is kept.');
        add('button', 'Stay', 'secondary').dataset.action = 'stay';
        add('button', 'Leave').dataset.action = 'leave';
      } else if (r.kind === 'gate') {
        add('h2', 'For grown-ups');
        add('p', 'Hold the button for ' + GATE_HOLD_SECONDS + ' seconds to go on.');
        const hold = add('button', '', 'hold');
        hold.dataset.action = 'hold';
        const fill = document.createElement('div');
        fill.className = 'fill';
        const label = document.createElement('span');
        label.textContent = 'Hold';
        hold.append(fill, label);
        add('br', '');
        add('button', 'Cancel', 'secondary').dataset.action = 'cancel';
        this.bindHold(hold, fill, () => this.showPage(r.word));
      } else if (r.kind === 'page') {
        add('h2', 'Grown-ups only');
        add('p', PAGES[r.word] || 'This would open another page.');
        add('button', 'OK').dataset.action = 'ok';
      }
      card.addEventListener('click', (e) => {
        const action = e.target.closest('button') && e.target.closest('button').dataset.action;
        if (action === 'stay' || action === 'cancel' || action === 'ok') this.next();
        if (action === 'leave') {
          this.next();
          this.leave();
        }
      });
      this.cards.textContent = '';
      this.cards.appendChild(card);
      this.cards.classList.add('shown');
    }

    // The "this would open ..." card stands for another page covering the
    // game: the game goes to the background until it closes.
    showPage(word) {
      this.shown = {word: word, kind: 'page', covers: true};
      this.setCovered(true);
      this.show(this.shown);
    }

    bindHold(button, fill, done) {
      let start = 0;
      let timer = 0;
      const stop = () => {
        start = 0;
        cancelAnimationFrame(timer);
        fill.style.width = '0';
      };
      const tick = () => {
        if (!start) return;
        const f = Math.min(1, (performance.now() - start) / (GATE_HOLD_SECONDS * 1000));
        fill.style.width = f * 100 + '%';
        if (f >= 1) {
          stop();
          done();
          return;
        }
        timer = requestAnimationFrame(tick);
      };
      button.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        start = performance.now();
        tick();
      });
      for (const ev of ['pointerup', 'pointerleave', 'pointercancel']) button.addEventListener(ev, stop);
    }
  }

  window.TovimoHost = Host;
})();
