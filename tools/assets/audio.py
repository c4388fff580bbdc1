"""Running sox and lame for the voices and the sounds."""

import itertools
import os
import subprocess
import sys
import wave

import numpy as np

SOX = ["sox", "-R", "-D"]   # repeatable random numbers, no dither
# Synthesis starts from sox's null input ("-n"); its rate and channels go
# before it, or sox makes 48 kHz and resamples (and sample counts go wrong).
SPEECH_RATE = 22050


def run(cmd, stdin=None):
    r = subprocess.run(cmd, input=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                       text=True)
    if r.returncode != 0:
        sys.exit("make-assets: %s failed:\n%s" % (" ".join(cmd), r.stderr))


def duration(wav):
    with wave.open(wav, "rb") as w:
        return w.getnframes() / w.getframerate()


def encode(wav, mp3, bitrate):
    # lame writes its own info frame (encoder delay and padding, so players
    # can cut them off) and no ID3 tag.
    run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", str(bitrate), wav, mp3])


class Scratch:
    """Numbered temporary WAV names in one folder, safe to share between
    threads."""

    def __init__(self, folder):
        self.folder = folder
        self._n = itertools.count(1)

    def temp(self, stem):
        return os.path.join(self.folder, "%s-%d.wav" % (stem, next(self._n)))


def read_wav(path):
    """(rate, samples) of a mono 16-bit WAV, the samples as floats in -1..1."""
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            sys.exit("make-assets: %s is not mono 16-bit" % path)
        rate = w.getframerate()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
    return rate, data.astype(np.float64) / 32768.0


def write_wav(path, rate, x):
    """Writes float samples in -1..1 as a mono 16-bit WAV (rounded, clipped)."""
    data = np.clip(np.round(x * 32768.0), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())
