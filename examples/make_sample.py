#!/usr/bin/env python3
"""Draws examples/plotwick-logo.bmp: the word PLOTWICK in a 5 x 7 dot font, each dot a 3 x 3
block, beside a ringed pad, inside a frame. Written as a one-bit uncompressed BMP
(BITMAPINFOHEADER, bottom-up rows padded to 4 bytes, palette black then white), with the
Python standard library only, so that the same bytes come out on every machine.

Run from the repository:  python3 examples/make_sample.py
"""

import os
import struct

FONT = {  # 5 x 7, top row first
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
}
WORD = "PLOTWICK"
DOT = 3
WIDTH, HEIGHT = 195, 45


def draw():
    dark = [[False] * WIDTH for _ in range(HEIGHT)]
    # The frame, two pixels thick.
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if x < 2 or y < 2 or x >= WIDTH - 2 or y >= HEIGHT - 2:
                dark[y][x] = True
    # A ringed pad: a filled disc in a ring, like a through-hole land.
    cx, cy = 22, 22
    for y in range(HEIGHT):
        for x in range(WIDTH):
            d2 = (x - cx) ** 2 + (y - cy) ** 2
            if d2 <= 6 ** 2 or 11 ** 2 <= d2 <= 15 ** 2:
                dark[y][x] = True
    # The lettering.
    left, top = 44, 12
    for i, letter in enumerate(WORD):
        for row, line in enumerate(FONT[letter]):
            for col, c in enumerate(line):
                if c != "#":
                    continue
                for dy in range(DOT):
                    for dx in range(DOT):
                        dark[top + row * DOT + dy][left + i * 6 * DOT + col * DOT + dx] = True
    return dark


def bmp_bytes(dark):
    stride = (WIDTH + 31) // 32 * 4
    pixels = bytearray()
    for y in reversed(range(HEIGHT)):  # BMP rows are stored bottom-up
        row = bytearray(stride)
        for x in range(WIDTH):
            if not dark[y][x]:  # index 1 (white); dark pixels keep index 0 (black)
                row[x // 8] |= 0x80 >> (x % 8)
        pixels += row
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 1, 0, len(pixels), 2835, 2835, 2, 2)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + palette + bytes(pixels)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "plotwick-logo.bmp"), "wb") as f:
        f.write(bmp_bytes(draw()))
