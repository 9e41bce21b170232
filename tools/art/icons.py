#!/usr/bin/env python3
"""Draws the program's icons: the hero's face at each icon size, and the same face as a scalable SVG.

Usage: icons.py OUTDIR

Every size is drawn from the hero's shapes at that size (not a small picture scaled up), so the 16-pixel
icon gets edges and an eye placed for 16 pixels. The SVG is written from the same geometry: the ball, the
mouth wedge, the eye and the outline come from the functions that draw the sprites, and its colour
gradient is sampled from the same shading. Same source, same bytes.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from raster import clamp, write_png_rgba  # noqa: E402
from wuzzel_art import (HERO_DIRS, HERO_EYE_RX, HERO_EYE_RY, HERO_PUPIL_R, HERO_LINE, LIGHT,  # noqa: E402
                        hero_body_colour, hero_eyes, hero_mouth_apex, hero_pixel)

ICON_SIZES = (16, 32, 48, 64, 128, 256)
FACING, MOUTH_DEG = "right", 34          # as in the title bar's logo
SVG_SIZE = 256                           # the SVG's own units: its shapes are those of the 256 icon


def icon_geometry(size):
    """Centre, radius and outline width of the face in a size × size icon."""
    c = size / 2.0
    R = c - max(0.55, size * 0.03)       # a thin margin keeps the round edge clear of the border
    line_w = max(0.8, size * 0.03)
    return c, c, R, line_w


def make_icon(size):
    """The icon as straight-alpha RGBA bytes: the face over a transparent background."""
    cx, cy, R, line_w = icon_geometry(size)
    out = bytearray(size * size * 4)
    for y in range(size):
        for x in range(size):
            c, a = hero_pixel(x + 0.5, y + 0.5, cx, cy, R, FACING, MOUTH_DEG, line_w)
            i = (y * size + x) * 4
            out[i:i + 4] = bytes((int(clamp(round(c[0]), 0, 255)), int(clamp(round(c[1]), 0, 255)),
                                  int(clamp(round(c[2]), 0, 255)), int(round(255 * a))))
    return out


def _hex(c):
    return "#%02x%02x%02x" % tuple(int(clamp(round(v), 0, 255)) for v in c)


def _f(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def make_svg():
    cx, cy, R, line_w = icon_geometry(SVG_SIZE)
    ux, uy = HERO_DIRS[FACING]
    ax, ay = hero_mouth_apex(cx, cy, R, FACING)
    al = math.radians(MOUTH_DEG)

    # Where the two jaws meet the ball: the wedge's edges from the apex, cut with the circle.
    def jaw(sign):
        dx = ux * math.cos(al) - sign * uy * math.sin(al)
        dy = uy * math.cos(al) + sign * ux * math.sin(al)
        wx, wy = ax - cx, ay - cy
        b = wx * dx + wy * dy
        t = -b + math.sqrt(b * b - (wx * wx + wy * wy) + R * R)
        return ax + t * dx, ay + t * dy

    (x0, y0), (x1, y1) = jaw(-1), jaw(1)
    shape = ("M%s %s L%s %s A%s %s 0 1 0 %s %s Z" %
             tuple(_f(v) for v in (ax, ay, x0, y0, R, R, x1, y1)))

    # The ball's shading as a radial gradient from its brightest point to the far edge, sampled from
    # the same function that colours the sprites.
    bx, by = cx + LIGHT[0] * R, cy + LIGHT[1] * R
    reach = R + math.hypot(bx - cx, by - cy)
    fx, fy = (cx - bx) / math.hypot(bx - cx, by - cy), (cy - by) / math.hypot(bx - cx, by - cy)
    stops = []
    for k in range(13):
        t = k / 12.0
        px, py = bx + fx * reach * t, by + fy * reach * t
        nx, ny = (px - cx) / R, (py - cy) / R
        n = math.hypot(nx, ny)
        if n > 1:
            nx, ny = nx / n, ny / n
        stops.append('<stop offset="%s" stop-color="%s"/>' % (_f(t), _hex(hero_body_colour(nx, ny))))

    eyes = []
    for ex, ey, lx, ly in hero_eyes(cx, cy, R, FACING):
        erx, ery = HERO_EYE_RX * R, HERO_EYE_RY * R
        pr = HERO_PUPIL_R * R
        pxc, pyc = ex + lx * R, ey + ly * R
        eyes.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' %
                    (_f(ex), _f(ey), _f(erx + line_w * 0.9), _f(ery + line_w * 0.9), _hex(HERO_LINE)))
        eyes.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="url(#white)"/>' %
                    (_f(ex), _f(ey), _f(erx), _f(ery)))
        eyes.append('<circle cx="%s" cy="%s" r="%s" fill="#120a1e"/>' % (_f(pxc), _f(pyc), _f(pr)))
        eyes.append('<circle cx="%s" cy="%s" r="%s" fill="#ffffff"/>' %
                    (_f(pxc - pr * 0.35), _f(pyc - pr * 0.4), _f(pr * 0.35)))

    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' %
        ((SVG_SIZE,) * 4),
        '<title>mr. Wuzzel</title>',
        '<defs>',
        '<radialGradient id="body" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s">' %
        (_f(bx), _f(by), _f(reach)),
        *stops,
        '</radialGradient>',
        '<linearGradient id="white" x1="0" y1="0" x2="0" y2="1">',
        '<stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#ced6ec"/>',
        '</linearGradient>',
        '<clipPath id="shape"><path d="%s"/></clipPath>' % shape,
        '</defs>',
        '<g clip-path="url(#shape)">',
        '<path d="%s" fill="url(#body)"/>' % shape,
        *eyes,
        # the outline lies inside the shape, along the ball and both jaws
        '<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>' %
        (shape, _hex(HERO_LINE), _f(2 * line_w)),
        '</g>',
        '</svg>',
        '',
    ])


def main(argv):
    out = argv[1] if len(argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for size in ICON_SIZES:
        write_png_rgba(os.path.join(out, "mrwuzzel-%d.png" % size), size, size, make_icon(size))
    with open(os.path.join(out, "mrwuzzel.svg"), "w", encoding="utf-8", newline="\n") as f:
        f.write(make_svg())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
