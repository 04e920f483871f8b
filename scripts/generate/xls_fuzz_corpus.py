#!/usr/bin/env python3
"""Writes the seeds of the XLS reader's fuzz corpus (tests/data/fuzz/xls): BIFF record
streams written by hand ([MS-XLS]), in compound files and bare, each aimed at one
reader path: CONTINUE chains that lie (a CONTINUE first, counts past the chain, an SST
whose continuations switch between one-byte and UTF-16 characters, rich runs and
phonetic blocks past the data), FILEPASS variants ([MS-OFFCRYPTO] RC4 under the
default password, another password, CryptoAPI, XOR, a short record), BIFF5 workbooks
with and without CODEPAGE, cut streams, and worksheet records: cells of every form in
built-in formats, ROW records with colMac 65535, MERGEDCELLS over the whole grid, wide
COLINFO, nested chart substreams; cell formats whose indexes and sizes lie (XF records
naming fonts and palette colours that do not exist, FONT records cut inside their
names, PALETTE counts past the record, XFEXT properties whose cb runs past the record
or covers not even its header, theme colours past the theme); print-area and
print-titles names and margin records that lie. Rerun after changing it;
the outputs are committed.
"""
import hashlib
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compound_file import compound_file  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "xls")
# The password [MS-OFFCRYPTO] 2.3.6.2 publishes for workbooks encrypted without one.
DEFAULT_PASSWORD = "VelvetSweatshop"


def rec(rid, body=b""):
    return struct.pack("<HH", rid, len(body)) + body


def bof(dt, version=0x0600):
    return rec(0x0809, struct.pack("<HH", version, dt) + bytes(12))


EOF_ = rec(0x000A)


def font(weight=400, italic=False, charset=0):
    return rec(0x0031, struct.pack("<HHHHHBBBBBB", 220, 2 if italic else 0, 0x7FFF, weight, 0, 0, 0, charset, 0, 5, 0)
               + b"Arial")


def workbook(globals_, names, bodies=(), version=0x0600):
    """Globals BOF and records, BOUNDSHEETs with their worksheets' positions, EOF, then
    each worksheet."""
    head = bof(5, version) + globals_
    one = version == 0x0600
    bound_size = sum(4 + (8 if one else 7) + len(n) for n in names)
    pos = len(head) + bound_size + 4
    bounds, sheets = b"", b""
    for i, n in enumerate(names):
        if one:
            bounds += rec(0x0085, struct.pack("<IBBBB", pos, 0, 0, len(n), 0) + n)
        else:
            bounds += rec(0x0085, struct.pack("<IBBB", pos, 0, 0, len(n)) + n)
        sheet = bof(0x10, version) + (bodies[i] if i < len(bodies) else b"") + EOF_
        sheets += sheet
        pos += len(sheet)
    return head + bounds + EOF_ + sheets


def sst(unique, data):
    return rec(0x00FC, struct.pack("<II", unique, unique) + data)


def s_head(cch, flags, runs=0, ext=0):
    out = struct.pack("<HB", cch, flags)
    if flags & 8:
        out += struct.pack("<H", runs)
    if flags & 4:
        out += struct.pack("<I", ext)
    return out


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out, i, j = bytearray(), 0, 0
    for b in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


SALT = bytes(0x30 + 7 * i for i in range(16))


def block_key(password, block):
    h0 = hashlib.md5(password.encode("utf-16-le")).digest()
    h1 = hashlib.md5((h0[:5] + SALT) * 16).digest()
    return hashlib.md5(h1[:5] + struct.pack("<I", block)).digest()


def filepass(password, major=1):
    verifier = bytes(i * 13 & 0xFF for i in range(16))
    enc = rc4(block_key(password, 0), verifier + hashlib.md5(verifier).digest())
    return rec(0x002F, struct.pack("<HHH", 1, major, 1) + SALT + enc)


def encrypt(stream, password):
    """Bodies after the FILEPASS XORed with the key stream of their stream offsets;
    BOF bodies and BOUNDSHEET positions stay in clear."""
    out = bytearray(stream)
    streams = {}

    def key_byte(p):
        b = p // 1024
        if b not in streams:
            streams[b] = rc4(block_key(password, b), bytes(1024))
        return streams[b][p % 1024]

    armed, pos = False, 0
    while pos + 4 <= len(out):
        rid, size = struct.unpack_from("<HH", out, pos)
        clear = 4 if rid == 0x0085 else 0
        if armed and rid != 0x0809:
            for i in range(pos + 4 + clear, min(pos + 4 + size, len(out))):
                out[i] ^= key_byte(i)
        if rid == 0x002F:
            armed = True
        pos += 4 + size
    return bytes(out)


def cfb(stream, name="Workbook"):
    return compound_file([(name, stream)])


def seeds():
    fonts = b"".join(font(w) for w in (400, 400, 400, 400, 700)) + font(400, True)
    runs = struct.pack("<HHHH", 0, 5, 6, 6)
    strings = sst(3, s_head(11, 8, 2) + b"Hello <you>" + runs + s_head(10, 0) + b"abcdef") + \
        rec(0x003C, b"\x01" + "\u0416\u0436gh".encode("utf-16-le") + s_head(5, 1) + "\u0416b".encode("utf-16-le")) + \
        rec(0x003C, b"\x00cd\xe9")
    # A worksheet without cells makes no sheet: these hold one blank cell each.
    blank = rec(0x0201, struct.pack("<HHH", 0, 0, 15))
    plain = workbook(fonts + strings + rec(0x00E0, bytes(20)), [b"First", b"Second", b"Third"], [blank] * 3)
    yield "plain", cfb(plain)
    yield "book-biff5", cfb(workbook(font(charset=204) * 2, [b"\xcb\xe8\xf1\xf21"], version=0x0500), "Book")
    yield "bare-biff5-codepage", workbook(rec(0x0042, struct.pack("<H", 1251)), [b"\xcb\xe8"], version=0x0500)
    yield "continue-first", rec(0x003C, b"\x01abc") + bof(5) + EOF_
    yield "sst-lying-count", cfb(workbook(sst(100000, s_head(40, 0) + b"short") + rec(0x003C, b"\x01a"), [b"S"]))
    yield "sst-ext-huge", cfb(workbook(sst(3, s_head(1, 4, 0, 0xFFFFFFF0) + b"a" + s_head(1, 0) + b"b"), [b"S"]))
    yield "sst-runs-past", cfb(workbook(sst(1, s_head(2, 8, 30000) + b"ab" + struct.pack("<HH", 9, 99)), [b"S"]))
    yield "sst-odd-utf16", cfb(workbook(sst(2, s_head(3, 1) + b"a\x00b") + rec(0x003C, b"\x01\x00c\x00d\x00")
                                        + rec(0x003C, b""), [b"S"]))
    yield "string-past-chain", cfb(workbook(b"", [b"S"], [rec(0x0207, struct.pack("<HB", 500, 0) + b"abc")
                                                          + rec(0x003C, b"\x01x\x00")]))
    yield "rc4-default", cfb(encrypt(workbook(filepass(DEFAULT_PASSWORD) + fonts + strings
                                              + rec(0x0800, bytes(range(256)) * 6), [b"A", b"B", b"C"], [blank] * 3),
                                     DEFAULT_PASSWORD))
    yield "rc4-other-password", cfb(encrypt(workbook(filepass("secret"), [b"A"]), "secret"))
    yield "rc4-cryptoapi", cfb(workbook(filepass(DEFAULT_PASSWORD, 2), [b"A"]))
    yield "xor", cfb(workbook(rec(0x002F, struct.pack("<HHH", 0, 0x1234, 0x5678)), [b"A"]))
    yield "filepass-short", cfb(workbook(rec(0x002F, b"\x01"), [b"A"]))
    yield "cut", cfb(plain)[:1500]
    yield "cut-stream", plain[: len(plain) - 7]
    # The first BOUNDSHEET (body at offset 24, after the 20-byte BOF) names no BOF.
    lying = bytearray(workbook(b"", [b"A", b"B"], [blank] * 2))
    struct.pack_into("<I", lying, 24, 7)
    yield "names-lie", cfb(bytes(lying))


def cell(rid, row, col, xf, rest=b""):
    return rec(rid, struct.pack("<HHH", row, col, xf) + rest)


def sheet_seeds():
    xfs = b"".join(rec(0x00E0, struct.pack("<HH", 0, f) + bytes(16)) for f in [0] * 16 + [9, 14, 18, 22, 11, 12, 46])
    cells = (cell(0x027E, 0, 0, 15, struct.pack("<I", 0x00000C8B)) + cell(0x027E, 0, 1, 16, struct.pack("<I", 0x3FD00000))
             + cell(0x0203, 1, 0, 17, struct.pack("<d", 45123.5625))
             + rec(0x00BD, struct.pack("<HH", 2, 0) + b"".join(struct.pack("<HI", 15 + i, (i << 2) | 2) for i in range(8))
                   + struct.pack("<H", 7))
             + cell(0x0006, 3, 0, 18, struct.pack("<d", 0.75) + bytes(6))
             + cell(0x0006, 3, 1, 15, bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF]) + bytes(6)) + rec(0x04BC, bytes(10))
             + rec(0x0207, struct.pack("<HB", 3, 0) + b"str")
             + cell(0x0205, 4, 0, 15, b"\x07\x01") + cell(0x0205, 4, 1, 15, b"\x01\x00")
             + cell(0x0204, 5, 0, 15, struct.pack("<HB", 400, 1) + "\u0416".encode("utf-16-le"))
             + cell(0x00FD, 5, 1, 15, struct.pack("<I", 99)) + rec(0x00BE, struct.pack("<HH", 6, 250) + bytes(40))
             + rec(0x00A1, struct.pack("<H", 9) + bytes(8) + struct.pack("<H", 0) + bytes(22)))
    yield "sheet-cells", cfb(workbook(rec(0x0022, struct.pack("<H", 1)) + xfs, [b"S"], [cells]))
    rows = b"".join(rec(0x0208, struct.pack("<HHHHIHH", r, 0, 65535, 0x8000 | r, 0, 0x20 if r % 3 else 0x80, 15))
                    for r in range(0, 65536, 97))
    yield "rows-colmac", cfb(workbook(b"", [b"S"], [rows + cell(0x0201, 65535, 255, 15) + rec(0x00D7)]))
    merge = rec(0x00E5, struct.pack("<H", 3) + struct.pack("<HHHH", 0, 65535, 0, 65535) * 2
                + struct.pack("<HHHH", 5, 2, 3, 1))
    colinfo = rec(0x007D, struct.pack("<HHHHHH", 0, 65535, 0xFFFF, 15, 1, 0))
    yield "merge-everything", cfb(workbook(b"", [b"S"], [cell(0x0201, 0, 0, 15) + colinfo + merge]))
    charts = bof(0x20) + bof(0x20) + cell(0x0204, 1, 1, 15, struct.pack("<HB", 1, 0) + b"c") + EOF_ + EOF_ + EOF_ + EOF_
    yield "nested-charts", cfb(workbook(b"", [b"A", b"B", b"C"],
                                        [bof(0x20) + charts + cell(0x0201, 0, 0, 15), b"", cell(0x0201, 0, 0, 15)]))


def builtin_name(kind, itab, tokens, cce=None, wide=False):
    """A BIFF8 NAME of a built-in name (0x06 print area, 0x07 print titles) of sheet itab;
    cce may claim more token bytes than follow."""
    name = struct.pack("<H", kind) if wide else bytes([kind])
    body = struct.pack("<HBBHHH4x", 0x0020, 0, 1, len(tokens) if cce is None else cce, 0, itab)
    return rec(0x0018, body + bytes([1 if wide else 0]) + name + tokens)


def area3d(ptg, row1, row2, col1, col2):
    return struct.pack("<BHHHHH", ptg, 0, row1, row2, col1, col2)


def print_name_seeds():
    """Print areas, titles and margins that lie: areas past the grid, itab past the sheets
    and of a chart sheet, 300 areas in one memory-function token, tokens cut off or
    claimed past the record, titles of every row, unknown tokens, margins no number."""
    many = b"".join(area3d(0x3B, r, r, 0, 255) for r in range(300))
    names = (builtin_name(6, 1, area3d(0x3B, 0, 65535, 0, 0xFFFF))
             + builtin_name(6, 1, bytes([0x29]) + struct.pack("<H", len(many) + 299) + many + bytes([0x10]) * 299)
             + builtin_name(6, 2, area3d(0x3B, 9, 2, 200, 3)[:7], cce=4000)
             + builtin_name(7, 2, area3d(0x3B, 0, 65535, 0, 255), wide=True)
             + builtin_name(7, 1, area3d(0x3A, 5, 5, 0, 0) + bytes([0x1E, 1, 0, 0x15, 0x10]))
             + builtin_name(6, 9, area3d(0x3B, 0, 0, 0, 0)) + builtin_name(6, 3, area3d(0x3D, 0, 0, 0, 0))
             + rec(0x0018, bytes(9)))
    margins = (rec(0x0026, struct.pack("<d", float("nan"))) + rec(0x0027, struct.pack("<d", 1e308))
               + rec(0x0028, struct.pack("<d", -5)) + rec(0x0029, b"\x01"))
    rows = b"".join(cell(0x0201, r, c, 15) for r in range(0, 40, 3) for c in range(0, 256, 51))
    yield "print-names", cfb(workbook(names, [b"A", b"B", b"C"], [rows + margins, rows, b""]))


def xf(font_index, align, indent, borders, left_right_colors, top_bottom_flags, fill_colors):
    return rec(0x00E0, struct.pack("<HHHBBBBHHIH", font_index, 0, 0xFFF0, align, 0, indent, 0, borders,
                                   left_right_colors, top_bottom_flags, fill_colors))


def xfext(index, count, props):
    return rec(0x087D, bytes([0x7D, 0x08]) + bytes(12) + struct.pack("<HHH", index, 0, count) + props)


def style_seeds():
    """Cell formats whose fields name what is not there, each on a cell of its own."""
    has_ext, solid = 1 << 25, 1 << 26
    # FONT records: one cut inside its UTF-16 name, one whose name count runs past it.
    fonts = (font() + rec(0x0031, struct.pack("<HHHHHBBBBBB", 200, 0x2A, 0x7FFF, 700, 1, 1, 0, 0, 0, 40, 1) + b"A\x00r")
             + rec(0x0031, struct.pack("<HHHH", 240, 0, 63, 9999)))
    palette = rec(0x0092, struct.pack("<H", 5000) + b"\x00\xff\x00\x00" * 3)
    xfs = b"".join([
        xf(0, 0x20, 0, 0, 0, 0, 0) for _ in range(16)] + [
        xf(999, 0xFF, 0xFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFF),        # 16: every bit set
        xf(5, 0x24, 3, 0x1111, 8 | 8 << 7, 8 | 8 << 7 | solid, 63),      # 17: four thin sides
        xf(2, 0x1B, 0, 0x0D02, 70 | 9 << 7, 12 << 7 | has_ext | solid, 18),  # 18: with XFEXT
        xf(1, 0x35, 0, 0x6600, 0, has_ext | solid, 18),                  # 19: XFEXT that lies
        xf(3, 0x20, 0, 0, 0, has_ext, 0),                                # 20: XFEXT of no props
    ])
    theme_tint = struct.pack("<HHHhI", 4, 20, 3, -32768, 0xFFFFFFFF) + bytes(8)
    rgb = struct.pack("<HHHhI", 4, 20, 2, 0, 0x11223344) + bytes(8)
    indexed = struct.pack("<HHHhI", 4, 20, 1, 0, 200) + bytes(8)
    indent = struct.pack("<HHH", 18, 6, 0xFFFF)
    exts = (xfext(18, 5, theme_tint + rgb + indexed + indent + struct.pack("<HH", 9, 4))
            + xfext(19, 3, struct.pack("<HH", 4, 0xFFF0) + bytes(8))
            + xfext(19, 2, struct.pack("<HH", 18, 0))
            + xfext(20, 60000, b"")
            + rec(0x087D, bytes(10)))
    cells = b"".join(cell(0x0201, r, c, 16 + (r + c) % 5) for r in range(4) for c in range(4))
    merge = rec(0x00E5, struct.pack("<H", 2) + struct.pack("<HHHH", 0, 1, 0, 1) + struct.pack("<HHHH", 2, 3, 2, 3))
    strings = sst(1, s_head(3, 8, 2) + b"abc" + struct.pack("<HHHH", 0, 999, 1, 3))
    yield "styles-lie", cfb(workbook(fonts + palette + xfs + exts + strings, [b"S"],
                                     [cells + merge + cell(0x00FD, 5, 0, 18, struct.pack("<I", 0))]))
    yield "styles-lie-biff5", workbook(fonts + xfs + exts, [b"S"], [cells + merge], version=0x0500)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in list(seeds()) + list(sheet_seeds()) + list(style_seeds()) + list(print_name_seeds()):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
