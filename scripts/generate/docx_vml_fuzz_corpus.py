#!/usr/bin/python3
"""Writes the seed corpus of the VML shape base's fuzz entry (fuzz/DocxVmlFuzzEntry.h)
into tests/data/fuzz/docx-vml: one file a seed, its first byte picking the element and
the story, the rest the element's text after its tag name. The seeds cover groups and
their coordinate spaces, header shapes anchored to the page, fills with opacities and
pictures, strokes, text-box insets, picture frames, and malformed or hostile values.

Usage: docx_vml_fuzz_corpus.py
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "docx-vml")

# Bits 0-2 of the first byte: rect, roundrect, line, shape, group, oval, rect in a group,
# shape in a group; bit 3: in a header; bit 4: pictures embedded.
RECT, ROUNDRECT, LINE, SHAPE, GROUP, OVAL, RECT_IN_GROUP, SHAPE_IN_GROUP = range(8)
HEADER = 8
EMBED = 16

SEEDS = [
    ("group", GROUP, 'style="position:absolute;width:100pt;height:50pt" coordsize="21600,21600" coordorigin="-10,5">'
     '<v:rect style="position:absolute;left:10800;top:10800;width:10800;height:10800" fillcolor="red [2]"/>'),
    ("group-nested", RECT_IN_GROUP, 'style="position:absolute;left:100;top:200;width:1000;height:500" '
     'coordsize="10,abc" coordorigin="1,5;x">'),
    ("header-right", RECT | HEADER, 'style="position:absolute;mso-position-vertical-relative:page;'
     'mso-position-horizontal-relative:page;left:100pt;width:50pt;height:20pt">'),
    ("header-aligned", SHAPE | HEADER, 'style="position:absolute;mso-position-horizontal:right;'
     'mso-position-horizontal-relative:page;width:50pt;mso-wrap-distance-right:0;top:3pt;'
     'mso-position-vertical-relative:margin" type="#_x0000_t202"><v:textbox inset="91440,5000pt,0,1mm"/>'),
    ("centred", OVAL, 'style="position:absolute;top:5pt;height:100px;width:30px;mso-position-vertical:center;'
     'mso-position-horizontal:center"><w10:wrap anchory="margin" anchorx="margin"/>'),
    ("fill-opacity", ROUNDRECT, 'fillcolor="#0c0" filled="t"><v:fill opacity="32768f"/>'),
    ("fill-picture", RECT | EMBED, '><v:fill r:id="rId9" opacity="50%"/>'),
    ("fill-picture-path", ROUNDRECT | HEADER, 'fillcolor="red"><v:fill r:id="rId9"/>'),
    ("fill-zero", RECT, 'fillcolor="red"><v:fill opacity="0f"/>'),
    ("stroke-line", LINE, 'strokeweight="2pt" strokecolor="#123456 [4]" from="0,0" to="10pt,0">'
     '<v:stroke dashstyle="dash"/>'),
    ("picture-frame", SHAPE, 'o:bordertopcolor="#000000" o:borderleftcolor="#000000" o:borderbottomcolor="this" '
     'o:borderrightcolor="#000000" stroked="t" strokeweight="1e9pt"><v:imagedata r:id="rId9"/>'
     '<w10:bordertop type="single" width="8"/><w10:borderleft type="single" width="8"/>'
     '<w10:borderbottom type="single" width="8"/><w10:borderright type="double" width="8"/>'),
    ("hostile-style", RECT | HEADER, 'style="font-family:&quot;Arial&quot;;behavior:url(#default#VML);'
     'x\\:y:1;left:1e40pt;top:-9999999in;rotation:45deg;width:50pt" fillcolor="red;x:url(y)" '
     'strokecolor="&lt;b&gt;">'),
    ("control-colour", OVAL, 'fillcolor="red\x01" strokecolor="\x7fblue" filled="t">'),
    ("shape-type", SHAPE_IN_GROUP, 'type="#_x0000_t75" fillcolor="blue" style="rotation:-30;width:10;height:10">'
     '<v:textpath string="x"/><v:fill opacity="0.25"/>'),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        os.remove(os.path.join(OUT, name))
    for name, pick, text in SEEDS:
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(bytes([pick]) + text.encode("utf-8"))


if __name__ == "__main__":
    main()
