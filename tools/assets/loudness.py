"""Loudness as EBU R128 defines it (ITU-R BS.1770): K-weighted mean square
over 400 ms blocks every 100 ms, an absolute gate at -70 LUFS and a relative
one 10 LU below the absolutely gated loudness. sox applies the two K-weighting
filters (their coefficients follow the sample rate), numpy does the rest.

Used by the generator to bring every voice file to one loudness, and by
tools/voice-check to measure the spread across the decoded files.
"""

import math
import subprocess
import wave

import numpy as np

BLOCK, STEP = 0.4, 0.1  # seconds
ABSOLUTE_GATE = -70.0
RELATIVE_GATE = -10.0


def k_filters(rate):
    """The two biquads of the K-weighting, as sox `biquad` arguments."""
    # high shelf (the head's acoustic effect)
    f0, gain, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh = 10 ** (gain / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = [(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    # high pass (RLB weighting)
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    high = [1.0, -2.0, 1.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    return shelf, high


def wav_rate(path):
    with wave.open(path, "rb") as w:
        return w.getframerate()


def k_weighted(path):
    """(rate, samples) of the mono WAV at path, K-weighted, as floats."""
    rate = wav_rate(path)
    cmd = ["sox", "-R", "-D", path, "-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1", "-"]
    for f in k_filters(rate):
        cmd += ["biquad"] + ["%.12g" % c for c in f]
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
    return rate, np.frombuffer(r.stdout, dtype="<f4").astype(np.float64)


def integrated(y, rate):
    """Integrated loudness (LUFS) of K-weighted samples. A sound shorter than
    one block is measured as one block of its own length."""
    block, step = round(BLOCK * rate), round(STEP * rate)
    if len(y) == 0:
        return -math.inf
    if len(y) <= block:
        z = np.array([np.mean(y * y)])
    else:
        sq = np.concatenate(([0.0], np.cumsum(y * y)))
        starts = np.arange(0, len(y) - block + 1, step)
        z = (sq[starts + block] - sq[starts]) / block
    with np.errstate(divide="ignore"):
        lj = -0.691 + 10 * np.log10(z)
    z = z[lj > ABSOLUTE_GATE]
    if len(z) == 0:
        return -math.inf
    relative = -0.691 + 10 * math.log10(np.mean(z)) + RELATIVE_GATE
    z = z[-0.691 + 10 * np.log10(z) > relative]
    return -0.691 + 10 * math.log10(np.mean(z))


def loudness(path):
    """Integrated loudness (LUFS) of the mono WAV at path."""
    rate, y = k_weighted(path)
    return integrated(y, rate)
