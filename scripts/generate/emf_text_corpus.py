#!/usr/bin/env python3
"""Writes the text seeds of the PDF writer's EMF replay fuzz corpus
(tests/data/fuzz/emfreplay/text-*.bin): small metafiles whose fonts and text records
([MS-EMF] 2.3.7.8, 2.3.5.8) carry hostile counts, offsets, advances, heights and
alignments. Rerun after changing it; the outputs are committed."""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "fuzz", "emfreplay")


def record(kind, body):
    return struct.pack("<II", kind, 8 + len(body)) + body


def header(records):
    body = struct.pack("<4i", 0, 0, 599, 399) + struct.pack("<4i", 0, 0, 0, 0)
    body += struct.pack("<I", 0x464D4520) + struct.pack("<I", 0x10000)
    body += struct.pack("<IIHHIII", 0, records, 16, 0, 0, 0, 0) + struct.pack("<4i", 960, 960, 254, 254)
    return record(1, body)


def font(slot, height, escapement=0, underline=0, strike=0, face="Arial"):
    name = face.encode("utf-16-le")[:62].ljust(64, b"\0")
    lf = struct.pack("<5i8B", height, 0, escapement, escapement, 400, 0, underline, strike, 0, 0, 0, 0, 0) + name
    return record(82, struct.pack("<I", slot) + lf) + record(37, struct.pack("<I", slot))


def text(x, y, chars, units, options=0, rect=(0, 0, 0, 0), dx=None, off_string=None, off_dx=None, kind=84,
         bounds=(0, 0, 0, 0)):
    string = b"".join(struct.pack("<H", u) for u in units) if kind == 84 else bytes(units)
    string = string.ljust((len(string) + 3) // 4 * 4, b"\0")
    base = 8 + 16 + 12 + 40
    advances = b"".join(struct.pack("<i", a) for a in (dx or []))
    if off_string is None:
        off_string = base
    if off_dx is None:
        off_dx = base + len(string) if dx is not None else 0
    body = struct.pack("<4i", *bounds) + struct.pack("<Iff", 1, 1.0, 1.0)
    body += struct.pack("<iiIII", x, y, chars, off_string, options) + struct.pack("<4i", *rect) + struct.pack("<I", off_dx)
    return record(kind, body + string + advances)


def metafile(parts):
    eof = struct.pack("<IIIII", 14, 20, 0, 16, 20)
    records = b"".join(parts)
    head = header(len(parts) + 2)
    total = len(head) + len(records) + len(eof)
    head = head[:48] + struct.pack("<I", total) + head[52:]
    return head + records + eof


def main():
    abc = [ord(c) for c in "a b c"]
    seeds = {
        "text-plain": [font(1, -16), text(10, 20, 5, abc, dx=[10] * 5)],
        "text-count-past-record": [font(1, -16), text(10, 20, 0x7FFFFFFF, abc, dx=[10] * 5)],
        "text-string-past-record": [font(1, -16), text(10, 20, 5, abc, off_string=0xFFFFFFF0)],
        "text-dx-past-record": [font(1, -16), text(10, 20, 5, abc, dx=[10] * 5, off_dx=0xFFFFFFF0)],
        "text-pdy-short-dx": [font(1, -16), text(10, 20, 5, abc, options=0x2000, dx=[10] * 5)],
        "text-huge-dx": [font(1, -16), text(10, 20, 5, abc, dx=[0x7FFFFFFF, -0x80000000, 0x7FFFFFFF, 1, 0])],
        "text-glyphs-huge-dx": [font(1, -16), text(10, 20, 3, [36, 0xFFFF, 0], options=0x10,
                                                    dx=[0x7FFFFFFF, 0x7FFFFFFF, -0x80000000])],
        "text-font-extremes": [font(1, -0x80000000, 0x7FFFFFFF, 1, 1), text(10, 20, 5, abc, dx=[10] * 5),
                               font(2, 0x7FFFFFFF, -0x80000000, 1, 1, "No Such Face"), text(10, 20, 5, abc)],
        "text-align-all": [font(1, 16, 450, 1, 1), record(22, struct.pack("<I", 0xFFFFFFFF)),
                           record(18, struct.pack("<I", 2)), text(-0x80000000, 0x7FFFFFFF, 5, abc, options=0x2,
                                                                 rect=(0x7FFFFFFF, -0x80000000, -1, 1),
                                                                 dx=[10] * 5)],
        "text-ansi": [font(1, -16), text(10, 20, 4, [0x63, 0x61, 0x66, 0xE9], kind=83, dx=[10] * 4)],
    }
    os.makedirs(OUT, exist_ok=True)
    for name, parts in seeds.items():
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(metafile(parts))


if __name__ == "__main__":
    main()
