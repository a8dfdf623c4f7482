#!/usr/bin/env python3
"""Checks the golden outputs under tests/data/golden against a second, independent reading
of their pictures: pixels read one by one from the BMP bytes, coordinates computed in exact
decimal arithmetic. The RS-274-D goldens are rebuilt record by record; the RS-274X ones are
read back, their header compared with the attributes the options ask for and their regions
painted at every pixel centre, statement after statement with its polarity, which must give
the picture (mirrored and negative as asked). The rows are those of tests/data/golden/cases.txt,
which the C++ end-to-end test reads too; a row that must not match must fail here as well.
CTest runs it (check_goldens); run it by hand after regenerating the goldens, before
committing them:

    python3 tests/cli/check_goldens.py

It knows only the plain uncompressed one-bit BMP with a 40-byte or longer header, which is
all the golden pictures are.
"""

import hashlib
import os
import struct
import sys
import uuid
from decimal import Decimal

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
GOLDEN = os.path.join(ROOT, "tests", "data", "golden")

# The options of the golden rows, as plotwick-convert reads them: those that take a value, and
# the switches.
VALUED = {"-a": "aperture", "-p": "pitch", "--format": "format", "--layer": "layer",
          "--side": "side", "--copper-layers": "copper_layers", "--set": "set",
          "--origin": "origin"}
SWITCHES = {"--x2": ("x2", True), "--negative": ("negative", True), "--mirror": ("mirror", True),
            "--no-mirror": ("mirror", False)}


def options_of(words):
    """The options a row types, as a dict; raises ValueError for one this checker does not know."""
    options = {}
    words = list(words)
    while words:
        word = words.pop(0)
        if word in VALUED and words:
            options[VALUED[word]] = words.pop(0)
        elif word in SWITCHES:
            key, value = SWITCHES[word]
            options[key] = value
        else:
            raise ValueError("an option this checker does not know: " + word)
    if "aperture" in options:
        options["aperture"] = int(options["aperture"])
    if "origin" in options:
        # Millimetres with at most six decimals, exactly into nanometres.
        options["origin"] = tuple(int(Decimal(v) * 1000000) for v in options["origin"].split(","))
    return options


def golden_rows():
    """The rows of tests/data/golden/cases.txt, the table convert_end_to_end_test.cpp reads:
    (name, picture path, golden, must match, options)."""
    rows = []
    for line in open(os.path.join(GOLDEN, "cases.txt"), encoding="utf-8"):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if len(words) < 4 or words[3] not in ("match", "differs"):
            raise ValueError("an unreadable row: " + line.strip())
        name, path, golden, match = words[:4]
        rows.append((name, os.path.join(ROOT, path), golden, match == "match", options_of(words[4:])))
    return rows


# The namespace of Plotwick's sets among name-based UUIDs.
SET_NAMESPACE = uuid.UUID("46d57744-105f-487a-a385-06d1a8da6b09")

APERTURE_NOTE = (
    "G04 The aperture below is never drawn with: it is defined for readers that take a file "
    "without an aperture definition for RS-274-D*"
)


def picture(path):
    """The picture as rows of booleans, top row first, True for a dark pixel."""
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

    return [[is_dark(x, y) for x in range(width)] for y in range(height)]


def program(path, aperture, pitch_digits):
    rows = picture(path)
    height = len(rows)
    width = len(rows[0]) if rows else 0

    def is_dark(x, y):
        return rows[y][x]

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


def x_header(name, width, height, options):
    """The records before the regions, as the options ask for them."""
    pitch = Decimal("0." + options.get("pitch", "254")).normalize()
    layer = options.get("layer", "legend")
    side = "Bot" if options.get("side") == "bottom" else "Top"
    function = {
        "legend": "Legend," + side,
        "copper": "Copper,L1,Top" if side == "Top" else "Copper,L%s,Bot" % options.get("copper_layers", "2"),
        "soldermask": "Soldermask," + side,
        "other": "Other,Artwork " + side,
    }[layer]
    half = int(Decimal("0." + options.get("pitch", "254")) * 1000000 / 2)  # nanometres
    corner = options.get("origin", (half, 3 * half))
    same = "TF.SameCoordinates"
    if "set" in options:
        set_name = "%s\n%d\n%d" % (options["set"], corner[0], corner[1])
        same += "," + str(uuid.uuid3(SET_NAMESPACE, set_name))
    attributes = [
        "TF.GenerationSoftware,Plotwick,plotwick-convert,0.0.0-golden",
        "TF.CreationDate,2026-01-01T00:00:00+00:00",
        "TF.FileFunction," + function,
        "TF.FilePolarity," + ("Negative" if layer == "soldermask" else "Positive"),
        same,
    ]
    x2 = options.get("x2", False)
    records = ["G04 Plotwick, from %s, %d x %d pixels, pitch %s mm*" % (name, width, height, pitch)]
    records += [("%" + a + "*%") if x2 else ("G04 #@! " + a + "*") for a in attributes]
    aperture = options.get("aperture", 10)
    records += ["%FSLAX66Y66*%", "%MOMM*%", APERTURE_NOTE]
    records += ["%%ADD%dC,%s*%%" % (aperture, pitch), "D%d*" % aperture, "G01*"]
    if layer == "copper":
        records.append(("%TA.AperFunction,NonConductor*%") if x2 else "G04 #@! TA.AperFunction,NonConductor*")
    return records


def x_problems(path, golden, options):
    """What is wrong with an RS-274X golden, or an empty list."""
    rows = picture(path)
    height = len(rows)
    width = len(rows[0]) if rows else 0
    if options.get("mirror", options.get("side") == "bottom"):
        rows = [row[::-1] for row in rows]
    if options.get("negative"):
        rows = [[not d for d in row] for row in rows]
    text = open(os.path.join(GOLDEN, golden), "rb").read().decode("ascii")
    if not text.endswith("\r\n") or "\n" in text.replace("\r\n", ""):
        return ["records not ended by CR LF"]
    records = text.split("\r\n")[:-1]
    header = x_header(os.path.basename(path), width, height, options)
    if records[: len(header)] != header:
        return ["the header differs"]
    if records[-1] != "M02*":
        return ["the last record is not M02*"]
    md5 = records[-2]
    prefix = "%TF.MD5," if options.get("x2", False) else "G04 #@! TF.MD5,"
    signed = text[: text.rindex(md5 + "\r\n")].replace("\r", "").replace("\n", "")
    if md5 != prefix + hashlib.md5(signed.encode("ascii")).hexdigest() + ("*%" if prefix[0] == "%" else "*"):
        return ["the .MD5 record is not the signature of what comes before it"]
    records = records[:-2] + records[-1:]
    half = Decimal("0." + options.get("pitch", "254")) * 1000000 / 2  # nanometres
    # A frame placed with --origin: every coordinate moved from where the pixels put it.
    corner = options.get("origin", (half, 3 * half))
    shift = {"X": Decimal(corner[0]) - half, "Y": Decimal(corner[1]) - 3 * half}

    # Each statement's contours as lists of (x, y) in half pitches.
    statements = []
    polarity = None
    x = y = None
    for record in records[len(header) : -1]:
        if record in ("%LPD*%", "%LPC*%"):
            polarity = record == "%LPD*%"
        elif record == "G36*":
            statements.append((polarity, []))
        elif record == "G37*":
            pass
        else:
            body, operation = record[:-4], record[-4:]
            given = {}
            while body:
                axis, body = body[0], body[1:]
                digits = ""
                while body and (body[0].isdigit() or (body[0] == "-" and not digits)):
                    digits, body = digits + body[0], body[1:]
                given[axis] = (Decimal(digits) - shift[axis]) / half
            x, y = given.get("X", x), given.get("Y", y)
            if operation == "D02*":
                statements[-1][1].append([(x, y)])
            elif operation == "D01*" and len(given) == 1:
                statements[-1][1][-1].append((x, y))
            else:
                return ["an unexpected record " + record]
    painted = [[False] * width for _ in range(height)]
    for dark, contours in statements:
        for contour in contours:
            if contour[0] != contour[-1]:
                return ["a contour not closed on its start"]
            for row in range(height):
                centre = 2 * (height - 1 - row) + 4  # row's centre in half pitches
                crossings = sorted(
                    a[0]
                    for a, b in zip(contour, contour[1:])
                    if a[0] == b[0] and min(a[1], b[1]) < centre < max(a[1], b[1])
                )
                for left, right in zip(crossings[::2], crossings[1::2]):
                    for col in range(width):
                        if left < 2 * col + 2 < right:
                            painted[row][col] = dark
    return [] if painted == rows else ["the regions do not paint the picture"]


def main():
    failed = 0
    for name, path, golden, must_match, options in golden_rows():
        if options.get("format", "d") == "x":
            problems = x_problems(path, golden, options)
        else:
            written = program(path, options.get("aperture", 10), options.get("pitch", "254"))
            problems = [] if written == open(os.path.join(GOLDEN, golden), "rb").read() else ["the records differ"]
        if must_match:
            ok = not problems
            print(("same     " if ok else "DIFFERS  ") + golden + "".join("  " + p for p in problems))
        else:
            # A row that must not match proves that this reading can fail.
            ok = bool(problems)
            print(("differs  " if ok else "SAME     ") + golden + " with " + name)
        failed += not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
