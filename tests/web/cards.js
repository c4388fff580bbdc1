// The family layer's cards on the page's canvas, as the browser checks see
// them: the card up, its texts and where its buttons are (the program's
// tovimo_web_family_state, in the design space), where a design point is
// drawn on the canvas, and the gate's answer read from its words.
'use strict';

// The card shown now: {card, locked, entry, texts, buttons: [{name, x, y, w, h}]}.
function state(page) {
  return page.evaluate(() => JSON.parse(window.Module.ccall('tovimo_web_family_state', 'string', [], [])));
}

// Where design point (x, y) (origin bottom left) is drawn, in CSS pixels of
// the page: the 4:3 box in the canvas's device pixels, centred, whole pixels.
function drawnAt(page, x, y) {
  return page.evaluate((dx, dy) => {
    const c = document.getElementById('canvas');
    const ratio = c.width / c.clientWidth;
    const fit = Math.min(c.width / 1024, c.height / 768);
    const bw = Math.round(1024 * fit);
    const bh = Math.round(768 * fit);
    const bx = Math.floor((c.width - bw) / 2);
    const by = Math.floor((c.height - bh) / 2);
    return [(bx + dx * bw / 1024) / ratio, (by + (768 - dy) * bh / 768) / ratio];
  }, x, y);
}

// A button's box on the page in CSS pixels: [left, top, width, height], or null.
async function buttonBox(page, name) {
  const s = await state(page);
  const b = (s.buttons || []).find((e) => e.name === name);
  if (!b) return null;
  const [left, bottom] = await drawnAt(page, b.x, b.y);
  const [right, top] = await drawnAt(page, b.x + b.w, b.y + b.h);
  return [left, top, right - left, bottom - top];
}

const SMALL = ['zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine',
  'ten', 'eleven', 'twelve', 'thirteen', 'fourteen', 'fifteen', 'sixteen', 'seventeen',
  'eighteen', 'nineteen'];
const TENS = ['', '', 'twenty', 'thirty', 'forty', 'fifty', 'sixty', 'seventy', 'eighty', 'ninety'];
// "twenty-eight thousand one hundred and eighty-seven" -> 28187.
function wordsValue(words) {
  let total = 0;
  let part = 0;
  for (const w of words.replace(/[?]/g, '').split(/[\s-]+/)) {
    if (SMALL.includes(w)) part += SMALL.indexOf(w);
    else if (TENS.includes(w) && w) part += 10 * TENS.indexOf(w);
    else if (w === 'hundred') part *= 100;
    else if (w === 'thousand') {
      total += part * 1000;
      part = 0;
    }
  }
  return total + part;
}

// The gate's answer, from its question: "What is" / A / "minus B?".
function gateAnswer(s) {
  const at = s.texts.indexOf('What is');
  if (at < 0 || at + 2 >= s.texts.length) return null;
  return wordsValue(s.texts[at + 1]) - wordsValue(s.texts[at + 2].replace(/^minus /, ''));
}

// Waits for the program to have drawn two more frames (what a tap or key
// did has been handled by then).
function frames(page) {
  return page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

module.exports = {state, drawnAt, buttonBox, gateAnswer, wordsValue, frames};
