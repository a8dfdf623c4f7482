#!/usr/bin/env python3
"""Checks the golden outputs under tests/data/golden against a second, independent reading
of their pictures: pixels read one by one from the BMP bytes, coordinates computed in exact
decimal arithmetic. Run it after regenerating the goldens, before committing them:

    python3 tests/cli/check_goldens.py

It knows only the plain uncompressed one-bit BMP with a 40-byte or longer header, which is
all the golden pictures are.
"""

import os
import struct
import sys
from decimal import Decimal

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SUITE = os.path.join(ROOT, "tests", "data", "bmpsuite", "g")
GOLDEN = os.path.join(ROOT, "tests", "data", "golden")
EXAMPLES = os.path.join(ROOT, "examples")

# picture, golden, aperture, pitch digits: the rows of convert_end_to_end_test.cpp that must
# match.
CASES = [
    (os.path.join(SUITE, "pal1.bmp"), "pal1.grb", 10, "254"),
    (os.path.join(SUITE, "pal1wb.bmp"), "pal1wb.grb", 10, "254"),
    (os.path.join(SUITE, "pal1bg.bmp"), "pal1bg.grb", 10, "254"),
    (os.path.join(SUITE, "pal1.bmp"), "pal1-a999-p05.grb", 999, "05"),
    (os.path.join(EXAMPLES, "plotwick-logo.bmp"), "plotwick-logo.grb", 10, "254"),
]


def program(path, aperture, pitch_digits):
    b = open(path, "rb").read()
    offset = struct.unpack_from("<I", b, 10)[0]
    header_size = struct.unpack_from("<I", b, 14)[0]
    width, height = struct.unpack_from("<ii", b, 18)
    palette = [b[14 + header_size + 4 * i : 14 + header_size + 4 * i + 3] for i in range(2)]
    dark = [colour != b"\xff\xff\xff" for colour in palette]
    top_down = height < 0
    height = abs(height)
    stride = (width + 31) // 32 * 4

    def is_dark(x, y):
        stored = y if top_down else height - 1 - y
        return dark[(b[offset + stored * stride + x // 8] >> (7 - x % 8)) & 1]

    pitch = Decimal("0." + pitch_digits)

    def coordinate(n):
        micrometres = int((pitch * n * 1000).quantize(Decimal(1)))
        return str(micrometres).rjust(4, "0")

    records = ["G71*G90*D%d*G01*" % aperture]
    last_row = -1
    for r in range(1, height + 1):
        start = -1
        for x in range(width + 1):
            d = x < width and is_dark(x, height - r)
            if start < 0 and d:
                start = x
            elif start >= 0 and not d:
                y_text = "Y" + coordinate(r + 1) if last_row != r else ""
                records.append("X" + coordinate(start + 1) + y_text + "D02*")
                records.append("X" + coordinate(x) + "D01*")
                last_row = r
                start = -1
    records.append("X0Y0D02M02*")
    return "".join(record + "\r\n" for record in records).encode("ascii")


def main():
    failed = 0
    for picture, golden, aperture, pitch in CASES:
        same = program(picture, aperture, pitch) == open(os.path.join(GOLDEN, golden), "rb").read()
        print(("same     " if same else "DIFFERS  ") + golden)
        failed += not same
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
