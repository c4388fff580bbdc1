"""The spoken files: letters, "letter, word" phrases, numbers, colours,
colour-quiz objects and the prompts, all said by festival's HTS voice."""

import math
import subprocess
import sys

from .audio import SOX, duration, encode, run
from .content import COLOURS, COLOUR_OBJECTS, NUMBER_WORDS, PROMPTS, SPOKEN_WORD, WORDS

# The voice: festival's HTS voice of the CMU ARCTIC speaker "slt", a natural
# female voice, at its own rate of 32 kHz. MP3 at 64 kbit/s mono keeps that
# band to about 14 kHz, so s, f and th keep their hiss; 32 kbit/s cut it at
# 8 kHz. The words are normalised to -3 dBFS so that nothing clips after the
# MP3 decode.
FESTIVAL = ["text2wave", "-eval", "(voice_cmu_us_slt_arctic_hts)"]
FESTIVAL_RATE = 32000
VOICE_RATE = 32000
VOICE_BITRATE = 64
VOICE_PEAK_DB = -3.0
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
# Silence cut: from the first to the last 10 ms louder than 0.1 % of full scale.
TRIM = ["silence", "1", "0.01", "0.1%", "reverse", "silence", "1", "0.01", "0.1%", "reverse"]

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


def budget(gap, next_lead=VOICE_LEAD, lead=VOICE_LEAD):
    """How long the words of a prompt may last so that they end PROMPT_PAUSE
    before the words of a sound started `gap` seconds after it."""
    return gap + next_lead - lead - PROMPT_PAUSE


class Voice:
    def __init__(self, out, scratch):
        self.out = out
        self.temp = scratch.temp

    def synth(self, text, speed=1.0):
        """The voice's raw WAV of text, with the silence around the words cut."""
        raw = self.temp("raw")
        cut = self.temp("cut")
        run(FESTIVAL + ["-eval", '(set! hts_engine_params (append hts_engine_params '
                        "(list (list \"-r\" %.3f))))" % speed, "-o", raw], text)
        run(SOX + [raw, cut] + TRIM)
        return cut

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
        run(SOX + [raw, cut] + TRIM)
        return cut

    def fitted(self, text, budget=None):
        """The words of text, spoken a little faster if they would last longer
        than `budget` seconds: the game plays the next sound that soon."""
        cut = self.synth(text)
        length = duration(cut)
        if budget is not None and length > budget:
            speed = math.ceil(length / budget * 1000) / 1000
            cut = self.synth(text, speed)
            for _ in range(4):  # the voice's own rounding may leave a few ms over
                if duration(cut) <= budget:
                    break
                speed += 0.02
                cut = self.synth(text, speed)
        return cut

    def voice(self, text, lead=VOICE_LEAD, tail=VOICE_TAIL, budget=None, rate=VOICE_RATE,
              then=None, spell=False):
        """Speaks text into a clean WAV with headroom and returns its path.

        `lead` and `tail` seconds of silence stand around the words; with
        `then`, a short pause and the words of `then` follow (a letter and its
        word, each as clear as when spoken alone). `budget` is the longest
        the words may last (see fitted). With `spell`, text is a letter and
        its name is said (see letter)."""
        if spell:
            parts = [self.letter(text)]
        else:
            parts = [self.fitted(text, budget if then is None else None)]
        if then is not None:
            first = duration(parts[0])
            rest = None if budget is None else max(0.3, budget - first - PHRASE_PAUSE)
            gap = self.temp("gap")
            run(SOX + ["-r", str(FESTIVAL_RATE), "-c", "1", "-n", "-b", "16", gap,
                       "trim", "0", "%.3f" % PHRASE_PAUSE])
            parts += [gap, self.fitted(then, rest)]
        wav = self.temp("voice")
        run(SOX + parts + ["-r", str(rate), "-c", "1", "-b", "16", wav,
                           "pad", "%.3f" % lead, "%.3f" % tail, "norm", "%.1f" % VOICE_PEAK_DB])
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
        todo.append((voice.speech, ("Number_name_%d.mp3" % n, word), {}))
    for n, (name, _) in enumerate(COLOUR_OBJECTS, start=1):
        todo.append((voice.speech, ("Color_L_%d.mp3" % n, name), {}))
    for b, (name, _) in enumerate(COLOURS, start=1):
        todo.append((voice.speech, ("Color_name_%d.mp3" % b, name), {}))
    prompt_options = {
        "How many.mp3": {"lead": 0.0, "budget": budget(COUNT_NAME_AFTER, lead=0.0)},
        "Do you See.mp3": {"lead": DO_YOU_SEE_LEAD},
        "what color of the.mp3": {"budget": budget(COLOUR_NAME_AFTER)},
    }
    for name, text in PROMPTS:
        todo.append((voice.speech, (name, text), prompt_options.get(name, {})))
    return todo
