#!/usr/bin/env python3
"""Writes the seeds of the PDF document fuzz corpus, tests/data/fuzz/pdf-documents: the
small files of the real-document corpus (../shared/corpus/pdf beside the source tree)
cut down to their first 4 KB, and whole small files written here that reach the
document's guards: junk before the header, a table numbered from 1, 19-byte entries,
two revisions, cross-reference streams with Index ranges and object streams, a Prev
chain that comes back, a Prev that is no number, a page tree and an outline that loop,
a deep page tree, named destinations in a name tree, rotated pages, an encrypted
trailer, annotations (links to pages, names and addresses, free text, text and button
fields) over text with replacement text, and embedded TrueType programs of a simple and a
composite font; and the text fixtures of scripts/generate/pdf_text_fixtures.py whole
(composite fonts read through their character collections, right-to-left glyphs placed
from the right). Rerun after changing it; the outputs are committed. Files already in the
folder that this script does not write (inputs the fuzzer found) are kept.
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "pdf-documents")
CORPUS = os.path.join(ROOT, "..", "shared", "corpus", "pdf")
CUT = 4096
REAL_FILES = 24


def write(name, data):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


class Pdf:
    """Objects at known offsets after an optional junk prefix; offsets from the header."""

    def __init__(self, junk=b""):
        self.data = bytearray(junk)
        self.base = len(junk)
        self.data += b"%PDF-1.7\n"
        self.offsets = {}

    def here(self):
        return len(self.data) - self.base

    def obj(self, n, body):
        self.offsets[n] = self.here()
        self.data += b"%d 0 obj\n%s\nendobj\n" % (n, body)
        return self

    def stream(self, n, dictionary, payload):
        return self.obj(n, b"<< %s /Length %d >>\nstream\n%s\nendstream" % (dictionary, len(payload), payload))

    @staticmethod
    def entry(offset, in_use, short=False):
        return b"%010d %05d %s%s" % (offset, 0 if in_use else 65535, b"n" if in_use else b"f",
                                     b"\n" if short else b"\r\n")

    def xref(self, size, trailer, short=False, first=0):
        at = self.here()
        self.data += b"xref\n%d %d\n" % (first, size)
        for n in range(size):
            self.data += self.entry(self.offsets[n], True, short) if n in self.offsets else self.entry(0, False, short)
        self.data += b"trailer\n<< /Size %d %s >>\n" % (size, trailer)
        return at

    def startxref(self, at):
        self.data += b"startxref\n%d\n%%%%EOF\n" % at
        return bytes(self.data)

    def finish(self, trailer=b"/Root 1 0 R"):
        return self.startxref(self.xref(max(self.offsets) + 1, trailer))


def tree(pdf, pages, catalog=b""):
    pdf.obj(1, b"<< /Type /Catalog /Pages 2 0 R %s >>" % catalog)
    kids = b" ".join(b"%d 0 R" % (3 + i) for i in range(len(pages)))
    pdf.obj(2, b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, len(pages)))
    for i, page in enumerate(pages):
        pdf.obj(3 + i, b"<< /Type /Page /Parent 2 0 R %s >>" % page)
    return pdf


def entry3(kind, second, third=0):
    return bytes([kind, (second >> 8) & 0xFF, second & 0xFF, third])


def seeds():
    write("simple.pdf", tree(Pdf(), [b"/MediaBox [0 0 612 792] /Contents 5 0 R"]).stream(5, b"", b"BT ET").finish())
    write("junk-before-header.pdf", tree(Pdf(b"j" * 100), [b"/MediaBox [0 0 612 792]"]).finish())
    write("rotated.pdf", tree(Pdf(), [b"/MediaBox [0 792 612 0] /Rotate -270", b"/Rotate 450",
                                      b"/MediaBox [0 0 1e30 -1e30] /Rotate 1e40", b"/MediaBox [1 2]"]).finish())
    pdf = tree(Pdf(), [b""])
    at = pdf.here()
    pdf.data += b"xref\n1 4\n" + Pdf.entry(0, False) + b"".join(Pdf.entry(pdf.offsets[n], True) for n in (1, 2, 3))
    pdf.data += b"trailer\n<< /Size 4 /Root 1 0 R >>\n"
    write("numbered-from-one.pdf", pdf.startxref(at))
    pdf = tree(Pdf(), [b""])
    write("short-entries.pdf", pdf.startxref(pdf.xref(4, b"/Root 1 0 R", short=True)))
    pdf = tree(Pdf(), [b""]).obj(4, b"(old)").obj(5, b"(five)")
    first = pdf.xref(6, b"/Root 1 0 R")
    pdf.startxref(first)
    pdf.obj(4, b"(new)")
    second = pdf.here()
    pdf.data += (b"xref\n4 2\n" + Pdf.entry(pdf.offsets[4], True) + Pdf.entry(0, False) +
                 b"trailer\n<< /Size 6 /Root 1 0 R /Prev %d >>\n" % first)
    write("two-revisions.pdf", pdf.startxref(second))
    pdf = tree(Pdf(), [b""])
    looped = pdf.here()
    pdf.data += b"xref\n0 4\n" + b"".join(Pdf.entry(pdf.offsets.get(n, 0), n in pdf.offsets) for n in range(4))
    pdf.data += b"trailer\n<< /Size 4 /Root 1 0 R /Prev %d >>\n" % looped
    write("prev-loop.pdf", pdf.startxref(looped))
    write("prev-no-number.pdf", tree(Pdf(), [b""]).finish(b"/Root 1 0 R /Prev /X"))
    # Cross-reference stream with ranges, an object stream, objects that hold each other.
    pdf = tree(Pdf(), [b"/Contents 7 0 R"])
    pdf.stream(12, b"/Type /ObjStm /N 2 /First 8", b"7 0 8 9 (seven)  (eight)")
    entries = b"".join(entry3(1, pdf.offsets[n]) for n in (1, 2, 3)) + entry3(2, 12, 0) + entry3(2, 12, 1)
    entries += entry3(1, pdf.offsets[12]) + entry3(2, 21) + entry3(2, 20)
    at = pdf.here()
    pdf.stream(22, b"/Type /XRef /W [1 2 1] /Index [1 3 7 2 12 1 20 2] /Size 23 /Root 1 0 R", entries)
    write("xref-stream.pdf", pdf.startxref(at))
    # A tree and an outline that come back, a name tree two levels deep.
    pdf = Pdf()
    pdf.obj(1, b"<< /Type /Catalog /Pages 2 0 R /Outlines 10 0 R /Names << /Dests 20 0 R >> >>")
    pdf.obj(2, b"<< /Type /Pages /Kids [3 0 R 2 0 R 4 0 R 3 0 R] >>")
    pdf.obj(3, b"<< /Type /Page /Parent 2 0 R >>")
    pdf.obj(4, b"<< /Kids [4 0 R 5 0 R] >>")
    pdf.obj(5, b"<< /Type /Page /Parent 4 0 R /Rotate 90 /MediaBox [0 0 450 300] >>")
    pdf.obj(10, b"<< /First 11 0 R >>")
    pdf.obj(11, b"<< /Title <FEFF00410042> /Dest [3 0 R /Fit] /Next 12 0 R /First 11 0 R >>")
    pdf.obj(12, b"<< /Title (named) /Dest (deep) /Next 13 0 R >>")
    pdf.obj(13, b"<< /Title (action) /A << /S /GoTo /D (first) >> /Next 11 0 R >>")
    pdf.obj(20, b"<< /Kids [21 0 R 22 0 R 20 0 R] >>")
    pdf.obj(21, b"<< /Names [(first) [5 0 R /Fit]] >>")
    pdf.obj(22, b"<< /Kids [23 0 R] >>")
    pdf.obj(23, b"<< /Names [(deep) << /D [3 0 R /XYZ 0 0 0] >>] >>")
    write("loops-and-names.pdf", pdf.finish())
    pdf = Pdf()
    pdf.obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    for n in range(2, 400):
        pdf.obj(n, b"<< /Kids [%d 0 R] >>" % (n + 1))
    pdf.obj(400, b"<< /Type /Page >>")
    write("deep-tree.pdf", pdf.finish())
    write("encrypted.pdf", tree(Pdf(), [b""]).obj(9, b"<< /Filter /Standard >>").finish(b"/Root 1 0 R /Encrypt 9 0 R"))
    write("self-length.pdf", tree(Pdf(), [b"/Contents 4 0 R"]).obj(4, b"<< /Length 4 0 R >>\nstream\nq Q\nendstream")
          .finish())

    annots = (b"[<< /Subtype /Link /Rect [70 695 120 715] /Dest [5 0 R /XYZ 0 0 0] >> "
              b"<< /Subtype /Link /Rect [70 695 120 715] /Dest (Chap) >> "
              b"<< /Subtype /Link /Rect [70 695 120 715] /A << /S /URI /URI (https://example.org/) >> >> "
              b"<< /Subtype /Link /Rect [1 2 3] >> "
              b"<< /Subtype /FreeText /Rect [72 600 172 630] /RC (<body><p>Note</p></body>) >> "
              b"<< /Subtype /Widget /FT /Tx /T <FEFF004E> /V (Smith) /DA (/F1 12 Tf 0 0 1 rg) /Rect [72 500 272 520] >> "
              b"<< /Subtype /Widget /FT /Btn /T (B) /MK << /CA (Go) >> /F 4 /Rect [72 400 172 420] >> "
              b"<< /Subtype /Widget /F 2 /V (hidden) /Rect [0 0 9 9] >>]")
    pdf = tree(Pdf(), [b"/MediaBox [0 0 612 792] /Contents 9 0 R /Annots " + annots +
                       b" /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
                       b"/Properties << /P0 << /ActualText (fi) >> >> >>", b"", b""],
               b"/Names << /Dests << /Names [(Chap) [4 0 R /Fit]] >> >>")
    write("annotations.pdf", pdf.stream(9, b"", b"BT /F1 10 Tf 72 700 Td (Link) Tj /Span << /ActualText (x) >> BDC "
                                              b"(\\256) Tj EMC /Span /P0 BDC (y) Tj EMC EMC ET").finish())

    # Embedded programs that become web fonts: a simple TrueType font and a composite one
    # whose ToUnicode map gives two codes one letter (an output map), with a CIDToGIDMap.
    fonts = os.path.join(ROOT, "tests", "data", "fonts")
    with open(os.path.join(fonts, "TessivoGlyph36.ttf"), "rb") as f:
        simple = f.read()
    with open(os.path.join(fonts, "TessivoArabicForms.ttf"), "rb") as f:
        composite = f.read()
    pdf = tree(Pdf(), [b"/MediaBox [0 0 612 792] /Contents 9 0 R /Resources << /Font << /F1 10 0 R /F2 11 0 R >> >>"])
    pdf.obj(10, b"<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+G /FirstChar 65 /LastChar 65 /Widths [600] "
                b"/Encoding /WinAnsiEncoding /FontDescriptor << /FontName /ABCDEF+G /FontFile2 12 0 R >> >>")
    pdf.obj(11, b"<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Beh /Encoding /Identity-H /ToUnicode 13 0 R "
                b"/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Beh /CIDToGIDMap 14 0 R "
                b"/FontDescriptor << /FontName /ABCDEF+Beh /FontFile2 15 0 R >> >>] >>")
    pdf.stream(12, b"", simple)
    pdf.stream(13, b"", b"5 beginbfchar <0001> <0628> <0002> <0628> <0003> <0628> <0004> <0628> <0005> <00660069> "
                        b"endbfchar")
    pdf.stream(14, b"", bytes(b for cid in range(6) for b in (0, cid)))
    pdf.stream(15, b"", composite)
    write("embedded-fonts.pdf", pdf.stream(9, b"", b"BT /F1 12 Tf 72 700 Td (AAB) Tj /F2 12 Tf 0 -20 Td "
                                                  b"<00010002000300040005> Tj ET").finish())


def real_files():
    if not os.path.isdir(CORPUS):
        return
    names = sorted(os.listdir(CORPUS), key=lambda n: (os.path.getsize(os.path.join(CORPUS, n)), n))
    for name in names[:REAL_FILES]:
        with open(os.path.join(CORPUS, name), "rb") as f:
            write("corpus-" + name, f.read(CUT))


def text_fixtures():
    folder = os.path.join(ROOT, "tests", "data", "pdf", "text")
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            write("text-" + name, f.read())


seeds()
real_files()
text_fixtures()
