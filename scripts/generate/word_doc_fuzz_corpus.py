#!/usr/bin/env python3
"""Writes the seeds of the Word reader's fuzz corpus (tests/data/fuzz/doc): Word 97
files written by hand ([MS-DOC] FIB, PlcBte and property pages) in compound files, each
aimed at one reader path: shared and repeated exceptions, a PAPX with a zero cb, the
"0Table" choice, sprmTDefTable and sprmPChgTabs sizes, an encrypted FIB, a Word 6/95
FIB, a Word 2 file, and tables that lie (page numbers outside the stream, a crun past
its page, an lcb past the stream, grpprl offsets at the page's end). Rerun after
changing it; the outputs are committed.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compound_file import compound_file  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "doc")


def fib(ident=0xA5EC, lid=1033, flags=0x0200, rglw=None, pairs=None, csw=14, cslw=22, npairs=93):
    rglw = rglw or {}
    pairs = pairs or {}
    out = struct.pack("<HHHHHH", ident, 0xC1, 0, lid, 0, flags) + bytes(20)
    out += struct.pack("<H", csw) + bytes(2 * csw)
    out += struct.pack("<H", cslw) + b"".join(struct.pack("<I", rglw.get(i, 0)) for i in range(cslw))
    out += struct.pack("<H", npairs)
    out += b"".join(struct.pack("<II", *pairs.get(i, (0, 0))) for i in range(npairs))
    return out


def chpx_page(fcs, offsets, grpprls):
    page = bytearray(512)
    crun = len(offsets)
    page[511] = crun
    for i, fc in enumerate(fcs):
        struct.pack_into("<I", page, 4 * i, fc)
    for k, off in enumerate(offsets):
        page[4 * (crun + 1) + k] = off
    for off, g in grpprls.items():
        page[2 * off] = len(g)
        page[2 * off + 1:2 * off + 1 + len(g)] = g
    return bytes(page)


def papx_page(fcs, offsets, papx):
    page = bytearray(512)
    crun = len(offsets)
    page[511] = crun
    for i, fc in enumerate(fcs):
        struct.pack_into("<I", page, 4 * i, fc)
    for k, off in enumerate(offsets):
        page[4 * (crun + 1) + 13 * k] = off
    for off, raw in papx.items():
        page[2 * off:2 * off + len(raw)] = raw
    return bytes(page)


def bte(pages):
    n = len(pages)
    return b"".join(struct.pack("<I", 0x800 + 16 * i) for i in range(n + 1)) + b"".join(
        struct.pack("<I", p) for p in pages)


def word97(pages, chp_pages=(), pap_pages=(), table_name="1Table", flags=0x0200, extra_pairs=None,
           table_prefix=b"", lcb_chp=None):
    """A Word 97 file: pages {pn: bytes} in the WordDocument stream, the PLCs in the table stream."""
    table = bytearray(table_prefix.ljust(16, b"\0"))
    pairs = dict(extra_pairs or {})
    if chp_pages:
        plc = bte(chp_pages)
        pairs[12] = (len(table), lcb_chp if lcb_chp is not None else len(plc))
        table += plc
    if pap_pages:
        plc = bte(pap_pages)
        pairs[13] = (len(table), len(plc))
        table += plc
    word = bytearray(fib(flags=flags, rglw={3: 64}, pairs=pairs).ljust(1024, b"\0"))
    for pn, page in pages.items():
        if len(word) < (pn + 1) * 512:
            word += bytes((pn + 1) * 512 - len(word))
        word[pn * 512:(pn + 1) * 512] = page
    return compound_file([("WordDocument", bytes(word)), (table_name, bytes(table))])


BOLD = bytes([0x35, 0x08, 0x01])
DELETED = bytes([0x00, 0x08, 0x81])
IN_TABLE = bytes([3, 7, 0, 0x16, 0x24, 0x01, 0])
ZERO_CB = bytes([0, 3, 9, 0, 0x17, 0x24, 0x01, 0])
TDEF = bytes([0x08, 0xD6, 0x10, 0x01]) + bytes(40)
CHGTABS = bytes([0x15, 0xC6, 0xFF, 1, 0x10, 0, 0x20, 0, 2, 1, 0, 2, 0, 7, 7])


def seeds():
    yield "runs", word97({3: chpx_page([0x800, 0x810, 0x820, 0x830], [0xF0, 0, 0xF0], {0xF0: BOLD}),
                          4: chpx_page([0x830, 0x840, 0x850], [0xF0, 0xE0], {0xF0: BOLD, 0xE0: DELETED}),
                          5: papx_page([0x800, 0x810, 0x820], [0xE0, 0xD0], {0xE0: IN_TABLE, 0xD0: ZERO_CB})},
                         chp_pages=[3, 4], pap_pages=[5])
    yield "zero-table", word97({3: chpx_page([0x800, 0x810], [0xF0], {0xF0: BOLD})}, chp_pages=[3],
                               table_name="0Table", flags=0)
    yield "table-sprms", word97({3: chpx_page([0x800, 0x810, 0x820], [0x80, 0xC0], {0x80: TDEF, 0xC0: CHGTABS})},
                                chp_pages=[3])
    yield "lying-pages", word97({3: chpx_page([0x800, 0x810], [0xFE], {})}, chp_pages=[3, 0x3FFFFF, 77],
                                pap_pages=[1000])
    yield "lcb-past-stream", word97({3: chpx_page([0x800, 0x810], [0xF0], {0xF0: BOLD})}, chp_pages=[3],
                                    lcb_chp=0x7FFFFFF0)
    big = bytearray(chpx_page([0x800, 0x810], [0xF0], {0xF0: BOLD}))
    big[511] = 200
    yield "crun-past-page", word97({3: bytes(big)}, chp_pages=[3])
    dop = bytearray(84)
    dop[0] = 1
    dop[6] = 0x20
    struct.pack_into("<H", dop, 10, 720)
    yield "dop", word97({}, extra_pairs={31: (16, 84)}, table_prefix=bytes(16) + bytes(dop))
    yield "encrypted", compound_file([("WordDocument", fib(flags=0x0300).ljust(1024, b"\0"))])
    word95 = bytearray(1024)
    struct.pack_into("<HH", word95, 0, 0xA5DC, 0x65)
    yield "word95", compound_file([("WordDocument", bytes(word95))])
    word2 = bytearray(0x80)
    struct.pack_into("<H", word2, 0, 0xA5DB)
    struct.pack_into("<II", word2, 24, 0x80, 0x88)
    yield "word2", bytes(word2) + b"A\rB\xadC<&>"
    yield "word2-reversed", bytes(word2[:24]) + struct.pack("<II", 0x90, 0x20) + bytes(0x80 - 32) + b"xyz"
    yield "no-word-stream", compound_file([("Other", bytes(100))])


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
