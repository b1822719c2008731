#!/usr/bin/env python3
"""Draws the program's glyphs, its icons and the about picture as PNG files,
and the sprite file type's icon Sprite.ico.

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


ICON_SIZES = (16, 32, 48)


def figure_on_tile(c, x0, y0, w, h):
    """The program's picture: a figure (a sprite frame) on a terrain tile."""
    c.tri([(x0 + w // 2, y0), (x0 + w - 1, y0 + h // 2), (x0 + w // 2, y0 + h - 1), (x0, y0 + h // 2)], (90, 160, 70))
    s = w / 24  # the figure is 10 by 15 units, at 2 pixels a unit in the 48-pixel icon
    bx, by = x0 + w // 2 - 5 * s, y0 + h // 2 - 8 * s
    def blk(bx0, by0, bx1, by1, col):
        c.rect(round(bx + bx0 * s), round(by + by0 * s), round(bx + (bx1 + 1) * s) - 1, round(by + (by1 + 1) * s) - 1, col)
    blk(3, 0, 6, 3, (230, 180, 140)); blk(1, 4, 8, 9, R); blk(2, 10, 3, 14, B); blk(6, 10, 7, 14, B)
    blk(9, 3, 9, 12, (120, 120, 120))


def sprite_file(c, n):
    """The sprite file type's picture: a page with a folded corner that holds
    the program's picture."""
    left, right, top, bottom = n // 8, n - 1 - n // 8, 0, n - 1
    fold = max(3, n // 4)
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if x - (right - fold) <= y - top:  # below the folded corner's cut
                c.set(x, y, W)
    c.line(left, top, right - fold, top, K); c.line(left, top, left, bottom, K); c.line(left, bottom, right, bottom, K)
    c.line(right, top + fold, right, bottom, K); c.line(right - fold, top, right, top + fold, K)
    c.line(right - fold, top, right - fold, top + fold, G); c.line(right - fold, top + fold, right, top + fold, G)
    inner = n - 2 * (n // 8) - 2
    size = inner * 3 // 4
    figure_on_tile(c, left + 1 + (inner - size) // 2, bottom - size - max(1, n // 16), size, size)


def save_ico(path, canvases):
    """A Windows icon file with one 32-bit image per canvas."""
    entries, images = [], []
    offset = 6 + 16 * len(canvases)
    for c in canvases:
        w, h = c.w, c.h
        mask_row = ((w + 31) // 32) * 4
        header = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, 32, 0, w * h * 4 + mask_row * h, 0, 0, 0, 0)
        pixels = b''.join(struct.pack('BBBB', p[2], p[1], p[0], p[3]) for row in reversed(c.px) for p in row)
        mask = b''
        for row in reversed(c.px):
            data = bytearray(mask_row)
            for x, p in enumerate(row):
                if p[3] == 0:
                    data[x // 8] |= 0x80 >> (x % 8)
            mask += bytes(data)
        image = header + pixels + mask
        entries.append(struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, 32, len(image), offset))
        images.append(image)
        offset += len(image)
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, len(canvases)) + b''.join(entries) + b''.join(images))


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
        c = Canvas(w, h); figure_on_tile(c, 0, 0, w, h); c.save(os.path.join(here, name))
    # The icons the desktop shows: the program's in the smaller sizes of the
    # icon theme's folders (kavrin.png is the 48-pixel one), and Sprite.ico,
    # the sprite file type's (a page holding the picture) in all three.
    os.makedirs(os.path.join(here, 'icons'), exist_ok=True)
    file_icons = []
    for n in ICON_SIZES:
        if n != 48:
            c = Canvas(n, n); figure_on_tile(c, 0, 0, n, n); c.save(os.path.join(here, 'icons', f'kavrin-{n}.png'))
        c = Canvas(n, n); sprite_file(c, n); file_icons.append(c)
    save_ico(os.path.join(here, 'Sprite.ico'), list(reversed(file_icons)))


main()
