"""Seeds of the XLSB fuzz corpus, replayed by the tests.

tests/data/fuzz/xlsb: record streams for fuzz/XlsbFuzz.cpp, which hands the same bytes
to the workbook, style, shared-string and worksheet builders: a workbook's sheet list,
a style part (fonts, formats, fills, borders, xfs), shared strings with runs (one inside
a surrogate pair, one with a run count past its record), worksheet records of every cell
kind with rows, columns, a dimension and merges, and hostile streams (a string count of
0x7FFFFFFF, a record size past the part, a header cut off, rows past the grid).
"""
import os
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "tests", "data", "fuzz", "xlsb")


def record(rtype, body=b""):
    out = bytes([rtype]) if rtype < 128 else bytes([(rtype & 0x7F) | 0x80, rtype >> 7])
    size = len(body)
    while True:
        b = size & 0x7F
        size >>= 7
        out += bytes([b | (0x80 if size else 0)])
        if not size:
            return out + body


def wide(text):
    data = text.encode("utf-16-le")
    return struct.pack("<I", len(data) // 2) + data


def color(ctype, index=0, tint=0, argb=0):
    return struct.pack("<BBhBBBB", ctype << 1 | 1, index, tint, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255,
                       argb >> 24)


def font(twips, grbit, bls, name, col):
    return record(43, struct.pack("<HHHHBBBB", twips, grbit, bls, 0, 1, 2, 1, 0) + col + b"\0" + wide(name))


def xf(fmt, fnt, fill, border, align, atr):
    return record(47, struct.pack("<HHHHHHHH", 0, fmt, fnt, fill, border, 0, align, atr))


def row(rw, flags=0, twips=300):
    return record(0, struct.pack("<IIHHBI", rw, 0, twips, flags, 0, 0))


def cell(rtype, col, tail, style=0):
    return record(rtype, struct.pack("<II", col, style) + tail)


WORKBOOK = (record(131) + record(156, struct.pack("<II", 0, 1) + wide("rId1") + wide("First")) +
            record(156, struct.pack("<II", 0, 2) + wide("rId2") + wide("Second & <third>")) + record(132))

STYLES = (font(220, 0x0A, 700, "Arial", color(3, 1, -8000)) + font(200, 0, 400, "Ti\"mes", color(2, 0, 0, 0xFFFF0000)) +
          record(44, struct.pack("<H", 164) + wide("0.00%")) +
          record(45, struct.pack("<I", 1) + color(2, 0, 0, 0xFF00FF00) + color(1, 64) + b"\0" * 48) +
          record(46, b"\0" + (b"\x01\0" + color(2, 0, 0, 0xFF0000FF)) + (b"\x0e\0" + color(0)) * 4) +
          xf(0, 0, 0, 0, 0, 0x11) + record(617, struct.pack("<I", 3)) + xf(0, 0, 0, 0, 0, 0) +
          xf(164, 1, 1, 1, 2 | 1 << 3 | 0x40, 0) + xf(10, 5, 9, 9, 7 | 7 << 3, 0) + record(626) + xf(0, 0, 0, 0, 0, 0))

STRINGS = (record(159, struct.pack("<II", 4, 4)) + record(19, b"\0" + wide("plain & text")) +
           record(19, b"\x01" + wide("abcdef") + struct.pack("<IHHHH", 2, 0, 0, 3, 1)) +
           record(19, b"\x01" + wide("a\U0001F600b") + struct.pack("<IHHHH", 99, 0, 0, 2, 1)) +
           record(19, b"\x01" + wide("z")))

SHEET = (record(485, struct.pack("<IHHH", 0, 8, 300, 0)) + record(148, struct.pack("<IIII", 0, 5, 0, 6)) +
         record(60, struct.pack("<IIIIH", 0, 1, 256 * 12, 0, 0)) + record(60, struct.pack("<IIIIH", 3, 3, 0, 0, 1)) +
         row(0) + cell(2, 0, struct.pack("<I", 0xFFFFFFFE)) + cell(2, 1, struct.pack("<I", 12345 << 2 | 3)) +
         cell(5, 2, struct.pack("<d", 0.5), 2) + cell(3, 3, b"\x07") + cell(4, 4, b"\x01") + cell(6, 5, wide("st")) +
         cell(7, 6, struct.pack("<I", 1)) + cell(7, 7, struct.pack("<I", 99)) + row(1, 0x1000) +
         cell(9, 0, struct.pack("<dH", 42.0, 0)) + cell(62, 1, b"\0" + wide("rich")) + row(2, 0x4000) +
         cell(1, 0x7FFFFFFF, b"") + cell(11, 0, b"\x2a") + record(176, struct.pack("<IIII", 0, 1, 0, 2)) +
         record(176, struct.pack("<IIII", 2, 0xFFFFFFF0, 3, 3)))

SEEDS = {
    "workbook": WORKBOOK,
    "styles": STYLES,
    "strings": STRINGS,
    "sheet": SHEET,
    "everything": WORKBOOK + STYLES + STRINGS + SHEET,
    "huge-string-count": row(0) + record(6, struct.pack("<III", 0, 0, 0x7FFFFFFF) + b"abcdef"),
    "record-past-part": row(0) + record(6, struct.pack("<II", 0, 0) + wide("abc"))[:9],
    "header-cut": STRINGS + b"\x9c",
    "rows-past-grid": row(1048576) + cell(6, 0, wide("far")) + row(0xFFFFFFFF) + cell(5, 0, struct.pack("<d", 1)) +
                      row(3) + cell(6, 16384, wide("col")) + record(176, struct.pack("<IIII", 0, 1048575, 0, 16383)),
}


def main():
    if os.path.isdir(OUT):
        shutil.rmtree(OUT)
    os.makedirs(OUT)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
