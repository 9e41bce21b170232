#!/usr/bin/env python3
"""Synthesise the six sound effects of mr. Wuzzel.

Run from anywhere (Python 3 standard library only, no arguments needed):

    python3 tools/sfx/make_sounds.py            # writes assets/sounds/*.wav
    python3 tools/sfx/make_sounds.py --out DIR  # writes the six files into DIR

Output: SCHALTER1, SCHALTER2, INCOMING, XTRA, RECO and POINT as RIFF WAVE,
PCM, mono, 11025 Hz, 8-bit unsigned, canonical 44-byte header, with exactly
the sample counts the game's recordings have.  An odd-sized data chunk
is followed by one pad byte (counted in the RIFF size, not in the data size).

The output is byte for byte the same on every run and every machine: all
noise comes from a fixed-seed integer generator, and sine, exp, log and tan
are computed here from + - * / only (no libm), so no platform's maths library
can change a single sample.
"""

import argparse
import math  # only floor, frexp, ldexp and sqrt, which are exact in IEEE
import os
import struct

SR = 11025
NYQ = SR / 2.0

# name -> exact number of sample bytes
LENGTHS = {
    "INCOMING": 22431,
    "SCHALTER1": 3640,
    "SCHALTER2": 2651,
    "XTRA": 7167,
    "RECO": 4265,
    "POINT": 481,
}

# --------------------------------------------------------------------------
# Deterministic maths (IEEE + - * / only)
# --------------------------------------------------------------------------

PI = 3.141592653589793
TWO_PI = 6.283185307179586
HALF_PI = 1.5707963267948966
LN2 = 0.6931471805599453


def dsin(x):
    """sin(x) for any real x, to ~1e-15."""
    x = x - TWO_PI * math.floor(x / TWO_PI + 0.5)  # now in [-pi, pi]
    if x > HALF_PI:
        x = PI - x
    elif x < -HALF_PI:
        x = -PI - x
    x2 = x * x
    # Taylor series up to x^17, Horner style: divisors (2k)(2k+1)
    s = 1.0 - x2 / 272.0
    s = 1.0 - x2 / 210.0 * s
    s = 1.0 - x2 / 156.0 * s
    s = 1.0 - x2 / 110.0 * s
    s = 1.0 - x2 / 72.0 * s
    s = 1.0 - x2 / 42.0 * s
    s = 1.0 - x2 / 20.0 * s
    s = 1.0 - x2 / 6.0 * s
    return x * s


def dcos(x):
    return dsin(x + HALF_PI)


def dtan(x):
    return dsin(x) / dcos(x)


def dexp(x):
    """e**x to ~1e-15 relative."""
    k = math.floor(x / LN2 + 0.5)
    r = x - k * LN2  # |r| <= ln2 / 2
    s = 1.0
    term = 1.0
    for n in range(1, 18):
        term = term * r / n
        s += term
    return math.ldexp(s, int(k))


def dpow(x, y):
    """x**y for x >= 0."""
    return 0.0 if x <= 0.0 else dexp(y * dlog(x))


def dlog(x):
    """natural logarithm of x > 0."""
    m, e = math.frexp(x)  # x = m * 2**e, 0.5 <= m < 1
    if m < 0.7071067811865476:
        m *= 2.0
        e -= 1
    z = (m - 1.0) / (m + 1.0)  # |z| < 0.172
    z2 = z * z
    s = 0.0
    p = z
    for n in range(0, 20):
        s += p / (2 * n + 1)
        p *= z2
    return 2.0 * s + e * LN2


# Sine table for fast oscillators: 4096 points + linear interpolation
# (error below 3e-7, far under the 8-bit step of 1/127).
TAB_N = 4096
SIN_TAB = [dsin(TWO_PI * i / TAB_N) for i in range(TAB_N + 1)]


def sin_cyc(phase):
    """sin(2*pi*phase), phase in cycles."""
    p = phase - math.floor(phase)
    idx = p * TAB_N
    i = int(idx)
    f = idx - i
    a = SIN_TAB[i]
    return a + (SIN_TAB[i + 1] - a) * f


class Noise:
    """xorshift32 white noise, fixed seed, uniform in [-1, 1)."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF or 0x9E3779B9

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s / 2147483648.0 - 1.0


# --------------------------------------------------------------------------
# Building blocks
# --------------------------------------------------------------------------


def zeros(n):
    return [0.0] * n


def mix_into(dst, src, start=0, gain=1.0):
    for i, v in enumerate(src):
        j = start + i
        if 0 <= j < len(dst):
            dst[j] += v * gain


def glide_exp(f0, f1, n):
    """n frequencies gliding exponentially from f0 to f1."""
    if n <= 1:
        return [f0] * n
    lr = dlog(f1 / f0)
    return [f0 * dexp(lr * i / (n - 1)) for i in range(n)]


def additive(freqs, partials, phase0=0.0, limit=4900.0):
    """Band-limited additive oscillator.

    freqs: fundamental per sample (Hz); partials: list of (harmonic, amp).
    Partials above `limit` are faded out over 500 Hz so nothing aliases.
    """
    out = zeros(len(freqs))
    ph = phase0
    for i, f in enumerate(freqs):
        v = 0.0
        for k, a in partials:
            fk = f * k
            if fk >= limit + 500.0:
                continue
            g = a
            if fk > limit:
                g *= (limit + 500.0 - fk) / 500.0
            v += g * sin_cyc(ph * k)
        out[i] = v
        ph += f / SR
    return out


def damped_sine(freq, tau, n, amp=1.0, glide_to=None, glide_tau=None):
    """A struck mode: sine starting at phase 0 with exponential decay."""
    out = zeros(n)
    ph = 0.0
    dec = dexp(-1.0 / (tau * SR))
    g = amp
    for i in range(n):
        f = freq
        if glide_to is not None:
            f = glide_to + (freq - glide_to) * dexp(-i / (glide_tau * SR))
        out[i] = g * sin_cyc(ph)
        ph += f / SR
        g *= dec
    return out


class SVF:
    """Zero-delay-feedback state variable filter (stable at any cutoff)."""

    def __init__(self):
        self.ic1 = 0.0
        self.ic2 = 0.0

    def run(self, x, fc, q):
        fc = min(fc, NYQ * 0.95)
        g = dtan(PI * fc / SR)
        k = 1.0 / q
        a1 = 1.0 / (1.0 + g * (g + k))
        a2 = g * a1
        a3 = g * a2
        v3 = x - self.ic2
        v1 = a1 * self.ic1 + a2 * v3
        v2 = self.ic2 + a2 * self.ic1 + a3 * v3
        self.ic1 = 2.0 * v1 - self.ic1
        self.ic2 = 2.0 * v2 - self.ic2
        return v2, v1, x - k * v1 - v2  # low, band, high


class Biquad:
    """RBJ cookbook biquad with fixed coefficients."""

    def __init__(self, kind, fc, q):
        w0 = TWO_PI * fc / SR
        c = dcos(w0)
        al = dsin(w0) / (2.0 * q)
        if kind == "lp":
            b = [(1 - c) / 2, 1 - c, (1 - c) / 2]
        elif kind == "hp":
            b = [(1 + c) / 2, -(1 + c), (1 + c) / 2]
        elif kind == "bp":
            b = [al, 0.0, -al]
        else:
            raise ValueError(kind)
        a0 = 1 + al
        self.b0, self.b1, self.b2 = b[0] / a0, b[1] / a0, b[2] / a0
        self.a1, self.a2 = -2 * c / a0, (1 - al) / a0
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def run(self, x):
        y = (self.b0 * x + self.b1 * self.x1 + self.b2 * self.x2
             - self.a1 * self.y1 - self.a2 * self.y2)
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y

    def block(self, xs):
        return [self.run(x) for x in xs]


def reverb(xs, rt60=0.25, mix=0.2, damp=0.35):
    """Small Schroeder room: four damped combs and two allpasses."""
    n = len(xs)
    wet = zeros(n)
    for d in (331, 367, 409, 443):
        g = dexp(dlog(0.001) * d / (rt60 * SR))
        buf = [0.0] * d
        lp = 0.0
        pos = 0
        for i in range(n):
            y = buf[pos]
            lp = y * (1 - damp) + lp * damp
            buf[pos] = xs[i] + lp * g
            pos = (pos + 1) % d
            wet[i] += y * 0.25
    for d, g in ((113, 0.6), (37, 0.6)):
        buf = [0.0] * d
        pos = 0
        for i in range(n):
            b = buf[pos]
            v = wet[i] + g * b
            buf[pos] = v
            wet[i] = b - g * v
            pos = (pos + 1) % d
    return [xs[i] + mix * wet[i] for i in range(n)]


def echo(xs, delay_s, feedback, mix, tone=0.5):
    d = int(round(delay_s * SR))
    n = len(xs)
    buf = [0.0] * d
    out = zeros(n)
    pos = 0
    lp = 0.0
    for i in range(n):
        y = buf[pos]
        lp = lp * tone + y * (1 - tone)
        buf[pos] = xs[i] + lp * feedback
        pos = (pos + 1) % d
        out[i] = xs[i] + mix * y
    return out


def dc_block(xs, r=0.995):
    out = zeros(len(xs))
    x1 = y1 = 0.0
    for i, x in enumerate(xs):
        y = x - x1 + r * y1
        x1, y1 = x, y
        out[i] = y
    return out


def fade(xs, ms_in, ms_out):
    """Raised-cosine fade over the first and last milliseconds."""
    n = len(xs)
    ni = max(1, int(ms_in * SR / 1000))
    no = max(1, int(ms_out * SR / 1000))
    for i in range(ni):
        xs[i] *= 0.5 - 0.5 * dcos(PI * i / ni)
    for i in range(no):
        xs[n - 1 - i] *= 0.5 - 0.5 * dcos(PI * i / no)
    return xs


def soft_clip(x, knee=0.7):
    """Smooth limiter: linear below the knee, saturating towards 1."""
    a = abs(x)
    if a <= knee:
        return x
    r = 1.0 - knee
    y = knee + (a - knee) / (1.0 + (a - knee) / r)
    return y if x > 0 else -y


def peak(xs):
    return max(abs(v) for v in xs)


def loud_rms(xs, win=0.03):
    """Largest RMS over any 30 ms window: how loud the effect feels."""
    w = int(win * SR)
    acc = sum(v * v for v in xs[:w])
    best = acc
    for i in range(w, len(xs)):
        acc += xs[i] * xs[i] - xs[i - w] * xs[i - w]
        best = max(best, acc)
    return math.sqrt(max(best, 0.0) / w)


def level(xs, target_rms, max_peak):
    """Scale to the target short-term loudness; round off the few peaks that
    would then pass the knee of the limiter, and keep below max_peak."""
    g = target_rms / loud_rms(xs)
    ys = [soft_clip(v * g) for v in xs]
    p = peak(ys)
    if p > max_peak:
        ys = [v * max_peak / p for v in ys]
    return ys


# --------------------------------------------------------------------------
# The six effects
# --------------------------------------------------------------------------


def click(n, modes, noise_seed, noise_fc, noise_ms, noise_amp):
    """One mechanical click: a short filtered noise tick plus struck modes."""
    out = zeros(n)
    for f, tau, a in modes:
        mix_into(out, damped_sine(f, tau, n, a))
    nz = Noise(noise_seed)
    bp = Biquad("bp", noise_fc, 1.2)
    ln = int(noise_ms * SR / 1000) + 1
    for i in range(min(n, ln * 6)):
        e = dexp(-i / ln)
        out[i] += noise_amp * bp.run(nz.next() * e)
    return out


def make_schalter1(n):
    """A toggle switch: a bright 'klick' and a lower 'klack' 68 ms later,
    with the short ring of a small metal plate and a hint of room."""
    out = zeros(n)
    down = click(1600, [(2380.0, 0.016, 0.80), (3870.0, 0.007, 0.40),
                        (1190.0, 0.026, 0.45), (265.0, 0.012, 0.35)],
                 0x51A7E, 3200.0, 0.9, 2.2)
    up = click(1800, [(1760.0, 0.020, 0.75), (2950.0, 0.009, 0.35),
                      (880.0, 0.034, 0.50), (210.0, 0.014, 0.35)],
               0x0C1AC, 2500.0, 1.0, 1.8)
    mix_into(out, down, int(0.002 * SR))
    mix_into(out, up, int(0.070 * SR), 0.85)
    out = reverb(out, rt60=0.22, mix=0.35, damp=0.45)
    out = dc_block(out)
    return out


def make_schalter2(n):
    """A rotary selector: one snappy wooden 'tock' whose pitch drops a
    little as it is struck, over a soft low thump."""
    out = zeros(n)
    body = zeros(n)
    mix_into(body, damped_sine(1480.0, 0.030, n, 0.85, glide_to=1290.0, glide_tau=0.006))
    mix_into(body, damped_sine(3420.0, 0.008, n, 0.35, glide_to=3150.0, glide_tau=0.004))
    mix_into(body, damped_sine(640.0, 0.022, n, 0.35))
    mix_into(body, damped_sine(170.0, 0.018, n, 0.40))
    nz = Noise(0x7A11)
    bp = Biquad("bp", 4100.0, 1.5)
    for i in range(60):
        body[i] += 1.6 * bp.run(nz.next() * dexp(-i / 7.0))
    mix_into(out, body, int(0.002 * SR))
    out = reverb(out, rt60=0.16, mix=0.25, damp=0.5)
    out = dc_block(out)
    return out


ALARM_PARTIALS = [(1, 1.0), (2, 0.42), (3, 0.36), (4, 0.20), (5, 0.17),
                  (6, 0.10), (7, 0.08), (8, 0.05), (9, 0.04)]


def make_incoming(n):
    """Caught!  Three falling siren calls, each starting lower, and a last
    long one that sinks, warbling, to a low growl and dies away."""
    out = zeros(n)
    calls = [  # start s, length s, from Hz, to Hz
        (0.000, 0.34, 1480.0, 740.0),
        (0.370, 0.34, 1245.0, 622.0),
        (0.740, 0.34, 1047.0, 523.0),
    ]
    for k, (t0, dur, f0, f1) in enumerate(calls):
        m = int(dur * SR)
        fr = glide_exp(f0, f1, m)
        # slight warble makes it an alarm, not a whistle
        fr = [f * (1.0 + 0.012 * sin_cyc(11.0 * i / SR)) for i, f in enumerate(fr)]
        a = additive(fr, ALARM_PARTIALS)
        b = additive([f * 1.006 for f in fr], ALARM_PARTIALS, phase0=0.37)
        for i in range(m):
            t = i / m
            env = min(1.0, i / (0.012 * SR)) * min(1.0, (m - i) / (0.045 * SR))
            env *= 1.0 - 0.25 * t
            a[i] = (a[i] + 0.6 * b[i]) * env * (1.0 - 0.06 * k)
        mix_into(out, a, int(t0 * SR))
    # the final long fall
    t0 = 1.110
    m = n - int(t0 * SR)
    fr = glide_exp(880.0, 98.0, m)
    vib = []
    for i in range(m):
        t = i / m
        depth = 0.015 + 0.05 * t
        vib.append(fr[i] * (1.0 + depth * sin_cyc((7.5 - 2.5 * t) * i / SR)))
    a = additive(vib, ALARM_PARTIALS)
    b = additive([f * 0.994 for f in vib], ALARM_PARTIALS, phase0=0.61)
    lp = SVF()
    for i in range(m):
        t = i / m
        env = min(1.0, i / (0.015 * SR)) * dpow(1.0 - t, 1.6)
        x = (a[i] + 0.6 * b[i]) * env * 0.95
        # the growl darkens as it falls
        a[i] = lp.run(x, 4200.0 - 3300.0 * t, 0.75)[0]
    mix_into(out, a, int(t0 * SR))
    out = dc_block(out)
    return out


def note_hz(semitones_from_a4):
    return 440.0 * dexp(LN2 * semitones_from_a4 / 12.0)


def pulse_partials(duty, count):
    return [(k, dsin(PI * k * duty) / k) for k in range(1, count + 1)]


def make_xtra(n):
    """Power-up: a fast rising chip arpeggio over two octaves with a
    whooping sweep under it, a ringing top note and a sprinkle of sparkles,
    all in a short echo."""
    out = zeros(n)
    # C5 E5 G5 C6 E6 G6 C7 (semitones from A4)
    notes = [3, 7, 10, 15, 19, 22, 27]
    step = 0.043
    partials = pulse_partials(0.25, 8)
    for k, st in enumerate(notes):
        f = note_hz(st)
        last = k == len(notes) - 1
        dur = 0.33 if last else 0.11
        m = int(dur * SR)
        fr = [f * (1.0 + (0.006 * sin_cyc(6.5 * i / SR) if last else 0.0)) for i in range(m)]
        tone = additive(fr, partials)
        tau = 0.12 if last else 0.045
        for i in range(m):
            env = min(1.0, i / (0.003 * SR)) * dexp(-i / (tau * SR))
            env *= min(1.0, (m - i) / (0.01 * SR))
            tone[i] *= env * (0.75 + 0.05 * k)
        mix_into(out, tone, int(k * step * SR))
    # rising whoop underneath
    m = int(0.34 * SR)
    sw = additive(glide_exp(260.0, 1050.0, m), [(1, 1.0), (2, 0.3), (3, 0.12)])
    for i in range(m):
        t = i / m
        h = dsin(PI * t)
        sw[i] *= 0.30 * h * h
    mix_into(out, sw, 0)
    # sparkles near the end
    nz = Noise(0x5EA12)
    for j in range(7):
        t = 0.30 + 0.045 * j + 0.012 * nz.next()
        f = 2800.0 + 900.0 * (nz.next() + 1.0) * 0.5
        mix_into(out, damped_sine(f, 0.018, int(0.09 * SR), 0.22 - 0.015 * j), int(t * SR))
    out = echo(out, 0.085, 0.35, 0.35, tone=0.4)
    out = dc_block(out)
    return out


def make_reco(n):
    """Whoosh: noise through a resonant band-pass that sweeps up and back
    down while the sound swells and falls away, like something rushing past."""
    out = zeros(n)
    nz = Noise(0xEC0)
    f1 = SVF()
    f2 = SVF()
    air = Biquad("hp", 1800.0, 0.7)
    peak_t = 0.42  # fraction of the length where the whoosh is loudest
    for i in range(n):
        t = i / (n - 1)
        if t < peak_t:
            u = t / peak_t
            env = u * u * (3 - 2 * u)
            fc = 350.0 * dexp(dlog(3200.0 / 350.0) * u)
        else:
            u = (t - peak_t) / (1 - peak_t)
            env = dpow(1.0 - u, 2.2)
            fc = 3200.0 * dexp(dlog(900.0 / 3200.0) * u)
        w = nz.next()
        b1 = f1.run(w, fc, 2.6)[1]
        b2 = f2.run(w, fc * 0.55, 1.8)[1]
        h = air.run(w)
        out[i] = env * (b1 + 0.55 * b2 + 0.10 * h * env)
    out = dc_block(out)
    return out


def make_point(n):
    """Pill: a round, soft 'plip' - a sine that slides up a fourth in a few
    milliseconds, with a touch of octave, and dies quickly.  Gentle enough
    to hear twenty times a second."""
    fr = [784.0 + (1047.0 - 784.0) * (1.0 - dexp(-i / (0.005 * SR))) for i in range(n)]
    tone = additive(fr, [(1, 1.0), (2, 0.14), (3, 0.05)])
    for i in range(n):
        t = i / SR
        att = min(1.0, t / 0.003)
        env = (0.5 - 0.5 * dcos(PI * att)) * dexp(-t / 0.016)
        tone[i] *= env
    return tone


MAKERS = {
    "SCHALTER1": make_schalter1,
    "SCHALTER2": make_schalter2,
    "INCOMING": make_incoming,
    "XTRA": make_xtra,
    "RECO": make_reco,
    "POINT": make_point,
}

# Short-term (30 ms) RMS each effect is levelled to, and its peak limit.
# Everything sits within 2 dB: the clicks a little lower (they are only
# feedback), the pill blip a little lower (it repeats up to 20 times a second),
# the two-second alarm a touch under the power-up because it lasts.
TARGETS = {
    "SCHALTER1": (0.27, 0.88),
    "SCHALTER2": (0.27, 0.88),
    "INCOMING": (0.30, 0.88),
    "XTRA": (0.33, 0.88),
    "RECO": (0.32, 0.88),
    "POINT": (0.28, 0.88),
}

FADE_MS = {  # fade in, fade out
    "SCHALTER1": (1.0, 20.0),
    "SCHALTER2": (1.0, 20.0),
    "INCOMING": (4.0, 30.0),
    "XTRA": (2.0, 30.0),
    "RECO": (4.0, 20.0),
    "POINT": (2.0, 6.0),
}


def render(name):
    n = LENGTHS[name]
    xs = MAKERS[name](n)
    assert len(xs) == n, (name, len(xs))
    rms, pk = TARGETS[name]
    xs = level(xs, rms, pk)
    fi, fo = FADE_MS[name]
    xs = fade(xs, fi, fo)
    data = bytearray(n)
    for i, v in enumerate(xs):
        s = 128 + int(math.floor(v * 127.0 + 0.5))
        data[i] = min(250, max(6, s))
    return bytes(data)


def wav_bytes(data):
    n = len(data)
    pad = n & 1
    hdr = b"RIFF" + struct.pack("<I", 36 + n + pad) + b"WAVE"
    hdr += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, SR, SR, 1, 8)
    hdr += b"data" + struct.pack("<I", n)
    return hdr + data + (b"\x00" if pad else b"")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "assets", "sounds"))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=default_out, help="output folder (default: assets/sounds)")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name in ("SCHALTER1", "SCHALTER2", "INCOMING", "XTRA", "RECO", "POINT"):
        data = render(name)
        path = os.path.join(args.out, name + ".wav")
        with open(path, "wb") as fh:
            fh.write(wav_bytes(data))
        print("%-10s %6d samples  %s" % (name, len(data), path))


if __name__ == "__main__":
    main()
