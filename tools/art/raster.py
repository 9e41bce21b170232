"""Pixel canvas, PNG reading and writing, and the shape helpers the art is drawn with (standard library only)."""

import math
import struct
import zlib


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c0, c1, t):
    """Blend two RGB triples; t = 0 gives c0, t = 1 gives c1."""
    return (c0[0] + (c1[0] - c0[0]) * t,
            c0[1] + (c1[1] - c0[1]) * t,
            c0[2] + (c1[2] - c0[2]) * t)


def ramp(stops, t):
    """Colour from a list of (position, rgb) stops, positions rising from 0 to 1."""
    t = clamp(t)
    for i in range(1, len(stops)):
        p1, c1 = stops[i]
        if t <= p1:
            p0, c0 = stops[i - 1]
            return mix(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 1.0)
    return stops[-1][1]


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def cover(d):
    """Coverage of a pixel whose centre lies at signed distance d from an edge (inside negative)."""
    return clamp(0.5 - d)


# Signed distance functions; all take a point (x, y) in pixel space, where pixel (i, j) has its centre at
# (i + 0.5, j + 0.5). Negative inside.

def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_ellipse(x, y, cx, cy, rx, ry):
    # Good enough near the outline, which is all the anti-aliasing needs.
    qx, qy = (x - cx) / rx, (y - cy) / ry
    k = math.hypot(qx, qy)
    if k == 0:
        return -min(rx, ry)
    # Gradient length correction keeps the edge one pixel wide whatever the aspect.
    gx, gy = qx / (rx * k), qy / (ry * k)
    return (k - 1.0) / math.hypot(gx, gy)


def sd_box(x, y, x0, y0, x1, y1, r=0.0):
    """Rounded box spanning [x0, x1] × [y0, y1] in continuous coordinates, corner radius r."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    ox, oy = max(qx, 0.0), max(qy, 0.0)
    return math.hypot(ox, oy) + min(max(qx, qy), 0.0) - r


def sd_segment(x, y, ax, ay, bx, by):
    """Unsigned distance to a line segment, and the parameter of the nearest point."""
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else clamp(((x - ax) * dx + (y - ay) * dy) / ll)
    px, py = ax + dx * t, ay + dy * t
    return math.hypot(x - px, y - py), px, py


def grad(fn, x, y, h=0.25):
    gx = (fn(x + h, y) - fn(x - h, y)) / (2 * h)
    gy = (fn(x, y + h) - fn(x, y - h)) / (2 * h)
    n = math.hypot(gx, gy)
    return (gx / n, gy / n) if n > 0 else (0.0, 0.0)


class Image:
    """A 24-bit RGB picture held as a bytearray, row by row."""

    def __init__(self, w, h, fill=(0, 0, 0)):
        self.w, self.h = w, h
        self.pix = bytearray(bytes((int(fill[0]), int(fill[1]), int(fill[2]))) * (w * h))

    def get(self, x, y):
        i = (y * self.w + x) * 3
        p = self.pix
        return (p[i], p[i + 1], p[i + 2])

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            p = self.pix
            p[i] = int(clamp(round(c[0]), 0, 255))
            p[i + 1] = int(clamp(round(c[1]), 0, 255))
            p[i + 2] = int(clamp(round(c[2]), 0, 255))

    def blend(self, x, y, c, a):
        """Lay colour c over the pixel with opacity a (0..1)."""
        if a <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        if a >= 1:
            self.set(x, y, c)
            return
        o = self.get(x, y)
        self.set(x, y, mix(o, c, a))

    def fill_rect(self, x, y, w, h, c):
        for j in range(max(0, y), min(self.h, y + h)):
            for i in range(max(0, x), min(self.w, x + w)):
                self.set(i, j, c)

    def crop(self, x, y, w, h):
        out = Image(w, h)
        for j in range(h):
            for i in range(w):
                if 0 <= x + i < self.w and 0 <= y + j < self.h:
                    out.set(i, j, self.get(x + i, y + j))
        return out

    def paste(self, src, x, y, sx=0, sy=0, w=None, h=None, op="copy"):
        """Raster copy of a rectangle of src, with the game's operations: copy, or, and."""
        w = src.w - sx if w is None else w
        h = src.h - sy if h is None else h
        if op == "copy":
            # clip once, then copy whole row slices
            i0 = max(0, -x, -sx)
            i1 = min(w, self.w - x, src.w - sx)
            if i1 <= i0:
                return
            for j in range(h):
                ty, yy = y + j, sy + j
                if 0 <= ty < self.h and 0 <= yy < src.h:
                    a = (ty * self.w + x + i0) * 3
                    b = (yy * src.w + sx + i0) * 3
                    self.pix[a:a + (i1 - i0) * 3] = src.pix[b:b + (i1 - i0) * 3]
            return
        for j in range(h):
            ty, yy = y + j, sy + j
            if not (0 <= ty < self.h and 0 <= yy < src.h):
                continue
            for i in range(w):
                tx, xx = x + i, sx + i
                if not (0 <= tx < self.w and 0 <= xx < src.w):
                    continue
                c = src.get(xx, yy)
                if op == "or":
                    o = self.get(tx, ty)
                    c = (o[0] | c[0], o[1] | c[1], o[2] | c[2])
                elif op == "and":
                    o = self.get(tx, ty)
                    c = (o[0] & c[0], o[1] & c[1], o[2] & c[2])
                self.set(tx, ty, c)

    def scaled(self, k):
        out = Image(self.w * k, self.h * k)
        row = bytearray()
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                i = (y * self.w + x) * 3
                row += self.pix[i:i + 3] * k
            for r in range(k):
                o = ((y * k + r) * out.w) * 3
                out.pix[o:o + len(row)] = row
        return out


def write_png(path, img, optimize=True):
    """Write an 8-bit RGB PNG. Same picture, same bytes: no time or text chunks, fixed filter choice.

    optimize=False skips the per-row filter search (no filter at all): for big review pictures."""
    raw = bytearray()
    stride = img.w * 3
    prev = bytearray(stride)
    for y in range(img.h):
        line = img.pix[y * stride:(y + 1) * stride]
        if not optimize:
            raw.append(0)
            raw += line
            continue
        # Pick the filter with the smallest sum of absolute bytes (the usual heuristic), deterministic.
        best = None
        for ft in range(5):
            f = _filter(ft, line, prev)
            score = sum(b if b < 128 else 256 - b for b in f)
            if best is None or score < best[0]:
                best = (score, ft, f)
        raw.append(best[1])
        raw += best[2]
        prev = line

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", img.w, img.h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9 if optimize else 6))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def write_png_rgba(path, w, h, rgba):
    """Write an 8-bit RGBA PNG from w * h * 4 bytes (straight alpha), same bytes for the same picture."""
    raw = bytearray()
    stride = w * 4
    prev = bytearray(stride)
    for y in range(h):
        line = rgba[y * stride:(y + 1) * stride]
        best = None
        for ft in range(5):
            f = _filter(ft, line, prev, 4)
            score = sum(b if b < 128 else 256 - b for b in f)
            if best is None or score < best[0]:
                best = (score, ft, f)
        raw.append(best[1])
        raw += best[2]
        prev = line

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter(ft, line, prev, bpp=3):
    n = len(line)
    out = bytearray(n)
    for i in range(n):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        x = line[i]
        if ft == 0:
            v = x
        elif ft == 1:
            v = x - a
        elif ft == 2:
            v = x - b
        elif ft == 3:
            v = x - ((a + b) >> 1)
        else:
            v = x - _paeth(a, b, c)
        out[i] = v & 0xFF
    return out


def read_png(path):
    """Read an 8-bit RGB or RGBA, non-interlaced PNG (what this tool writes); alpha is dropped."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, = struct.unpack(">I", data[pos:pos + 4])
        tag = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if tag == b"IHDR":
            w, h, depth, ctype, _, _, inter = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and ctype in (2, 6) and inter == 0, path
            bpp = 3 if ctype == 2 else 4
        elif tag == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = w * bpp
    img = Image(w, h)
    prev = bytearray(stride)
    pos = 0
    for y in range(h):
        ft = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ft == 1:
                line[i] = (line[i] + a) & 0xFF
            elif ft == 2:
                line[i] = (line[i] + b) & 0xFF
            elif ft == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 0xFF
            elif ft == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 0xFF
        if bpp == 3:
            img.pix[y * w * 3:(y + 1) * w * 3] = line
        else:
            for x in range(w):
                img.pix[(y * w + x) * 3:(y * w + x) * 3 + 3] = line[x * 4:x * 4 + 3]
        prev = line
    return img
