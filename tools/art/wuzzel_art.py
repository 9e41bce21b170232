#!/usr/bin/env python3
"""Draws the eleven pictures of mr. Wuzzel from the shapes below and writes them as PNG files.

Usage: wuzzel_art.py OUTDIR

Everything is computed, nothing is random, so the same source gives the same bytes. Each picture has one
function; the shared parts (the hero, the lettering, the bevels, the palette) live above them so the title
bar, the sprites and the panel come from one hand. Coordinates are pixels with pixel (i, j) centred at
(i + 0.5, j + 0.5); the layout numbers that the game's copies depend on are named where they are used.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from raster import (Image, clamp, mix, ramp, smoothstep, cover, sd_circle, sd_ellipse, sd_box,  # noqa: E402
                    write_png)
import glyphs  # noqa: E402
from glyphs import layout, subdivide, transform, linear, text_fx, Coverage, paint  # noqa: E402

BLACK = (0, 0, 0)

# ---------------------------------------------------------------------------------------------------------
# Palette

HERO_LIGHT = (255, 248, 176)
HERO_BASE = (255, 212, 20)
HERO_SHADE = (240, 156, 0)
HERO_DEEP = (196, 100, 0)
HERO_LINE = (84, 34, 0)

BOX = (10, 12, 38)            # inside of the counter boxes = digit background = empty digit cell
DIGIT_TOP = (255, 244, 150)
DIGIT_BOTTOM = (255, 160, 16)

GOLD_TOP = (255, 250, 190)
GOLD_MID = (255, 206, 40)
GOLD_BOTTOM = (240, 120, 0)

LIGHT_DIR = (-0.48, -0.62, 0.62)   # from the upper left, in front


def _norm(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


LIGHT = _norm(LIGHT_DIR)


def sphere_shade(nx, ny):
    """Diffuse and specular terms of a sphere point with screen-plane normal (nx, ny)."""
    nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
    diff = max(0.0, nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2])
    hx, hy, hz = _norm((LIGHT[0], LIGHT[1], LIGHT[2] + 1.0))
    spec = max(0.0, nx * hx + ny * hy + nz * hz) ** 24
    return diff, spec


def vgrad(c0, c1, y0, y1):
    return lambda x, y: mix(c0, c1, clamp((y + 0.5 - y0) / (y1 - y0)))


# ---------------------------------------------------------------------------------------------------------
# The hero: one function draws him at any size, for the sprites and for the logo.

HERO_DIRS = {"right": (1.0, 0.0), "left": (-1.0, 0.0), "up": (0.0, -1.0), "down": (0.0, 1.0)}


def hero_mouth_apex(cx, cy, R, facing):
    """The mouth wedge's apex: a little behind the centre so the jaw hinges inside the ball."""
    ux, uy = HERO_DIRS[facing]
    return cx - ux * 0.12 * R, cy - uy * 0.12 * R


def hero_eyes(cx, cy, R, facing):
    """Eye centres with the pupil's offset (in units of R): one eye in profile when moving sideways,
    two when moving down; moving up he shows the back of his head, so no eyes then."""
    if facing in ("left", "right"):
        s = HERO_DIRS[facing][0]
        return [(cx + s * 0.04 * R, cy - 0.52 * R, s * 0.09, 0.03)]
    if facing == "down":
        return [(cx - 0.36 * R, cy - 0.40 * R, 0.0, 0.10), (cx + 0.36 * R, cy - 0.40 * R, 0.0, 0.10)]
    return []


HERO_EYE_RX, HERO_EYE_RY, HERO_PUPIL_R = 0.20, 0.25, 0.135   # in units of R


def hero_body_colour(nx, ny):
    """The ball's colour at a point with screen-plane normal (nx, ny): diffuse ramp and a specular spot."""
    diff, spec = sphere_shade(nx, ny)
    body = ramp([(0.0, HERO_DEEP), (0.22, HERO_SHADE), (0.55, HERO_BASE), (1.0, HERO_LIGHT)], diff ** 0.8)
    return mix(body, (255, 255, 235), spec * 0.9)


def hero_pixel(px, py, cx, cy, R, facing, mouth_deg, line_w):
    """Colour and coverage of the hero at point (px, py). facing: 'left', 'right', 'up', 'down'."""
    ux, uy = HERO_DIRS[facing]
    ax, ay = hero_mouth_apex(cx, cy, R, facing)
    qx, qy = px - ax, py - ay
    along = qx * ux + qy * uy
    across = abs(-qx * uy + qy * ux)
    al = math.radians(mouth_deg)
    sa, ca = math.sin(al), math.cos(al)
    if along * ca + across * sa >= 0:
        wedge = across * ca - along * sa          # signed distance to the wedge's edge, inside negative
    else:
        wedge = math.hypot(qx, qy)
    d_ball = sd_circle(px, py, cx, cy, R)
    d = max(d_ball, -wedge)
    a = cover(d)
    if a <= 0:
        return BLACK, 0.0
    nx, ny = (px - cx) / R, (py - cy) / R
    c = hero_body_colour(nx, ny)
    eyes = hero_eyes(cx, cy, R, facing)
    erx, ery = HERO_EYE_RX * R, HERO_EYE_RY * R
    for ex, ey, lx, ly in eyes:
        de = sd_ellipse(px, py, ex, ey, erx, ery)
        if de < line_w + 0.5:
            # dark lid around the white
            c = mix(c, HERO_LINE, cover(de - line_w * 0.9))
            white = mix((255, 255, 255), (206, 214, 236), clamp((py - ey) / ery * 0.5 + 0.5))
            c = mix(c, white, cover(de))
            pr = HERO_PUPIL_R * R
            pxc, pyc = ex + lx * R, ey + ly * R
            dp = sd_circle(px, py, pxc, pyc, pr)
            c = mix(c, (18, 10, 30), cover(dp) * cover(de))
            if R > 14:
                dg = sd_circle(px, py, pxc - pr * 0.35, pyc - pr * 0.4, pr * 0.35)
                c = mix(c, (255, 255, 255), cover(dg))
    # Outline along the ball and both jaws, so the open mouth reads as a cut, not a missing slice.
    c = mix(c, HERO_LINE, clamp(d + line_w + 0.5))
    return c, a


def draw_hero(img, ox, oy, size, facing, mouth_deg, bg=None):
    """Draw the hero into the size × size square at (ox, oy), over bg (a function) or black."""
    R = size / 2.0 - 0.55
    cx, cy = ox + size / 2.0, oy + size / 2.0
    line_w = 0.8 if size <= 24 else 1.5
    for y in range(oy, oy + size):
        for x in range(ox, ox + size):
            c, a = hero_pixel(x + 0.5, y + 0.5, cx, cy, R, facing, mouth_deg, line_w)
            under = bg(x, y) if bg else img.get(x, y)
            img.set(x, y, mix(under, c, a))


def make_hero():
    img = Image(175, 20)
    frames = [("left", 7), ("left", 40), ("up", 7), ("up", 40), ("down", 7), ("down", 40),
              ("right", 7), ("right", 40)]
    for k, (facing, mouth) in enumerate(frames):
        draw_hero(img, 22 * k, 0, 20, facing, mouth)
    return img


# ---------------------------------------------------------------------------------------------------------
# Ghosts

GHOST_COLOURS = [
    ((255, 150, 140), (236, 28, 28), (120, 0, 10)),      # red
    ((170, 255, 160), (30, 196, 56), (0, 84, 20)),       # green
    ((255, 250, 170), (246, 206, 20), (128, 84, 0)),     # yellow
    ((160, 200, 255), (40, 100, 246), (4, 26, 120)),     # blue
    ((255, 170, 250), (220, 40, 210), (96, 0, 100)),     # magenta
]
SCARED = ((255, 255, 255), (206, 214, 255), (70, 80, 170))


def ghost_sdf(x, y, frame):
    """Dome, straight sides and a scalloped hem whose feet shift between the two frames."""
    cx, top_r = 7.0, 6.45
    dome = sd_circle(x, y, cx, 7.7, top_r)       # top at y 1.25: row 0 stays black
    body = sd_box(x, y, cx - top_r, 7.7, cx + top_r, 18.2)
    if frame == 0:
        feet = [(2.55, 2.3), (7.0, 2.3), (11.45, 2.3)]
    else:
        feet = [(1.3, 1.9), (4.9, 1.9), (9.1, 1.9), (12.7, 1.9)]
    d = min(dome, body)
    for fx, fr in feet:
        d = min(d, max(sd_circle(x, y, fx, 18.2, fr), x - (cx + top_r), (cx - top_r) - x))
    return d


def ghost_eyes(c, x, y, look, pupil=(24, 40, 200)):
    for ex in (4.2, 9.8):
        ey = 8.6
        de = sd_ellipse(x, y, ex, ey, 2.35, 2.9)
        c = mix(c, (250, 250, 255), cover(de))
        dp = sd_circle(x, y, ex + look[0], ey + look[1], 1.35)
        c = mix(c, pupil, cover(dp) * cover(de))
    return c


def make_ghosts():
    img = Image(209, 22)
    looks = [(-0.95, 0.35), (0.95, 0.35)]
    for k in range(14):
        frame = k % 2
        ox = 15 * k
        for y in range(22):
            for x in range(14):
                px, py = x + 0.5, y + 0.5
                c = BLACK
                if k < 12:
                    d = ghost_sdf(px, py, frame)
                    a = cover(d)
                    if a > 0:
                        light, base, dark = GHOST_COLOURS[k // 2] if k < 10 else SCARED
                        # A cylinder lit from the left with a rounder light on the dome.
                        nx = (px - 7.0) / 6.45
                        ny = min(0.0, (py - 7.7) / 6.45)
                        diff, spec = sphere_shade(clamp(nx, -0.98, 0.98) * 0.9, ny * 0.9)
                        body = ramp([(0.0, dark), (0.45, mix(dark, base, 0.7)), (0.75, base), (1.0, light)],
                                    diff ** 1.2)
                        body = mix(body, (255, 255, 255), spec * 0.55)
                        body = mix(body, dark, clamp(d + 1.4))          # rim
                        if k < 10:
                            body = ghost_eyes(body, px, py, looks[frame])
                        else:
                            # frightened: small dark eyes and a wobbly mouth
                            for ex in (4.6, 9.4):
                                body = mix(body, (40, 40, 150), cover(sd_circle(px, py, ex, 8.3, 1.35)))
                            wob = 13.6 + 1.0 * math.cos((px - 1.5) * math.pi / 1.75 + frame * math.pi)
                            if 1.6 < px < 12.4:
                                body = mix(body, (210, 30, 60), clamp(1.35 - abs(py - wob)))
                        c = mix(BLACK, body, a)
                else:
                    c = ghost_eyes(BLACK, px, py, looks[frame])
                img.set(ox + x, y, c)
    return img


# ---------------------------------------------------------------------------------------------------------
# Board tiles

TILE_SETS = [   # outline, dark, mid, light, highlight
    [(70, 18, 0), (150, 56, 0), (240, 122, 16), (255, 190, 96), (255, 244, 210)],      # orange
    [(6, 14, 80), (20, 54, 170), (52, 120, 250), (140, 196, 255), (230, 244, 255)],   # blue
    [(0, 46, 10), (8, 112, 30), (40, 196, 64), (150, 246, 140), (230, 255, 220)],     # green
    [(84, 62, 0), (168, 128, 0), (240, 206, 24), (255, 242, 120), (255, 255, 226)],   # yellow
]
TUBE_R = 5.5


def wall_pixel(px, py, mask, pal):
    """A welded pipe: capsules from the cell centre to the middle of every joined edge."""
    ends = []
    if mask & 1:
        ends.append((12.0, -2.0))
    if mask & 2:
        ends.append((12.0, 26.0))
    if mask & 4:
        ends.append((-2.0, 12.0))
    if mask & 8:
        ends.append((26.0, 12.0))
    best = None
    for ex, ey in ends:
        dx, dy = ex - 12.0, ey - 12.0
        ll = dx * dx + dy * dy
        t = clamp(((px - 12.0) * dx + (py - 12.0) * dy) / ll)
        qx, qy = 12.0 + dx * t, 12.0 + dy * t
        dd = math.hypot(px - qx, py - qy)
        if best is None or dd < best[0]:
            best = (dd, px - qx, py - qy)
    dd, vx, vy = best
    if dd >= TUBE_R + 0.5:
        return BLACK
    r = min(dd, TUBE_R) / TUBE_R
    nx, ny = (vx / dd * r, vy / dd * r) if dd > 0 else (0.0, 0.0)
    diff, spec = sphere_shade(nx * 0.96, ny * 0.96)
    outline, dark, mid, light, hi = pal
    c = ramp([(0.0, outline), (0.22, dark), (0.62, mid), (0.9, light), (1.0, light)], diff)
    c = mix(c, hi, spec * 0.85)
    c = mix(c, outline, smoothstep(0.78, 1.0, r) * 0.85)
    return mix(BLACK, c, cover(dd - TUBE_R))


def make_tiles():
    img = Image(400, 100)
    for row, pal in enumerate(TILE_SETS):
        for code in range(14):
            mask = code + 1
            for y in range(24):
                for x in range(24):
                    img.set(25 * code + x, 25 * row + y, wall_pixel(x + 0.5, y + 0.5, mask, pal))
    # Column 14: the pill (row 0) and the large power pill (row 1).
    for y in range(24):
        for x in range(24):
            px, py = x + 0.5, y + 0.5
            d = sd_circle(px, py, 12.0, 12.0, 2.4)
            diff, spec = sphere_shade((px - 12.0) / 2.4 * 0.8, (py - 12.0) / 2.4 * 0.8)
            pill = mix(ramp([(0.0, (176, 110, 80)), (0.6, (255, 196, 160)), (1.0, (255, 236, 214))], diff),
                       (255, 255, 255), spec)
            img.set(350 + x, y, mix(BLACK, pill, cover(d)))
            # power pill: a shiny sphere with a warm halo
            r = math.hypot(px - 12.0, py - 12.0)
            halo = (1.0 - smoothstep(5.0, 10.5, r)) * 0.55
            c = mix(BLACK, (200, 70, 20), halo)
            d = r - 6.2
            diff, spec = sphere_shade((px - 12.0) / 6.2 * 0.95, (py - 12.0) / 6.2 * 0.95)
            ball = ramp([(0.0, (150, 60, 40)), (0.4, (236, 140, 100)), (0.75, (255, 206, 176)),
                         (1.0, (255, 240, 226))], diff)
            ball = mix(ball, (255, 255, 255), spec)
            ball = mix(ball, (110, 36, 20), clamp(d + 1.2) * 0.8)
            img.set(350 + x, 25 + y, mix(c, ball, cover(d)))
    return img


# ---------------------------------------------------------------------------------------------------------
# Digits and score labels

def digit_strokes(ch, sx, sy, ox, base):
    st, w = layout(ch)
    st = subdivide(st, 0.8)
    return transform(st, linear(sx, sy, ox, base)), w


def make_digits():
    img = Image(99, 17, BOX)
    for d in range(10):
        w = glyphs.GLYPHS[str(d)][0]
        sx, sy = 1.0, 1.37
        ox = 10 * d + (9.0 - w * sx) / 2.0
        st, _ = digit_strokes(str(d), sx, sy, ox, 15.2)
        cov = Coverage(99, 17).stroke(st, 2.3)
        paint(img, cov, vgrad(DIGIT_TOP, DIGIT_BOTTOM, 1.0, 15.5))
    # the tenth column of every cell is the box colour (never copied, kept clean)
    for d in range(9):
        for y in range(17):
            img.set(10 * d + 9, y, BOX)
    return img


def make_score_labels():
    img = Image(222, 29)
    for k in range(6):
        text = "%d00" % (k + 1)
        st, w = layout(text, spacing=2.0)
        sx, sy = 1.16, 1.75           # "600" keeps a black column on either side
        ox = 37 * k + (36.0 - w * sx) / 2.0
        base = 14.5 + 10 * sy / 2.0
        strokes = transform(subdivide(st, 0.8), linear(sx, sy, ox, base))
        fill = (lambda y0, y1: lambda x, y: ramp([(0.0, (255, 255, 236)), (0.45, (255, 236, 90)),
                                                  (1.0, (255, 132, 0))], (y + 0.5 - y0) / (y1 - y0)))(
            base - 10 * sy - 1.5, base + 1.5)
        text_fx(img, strokes, 2.9, fill, outline=(150, 18, 0), outline_w=1.1)
    # keep every cell's spacing column black
    for k in range(5):
        for y in range(29):
            img.set(37 * k + 36, y, BLACK)
    return img


# ---------------------------------------------------------------------------------------------------------
# Background tile: quilted dark purple velvet, four cushions to a tile so it repeats without a seam.

def background_pixel(x, y):
    px, py = x + 0.5, y + 0.5
    s = (px + py) % 32.0
    t = (px - py) % 32.0
    fu, fv = math.sin(math.pi * s / 32.0), math.sin(math.pi * t / 32.0)
    lit = math.cos(math.pi * s / 32.0) * fv          # the facets that face the upper left
    h = fu * fv                                       # cushion height, 0 at the seams
    c = mix((34, 14, 54), (52, 25, 78), clamp(0.5 + 0.5 * lit))
    c = mix(c, (22, 9, 36), (1.0 - smoothstep(0.0, 0.35, h)) * 0.5)
    # stitched seams, and a tuft where two seams cross
    ds = min(s, 32.0 - s)
    dt = min(t, 32.0 - t)
    c = mix(c, (16, 6, 27), clamp(1.0 - min(ds, dt)) * 0.7)
    c = mix(c, (12, 4, 20), cover(math.hypot(ds, dt) - 2.0))
    g = ((x * 73 + y * 151 + (x * y) % 7 * 29) % 5) - 2      # fixed grain, periodic with the tile
    return (c[0] + g, c[1] + g * 0.5, c[2] + g)


def make_background():
    img = Image(64, 64)
    for y in range(64):
        for x in range(64):
            img.set(x, y, background_pixel(x, y))
    return img


# ---------------------------------------------------------------------------------------------------------
# Glow and menu panel

GLOW_CX, GLOW_CY, GLOW_R = 18.5, 18.5, 18.0


def make_glow():
    """Full yellow over the whole stud (radius 13 of 18), then a soft halo down to black.

    OR is bitwise: where the glow is weak, the stud's own bright blue bits show through as pink or white.
    Red and green are kept equal and strong across the stud so that a lit stud reads yellow."""
    img = Image(44, 43)
    for y in range(43):
        for x in range(44):
            r = math.hypot(x + 0.5 - GLOW_CX, y + 0.5 - GLOW_CY) / GLOW_R
            if r >= 1.0:
                continue
            f = clamp(1.25 * (1.0 - smoothstep(0.55, 1.0, r)))
            core = 1.0 - smoothstep(0.0, 0.5, r)
            c = (255 * f, 248 * f ** 1.05, 70 * core ** 2)
            # round down so the very edge becomes pure black, the identity of OR
            img.set(x, y, tuple(math.floor(v) if v >= 8 else 0 for v in c))
    return img


PANEL_AT = (160, 98)
BG_ORIGIN_Y = 65
RING_C = (147.9, 141.7)
RING_RM = 122.5
RING_HW = 16.5
STUDS = [(51, 67), (28, 113), (26, 162), (43, 208), (247, 67), (267, 113), (269, 162), (249, 208)]
STUD_R = 12.5
SOCKET_R = 15.2


def ring_sdf(x, y, cx=RING_C[0], cy=RING_C[1]):
    return abs(math.hypot(x - cx, y - cy) - RING_RM) - RING_HW


def make_panel(bg):
    W = H = 300
    img = Image(W, H)
    ox = PANEL_AT[0] % 64
    oy = (PANEL_AT[1] - BG_ORIGIN_Y) % 64
    cx, cy = RING_C
    for y in range(H):
        for x in range(W):
            px, py = x + 0.5, y + 0.5
            c = bg.get((x + ox) % 64, (y + oy) % 64)
            # soft shadow of the ring and its studs, falling to the lower right
            ds = ring_sdf(px - 2.0, py - 3.0)
            for sx, sy in STUDS:
                ds = min(ds, sd_circle(px - 2.0, py - 3.0, sx + 0.5, sy + 0.5, SOCKET_R))
            sh = 1.0 - smoothstep(-2.0, 2.0, ds)
            if sh > 0:
                c = mix(c, (4, 2, 10), sh * 0.62)
            d = ring_sdf(px, py)
            if d < 0.5:
                r = math.hypot(px - cx, py - cy)
                ux, uy = (px - cx) / r, (py - cy) / r
                out = r > RING_RM
                nx, ny = (ux, uy) if out else (-ux, -uy)
                face_t = clamp(0.5 - 0.5 * (ux * LIGHT[0] + uy * LIGHT[1]) / 0.62)
                # a deep blue, so texts that the high-score and help screens lay across it stay readable
                face = mix((30, 58, 150), (14, 28, 92), face_t)
                face = mix(face, (44, 80, 176), 0.14 * (0.5 + 0.5 * math.sin(r * 1.9)))   # brushed rings
                band = -d
                # bevel: light where the edge's normal faces the light (LIGHT points towards it)
                k = nx * LIGHT[0] + ny * LIGHT[1]
                if band < 4.0:
                    edge = (120, 160, 245) if k > 0 else (6, 14, 60)
                    face = mix(face, edge, (1.0 - band / 4.0) * min(1.0, abs(k) * 1.4) * 0.9)
                # two engraved tracks that frame the lettering
                for tr in (RING_RM - 12.0, RING_RM + 12.0):
                    e = r - tr
                    face = mix(face, (8, 18, 70), clamp(1.0 - abs(e + 0.5)) * 0.8)
                    face = mix(face, (90, 126, 220), clamp(1.0 - abs(e - 0.7)) * 0.4)
                face = mix(face, (6, 10, 40), clamp(d + 1.3))
                c = mix(c, face, cover(d))
            img.set(x, y, c)
    _ring_lettering(img)
    for sx, sy in STUDS:
        _stud(img, sx + 0.5, sy + 0.5)
    return img


def _arc_text(text, scale, pen, angle_mid, radius, top):
    """Strokes of a line of text bent along the ring; top=True reads across the top, upright."""
    st, w = layout(text, spacing=2.0, space=3.4)
    st = subdivide(st, 0.5)
    cx, cy = RING_C
    length = w * scale

    def f(u, v):
        s = (u * scale - length / 2.0)                       # arc length from the middle of the text
        up = (10.0 - v) * scale - 5.0 * scale                 # height above the band centre (x-height centred)
        if top:
            a = math.radians(angle_mid) + s / radius
            rr = radius + up
        else:
            a = math.radians(angle_mid) - s / radius
            rr = radius - up
        return (cx + rr * math.cos(a), cy + rr * math.sin(a))
    return transform(st, f)


def _ring_lettering(img):
    """Letters cut into the band: dark, with the light catching their lower right walls.

    Dark on purpose: the help and high-score screens OR their texts over the panel, and OR over a light
    letter would swallow those texts."""
    top = _arc_text("mr. Wuzzel", 1.45, 2.5, -89.5, RING_RM + 0.8, True)
    bottom = _arc_text("fressen · flüchten · jagen", 1.05, 1.9, 90.4, RING_RM - 1.0, False)
    for strokes, pen in ((top, 2.6), (bottom, 2.0)):
        rim = Coverage(img.w, img.h).stroke([[(x + 1.0, y + 1.0) for x, y in st] for st in strokes], pen)
        paint(img, rim, lambda x, y: (92, 132, 230), 0.85)
        cut = Coverage(img.w, img.h).stroke(strokes, pen)
        paint(img, cut, lambda x, y: (6, 12, 48))


def _stud(img, cx, cy):
    for y in range(int(cy - SOCKET_R - 2), int(cy + SOCKET_R + 3)):
        for x in range(int(cx - SOCKET_R - 2), int(cx + SOCKET_R + 3)):
            px, py = x + 0.5, y + 0.5
            c = img.get(x, y)
            ds = sd_circle(px, py, cx, cy, SOCKET_R)
            if ds < 0.5:
                # the socket: a dark recess lit on its lower right inner wall
                nx, ny = (px - cx) / SOCKET_R, (py - cy) / SOCKET_R
                k = -(nx * LIGHT[0] + ny * LIGHT[1])
                sock = mix((8, 14, 50), (70, 110, 210), clamp(-k * 1.2) * 0.8)
                sock = mix(sock, (4, 6, 24), clamp(ds + 1.2))
                c = mix(c, sock, cover(ds))
            d = sd_circle(px, py, cx, cy, STUD_R)
            if d < 0.5:
                nx, ny = (px - cx) / STUD_R, (py - cy) / STUD_R
                diff, spec = sphere_shade(nx * 0.97, ny * 0.97)
                # kept low in blue so that the ORed glow turns it yellow, not white
                dome = ramp([(0.0, (6, 10, 40)), (0.35, (18, 32, 92)), (0.7, (40, 66, 146)),
                             (1.0, (104, 136, 220))], diff)
                dome = mix(dome, (240, 248, 255), spec)
                dome = mix(dome, (6, 10, 36), clamp(d + 1.1) * 0.9)
                c = mix(c, dome, cover(d))
            img.set(x, y, c)


# ---------------------------------------------------------------------------------------------------------
# Title bar and its lit buttons

TITLE_W, TITLE_H = 640, 60
VISIBLE_W = 637
BOXES = [  # (outer x0, x1) of the dark counter boxes; y 22..48 outer, inside y 25..45
    (136, 162, "lives", 149.0),
    (180, 246, "score", 213.0),
    (252, 298, "time", 275.0),
]
OPTIONS_RECT = (348, 14, 74, 33)      # where the lit options picture is copied (74 of its 75 columns)
HIDE_RECT = (558, 2, 33, 33)
CLOSE_RECT = (592, 2, 33, 33)


def title_base(x, y):
    """The bar itself: a glassy blue plate, light above the middle, deep below."""
    if y == 0:
        c = (170, 180, 244)
    elif y == 1:
        c = (104, 114, 206)
    elif y >= 59:
        c = (4, 4, 16)
    elif y == 58:
        c = (14, 14, 44)
    elif y < 30:
        c = mix((70, 78, 178), (42, 48, 128), (y - 2) / 27.0)
    else:
        c = mix((22, 24, 76), (38, 42, 116), (y - 30) / 27.0)
    if x == 0:
        c = mix(c, (170, 180, 244), 0.8)
    elif x == 1:
        c = mix(c, (104, 114, 206), 0.5)
    elif x == VISIBLE_W - 1:
        c = mix(c, (4, 4, 16), 0.85)
    elif x == VISIBLE_W - 2:
        c = mix(c, (14, 14, 44), 0.5)
    return c


def bevel_fill(img, sdf, bbox, face_fn, raised=True, width=2.5, outline=(6, 8, 28), light=(150, 170, 250),
               dark=(8, 10, 36)):
    """Fill a shape given by its distance function with a bevelled edge (raised or sunken)."""
    x0, y0, x1, y1 = bbox
    for y in range(max(0, y0), min(img.h, y1)):
        for x in range(max(0, x0), min(img.w, x1)):
            px, py = x + 0.5, y + 0.5
            d = sdf(px, py)
            if d >= 0.5:
                continue
            h = 0.3
            gx = (sdf(px + h, py) - sdf(px - h, py)) / (2 * h)
            gy = (sdf(px, py + h) - sdf(px, py - h)) / (2 * h)
            k = gx * LIGHT[0] + gy * LIGHT[1]             # > 0 where the outward normal faces the light
            if not raised:
                k = -k
            c = face_fn(x, y)
            if -d < width:
                e = light if k > 0 else dark
                c = mix(c, e, (1.0 - (-d) / width) * min(1.0, abs(k) * 1.5) * 0.85 + 0.1 * (k <= 0))
            c = mix(c, outline, clamp(d + 1.0))
            img.blend(x, y, c, cover(d))


def draw_title_bar(lit=None):
    img = Image(TITLE_W, TITLE_H)
    for y in range(TITLE_H):
        for x in range(TITLE_W):
            img.set(x, y, title_base(x, y))
    _logo(img)
    _counter_boxes(img)
    _rails(img)
    _options(img, lit == "options")
    _square_button(img, 561, 3, 24, lit == "hide", "hide")
    _square_button(img, 592, 3, 24, lit == "close", "close")
    return img


def _logo(img):
    # a dark inset badge behind the logo
    bevel_fill(img, lambda x, y: sd_box(x, y, 3.0, 4.0, 132.0, 56.0, 9.0), (0, 0, 136, 60),
               lambda x, y: mix((20, 22, 72), (12, 12, 44), y / 60.0), raised=False, width=2.0)
    draw_hero(img, 6, 9, 43, "right", 34)
    gold = vgrad(GOLD_TOP, GOLD_BOTTOM, 12.0, 24.0)
    st, _ = layout("mr.", spacing=2.0)
    st = transform(subdivide(st, 0.6), linear(1.2, 1.2, 57.0, 23.5, slant=0.12))
    text_fx(img, st, 2.6, gold, outline=HERO_LINE, outline_w=1.2, shadow=(2, 2, 10), shadow_off=(1, 2))
    st, _ = layout("Wuzzel", spacing=2.0)
    st = transform(subdivide(st, 0.6), linear(1.44, 1.62, 52.5, 48.5, slant=0.12))
    text_fx(img, st, 3.2, vgrad(GOLD_TOP, GOLD_BOTTOM, 31.0, 49.0), outline=HERO_LINE, outline_w=1.3,
            shadow=(2, 2, 10), shadow_off=(1, 2))


def _counter_boxes(img):
    for x0, x1, caption, mid in BOXES:
        bevel_fill(img, lambda x, y, x0=x0, x1=x1: sd_box(x, y, x0, 22.0, x1, 48.0, 3.0),
                   (x0 - 1, 21, x1 + 1, 49), lambda x, y: BOX, raised=False, width=3.0,
                   light=(120, 140, 230), dark=(2, 2, 12))
        # the inside must be one flat colour: repaint it exactly
        img.fill_rect(x0 + 3, 25, x1 - x0 - 6, 20, BOX)
        st, w = layout(caption, spacing=1.7)
        sc = 0.86
        st = transform(subdivide(st, 0.5), linear(sc, sc, mid - w * sc / 2.0, 18.6))
        text_fx(img, st, 1.55, (190, 204, 255), shadow=(6, 6, 26), shadow_off=(1, 1))


def _rails(img):
    """Engraved channels from the counters to the buttons, with a trail of pills lying in them."""
    for xa, xb in ((306, 341), (430, 553)):
        for x in range(xa, xb):
            fade = min(1.0, (x - xa) / 4.0, (xb - 1 - x) / 4.0)
            for y, c, a in ((26, (8, 8, 30), 0.75), (27, (14, 16, 50), 0.5), (28, (16, 18, 56), 0.45),
                            (29, (16, 18, 56), 0.45), (30, (16, 18, 56), 0.45), (31, (16, 18, 56), 0.45),
                            (32, (16, 18, 56), 0.45), (33, (16, 18, 56), 0.45),
                            (34, (110, 120, 220), 0.45)):
                img.blend(x, y, c, a * fade)
        for k in range((xb - xa - 6) // 10 + 1):
            _pill(img, xa + 6.5 + 10 * k, 30.5)
    for rx in (303.5, 343.5, 426.5, 555.5):
        _rivet(img, rx, 30.5)


def _pill(img, cx, cy, r=1.9):
    for y in range(int(cy) - 3, int(cy) + 4):
        for x in range(int(cx) - 3, int(cx) + 4):
            px, py = x + 0.5, y + 0.5
            d = sd_circle(px, py, cx, cy, r)
            if d < 0.5:
                diff, spec = sphere_shade((px - cx) / r * 0.8, (py - cy) / r * 0.8)
                c = mix(ramp([(0.0, (176, 110, 80)), (0.6, (255, 196, 160)), (1.0, (255, 236, 214))], diff),
                        (255, 255, 255), spec)
                img.blend(x, y, c, cover(d))


def _rivet(img, cx, cy):
    for y in range(int(cy) - 4, int(cy) + 4):
        for x in range(int(cx) - 4, int(cx) + 4):
            px, py = x + 0.5, y + 0.5
            d = sd_circle(px, py, cx, cy, 2.6)
            if d < 0.5:
                diff, spec = sphere_shade((px - cx) / 2.6 * 0.9, (py - cy) / 2.6 * 0.9)
                c = mix(ramp([(0, (10, 12, 40)), (0.6, (70, 80, 170)), (1, (180, 190, 255))], diff),
                        (255, 255, 255), spec)
                img.blend(x, y, c, cover(d))


def _options(img, lit):
    x0, y0 = 350.0, 16.0
    x1, y1 = 420.0, 45.0
    sdf = lambda x, y: sd_box(x, y, x0, y0, x1, y1, 7.0)  # noqa: E731
    if lit:
        face = lambda x, y: mix((96, 112, 230), (40, 50, 150), (y - y0) / (y1 - y0))  # noqa: E731
    else:
        face = lambda x, y: mix((64, 74, 176), (26, 30, 96), (y - y0) / (y1 - y0))  # noqa: E731
    bevel_fill(img, sdf, (348, 14, 422, 47), face, raised=True, width=2.5)
    st, w = layout("optionen", spacing=1.8)
    sc = 0.98
    st = transform(subdivide(st, 0.5), linear(sc, sc, 385.0 - w * sc / 2.0, 34.0))
    if lit:
        text_fx(img, st, 2.0, vgrad((255, 255, 200), (255, 186, 20), 26.0, 35.0), outline=(90, 36, 0),
                outline_w=0.9, glow=(255, 160, 20), glow_w=2.2)
    else:
        text_fx(img, st, 2.0, vgrad((236, 242, 255), (160, 176, 236), 26.0, 35.0), outline=(10, 12, 50),
                outline_w=0.9)


def _square_button(img, x0, y0, size, lit, kind):
    x1, y1 = x0 + size, y0 + size
    sdf = lambda x, y: sd_box(x, y, x0, y0, x1, y1, 5.0)  # noqa: E731
    if lit and kind == "close":
        face = lambda x, y: mix((250, 96, 80), (160, 16, 16), (y - y0) / size)  # noqa: E731
    elif lit:
        face = lambda x, y: mix((96, 112, 230), (40, 50, 150), (y - y0) / size)  # noqa: E731
    else:
        face = lambda x, y: mix((64, 74, 176), (26, 30, 96), (y - y0) / size)  # noqa: E731
    bevel_fill(img, sdf, (x0 - 1, y0 - 1, x1 + 1, y1 + 1), face, raised=True, width=2.5)
    cx, cy = x0 + size / 2.0, y0 + size / 2.0
    if kind == "hide":
        st = [[(cx, cy - 6.5), (cx, cy + 5.5)], [(cx - 5.5, cy + 0.5), (cx, cy + 6.0), (cx + 5.5, cy + 0.5)]]
    else:
        st = [[(cx - 5.5, cy - 5.5), (cx + 5.5, cy + 5.5)], [(cx + 5.5, cy - 5.5), (cx - 5.5, cy + 5.5)]]
    if lit and kind == "hide":
        text_fx(img, st, 2.6, vgrad((255, 255, 200), (255, 186, 20), cy - 6, cy + 6), outline=(90, 36, 0),
                outline_w=0.9, glow=(255, 160, 20), glow_w=2.0)
    elif lit:
        text_fx(img, st, 2.6, (255, 255, 255), outline=(90, 0, 0), outline_w=0.9)
    else:
        text_fx(img, st, 2.6, vgrad((236, 242, 255), (160, 176, 236), cy - 6, cy + 6), outline=(10, 12, 50),
                outline_w=0.9)


def make_title_pictures():
    unlit = draw_title_bar()
    lit_options = draw_title_bar("options")
    lit_hide = draw_title_bar("hide")
    lit_close = draw_title_bar("close")
    x, y, w, h = OPTIONS_RECT
    options = unlit.crop(x, y, 75, h)                 # the 75th column is never copied: keep it unlit
    options.paste(lit_options, 0, 0, x, y, w, h)
    buttons = Image(66, 33)
    buttons.paste(unlit.crop(HIDE_RECT[0], HIDE_RECT[1], 66, 33), 0, 0)
    buttons.paste(lit_hide, 0, 0, HIDE_RECT[0], HIDE_RECT[1], 33, 33)
    buttons.paste(lit_close, 34, 0, CLOSE_RECT[0], CLOSE_RECT[1], 33, 33)
    return unlit, options, buttons


# ---------------------------------------------------------------------------------------------------------

def main(argv):
    out = argv[1] if len(argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    bg = make_background()
    title, options, buttons = make_title_pictures()
    pictures = {
        "title_bar.png": title,
        "options_lit.png": options,
        "buttons_lit.png": buttons,
        "hero.png": make_hero(),
        "digits.png": make_digits(),
        "tiles.png": make_tiles(),
        "ghosts.png": make_ghosts(),
        "score_labels.png": make_score_labels(),
        "background.png": bg,
        "menu_panel.png": make_panel(bg),
        "glow.png": make_glow(),
    }
    for name, img in pictures.items():
        write_png(os.path.join(out, name), img)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
