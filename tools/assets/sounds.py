"""The sound effects and the music, synthesised with sox."""

from .audio import SOX, SPEECH_RATE, encode, run


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


class Sounds:
    def __init__(self, out, scratch, voices):
        self.out = out
        self.temp = scratch.temp
        self.voices = voices

    def tone(self, freq, dur, vol, kind="sine", start=0.0, shape="l", rate=SPEECH_RATE):
        wav = self.temp("tone")
        run(SOX + ["-r", str(rate), "-c", "1", "-n", "-b", "16", wav, "synth", "%.4f" % dur,
                   kind, "%.3f" % freq, "fade", shape, "0.004", "%.4f" % dur, "%.4f" % (dur - 0.004),
                   "vol", "%.3f" % vol, "pad", "%.4f" % start])
        return wav

    def mixdown(self, parts, name, bitrate=48, tail=0.05, norm=-1.0):
        wav = self.temp("mix")
        cmd = SOX + ["-m"]
        for p in parts:
            cmd += ["-v", "1", p]
        run(cmd + ["-r", str(SPEECH_RATE), "-c", "1", "-b", "16", wav,
                   "pad", "0", str(tail), "norm", str(norm)])
        encode(wav, self.out.path(name), bitrate)
        return name

    # --- effects -----------------------------------------------------------
    def correct(self):
        # a bright rising chime with a cheer on top; over within 0.7 s, when
        # the game says the answer's name
        parts = [self.tone(midi(n), 0.45, 0.35, start=t)
                 for n, t in ((84, 0.0), (88, 0.07), (91, 0.14), (96, 0.21))]
        voice = self.voices.voice("Great!", lead=0.16, tail=0.05, budget=0.45, rate=SPEECH_RATE,
                                   loud=False)
        delayed = self.temp("voice")
        run(SOX + [voice, delayed, "vol", "0.9"])
        return self.mixdown(parts + [delayed], "Correct.mp3", norm=-1.5)

    def try_again(self):
        parts = [self.tone(midi(76), 0.22, 0.25, kind="triangle", start=0.0, shape="h"),
                 self.tone(midi(72), 0.32, 0.25, kind="triangle", start=0.16, shape="h")]
        voice = self.voices.voice("Try again!", lead=0.3, rate=SPEECH_RATE, loud=False)
        return self.mixdown(parts + [voice], "TryAgain.mp3", norm=-2)

    def tap_button(self):
        wav = self.temp("fx")
        run(SOX + ["-r", str(SPEECH_RATE), "-c", "1", "-n", "-b", "16", wav,
                   "synth", "0.07", "sine", "1100-320", "fade", "q", "0.002", "0.07", "0.06",
                   "pad", "0", "0.03", "norm", "-3"])
        encode(wav, self.out.path("TapButton.mp3"), 48)
        return "TapButton.mp3"

    def tap(self):
        wav = self.temp("fx")
        run(SOX + ["-r", str(SPEECH_RATE), "-c", "1", "-n", "-b", "16", wav,
                   "synth", "0.05", "sine", "1700-900", "fade", "q", "0.002", "0.05", "0.045",
                   "pad", "0", "0.03", "norm", "-6"])
        encode(wav, self.out.path("Tap.mp3"), 48)
        return "Tap.mp3"

    def sparkle(self):
        # The letter and number keyboards start it in the same frame as the
        # key's voice, so it keeps out of the words' way: short glassy pings
        # at 7.5-9.4 kHz, above the band that carries speech (the voice's
        # formants and most of its consonants lie below 6 kHz), over within
        # 0.35 s, and 3-4 LU under the voice. (The pings of 2.1-3.5 kHz it
        # had at -3 dBFS left the recogniser 2 of 26 letters and 4 of 20
        # numbers.)
        pings = [(118, 0.0, 0.30), (120, 0.04, 0.26), (122, 0.09, 0.24), (119, 0.15, 0.2),
                 (121, 0.21, 0.16)]
        parts = [self.tone(midi(n), 0.12, v, start=t, shape="q") for (n, t, v) in pings]
        return self.mixdown(parts, "particle 1.mp3", norm=-16)

    # --- music -------------------------------------------------------------
    def music(self):
        """A calm lullaby in 3/4, eight bars at 72 beats a minute: exactly 20 s,
        so it loops without a seam (the reverb tail is folded onto the start)."""
        rate = 44100
        beat = 36750                     # samples per beat at 72 bpm
        chords = [(48, "maj"), (43, "maj"), (45, "min"), (41, "maj"),
                  (48, "maj"), (43, "maj"), (41, "maj"), (48, "maj")]
        melody = [[(76, 1), (74, 0.5), (72, 0.5), (67, 1)],
                  [(71, 1), (74, 1), (67, 1)],
                  [(72, 1), (76, 1), (69, 1)],
                  [(69, 1.5), (67, 0.5), (65, 1)],
                  [(64, 1), (67, 1), (72, 1)],
                  [(74, 2), (71, 1)],
                  [(72, 1), (69, 1), (71, 1)],
                  [(72, 3)]]

        def note(freq, samples, vol, kind="pluck"):
            wav = self.temp("note")
            secs = samples / rate
            run(SOX + ["-r", str(rate), "-c", "1", "-n", "-b", "16", wav, "synth", "%ds" % samples,
                       kind, "%.3f" % freq, "fade", "l", "0.004", "%ds" % samples,
                       "%.4f" % min(0.05, secs / 3), "vol", "%.3f" % vol])
            return wav

        def voice(notes, stem, cutoff):
            # plucked notes start with a click of noise; a low-pass keeps them soft
            wav = self.temp(stem)
            run(SOX + notes + [wav, "lowpass", str(cutoff), "lowpass", str(cutoff)])
            return wav

        mel = []
        for bar in melody:
            for (n, beats) in bar:
                mel.append(note(midi(n), round(beats * beat), 0.8))
        arp = []
        for bar, (root, q) in enumerate(chords):
            third = 16 if q == "maj" else 15
            steps = [0, 7, 12, third, 12, 7]
            for k, s in enumerate(steps):
                r = root
                if bar == 6 and k >= 4:      # F moves to G at the end of bar 7
                    r = 43
                    s = [12, 7][k - 4]
                arp.append(note(midi(r + s), beat // 2, 0.45 if k == 0 else 0.32))
        pad = []
        for (root, q) in chords:
            third = 4 if q == "maj" else 3
            wav = self.temp("pad")
            f = [midi(root + 12), midi(root + 12 + third), midi(root + 19)]
            run(SOX + ["-r", str(rate), "-c", "1", "-n", "-b", "16", wav, "synth", "%ds" % (3 * beat),
                       "sine", "%.3f" % f[0], "sine", "mix", "%.3f" % f[1], "sine", "mix", "%.3f" % f[2],
                       "fade", "h", "0.5", "%ds" % (3 * beat), "0.6", "vol", "0.09"])
            pad.append(wav)
        m, a, pd = voice(mel, "melody", 3200), voice(arp, "arp", 2000), voice(pad, "padv", 4000)
        mixed = self.temp("music")
        run(SOX + ["-m", "-v", "0.55", m, "-v", "0.5", a, "-v", "1", pd, mixed])
        wet = self.temp("music")
        run(SOX + [mixed, wet, "pad", "0", "3", "reverb", "40", "50", "80", "gain", "-3"])
        length = 8 * 3 * beat
        head, tail = self.temp("music"), self.temp("music")
        run(SOX + [wet, head, "trim", "0s", "%ds" % length])
        run(SOX + [wet, tail, "trim", "%ds" % length])
        loop = self.temp("music")
        run(SOX + ["-m", "-v", "1", head, "-v", "1", tail, "-b", "16", loop, "norm", "-3"])
        encode(loop, self.out.path("Baby_care.mp3"), 96)
        return "Baby_care.mp3"


def jobs(sounds):
    """Every effect and the music, as (function, arguments, keywords)."""
    return [(f, (), {}) for f in (sounds.correct, sounds.try_again, sounds.tap_button,
                                  sounds.tap, sounds.sparkle, sounds.music)]
