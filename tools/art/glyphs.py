"""The game's one lettering hand: a rounded stroke alphabet, laid out, bent along arcs and rendered to coverage.

Glyphs are drawn on a grid where the capitals and ascenders start at y 0, the x-height at y 3, the baseline
at y 10 and descenders reach y 13. Each glyph is its ink width and a list of strokes; a stroke is a polyline
drawn with a round pen, so a one-point stroke is a dot. Only the characters the pictures need are here.
"""

import math

from raster import clamp


def arc(cx, cy, rx, ry, a0, a1, step=12.0):
    """Points of an elliptic arc from angle a0 to a1 in degrees (0 right, 90 down, as on screen)."""
    n = max(2, int(abs(a1 - a0) / step) + 1)
    pts = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return pts


def _o(cx=3.5, cy=6.5, rx=3.5, ry=3.5):
    return arc(cx, cy, rx, ry, 0, 360)


GLYPHS = {
    " ": (3.0, []),
    ".": (1.0, [[(0.5, 9.7)]]),
    "·": (1.0, [[(0.5, 6.4)]]),
    "-": (4.0, [[(0.0, 6.5), (4.0, 6.5)]]),
    "a": (7.0, [_o(), [(7.0, 3.0), (7.0, 10.0)]]),
    "c": (6.6, [arc(3.5, 6.5, 3.5, 3.5, -38, -322)]),
    "d": (7.0, [_o(), [(7.0, 0.0), (7.0, 10.0)]]),
    "e": (7.0, [[(0.0, 6.5)] + arc(3.5, 6.5, 3.5, 3.5, 0, -318)]),
    "f": (5.0, [[(1.8, 10.0)] + arc(4.3, 2.5, 2.5, 2.5, 180, 290), [(0.0, 3.6), (4.6, 3.6)]]),
    "g": (7.0, [_o(), [(7.0, 3.0), (7.0, 11.0)] + arc(3.5, 11.0, 3.5, 2.2, 0, 150)]),
    "h": (7.0, [[(0.0, 0.0), (0.0, 10.0)], [(0.0, 6.5)] + arc(3.5, 6.5, 3.5, 3.5, 180, 360) + [(7.0, 10.0)]]),
    "i": (1.0, [[(0.5, 3.2), (0.5, 10.0)], [(0.5, 0.6)]]),
    "j": (3.2, [[(2.8, 3.2), (2.8, 11.0)] + arc(0.8, 11.0, 2.0, 2.0, 0, 150), [(2.8, 0.6)]]),
    "l": (1.0, [[(0.5, 0.0), (0.5, 10.0)]]),
    "m": (10.0, [[(0.0, 3.0), (0.0, 10.0)],
                 [(0.0, 6.0)] + arc(2.5, 6.0, 2.5, 3.0, 180, 360) + [(5.0, 10.0)],
                 [(5.0, 6.0)] + arc(7.5, 6.0, 2.5, 3.0, 180, 360) + [(10.0, 10.0)]]),
    "n": (7.0, [[(0.0, 3.0), (0.0, 10.0)], [(0.0, 6.5)] + arc(3.5, 6.5, 3.5, 3.5, 180, 360) + [(7.0, 10.0)]]),
    "o": (7.0, [_o()]),
    "p": (7.0, [_o(), [(0.0, 3.0), (0.0, 13.0)]]),
    "r": (4.8, [[(0.0, 3.0), (0.0, 10.0)], [(0.0, 7.5)] + arc(4.5, 7.5, 4.5, 4.5, 180, 262)]),
    "s": (6.6, [arc(3.3, 4.8, 3.0, 1.8, -18, -270) + arc(3.3, 8.3, 3.3, 1.7, -90, 162)]),
    "t": (5.2, [[(1.8, 0.6), (1.8, 8.0)] + arc(4.3, 8.0, 2.5, 2.0, 180, 90) + [(5.2, 10.0)],
                [(0.0, 3.4), (4.8, 3.4)]]),
    "u": (7.0, [[(0.0, 3.0), (0.0, 6.5)] + arc(3.5, 6.5, 3.5, 3.5, 180, 0), [(7.0, 3.0), (7.0, 10.0)]]),
    "ü": (7.0, [[(0.0, 3.0), (0.0, 6.5)] + arc(3.5, 6.5, 3.5, 3.5, 180, 0), [(7.0, 3.0), (7.0, 10.0)],
                [(1.6, 0.9)], [(5.4, 0.9)]]),
    "v": (7.0, [[(0.0, 3.0), (3.5, 10.0), (7.0, 3.0)]]),
    "z": (6.6, [[(0.0, 3.0), (6.6, 3.0), (0.0, 10.0), (6.6, 10.0)]]),
    "W": (11.0, [[(0.0, 0.0), (2.7, 10.0), (5.5, 2.2), (8.3, 10.0), (11.0, 0.0)]]),
    "0": (6.6, [arc(3.3, 5.0, 3.3, 5.0, 0, 360)]),
    "1": (4.0, [[(0.4, 2.4), (3.4, 0.0), (3.4, 10.0)]]),
    "2": (6.6, [arc(3.3, 3.3, 3.3, 3.3, 190, 390) + [(0.0, 10.0), (6.8, 10.0)]]),
    "3": (6.6, [arc(3.2, 2.6, 3.0, 2.5, 200, 450) + arc(3.2, 7.55, 3.4, 2.45, 270, 520)]),
    "4": (6.8, [[(5.0, 10.0), (5.0, 0.0), (0.0, 7.0), (6.8, 7.0)]]),
    "5": (6.6, [[(6.0, 0.0), (1.0, 0.0), (0.5, 4.4)] + arc(3.3, 6.75, 3.3, 3.25, 225, 510)]),
    "6": (6.6, [arc(3.3, 6.75, 3.3, 3.25, 0, 360), arc(5.8, 6.75, 5.8, 6.35, 268, 180)]),
    "7": (6.6, [[(0.0, 0.0), (6.6, 0.0), (2.4, 10.0)]]),
    "8": (6.6, [arc(3.3, 2.6, 2.9, 2.6, 0, 360), arc(3.3, 7.5, 3.3, 2.5, 0, 360)]),
    "9": (6.6, [arc(3.3, 3.25, 3.3, 3.25, 0, 360), arc(0.8, 3.25, 5.8, 6.35, 0, 88)]),
}


# Pairs that sit too far apart with plain advances.
KERNING = {("r", "."): -1.3, ("r", "a"): -0.4, ("r", "e"): -0.4, ("r", "o"): -0.4}


def layout(text, spacing=2.2, space=None):
    """Strokes of a line of text in glyph units, left end at x 0, and its advance width."""
    strokes, x = [], 0.0
    for i, ch in enumerate(text):
        if i > 0:
            x += KERNING.get((text[i - 1], ch), 0.0)
        w, glyph = GLYPHS[ch]
        if ch == " " and space is not None:
            w = space
        for s in glyph:
            strokes.append([(x + px, py) for px, py in s])
        x += w + (spacing if i + 1 < len(text) else 0.0)
    return strokes, x


def subdivide(strokes, maxlen):
    """Split long stroke pieces so a bending transform keeps them smooth."""
    out = []
    for s in strokes:
        pts = [s[0]]
        for (ax, ay), (bx, by) in zip(s, s[1:]):
            n = max(1, int(math.hypot(bx - ax, by - ay) / maxlen) + 1)
            for k in range(1, n + 1):
                pts.append((ax + (bx - ax) * k / n, ay + (by - ay) * k / n))
        out.append(pts)
    return out


def transform(strokes, fn):
    return [[fn(x, y) for x, y in s] for s in strokes]


def linear(sx, sy, ox, oy, slant=0.0):
    """Glyph units to pixels: scale, place the baseline (y 10) at oy, lean by slant px per px of height."""
    def f(x, y):
        py = oy + (y - 10.0) * sy
        return (ox + x * sx + (oy - py) * slant, py)
    return f


class Coverage:
    """A float coverage map, the size of the picture it will be laid on."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.a = [0.0] * (w * h)

    def at(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.a[y * self.w + x]
        return 0.0

    def stroke(self, strokes, width):
        """Draw polylines with a round pen of the given width in pixels (max of coverages, no build-up)."""
        r = width / 2.0
        a, w, h = self.a, self.w, self.h
        for s in strokes:
            segs = list(zip(s, s[1:])) if len(s) > 1 else [(s[0], s[0])]
            for (ax, ay), (bx, by) in segs:
                x0 = max(0, int(math.floor(min(ax, bx) - r - 1)))
                x1 = min(w - 1, int(math.ceil(max(ax, bx) + r + 1)))
                y0 = max(0, int(math.floor(min(ay, by) - r - 1)))
                y1 = min(h - 1, int(math.ceil(max(ay, by) + r + 1)))
                dx, dy = bx - ax, by - ay
                ll = dx * dx + dy * dy
                for j in range(y0, y1 + 1):
                    py = j + 0.5
                    row = j * w
                    for i in range(x0, x1 + 1):
                        px = i + 0.5
                        t = 0.0 if ll == 0 else ((px - ax) * dx + (py - ay) * dy) / ll
                        t = 0.0 if t < 0 else 1.0 if t > 1 else t
                        d = math.hypot(px - ax - dx * t, py - ay - dy * t)
                        c = r - d + 0.5
                        if c > 0:
                            c = 1.0 if c > 1 else c
                            if c > a[row + i]:
                                a[row + i] = c
        return self

    def shifted(self, dx, dy):
        out = Coverage(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                out.a[y * self.w + x] = self.at(x - dx, y - dy)
        return out


def paint(img, cov, colour_fn, opacity=1.0):
    """Lay colour_fn(x, y) over img wherever cov has coverage."""
    for y in range(cov.h):
        for x in range(cov.w):
            c = cov.a[y * cov.w + x] * opacity
            if c > 0.002:
                img.blend(x, y, colour_fn(x, y), clamp(c))


def text_fx(img, strokes, pen, fill, outline=None, outline_w=0.0, shadow=None, shadow_off=(1, 1),
            glow=None, glow_w=0.0):
    """Lettering with an optional soft glow, drop shadow, dark outline and a fill colour function."""
    if glow is not None:
        g = Coverage(img.w, img.h).stroke(strokes, pen + 2 * glow_w)
        paint(img, g, lambda x, y: glow, 0.55)
    if shadow is not None:
        s = Coverage(img.w, img.h).stroke(
            [[(x + shadow_off[0], y + shadow_off[1]) for x, y in st] for st in strokes], pen + 2 * outline_w)
        paint(img, s, lambda x, y: shadow)
    if outline is not None:
        o = Coverage(img.w, img.h).stroke(strokes, pen + 2 * outline_w)
        paint(img, o, lambda x, y: outline)
    f = Coverage(img.w, img.h).stroke(strokes, pen)
    paint(img, f, fill if callable(fill) else (lambda x, y: fill))
    return f
