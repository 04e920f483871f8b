#!/usr/bin/env python3
"""Writes the seeds of the PDF reader's fuzz corpora: tests/data/fuzz/pdf-objects (whole
small files and pieces of PDF syntax, sound and damaged: every token kind, escapes,
nesting past the reader's limit, streams with each filter and a Length behind a
reference, object streams with short and broken headers, landmarks past the end) and
tests/data/fuzz/pdf-filters (filter chains with their decode parameters in the layout
fuzz/PdfFilterFuzzEntry.h reads: PNG and TIFF predictors, each filter, a chained bomb,
rows far wider than their data). Rerun after changing it; the outputs are committed.
Files already in the folders that this script does not write (inputs the fuzzer found)
are kept.
"""
import base64
import os
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OBJECTS = os.path.join(ROOT, "tests", "data", "fuzz", "pdf-objects")
FILTERS = os.path.join(ROOT, "tests", "data", "fuzz", "pdf-filters")

FILTER_NAMES = ["ASCIIHexDecode", "AHx", "ASCII85Decode", "FlateDecode", "LZWDecode", "RunLengthDecode",
                "DCTDecode", "Crypt"]
PREDICTORS = [1, 2, 10, 11, 12, 13, 14, 15, 16]
BITS = [1, 2, 4, 8, 16, 3]


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def lzw(data):
    """LZW codes with early change, most significant bit first, as PDF writes them."""
    codes, table, width, nxt = [(256, 9)], {}, 9, 258
    current = None
    for b in data:
        if current is None:
            current = b
            continue
        key = (current, b)
        if key in table:
            current = table[key]
            continue
        codes.append((current, width))
        table[key] = nxt
        nxt += 1
        if nxt >= (1 << width) and width < 12:
            width += 1
        if nxt >= 4094:
            codes.append((256, width))
            table, width, nxt = {}, 9, 258
        current = b
    if current is not None:
        codes.append((current, width))
    codes.append((257, width))
    bits, held, out = 0, 0, bytearray()
    for code, w in codes:
        bits = (bits << w) | code
        held += w
        while held >= 8:
            out.append((bits >> (held - 8)) & 0xFF)
            held -= 8
    if held:
        out.append((bits << (8 - held)) & 0xFF)
    return bytes(out)


def run_length(data):
    out = bytearray()
    for i in range(0, len(data), 100):
        chunk = data[i:i + 100]
        out.append(len(chunk) - 1)
        out += chunk
    return bytes(out + b"\x80")


def png_rows(rows, columns):
    """Each row filtered with type (row index modulo 5), one byte per pixel."""
    out, previous = bytearray(), bytes(columns)
    for index, row in enumerate(rows):
        kind = index % 5
        out.append(kind)
        for i, x in enumerate(row):
            left = row[i - 1] if i else 0
            up = previous[i]
            upleft = previous[i - 1] if i else 0
            if kind == 0:
                pred = 0
            elif kind == 1:
                pred = left
            elif kind == 2:
                pred = up
            elif kind == 3:
                pred = (left + up) // 2
            else:
                p = left + up - upleft
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upleft)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else upleft)
            out.append((x - pred) & 0xFF)
        previous = row
    return bytes(out)


def stream(dictionary, data):
    return b"<< " + dictionary + b" /Length " + str(len(data)).encode() + b" >>\nstream\n" + data + b"\nendstream"


def pdf(objects, trailer=b"/Root 1 0 R", startxref=None):
    """A file with a classic cross-reference table over the numbered objects."""
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f\r\n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n\r\n" % offset
    out += b"trailer\n<< /Size %d " % (len(objects) + 1) + trailer + b" >>\nstartxref\n"
    out += b"%d\n%%%%EOF\n" % (xref if startxref is None else startxref)
    return bytes(out)


def object_seeds():
    content = b"BT /F1 12 Tf 72 720 Td (Hello, world) Tj ET\n0 0 1 rg 10 10 100 50 re f\n"
    minimal = pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        b"/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
        b"<< /Filter /FlateDecode /Length 5 0 R >>\nstream\n" + zlib.compress(content) + b"\nendstream",
        str(len(zlib.compress(content))).encode(),
    ])
    inner = (b"<< /Type /Catalog /Pages 3 0 R >>", b"(in a stream) ", b"[1 2 0 R /N#20x]")
    body = b""
    entries = []
    for number, text in zip((1, 2, 4), inner):
        entries.append((number, len(body)))
        body += text + b" "
    # The header and the objects in one compressed block.
    plain = b"".join(b"%d %d " % e for e in entries)
    packed = zlib.compress(plain + body)
    objstm = pdf([
        b"<< /Type /Catalog /Pages 3 0 R >>",
        stream(b"/Type /ObjStm /N 3 /First %d /Filter /FlateDecode" % len(plain), packed),
        b"<< /Type /Pages /Kids [] /Count 0 >>",
    ])
    tokens = (b"%comment\n%second comment\n/Name /A#42C /Empty# /# /a/b[1 -2 +3 .5 -.25 4. 3.1415926 12abc]"
              b"<</K (lit (nested) \\(esc\\) \\101\\12\\n\\\\ \\\ncont) /H <48 65 6C6c 6F> /O <414>>>"
              b" true false null R obj endobj stream endstream truex Rx ' \" T* ) } { >\x00\x80\xff")
    seeds = {
        "minimal.pdf": minimal,
        "object-stream.pdf": objstm,
        "tokens": tokens,
        "junk-before-header.pdf": b"garbage\r\n" + minimal,
        "startxref-past-end.pdf": pdf([b"<< /Type /Catalog >>"], startxref=999999),
        "no-eof.pdf": minimal.replace(b"%%EOF", b""),
        "bad-name-escape": b"1 0 obj << /A#4G 1 /B#2 (x) >> endobj 2 0 obj /C# endobj",
        "stream-as-value": b"1 0 obj << /A stream >> endobj 2 0 obj [1 stream] endobj",
        "deep-arrays": b"1 0 obj " + b"[" * 150 + b"]" * 150 + b" endobj",
        "deep-dictionaries": b"1 0 obj " + b"<</A " * 120 + b">>" * 120 + b" endobj",
        "deep-objects": b"1 0 obj " * 120,
        "unterminated-string": b"1 0 obj (never (closed \\",
        "long-string": b"1 0 obj (" + b"a\\101" * 14000 + b"b" * 1000 + b") endobj",
        "hex-strings": b"<41 42 4> <4x> <<>> <> <0 > <z>",
        "numbers": b"281474976710655123 -9999999999999999.9999999 1.2.3 - + . 00012 0.000001",
        "length-reference": b"2 0 obj 5 endobj 1 0 obj << /Length 2 0 R >> stream\r\nabcde\r\nendstream endobj",
        "length-self-reference": b"1 0 obj << /Length 1 0 R >> stream\nabc\nendstream endobj",
        "length-wrong": b"1 0 obj << /Length 50 >> stream\nabc\nendstream endobj 2 0 obj << /Length /X >> stream\nd\nendstream",
        "filters": b" ".join([
            b"1 0 obj " + stream(b"/Filter /ASCII85Decode", base64.a85encode(b"Hello world") + b"~>") + b" endobj",
            b"2 0 obj " + stream(b"/Filter [/AHx /Fl]", zlib.compress(b"hex then inflate").hex().encode() + b">") + b" endobj",
            b"3 0 obj " + stream(b"/Filter /LZW", lzw(b"ABABABABABAB" * 50)) + b" endobj",
            b"4 0 obj " + stream(b"/Filter /RL", run_length(b"run length " * 30)) + b" endobj",
            b"5 0 obj " + stream(b"/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >>",
                                 zlib.compress(png_rows([bytes([i, i + 1, i + 2, i + 3]) for i in range(10)], 4)))
            + b" endobj",
        ]),
        "object-stream-short-header": b"10 0 obj " + stream(b"/Type /ObjStm /N 3 /First 8", b"1 0 2 4 (a) [2]") + b" endobj",
        "object-stream-broken": b" ".join([
            b"10 0 obj " + stream(b"/Type /ObjStm /N 4 /First 16", b"3 0 /X 9 4 99 5 2/A /B") + b" endobj",
            b"11 0 obj " + stream(b"/Type /ObjStm /N 2000000000 /First 4", b"3 0 /A") + b" endobj",
            b"12 0 obj " + stream(b"/Type /ObjStm /N 0 /First 4", b"3 0 /A") + b" endobj",
            b"13 0 obj " + stream(b"/Type /ObjStm /N 2 /First 4 /Filter /FlateDecode", b"junk") + b" endobj",
            b"14 0 obj " + stream(b"/Type /ObjStm /N 2 /First 8", b"3 0 4 2 [stream] endobj") + b" endobj",
        ]),
        "trailer-only": b"%PDF-1.2\ntrailer\n<< /Root 1 0 R /Size 3 >>\n%%EOF",
    }
    # An object stream holding an object stream, five deep.
    inner = stream(b"/Filter /AHx", b"41")
    for level in range(5):
        data = b"%d 0 " % (20 + level) + inner
        inner = stream(b"/Type /ObjStm /N 1 /First %d" % data.index(b"<"), data)
    seeds["nested-object-streams"] = b"10 0 obj " + inner + b" endobj"
    for name, data in seeds.items():
        write(OBJECTS, name, data)


def filter_seed(filters, predictor=1, colors=1, bits=8, columns=1, shift=0, data=b""):
    head = bytes([len(filters)] + [FILTER_NAMES.index(f) for f in filters])
    head += bytes([PREDICTORS.index(predictor), colors if colors > 250 else colors - 1, BITS.index(bits),
                   columns >> 8, columns & 0xFF, shift])
    return head + data


def filter_seeds():
    rows = [bytes((7 * r + c) & 0xFF for c in range(12)) for r in range(20)]
    zeros = zlib.compress(bytes(64 << 20), 9)
    seeds = {
        "png-rows": filter_seed(["FlateDecode"], 12, 1, 8, 12, 0, zlib.compress(png_rows(rows, 12))),
        "png-rgb": filter_seed(["FlateDecode"], 15, 3, 8, 4, 0, zlib.compress(png_rows(rows, 12))),
        "tiff-rgb": filter_seed([], 2, 3, 8, 4, 0, bytes(range(48))),
        "tiff-4bit": filter_seed([], 2, 1, 4, 6, 0, bytes([0x31, 0xF2, 0x11, 0x90, 0x0F, 0xFF])),
        "tiff-1bit": filter_seed([], 2, 2, 1, 7, 0, bytes([0x80, 0x41, 0x22])),
        "sixteen-bits": filter_seed(["FlateDecode"], 12, 1, 16, 6, 0, zlib.compress(png_rows(rows, 12))),
        "hex-flate": filter_seed(["ASCIIHexDecode", "FlateDecode"], 1, 1, 8, 1, 0, zlib.compress(b"chain" * 9).hex().encode()),
        "ascii85": filter_seed(["ASCII85Decode"], 1, 1, 8, 1, 0, b"87cURD]j7BEbo7 z ~>"),
        "lzw": filter_seed(["LZWDecode"], 1, 1, 8, 1, 0, lzw(bytes(range(256)) * 40)),
        "run-length": filter_seed(["RunLengthDecode"], 1, 1, 8, 1, 0, run_length(b"abc" * 100) + b"\xfe\x41"),
        "dct-untouched": filter_seed(["DCTDecode"], 1, 1, 8, 1, 0, b"\xff\xd8\xff\xe0\x00\x10JFIF"),
        "unknown-names": filter_seed(["Crypt", "AHx"], 1, 1, 8, 1, 0, b"41 42 43"),
        "chained-bomb": filter_seed(["FlateDecode", "FlateDecode"], 1, 1, 8, 1, 0, zlib.compress(zeros, 9)),
        "huge-columns": filter_seed(["AHx"], 12, 255, 8, 65535, 31, b"02 01 02 03"),
        "huge-columns-tiff": filter_seed([], 2, 4, 8, 65535, 20, bytes(9)),
        "lzw-clear-fault": filter_seed(["LZWDecode"], 1, 1, 8, 1, 0, b"\x80\x16\x00"),
        "flate-damaged": filter_seed(["FlateDecode", "AHx"], 1, 1, 8, 1, 0, b"x\x9cnot deflate"),
    }
    for name, data in seeds.items():
        write(FILTERS, name, data)


if __name__ == "__main__":
    object_seeds()
    filter_seeds()
