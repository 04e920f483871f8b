#!/usr/bin/env python3
"""Writes the seeds of the sheet-model fuzz corpus (tests/data/fuzz/sheet-model): operation
streams in the format fuzz/SheetModelFuzzEntry.h reads, one per shape of sheet the model
must hold: cells at the grid's corners and past them, merges over hidden rows, rows
hidden by default, drawings, column ranges, runs of hidden columns, long sheets with
trailing empty rows, rich text, heights and headers. Rerun after changing it; the
outputs are committed.
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "sheet-model")


def row(r):
    return r.to_bytes(3, "big")


def col(c):
    return c.to_bytes(2, "big")


def cell(r, c, text=b"", kind=0):
    return bytes([0]) + row(r) + col(c) + bytes([kind, len(text)]) + text


def merge(r, c, rows, cols):
    return bytes([1]) + row(r) + col(c) + bytes([rows - 1, cols - 1])


def hide_row(r):
    return bytes([2]) + row(r)


def hide_col(c):
    return bytes([3]) + col(c)


def width(c, px):
    return bytes([4]) + col(c) + bytes([px])


def height(r, px):
    return bytes([5]) + row(r) + px.to_bytes(2, "big")


def flags(rows_hidden=False, headers=False, index=0):
    return bytes([6, int(rows_hidden) | int(headers) << 1 | index << 2])


def drawing(r, c, cols, rows, markup):
    return bytes([7]) + row(r) + col(c) + cols.to_bytes(2, "big") + rows.to_bytes(2, "big") + bytes([markup])


def row_count(n):
    return bytes([8]) + row(n)


def col_range(first, last, xf, px, hidden):
    return bytes([9]) + col(first + 8) + col(last) + bytes([xf, px, int(hidden)])


def rich(r, c, markup):
    return bytes([10]) + row(r) + col(c) + bytes([markup])


def xf(r, c, value):
    return bytes([11]) + row(r) + col(c) + value.to_bytes(2, "big")


def row_record(r, value=0, has_xf=False, hidden=False):
    return bytes([12]) + row(r) + value.to_bytes(2, "big") + bytes([int(has_xf) | int(hidden) << 1])


def layer(markup, rows):
    return bytes([13, markup]) + row(rows)


def defaults(row_height, col_width):
    return bytes([14, row_height, col_width])


LIFT = bytes([15])

SEEDS = {
    "basic": cell(0, 0, b"Name") + cell(0, 1, b"12.5", 1) + cell(1, 0, b"<a&b>") + cell(1, 1, b"", 1),
    "far-corner": cell(1048575, 16383, b"corner") + cell(0, 0, b"a"),
    "past-the-grid": cell(1048576, 0, b"x") + cell(0, 16384, b"y") + cell(0xFFFFFF, 0xFFFF, b"z") + hide_row(1048576)
    + row_count(1048577) + row_count(1048576),
    "merge-lifted": merge(2, 1, 4, 3) + cell(2, 1, b"merged") + xf(4, 1, 9) + hide_row(2) + hide_row(3) + cell(6, 0, b"after")
    + LIFT,
    "merge-wholly-hidden": merge(1, 0, 2, 2) + cell(1, 0, b"kept") + hide_row(1) + hide_row(2) + cell(3, 0, b"x") + LIFT,
    "rows-hidden-by-default": flags(rows_hidden=True) + row_record(10, 3, True) + cell(10, 0, b"ten")
    + row_record(1000000) + cell(1000000, 2, b"million") + row_count(1048576),
    "drawings": defaults(20, 64) + cell(0, 0, b"chart") + drawing(1, 1, 2, 3, 0) + height(2, 40) + merge(4, 0, 1, 3)
    + drawing(4, 2, 1, 1, 1) + layer(5, 8),
    "column-ranges": cell(0, 40, b"wide") + b"".join(col_range(i, 40 - i, i, 10 + i, i % 3 == 0) for i in range(12))
    + hide_col(5) + width(6, 0),
    "long-sheet": b"".join(cell(r, 0, b"x") for r in range(20)) + cell(4999, 0, b" ") + layer(4, 100),
    "rich-heights-headers": flags(headers=True, index=3) + defaults(20, 50) + rich(0, 0, 2) + rich(1, 1, 3)
    + height(0, 12) + height(1, 33) + height(2, 0xFFFF) + cell(2, 0, b"tall", 4),
    "formats": flags(index=1) + xf(0, 0, 3) + merge(0, 0, 2, 3) + xf(0, 2, 5) + xf(1, 0, 7) + row_record(3, 21, True)
    + cell(3, 1, b"row format") + col_range(0, 2, 14, 30, False),
    "hidden-column-runs": cell(0, 0, b"first") + cell(0, 16383, b"last") + merge(1, 100, 1, 16) + cell(1, 100, b"in hiding")
    + drawing(1, 105, 3, 1, 0) + merge(2, 16370, 1, 14) + cell(2, 16370, b"reaches the last") + col_range(1, 16382, 2, 10, True),
    "hidden-run-lift": flags(rows_hidden=True) + merge(0, 0, 16, 1) + cell(0, 0, b"from the top") + row_record(15)
    + LIFT + LIFT,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
