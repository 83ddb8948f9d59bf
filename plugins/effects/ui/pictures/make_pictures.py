#!/usr/bin/env python3
"""Draws the effects plug-in's pictures (PNG, 32-bit with alpha) into this folder.

Each file is named by the resource id the plug-in loads it by:
- 384 (24 x 24) and 385 (32 x 32): the panel's and the tab's icon, a star
  with motion strokes;
- 32852 "Page in", 32769 "Delete", 32770 "Up", 32771 "Down" and 32901
  "Preview" (24 x 24): the effect editor's toolbar;
- 32834 "Clear" (32 x 32): the slide effect frame's button;
- 230 - 265, 133, 267, 268 (48 x 48): the 39 page effects of the gallery,
  each a small slide on which the new page (blue) takes the place of the old
  one (white) in the effect's own pattern: erase shapes, fades, pushes from
  each side and stripes;
- 144 and 145 (32 x 32): the insert and set cursors of the effect list.
Run it again after changing a picture:
    python3 plugins/effects/ui/pictures/make_pictures.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 4  # per side, for smooth edges

NEW = (52, 120, 206)
OLD = (250, 250, 250)
FRAME = (70, 80, 96)
INK = (29, 78, 137)
RED = (200, 50, 40)
GREEN = (40, 150, 70)


def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in pixels[y * w:(y + 1) * w] for c in px) for y in range(h))
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def render(size, shader):
    """shader(u, v) -> (r, g, b, a) or None, u and v in 0..1."""
    pixels = []
    for y in range(size):
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = shader((x + (sx + 0.5) / SAMPLES) / size, (y + (sy + 0.5) / SAMPLES) / size)
                    if c:
                        a = c[3] / 255.0
                        for i in range(3):
                            acc[i] += c[i] * a
                        acc[3] += a
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            if a <= 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append(tuple(int(round(acc[i] / acc[3])) for i in range(3)) + (int(round(a * 255)),))
    return pixels


def seg_dist(u, v, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(u - ax - t * dx, v - ay - t * dy)


def inside_poly(u, v, pts):
    c = False
    for i in range(len(pts)):
        (x1, y1), (x2, y2) = pts[i], pts[i - 1]
        if (y1 > v) != (y2 > v) and u < (x2 - x1) * (v - y1) / (y2 - y1) + x1:
            c = not c
    return c


def lines(width, color, *segments):
    def shader(u, v):
        for s in segments:
            if seg_dist(u, v, s[0], s[1]) <= width / 2:
                return color + (255,)
        return None
    return shader


def layered(*shaders):
    def shader(u, v):
        for s in shaders:
            c = s(u, v)
            if c:
                return c
        return None
    return shader


def poly(color, pts):
    return lambda u, v: color + (255,) if inside_poly(u, v, pts) else None


def star(cx, cy, r):
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


# --- the icons and toolbar pictures
def effects_icon():
    return layered(poly((232, 170, 30), star(0.6, 0.45, 0.38)),
                   lines(0.07, INK, ((0.05, 0.35), (0.25, 0.35)), ((0.02, 0.55), (0.22, 0.55)), ((0.08, 0.75), (0.3, 0.75))))


def page_in():
    return layered(poly(INK, [(0.05, 0.4), (0.45, 0.4), (0.45, 0.25), (0.72, 0.5), (0.45, 0.75), (0.45, 0.6), (0.05, 0.6)]),
                   lines(0.06, FRAME, ((0.55, 0.1), (0.95, 0.1)), ((0.95, 0.1), (0.95, 0.9)), ((0.95, 0.9), (0.55, 0.9))),
                   lambda u, v: OLD + (255,) if 0.55 <= u <= 0.95 and 0.1 <= v <= 0.9 else None)


def delete():
    return lines(0.16, RED, ((0.2, 0.2), (0.8, 0.8)), ((0.8, 0.2), (0.2, 0.8)))


def arrow(up):
    pts = [(0.5, 0.1), (0.88, 0.5), (0.64, 0.5), (0.64, 0.9), (0.36, 0.9), (0.36, 0.5), (0.12, 0.5)]
    if not up:
        pts = [(x, 1 - y) for x, y in pts]
    return poly(GREEN, pts)


def preview():
    return layered(poly(INK, [(0.3, 0.18), (0.82, 0.5), (0.3, 0.82)]))


def clear():
    ring = lambda u, v: RED + (255,) if 0.3 <= math.hypot(u - 0.5, v - 0.5) <= 0.42 else None
    return layered(lines(0.1, RED, ((0.24, 0.24), (0.76, 0.76))), ring)


def cursor(insert):
    # An arrow pointer with a plus (insert) or a ring (set) beside it.
    pointer = poly((20, 20, 20), [(0.05, 0.05), (0.05, 0.6), (0.18, 0.48), (0.28, 0.7), (0.36, 0.66),
                                  (0.26, 0.44), (0.42, 0.44)])
    halo = lambda u, v: (255, 255, 255, 255) if any(
        inside_poly(u + dx, v + dy, [(0.05, 0.05), (0.05, 0.6), (0.18, 0.48), (0.28, 0.7), (0.36, 0.66),
                                     (0.26, 0.44), (0.42, 0.44)]) for dx, dy in ((0.03, 0), (-0.03, 0), (0, 0.03), (0, -0.03))) else None
    if insert:
        mark = lines(0.09, GREEN, ((0.55, 0.72), (0.95, 0.72)), ((0.75, 0.52), (0.75, 0.92)))
    else:
        mark = lambda u, v: INK + (255,) if 0.11 <= math.hypot(u - 0.75, v - 0.72) <= 0.2 else None
    return layered(pointer, halo, mark)


# --- the gallery: fraction t of the change shown, pattern by effect
def slide(pattern):
    def shader(u, v):
        if u < 0.06 or u > 0.94 or v < 0.12 or v > 0.88:
            return None
        if u < 0.09 or u > 0.91 or v < 0.15 or v > 0.85:
            return FRAME + (255,)
        x = (u - 0.09) / 0.82
        y = (v - 0.15) / 0.70
        return (NEW if pattern(x, y) else OLD) + (255,)
    return shader


ERASE = [
    lambda x, y: x < 0.55,                                   # wipe from the left
    lambda x, y: y < 0.55,                                   # from the top
    lambda x, y: math.hypot(x - 0.5, y - 0.5) < 0.32,        # circle out
    lambda x, y: abs(x - 0.5) + abs(y - 0.5) < 0.38,         # diamond
    lambda x, y: x + y < 1.0,                                # diagonal
    lambda x, y: abs(x - 0.5) < 0.22 or abs(y - 0.5) < 0.18,  # plus
    lambda x, y: abs(x - 0.5) < 0.25 and abs(y - 0.5) < 0.25,  # box out
    lambda x, y: not (abs(x - 0.5) < 0.25 and abs(y - 0.5) < 0.25),  # box in
    lambda x, y: (math.atan2(y - 0.5, x - 0.5) + math.pi) < 3.6,     # clock wipe
    lambda x, y: (int(x * 4) + int(y * 4)) % 2 == 0,         # checkers
    lambda x, y: abs(x - 0.5) < 0.18,                         # split vertical
    lambda x, y: abs(y - 0.5) < 0.16,                         # split horizontal
    lambda x, y: (x * 7 + y * 3) % 1.0 < 0.5,                 # dissolve streaks
    lambda x, y: inside_poly(x, y, star(0.5, 0.52, 0.45)),    # star
    lambda x, y: math.hypot(x - 0.5, y - 0.5) > 0.3,          # circle in
    lambda x, y: x > 0.5 and y > 0.5 or x < 0.5 and y < 0.5,  # corners
]


def fade(k):
    # A dither of the new page over the old one, denser for later fades.
    level = (k + 1) / 6.0
    bayer = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
    return lambda x, y: (bayer[int(y * 12) % 4][int(x * 16) % 4] + 0.5) / 16 < level * (0.4 + 0.6 * x)


def push(k):
    # Twelve pushes: from the four sides, the four corners and four halves.
    dirs = [(1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (-1, 1), (1, -1), (-1, -1)]
    if k < 8:
        dx, dy = dirs[k]
        def p(x, y):
            s = (x - 0.5) * dx + (y - 0.5) * dy
            arrow_band = abs((x - 0.5) * dy - (y - 0.5) * dx) < 0.08 and s > -0.05
            return s < -0.05 or (arrow_band and s < 0.3)
        return p
    half = k - 8
    return [lambda x, y: x < 0.5 and y < 0.7, lambda x, y: x > 0.5 and y > 0.3,
            lambda x, y: y < 0.5 and x > 0.3, lambda x, y: y > 0.5 and x < 0.7][half]


STRIPE = [
    lambda x, y: int(y * 6) % 2 == 0,
    lambda x, y: int(x * 6) % 2 == 0,
    lambda x, y: int((x + y) * 5) % 2 == 0,
    lambda x, y: int((x - y + 1) * 5) % 2 == 0,
    lambda x, y: int(y * 10) % 2 == 0 and x < 0.7,
    lambda x, y: int(x * 10) % 2 == 0 and y > 0.3,
]


def gallery_ids():
    ids = list(range(230, 266)) + [133, 267, 268]
    patterns = ERASE + [fade(k) for k in range(5)] + [push(k) for k in range(12)] + STRIPE
    assert len(ids) == 39 and len(patterns) == 39
    return zip(ids, patterns)


def main():
    out = lambda name, size, shader: png(os.path.join(HERE, "%s.png" % name), size, size, render(size, shader))
    out(384, 24, effects_icon())
    out(385, 32, effects_icon())
    out(32852, 24, page_in())
    out(32769, 24, delete())
    out(32770, 24, arrow(True))
    out(32771, 24, arrow(False))
    out(32901, 24, preview())
    out(32834, 32, clear())
    out(144, 32, cursor(True))
    out(145, 32, cursor(False))
    for pid, pattern in gallery_ids():
        out(pid, 48, slide(pattern))


if __name__ == "__main__":
    main()
