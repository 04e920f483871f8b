#!/usr/bin/python3
"""Writes the seed corpus of the VML shape base's fuzz entry (fuzz/DocxVmlFuzzEntry.h)
into tests/data/fuzz/docx-vml: one file a seed, its first byte picking the element and
the story, the rest the element's text after its tag name. The seeds cover groups and
their coordinate spaces, header shapes anchored to the page, fills with opacities and
pictures, strokes, text-box insets, picture frames, and malformed or hostile values;
and the element classes: rounded corners, oval rings, lines in each of their five ways
(degenerate, unreadable and huge ends among them), connectors and path shapes, WordArt,
pictures, and alternate content nested in a text box.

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
    ("roundrect-arcsize", ROUNDRECT, 'style="position:absolute;width:120px;height:60px" arcsize="10923f">'),
    ("roundrect-bad-arcsize", ROUNDRECT, 'style="width:1e30pt;height:-5pt" arcsize="1,5f">'),
    ("oval-ring", OVAL, 'style="position:absolute;width:75pt;height:37.5pt" strokeweight="1e40pt">'
     '<v:stroke dashstyle="longdashdot" color="#abc"/><v:fill opacity="0"/>'),
    ("line-border", LINE, 'from="0,0" to="100pt,0" style="rotation:45">'),
    ("line-degenerate", LINE, 'from="10,10" to="10,10">'),
    ("line-unreadable", LINE, 'from="12abc,-" to=",1e400" style="flip:xy">'),
    ("line-huge", LINE, 'from="-1000000000,1e9pt" to="999999999.5in,0" strokeweight="1001">'
     '<v:stroke startarrow="open" endarrow="classic" startarrowwidth="wide" endarrowlength="long"/>'),
    ("line-ends", LINE | HEADER, 'from="0,0" to="0,50pt" style="position:absolute;mso-position-horizontal-relative:page">'
     '<v:stroke endarrow="oval" startarrow="block" endcap="round" dashstyle="1 1"/>'),
    ("line-box", LINE, 'style="position:absolute;width:50pt;height:20pt;flip:y;mso-position-vertical-relative:margin">'
     '<v:stroke opacity="0.5"/>'),
    ("line-in-group", GROUP, 'style="position:absolute;width:100pt;height:50pt" coordsize="100,50" '
     'coordorigin="-5,5"><v:line from="0,0" to="100,50"><v:stroke endarrow="block"/></v:line>'
     '<v:line from="1e12,0" to="0,0"/>'),
    ("connector", SHAPE, 'type="#_x0000_t32" style="position:absolute;width:100px;height:50px;flip:x">'
     '<v:stroke endarrow="diamond"/>'),
    ("path-triangle", SHAPE_IN_GROUP, 'style="position:absolute;width:1000;height:1000" coordsize="21600,21600" '
     'path="m0,0l10800,21600,21600,0xe" fillcolor="#f00"><v:stroke dashstyle="dash"/>'),
    ("path-curves", SHAPE, 'style="position:absolute;width:80pt;height:60pt" coordsize=",1000" '
     'path="m 0 0 c 10 10 20 20 30 0 x m 5,5 v 1,1,2,2,3,3 r 4 4 l 9 9 e" filled="t"><v:fill opacity=".5"/>'),
    ("path-refused", SHAPE, 'style="width:80pt;height:60pt" path="m0,0qx10,10wa1,2,3,4t5,5e m1,1">'),
    ("wordart", SHAPE, 'style="position:absolute;width:200pt;height:40pt" fillcolor="red">'
     '<v:textpath style="font-family:&quot;Ar&lt;ial&quot;;font-size:1e39pt;color:url(x)" string="a&lt;&amp;b"/>'),
    ("wordart-empty", SHAPE, 'style="width:20pt"><v:textpath style="font-size:20pt" string=""/>'),
    ("picture", SHAPE | EMBED, 'style="position:absolute;width:80pt;height:40pt"><v:imagedata r:id="rId9"/>'
     '<v:imagedata r:id="rIdMissing"/><v:imagedata/>'),
    ("picture-linked", SHAPE, 'style="width:80pt"><v:imagedata r:id="rId9" o:title="&quot;x"/>'),
    ("alternate-in-box", RECT, 'style="position:absolute;width:100pt;height:40pt"><v:textbox><w:txbxContent><w:p>'
     '<mc:AlternateContent><mc:Choice Requires="wps"><mc:AlternateContent><mc:Choice Requires="wpc"/>'
     '<mc:Fallback><v:oval style="width:5pt;height:5pt"/></mc:Fallback></mc:AlternateContent></mc:Choice>'
     '<mc:Fallback><v:line from="0,0" to="5,5"/></mc:Fallback></mc:AlternateContent></w:p></w:txbxContent>'
     '</v:textbox>'),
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
