#!/usr/bin/env python3
"""Expected coordinate texts for coordinate_text_test.cpp, by exact rational arithmetic.

Independent of the C++ code: every rounding step of the coordinate rule is done here on exact
fractions. The pitch "0.<text>" is rounded to a 64-bit mantissa, multiplied by n and rounded
to 64 bits again, stored as a double (53 bits), written to 18 significant digits (ties to
even), then rounded half-up at the third decimal and written in micrometres with at least
four digits.

Run it to print the table rows; paste them into the test only after checking them:
    python3 tests/conversion/coordinate_oracle.py
"""
from fractions import Fraction
import random
import sys


def round_to_bits(x, bits):
    """x > 0 rounded to nearest with a `bits`-bit mantissa, ties to even (normal range)."""
    e = x.numerator.bit_length() - x.denominator.bit_length() - bits
    while x / Fraction(2) ** e >= 2 ** bits:
        e += 1
    while x / Fraction(2) ** e < 2 ** (bits - 1):
        e -= 1
    scaled = x / Fraction(2) ** e
    q, r = divmod(scaled.numerator, scaled.denominator)
    twice = 2 * r
    if twice > scaled.denominator or (twice == scaled.denominator and q % 2 == 1):
        q += 1
    return Fraction(q) * Fraction(2) ** e


def to_18_digits(x):
    """x > 0 rounded to 18 significant decimal digits, ties to even."""
    k = len(str(x.numerator // x.denominator)) - 1 if x >= 1 else -1
    while x >= Fraction(10) ** (k + 1):
        k += 1
    while x < Fraction(10) ** k:
        k -= 1
    scaled = x / Fraction(10) ** (k - 17)
    q, r = divmod(scaled.numerator, scaled.denominator)
    twice = 2 * r
    if twice > scaled.denominator or (twice == scaled.denominator and q % 2 == 1):
        q += 1
    return Fraction(q) * Fraction(10) ** (k - 17)


def pitch_value(text):
    body = "0." + text.rstrip(" ")
    exponent = 0
    for mark in "Ee":
        if mark in body:
            body, exp_text = body.split(mark)
            exponent = int(exp_text)
    whole, frac = body.split(".")
    digits = int(whole + frac) if (whole + frac) else 0
    return Fraction(digits, 10 ** len(frac)) * Fraction(10) ** exponent


def coordinate(text, n, extended=True):
    """The coordinate text, or 'OUT OF RANGE'. extended=False reads the pitch as a double
    first, the wrong road, to find texts that tell the two apart."""
    pitch = pitch_value(text)
    if pitch == 0:
        return "0000"
    pitch = round_to_bits(pitch, 64 if extended else 53)
    product = round_to_bits(round_to_bits(pitch * n, 64), 53)
    if product >= Fraction(10) ** 18:
        return "OUT OF RANGE"
    written = to_18_digits(product)
    micrometres = written * 1000
    q, r = divmod(micrometres.numerator, micrometres.denominator)
    if 2 * r >= micrometres.denominator:
        q += 1
    return "%04d" % q


def row(name, text, n):
    return '    {"%s", "%s", %d, "%s"},' % (name, text, n, coordinate(text, n))


def main():
    rows = []
    fixed = [
        ("four digits", "0254", 2), ("four digits, large n", "0254", 2147483647),
        ("five digits", "12345", 7), ("six digits", "123456", 999999),
        ("a quarter micrometre", "00125", 1), ("exponent", "254E1", 3),
        ("exponent with plus", "5E+2", 3), ("exponent lower case", "0254e-1", 40),
        ("exponent only", "E1", 77), ("exponent with many digits", "3E-0000001", 10),
        ("trailing spaces", "254  ", 4000), ("plain text with a space", "5 ", 3),
        ("leading zero alone", "0", 9), ("long digit string", "0000000000123456789", 123456789),
        ("large but writable", "9E18", 1), ("largest n", "999E1", 2147483647),
    ]
    for name, text, n in fixed:
        rows.append(row(name, text, n))
    # Texts where reading the pitch as a double first would give another coordinate.
    rng = random.Random(20240229)
    found = 0
    while found < 12:
        width = rng.choice([4, 5, 6])
        text = "%0*d" % (width, rng.randrange(1, 10 ** width))
        n = rng.randrange(1, 100000)
        if coordinate(text, n) != coordinate(text, n, extended=False):
            rows.append(row("extended differs from double %d" % found, text, n))
            found += 1
    # Products whose double lies just below a half micrometre, yet whose 18-digit text
    # reaches the half and so rounds up: the two-step rounding at work.
    found = 0
    while found < 4:
        width = rng.choice([4, 5, 6])
        text = "%0*d" % (width, rng.randrange(1, 10 ** width))
        n = rng.randrange(1, 2000)
        product = round_to_bits(round_to_bits(round_to_bits(pitch_value(text), 64) * n, 64), 53)
        micrometres = product * 1000
        fraction = micrometres - micrometres.numerator // micrometres.denominator
        if fraction < Fraction(1, 2) and to_18_digits(product) * 1000 % 1 == Fraction(1, 2):
            rows.append(row("just below a half, written as one %d" % found, text, n))
            found += 1
    sys.stdout.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
