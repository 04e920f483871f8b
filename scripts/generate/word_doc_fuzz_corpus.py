#!/usr/bin/env python3
"""Writes the seeds of the Word reader's fuzz corpus (tests/data/fuzz/doc): Word 97
files written by hand ([MS-DOC] FIB, PlcBte and property pages) in compound files, each
aimed at one reader path: shared and repeated exceptions, a PAPX with a zero cb, the
"0Table" choice, sprmTDefTable and sprmPChgTabs sizes, an encrypted FIB, a Word 6/95
FIB, a Word 2 file, and tables that lie (page numbers outside the stream, a crun past
its page, an lcb past the stream, grpprl offsets at the page's end), and for the text:
a piece table that lies (a negative piece, a piece past the stream, pieces that all
claim the whole stream, an lcb past the CLX) and Word 6/95 files whose font table,
style sheet (with a basedOn loop) and runs choose the code pages; a Word 97 style sheet
with loops and lying lengths, list tables with huge counts; list paragraphs with levels
9 to 255, ilfo values past the overrides and deep nesting; and a few small files of the
corpus for the body conversion; and bodies with many sections, deep fields and a long
field instruction; font tables and footnote tables with lying counts and lengths;
header stories of many sections and PlcfHdd tables that lie; OfficeArt content with
nested groups, delayed blips past the stream and containers that lie; inline pictures
whose PICFs lie (lengths and offsets past the Data stream, huge goals and scales, no
Data stream). Rerun after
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
           table_prefix=b"", lcb_chp=None, ccp_text=64):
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
    word = bytearray(fib(flags=flags, rglw={3: ccp_text}, pairs=pairs).ljust(1024, b"\0"))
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


def clx(cps, fcs, lcb=None, prcs=()):
    out = b"".join(b"\x01" + struct.pack("<H", len(p)) + p for p in prcs)
    n = len(fcs)
    out += b"\x02" + struct.pack("<I", lcb if lcb is not None else 4 * (n + 1) + 8 * n)
    out += b"".join(struct.pack("<I", cp) for cp in cps)
    out += b"".join(struct.pack("<HIH", 0, fc, 0) for fc in fcs)
    return out


def word97_text(text_at, text, clx_bytes):
    """A Word 97 file with bytes at text_at of the WordDocument stream and the CLX in the table stream."""
    table = bytes(16) + clx_bytes
    word = bytearray(fib(rglw={3: len(text)}, pairs={33: (16, len(clx_bytes))}).ljust(1024, b"\0"))
    word += bytes(max(0, text_at + len(text) - len(word)))
    word[text_at:text_at + len(text)] = text
    return compound_file([("WordDocument", bytes(word)), ("1Table", table)])


def std95(kind, base, chpx):
    """A Word 6/95 STD: base of 10 bytes, the name "S", a PAPX UPX for a paragraph style, the CHPX UPX."""
    std = bytearray(10)
    struct.pack_into("<H", std, 2, kind | base << 4)
    std += bytes([1, ord("S"), 0, 0])
    if kind == 1:
        std += bytes([2, 0, 0, 0])
    return bytes(std) + struct.pack("<H", len(chpx)) + chpx


def stsh95(stds, default_ftc=0):
    out = bytearray(16)
    struct.pack_into("<HHH", out, 0, 14, len(stds), 10)
    struct.pack_into("<H", out, 14, default_ftc)
    for s in stds:
        out += struct.pack("<H", len(s)) + s
    return bytes(out)


def fonts95(charsets):
    out = b"".join(bytes([7, 0, 0x90, 0x01, c, 0, ord("F"), 0]) for c in charsets)
    return struct.pack("<H", len(out) + 2) + out


def word95_file(text, fonts=b"", stsh=b"", chpx=None, papx=None, nfib=104, lid=1033):
    """A Word 6/95 file: text at 0x400 as one piece, tables at 0x300 (fonts) and 0x600 (styles),
    a CHPX page at page 4 and a PAPX page at page 5."""
    w = bytearray(0x800)
    struct.pack_into("<HHHH", w, 0, 0xA5DC, nfib, 0, lid)
    struct.pack_into("<II", w, 0x18, 0x400, 0x400 + len(text))
    struct.pack_into("<I", w, 0x34, len(text))
    w[0x400:0x400 + len(text)] = text
    if fonts:
        struct.pack_into("<II", w, 0xD0, 0x300, len(fonts))
        w[0x300:0x300 + len(fonts)] = fonts
    if stsh:
        struct.pack_into("<II", w, 0x60, 0x600, len(stsh))
        w[0x600:0x600 + len(stsh)] = stsh
    if chpx:
        struct.pack_into("<HH", w, 0x18A, 4, 0)
        struct.pack_into("<H", w, 0x18E, 1)
        w += chpx
    if papx:
        w += bytes(max(0, 5 * 512 - len(w)))
        struct.pack_into("<H", w, 0x18C, 5)
        struct.pack_into("<H", w, 0x190, 1)
        w += papx
    return compound_file([("WordDocument", bytes(w))])


def papx95_page(fcs, istds):
    """Word 6/95 PAPX runs of 7-byte BX entries, run k's PAPX (cw 1, istd) at word offset 0x80 + 2k."""
    page = bytearray(512)
    crun = len(istds)
    page[511] = crun
    for i, fc in enumerate(fcs):
        struct.pack_into("<I", page, 4 * i, fc)
    for k, istd in enumerate(istds):
        off = 0x80 + 2 * k
        page[4 * (crun + 1) + 7 * k] = off
        page[2 * off] = 1
        struct.pack_into("<H", page, 2 * off + 1, istd)
    return bytes(page)


def std97(sti, stk, base, name, upxs):
    """A Word 97 STD: the 10-byte base, the name with its terminator, each UPX padded to even."""
    body = bytearray(10)
    struct.pack_into("<HHH", body, 0, sti, stk | base << 4, len(upxs))
    body += struct.pack("<H", len(name)) + name.encode("utf-16-le") + b"\0\0"
    for u in upxs:
        body += struct.pack("<H", len(u)) + u + (b"\0" if len(u) % 2 else b"")
    return struct.pack("<H", len(body)) + bytes(body)


def stsh97(stds):
    stshif = bytearray(18)
    struct.pack_into("<HH", stshif, 0, len(stds), 10)
    return struct.pack("<H", 18) + bytes(stshif) + b"".join(stds)


def lstf(lsid, simple):
    out = bytearray(28)
    struct.pack_into("<I", out, 0, lsid)
    out[26] = 1 if simple else 0
    return bytes(out)


def lvl(start, nfc, text, papx=b"", chpx=b""):
    out = bytearray(28)
    struct.pack_into("<I", out, 0, start)
    out[4] = nfc
    out[24] = len(chpx)
    out[25] = len(papx)
    return bytes(out) + papx + chpx + struct.pack("<H", len(text)) + text.encode("utf-16-le")


def styles_and_lists(stsh=b"", lst=b"", lcb_lst=None, lfo=b"", lcb_lfo=None, pap_pages=None):
    """A Word 97 file whose table stream holds a style sheet and list tables after 16 bytes."""
    table = bytearray(16)
    pairs = {}
    for pair, data, lcb in ((1, stsh, None), (73, lst, lcb_lst), (74, lfo, lcb_lfo)):
        if data:
            pairs[pair] = (len(table), lcb if lcb is not None else len(data))
            table += data
    pages = pap_pages or {}
    return word97(pages, pap_pages=list(pages), extra_pairs=pairs, table_prefix=bytes(table))


def papx_raw(istd, sprms):
    """A PAPX of a property page: cb (or 0 and cb'), istd and the sprms."""
    body = struct.pack("<H", istd) + sprms
    if len(body) % 2:
        return bytes([(len(body) + 1) // 2]) + body
    return bytes([0, len(body) // 2]) + body


def list_paragraphs(items):
    """Paragraphs "a" (one 8-bit piece at 0x800) numbered by (ilfo, ilvl) pairs, under one
    nine-level list whose level i counts placeholders 0..i, and one override of it."""
    text = b"".join(b"%c\r" % (97 + i % 26) for i in range(len(items)))
    assert len(text) <= 64
    text = text[:-1] + b"x" * (64 - len(text)) + b"\r"
    lst = struct.pack("<H", 1) + lstf(9, False) + b"".join(
        lvl(1, i % 5, "".join(chr(k) + "." for k in range(i + 1))) for i in range(9))
    lfo = struct.pack("<I", 1) + struct.pack("<I", 9) + bytes(12) + bytes(4)
    pieces = clx([0, len(text)], [0x40000000 | 0x1000])
    prefix = bytearray(16)
    pairs = {}
    for pair, data in ((73, lst), (74, lfo), (33, pieces)):
        pairs[pair] = (len(prefix), len(data))
        prefix += data
    fcs = [0x800 + 2 * i for i in range(len(items))] + [0x800 + len(text)]
    # Paragraphs of the same numbering share their PAPX, 6 words each from the page's end.
    distinct = sorted(set(items), key=items.index)
    at = {item: 0xF8 - 6 * k for k, item in enumerate(distinct)}
    raws = {at[(ilfo, ilvl)]: papx_raw(0, struct.pack("<HH", 0x460B, ilfo) + struct.pack("<HB", 0x260A, ilvl))
            for ilfo, ilvl in distinct}
    page = papx_page(fcs, [at[item] for item in items], raws)
    text_page = text.ljust(512, b"\0")
    return word97({4: text_page, 5: page}, pap_pages=[5], extra_pairs=pairs, table_prefix=bytes(prefix))


def sepx(sprms):
    """A SEPX: its length, then (code, operand) pairs of fixed-size operands."""
    body = b"".join(struct.pack("<H", code) + operand for code, operand in sprms)
    return struct.pack("<H", len(body)) + body


def ffn(name, ff_prq, charset=0, alt=None, terminate=True):
    """An FFN: the prq/ff byte, the charset, PANOSE bytes, the name (and the alternative
    name with ixchSzAlt set); terminate=False leaves the last string without its zero."""
    b = bytearray(40)
    b[1], b[4] = ff_prq, charset
    b[6:16] = bytes(range(2, 12))
    names = [name] + ([alt] if alt is not None else [])
    if alt is not None:
        b[5] = len(name) + 1
    for k, n in enumerate(names):
        b += n.encode("utf-16-le")
        if terminate or k + 1 < len(names):
            b += b"\0\0"
    b[0] = min(255, len(b) - 1)
    return bytes(b)


def body_doc(text, sections=(), chp_grpprl=b"", para_ends=None, font_table=None, lcb_fonts=None, ccp_text=None,
             footnotes=None, headers=None, dop=None, office_art=None, lcb_art=None, word_bytes=None,
             data=None, tables=None, counts=None):
    """8-bit text at 0x800 in paragraphs ending at para_ends (default: one), their PAPX
    pages after the text's 0x1400 bytes, 20 paragraphs a page, then one character run
    (chp_grpprl) on the next page; sections: (CP end, SEPX bytes or None for an fcSepx
    past the stream), the PlcfSed after the CLX, the SEPXs at 0x6000 of the WordDocument
    stream; office_art: the OfficeArt content, last in the table stream; word_bytes:
    {offset: bytes} placed in the text area after the text; data: the Data stream;
    tables: {pair: (bytes, lcb or None for the true one)} placed in the table stream;
    counts: {FibRgLw97 index: value}."""
    area = 0x1400
    first_pn = (0x800 + area) // 512
    assert len(text) <= area
    pieces = clx([0, len(text)], [0x40000000 | 0x1000])
    table = bytearray(bytes(16) + pieces)
    pairs = {33: (16, len(pieces))}
    word_tail = bytearray()
    if sections:
        n = len(sections)
        plc = struct.pack("<I", 0) + b"".join(struct.pack("<I", end) for end, _ in sections)
        for _, raw in sections:
            fc = 0x7FFFFFF0 if raw is None else 0x6000 + len(word_tail)
            plc += struct.pack("<HIHI", 0, fc, 0, 0)
            if raw is not None:
                word_tail += raw + (b"\0" if len(raw) % 2 else b"")
        pairs[6] = (len(table), 4 + 16 * n)
        table += plc
    if footnotes is not None:
        # (reference PLC, text PLC, their lcbs or None for the true ones)
        ref, txt, lcb_ref, lcb_txt = footnotes
        pairs[2] = (len(table), lcb_ref if lcb_ref is not None else len(ref))
        table += ref
        pairs[3] = (len(table), lcb_txt if lcb_txt is not None else len(txt))
        table += txt
    if font_table is not None:
        pairs[15] = (len(table), lcb_fonts if lcb_fonts is not None else len(font_table))
        table += font_table
    rglw = {3: len(text) if ccp_text is None else ccp_text}
    if headers is not None:
        # (PlcfHdd CPs, its lcb or None for the true one, ccpHdd)
        cps, lcb_hdd, ccp_hdd = headers
        plc = b"".join(struct.pack("<I", cp & 0xFFFFFFFF) for cp in cps)
        pairs[11] = (len(table), lcb_hdd if lcb_hdd is not None else len(plc))
        table += plc
        rglw[5] = ccp_hdd
    if dop is not None:
        pairs[31] = (len(table), len(dop))
        table += dop
    for pair, (raw, lcb) in (tables or {}).items():
        pairs[pair] = (len(table), lcb if lcb is not None else len(raw))
        table += raw
    rglw.update(counts or {})
    ends = para_ends or [len(text)]
    pap_pages = []
    starts = [0] + ends[:-1]
    for k in range(0, len(ends), 20):
        fcs = [0x800 + starts[k]] + [0x800 + e for e in ends[k:k + 20]]
        pap_pages.append(papx_page(fcs, [0xE0] * (len(fcs) - 1), {0xE0: papx_raw(0, b"")}))
    chp_pn = first_pn + len(pap_pages)
    chp = chpx_page([0x800, 0x800 + len(text)], [0xF0 if chp_grpprl else 0], {0xF0: chp_grpprl} if chp_grpprl else {})
    plc_chp, plc_pap = bte([chp_pn]), bte(list(range(first_pn, chp_pn)))
    pairs[12] = (len(table), len(plc_chp))
    table += plc_chp
    pairs[13] = (len(table), len(plc_pap))
    table += plc_pap
    if office_art is not None:
        pairs[50] = (len(table), lcb_art if lcb_art is not None else len(office_art))
        table += office_art
    area_bytes = bytearray(text.ljust(area, b"\0"))
    for at, raw in (word_bytes or {}).items():
        assert len(text) <= at - 0x800 and at - 0x800 + len(raw) <= area
        area_bytes[at - 0x800:at - 0x800 + len(raw)] = raw
    word = bytearray(fib(rglw=rglw, pairs=pairs).ljust(0x800, b"\0"))
    word += bytes(area_bytes) + b"".join(pap_pages) + chp
    assert len(word) <= 0x6000
    word = word.ljust(0x6000, b"\0") + word_tail
    streams = [("WordDocument", bytes(word)), ("1Table", bytes(table))]
    if data is not None:
        streams.append(("Data", bytes(data)))
    return compound_file(streams)


def art_record(rec_type, instance, version, body):
    """An OfficeArt record: version and instance, type, the body's length, the body."""
    return struct.pack("<HHI", instance << 4 | version, rec_type, len(body)) + body


def art_lie(record, length):
    """The record with its header's length replaced."""
    return record[:4] + struct.pack("<I", length) + record[8:]


def png_blip(data):
    return art_record(0xF01E, 0x6E0, 0, b"\x11" * 16 + b"\xff" + data)


def fbse(delay, after=b""):
    """An FBSE of a PNG whose blip follows it (delay 0xFFFFFFFF) or lies at delay of the
    WordDocument stream."""
    body = bytes([6, 6]) + b"\x22" * 16 + struct.pack("<HIII", 0xFF, 0, 1, delay) + bytes(4)
    return art_record(0xF007, 6, 2, body + after)


def art_shape(spid, txid=0):
    body = art_record(0xF00A, 1, 2, struct.pack("<II", spid, 0))
    if txid:
        body += art_record(0xF00B, 1, 3, struct.pack("<HI", 0x0080, txid))
    return art_record(0xF004, 0, 0xF, body)


def art_group(*records):
    return art_record(0xF003, 0, 0xF, b"".join(records))


def art_drawing(label, *records):
    return bytes([label]) + art_record(0xF002, 0, 0xF, art_record(0xF008, 1, 0, bytes(8)) + b"".join(records))


def art_dgg(*store):
    bstore = art_record(0xF001, len(store), 0xF, b"".join(store))
    return art_record(0xF000, 0, 0xF, art_record(0xF006, 0, 0, bytes(16)) + bstore)


def office_art_seeds():
    """OfficeArt content: a blip store with pictures after their entries, in the
    WordDocument stream and past it, with nested groups in the main and header drawings;
    containers and blips whose lengths lie; groups nested past the depth bound; and a
    drawing group container that claims to end past the table stream."""
    store = [fbse(0xFFFFFFFF, png_blip(b"inline")), fbse(0x1000), fbse(0x7FFF0000)]
    main = art_group(art_shape(1024), art_shape(1025, 0x10000), art_group(art_shape(1026), art_shape(1027)),
                     art_shape(1028))
    yield "officeart-nested", body_doc(b"Art\r", office_art=art_dgg(*store) + art_drawing(0, main, art_shape(1029)) +
                                       art_drawing(1, art_shape(2048, 0x20000)), word_bytes={0x1000: png_blip(b"delayed")})
    lying = art_dgg(art_lie(fbse(0xFFFFFFFF, art_lie(png_blip(b"b"), 0x100000)), 0x7FFFFFF0)) + \
        art_drawing(0, art_lie(art_group(art_shape(1), art_lie(art_shape(2), 0x400000)), 0x400000)) + \
        b"\x01" + art_lie(art_drawing(1, art_shape(3))[1:], 0x7FFFFFF0)
    yield "officeart-lying", body_doc(b"Art\r", office_art=lying, lcb_art=0x7FFFFFF0)
    deep = art_shape(5000)
    for i in range(40, 0, -1):
        deep = art_group(art_shape(i), deep, art_shape(1000 + i))
    yield "officeart-deep", body_doc(b"Art\r", office_art=art_dgg() + art_drawing(0, deep))
    yield "officeart-past-stream", body_doc(b"Art\r", office_art=art_lie(art_dgg(fbse(0xFFFFFFFF, png_blip(b"c"))),
                                                                         0x10000))


def picf(data, dxa=1500, dya=750, mx=1000, my=1000, lcb=None):
    """A PICF of mm 0x64 and its OfficeArt data."""
    out = struct.pack("<IHH", 68 + len(data) if lcb is None else lcb, 68, 0x64).ljust(28, b"\0")
    return (out + struct.pack("<hhHH", dxa, dya, mx, my)).ljust(68, b"\0") + data


def crop_shape(crops):
    """A picture frame whose property table holds the 16.16 crops {id: fraction}."""
    props = b"".join(struct.pack("<Hi", pid, int(f * 65536)) for pid, f in crops.items())
    body = art_record(0xF00A, 75, 2, struct.pack("<II", 1025, 0xA00)) + art_record(0xF00B, len(crops), 3, props)
    return art_record(0xF004, 0, 0xF, body)


def picture_seeds():
    """Picture characters at sprmCPicLocation: a cropped PNG, then PICFs that lie: an lcb
    past the Data stream or below the PICF, an offset past it, a huge goal at the largest
    scale with a crop that leaves almost nothing, an FBSE without its blip, and no Data
    stream at all."""
    png = b"\x89PNG\r\n\x1a\npixels"
    shape = crop_shape({258: 0.25, 256: 0.1})
    good = picf(shape + fbse(0xFFFFFFFF, png_blip(png)))
    at = lambda fc: bytes([0x03, 0x6A]) + struct.pack("<I", fc)
    text = b"Pic \x01 and \x01\r"
    yield "picture-inline", body_doc(text, chp_grpprl=at(4), data=b"pad!" + good)
    yield "picture-lcb-past-stream", body_doc(text, chp_grpprl=at(0), data=picf(shape, lcb=0x7FFFFFF0))
    yield "picture-lcb-short", body_doc(text, chp_grpprl=at(0), data=picf(shape + fbse(0xFFFFFFFF, png_blip(png)), lcb=12))
    yield "picture-offset-past-stream", body_doc(text, chp_grpprl=at(0x7FFFFFF0), data=good)
    yield "picture-huge", body_doc(text, chp_grpprl=at(0), data=picf(
        crop_shape({258: 0.99998, 259: -3.0}) + fbse(0xFFFFFFFF, png_blip(png)), dxa=32767, dya=-32768, mx=65535,
        my=65535))
    yield "picture-no-blip", body_doc(text, chp_grpprl=at(0), data=picf(shape + art_record(0xF007, 6, 2, bytes(6))))
    yield "picture-no-data-stream", body_doc(text, chp_grpprl=at(0))


def plc(cps, entries):
    return b"".join(struct.pack("<i", cp) for cp in cps) + b"".join(entries)


def ftxbxs(lid):
    return bytes(14) + struct.pack("<I", lid) + bytes(4)


def fspa(spid, left, top, right, bottom, wr, by=2, below=False):
    flags = wr << 5 | by << 3 | (1 << 14 if below else 0)
    return struct.pack("<iiiiiHi", spid, left, top, right, bottom, flags, 0)


def text_box_seeds():
    """Text boxes and floating shapes: a box anchored in the text beside a floated and a
    behind-text shape; boxes anchored in each other's stories; and anchor and text-box
    tables whose lengths, CPs and shape ids lie."""
    spec = struct.pack("<HB", 0x0855, 1)
    # The main story "A\x08B\x08C\x08\r" (anchors at 1, 3, 5), then two box stories.
    main, boxes = b"A\x08B\x08C\x08\r", b"first box\rsecond\x08box\r\r"
    art = art_dgg() + art_drawing(0, art_shape(1025, 0x10000), art_shape(1026, 0x20000), art_shape(1027),
                                  art_shape(1028))
    story = {9: len(boxes)}
    txbx = plc([0, 10, len(boxes)], [ftxbxs(1025), ftxbxs(1026)])
    anchors = plc([1, 3, 5, 0], [fspa(1025, 0, 0, 1500, 750, 2), fspa(1027, 3200, 100, 4700, 850, 2),
                                 fspa(1028, 0, 0, 1500, 750, 3, below=True)])
    yield "textbox-anchored", body_doc(main + boxes, ccp_text=len(main), chp_grpprl=spec, office_art=art, counts=story,
                                       tables={56: (txbx, None), 40: (anchors, None)})
    # Box 1's story holds the anchor of box 2, whose story holds a floated shape's.
    box1, box2 = b"in \x08box\r", b"more\x08 \r\r"
    first = len(main)
    nested = plc([1, first + 3, first + len(box1) + 4, 0], [fspa(1025, 0, 0, 1500, 750, 2, by=0),
                                                             fspa(1026, 0, 0, 1500, 750, 3, by=2),
                                                             fspa(1027, 3200, 0, 4700, 750, 2, by=2)])
    yield "textbox-nested", body_doc(main + box1 + box2, ccp_text=len(main), chp_grpprl=spec, office_art=art,
                                     counts={9: len(box1 + box2)},
                                     tables={56: (plc([0, len(box1), len(box1 + box2)], [ftxbxs(1025), ftxbxs(1026)]),
                                                  None), 40: (nested, None)})
    lying_txbx = plc([5, -3, 0x7FFFFFF0], [ftxbxs(1025), ftxbxs(99999)])
    lying_anchors = plc([1, 3, 0x7FFFFFFF, 0], [fspa(77777, -0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 2),
                                                 fspa(1025, 0x7FFFFFFF, 0, -5, -5, 1),
                                                 fspa(1026, 0, 0, 0, 0, 15)])
    yield "textbox-lying", body_doc(main + boxes, ccp_text=len(main), chp_grpprl=spec, office_art=art,
                                    counts={9: 0x7FFFFFFF, 5: 0xFFFFFFD8},
                                    tables={56: (lying_txbx, None), 58: (lying_txbx, 0x7FFFFFF0),
                                            40: (lying_anchors, None), 41: (lying_anchors, 0xFFFFFFFF)})


def sprm(code, operand):
    """A sprm with its operand; sprmTDefTable's takes its size word (the size plus one)."""
    if code == 0xD608:
        return struct.pack("<HH", code, len(operand) + 1) + operand
    return struct.pack("<H", code) + operand


def tdef(itc_mac, centers, tc80s):
    """sprmTDefTable: the cell count it claims, the boundaries given and TC80s of (flags, brc)."""
    body = bytes([itc_mac]) + b"".join(struct.pack("<h", c) for c in centers)
    body += b"".join(struct.pack("<HH", flags, 0) + brc * 4 for flags, brc in tc80s)
    return sprm(0xD608, body)


def table_paragraphs(paras):
    """Paragraphs (text, sprms) in one 8-bit piece at FC 0x800, their PAPXs in as many
    property pages as they need, 16 paragraphs a page."""
    text = b"".join(t for t, _ in paras)
    pieces = clx([0, len(text)], [0x40000000 | 0x1000])
    prefix = bytes(16)
    pairs = {33: (len(prefix), len(pieces))}
    prefix += pieces
    text_pages = (len(text) + 511) // 512
    pages = {4 + i: text[512 * i:512 * (i + 1)].ljust(512, b"\0") for i in range(text_pages)}
    pap_pages = []
    fcs = [0x800]
    for t, _ in paras:
        fcs.append(fcs[-1] + len(t))
    for first in range(0, len(paras), 16):
        group = paras[first:first + 16]
        raws, offsets, at = {}, [], 0x1FE
        for _, sprms in group:
            raw = papx_raw(0, sprms)
            if raw not in raws:
                at = (at - len(raw)) & ~1
                raws[raw] = at // 2
            offsets.append(raws[raw])
        pn = 4 + text_pages + len(pap_pages)
        pages[pn] = papx_page(fcs[first:first + len(group) + 1], offsets, {o: r for r, o in raws.items()})
        pap_pages.append(pn)
    return word97(pages, pap_pages=pap_pages, extra_pairs=pairs, table_prefix=prefix, ccp_text=len(text))


def table_seeds():
    in_table = sprm(0x2416, b"\x01")
    ttp = sprm(0x2417, b"\x01")
    # A depth of 65535 (sprmPItap), its inner row end, then a depth below zero (sprmPDtap).
    deep = in_table + sprm(0x6649, struct.pack("<I", 0xFFFF))
    yield "table-deep", table_paragraphs([(b"x\x07", deep + sprm(0x244B, b"\x01")),
                                          (b"\x07", deep + sprm(0x244B, b"\x01") + sprm(0x244C, b"\x01")),
                                          (b"y\x07", in_table + sprm(0x664A, struct.pack("<i", -70000))),
                                          (b"\x07", in_table + ttp), (b"after\r", b"")])
    # A row of 255 cells whose definition claims 255 cells and gives 40 boundaries.
    single = bytes([8, 1, 1, 0])
    yield "table-255-cells", table_paragraphs([(b"c\x07", in_table)] * 255 + [
        (b"\x07", in_table + ttp + tdef(255, range(0, 40 * 300, 300), [(1, single)] * 2)), (b"end\r", b"")])
    # TC80 counts that lie: three cells with one TC80, two cells with six (merge starts and
    # continuations), a definition cut inside its boundaries, then vertical merges that
    # never start.
    yield "table-lying-tc80", table_paragraphs([
        (b"a\x07", in_table), (b"b\x07", in_table), (b"c\x07", in_table),
        (b"\x07", in_table + ttp + tdef(3, [0, 1000, 2000, 3000], [(0x61, single)])),
        (b"d\x07", in_table), (b"e\x07", in_table),
        (b"\x07", in_table + ttp + tdef(2, [0, 1500, 1400], [(0x61, single), (0x22, single)] * 3)),
        (b"f\x07", in_table), (b"\x07", in_table + ttp + tdef(9, [0, 500], [])),
        (b"g\x07", in_table), (b"\x07", in_table + ttp + tdef(1, [0, 800], [(0x20, single)])),
        (b"end\r", b"")])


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
    # "Hello", a piece that ends before it starts, one past the stream, then 37 pieces
    # that each claim the whole stream: the text stays within the stream's size.
    many = [0x40000000 | 0x1000] * 37
    yield "lying-pcdt", word97_text(0x800, b"Hello",
                                    clx([0, 5, 2, 9] + [9 + 0x40000 * (i + 1) for i in range(37)],
                                        [0x40000000 | 0x1000, 0x40001000, 0x40100000] + many,
                                        prcs=[bytes([0x35, 0x08, 0x01])]))
    yield "pcdt-lcb-past-clx", word97_text(0x800, b"Hello", clx([0, 5], [0x40000000 | 0x1000], lcb=0x7FFFFFF0))
    fonts = fonts95([0, 204, 128])
    chp = chpx_page([0x400, 0x402, 0x404, 0x406], [0x80, 0x82, 0], {0x80: bytes([93, 1, 0]), 0x82: bytes([93, 2, 0])})
    yield "word95-model", word95_file(b"\xc0\xc1\xc0\xc1\xc0\xc1", fonts=fonts, chpx=chp)
    # Styles 1 and 2 are based on each other; style 1 has the Cyrillic font.
    loop = stsh95([std95(1, 4095, b""), std95(1, 2, bytes([93, 1, 0])), std95(1, 1, b"")])
    # Styles 1 and 2 based on each other, 3 on itself, an empty slot, a UPX and then an
    # STD longer than the sheet; paragraphs of styles 1, 3 and 5.
    normal = std97(0, 1, 0xFFF, "Normal", [b"\0\0\x03\x24\x01", b"\x43\x4a\x18\x00"])
    lying_upx = bytearray(std97(5, 1, 0, "Lie", [b"\0\0\x03\x24\x02"]))
    struct.pack_into("<H", lying_upx, 2 + 10 + 2 + 6 + 2, 0xFFF0)
    sheet = stsh97([normal, std97(1, 1, 2, "A", [b"\0\0\x36\x08\x01"]), std97(2, 1, 1, "B", [b"\0\0\x35\x08\x01"]),
                    std97(3, 1, 3, "Self", [b"\0\0\x37\x08\x01"]), b"\0\0", bytes(lying_upx),
                    struct.pack("<H", 0xFFF0) + bytes(8)])
    paras = papx_page([0x800, 0x810, 0x820, 0x830], [0xE0, 0xD0, 0xC0],
                      {0xE0: bytes([1, 1, 0]), 0xD0: bytes([1, 3, 0]), 0xC0: bytes([1, 5, 0])})
    yield "style-sheet-lies", styles_and_lists(stsh=sheet, pap_pages={5: paras})
    # 65535 lists in a table of two, 2^32 - 1 overrides in a table of one, whose 255
    # levels are one, with its own level claiming more than the stream holds.
    lists = struct.pack("<H", 0xFFFF) + lstf(7, True) + lstf(9, False)
    levels = lvl(3, 23, "\uf0b7") + b"".join(lvl(10 + i, 0, chr(i) + ".") for i in range(9))
    lfo = bytearray(struct.pack("<I", 0xFFFFFFFF) + struct.pack("<I", 9) + bytes(12))
    lfo[4 + 12] = 255
    lfo += bytes(4) + struct.pack("<IH", 0, 2 | 0x20) + bytes(2)
    lfo += bytes(lvl(0, 0, "x")[:28]) + b"\xff\xff"
    yield "list-tables-huge", styles_and_lists(lst=lists + levels, lcb_lst=len(lists), lfo=bytes(lfo),
                                               lcb_lfo=4 + 16 + 4 + 8)
    # Levels 9 to 255 (12 is no item), ilfo past the one override, 0xFFFF, 0xF801, a
    # negative one and 0, between items of level 0.
    yield "list-levels", list_paragraphs([(1, 0), (1, 9), (1, 10), (1, 11), (1, 12), (1, 255), (2, 0), (0xFFFF, 1),
                                          (0xF801, 0), (0x8000, 0), (0, 0), (0xFFFF, 255), (1, 0)])
    # Down to level 8 and back, then level 8 right after level 0.
    deep = list(range(9)) + list(range(7, -1, -1)) + [8, 0, 8]
    yield "list-nesting", list_paragraphs([(1, v) for v in deep])
    # 300 sections: columns (even, uneven, 200 of them), gutters, continuous and column
    # breaks, margins wider than the page, SEPXs past the stream.
    text = b"".join(b"s%d\x0c" % i for i in range(300))[:-1] + b"\r"
    marks = [i + 1 for i, c in enumerate(text) if c in (0x0C, 0x0D)]
    kinds = [
        sepx([(0x500B, struct.pack("<H", 2)), (0x900C, struct.pack("<h", 720)), (0x3019, b"\x01"),
              (0x3009, b"\x00")]),
        sepx([(0xB021, struct.pack("<H", 1740)), (0xB025, struct.pack("<H", 360)), (0x3009, b"\x00")]),
        sepx([(0x500B, struct.pack("<H", 3)), (0x3005, b"\x00")] +
             [(0xF203, bytes([i]) + struct.pack("<H", 2000 + 10 * i)) for i in range(5)] +
             [(0xF204, bytes([i]) + struct.pack("<H", 400)) for i in range(4)]),
        sepx([(0x500B, struct.pack("<H", 200)), (0x900C, struct.pack("<h", -5)), (0x3009, b"\x01")]),
        sepx([(0xB021, struct.pack("<H", 60000)), (0xB022, struct.pack("<H", 60000)), (0x3009, b"\x00"),
              (0x3011, b"\x01"), (0x7044, struct.pack("<i", -7))]),
        None,
    ]
    ends, cp = [], 0
    for i in range(300):
        cp = text.index(b"\x0c", cp) + 1 if i < 299 else len(text)
        ends.append((cp, kinds[i % len(kinds)]))
    yield "many-sections", body_doc(text, ends, para_ends=marks)
    # 100 nested fields, then links (one to script), page numbers and counts, a date, a
    # page reference in a link and a hidden HTML control around a picture.
    fields = b"\x13X\x14" * 100 + b"deep" + b"\x15" * 100
    fields += b'\x13 HYPERLINK "javascript:alert(1)" \x14js\x15\x13 HYPERLINK "http://a/" \x14a\x13 PAGEREF x \x14' \
              b'2\x15\x15\x13 PAGE \x141\x15/\x13 NUMPAGES \x1499999999\x15\x13 DATE \\@ "yyyy" \x141999\x15' \
              b'\x13 HTMLCONTROL Forms.HTML:Hidden.1 \x14\x01\x15\x15\x15\x14\x0b\r'
    yield "deep-fields", body_doc(fields, chp_grpprl=bytes([0x03, 0x6A, 0x10, 0, 0, 0]))
    # An instruction far longer than the bound, never closed.
    yield "long-field", body_doc(b"\x13 HYPERLINK \"" + b"x" * 4500 + b"\r")
    # A font table whose cData claims 65535 entries in three, with a KaiTi name, a CJK
    # name and its Latin alternative, and a last name running into the table's end; the
    # runs use fonts 1 and 3.
    ffns = struct.pack("<HH", 0xFFFF, 0) + ffn("Arial", 0x22) + ffn("\u6977\u4f53_GB2312", 0x12, 134) + \
        ffn("\u5b8b\u4f53", 0x12, 134, "SimSun") + ffn("Open", 0x31, 0, terminate=False)
    yield "font-table-lies", body_doc(b"Fonts\r", font_table=ffns, chp_grpprl=bytes([0x4F, 0x4A, 3, 0]))
    # The same table with an lcb past the table stream, and one that cuts it inside the
    # second entry's name.
    yield "font-table-past-stream", body_doc(b"Fonts\r", font_table=ffns, lcb_fonts=0x7FFFFFF0,
                                             chp_grpprl=bytes([0x4F, 0x4A, 1, 0]))
    yield "font-table-cut", body_doc(b"Fonts\r", font_table=ffns, lcb_fonts=4 + 52 + 44,
                                     chp_grpprl=bytes([0x4F, 0x4A, 2, 0]))
    # Two footnotes after a main story of 10 characters, the second's story holding a
    # field; then the same PLCs with a reference lcb past the stream and a text lcb of
    # one CP too few, and with story CPs that overflow or run backwards.
    notes_text = b"Main\x02 \x02nd\r\x02 One\r\x02 \x13 PAGE \x141\x15\r\r"
    refs = struct.pack("<III", 4, 6, 10) + struct.pack("<HH", 1, 2)
    txts = struct.pack("<IIII", 0, 6, 19, 20)
    yield "footnotes", body_doc(notes_text, ccp_text=10, footnotes=(refs, txts, None, None))
    yield "footnotes-lie", body_doc(notes_text, ccp_text=10, footnotes=(refs, txts, 0x7FFFFFF0, 12))
    # The same stories as paragraphs of their own in a bold run, which the body writes as runs.
    yield "footnote-runs", body_doc(notes_text, ccp_text=10, footnotes=(refs, txts, None, None),
                                    para_ends=[10, 16, 29, 30], chp_grpprl=BOLD)
    yield "footnotes-reversed", body_doc(notes_text, ccp_text=10, footnotes=(
        refs, struct.pack("<IIII", 0x7FFFFFFE, 6, 2, 0xFFFFFFFF), None, None))
    yield from header_seeds()
    yield "word95-style-loop", word95_file(b"\xc0\xc1\xc0\xc1", fonts=fonts, stsh=loop,
                                           papx=papx95_page([0x400, 0x402, 0x404], [1, 2]))


def header_doc(main, per_section, sepxs, cps=None, lcb_hdd=None, facing=True):
    """A main story of paragraphs, then a header story of six stories per section after
    six empty separator stories and a last mark; one SEPX a section (the sections end
    one main paragraph after another); the DOP with fFacingPages as given. cps and
    lcb_hdd stand in for the true PlcfHdd."""
    story = b""
    true_cps = [0] * 7
    for stories in per_section:
        for text in stories:
            story += text
            true_cps.append(len(story))
    story += b"\r"
    text = main + story
    ends = [i + 1 for i, c in enumerate(text) if c == 13]
    main_ends = [e for e in ends if e <= len(main)]
    sections = [(main_ends[min(k, len(main_ends) - 1)], raw) for k, raw in enumerate(sepxs)]
    dop = bytes([1 if facing else 0]) + bytes(11)
    return body_doc(text, sections=sections, para_ends=ends, ccp_text=len(main), dop=dop,
                    headers=(cps if cps is not None else true_cps, lcb_hdd, len(story)))


def header_seeds():
    """Header stories of several sections: first-page, even and odd ones, a continuous
    section, other margins that reuse a story, empty lines; then PlcfHdd tables that lie."""
    title, continuous = (0x300A, b"\x01"), (0x3009, b"\x00")
    margins = lambda left: (0xB021, struct.pack("<H", left))
    main = b"One\rTwo\rThree\rFour\r"
    stories = [[b"Even\r", b"Odd \x13 PAGE \x141\x15\r", b"", b"Foot\r", b"First\r", b"First foot\r"],
               [b"", b"Two\r", b"", b"", b"", b""],
               [b"", b"Three\r", b"", b"", b"", b""],
               [b"\r\r\r\r", b"", b"", b"", b"", b""]]
    sepxs = [sepx([title]), sepx([margins(1000)]), sepx([continuous]), sepx([title, margins(2000)])]
    yield "headers-sections", header_doc(main, stories, sepxs)
    yield "headers-no-facing", header_doc(main, stories, sepxs, facing=False)
    # CPs that run backwards, past the header story and to -1; an lcb past the stream.
    lies = [0] * 7 + [5, 2, 0x7FFFFFF0, 9, 9, -1, 12, 3, 3, 3, 3, 3, 3]
    yield "headers-lie", header_doc(main, stories, sepxs, cps=lies)
    yield "headers-lcb-past-stream", header_doc(main, stories, sepxs, lcb_hdd=0x7FFFFFF0)
    # 200 sections of changing margins show section 1's story of 300 paragraphs.
    many = [stories[0]] + [[b""] * 6] * 199
    many[0] = [b"", b"Line\r" * 300, b"", b"", b"", b""]
    yield "headers-many-sections", header_doc(main, many, [sepx([margins(500 + 150 * (k % 5))]) for k in range(200)])


# Small files of the corpus whose bodies reach the paragraph walk: tables (nested ones
# too), lists, footers, fields. Even sizes, so that the fuzz entry loads them outside
# text mode.
# ob_is and saved-by-table draw preset shapes: the harness must start the shape library.
CORPUS_SEEDS = ["document_simple-table.doc", "document_Bug46817.doc", "document_Lists.doc",
                "document_FancyFoot.doc", "document_Bug52583.doc", "document_ob_is.doc",
                "document_saved-by-table.doc"]


def corpus_seeds():
    corpus = os.path.join(ROOT, "..", "shared", "corpus", "doc")
    for name in CORPUS_SEEDS:
        with open(os.path.join(corpus, name), "rb") as f:
            yield "corpus-" + name[len("document_"):-len(".doc")], f.read()


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in list(seeds()) + list(table_seeds()) + list(office_art_seeds()) + list(picture_seeds()) + \
            list(text_box_seeds()) + list(corpus_seeds()):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
