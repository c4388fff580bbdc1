"""The spoken files: letters, "letter, word" phrases, numbers, colours,
colour-quiz objects and the prompts, all said by festival's HTS voice."""

import math
import subprocess
import sys

import numpy as np

from .audio import SOX, duration, encode, read_wav, run, write_wav
from .content import (COLOURS, COLOUR_OBJECTS, NUMBER_WORDS, PROMPT_SYLLABLES, PROMPTS,
                      SPOKEN_WORD, WORDS)
from .loudness import active_level

# The voice: festival's HTS voice of the CMU ARCTIC speaker "slt", a natural
# female voice, at its own rate of 32 kHz. MP3 at 64 kbit/s mono keeps that
# band to about 14 kHz, so s, f and th keep their hiss; 32 kbit/s cut it at
# 8 kHz. Every file is brought to one active speech level (SPEECH_LEVEL, in
# the manner of ITU-T P.56 on K-weighted 50 ms blocks, see loudness.py): a
# measure over 400 ms blocks takes the silence around a short letter in and
# left the phrases 3-4 dB hotter than the letters. A gentle limiter holds the
# peaks at VOICE_PEAK_DB, so nothing clips after the MP3 decode (the voice's
# plosives would otherwise peak up to 5 dB over it at that level).
FESTIVAL = ["text2wave", "-eval", "(voice_cmu_us_slt_arctic_hts)"]
FESTIVAL_RATE = 32000
VOICE_RATE = 32000
VOICE_BITRATE = 64
VOICE_PEAK_DB = -3.0
SPEECH_LEVEL = -18.5  # dB, active speech level
LIMIT_HOLD = 0.002  # seconds
EDGE_DB, EDGE_RISE = -60.0, 0.015  # dBFS, seconds (see edge_ceiling)
VOICE_LEAD, VOICE_TAIL = 0.04, 0.12
# Pause between a letter and its word ("A ... Apple").
PHRASE_PAUSE = 0.18
# A letter's name is spoken as the end of "Letter, C.": after a pause, as the
# stressed last word of a sentence, the way one names a letter to a child.
# Said alone the voice clips it short and flat. Only the letter is kept: the
# cut lies in the middle of that pause, so nothing of "Letter" is left.
# "A" is the letter's name (ey), not the article (ax).
LETTER_CARRIER = "Letter, %s."
LETTER_SCHEME = """(voice_cmu_us_slt_arctic_hts)
(lex.add.entry '("a" nil (((ey) 1))))
(Parameter.set 'Phrase_Method 'cart_tree)
(set! phrase_cart_tree simple_phrase_cart_tree)
(set! u (utt.synth (eval (list 'Utterance 'Text "%s"))))
(set! p (item.prev (item.relation (item.daughter1 (item.daughter1
  (item.relation (car (last (utt.relation.items u 'Word))) 'SylStructure))) 'Segment)))
(if (not (string-equal (item.name p) "pau")) (error "no pause before the letter"))
(format t "CUT %%.4f\n" (/ (+ (item.feat p "segment_start") (item.feat p "end")) 2))
(utt.save.wave u "%s")
"""
# The cut around the words, on the voice's raw output in 5 ms frames: the
# words run from the first to the last frame less than WORDS_RANGE_DB below
# the loudest one, so a quiet final release (the /t/ of "eight", "white",
# "cap") belongs to them. The cut keeps a margin of the voice's own near
# silence on either side, and fades in and out over it, so no file starts or
# ends with a jump from silence.
WORDS_RANGE_DB = 45.0
# A single word may end in the release of a stop that the voice makes 45 to
# 50 dB under its loudest 5 ms frame (the /p/ of "cap" comes 60 ms after the
# vowel, through a closure of near silence): cut at WORDS_RANGE_DB it was
# lost. The single words (numbers, colours, objects) are cut at
# RELEASE_RANGE_DB, which keeps it.
RELEASE_RANGE_DB = 52.0
WORDS_FRAME = 0.005
LEAD_MARGIN, TAIL_MARGIN = 0.01, 0.05
FADE_IN, FADE_OUT = 0.010, 0.030

# A question rises: the voice says "do you see?" falling like a statement
# (its engine takes no intonation from us), so sox bends the pitch of the
# last vowel up by QUESTION_RISE cents, from its start to its end.
QUESTION_RISE = 700
QUESTION_SCHEME = """(voice_cmu_us_slt_arctic_hts)
(set! hts_engine_params (append hts_engine_params (list (list "-r" %.3f))))
(set! u (utt.synth (eval (list 'Utterance 'Text "%s"))))
(mapcar (lambda (s) (format t "SEG %%s %%.4f %%.4f %%s\n" (item.name s) (item.feat s "segment_start")
  (item.feat s "end") (item.feat s "ph_vc"))) (utt.relation.items u 'Segment))
(utt.save.wave u "%s")
"""

# When the game plays one prompt after another (seconds from the first
# sound's start to the next one's):
# - counting quiz: "How many", the object's "letter, word" 0.78 s later and
#   "Do you See" 1.0 s after that;
# - colour quiz: "What color is the", the object's name 1.5 s later on the
#   first question and 1.23 s later on every next one.
# Each prompt's words end a clear pause before the next sound's words begin.
COUNT_NAME_AFTER, COUNT_LAST_AFTER, COLOUR_NAME_AFTER = 0.78, 1.0, 1.23
PROMPT_PAUSE = 0.12
DO_YOU_SEE_LEAD = 0.55
# The picture quiz says "Select the right image" 1.0 s into a question and
# reads its word (with read aloud) at 2.4 s, a breath after the request ends.
SELECT_AT, SELECT_WORD_AT, READ_ALOUD_GAP = 1.0, 2.4, 0.05

# The prompts are paced for young children, who follow about PROMPT_RATE
# syllables a second, where the game's timing leaves room (each budget
# above); the voice speaks no slower than MIN_SPEED of its own pace, below
# which it drawls.
PROMPT_RATE = 3.0
MIN_SPEED = 0.65


def budget(gap, next_lead=VOICE_LEAD, lead=VOICE_LEAD):
    """How long the words of a prompt may last so that they end PROMPT_PAUSE
    before the words of a sound started `gap` seconds after it."""
    return gap + next_lead - lead - PROMPT_PAUSE


def words_length(cut):
    """Seconds of the words in a cut (its margins left out)."""
    return max(0.05, duration(cut) - LEAD_MARGIN - TAIL_MARGIN)


def fade(n, rate, seconds):
    """A raised-cosine ramp from 0 towards 1 over `seconds` (n samples at most)."""
    k = min(n, max(1, round(seconds * rate)))
    return 0.5 - 0.5 * np.cos(np.pi * (np.arange(k) + 0.5) / k)


def words_only(src, dst, range_db=WORDS_RANGE_DB):
    """Cuts the voice's raw WAV down to its words (see WORDS_RANGE_DB)."""
    rate, x = read_wav(src)
    frame = round(WORDS_FRAME * rate)
    n = len(x) // frame
    if n == 0:
        sys.exit("make-assets: %s holds no sound" % src)
    power = np.mean(x[:n * frame].reshape(n, frame) ** 2, axis=1)
    level = 10 * np.log10(power + 1e-20)
    words = np.nonzero(level > level.max() - range_db)[0]
    a = max(0, words[0] * frame - round(LEAD_MARGIN * rate))
    b = min(len(x), (words[-1] + 1) * frame + round(TAIL_MARGIN * rate))
    y = x[a:b].copy()
    up = fade(len(y), rate, FADE_IN)
    y[:len(up)] *= up
    down = fade(len(y), rate, FADE_OUT)[::-1]
    y[len(y) - len(down):] *= down
    write_wav(dst, rate, y)


def limited(x, rate, ceiling):
    """x with its peaks held at `ceiling` (linear, one value or one per
    sample): the gain dips smoothly around each louder sample, over
    LIMIT_HOLD seconds either side."""
    need = np.minimum(1.0, ceiling / np.maximum(np.abs(x), 1e-12))
    if need.min() >= 1.0:
        return x
    k = max(1, round(LIMIT_HOLD * rate))
    padded = np.concatenate((np.ones(k), need, np.ones(k)))
    # the least gain within k samples either side, then its mean over k samples
    # either side: every mean only takes gains that are at most the need there
    low = np.lib.stride_tricks.sliding_window_view(padded, 2 * k + 1).min(axis=1)
    low = np.concatenate((np.ones(k), low, np.ones(k)))
    sums = np.concatenate(([0.0], np.cumsum(low)))
    gain = (sums[2 * k + 1:] - sums[:-(2 * k + 1)]) / (2 * k + 1)
    return x * gain


def edge_ceiling(x, rate):
    """VOICE_PEAK_DB, less near the edges of the sound: from the first
    millisecond louder than EDGE_DB (RMS) the ceiling rises from EDGE_DB to
    VOICE_PEAK_DB over EDGE_RISE seconds, so that even a hard vowel onset
    ("E", "R") starts softly, as after a fade; after the last one it is
    EDGE_DB. It does not fall before the last one: a word's last sound may
    be the release of a stop (the /p/ of "cap"), which a falling ceiling
    flattened into "ca" (heard as "tap"), and the cut's own fade ends it."""
    ceiling = np.full(len(x), VOICE_PEAK_DB)
    ms = rate // 1000
    n = len(x) // ms
    power = np.mean(x[:n * ms].reshape(n, ms) ** 2, axis=1)
    loud = np.nonzero(power > 10 ** (EDGE_DB / 10))[0]
    if len(loud):
        k = max(1, round(EDGE_RISE * rate))
        ramp = EDGE_DB + (VOICE_PEAK_DB - EDGE_DB) * np.arange(k) / k
        a, b = loud[0] * ms, (loud[-1] + 1) * ms
        ceiling[:a] = EDGE_DB
        ceiling[b:] = EDGE_DB
        n = min(k, len(x) - a)
        ceiling[a:a + n] = np.minimum(ceiling[a:a + n], ramp[:n])
    return 10 ** (ceiling / 20)


def levelled(src, dst):
    """src brought to SPEECH_LEVEL, its peaks limited to VOICE_PEAK_DB and
    its edges to edge_ceiling."""
    rate, x = read_wav(src)
    gain = 0.0
    for _ in range(3):  # limiting takes a little loudness off; give it back
        y = x * 10 ** (gain / 20)
        y = limited(y, rate, edge_ceiling(y, rate))
        write_wav(dst, rate, y)
        miss = SPEECH_LEVEL - active_level(dst)
        if abs(miss) < 0.05:
            break
        gain = round(gain + miss, 2)


class Voice:
    def __init__(self, out, scratch):
        self.out = out
        self.temp = scratch.temp

    def synth(self, text, speed=1.0, release=False):
        """The voice's raw WAV of text, with the silence around the words cut
        (with `release`, after a final stop's release, see RELEASE_RANGE_DB)."""
        raw = self.temp("raw")
        cut = self.temp("cut")
        if text.endswith("?"):
            self.question(text, speed, raw)
        else:
            run(FESTIVAL + ["-eval", '(set! hts_engine_params (append hts_engine_params '
                            "(list (list \"-r\" %.3f))))" % speed, "-o", raw], text)
        words_only(raw, cut, RELEASE_RANGE_DB if release else WORDS_RANGE_DB)
        return cut

    def question(self, text, speed, raw):
        """Speaks text into raw with its last vowel rising (QUESTION_RISE)."""
        flat = self.temp("flat")
        script = flat[:-len(".wav")] + ".scm"
        with open(script, "w", encoding="utf-8") as f:
            f.write(QUESTION_SCHEME % (speed, text.replace('"', ""), flat))
        r = subprocess.run(["festival", "-b", script], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True)
        vowels = [line.split() for line in r.stdout.splitlines()
                  if line.startswith("SEG ") and line.split()[4] == "+"]
        if r.returncode != 0 or not vowels:
            sys.exit("make-assets: festival failed on %r:\n%s" % (text, r.stderr))
        start, end = float(vowels[-1][2]), float(vowels[-1][3])
        run(SOX + [flat, raw, "bend", "-f", "50",
                   "%.4f,%d,%.4f" % (start, QUESTION_RISE, end - start)])

    def letter(self, letter):
        """The name of a letter (see LETTER_CARRIER), the silence around it cut."""
        full, raw, cut = self.temp("carrier"), self.temp("raw"), self.temp("cut")
        script = full[:-len(".wav")] + ".scm"
        with open(script, "w", encoding="utf-8") as f:
            f.write(LETTER_SCHEME % (LETTER_CARRIER % letter, full))
        r = subprocess.run(["festival", "-b", script], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True)
        start = [line for line in r.stdout.splitlines() if line.startswith("CUT ")]
        if r.returncode != 0 or not start:
            sys.exit("make-assets: festival failed on the letter %s:\n%s" % (letter, r.stderr))
        run(SOX + [full, raw, "trim", start[0].split()[1]])
        words_only(raw, cut)
        return cut

    def fitted(self, text, budget=None, syllables=None, release=False):
        """The words of text, spoken a little faster if they would last longer
        than `budget` seconds: the game plays the next sound that soon. With
        `syllables`, spoken slower towards PROMPT_RATE as far as the budget
        allows."""
        cut = self.synth(text, release=release)
        length = duration(cut)
        words = words_length(cut)
        if syllables is not None and syllables / words > PROMPT_RATE:
            # The voice's length goes about as 1 / speed.
            speed = max(MIN_SPEED, PROMPT_RATE * words / syllables)
            if budget is not None:
                speed = max(speed, words / max(budget - LEAD_MARGIN - TAIL_MARGIN, 0.05))
            speed = math.ceil(speed * 100) / 100
            while speed < 1.0:
                slow = self.synth(text, speed, release)
                if budget is None or duration(slow) <= budget:
                    return slow
                speed = round(speed + 0.03, 2)
        if budget is not None and length > budget:
            speed = math.ceil(length / budget * 1000) / 1000
            cut = self.synth(text, speed, release)
            for _ in range(4):  # the voice's own rounding may leave a few ms over
                if duration(cut) <= budget:
                    break
                speed += 0.02
                cut = self.synth(text, speed, release)
        return cut

    def voice(self, text, lead=VOICE_LEAD, tail=VOICE_TAIL, budget=None, rate=VOICE_RATE,
              then=None, spell=False, loud=True, syllables=None, release=False):
        """Speaks text into a clean WAV with headroom and returns its path.

        `lead` and `tail` seconds of silence stand around the words; with
        `then`, a short pause and the words of `then` follow (a letter and its
        word, each as clear as when spoken alone). `budget` is the longest
        the words may last, `syllables` paces a prompt and `release` keeps a
        final stop's release (see fitted and RELEASE_RANGE_DB). With
        `spell`, text is a letter and its name is said (see letter). With
        `loud` the file is brought to SPEECH_LEVEL, else its peak to
        VOICE_PEAK_DB (a voice to be mixed)."""
        if spell:
            parts = [self.letter(text)]
        else:
            parts = [self.fitted(text, budget if then is None else None, syllables, release)]
        if then is not None:
            first = duration(parts[0])
            rest = None if budget is None else max(0.3, budget - first - PHRASE_PAUSE)
            gap = self.temp("gap")
            run(SOX + ["-r", str(FESTIVAL_RATE), "-c", "1", "-n", "-b", "16", gap,
                       "trim", "0", "%.3f" % PHRASE_PAUSE])
            parts += [gap, self.fitted(then, rest)]
        joined, wav = self.temp("joined"), self.temp("voice")
        run(SOX + parts + ["-r", str(rate), "-c", "1", "-b", "16", joined,
                           "pad", "%.3f" % lead, "%.3f" % tail])
        if loud:
            levelled(joined, wav)
        else:
            run(SOX + [joined, wav, "norm", "%.1f" % VOICE_PEAK_DB])
        return wav

    def speech(self, name, text, **kw):
        encode(self.voice(text, **kw), self.out.path(name), VOICE_BITRATE)
        return name


def jobs(voice):
    """Every spoken file, as (function, arguments, keywords)."""
    todo = []
    # The counting quiz speaks the object's "letter, word" between two
    # prompts, so those have to fit in front of "Do you See".
    name_budget = budget(COUNT_LAST_AFTER, next_lead=DO_YOU_SEE_LEAD)
    for i, word in enumerate(WORDS):
        letter = chr(ord("A") + i)
        todo.append((voice.speech, ("Latter_%d.mp3" % (i + 1), letter), {"spell": True}))
        todo.append((voice.speech, ("Latter_name_%d.mp3" % (i + 1), letter),
                     {"then": SPOKEN_WORD.get(word, word) + ".", "budget": name_budget,
                      "spell": True}))
    for n, word in enumerate(NUMBER_WORDS, start=1):
        todo.append((voice.speech, ("Number_name_%d.mp3" % n, word), {"release": True}))
    for n, (name, _) in enumerate(COLOUR_OBJECTS, start=1):
        todo.append((voice.speech, ("Color_L_%d.mp3" % n, name), {"release": True}))
    for b, (name, _) in enumerate(COLOURS, start=1):
        todo.append((voice.speech, ("Color_name_%d.mp3" % b, name), {"release": True}))
    prompt_options = {
        "How many.mp3": {"lead": 0.0, "budget": budget(COUNT_NAME_AFTER, lead=0.0)},
        "Do you See.mp3": {"lead": DO_YOU_SEE_LEAD},
        "what color of the.mp3": {"budget": budget(COLOUR_NAME_AFTER)},
        # The whole file ends a breath before the word that read aloud says.
        "Select The Right Image.mp3": {
            "budget": SELECT_WORD_AT - SELECT_AT - READ_ALOUD_GAP - VOICE_LEAD - VOICE_TAIL},
    }
    for name, text in PROMPTS:
        options = dict(prompt_options.get(name, {}), syllables=PROMPT_SYLLABLES[name])
        todo.append((voice.speech, (name, text), options))
    return todo
