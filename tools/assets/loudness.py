"""Loudness as EBU R128 defines it (ITU-R BS.1770): K-weighted mean square
over 400 ms blocks every 100 ms, an absolute gate at -70 LUFS and a relative
one 10 LU below the absolutely gated loudness. sox applies the two K-weighting
filters (their coefficients follow the sample rate), numpy does the rest.

And the active speech level, in the manner of ITU-T P.56 on the same
K-weighted samples: the mean square over the 50 ms blocks that are active,
a block being active when it lies above the absolute gate and no more than
SPEECH_MARGIN dB below the active level itself (found by iteration, as
P.56 finds its threshold). Pauses and the quiet edges of a word do not
count, so a short letter and a long phrase with a pause in it are measured
alike; 400 ms blocks take silence in with a short sound and are not.

Used by the generator to bring every voice file to one speech level, and by
tools/voice-check to measure the spread across the decoded files.
"""

import math
import subprocess
import wave

import numpy as np

BLOCK, STEP = 0.4, 0.1  # seconds
ABSOLUTE_GATE = -70.0
RELATIVE_GATE = -10.0
SPEECH_BLOCK = 0.05  # seconds
SPEECH_MARGIN = 15.9  # dB, P.56's margin between the active level and its threshold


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


def speech_level(y, rate):
    """Active speech level (dB, K-weighted, see above) of K-weighted samples."""
    n = round(SPEECH_BLOCK * rate)
    count = len(y) // n
    if count == 0:
        return -math.inf
    z = np.mean(y[:count * n].reshape(count, n) ** 2, axis=1)
    with np.errstate(divide="ignore"):
        db = -0.691 + 10 * np.log10(z)
    active = z[db > ABSOLUTE_GATE]
    if len(active) == 0:
        return -math.inf
    level = -0.691 + 10 * math.log10(np.mean(active))
    for _ in range(20):
        active = z[db > level - SPEECH_MARGIN]
        new = -0.691 + 10 * math.log10(np.mean(active))
        if abs(new - level) < 1e-3:
            break
        level = new
    return level


def momentary_max(y, rate):
    """The loudest momentary loudness (LUFS, 400 ms blocks every 100 ms)."""
    block, step = round(BLOCK * rate), round(STEP * rate)
    if len(y) == 0:
        return -math.inf
    if len(y) <= block:
        z = np.array([np.mean(y * y)])
    else:
        sq = np.concatenate(([0.0], np.cumsum(y * y)))
        starts = np.arange(0, len(y) - block + 1, step)
        z = (sq[starts + block] - sq[starts]) / block
    return -0.691 + 10 * math.log10(max(float(np.max(z)), 1e-20))


def measures(path):
    """(integrated LUFS, active speech level dB, momentary max LUFS) of the
    mono WAV at path."""
    rate, y = k_weighted(path)
    return integrated(y, rate), speech_level(y, rate), momentary_max(y, rate)


def active_level(path):
    """Active speech level (dB) of the mono WAV at path."""
    rate, y = k_weighted(path)
    return speech_level(y, rate)
