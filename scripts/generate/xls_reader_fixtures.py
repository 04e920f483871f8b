#!/usr/bin/env python3
"""Writes the hand-made BIFF8 workbooks of tests/data/office/xls that pin the XLS reader's
record handling on what real files hold ([MS-XLS] records written by hand into compound
files, as xls_fuzz_corpus.py does):

book-stream-biff8.xls: BIFF8 records in a stream named "BOOK" (not "Workbook"), a label
  and a sheet name that a BIFF5 reading starts with a stray option byte and cuts short.
macro-sheet.xls: a worksheet "Report" (a title, an id column) followed by an Excel 4.0
  macro sheet "Macro1" (BOF dt 0x0040, hidden in its BOUNDSHEET) whose cells sit at the
  same places; the macro sheet's cells must not reach the worksheet.
turned-text.xls: a sheet printing its grid lines (PRINTGRIDLINES) whose second row is
  120 px high and holds texts turned 90 degrees counterclockwise, 90 clockwise (trot
  180) and stacked (trot 255) in narrow columns, a plain text, and below them a
  15-digit number in a narrow column and the same number in a wide one.
scaled-rich-text.xls: a sheet printed at 50% (SETUP) whose cell A2, in a wide column and a
  row 40 px high, is a shared string with runs: "Welcome!" in the cell's 10 pt font, then a
  run in a 20 pt font, which at the scale is drawn at 10 pt, as the cell's format is at 5.

Run after changing it; the outputs are committed.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compound_file import compound_file  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "office", "xls")


def rec(rid, body=b""):
    return struct.pack("<HH", rid, len(body)) + body


def bof(dt):
    return rec(0x0809, struct.pack("<HHHHII", 0x0600, dt, 0x0DBB, 0x07CC, 0, 6))


EOF_ = rec(0x000A)


def font(weight=400, twips=200):
    return rec(0x0031, struct.pack("<HHHHHBBBB", twips, 0, 0x7FFF, weight, 0, 0, 0, 0, 0) + bytes([5, 0]) + b"Arial")


def xf(trot=0, align=0x20, style=False, wrap=False):
    """A BIFF8 XF: font 0, the General format, alignment byte (bottom), trot."""
    flags = 0xFFF5 if style else 0x0001
    align_byte = align | (0x08 if wrap else 0)
    return rec(0x00E0, struct.pack("<HHHBBBBIIH", 0, 0, flags, align_byte, trot, 0, 0 if style else 0xF8, 0, 0,
                                   0x20C0))


def boundsheet(pos, name, dt=0, hidden=0):
    raw = name.encode("latin-1")
    return rec(0x0085, struct.pack("<IBBBB", pos, hidden, dt, len(raw), 0) + raw)


def label(row, col, text, xf_index=15):
    raw = text.encode("latin-1")
    return rec(0x0204, struct.pack("<HHHHB", row, col, xf_index, len(raw), 0) + raw)


def number(row, col, value, xf_index=15):
    return rec(0x0203, struct.pack("<HHHd", row, col, xf_index, value))


def colinfo(first, last, width_chars):
    return rec(0x007D, struct.pack("<HHHHHH", first, last, int(width_chars * 256), 15, 0, 0))


def row_rec(row, height_px, custom=True):
    flags = 0x0100 | (0x40 if custom else 0)
    return rec(0x0208, struct.pack("<HHHHHHHH", row, 0, 16, height_px * 15, 0, 0, flags, 15))


def workbook(xfs, sheets, fonts_after=b"", tail=b""):
    """Globals (fonts, then fonts_after, the XFs, BOUNDSHEETs with the positions of their
    substreams, tail), then each substream: sheets is a list of (name, dt, hidden,
    substream type, records)."""
    fonts = b"".join(font(700 if i == 1 else 400) for i in range(5)) + fonts_after
    style_xfs = b"".join(xf(style=True) for _ in range(15))
    head_fixed = bof(0x0005) + rec(0x0042, struct.pack("<H", 1200)) + fonts + style_xfs + xf() + xfs
    bounds_size = sum(4 + 8 + len(s[0]) for s in sheets)
    pos = len(head_fixed) + bounds_size + len(tail) + len(EOF_)
    bounds, bodies = b"", b""
    for name, dt, hidden, bof_type, records in sheets:
        bounds += boundsheet(pos + len(bodies), name, dt, hidden)
        bodies += bof(bof_type) + records + EOF_
    return head_fixed + bounds + tail + EOF_ + bodies


def book_stream():
    body = colinfo(0, 0, 40) + label(0, 0, "301. Exposures by Counterparty") + label(1, 0, "Counterparty:") + \
        label(1, 1, "COMAC CAPITAL LLP")
    stream = workbook(b"", [("301. exposures by cpty", 0, 0, 0x0010, body)])
    return compound_file([("BOOK", stream)])


def macro_sheet():
    report = label(0, 0, "MyWB meeting 28-MAY-13") + label(1, 0, "Col1") + label(1, 1, "Col2") + \
        number(2, 0, 1241574) + number(2, 1, 20537)
    macro = label(0, 0, "Macro1") + label(1, 0, "Auto_Open") + number(2, 0, 0) + label(2, 1, "TRUE")
    stream = workbook(b"", [("Report", 0, 0, 0x0010, report), ("Macro1", 1, 1, 0x0040, macro)])
    return compound_file([("Workbook", stream)])


def turned_text():
    # XF 16: trot 90 (counterclockwise), 17: trot 180 (90 clockwise), 18: stacked, all
    # at the bottom and wrapping; 19 a plain one.
    xfs = xf(90, wrap=True) + xf(180, wrap=True) + xf(255) + xf()
    body = rec(0x002B, struct.pack("<H", 1)) + colinfo(0, 2, 3) + colinfo(3, 3, 20) + colinfo(4, 4, 8) + \
        colinfo(5, 5, 30) + row_rec(0, 17) + row_rec(1, 120) + \
        label(0, 0, "Turned") + label(1, 0, "Up ninety", 16) + label(1, 1, "Down ninety", 17) + \
        label(1, 2, "TALL", 18) + label(1, 3, "Plain text", 19) + \
        number(2, 4, 123456789012345) + number(2, 5, 123456789012345)
    stream = workbook(xfs, [("Turned", 0, 0, 0x0010, body)])
    return compound_file([("Workbook", stream)])


def scaled_rich_text():
    # Font 6 (the sixth FONT record: index 4 is never used) is 20 pt.
    text = b"Welcome!  A run at twice the cell's size"
    sst = rec(0x00FC, struct.pack("<IIHBH", 1, 1, len(text), 0x08, 1) + text + struct.pack("<HH", 8, 6))
    setup = rec(0x00A1, struct.pack("<HHHHHHHHddH", 9, 50, 1, 1, 1, 0x02, 600, 600, 0.5, 0.5, 1))
    body = setup + colinfo(0, 0, 60) + row_rec(1, 40) + label(0, 0, "Scaled") + \
        rec(0x00FD, struct.pack("<HHHI", 1, 0, 15, 0)) + label(2, 0, "Below the rich text")
    stream = workbook(b"", [("Scaled", 0, 0, 0x0010, body)], fonts_after=font(twips=400), tail=sst)
    return compound_file([("Workbook", stream)])


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in (("book-stream-biff8.xls", book_stream()), ("macro-sheet.xls", macro_sheet()),
                       ("turned-text.xls", turned_text()), ("scaled-rich-text.xls", scaled_rich_text())):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
