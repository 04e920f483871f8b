#!/usr/bin/python3
"""Writes the small TrueType fonts of the PDF reader's output-map and web-font tests
(tests/data/fonts): in "TessivoArabicForms.ttf" glyphs 1 to 4 are the isolated, final,
initial and medial forms of beh, which the (3, 1) cmap maps from U+FE8F, U+FE90,
U+FE91 and U+FE92 (U+0628 to the isolated one), and glyph 5 is a letter A; in
"TessivoGlyph36.ttf" the (3, 1) cmap maps A alone, to glyph 36, a composite of glyph
37, among 38 boxes. Needs
fontTools (python3-fonttools, scripts/setup.sh); run with the system Python. Rerun
after changing it; the output is committed."""
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

from glyph_text_fonts import box

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "fonts")


def main():
    os.makedirs(OUT, exist_ok=True)
    glyphs = [(".notdef", box(50, 0, 450, 700), 500), ("behIsol", box(50, 0, 550, 300), 600),
              ("behFina", box(50, 0, 500, 250), 550), ("behInit", box(0, 0, 300, 300), 350),
              ("behMedi", box(0, 0, 250, 250), 300), ("A", box(50, 0, 550, 700), 600)]
    cmap = {0x0628: "behIsol", 0xFE8F: "behIsol", 0xFE90: "behFina", 0xFE91: "behInit", 0xFE92: "behMedi", 0x41: "A"}
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([g for g, _, _ in glyphs])
    fb.setupCharacterMap(cmap)
    fb.setupGlyf({g: shape for g, shape, _ in glyphs})
    fb.setupHorizontalMetrics({g: (advance, 0) for g, _, advance in glyphs})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Tessivo Arabic Forms", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.save(os.path.join(OUT, "TessivoArabicForms.ttf"))

    order = [".notdef"] + ["g%d" % i for i in range(1, 36)] + ["A", "Abar"]
    shapes = {g: box(50, 0, 50 + 10 * i, 700) for i, g in enumerate(order)}
    pen = TTGlyphPen(shapes)
    pen.addComponent("Abar", (1, 0, 0, 1, 0, 0))
    shapes["A"] = pen.glyph()
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A"})
    fb.setupGlyf(shapes)
    fb.setupHorizontalMetrics({g: (600, 0) for g in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Tessivo Glyph 36", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.save(os.path.join(OUT, "TessivoGlyph36.ttf"))


if __name__ == "__main__":
    main()
