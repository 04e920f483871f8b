#!/usr/bin/env python3
"""Writes small Word files by hand ([MS-DOC]: FIB, piece table, property pages, style
sheet, list tables, section table) into tests/data/office/word/real/, each showing one
trait of real files that the end-to-end tests (tests/tarnel/xVykDocRealFilesTest.cpp)
check through the PDF's text and pixels:

  pages-off.doc       paragraph and character pages written for FCs 7 bytes past the
                      piece's own, so that their runs end inside words (as
                      document_Bug48075.doc's are written for other FCs than its pieces')
  word6-margins.doc   a Word 6 file whose section sets 1-inch and 2-inch margins
  normal-justified.doc  justification and a left indent in the Normal style only
  shading.doc         a paragraph shaded with a 20% black pattern over white
  heading-numbers.doc outline-numbered headings (Heading 1 and 2 on a list)
  list-indents.doc    list items indented by sprmPDxaLeft alone, as other programs write
  checkboxes.doc      a checked and an unchecked check box form field

Rerun after changing it; the outputs are committed.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compound_file import compound_file  # noqa: E402
from word_doc_fuzz_corpus import ffn, fib, lstf, lvl, std97, stsh97  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "office", "word", "real")

TEXT_AT = 0x800
LONG = ("This paragraph runs over several lines of the page so that its lines show how they "
        "are set: each line but the last fills the measure when the paragraph is justified, "
        "and every line starts at the paragraph's indent. ")


def sprm(code, operand):
    return struct.pack("<H", code) + operand


def w(code, value):
    return sprm(code, struct.pack("<h", value))


def b(code, value):
    return sprm(code, bytes([value]))


def papx_bytes(istd, sprms):
    """A PAPX of a property page: cb (or 0 and cb'), istd and the sprms."""
    body = struct.pack("<H", istd) + sprms
    if len(body) % 2:
        return bytes([(len(body) + 1) // 2]) + body
    return bytes([0, len(body) // 2]) + body


def pages(runs, make_page, per_page):
    """Property pages of at most per_page runs each: [(first FC, last FC + 1, page bytes)]."""
    out = []
    for k in range(0, len(runs), per_page):
        chunk = runs[k:k + per_page]
        out.append((chunk[0][0], chunk[-1][1], make_page(chunk)))
    return out


def papx_page(chunk):
    page = bytearray(512)
    crun = len(chunk)
    page[511] = crun
    for i, (start, _, _) in enumerate(chunk):
        struct.pack_into("<I", page, 4 * i, start)
    struct.pack_into("<I", page, 4 * crun, chunk[-1][1])
    free = 510
    for j, (_, _, raw) in enumerate(chunk):
        free = (free - len(raw)) & ~1
        assert free > 4 * (crun + 1) + 13 * crun, "a page of paragraphs holds too much"
        page[free:free + len(raw)] = raw
        page[4 * (crun + 1) + 13 * j] = free // 2
    return bytes(page)


def chpx_page(chunk):
    page = bytearray(512)
    crun = len(chunk)
    page[511] = crun
    for i, (start, _, _) in enumerate(chunk):
        struct.pack_into("<I", page, 4 * i, start)
    struct.pack_into("<I", page, 4 * crun, chunk[-1][1])
    free = 510
    for k, (_, _, grpprl) in enumerate(chunk):
        if not grpprl:
            continue
        free = (free - 1 - len(grpprl)) & ~1
        assert free > 4 * (crun + 1) + crun, "a page of runs holds too much"
        page[free] = len(grpprl)
        page[free + 1:free + 1 + len(grpprl)] = grpprl
        page[4 * (crun + 1) + k] = free // 2
    return bytes(page)


def plc_bte(spans, first_pn):
    fcs = [s[0] for s in spans] + [spans[-1][1]]
    return b"".join(struct.pack("<I", fc) for fc in fcs) + b"".join(
        struct.pack("<I", first_pn + i) for i in range(len(spans)))


def sepx(sprms):
    return struct.pack("<H", len(sprms)) + sprms


# US Letter with 1-inch margins.
LETTER = (w(0xB01F, 12240) + w(0xB020, 15840) + w(0xB021, 1440) + w(0xB022, 1440) + w(0x9023, 1440) +
          w(0x9024, 1440))


def doc97(paras, styles=(), lists=b"", overrides=b"", runs=(), shift=0, data=None, section=LETTER):
    """A Word 97 file: paras are (text ending in a paragraph mark, istd, paragraph sprms),
    as one 8-bit piece at 0x800; runs are (first character, character after the last,
    character sprms); styles are std97 entries; shift moves the FCs of every property
    page past the text's own."""
    text = "".join(p[0] for p in paras).encode("cp1252")
    para_runs, at = [], 0
    for t, istd, sprms in paras:
        para_runs.append((TEXT_AT + at + shift, TEXT_AT + at + len(t) + shift, papx_bytes(istd, sprms)))
        at += len(t)
    char_runs = [(TEXT_AT + a + shift, TEXT_AT + e + shift, g) for a, e, g in runs] or \
        [(TEXT_AT + shift, TEXT_AT + len(text) + shift, b"")]
    text_pages = (len(text) + 511) // 512
    pap = pages(para_runs, papx_page, 8)
    chp = pages(char_runs, chpx_page, 16)
    first_pap = TEXT_AT // 512 + text_pages
    first_chp = first_pap + len(pap)
    word = bytearray(fib(rglw={3: len(text)}, pairs={}).ljust(TEXT_AT, b"\0"))
    word += text.ljust(512 * text_pages, b"\0")
    for _, _, page in pap + chp:
        word += page
    sepx_at = len(word)
    word += sepx(section)
    table = bytearray(16)
    pairs = {}

    def put(pair, raw):
        pairs[pair] = (len(table), len(raw))
        table.extend(raw)

    n = 1
    put(33, b"\x02" + struct.pack("<I", 4 * (n + 1) + 8 * n) + struct.pack("<II", 0, len(text)) +
        struct.pack("<HIH", 0, 0x40000000 | (TEXT_AT * 2), 0))
    put(12, plc_bte(chp, first_chp))
    put(13, plc_bte(pap, first_pap))
    put(6, struct.pack("<II", 0, len(text)) + struct.pack("<HIHI", 0, sepx_at, 0, 0))
    put(15, struct.pack("<HH", 1, 0) + ffn("Times New Roman", 0x16))
    if styles:
        put(1, stsh97(list(styles)))
    if lists:
        put(73, lists)
    if overrides:
        put(74, overrides)
    head = fib(rglw={3: len(text)}, pairs=pairs)
    word[:len(head)] = head
    streams = [("WordDocument", bytes(word)), ("1Table", bytes(table))]
    if data is not None:
        streams.append(("Data", data))
    return compound_file(streams)


def normal(papx=b"", chpx=b""):
    """The Normal style (istd 0, sti 0) with 12-point text and the given properties."""
    return std97(0, 1, 0x0FFF, "Normal", [struct.pack("<H", 0) + papx, w(0x4A43, 24) + chpx])


def heading(istd, papx):
    return std97(istd, 1, 0, "heading %d" % istd, [struct.pack("<H", istd) + papx, b(0x0835, 1)])


def pages_off():
    paras = [("Whole words begin the text here.\r", 0, b""),
             ("The second paragraph keeps its words together.\r", 0, b""),
             ("The last paragraph ends the document.\r", 0, b"")]
    # Bold and 20 points on runs that would cut words if they were applied.
    runs = [(0, 9, b(0x0835, 1)), (9, 40, w(0x4A43, 40)), (40, 118, b"")]
    return doc97(paras, styles=[normal()], runs=runs, shift=7)


def normal_justified():
    long = LONG * 3
    return doc97([(long + "\r", 0, b""), ("A short last paragraph.\r", 0, b"")],
                 styles=[normal(b(0x2403, 3) + b(0x2461, 3) + w(0x840F, 1440) + w(0x845E, 1440))])


def shading():
    # A Shd of black over white with the 20% pattern (ipat 4).
    shd = struct.pack("<IIH", 0x000000, 0xFFFFFF, 4)
    return doc97([("Plain text before the shaded paragraph.\r", 0, b""),
                  ("SHADED HEADING TEXT\r", 0, sprm(0xC64D, bytes([10]) + shd)),
                  ("Plain text after it.\r", 0, b"")], styles=[normal()])


def one_list(levels):
    """One nine-level list (lsid 1) with LVL entries levels[i] (text, nfc, papx), and one
    override of it."""
    lst = struct.pack("<H", 1) + lstf(1, False)
    for text, nfc, papx in levels:
        lst += lvl(1, nfc, text, papx)
    lfo = struct.pack("<I", 1) + struct.pack("<I", 1) + bytes(8) + bytes([0, 0, 0, 0]) + bytes(4)
    return lst, lfo


def heading_numbers():
    # Level 0 "%1." and level 1 "%1.%2.", each hung by 0.3 inch (432 twips).
    hang = w(0x840F, 432) + w(0x8460, -432) + w(0x845E, 432)
    levels = [("\x00.", 0, hang), ("\x00.\x01.", 0, hang)] + [("\x02.", 0, b"")] * 7
    lst, lfo = one_list(levels)
    on_list = lambda level: w(0x460B, 1) + b(0x260A, level)  # noqa: E731
    styles = [normal(), heading(1, b(0x2640, 0) + on_list(0)), heading(2, b(0x2640, 1) + on_list(1))]
    paras = [("Introduction\r", 1, b""), ("Body text of the introduction.\r", 0, b""),
             ("Scope\r", 2, b""), ("Body text of the scope.\r", 0, b""),
             ("Terms\r", 2, b""), ("Method\r", 1, b"")]
    return doc97(paras, styles=styles, lists=lst, overrides=lfo)


def list_indents():
    # The list's levels indent 0.5 inch a level in the older form; the items set their
    # own indents with sprmPDxaLeft alone, 1 inch and 2 inches.
    levels = [("\x00.", 0, w(0x840F, 720 * (i + 1)) + w(0x8460, -360)) for i in range(9)]
    lst, lfo = one_list(levels)
    item = lambda level, left: w(0x460B, 1) + b(0x260A, level) + w(0x845E, left) + w(0x8460, -360)  # noqa: E731
    paras = [("Parent item\r", 0, item(0, 1440)), ("Nested item\r", 0, item(1, 2880)),
             ("Next parent item\r", 0, item(0, 1440))]
    return doc97(paras, styles=[normal()], lists=lst, overrides=lfo)


def ffdata(checked):
    """A field's data in the Data stream: its length and header size, then FFData for a
    check box (iType 1, iRes 1 checked or 0), hps 20, the name "Check1", wDef 0."""
    name = "Check1"
    ff = struct.pack("<IHHH", 0xFFFFFFFF, 1 | (1 if checked else 0) << 2, 0, 20)
    ff += struct.pack("<H", len(name)) + name.encode("utf-16-le") + b"\0\0" + struct.pack("<H", 0)
    ff += b"\0\0\0\0" * 5  # the format, help, status, entry and exit texts, all empty
    head = struct.pack("<IH", 0x44 + len(ff), 0x44).ljust(0x44, b"\0")
    return head + ff


def checkboxes():
    text = "Yes \x13 FORMCHECKBOX \x01\x15 No \x13 FORMCHECKBOX \x01\x15 done.\r"
    first = text.index("\x01")
    second = text.index("\x01", first + 1)
    data = ffdata(True)
    at_second = len(data)
    data += ffdata(False)
    field = lambda at: b(0x0806, 1) + sprm(0x6A03, struct.pack("<I", at)) + b(0x0855, 1)  # noqa: E731
    runs = [(0, first, b""), (first, first + 1, field(0)), (first + 1, second, b""),
            (second, second + 1, field(at_second)), (second + 1, len(text), b"")]
    return doc97([(text, 0, b"")], styles=[normal()], runs=runs, data=data)


def word6_margins():
    """A Word 6 file (nfib 101): its text at 0x400 as one piece, a style sheet without
    styles, and a section of US Letter with margins of 1 inch at the left and the top,
    2 inches at the right and 1.5 at the bottom, in Word 6 codes."""
    text = (LONG * 4 + "\r").encode("cp1252")
    wd = bytearray(0x400)
    struct.pack_into("<HHHH", wd, 0, 0xA5DC, 101, 0, 1033)
    struct.pack_into("<II", wd, 0x18, 0x400, 0x400 + len(text))
    struct.pack_into("<I", wd, 0x34, len(text))
    wd += text
    # sprmSXaPage 164, sprmSYaPage 165, sprmSDxaLeft 166, sprmSDxaRight 167,
    # sprmSDyaTop 168, sprmSDyaBottom 169: a code byte and two operand bytes each.
    sprms = b"".join(struct.pack("<Bh", code, v) for code, v in
                     ((164, 12240), (165, 15840), (166, 1440), (167, 2880), (168, 1440), (169, 2160)))
    sepx_at = len(wd)
    wd += sepx(sprms)
    plc_at = len(wd)
    wd += struct.pack("<II", 0, len(text)) + struct.pack("<HIHI", 0, sepx_at, 0, 0)
    struct.pack_into("<II", wd, 0x88, plc_at, 4 * 2 + 12)
    return compound_file([("WordDocument", bytes(wd))])


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in (("pages-off.doc", pages_off), ("word6-margins.doc", word6_margins),
                       ("normal-justified.doc", normal_justified), ("shading.doc", shading),
                       ("heading-numbers.doc", heading_numbers), ("list-indents.doc", list_indents),
                       ("checkboxes.doc", checkboxes)):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
