#!/usr/bin/env python3
"""Draws the program's icon, resources/MainIcon.ico: a "V" on a rounded tile
in the picture's navy and teal.

The file is a single 32x32 entry in the classic form, 8 bits per pixel with a
palette and an AND mask, written byte by byte here so that every loader old
enough to ignore PNG entries still shows it.
"""
import os
import struct
import sys

SIZE = 32
SUPER = 8  # samples per pixel along each axis

TOP = (0x1F, 0x3A, 0x56)
BOTTOM = (0x3F, 0x8F, 0x88)
MARK = (0xF7, 0xF4, 0xEE)
# Edge pixels can only be opaque or not, so an edge pixel's colour is mixed,
# as far as the tile misses it, with a grey that sits well on light and dark
# backgrounds alike.
EDGE = (0x9A, 0xA4, 0xAC)

TILE = (1.0, 1.0, 31.0, 31.0)
RADIUS = 6.0
V_MARK = [(7.5, 8.0), (12.6, 8.0), (16.0, 19.6), (19.4, 8.0), (24.5, 8.0),
          (18.4, 25.0), (13.6, 25.0)]


def in_tile(x, y):
    left, top, right, bottom = TILE
    if not (left <= x < right and top <= y < bottom):
        return False
    cx = min(max(x, left + RADIUS), right - RADIUS)
    cy = min(max(y, top + RADIUS), bottom - RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2


def in_polygon(x, y, points):
    inside = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def mix(a, b, t):
    return tuple(round(p + (q - p) * t) for p, q in zip(a, b))


def render():
    """Returns SIZE rows of pixels, top row first: an RGB tuple or None where
    the icon is transparent."""
    rows = []
    n = SUPER * SUPER
    for py in range(SIZE):
        base = mix(TOP, BOTTOM, py / (SIZE - 1))
        row = []
        for px in range(SIZE):
            tile = mark = 0
            for sy in range(SUPER):
                for sx in range(SUPER):
                    x = px + (sx + 0.5) / SUPER
                    y = py + (sy + 0.5) / SUPER
                    if in_tile(x, y):
                        tile += 1
                        if in_polygon(x, y, V_MARK):
                            mark += 1
            if tile * 2 < n:
                row.append(None)
                continue
            colour = mix(base, MARK, mark / tile)
            row.append(mix(colour, EDGE, 1 - tile / n))
        rows.append(row)
    return rows


def quantise(rows):
    """Rounds the colours just enough for them to fit a 255-entry palette
    (entry 0 is kept for the transparent pixels)."""
    step = 1
    while True:
        def snap(c):
            return tuple(min(255, (v + step // 2) // step * step) for v in c)
        colours = sorted({snap(c) for row in rows for c in row if c is not None})
        if len(colours) <= 255:
            return [[None if c is None else snap(c) for c in row] for row in rows], colours
        step *= 2


def ico_bytes(rows):
    rows, colours = quantise(rows)
    index = {c: i + 1 for i, c in enumerate(colours)}
    palette = [(0, 0, 0)] + colours + [(0, 0, 0)] * (255 - len(colours))

    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # a DIB is stored bottom row first
        xor += bytes(0 if c is None else index[c] for c in row)
        bits = 0
        for x, c in enumerate(row):
            if c is None:
                bits |= 1 << (SIZE - 1 - x)
        mask += struct.pack(">I", bits)  # 32 pixels fill one padded row

    image_size = len(xor) + len(mask)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 8, 0,
                         image_size, 0, 0, 256, 0)
    colour_table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    image = header + colour_table + xor + mask

    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(image),
                        len(directory) + 16)
    return directory + entry + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "MainIcon.ico")
    with open(out, "wb") as f:
        f.write(ico_bytes(render()))


if __name__ == "__main__":
    main()
