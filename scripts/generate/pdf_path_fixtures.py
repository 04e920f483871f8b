#!/usr/bin/python3
"""Writes the path-only PDF pages the content processor's tests compare with poppler:

  tests/data/pdf/paths-cairo.pdf   drawn with python3-cairo: fills, strokes of several
                                   widths, dashes, clips, the even-odd rule, nested
                                   transforms and curves, one page each;
  tests/data/pdf/paths-spaces.pdf  content streams written here by hand, for what cairo
                                   never writes: colour spaces from the resources
                                   (DeviceGray, Indexed, DeviceRGB by name, Separation
                                   with a tint function), W* clips, b and B* painting, y and v curves,
                                   nested q/Q with clips restored, unknown operators and
                                   one with too few operands.

Every page is 150 by 150 points (200 by 200 pixels at 96 dpi) and holds neither text
nor images. Run from the source folder: /usr/bin/python3 scripts/generate/pdf_path_fixtures.py
"""
import math
import os
import zlib

import cairo

from pdf_fuzz_corpus import pdf, stream

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "pdf")
SIZE = 150


def cairo_pages(path):
    surface = cairo.PDFSurface(path, SIZE, SIZE)
    surface.set_metadata(cairo.PDFMetadata.CREATE_DATE, "2026-01-01T00:00:00Z")
    c = cairo.Context(surface)

    # Fills.
    c.set_source_rgb(0.9, 0.1, 0.1)
    c.rectangle(10, 10, 60, 40)
    c.fill()
    c.set_source_rgb(0.1, 0.6, 0.2)
    c.arc(105, 40, 30, 0, 2 * math.pi)
    c.fill()
    c.set_source_rgb(0.2, 0.2, 0.8)
    c.move_to(20, 140)
    c.line_to(75, 70)
    c.line_to(130, 140)
    c.close_path()
    c.fill()
    surface.show_page()

    # Strokes of several widths.
    for i, width in enumerate((1, 2.5, 4, 8)):
        c.set_source_rgb(0.1 * i, 0.2, 0.7 - 0.15 * i)
        c.set_line_width(width)
        c.move_to(15, 20 + 30 * i)
        c.line_to(135, 20 + 30 * i + 10)
        c.stroke()
    c.set_source_rgb(0.5, 0.2, 0.1)
    c.set_line_width(3)
    c.rectangle(20, 120, 110, 20)
    c.stroke()
    surface.show_page()

    # Dashes.
    for i, dashes in enumerate(([6, 3], [2, 2], [10, 4, 2, 4], [12])):
        c.set_source_rgb(0, 0, 0)
        c.set_line_width(3)
        c.set_dash(dashes)
        c.move_to(15, 25 + 30 * i)
        c.line_to(135, 25 + 30 * i)
        c.stroke()
    c.set_dash([])
    surface.show_page()

    # Clips, one inside another, and one restored.
    c.save()
    c.rectangle(20, 20, 110, 110)
    c.clip()
    c.save()
    c.arc(75, 75, 45, 0, 2 * math.pi)
    c.clip()
    c.set_source_rgb(0.9, 0.6, 0.1)
    c.rectangle(0, 0, 150, 150)
    c.fill()
    c.restore()
    c.set_source_rgb(0.1, 0.3, 0.6)
    c.rectangle(0, 0, 60, 60)
    c.fill()
    c.restore()
    c.set_source_rgb(0.3, 0.3, 0.3)
    c.rectangle(100, 120, 40, 25)
    c.fill()
    surface.show_page()

    # The even-odd rule: a five-pointed star and a frame.
    c.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    c.set_source_rgb(0.6, 0.1, 0.5)
    for k in range(5):
        a = -math.pi / 2 + k * 4 * math.pi / 5
        x, y = 75 + 55 * math.cos(a), 70 + 55 * math.sin(a)
        c.move_to(x, y) if k == 0 else c.line_to(x, y)
    c.close_path()
    c.fill()
    c.rectangle(10, 125, 130, 20)
    c.rectangle(20, 130, 110, 10)
    c.fill()
    c.set_fill_rule(cairo.FILL_RULE_WINDING)
    surface.show_page()

    # Nested transforms.
    c.save()
    c.translate(75, 75)
    for i in range(6):
        c.save()
        c.rotate(i * math.pi / 3)
        c.translate(35, 0)
        c.scale(1.5, 1.5)
        c.set_source_rgb(0.15 * i, 0.4, 0.9 - 0.12 * i)
        c.rectangle(-8, -5, 16, 10)
        c.fill()
        c.restore()
    c.set_source_rgb(0, 0, 0)
    c.set_line_width(2)
    c.rotate(math.pi / 8)
    c.rectangle(-15, -15, 30, 30)
    c.stroke()
    c.restore()
    surface.show_page()

    # Curves, filled and stroked.
    c.set_source_rgb(0.2, 0.5, 0.5)
    c.move_to(10, 80)
    c.curve_to(40, 0, 110, 160, 140, 80)
    c.line_to(140, 140)
    c.line_to(10, 140)
    c.close_path()
    c.fill()
    c.set_source_rgb(0.8, 0.2, 0.2)
    c.set_line_width(2.5)
    c.move_to(10, 40)
    c.curve_to(50, 5, 100, 75, 140, 20)
    c.stroke()
    surface.show_page()
    surface.finish()


# --- the hand-written pages ---

SPACES = (
    "/ColorSpace << /Gr /DeviceGray "
    "/Ix [/Indexed /DeviceRGB 2 <ff0000 00a000 2040ff>] "
    "/Rgb /DeviceRGB "
    "/Sep [/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [0.8 0.1 0.6] /N 1 >>] >>"
)

HAND_PAGES = [
    # Colour spaces from the resources.
    b"""/Gr cs 0.3 sc 10 10 60 60 re f
/Ix cs 0 sc 80 10 60 60 re f 1 sc 10 80 60 25 re f 2 scn 10 115 60 25 re f
/Rgb cs 0.2 0.6 0.9 sc 80 80 60 25 re f
/Sep cs 1 scn 80 115 60 25 re f 0.5 scn 100 120 20 15 re f
""",
    # W* clips and even-odd fills.
    b"""q 20 20 110 110 re 50 50 50 50 re W* n
0.9 0.5 0.1 rg 0 0 150 150 re f Q
0.1 0.2 0.6 rg 60 60 30 30 re 65 65 20 20 re f*
""",
    # b, B, B* and s with widths and colours.
    b"""4 w 0.1 0.3 0.8 RG 0.9 0.9 0.2 rg 15 15 50 50 re B
0.8 0.1 0.1 RG 85 15 m 135 15 l 110 65 l b
2 w 0 0.5 0 RG 0.7 0.9 0.7 rg 15 85 50 50 re 25 95 30 30 re B*
6 w 0.3 0.3 0.3 RG 85 85 m 135 85 l 135 135 l s
""",
    # v and y curves, and nested q/Q with clips restored.
    b"""q 1 0 0 1 10 10 cm
0.2 0.4 0.6 rg 0 0 m 40 120 60 0 v 120 0 130 60 y h f
Q
q 0 0 75 150 re W n
q 0 75 150 75 re W n 0.9 0.2 0.2 rg 0 0 150 150 re f Q
0.2 0.7 0.3 rg 0 0 150 40 re f Q
0.4 g 100 100 40 40 re f
""",
    # Unknown operators are skipped; the drawing goes on.
    b"""1 2 3 xyz 0.8 0.4 0 rg 10 10 130 40 re f
BX 5 unknownop EX 0 0.4 0.8 rg 10 60 130 40 re f
0.5 0 0 0.5 0 0 cm 1 0 0 rg 20 220 260 40 re f
""",
    # An operator with too few operands is skipped too (poppler stops drawing there).
    b"""0.8 0.4 0 rg 10 10 130 40 re f
7 re f 0 0.4 0.8 rg 10 60 130 40 re f
""",
]


def hand_pdf(path):
    # Objects 1 and 2 are the catalog and the page tree; each page brings its content
    # stream and its page dictionary.
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None]
    kids = []
    for content in HAND_PAGES:
        objects.append(stream(b"/Filter /FlateDecode", zlib.compress(content)))
        objects.append(("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << %s >> "
                        "/Contents %d 0 R >>" % (SIZE, SIZE, SPACES, len(objects))).encode())
        kids.append(len(objects))
    objects[1] = ("<< /Type /Pages /Kids [%s] /Count %d >>" %
                  (" ".join("%d 0 R" % k for k in kids), len(kids))).encode()
    with open(path, "wb") as f:
        f.write(pdf(objects))


def main():
    os.makedirs(OUT, exist_ok=True)
    cairo_pages(os.path.join(OUT, "paths-cairo.pdf"))
    hand_pdf(os.path.join(OUT, "paths-spaces.pdf"))


if __name__ == "__main__":
    main()
