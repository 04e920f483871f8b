#!/usr/bin/env python3
"""Writes the seeds of the Word property translators' fuzz corpus
(tests/data/fuzz/word-sprms, read by fuzz/WordSprmFuzzEntry.h): byte 0 the flags (Word
6/95 form, header, footer, even page, AllFrames, table cell, list level, tabs), byte 1
the length of the table's grpprl, then the table's and the paragraph's grpprls
([MS-DOC] 2.6 sprms). Each seed aims at one translator's paths: every paragraph and
character sprm of the translators' tables, both tab models, header, footer and
even-page frames, floating-table facts with borders, padding and shading, character
styles that apply each other, and cut-off operands. Rerun after changing it; the
outputs are committed.
"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "word-sprms")

HEADER, FOOTER, EVEN, ALL_FRAMES, CELL, LIST_LEVEL, TABS = 2, 4, 8, 16, 32, 64, 128


def sprm(code, operand=b""):
    """A sprm with its operand; variable-size codes (spra 6) get their length byte."""
    spra = code >> 13
    if code == 0xD608:  # sprmTDefTable: a 16-bit size that counts itself less one
        return struct.pack("<HH", code, len(operand) + 1) + operand
    if spra == 6 and code != 0xC615:
        operand = bytes([len(operand)]) + operand
    return struct.pack("<H", code) + operand


def b(code, v):
    return sprm(code, bytes([v & 0xFF]))


def w(code, v):
    return sprm(code, struct.pack("<h", v))


def tabs_papx(deleted, added):
    out = bytes([len(deleted)]) + b"".join(struct.pack("<h", d) for d in deleted)
    out += bytes([len(added)]) + b"".join(struct.pack("<h", p) for p, _ in added) + bytes(k for _, k in added)
    return sprm(0xC60D, out)


def chg_tabs(deleted, added):
    out = bytes([len(deleted)]) + b"".join(struct.pack("<h", d) for d, _ in deleted)
    out += b"".join(struct.pack("<h", t) for _, t in deleted)
    out += bytes([len(added)]) + b"".join(struct.pack("<h", p) for p, _ in added) + bytes(k for _, k in added)
    return struct.pack("<HB", 0xC615, len(out)) + out


def pc(vert, horz):
    return vert << 4 | horz << 6


def seed(flags, table=b"", para=b""):
    assert len(table) < 256
    return bytes([flags, len(table)]) + table + para


def main():
    shd = bytes([0, 0, 0, 0xFF, 0x10, 0x20, 0x30, 0, 0, 0])
    paragraph = b"".join([
        b(0x2403, 1), b(0x2461, 3), b(0x2405, 0x81), b(0x2407, 1), b(0x2416, 1), b(0x2431, 1), b(0x2434, 0),
        b(0x2441, 1), b(0x2441, 0), sprm(0x6412, struct.pack("<hH", 360, 1)), sprm(0x6412, struct.pack("<hH", -300, 0)),
        sprm(0x6424, bytes([8, 1, 6, 4])), sprm(0x6425, bytes([0xFF] * 4)), sprm(0x6426, bytes([4, 3, 0, 0x25])),
        sprm(0x6427, bytes([2, 9, 2, 0])), w(0x840E, -150), w(0x840F, 720), w(0x8411, -360), w(0x8460, -360),
        w(0xA413, -120), w(0xA414, 240), sprm(0xC64D, shd),
    ])
    character = b"".join([
        b(0x0800, 1), b(0x0802, 1), b(0x0835, 0x81), b(0x0836, 0), b(0x0837, 1), b(0x0839, 0x81), b(0x083A, 1),
        b(0x083B, 0x81), b(0x083C, 0x81), b(0x0854, 1), b(0x0858, 1), b(0x085A, 1), b(0x2A0C, 7), b(0x2A3E, 1),
        b(0x2A42, 6), b(0x2A48, 1), b(0x2A53, 1), w(0x4A30, 0), w(0x4A30, 2), w(0x4A43, 21), w(0x4A4F, 1),
        sprm(0x6865, bytes([4, 1, 6, 0x20])), sprm(0x6870, bytes([1, 2, 3, 0])), sprm(0x6877, bytes([0, 0, 0, 0xFF])),
        w(0x8840, 40), sprm(0xCA71, shd), sprm(0xCA72, bytes([0x10, 0x20, 0x30, 0, 12, 1, 0x20, 0])),
    ])
    symbol = sprm(0x6A09, bytes([1, 0, 0x41, 0xF0])) + w(0x4A4F, 0)
    borders = b"".join(bytes([8, 1, 1, 0]) for _ in range(4)) + bytes([4, 1, 6, 0, 1, 7, 0, 0])
    table = b"".join([
        sprm(0xD608, bytes([2]) + struct.pack("<hhh", 300, 1500, 3000) + bytes(40)), b(0x3403, 1), w(0x560B, 1),
        w(0x9407, -300), sprm(0xD605, borders), w(0x9602, 108), sprm(0xD634, bytes([0, 0, 15, 3, 100, 0])),
        sprm(0xD632, bytes([0, 2, 2, 3, 0x40, 0x9C])), w(0x5400, 2), w(0x9601, -50), b(0x360D, pc(2, 0)),
        w(0x940E, 300), w(0x940F, -300), w(0x9410, 180), w(0x941E, 90),
        sprm(0xD609, struct.pack("<HHH", 6 | 2 << 5, 1 | 31 << 5, 0)), sprm(0xD612, shd + shd[:6]),
    ])
    frame = b(0x261B, pc(1, 2)) + w(0x8418, -4) + w(0x8419, 1440)
    reaching = b(0x261B, pc(1, 2)) + b(0x2423, 1) + w(0x442B, 1500) + w(0x8419, 720) + w(0x8418, 1440) + w(0x841A, 3000)
    seeds = {
        "paragraph": seed(0, b"", paragraph),
        "paragraph-cell": seed(CELL, b"", paragraph + tabs_papx([], [(540, 3)])),
        "paragraph-list-level": seed(LIST_LEVEL, b"", paragraph + chg_tabs([], [(720, 0)])),
        "tabs": seed(TABS, b"", w(0x840F, 720) + w(0x8460, -360) + b(0x2441, 1) + w(0x840E, 360)
                     + tabs_papx([], [(720, 0), (1440, 1), (2160, 2), (3000, 0), (1444, 3), (600, 4), (-300, 0)])
                     + chg_tabs([(1440, 20)], [(1460, 2)])),
        "character": seed(0, b"", character),
        "character-symbol": seed(0, character, symbol + character),
        "header-frame": seed(HEADER, b"", frame),
        "header-frame-reaching": seed(HEADER, b"", reaching),
        "even-page-frame": seed(HEADER | EVEN, b"", w(0x8418, -16) + w(0x8418, -12)),
        "footer-frame": seed(HEADER | FOOTER, b"", b(0x261B, pc(2, 0)) + w(0x8419, 300) + w(0x8418, 150)),
        "body-frames": seed(ALL_FRAMES, b"", b(0x261B, pc(2, 0)) + w(0x8419, 240) + w(0x841A, 1500)),
        "floating-table": seed(0, table, b(0x261B, pc(0, 0)) + w(0x8418, 3000) + w(0x8419, 3000)),
        # Operands the bytes cut off, a tab operand whose counts lie, a Word 6/95 list.
        "cut-operands": seed(TABS, sprm(0xD605, borders)[:-5], sprm(0xC60D, bytes([200, 1, 2, 250, 7]))
                             + struct.pack("<H", 0xCA72) + bytes([3])),
        "word6": seed(1, bytes([5, 1, 85, 1, 86, 0x81]), bytes([5, 2, 68, 0, 1, 85, 0x81, 99, 20, 1])),
    }
    os.makedirs(OUT, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
