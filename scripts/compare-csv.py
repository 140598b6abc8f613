#!/usr/bin/env python3
"""Compares two CSV files of shoalrun's rows cell by cell.

    compare-csv.py EXPECTED ACTUAL [--rel 1e-12]

The two must have the same header, the same number of rows and the same
number of cells in each. A cell that reads as a finite number in both files
must agree to the relative tolerance (the C libraries' logarithms, powers and
exponentials may differ in the last bit from one system to another, and the
shortest digits that give a double back then differ), or else both be zero
on the scale of the column, that is within the tolerance of its largest
magnitude: a component that is zero but for rounding (a rate times the
cosine of a right angle) is noise there, not a number with digits of its own.
Every other cell (a status, a message, a warning, nan, inf, an empty cell)
must be the same text.
Prints each difference (up to a limit) with its line and column, and a
summary line; ends with status 0 when they agree, 1 when not, 2 when a file
cannot be read.
"""
import argparse
import csv
import math
import sys

SHOWN = 20


def read_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def as_finite(text):
    try:
        value = float(text)
    except ValueError:
        return None
    return value if math.isfinite(value) else None


def compare(expected, actual, rel):
    """The differences, as (line, column name, expected, actual, why)."""
    problems = []
    if not expected or not actual:
        if expected != actual:
            problems.append((1, "", "header" if expected else "nothing",
                             "header" if actual else "nothing", "one file is empty"))
        return problems, 0, 0.0
    header = expected[0]
    if actual[0] != header:
        problems.append((1, "", ",".join(header), ",".join(actual[0]), "other header"))
        return problems, 0, 0.0
    if len(expected) != len(actual):
        problems.append((0, "", f"{len(expected) - 1} rows", f"{len(actual) - 1} rows",
                         "other number of rows"))
    # The largest magnitude of each column, over both files.
    scales = [0.0] * len(header)
    for row in expected[1:] + actual[1:]:
        for k, text in enumerate(row[:len(header)]):
            value = as_finite(text)
            if value is not None:
                scales[k] = max(scales[k], abs(value))
    near = 0
    worst = 0.0
    for number, (want_row, got_row) in enumerate(zip(expected[1:], actual[1:]), start=2):
        if len(want_row) != len(got_row):
            problems.append((number, "", f"{len(want_row)} cells", f"{len(got_row)} cells",
                             "other number of cells"))
            continue
        for column, scale, want, got in zip(header, scales, want_row, got_row):
            if want == got:
                continue
            a, b = as_finite(want), as_finite(got)
            if a is None or b is None:
                problems.append((number, column, want, got, "other text"))
                continue
            # (0 and -0 are one number here.)
            difference = 0.0 if a == b else abs(a - b) / max(abs(a), abs(b))
            if difference <= rel:
                near += 1
                worst = max(worst, difference)
            elif max(abs(a), abs(b)) <= rel * scale:
                near += 1
            else:
                problems.append((number, column, want, got,
                                 f"relative difference {difference:.3g}"))
    return problems, near, worst


def main():
    parser = argparse.ArgumentParser(description="Compares two CSV files of shoalrun's rows.")
    parser.add_argument("expected")
    parser.add_argument("actual")
    parser.add_argument("--rel", type=float, default=1e-12,
                        help="relative tolerance of numeric cells (default 1e-12)")
    args = parser.parse_args()
    try:
        expected = read_rows(args.expected)
        actual = read_rows(args.actual)
    except (OSError, UnicodeDecodeError, csv.Error) as e:
        print(f"compare-csv: {e}", file=sys.stderr)
        return 2
    problems, near, worst = compare(expected, actual, args.rel)
    for line, column, want, got, why in problems[:SHOWN]:
        where = (f"line {line}" if line else "the rows") + (f", column {column}" if column else "")
        print(f"  {args.actual}, {where}: {got!r}, expected {want!r} ({why})")
    if len(problems) > SHOWN:
        print(f"  ... and {len(problems) - SHOWN} more")
    rows = max(len(expected) - 1, 0)
    verdict = "differ" if problems else "agree"
    digits = (f"{near} numbers agreeing to {args.rel:g} but not the same digits "
              f"(largest relative difference {worst:.3g})" if near else "every number the same digits")
    print(f"compare-csv: {rows} rows {verdict}: {len(problems)} differences; {digits}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
