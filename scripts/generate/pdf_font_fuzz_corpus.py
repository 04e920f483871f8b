#!/usr/bin/env python3
"""Writes the seeds of the PDF font fuzz corpus, tests/data/fuzz/pdf-fonts: PDF objects
in the layout fuzz/PdfFontFuzzEntry.h reads (indirect objects that references reach,
then font dictionaries and strings). Simple fonts with Widths, Differences and standard
encodings, Type 0 fonts with W, CIDSet and Identity-H, ToUnicode streams with every
section, an embedded encoding CMap, a damaged font program, and the cases the reader
must answer without reading out of range: a W naming CIDs past 16 bits, a lone number
at the end of W, a bfrange running backwards, an unknown encoding name, a descriptor of
the wrong kind; and for the text operators, a Type 3 font whose glyph shows its own text,
a content stream of text operators, and a string longer than a text run; predefined
CMaps over character collections and standard fonts without an Encoding; right-to-left
runs shown word by word; composite fonts with embedded TrueType and CFF programs (taken
from the text fixtures of scripts/generate/pdf_text_fixtures.py) under a predefined CMap
and Identity-H with a character collection and no ToUnicode map; right-to-left glyphs
placed one by one from the right. Rerun after changing it; the outputs are committed. Files already in the
folder that this script does not write (inputs the fuzzer found) are kept.
"""
import os
import re
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FOLDER = os.path.join(ROOT, "tests", "data", "fuzz", "pdf-fonts")


def stream(number, entries, data):
    return b"%d 0 obj << %s /Length %d >> stream\n%s\nendstream endobj\n" % (number, entries, len(data), data)


TOUNICODE = (b"/CIDInit /ProcSet findresource begin begincmap 1 begincodespacerange <0000> <FFFF> "
             b"endcodespacerange 2 beginbfchar <0001> <0041> <0002> <00660069> endbfchar "
             b"2 beginbfrange <0010> <0012> <0061> <0020> <0022> [<0031> <D83DDE00> <>] endbfrange "
             b"1 begincidrange <0100> <01FF> 100 endcidrange endcmap")

def fixture_program(name, magic):
    """The first deflated stream of a text fixture whose data starts with magic."""
    data = open(os.path.join(ROOT, "tests", "data", "pdf", "text", name), "rb").read()
    for body in re.findall(rb"stream\n(.*?)\nendstream", data, re.S):
        try:
            plain = zlib.decompress(body)
        except zlib.error:
            continue
        if plain.startswith(magic):
            return plain
    raise SystemExit("no program in " + name)


JAPAN1 = b"/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >>"

SEEDS = {
    "simple": b"<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold /FirstChar 32 /LastChar 34 "
              b"/Widths [250 333 0] /Encoding /WinAnsiEncoding >>\n"
              b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\n(Hello) <414243> ()",
    "differences": b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /LastChar 300 /Encoding << "
                   b"/BaseEncoding /WinAnsiEncoding /Differences [32 /space 65 /A.alt 128 /B.sc /f_i -5 /a "
                   b"70000 /b /uniXYZQ] >> >>\n(A\\200\\201 )",
    "type0": stream(5, b"", b"\xff\x80") +
             b"<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Calibri /Encoding /Identity-H /DescendantFonts [<< "
             b"/Subtype /CIDFontType2 /DW 1000 /W [5 [500 600] 10 12 700 70000 [9] 0 4294967295 5 13] "
             b"/FontDescriptor << /CIDSet 5 0 R /Ascent 1500 /Descent -500 >> >>] >>\n<0141000500> <01>",
    "tounicode": stream(7, b"", TOUNICODE) + stream(8, b"", b"1 begincodespacerange <00> <FF> endcodespacerange") +
                 b"<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding 8 0 R /ToUnicode 7 0 R "
                 b"/DescendantFonts [<< /Subtype /CIDFontType0 >>] >>\n"
                 b"<< /Type /Font /Subtype /TrueType /BaseFont /Y /LastChar 40 /ToUnicode 7 0 R >>\n"
                 b"<000100020010002101FF> <01020304>",
    "program": stream(9, b"/Subtype /OpenType", b"OTTO\x00\x01\x00\x00") + stream(10, b"", b"%!PS-AdobeFont-1.0") +
               b"<< /Type /Font /Subtype /TrueType /BaseFont /P1 /FirstChar 0 /LastChar 2000 "
               b"/FontDescriptor << /FontFile3 9 0 R >> >>\n"
               b"<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats /FontDescriptor << /FontFile 10 0 R >> >>\n"
               b"(abc)",
    "broken": stream(11, b"", b"1 beginbfrange <05> <03> <0041> endbfrange 1 beginbfchar <05>") +
              b"<< /Type /Font /Subtype /Type1 /FontDescriptor 5 >>\n"
              b"<< /Type /Font /Subtype /Type0 /DescendantFonts 7 >>\n"
              b"<< /Type /Font /Subtype /Type0 /Encoding /Foo /ToUnicode 11 0 R /DescendantFonts [3] >>\n"
              b"<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << >> /Encoding << "
              b"/Differences [0 /x /y] >> >>\n(\\000\\001)",
    "type3": stream(12, b"", b"600 0 d0 BT /F3 1 Tf (r) Tj ET 0 0 600 600 re f") +
             stream(13, b"", b"0 0 d0 0 0 10 10 re f") +
             b"<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 97 /LastChar 114 "
             b"/Widths [600 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 600] /CharProcs << /r 12 0 R /a 13 0 R >> "
             b"/Encoding << /Differences [97 /a 114 /r] >> >>\n(rar)",
    "content": stream(14, b"", b"BT 12 TL 5 5 Td (ab\\tc) Tj T* [(a) 10000 (b) -90000] TJ (hy-) ' (phen) ' "
                              b"2 0 0 -2 0 0 Tm (x) Tj 0 0 Td 3 Tr (\\255) Tj ET q 1 0 0 1 5 5 cm Q Q "
                              b"BT 1e30 1e30 Td (z) Tj ET") +
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\n"
               b"<< /Type /Font /Subtype /TrueType /BaseFont /Courier /FirstChar 32 /LastChar 126 >>\n"
               b"(A B) <00410042> (" + b"C" * 9000 + b")",
    "collections": b"<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiMin-W3 /Encoding /90ms-RKSJ-H /DescendantFonts [<< "
                   b"/Subtype /CIDFontType2 /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> "
                   b">>] >>\n"
                   b"<< /Type /Font /Subtype /Type0 /BaseFont /K /Encoding /Identity-V /DescendantFonts [<< "
                   b"/CIDSystemInfo << /Registry (Adobe) /Ordering (Korea1) >> >>] >>\n"
                   b"<< /Type /Font /Subtype /Type0 /BaseFont /L /Encoding /UniGB-UCS2-H /DescendantFonts [<< "
                   b"/CIDSystemInfo << /Registry (Adobe) /Ordering (" + b"GB1" * 40 + b") >> >>] >>\n"
                   b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>\n<< /Type /Font /Subtype /Type1 "
                   b"/BaseFont /Symbol >>\n<93fa967b41ff00> <82a0> ('`\\320\\261ab)",
    "right-to-left": stream(15, b"", b"1 begincodespacerange <0000> <FFFF> endcodespacerange 5 beginbfchar "
                                     b"<0001> <FE94> <0002> <FEF4> <0003> <0020> <0004> <0031> <0005> <0041> endbfchar") +
                     stream(16, b"", b"BT 10 50 Td <00010002> Tj 3 0 Td <0003> Tj <00020001> Tj 0 -12 Td "
                                     b"[<0001> -200 <0002>] TJ <000400010005> Tj ET") +
                     stream(21, b"", b"BT 1 0 0 1 40 50 Tm <0001> Tj 1 0 0 1 34 50 Tm <0002> Tj 1 0 0 1 31 50 Tm "
                                     b"<0003> Tj 1 0 0 1 19 50 Tm <00020001> Tj 1 0 0 1 13 50 Tm <0005> Tj ET") +
                     b"<< /Type /Font /Subtype /Type0 /BaseFont /Arab /Encoding /Identity-H /ToUnicode 15 0 R "
                     b"/DescendantFonts [<< /Subtype /CIDFontType2 /W [1 [500 500 250 500 500]] >>] >>\n"
                     b"<0001000200030002> <00040001>",
    "collection-programs": stream(17, b"", fixture_program("cid-unijis-truetype.pdf", b"\x00\x01\x00\x00")) +
                           stream(18, b"", bytes(range(256)) * 4) +
                           stream(19, b"/Subtype /CIDFontType0C", fixture_program("cid-identity-cff.pdf", b"\x01\x00")) +
                           stream(20, b"", b"BT 1 0 0 1 40 50 Tm <65E5> Tj 1 0 0 1 28 50 Tm <672C> Tj "
                                           b"1 0 0 1 16 50.1 Tm <8A9E3092> Tj ET") +
                           b"<< /Type /Font /Subtype /Type0 /BaseFont /D /Encoding /UniJIS-UCS2-H /DescendantFonts [<< "
                           b"/Subtype /CIDFontType2 " + JAPAN1 + b" /CIDToGIDMap 18 0 R /W [0 [500]] "
                           b"/FontDescriptor << /FontFile2 17 0 R >> >>] >>\n"
                           b"<< /Type /Font /Subtype /Type0 /BaseFont /N /Encoding /Identity-V /DescendantFonts [<< "
                           b"/Subtype /CIDFontType0 " + JAPAN1 + b" /FontDescriptor << /FontFile3 19 0 R >> >>] >>\n"
                           b"<65E5672C8A9E> <0CD407C90CE4002201080278FDE8> <FFFF0000>",
}


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(FOLDER, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
