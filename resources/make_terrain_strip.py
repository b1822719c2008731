#!/usr/bin/env python3
"""Writes "terrain strip.bmp": the program's default background picture strip.

Eight isometric terrain tiles of 94 x 72 pixels side by side (grassland,
plains, desert, tundra, forest, hills, swamp, shallow water), each a diamond
with a little texture. Everything outside the diamonds is magenta, the colour
of the strip's top-left pixel, which the program takes as transparent, so the
background colour shows between the tiles. A 24-bit Windows bitmap, written
with the standard library only; the output is the same on every run.

Usage: make_terrain_strip.py [output path]
"""
import math
import random
import struct
import sys

TILE_W, TILE_H = 94, 72
KEY = (255, 0, 255)


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def clamp(c):
    return tuple(max(0, min(255, int(v))) for v in c)


def shade(c, f):
    return clamp(tuple(v * f for v in c))


class Tile:
    """One terrain: a base colour, a second colour for speckles and a pattern."""

    def __init__(self, base, other, pattern, seed):
        self.base, self.other, self.pattern = base, other, pattern
        self.rng = random.Random(seed)
        # Blobs and features placed once per tile.
        self.spots = [(self.rng.uniform(8, 86), self.rng.uniform(6, 66), self.rng.uniform(2.5, 6.5))
                      for _ in range(14)]

    def pixel(self, x, y):
        r = self.rng.random()
        c = shade(self.base, 0.9 + 0.2 * r)
        p = self.pattern
        if p == "grass":
            if r < 0.12:
                c = shade(self.other, 0.9 + 0.2 * self.rng.random())
        elif p == "plains":
            if (x + 2 * y) % 7 == 0 and r < 0.6:
                c = shade(self.other, 1.0)
        elif p == "desert":
            wave = math.sin((x * 0.25) + math.sin(y * 0.3) * 2.0)
            c = shade(mix(self.base, self.other, 0.5 + 0.5 * wave), 0.95 + 0.1 * r)
        elif p == "tundra":
            if r < 0.18:
                c = shade(self.other, 0.95 + 0.1 * self.rng.random())
        elif p in ("forest", "hills", "swamp"):
            for sx, sy, sr in self.spots:
                d = math.hypot(x - sx, (y - sy) * 1.3)
                if d < sr:
                    f = 1.15 - 0.45 * (d / sr) if p != "swamp" else 1.0
                    c = shade(self.other, f * (0.92 + 0.16 * r))
                    break
        elif p == "water":
            wave = math.sin(x * 0.35 + y * 0.9) + math.sin(x * 0.13 - y * 0.4)
            c = shade(mix(self.base, self.other, 0.5 + 0.25 * wave), 0.97 + 0.06 * r)
        return c


TERRAINS = [
    Tile((74, 140, 58), (110, 170, 70), "grass", 1),
    Tile((156, 160, 82), (120, 130, 60), "plains", 2),
    Tile((222, 196, 132), (196, 164, 104), "desert", 3),
    Tile((208, 214, 210), (150, 160, 150), "tundra", 4),
    Tile((62, 112, 50), (28, 74, 30), "forest", 5),
    Tile((128, 132, 74), (150, 124, 84), "hills", 6),
    Tile((86, 104, 70), (58, 86, 92), "swamp", 7),
    Tile((52, 118, 168), (92, 160, 200), "water", 8),
]


def inside(x, y):
    # The diamond touching the middle of each edge of the tile.
    dx = abs(x + 0.5 - TILE_W / 2) / (TILE_W / 2)
    dy = abs(y + 0.5 - TILE_H / 2) / (TILE_H / 2)
    return dx + dy <= 1.0


def edge(x, y):
    dx = abs(x + 0.5 - TILE_W / 2) / (TILE_W / 2)
    dy = abs(y + 0.5 - TILE_H / 2) / (TILE_H / 2)
    return dx + dy > 0.95


def strip_pixels():
    width, height = TILE_W * len(TERRAINS), TILE_H
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            tile = TERRAINS[x // TILE_W]
            tx = x % TILE_W
            if not inside(tx, y):
                row.append(KEY)
                continue
            c = tile.pixel(tx, y)
            if edge(tx, y):
                c = shade(c, 0.75)   # a darker rim
            if c == KEY:
                c = (254, 0, 254)
            row.append(c)
        rows.append(row)
    return width, height, rows


def write_bmp(path, width, height, rows):
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        pixels += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "terrain strip.bmp"
    width, height, rows = strip_pixels()
    write_bmp(path, width, height, rows)


if __name__ == "__main__":
    main()
