#!/usr/bin/python3
"""Writes the two small TrueType fonts of the glyph logical-text tests
(tests/data/fonts): "TessivoGlyphInk.ttf" maps U+200B to a glyph of no advance that has
an outline, U+FEF3 (yeh, initial form) and U+FBFE (Farsi yeh, initial form) to one
glyph, and U+067E (peh) to its own; "TessivoGlyphBlank.ttf" maps U+200B to an empty
glyph of no advance. Needs fontTools (python3-fonttools, scripts/setup.sh); run with
the system Python. Rerun after changing it; the outputs are committed."""
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "fonts")


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def empty():
    return TTGlyphPen(None).glyph()


def build(name, family, glyphs, cmap):
    order = [g for g, _, _ in glyphs]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf({g: shape for g, shape, _ in glyphs})
    fb.setupHorizontalMetrics({g: (advance, 0) for g, _, advance in glyphs})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.save(os.path.join(OUT, name))


def main():
    os.makedirs(OUT, exist_ok=True)
    build("TessivoGlyphInk.ttf", "Tessivo Glyph Ink",
          [(".notdef", box(50, 0, 450, 700), 500), ("space", empty(), 250), ("zwspInk", box(0, 0, 10, 700), 0),
           ("yehInit", box(50, 0, 350, 300), 400), ("peh", box(50, 0, 550, 300), 600)],
          {0x20: "space", 0x200B: "zwspInk", 0xFEF3: "yehInit", 0xFBFE: "yehInit", 0x067E: "peh"})
    build("TessivoGlyphBlank.ttf", "Tessivo Glyph Blank",
          [(".notdef", box(50, 0, 450, 700), 500), ("space", empty(), 250), ("zwsp", empty(), 0)],
          {0x20: "space", 0x200B: "zwsp"})


if __name__ == "__main__":
    main()
