#!/usr/bin/env python3
"""Draws the program's icon, resources/MainIcon.ico: a "V" on a rounded tile
in the picture's navy and teal, at 16, 32, 48, 64, 128 and 256 pixels.

The design is drawn on a 32-pixel grid and each size samples it scaled. The
32, 48 and 64 pixel entries are in the classic form, 8 bits per pixel with a
palette and an AND mask, written byte by byte here so that every loader old
enough to ignore the others still shows them (and GNOME's, which reads no
PNG entry, for the medium's volume icon). 16 is a 32-bit picture with an
alpha channel, 128 and 256 are PNG, as Windows Vista and later read them:
a classic 256-pixel entry alone would be larger than the program.
"""
import os
import struct
import sys
import zlib

DESIGN = 32  # the grid the design is drawn on
CLASSIC = (32, 48, 64)
ALPHA = (16,)
PNG = (128, 256)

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


def samples_per_pixel(size):
    """Along each axis: 8 at the design's size and below, fewer above, where
    pixels are smaller than the design's and as many samples cost more."""
    return max(2, 8 * DESIGN // max(size, DESIGN))


def coverage(size, px, py):
    """How much of pixel (px, py) of the `size` picture the tile covers, and
    how much of that the "V": counts out of samples_per_pixel(size) squared."""
    n = samples_per_pixel(size)
    scale = DESIGN / size
    tile = mark = 0
    for sy in range(n):
        for sx in range(n):
            x = (px + (sx + 0.5) / n) * scale
            y = (py + (sy + 0.5) / n) * scale
            if in_tile(x, y):
                tile += 1
                if in_polygon(x, y, V_MARK):
                    mark += 1
    return tile, mark, n * n


def render(size, pixel):
    """Returns `size` rows, top row first, of pixel(base, tile, mark, n): the
    gradient's colour at that row and the pixel's coverage."""
    rows = []
    for py in range(size):
        base = mix(TOP, BOTTOM, py / (size - 1))
        rows.append([pixel(base, *coverage(size, px, py)) for px in range(size)])
    return rows


def render_classic(size):
    """Returns `size` rows of pixels, top row first: an RGB tuple or None
    where the icon is transparent. Edge pixels can only be opaque or not."""
    def pixel(base, tile, mark, n):
        if tile * 2 < n:
            return None
        return mix(mix(base, MARK, mark / tile), EDGE, 1 - tile / n)
    return render(size, pixel)


def render_alpha(size):
    """Returns `size` rows of (red, green, blue, alpha), top row first: the
    tile's coverage is the alpha, so its edges need no grey."""
    def pixel(base, tile, mark, n):
        if tile == 0:
            return (0, 0, 0, 0)
        return mix(base, MARK, mark / tile) + (round(255 * tile / n),)
    return render(size, pixel)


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


def mask_rows(size, transparent):
    """The AND mask, bottom row first: a set bit where the pixel is
    transparent, each row padded to 32 bits."""
    stride = (size + 31) // 32 * 4
    mask = bytearray()
    for y in reversed(range(size)):
        bits = 0
        for x in range(size):
            if transparent(x, y):
                bits |= 1 << (stride * 8 - 1 - x)
        mask += bits.to_bytes(stride, "big")
    return mask


def classic_image(rows):
    size = len(rows)
    rows, colours = quantise(rows)
    index = {c: i + 1 for i, c in enumerate(colours)}
    palette = [(0, 0, 0)] + colours + [(0, 0, 0)] * (255 - len(colours))

    xor = bytearray()
    for row in reversed(rows):  # a DIB is stored bottom row first
        xor += bytes(0 if c is None else index[c] for c in row)
        xor += bytes(-size % 4)
    mask = mask_rows(size, lambda x, y: rows[y][x] is None)

    image_size = len(xor) + len(mask)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0,
                         image_size, 0, 0, 256, 0)
    colour_table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + colour_table + xor + mask


def alpha_image(rows):
    size = len(rows)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask = mask_rows(size, lambda x, y: rows[y][x][3] == 0)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def png_image(rows):
    """RGBA, 8 bits a channel, each row filtered the way that leaves the
    smallest sum (the usual heuristic), then deflated."""
    size = len(rows)
    raw = [bytes(v for pixel in row for v in pixel) for row in rows]
    stride = size * 4
    filtered = bytearray()
    previous = bytes(stride)
    for line in raw:
        candidates = []
        for kind in range(5):
            out = bytearray(stride)
            for i in range(stride):
                left = line[i - 4] if i >= 4 else 0
                up = previous[i]
                corner = previous[i - 4] if i >= 4 else 0
                if kind == 0:
                    predicted = 0
                elif kind == 1:
                    predicted = left
                elif kind == 2:
                    predicted = up
                elif kind == 3:
                    predicted = (left + up) // 2
                else:
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    predicted = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                out[i] = (line[i] - predicted) & 0xFF
            candidates.append((sum(v if v < 128 else 256 - v for v in out), kind, out))
        _, kind, out = min(candidates)
        filtered += bytes((kind,)) + out
        previous = line

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(filtered), 9)) + chunk(b"IEND", b""))


def ico_bytes():
    images = []
    for size in sorted(CLASSIC + ALPHA + PNG):
        if size in CLASSIC:
            images.append((size, 8, classic_image(render_classic(size))))
        elif size in PNG:
            images.append((size, 32, png_image(render_alpha(size))))
        else:
            images.append((size, 32, alpha_image(render_alpha(size))))

    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, bits, image in images:
        side = size % 256  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, bits, len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(image for _, _, image in images)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "MainIcon.ico")
    with open(out, "wb") as f:
        f.write(ico_bytes())


if __name__ == "__main__":
    main()
