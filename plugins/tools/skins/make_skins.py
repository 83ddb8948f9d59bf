#!/usr/bin/env python3
"""Draws the instruments' skins (PNG, 32-bit with alpha) into this folder.

The ruler: a translucent light-blue bar with millimetre ticks along its top
edge, centimetre numbers below them and a turning arrow on its face. The set
squares: translucent light-blue right triangles (right angle at the bottom
left) with a triangular hole, ticks and numbers along both legs and a
turning arrow in the handle square. The protractor: a translucent half disc
with degree ticks round its curved edge, two rings of numbers running in
opposite directions and a turning arrow near the right end of its straight
edge. The compasses: the head (a turning knob over the hinge plate) and the
pencil and needle legs of the three lengths. Sizes and handle squares are the ones
the instruments lay out with. Run it again after changing a picture:
    python3 plugins/tools/skins/make_skins.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

BODY = (176, 216, 244, 170)
EDGE = (40, 96, 160, 255)
INK = (20, 50, 100, 255)
ARROW = (200, 60, 40, 255)

# 3x5 digits, rows top to bottom.
DIGITS = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
}


class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(w * h * 4)

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 4
            self.px[i:i + 4] = bytes(c)

    def alpha(self, x, y):
        return self.px[(y * self.w + x) * 4 + 3] if 0 <= x < self.w and 0 <= y < self.h else 0

    def ink(self, x, y, c):
        """Paints only where the body is (holes and outside stay clear)."""
        if self.alpha(x, y):
            self.put(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.ink(x, y, c)

    def text(self, x, y, s, c, scale=2):
        for k, ch in enumerate(s):
            for r, row in enumerate(DIGITS[ch]):
                for col, bit in enumerate(row):
                    if bit == "1":
                        self.rect(x + (k * 4 + col) * scale, y + r * scale,
                                  x + (k * 4 + col + 1) * scale, y + (r + 1) * scale, c)

    def arrow(self, x, y):
        """A turning arrow in the 30 x 30 handle square at (x, y)."""
        cx, cy = x + 15, y + 15
        for yy in range(y, y + 30):
            for xx in range(x, x + 30):
                d = math.hypot(xx + 0.5 - cx, yy + 0.5 - cy)
                a = math.degrees(math.atan2(cy - yy - 0.5, xx + 0.5 - cx)) % 360
                if 8 <= d <= 11 and not (60 < a < 100):
                    self.ink(xx, yy, ARROW)
        # the arrow head at the gap's end
        for k in range(6):
            self.rect(cx + 1 - k, cy - 14 + k, cx + 2 + k, cy - 13 + k, ARROW)

    def save(self, name):
        raw = b"".join(b"\0" + bytes(self.px[y * self.w * 4:(y + 1) * self.w * 4]) for y in range(self.h))
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(png)


def ruler(number, w, h, cm, handle):
    p = Picture(w, h)
    for y in range(h):
        for x in range(w):
            edge = x < 2 or y < 2 or x >= w - 2 or y >= h - 2
            p.put(x, y, EDGE if edge else BODY)
    margin = 12
    step = (w - 2 * margin) / (cm * 10)
    for mm in range(cm * 10 + 1):
        x = int(round(margin + mm * step))
        length = 14 if mm % 10 == 0 else 9 if mm % 5 == 0 else 5
        p.rect(x, 2, x + 1, 2 + length, INK)
        if mm % 10 == 0:
            s = str(mm // 10)
            p.text(x - len(s) * 4 + 1, 20, s, INK)
    p.arrow(*handle)
    p.save("%d.png" % number)


def triangle(number, w, h, handle, hole_margin):
    p = Picture(w, h)
    hyp = math.hypot(w, h)

    def inside(x, y, m=0.0):
        # right angle at the bottom left; m: distance kept from every side
        fx, fy = x + 0.5, y + 0.5
        from_left, from_bottom = fx, h - fy
        from_hyp = (w * h - (h * fx + w * from_bottom)) / hyp
        return from_left >= m and from_bottom >= m and from_hyp >= m

    hole_left, hole_bottom, hole_hyp = hole_margin
    for y in range(h):
        for x in range(w):
            if not inside(x, y):
                continue
            fx, fy = x + 0.5, y + 0.5
            from_hyp = (w * h - (h * fx + w * (h - fy))) / hyp
            in_hole = fx >= hole_left and h - fy >= hole_bottom and from_hyp >= hole_hyp
            if in_hole:
                continue
            edge = not inside(x, y, 2) or (fx >= hole_left - 2 and h - fy >= hole_bottom - 2 and from_hyp >= hole_hyp - 2)
            p.put(x, y, EDGE if edge else BODY)
    # ticks along the bottom leg (every 10 px a millimetre) and the left leg
    for k in range(0, w, 10):
        length = 14 if k % 100 == 0 else 9 if k % 50 == 0 else 5
        p.rect(k + 2, h - 2 - length, k + 3, h - 2, INK)
        if k % 100 == 0 and k:
            p.text(k - 3, h - 30, str(k // 100), INK)
    for k in range(0, h, 10):
        length = 14 if k % 100 == 0 else 9 if k % 50 == 0 else 5
        p.rect(2, h - 3 - k, 2 + length, h - 2 - k, INK)
        if k % 100 == 0 and k:
            p.text(20, h - 7 - k, str(k // 100), INK)
    p.arrow(*handle)
    p.save("%d.png" % number)


def protractor(number, w, h, handle):
    """A half disc, straight edge at the bottom, centre in its middle."""
    p = Picture(w, h)
    cx, cy, r = w / 2.0, float(h), w / 2.0
    for y in range(h):
        for x in range(w):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d <= r:
                edge = d > r - 2 or y >= h - 2
                p.put(x, y, EDGE if edge else BODY)
    scale = 2 if w > 400 else 1
    for deg in range(0, 181):
        a = math.radians(deg)
        length = 16 if deg % 10 == 0 else 10 if deg % 5 == 0 else 5
        for k in range(2, 2 + length):
            x = int(cx + (r - k) * math.cos(a))
            y = int(cy - (r - k) * math.sin(a))
            p.ink(x, y, INK)
        if deg % 30 == 0:
            for ring, value in ((r - 30 * scale, deg), (r - 44 * scale, 180 - deg)):
                s = str(value)
                x = int(cx + ring * math.cos(a)) - len(s) * 2 * scale
                y = int(cy - ring * math.sin(a)) - 3 * scale
                p.text(x, min(y, h - 8 * scale), s, INK, scale)
    for k in range(0, int(r * 0.5)):
        p.ink(int(cx), h - 3 - k, INK)
    p.arrow(*handle)
    p.save("%d.png" % number)


def compass_head(number, w, h):
    """The head: a knob on top (turning), the hinge plate below (moving)."""
    p = Picture(w, h)
    for y in range(h):
        for x in range(w):
            if y < h // 2:
                inside = abs(x + 0.5 - w / 2.0) <= w / 2.0 - 6 or y > 8
                c = (120, 130, 150, 235)
            else:
                inside = True
                c = (90, 100, 120, 240)
            if inside:
                edge = x < 2 or x >= w - 2 or y < 2 or y >= h - 2 or y == h // 2
                p.put(x, y, EDGE if edge else c)
    p.rect(w // 2 - 4, 79 - 4, w // 2 + 4, 79 + 4, (230, 230, 230, 255))  # the hinge pin
    p.save("%d.png" % number)


def compass_leg(number, w, h, pencil):
    """A leg hanging from the hinge: the pencil's point at the bottom right,
    the needle's at the bottom left (the sides the legs stand on)."""
    p = Picture(w, h)
    tip = int(h * 0.12)
    for y in range(h):
        for x in range(w):
            if y < h - tip:
                body = (70, 80, 100, 240) if not pencil else (60, 110, 170, 240)
                edge = x < 1 or x >= w - 1
                p.put(x, y, EDGE if edge else body)
            else:
                t = (y - (h - tip)) / float(tip)
                if pencil:
                    # a cone narrowing to the right edge
                    left = int(t * (w - 1))
                    if x >= left:
                        p.put(x, y, (60, 60, 60, 255) if t > 0.7 else (220, 180, 120, 250))
                else:
                    right = int((1 - t) * (w - 1))
                    if x <= max(right, 0):
                        p.put(x, y, (200, 200, 210, 255))
    p.save("%d.png" % number)


if __name__ == "__main__":
    ruler(222, 591, 71, 20, (141, 37))
    ruler(220, 457, 65, 15, (107, 31))
    ruler(221, 350, 60, 11, (84, 27))
    for number, w, h, handle in ((223, 633, 345, (391, 282)), (224, 500, 273, (306, 219)), (225, 350, 191, (215, 151))):
        triangle(number, w, h, handle, (0.23 * h, 0.23 * h, 0.12 * h))
    for number, side, handle in ((227, 480, (299, 393)), (228, 350, (219, 285)), (229, 250, (154, 203))):
        triangle(number, side, side, handle, (0.2 * side, 0.2 * side, 0.1 * side))
    for number, w, h, handle in ((230, 573, 289, (481, 254)), (231, 426, 215, (355, 183)), (232, 321, 162, (270, 131))):
        protractor(number, w, h, handle)
    compass_head(234, 41, 121)
    for pencil_number, needle_number, (pw, nw), h in ((235, 236, (24, 21), 285), (239, 240, (21, 19), 256),
                                                      (237, 238, (19, 17), 228)):
        compass_leg(pencil_number, pw, h, True)
        compass_leg(needle_number, nw, h, False)
