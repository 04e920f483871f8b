#!/usr/bin/python3
"""Writes the presentation fixtures of tests/data/office/pptx: shapes.pptx, a deck of
hand-written part XML (a master with a background, a decoration and placeholders, a
layout, three slides of boxes, ellipses, lines with arrowheads, presets, a custom
geometry, gradients, outlines, dashes, shadows, rotation and flips, and text with runs,
links, bullets and theme fonts). pptx_fixtures.sh saves it again through LibreOffice.
Beside it fills.pptx, one slide a fill or colour rule whose pixels the tests look at: a
theme colour darkened on HSL's luminance, a picture band tiled at the picture's own
size, a background gradient whose stops are stored out of order, a slide that holds only
a chart over its background, a hidden slide and a bullet in its own colour.

Usage: pptx_fixtures.py <output folder>
"""
import os
import struct
import sys
import zipfile
import zlib

NS = (' xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"'
      ' xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
      ' xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
RELNS = ' xmlns="http://schemas.openxmlformats.org/package/2006/relationships"'
RT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
CT = "application/vnd.openxmlformats-officedocument.presentationml."
EMU = 9525


def rel(rid, kind, target, extra=""):
    return '<Relationship Id="%s" Type="%s%s" Target="%s"%s/>' % (rid, RT, kind, target, extra)


def rels(*body):
    return "<Relationships%s>%s</Relationships>" % (RELNS, "".join(body))


def xfrm(x, y, w, h, attrs=""):
    return '<a:xfrm%s><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></a:xfrm>' % (
        attrs, x * EMU, y * EMU, w * EMU, h * EMU)


def solid(rgb):
    return '<a:solidFill><a:srgbClr val="%s"/></a:solidFill>' % rgb


def line(w, rgb, extra=""):
    return '<a:ln w="%d">%s%s</a:ln>' % (w * EMU, solid(rgb), extra)


def para(runs, ppr=""):
    return "<a:p>%s%s</a:p>" % (ppr, runs)


def run(text, rpr=""):
    return '<a:r><a:rPr lang="en-US"%s</a:rPr><a:t>%s</a:t></a:r>' % (rpr or ">", text)


def body(paras, bodypr="<a:bodyPr/>"):
    return "<p:txBody>%s<a:lstStyle/>%s</p:txBody>" % (bodypr, "".join(paras))


SHAPE_ID = [10]


def sp(name, sppr, text="", ph="", attrs="", style=""):
    SHAPE_ID[0] += 1
    nvpr = "<p:nvPr>%s</p:nvPr>" % ('<p:ph %s/>' % ph if ph else "")
    return ('<p:sp%s><p:nvSpPr><p:cNvPr id="%d" name="%s"/><p:cNvSpPr/>%s</p:nvSpPr><p:spPr>%s</p:spPr>%s%s'
            '</p:sp>' % (attrs, SHAPE_ID[0], name, nvpr, sppr, style, text))


def cxn(name, sppr):
    SHAPE_ID[0] += 1
    return ('<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="%d" name="%s"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr>'
            '<p:spPr>%s</p:spPr></p:cxnSp>' % (SHAPE_ID[0], name, sppr))


def geom(name):
    return '<a:prstGeom prst="%s"><a:avLst/></a:prstGeom>' % name


def tree(shapes):
    return ('<p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
            '<p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/>'
            '<a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>%s</p:spTree>' % "".join(shapes))


THEME = ('<a:theme%s name="Fixture"><a:themeElements><a:clrScheme name="Fixture">'
         '<a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:sysClr val="window" '
         'lastClr="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="1F3864"/></a:dk2><a:lt2><a:srgbClr val="E7E6E6"/></a:lt2>'
         '<a:accent1><a:srgbClr val="4472C4"/></a:accent1><a:accent2><a:srgbClr val="ED7D31"/></a:accent2>'
         '<a:accent3><a:srgbClr val="A5A5A5"/></a:accent3><a:accent4><a:srgbClr val="FFC000"/></a:accent4>'
         '<a:accent5><a:srgbClr val="5B9BD5"/></a:accent5><a:accent6><a:srgbClr val="70AD47"/></a:accent6>'
         '<a:hlink><a:srgbClr val="0563C1"/></a:hlink><a:folHlink><a:srgbClr val="954F72"/></a:folHlink>'
         '</a:clrScheme><a:fontScheme name="Fixture"><a:majorFont><a:latin typeface="Liberation Serif"/>'
         '<a:ea typeface=""/><a:cs typeface=""/></a:majorFont><a:minorFont><a:latin typeface="Liberation Sans"/>'
         '<a:ea typeface=""/><a:cs typeface=""/></a:minorFont></a:fontScheme><a:fmtScheme name="Fixture">'
         '<a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:gradFill><a:gsLst>'
         '<a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="50000"/></a:schemeClr></a:gs><a:gs pos="100000">'
         '<a:schemeClr val="phClr"/></a:gs></a:gsLst><a:lin ang="5400000"/></a:gradFill><a:solidFill>'
         '<a:schemeClr val="phClr"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln w="12700"><a:solidFill>'
         '<a:schemeClr val="phClr"/></a:solidFill></a:ln><a:ln w="19050"><a:solidFill><a:schemeClr val="phClr"/>'
         '</a:solidFill></a:ln><a:ln w="28575"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>'
         '</a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle>'
         '<a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>'
         '<a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill>'
         '<a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
         '</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>' % NS)

STYLE = ('<p:style><a:lnRef idx="2"><a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr></a:lnRef>'
         '<a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef><a:effectRef idx="0"><a:schemeClr '
         'val="accent1"/></a:effectRef><a:fontRef idx="minor"><a:schemeClr val="lt1"/></a:fontRef></p:style>')

MASTER = ('<p:sldMaster%s><p:cSld><p:bg><p:bgPr>%s<a:effectLst/></p:bgPr></p:bg>%s</p:cSld>'
          '<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" '
          'accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" '
          'folHlink="folHlink"/><p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst>'
          '<p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr sz="4000"><a:latin typeface="+mj-lt"/></a:defRPr>'
          '</a:lvl1pPr></p:titleStyle><p:bodyStyle><a:lvl1pPr><a:defRPr sz="2400"/></a:lvl1pPr></p:bodyStyle>'
          '</p:txStyles></p:sldMaster>') % (NS, solid("FFFFFF"), tree([
              sp("Title Placeholder", xfrm(48, 30, 864, 100) + geom("rect"),
                 body([para(run("Master title"))], '<a:bodyPr anchor="ctr"/>'), ph='type="title"'),
              sp("Text Placeholder", xfrm(48, 150, 864, 480) + geom("rect"),
                 body([para(run("Master text"))]), ph='type="body" idx="1"'),
              sp("Band", xfrm(0, 690, 960, 30) + geom("rect") + solid("1F3864") + '<a:ln><a:noFill/></a:ln>',
                 body([para(run("Tessivo fixture deck", ' sz="1200"><a:solidFill><a:srgbClr val="FFFFFF"/>'
                                                     '</a:solidFill>'))], '<a:bodyPr anchor="ctr"/>')),
          ]))

LAYOUT = ('<p:sldLayout%s type="obj" preserve="1"><p:cSld name="Title and Content">%s</p:cSld>'
          '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>') % (NS, tree([
              sp("Title 1", "", body([para("")]), ph='type="title"'),
              sp("Content Placeholder 2", "", body([para("")]), ph='idx="1"'),
          ]))

SLIDES = [
    tree([
        sp("Title 1", "", body([para(run("Shapes and their outlines"))]), ph='type="title"'),
        sp("Box", xfrm(60, 160, 240, 120) + geom("rect") + solid("FFC000") + line(3, "7F6000"),
           body([para(run("Plain box", ' sz="2000" b="1">'))], '<a:bodyPr anchor="ctr"/>')),
        sp("Oval", xfrm(360, 160, 240, 120) + geom("ellipse") +
           '<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="5B9BD5"/></a:gs><a:gs pos="100000">'
           '<a:srgbClr val="1F3864"/></a:gs></a:gsLst><a:lin ang="5400000"/></a:gradFill>' + line(2, "000000"),
           body([para(run("Round gradient", ' sz="1800"><a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill>'),
                      '<a:pPr algn="ctr"/>')], '<a:bodyPr anchor="ctr"/>')),
        sp("Star", xfrm(660, 140, 200, 160) + geom("star5") + solid("ED7D31") + line(2, "843C0C"),
           body([para(run("Star", ' sz="1600">'), '<a:pPr algn="ctr"/>')], '<a:bodyPr anchor="ctr"/>')),
        cxn("Arrow", xfrm(60, 340, 300, 0) + geom("line") +
            line(3, "C00000", '<a:tailEnd type="triangle"/>')),
        cxn("Dashed", xfrm(60, 380, 300, 60) + geom("line") + line(2, "385723", '<a:prstDash val="dash"/>')),
        sp("Turned", xfrm(420, 340, 200, 80, ' rot="1800000"') + geom("rect") + solid("A9D18E") +
           line(1, "385723"), body([para(run("Turned thirty", ' sz="1600">'))], '<a:bodyPr anchor="ctr"/>')),
        sp("Flipped", xfrm(680, 340, 200, 100, ' flipH="1"') + geom("rightArrow") + solid("8FAADC"),
           body([para(run("Flipped arrow", ' sz="1400">'))], '<a:bodyPr anchor="ctr"/>')),
        sp("Triangle", xfrm(60, 480, 200, 160) +
           '<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l="0" t="0" r="r" b="b"/><a:pathLst>'
           '<a:path w="200" h="160"><a:moveTo><a:pt x="100" y="0"/></a:moveTo><a:lnTo><a:pt x="200" y="160"/>'
           '</a:lnTo><a:lnTo><a:pt x="0" y="160"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom>' +
           solid("FF99CC") + line(2, "7030A0"),
           body([para(run("Custom", ' sz="1400">'), '<a:pPr algn="ctr"/>')], '<a:bodyPr anchor="b"/>')),
        sp("Shadowed", xfrm(320, 500, 260, 120) + geom("roundRect") + solid("D9D9D9") +
           '<a:effectLst><a:outerShdw blurRad="50800" dist="38100" dir="2700000"><a:srgbClr val="000000">'
           '<a:alpha val="40000"/></a:srgbClr></a:outerShdw></a:effectLst>',
           body([para(run("Rounded with shadow", ' sz="1600">'))], '<a:bodyPr anchor="ctr"/>')),
        sp("Styled", xfrm(640, 500, 240, 120) + geom("rect"),
           body([para(run("Theme styled", ' sz="1800">'), '<a:pPr algn="ctr"/>')], '<a:bodyPr anchor="ctr"/>'),
           style=STYLE),
    ]),
    tree([
        sp("Title 1", "", body([para(run("Text runs and paragraphs"))]), ph='type="title"'),
        sp("Content Placeholder 2", "", body([
            para(run("Bold", ' b="1">') + run(" italic", ' i="1">') + run(" underlined", ' u="sng">') +
                 run(" struck", ' strike="sngStrike">') + run(" red", '><a:solidFill><a:srgbClr val="C00000"/>'
                                                                   '</a:solidFill>')),
            para(run("Serif heading words", ' sz="2800"><a:latin typeface="+mj-lt"/>')),
            para(run("A link to the web", '><a:hlinkClick r:id="rId2"/>') + run(" and one that stays text",
                                                                              '><a:hlinkClick r:id="rId3"/>')),
            para(run("First numbered point"), '<a:pPr marL="342900" indent="-342900"><a:buFont '
                                              'typeface="+mj-lt"/><a:buAutoNum type="arabicPeriod"/></a:pPr>'),
            para(run("Second numbered point"), '<a:pPr marL="342900" indent="-342900"><a:buFont '
                                               'typeface="+mj-lt"/><a:buAutoNum type="arabicPeriod"/></a:pPr>'),
            para(run("Water is H") + run("2", ' baseline="-25000">') + run("O and E equals mc") +
                 run("2", ' baseline="30000">')),
            para(run("Right aligned closing line", ' sz="1600">'), '<a:pPr algn="r"/>'),
        ]), ph='idx="1"'),
    ]),
    tree([
        sp("Title 1", "", body([para(run("A slide with its own background"))]), ph='type="title"'),
        sp("Note", xfrm(100, 200, 760, 120) + geom("rect") + solid("FFFFFF") + line(2, "1F3864",
                                                                                   '<a:prstDash val="sysDot"/>'),
           body([para(run("Dotted outline over a gradient", ' sz="2400">'), '<a:pPr algn="ctr"/>')],
                '<a:bodyPr anchor="ctr"/>')),
        sp("Window", xfrm(100, 380, 300, 150) + geom("rect"),
           body([para(run("Background filled", ' sz="2000">'))], '<a:bodyPr anchor="ctr"/>'),
           attrs=' useBgFill="1"'),
        sp("Vertical", xfrm(500, 380, 300, 150, ' flipV="1"') + geom("downArrow") + solid("C5E0B4"),
           body([para(run("Upside arrow", ' sz="1800">'))], '<a:bodyPr anchor="ctr"/>')),
    ]),
]

SLIDE_BG = ('<p:bg><p:bgPr><a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="DEEBF7"/></a:gs>'
            '<a:gs pos="100000"><a:srgbClr val="9DC3E6"/></a:gs></a:gsLst><a:lin ang="0"/></a:gradFill>'
            '<a:effectLst/></p:bgPr></p:bg>')


def deck():
    parts = {}
    n = len(SLIDES)
    ids = "".join('<p:sldId id="%d" r:id="rId%d"/>' % (256 + i, 10 + i) for i in range(n))
    parts["ppt/presentation.xml"] = (
        '<p:presentation%s saveSubsetFonts="1"><p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/>'
        '</p:sldMasterIdLst><p:sldIdLst>%s</p:sldIdLst><p:sldSz cx="9144000" cy="6858000" type="screen4x3"/>'
        '<p:notesSz cx="6858000" cy="9144000"/></p:presentation>' % (NS, ids))
    parts["ppt/_rels/presentation.xml.rels"] = rels(
        rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml"), rel("rId2", "theme", "theme/theme1.xml"),
        *[rel("rId%d" % (10 + i), "slide", "slides/slide%d.xml" % (i + 1)) for i in range(n)])
    parts["ppt/theme/theme1.xml"] = THEME
    parts["ppt/slideMasters/slideMaster1.xml"] = MASTER
    parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"] = rels(
        rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), rel("rId2", "theme", "../theme/theme1.xml"))
    parts["ppt/slideLayouts/slideLayout1.xml"] = LAYOUT
    parts["ppt/slideLayouts/_rels/slideLayout1.xml.rels"] = rels(
        rel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"))
    for i, shapes in enumerate(SLIDES):
        bg = SLIDE_BG if i == 2 else ""
        parts["ppt/slides/slide%d.xml" % (i + 1)] = (
            '<p:sld%s><p:cSld>%s%s</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>' % (
                NS, bg, shapes))
        extra = ()
        if i == 1:
            extra = (rel("rId2", "hyperlink", "https://example.org/deck", ' TargetMode="External"'),
                     rel("rId3", "hyperlink", "javascript:alert(1)", ' TargetMode="External"'))
        parts["ppt/slides/_rels/slide%d.xml.rels" % (i + 1)] = rels(
            rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), *extra)
    overrides = ['<Override PartName="/ppt/presentation.xml" ContentType="%spresentation.main+xml"/>' % CT,
                 '<Override PartName="/ppt/slideMasters/slideMaster1.xml" ContentType="%sslideMaster+xml"/>' % CT,
                 '<Override PartName="/ppt/slideLayouts/slideLayout1.xml" ContentType="%sslideLayout+xml"/>' % CT,
                 '<Override PartName="/ppt/theme/theme1.xml" '
                 'ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>']
    overrides += ['<Override PartName="/ppt/slides/slide%d.xml" ContentType="%sslide+xml"/>' % (i + 1, CT)
                  for i in range(n)]
    parts["[Content_Types].xml"] = content_types(overrides)
    parts["_rels/.rels"] = rels(rel("rId1", "officeDocument", "ppt/presentation.xml"))
    return parts


def content_types(overrides, defaults=""):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types '
            'xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" '
            'ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" '
            'ContentType="application/xml"/>%s%s</Types>' % (defaults, "".join(overrides)))


def write_package(path, parts):
    """The parts as a zip package: content types and package relationships first, fixed dates."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name in ["[Content_Types].xml", "_rels/.rels"] + sorted(p for p in parts if not p.startswith(("[", "_"))):
            data = parts[name]
            z.writestr(zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0)),
                       data if isinstance(data, bytes) else data.encode("utf-8"), zipfile.ZIP_DEFLATED)


def png(width, height, pixel, dpi):
    """An RGB PNG whose pixel(x, y) gives (r, g, b), stating dpi in its pHYs chunk."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    ppm = round(dpi / 0.0254)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"pHYs", struct.pack(">IIB", ppm, ppm, 1)) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


# Light cyan as the theme's lt2 (bg2): a quarter of its luminance is a dark teal.
FILLS_THEME = THEME.replace('<a:lt2><a:srgbClr val="E7E6E6"/></a:lt2>', '<a:lt2><a:srgbClr val="DEF5FA"/></a:lt2>')
assert FILLS_THEME != THEME


def fills_slides():
    """(background, shapes, slide attributes, extra relationships) of each slide of fills.pptx."""
    title = lambda text: sp("Title 1", xfrm(40, 20, 880, 80) + geom("rect"), body([para(run(text))]),
                            ph='type="title"')
    bg_solid = lambda rgb: '<p:bg><p:bgPr>%s<a:effectLst/></p:bgPr></p:bg>' % solid(rgb)
    return [
        # 1. bg2 at a quarter of its luminance: #105766, not the grey #383d3e. Tints and
        #    shades mix on linear light: accent 1 (4472C4) at half shade is the opaque
        #    #2F528F (not #203864 at half alpha), tx1 (black) at a 75% tint #898989, not
        #    #404040.
        (bg_solid("FFFFFF"), [title("Theme colours on HSL"),
                              sp("Teal", xfrm(100, 200, 300, 200) + geom("rect") +
                                 '<a:solidFill><a:schemeClr val="bg2"><a:lumMod val="25000"/></a:schemeClr>'
                                 '</a:solidFill><a:ln><a:noFill/></a:ln>'),
                              sp("Shade", xfrm(500, 200, 300, 120) + geom("rect") +
                                 '<a:solidFill><a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr>'
                                 '</a:solidFill><a:ln><a:noFill/></a:ln>'),
                              sp("Tint", xfrm(500, 360, 300, 120) + geom("rect") +
                                 '<a:solidFill><a:schemeClr val="tx1"><a:tint val="75000"/></a:schemeClr>'
                                 '</a:solidFill><a:ln><a:noFill/></a:ln>'),
                              # A 10 pt frame filled with a gradient: drawn at its width in
                              # the stop nearest the middle, dark red.
                              sp("Frame", xfrm(100, 520, 300, 120) + geom("rect") +
                                 '<a:noFill/><a:ln w="127000"><a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr '
                                 'val="1F497D"/></a:gs><a:gs pos="50000"><a:srgbClr val="632523"/></a:gs>'
                                 '<a:gs pos="100000"><a:srgbClr val="F79646"/></a:gs></a:gsLst><a:lin ang="5400000" '
                                 'scaled="0"/></a:gradFill></a:ln>')], "", ()),
        # 2. A band tiled with a 32 x 32 picture at 48 dpi: tiles of 64 x 64 pixels, red
        #    left of 32 and blue right of it in each.
        (bg_solid("FFFFFF"), [title("A tiled picture band"),
                              sp("Band", xfrm(0, 400, 960, 192) + geom("rect") +
                                 '<a:blipFill><a:blip r:embed="rId2"/><a:tile tx="0" ty="0" sx="100000" '
                                 'sy="100000" flip="none" algn="tl"/></a:blipFill><a:ln><a:noFill/></a:ln>')],
         "", (rel("rId2", "image", "../media/tile.png"),)),
        # 3. Stops stored as 100% blue, 0% red, 50% green, left to right.
        ('<p:bg><p:bgPr><a:gradFill><a:gsLst><a:gs pos="100000"><a:srgbClr val="0000FF"/></a:gs><a:gs pos="0">'
         '<a:srgbClr val="FF0000"/></a:gs><a:gs pos="50000"><a:srgbClr val="00FF00"/></a:gs></a:gsLst>'
         '<a:lin ang="0" scaled="0"/></a:gradFill><a:effectLst/></p:bgPr></p:bg>', [], "", ()),
        # 4. Only a chart (charts are not drawn), over a yellow background.
        (bg_solid("FFE699"), ['<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="90" name="Chart"/>'
                              '<p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x="952500" '
                              'y="952500"/><a:ext cx="4762500" cy="3810000"/></p:xfrm><a:graphic><a:graphicData '
                              'uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart xmlns:c='
                              '"http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="rId2"/>'
                              '</a:graphicData></a:graphic></p:graphicFrame>'],
         "", (rel("rId2", "chart", "../charts/chart1.xml"),)),
        # 5. Hidden in the slide show; converted all the same.
        (bg_solid("FFFFFF"), [title("A hidden slide")], ' show="0"', ()),
        # 6. A large square bullet in red before black text.
        (bg_solid("FFFFFF"), [title("A bullet in its own colour"),
                              sp("Points", xfrm(60, 200, 840, 200) + geom("rect"),
                                 body([para(run("Red bullet", ' sz="4000">'),
                                            '<a:pPr marL="685800" indent="-685800"><a:buClr><a:srgbClr '
                                            'val="FF0000"/></a:buClr><a:buFont typeface="Arial"/>'
                                            '<a:buChar char="&#9632;"/></a:pPr>')]))], "", ()),
    ]


CHART = ('<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a='
         '"http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart><c:plotArea><c:layout/><c:barChart>'
         '<c:barDir val="col"/><c:grouping val="clustered"/><c:ser><c:idx val="0"/><c:order val="0"/><c:val>'
         '<c:numLit><c:ptCount val="2"/><c:pt idx="0"><c:v>1</c:v></c:pt><c:pt idx="1"><c:v>2</c:v></c:pt>'
         '</c:numLit></c:val></c:ser><c:axId val="1"/><c:axId val="2"/></c:barChart><c:catAx><c:axId val="1"/>'
         '<c:scaling/><c:axPos val="b"/><c:crossAx val="2"/></c:catAx><c:valAx><c:axId val="2"/><c:scaling/>'
         '<c:axPos val="l"/><c:crossAx val="1"/></c:valAx></c:plotArea></c:chart></c:chartSpace>')


def fills_deck():
    parts = deck()
    slides = fills_slides()
    for name in [p for p in parts if p.startswith("ppt/slides/")]:
        del parts[name]
    n = len(slides)
    ids = "".join('<p:sldId id="%d" r:id="rId%d"/>' % (256 + i, 10 + i) for i in range(n))
    parts["ppt/presentation.xml"] = (
        '<p:presentation%s saveSubsetFonts="1"><p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/>'
        '</p:sldMasterIdLst><p:sldIdLst>%s</p:sldIdLst><p:sldSz cx="9144000" cy="6858000" type="screen4x3"/>'
        '<p:notesSz cx="6858000" cy="9144000"/></p:presentation>' % (NS, ids))
    parts["ppt/_rels/presentation.xml.rels"] = rels(
        rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml"), rel("rId2", "theme", "theme/theme1.xml"),
        *[rel("rId%d" % (10 + i), "slide", "slides/slide%d.xml" % (i + 1)) for i in range(n)])
    parts["ppt/theme/theme1.xml"] = FILLS_THEME
    for i, (bg, shapes, attrs, extra) in enumerate(slides):
        parts["ppt/slides/slide%d.xml" % (i + 1)] = (
            '<p:sld%s%s><p:cSld>%s%s</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>' % (
                NS, attrs, bg, tree(shapes)))
        parts["ppt/slides/_rels/slide%d.xml.rels" % (i + 1)] = rels(
            rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), *extra)
    parts["ppt/media/tile.png"] = png(32, 32, lambda x, y: (255, 0, 0) if x < 16 else (0, 0, 255), 48)
    parts["ppt/charts/chart1.xml"] = CHART
    overrides = ['<Override PartName="/ppt/presentation.xml" ContentType="%spresentation.main+xml"/>' % CT,
                 '<Override PartName="/ppt/slideMasters/slideMaster1.xml" ContentType="%sslideMaster+xml"/>' % CT,
                 '<Override PartName="/ppt/slideLayouts/slideLayout1.xml" ContentType="%sslideLayout+xml"/>' % CT,
                 '<Override PartName="/ppt/theme/theme1.xml" '
                 'ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>',
                 '<Override PartName="/ppt/charts/chart1.xml" '
                 'ContentType="application/vnd.openxmlformats-officedocument.drawingml.chart+xml"/>']
    overrides += ['<Override PartName="/ppt/slides/slide%d.xml" ContentType="%sslide+xml"/>' % (i + 1, CT)
                  for i in range(n)]
    parts["[Content_Types].xml"] = content_types(overrides, '<Default Extension="png" ContentType="image/png"/>')
    return parts


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_package(os.path.join(out, "shapes.pptx"), deck())
    write_package(os.path.join(out, "fills.pptx"), fills_deck())


if __name__ == "__main__":
    main()
