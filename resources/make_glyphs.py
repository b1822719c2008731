#!/usr/bin/env python3
"""Draws the program's glyphs, its icon and the about picture as PNG files.

Run from this folder: python3 make_glyphs.py. The pictures are simple pixel
drawings so that the repository holds their source too.
"""
import struct
import zlib
import os


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c if len(c) == 4 else c + (255,)

    def rect(self, x0, y0, x1, y1, c):  # inclusive
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c); self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c); self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def tri(self, pts, c):
        xs = [p[0] for p in pts]; ys = [p[1] for p in pts]
        for y in range(min(ys), max(ys) + 1):
            for x in range(min(xs), max(xs) + 1):
                if inside(pts, x + 0.5, y + 0.5):
                    self.set(x, y, c)

    def save(self, path):
        raw = b''.join(b'\x00' + b''.join(struct.pack('BBBB', *p) for p in row) for row in self.px)
        def chunk(t, d):
            return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
        with open(path, 'wb') as f:
            f.write(png)


def inside(pts, x, y):
    s = 0
    for i in range(len(pts)):
        (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
        cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
        if cross != 0:
            if s == 0:
                s = 1 if cross > 0 else -1
            elif (cross > 0) != (s > 0):
                return False
    return True


K = (0, 0, 0); W = (255, 255, 255); G = (128, 128, 128); LG = (192, 192, 192)
Y = (230, 190, 40); B = (30, 80, 200); R = (200, 30, 30); GR = (20, 150, 40); M = (255, 0, 255)


def page(c, x0=3, y0=1, x1=13, y1=14):
    c.rect(x0, y0, x1, y1, W); c.frame(x0, y0, x1, y1, K)


def folder(c, open_=False):
    c.rect(1, 4, 6, 5, Y); c.rect(1, 5, 15, 13, Y); c.frame(1, 5, 15, 13, K)
    if open_:
        c.tri([(4, 8), (17, 8), (15, 13), (1, 13)], (250, 220, 90))


def disk(c):
    c.rect(2, 1, 15, 14, B); c.frame(2, 1, 15, 14, K); c.rect(5, 1, 12, 5, LG); c.rect(5, 9, 12, 14, W)


def sprite(c, x=4, y=2, col=GR):
    # a little figure standing for a frame
    c.rect(x + 3, y, x + 6, y + 3, col); c.rect(x + 1, y + 4, x + 8, y + 8, col); c.rect(x + 2, y + 9, x + 3, y + 12, col)
    c.rect(x + 6, y + 9, x + 7, y + 12, col)


glyphs = {}


def g(index):
    def deco(f):
        glyphs[index] = f
        return f
    return deco


@g(19)
def _open(c): folder(c, True)
@g(20)
def _new(c): page(c); c.tri([(10, 1), (13, 4), (10, 4)], LG)
@g(21)
def _save(c): disk(c)
@g(22)
def _exit(c): c.rect(3, 1, 11, 14, (150, 100, 50)); c.frame(3, 1, 11, 14, K); c.tri([(10, 5), (16, 8), (10, 11)], R)
@g(23)
def _opendir(c): folder(c); c.rect(11, 1, 16, 3, GR)
@g(24)
def _options(c):
    c.rect(4, 4, 13, 11, G); c.frame(4, 4, 13, 11, K); c.rect(7, 7, 10, 8, W)
    for x, y in ((8, 1), (8, 13), (1, 7), (15, 7)):
        c.rect(x, y, x + 1, y + 1, G)
@g(25)
def _pixels(c): disk(c); sprite(c, 5, 3, GR) if False else c.rect(6, 9, 11, 13, GR)
@g(26)
def _shadow(c): disk(c); c.rect(6, 9, 11, 13, G)
@g(27)
def _mask(c): disk(c); c.rect(6, 9, 11, 13, K)
@g(31)
def _filelist(c):
    c.rect(1, 1, 16, 14, W); c.frame(1, 1, 16, 14, K)
    for y in (4, 7, 10):
        c.line(3, y, 14, y, B)
@g(32)
def _play(c): c.tri([(5, 2), (14, 8), (5, 14)], GR)
@g(33)
def _insframe(c): page(c); sprite(c, 4, 2); c.rect(13, 1, 17, 2, R); c.rect(14, 0, 15, 4, R)
@g(34)
def _remframe(c): page(c); sprite(c, 4, 2); c.rect(12, 1, 17, 2, R)
@g(35)
def _expscript(c): page(c); [c.line(5, y, 11, y, K) for y in (4, 7, 10)]; c.tri([(12, 9), (17, 12), (12, 15)], B)
@g(36)
def _impscript(c): page(c); [c.line(5, y, 11, y, K) for y in (4, 7, 10)]; c.tri([(17, 9), (12, 12), (17, 15)], B)
def lens(c, plus):
    for a in range(0, 360, 8):
        import math
        c.set(round(7 + 5 * math.cos(math.radians(a))), round(6 + 5 * math.sin(math.radians(a))), K)
    c.line(4, 6, 10, 6, K)
    if plus:
        c.line(7, 3, 7, 9, K)
    c.line(11, 10, 15, 14, K); c.line(12, 10, 16, 14, K)
@g(37)
def _zoomout(c): lens(c, False)
@g(38)
def _zoomin(c): lens(c, True)
@g(39)
def _help(c):
    c.rect(3, 1, 14, 14, B); c.frame(3, 1, 14, 14, K); c.rect(7, 4, 10, 4, W); c.rect(10, 5, 10, 7, W)
    c.rect(8, 8, 9, 9, W); c.rect(8, 11, 9, 12, W)
@g(40)
def _about(c):
    c.rect(3, 1, 14, 14, Y); c.frame(3, 1, 14, 14, K); c.rect(8, 3, 9, 4, K); c.rect(8, 6, 9, 12, K)
@g(41)
def _stop(c): c.rect(4, 3, 13, 12, R)
@g(43)
def _pause(c): c.rect(4, 3, 7, 12, B); c.rect(10, 3, 13, 12, B)
@g(52)
def _masked(c): disk(c); c.rect(6, 9, 8, 13, GR); c.rect(9, 9, 11, 13, K)
@g(53)
def _combined(c): disk(c); c.rect(6, 9, 11, 13, GR); c.rect(9, 12, 12, 14, G)
@g(54)
def _export(c):
    for i, col in enumerate((LG, G, W)):
        c.rect(1 + 2 * i, 1 + 2 * i, 10 + 2 * i, 11 + 2 * i, col); c.frame(1 + 2 * i, 1 + 2 * i, 10 + 2 * i, 11 + 2 * i, K)
    c.rect(7, 8, 10, 12, GR)


anims = {
    0: lambda c: (c.rect(7, 2, 8, 13, GR), c.rect(2, 7, 13, 8, GR)),                       # add
    1: lambda c: c.rect(2, 7, 13, 8, R),                                                 # delete
    2: lambda c: c.tri([(8, 3), (14, 11), (2, 11)], B),                                  # up
    3: lambda c: c.tri([(2, 4), (14, 4), (8, 12)], B),                                   # down
    4: lambda c: (c.rect(2, 2, 13, 3, B), c.tri([(8, 5), (14, 13), (2, 13)], B)),        # first
    5: lambda c: (c.rect(2, 12, 13, 13, B), c.tri([(2, 2), (14, 2), (8, 10)], B)),       # last
    6: lambda c: (c.rect(7, 2, 8, 9, GR), c.rect(4, 5, 11, 6, GR), c.rect(2, 12, 13, 13, K)),  # insert
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for index, draw in glyphs.items():
        c = Canvas(18, 16); draw(c); c.save(os.path.join(here, 'glyphs', f'{index}.png'))
    for index, draw in anims.items():
        c = Canvas(16, 16); draw(c); c.save(os.path.join(here, 'anim', f'{index}.png'))
    # Pane toggles, 10 x 3: 0 points down (show the pane), 1 points up (hide it).
    down = Canvas(10, 3); down.rect(2, 0, 7, 0, K); down.rect(3, 1, 6, 1, K); down.rect(4, 2, 5, 2, K)
    down.save(os.path.join(here, 'toggle', '0.png'))
    up = Canvas(10, 3); up.rect(4, 0, 5, 0, K); up.rect(3, 1, 6, 1, K); up.rect(2, 2, 7, 2, K)
    up.save(os.path.join(here, 'toggle', '1.png'))
    # Program icon and about picture: a sprite frame over a terrain tile.
    for name, w, h in (('kavrin.png', 48, 48), ('about.png', 96, 72)):
        c = Canvas(w, h)
        c.tri([(w // 2, 0), (w - 1, h // 2), (w // 2, h - 1), (0, h // 2)], (90, 160, 70))
        s = max(1, w // 24)
        for y in range(13):
            for x in range(10):
                pass
        bx, by = w // 2 - 5 * s, h // 2 - 8 * s
        def blk(x0, y0, x1, y1, col):
            c.rect(bx + x0 * s, by + y0 * s, bx + (x1 + 1) * s - 1, by + (y1 + 1) * s - 1, col)
        blk(3, 0, 6, 3, (230, 180, 140)); blk(1, 4, 8, 9, R); blk(2, 10, 3, 14, B); blk(6, 10, 7, 14, B)
        blk(9, 3, 9, 12, (120, 120, 120))
        c.save(os.path.join(here, name))


main()
