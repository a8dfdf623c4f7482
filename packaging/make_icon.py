#!/usr/bin/env python3
"""Draws Plotwick's icon: a green board carrying a pixel-built "P" and a ringed pad, both in
copper. Writes plotwick.svg (the scalable icon) and plotwick-48.png and plotwick-256.png from
the same shapes, with the Python standard library alone, so the same bytes come out on every
machine:

    python3 packaging/make_icon.py
"""
import os
import struct
import zlib

SIZE = 64  # the drawing's own units; the SVG's view box
BOARD = "#1f6b3a"
COPPER = "#e0a63a"

# The board: a square with rounded corners.
BOARD_BOX = (4, 4, 60, 60)
BOARD_RADIUS = 9
# The "P", five dots wide and seven high, each dot a 5-unit square on a 6-unit grid.
GLYPH = [
    "####.",
    "#...#",
    "#...#",
    "####.",
    "#....",
    "#....",
    "#....",
]
GLYPH_ORIGIN = (11, 11)
DOT_STEP = 6
DOT_SIZE = 5
# The pad: a copper ring with the board showing through its hole.
PAD_CENTRE = (45, 45)
PAD_OUTER = 9
PAD_HOLE = 3.5


def dots():
    for row, line in enumerate(GLYPH):
        for col, mark in enumerate(line):
            if mark == "#":
                x = GLYPH_ORIGIN[0] + col * DOT_STEP
                y = GLYPH_ORIGIN[1] + row * DOT_STEP
                yield (x, y, x + DOT_SIZE, y + DOT_SIZE)


def svg():
    x0, y0, x1, y1 = BOARD_BOX
    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
        % (SIZE, SIZE, SIZE, SIZE),
        '<rect x="%d" y="%d" width="%d" height="%d" rx="%d" fill="%s"/>'
        % (x0, y0, x1 - x0, y1 - y0, BOARD_RADIUS, BOARD),
    ]
    for (a, b, c, d) in dots():
        parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>'
                     % (a, b, c - a, d - b, COPPER))
    cx, cy = PAD_CENTRE
    parts.append('<circle cx="%d" cy="%d" r="%g" fill="%s"/>' % (cx, cy, PAD_OUTER, COPPER))
    parts.append('<circle cx="%d" cy="%d" r="%g" fill="%s"/>' % (cx, cy, PAD_HOLE, BOARD))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def inside_board(x, y):
    x0, y0, x1, y1 = BOARD_BOX
    if not (x0 <= x < x1 and y0 <= y < y1):
        return False
    # Distance from the nearest corner's centre, only in the corner squares.
    cx = min(max(x, x0 + BOARD_RADIUS), x1 - BOARD_RADIUS)
    cy = min(max(y, y0 + BOARD_RADIUS), y1 - BOARD_RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= BOARD_RADIUS ** 2


def paint(x, y):
    """The colour at (x, y) in drawing units, or None outside the board."""
    if not inside_board(x, y):
        return None
    cx, cy = PAD_CENTRE
    r2 = (x - cx) ** 2 + (y - cy) ** 2
    if PAD_HOLE ** 2 < r2 <= PAD_OUTER ** 2:
        return colour(COPPER)
    for (a, b, c, d) in dots():
        if a <= x < c and b <= y < d:
            return colour(COPPER)
    return colour(BOARD)


def png(pixels):
    """An RGBA PNG of pixels x pixels, each pixel the mean of 4 x 4 samples."""
    samples = 4
    rows = []
    for py in range(pixels):
        row = bytearray([0])  # filter type: none
        for px in range(pixels):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * SIZE / pixels
                    y = (py + (sy + 0.5) / samples) * SIZE / pixels
                    c = paint(x, y)
                    if c:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            n = samples * samples
            row += bytes([r // a if a else 0, g // a if a else 0, b // a if a else 0,
                          255 * a // n])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", pixels, pixels, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "plotwick.svg"), "w") as f:
        f.write(svg())
    for pixels in (48, 256):
        with open(os.path.join(here, "plotwick-%d.png" % pixels), "wb") as f:
            f.write(png(pixels))


if __name__ == "__main__":
    main()
