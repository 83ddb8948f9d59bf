#!/usr/bin/env python3
"""Draws the effects plug-in's pictures (PNG, 32-bit with alpha) into this folder.

Each file is named by the resource id the plug-in loads it by:
- 384 (24 x 24) and 385 (32 x 32): the panel's and the tab's icon, a star
  with motion strokes;
- 32852 "Page in", 32769 "Delete", 32770 "Up", 32771 "Down" and 32901
  "Preview" (24 x 24): the effect editor's toolbar;
- 32834 "Clear" (32 x 32): the slide effect frame's button;
- 230 - 265, 133, 267, 268 (48 x 48): the 39 page effects of the gallery,
  each a small slide half-way through its transition, the new page (blue)
  taking the place of the old one (white) as the slide show plays it:
  wipes, uncovers, splits, the circle, the newsflash, fades and cuts, the
  dissolve, pushes, covers, blinds, checkerboards and random bars (a red
  arrow on each page that moves);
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


# --- the gallery: the change half-way, as the workspace panel plays it
# (plugins/effects/host/KpPageTransitions.cpp): a pattern answers True where
# the new page shows, False for the old one, BLACK for black, ARROW for the
# arrow that tells which page moves.
BLACK = "black"
ARROW = "arrow"


def slide(pattern):
    def shader(u, v):
        if u < 0.06 or u > 0.94 or v < 0.12 or v > 0.88:
            return None
        if u < 0.09 or u > 0.91 or v < 0.15 or v > 0.85:
            return FRAME + (255,)
        x = (u - 0.09) / 0.82
        y = (v - 0.15) / 0.70
        got = pattern(x, y)
        if got is BLACK:
            return (20, 20, 20, 255)
        if got is ARROW:
            return RED + (255,)
        return (NEW if got else OLD) + (255,)
    return shader


def scatter(a, b):
    # The panel's fixed scattered order, so the picture's cells are the ones played first.
    h = (a * 0x9E3779B1 ^ (b + 0x7F4A7C15) * 0x85EBCA77) & 0xFFFFFFFF
    h ^= h >> 15
    h = (h * 0x2C1B3C6D) & 0xFFFFFFFF
    h ^= h >> 12
    h = (h * 0x297A2D39) & 0xFFFFFFFF
    h ^= h >> 15
    return h / 4294967296.0


def on_arrow(x, y, cx, cy, dx, dy):
    # A short arrow at (cx, cy) pointing along (dx, dy).
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    px, py = x - cx, y - cy
    along, across = px * ux + py * uy, -px * uy + py * ux
    if -0.16 <= along <= 0.04 and abs(across) < 0.035:
        return True
    return 0.04 <= along <= 0.16 and abs(across) < (0.16 - along) * 0.9


def moving(dx, dy, new_moves, old_moves):
    # Half-way the new page stands on the side it comes from, the old one
    # on the side it goes to; an arrow on each page that moves.
    def p(x, y):
        if dx and dy:
            # Corner to corner: the moving page stands in one quarter.
            ahead = (x - 0.5) * dx > 0 and (y - 0.5) * dy > 0
            behind = not ahead if old_moves else (x - 0.5) * dx < 0 and (y - 0.5) * dy < 0
        else:
            behind = (x - 0.5) * dx + (y - 0.5) * dy < 0
        if behind and new_moves and on_arrow(x, y, 0.5 - 0.25 * dx, 0.5 - 0.25 * dy, dx, dy):
            return ARROW
        if not behind and old_moves and on_arrow(x, y, 0.5 + 0.25 * dx, 0.5 + 0.25 * dy, dx, dy):
            return ARROW
        return behind
    return p


def wipe(dx, dy):
    return moving(dx, dy, False, False)


def uncover(dx, dy):
    return moving(dx, dy, False, True)


def push_(dx, dy):
    return moving(dx, dy, True, True)


def cover(dx, dy):
    return moving(dx, dy, True, False)


def newsflash(x, y):
    # The new page small and turned in the middle.
    a = math.radians(30)
    px, py = x - 0.5, y - 0.5
    rx, ry = px * math.cos(a) + py * math.sin(a), -px * math.sin(a) + py * math.cos(a)
    return abs(rx) < 0.2 and abs(ry) < 0.15


def checker(across):
    def p(x, y):
        line, pos = (y, x) if across else (x, y)
        offset = 0.5 if int(line * 4) % 2 else 0.0
        return (pos * 4 + 1 - offset) % 1.0 < 0.5
    return p


ERASE = [
    wipe(0, 1), wipe(-1, 0), wipe(1, 0), wipe(0, -1),
    uncover(0, 1), uncover(-1, 0), uncover(1, 0), uncover(0, -1),
    uncover(-1, 1), uncover(-1, -1), uncover(1, 1), uncover(1, -1),
    lambda x, y: abs(y - 0.5) < 0.25,                       # split horizontal out
    lambda x, y: abs(x - 0.5) < 0.25,                       # split vertical out
    lambda x, y: math.hypot(x - 0.5, y - 0.5) < 0.32,       # circle out
    newsflash,
]

FADE = [
    lambda x, y: (int(x * 16) + int(y * 12)) % 2 == 0,      # cross-fade: the two pages through each other
    lambda x, y: False if x < 0.33 else (BLACK if x < 0.67 else True),  # through black
    lambda x, y: x + y > 0.6,                               # cut
    lambda x, y: BLACK if x < 0.5 else True,                # cut through black
    lambda x, y: scatter(int(x * 10), int(y * 8)) < 0.5,     # dissolve
]

PUSH = [push_(0, 1), push_(-1, 0), push_(1, 0), push_(0, -1),
        cover(0, 1), cover(-1, 0), cover(1, 0), cover(0, -1),
        cover(-1, 1), cover(-1, -1), cover(1, 1), cover(1, -1)]

STRIPE = [
    lambda x, y: (y * 4) % 1.0 < 0.5,                       # horizontal blinds
    lambda x, y: (x * 4) % 1.0 < 0.5,                       # vertical blinds
    checker(True),                                          # checkerboard across
    checker(False),                                         # checkerboard down
    lambda x, y: scatter(int(y * 16), 7) < 0.5,             # random horizontal bars
    lambda x, y: scatter(int(x * 16), 7) < 0.5,             # random vertical bars
]


def gallery_ids():
    ids = list(range(230, 266)) + [133, 267, 268]
    patterns = ERASE + FADE + PUSH + STRIPE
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
