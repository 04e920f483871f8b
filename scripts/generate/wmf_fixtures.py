#!/usr/bin/env python3
"""Writes the WMF fixtures of the metafile tests (tests/data/metafile).

wmf-y-up.wmf: a placeable WMF of 100 x 100 units at 96 to the inch whose window has its
y axis up (SETWINDOWORG 0, 0; SETWINDOWEXT 100, -100): a red rectangle from (10, -10)
to (90, -90) and, near the top of the picture, a blue triangle (20, -20), (50, -20),
(20, -40). It is also a seed of the metafile converter's fuzz corpus
(tests/data/fuzz/metafile/seed-y-up-wmf.bin: the options byte 0, then the file).

seed-symbol-text-wmf.bin (fuzz corpus only): text in Webdings, Wingdings, Wingdings 2
and Symbol (charset 2), placed whole with TEXTOUT and character by character with
EXTTEXTOUT, so that the symbol tables' road is replayed.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "tests", "data", "metafile")
FUZZ = os.path.join(HERE, "..", "..", "tests", "data", "fuzz", "metafile")


def record(function, *params):
    """A WMF record: its size in 16-bit words, the function and 16-bit parameters."""
    return struct.pack("<IH", 3 + len(params), function) + b"".join(struct.pack("<h", p) for p in params)


def placeable(left, top, right, bottom, inch):
    head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, left, top, right, bottom, inch, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", head):
        checksum ^= word
    return head + struct.pack("<H", checksum)


def wmf(records, objects):
    body = b"".join(records) + record(0x0000)
    words = (18 + len(body)) // 2
    longest = max(len(r) for r in records) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, objects, longest, 0)
    return header + body


def y_up():
    brush = lambda color: struct.pack("<IH", 7, 0x02FC) + struct.pack("<HIH", 0, color, 0)
    records = [
        record(0x020B, 0, 0),  # SETWINDOWORG y, x
        record(0x020C, -100, 100),  # SETWINDOWEXT y, x
        brush(0x000000FF),  # CREATEBRUSHINDIRECT solid red (0x00BBGGRR)
        record(0x012D, 0),  # SELECTOBJECT 0
        record(0x041B, -90, 90, -10, 10),  # RECTANGLE bottom, right, top, left
        record(0x01F0, 0),  # DELETEOBJECT 0
        brush(0x00FF0000),  # CREATEBRUSHINDIRECT solid blue
        record(0x012D, 0),
        record(0x0324, 3, 20, -20, 50, -20, 20, -40),  # POLYGON count, x, y ...
    ]
    return placeable(0, -100, 100, 0, 96) + wmf(records, 1)


def raw(function, data):
    """A WMF record of raw parameter bytes, padded to a whole word."""
    data = data + b"\0" * (len(data) % 2)
    return struct.pack("<IH", 3 + len(data) // 2, function) + data


def font(face, height):
    logfont = struct.pack("<5h8B", height, 0, 0, 0, 400, 0, 0, 0, 2, 0, 0, 0, 0)
    return raw(0x02FB, logfont + face.encode("ascii").ljust(32, b"\0"))


def symbol_text():
    records = [record(0x020B, 0, 0), record(0x020C, 100, 200)]
    for slot, face in enumerate(["Webdings", "Wingdings", "Wingdings 2", "Symbol"]):
        text = b"n!\xFC a"
        y = 10 + 20 * slot
        records += [font(face, -16), record(0x012D, slot)]
        records.append(raw(0x0521, struct.pack("<h", len(text)) + text + b"\0" * (len(text) % 2) + struct.pack("<hh", y, 0)))
        dx = struct.pack("<%dh" % len(text), *([8] * len(text)))
        records.append(raw(0x0A32, struct.pack("<hhhH", y, 100, len(text), 0) + text + b"\0" * (len(text) % 2) + dx))
    return wmf(records, 4)


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "wmf-y-up.wmf"), "wb") as f:
        f.write(y_up())
    with open(os.path.join(FUZZ, "seed-y-up-wmf.bin"), "wb") as f:
        f.write(b"\x00" + y_up())
    with open(os.path.join(FUZZ, "seed-symbol-text-wmf.bin"), "wb") as f:
        f.write(b"\x00" + symbol_text())


if __name__ == "__main__":
    main()
