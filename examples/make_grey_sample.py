#!/usr/bin/env python3
"""Draws examples/plotwick-shades.png: a grey picture for the one-bit reductions, 200 x 100
pixels of 8-bit grey. A shaded ball, lit from the top left, beside a ringed pad with soft
edges, above a ramp from black to white along the bottom. Written with the Python standard
library alone (zlib for the PNG's data), so that the same bytes come out on every machine.

Run from the repository:  python3 examples/make_grey_sample.py
"""

import math
import os
import struct
import zlib

WIDTH, HEIGHT = 200, 100
RAMP_TOP = 80


def clamp(v):
    return max(0, min(255, int(round(v))))


def grey_at(x, y):
    if y >= RAMP_TOP:
        return clamp(255 * x / (WIDTH - 1))
    # The ball: centre (50, 40), radius 34, darker away from the light at the top left.
    dx, dy = x - 50, y - 40
    r = math.hypot(dx, dy)
    if r <= 34:
        lit = math.hypot(x - 38, y - 28) / 60
        return clamp(30 + 200 * min(1.0, lit) ** 0.8)
    # The pad: a ring of radii 18 to 26 round (145, 40), its edges smoothed over two pixels.
    r = math.hypot(x - 145, y - 40)
    edge = min(r - 18, 26 - r)
    if edge >= 1:
        return 20
    if edge > -1:
        return clamp(20 + 235 * (1 - edge) / 2)
    return 255


def png_bytes():
    raw = bytearray()
    for y in range(HEIGHT):
        raw.append(0)  # no filter
        raw.extend(grey_at(x, y) for x in range(WIDTH))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "plotwick-shades.png"), "wb") as f:
        f.write(png_bytes())
