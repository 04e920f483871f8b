#!/usr/bin/python3
"""Writes tests/data/office/pptx/drawing.pptx: a deck of hand-written part XML whose
slides hold pictures (cropped by a source rectangle, half transparent, a colour made
transparent, and a duotone theme background on the master), a table with a table style,
merged cells and cell borders, nested, scaled, turned and flipped groups, a diagram with
its data model and drawing, and an equation. pptx_fixtures.sh saves it again through
LibreOffice. The pictures are small PNG files written here.

Usage: pptx_drawing_fixtures.py <output folder>
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pptx_fixtures import (CT, EMU, LAYOUT, NS, THEME, body, content_types, geom, para, rel, rels, run,  # noqa: E402
                           solid, sp, tree, write_package, xfrm)

NS_MORE = (' xmlns:a14="http://schemas.microsoft.com/office/drawing/2010/main"'
           ' xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"'
           ' xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"'
           ' xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram"'
           ' xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram"')
MS_RT = "http://schemas.microsoft.com/office/2007/relationships/"


def png(width, height, pixel):
    """An 8-bit RGB PNG whose pixel (x, y) is pixel(x, y) -> (r, g, b)."""
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


STRIPES = [(220, 40, 40), (40, 170, 60), (40, 80, 220), (240, 200, 30)]
PICTURES = {
    # Four upright stripes: red, green, blue, yellow.
    "ppt/media/image1.png": png(64, 32, lambda x, y: STRIPES[x // 16]),
    # A black square on white.
    "ppt/media/image2.png": png(32, 32, lambda x, y: (0, 0, 0) if 8 <= x < 24 and 8 <= y < 24 else (255, 255, 255)),
    # A grey ramp for the duotone background.
    "ppt/media/image3.png": png(64, 48, lambda x, y: (x * 4, x * 4, x * 4)),
}

PIC_ID = [100]


def pic(name, frame, blip_children="", after_blip="", embed="rId2"):
    PIC_ID[0] += 1
    return ('<p:pic><p:nvPicPr><p:cNvPr id="%d" name="%s"/><p:cNvPicPr><a:picLocks noChangeAspect="1"/>'
            '</p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="%s">%s</a:blip>%s<a:stretch>'
            '<a:fillRect/></a:stretch></p:blipFill><p:spPr>%s<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>'
            '</p:spPr></p:pic>' % (PIC_ID[0], name, embed, blip_children, after_blip, frame))


def title(text):
    return sp("Title 1", "", body([para(run(text))]), ph='type="title"')


def label(name, x, y, w, h, text, extra=""):
    return sp(name, xfrm(x, y, w, h) + geom("rect") + extra,
              body([para(run(text, ' sz="1400">'), '<a:pPr algn="ctr"/>')], '<a:bodyPr anchor="ctr"/>'))


def group(name, x, y, w, h, cx, cy, cw, ch, children, attrs=""):
    PIC_ID[0] += 1
    return ('<p:grpSp><p:nvGrpSpPr><p:cNvPr id="%d" name="%s"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
            '<p:grpSpPr><a:xfrm%s><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/><a:chOff x="%d" y="%d"/>'
            '<a:chExt cx="%d" cy="%d"/></a:xfrm></p:grpSpPr>%s</p:grpSp>' % (
                PIC_ID[0], name, attrs, x * EMU, y * EMU, w * EMU, h * EMU, cx * EMU, cy * EMU, cw * EMU, ch * EMU,
                "".join(children)))


def frame(name, x, y, w, h, uri, data):
    PIC_ID[0] += 1
    return ('<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="%d" name="%s"/><p:cNvGraphicFramePr/><p:nvPr/>'
            '</p:nvGraphicFramePr><p:xfrm><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></p:xfrm><a:graphic>'
            '<a:graphicData uri="%s">%s</a:graphicData></a:graphic></p:graphicFrame>' % (
                PIC_ID[0], name, x * EMU, y * EMU, w * EMU, h * EMU, uri, data))


def cell(text, attrs="", props=""):
    return ('<a:tc%s><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US" sz="1600"/><a:t>%s</a:t>'
            '</a:r></a:p></a:txBody><a:tcPr>%s</a:tcPr></a:tc>' % (attrs, text, props))


def merged(attrs):
    return '<a:tc%s><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr lang="en-US"/></a:p></a:txBody><a:tcPr/></a:tc>' % attrs


def row(cells):
    return '<a:tr h="%d">%s</a:tr>' % (50 * EMU, "".join(cells))


BORDER = ('<a:lnL w="25400"><a:solidFill><a:srgbClr val="C00000"/></a:solidFill></a:lnL>'
          '<a:lnR w="25400"><a:solidFill><a:srgbClr val="C00000"/></a:solidFill></a:lnR>')
TABLE = ('<a:tbl><a:tblPr firstRow="1" bandRow="1"><a:tableStyleId>{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}'
         '</a:tableStyleId></a:tblPr><a:tblGrid><a:gridCol w="%d"/><a:gridCol w="%d"/><a:gridCol w="%d"/>'
         '</a:tblGrid>%s</a:tbl>') % (200 * EMU, 200 * EMU, 200 * EMU, "".join([
             row([cell("Region"), cell("Spring"), cell("Autumn")]),
             row([cell("North", ' rowSpan="2"'), cell("Wide merged cell", ' gridSpan="2"'), merged(' hMerge="1"')]),
             row([merged(' vMerge="1"'), cell("12"), cell("Bordered", "", BORDER)]),
             row([cell("South"), cell("7"), cell("9")]),
         ]))


def table_styles():
    def part(tag, fill, text=""):
        return ('<a:%s>%s<a:tcStyle><a:tcBdr><a:bottom><a:ln w="12700"><a:solidFill><a:srgbClr val="FFFFFF"/>'
                '</a:solidFill></a:ln></a:bottom></a:tcBdr><a:fill><a:solidFill><a:srgbClr val="%s"/>'
                '</a:solidFill></a:fill></a:tcStyle></a:%s>' % (tag, text, fill, tag))
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><a:tblStyleLst%s '
            'def="{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}"><a:tblStyle styleId="{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}" '
            'styleName="Medium Style 2 - Accent 1">%s%s%s%s</a:tblStyle></a:tblStyleLst>' % (
                NS, part("wholeTbl", "CFD5EA"), part("band1H", "A9B4D9"), part("band2H", "E8EBF5"),
                part("firstRow", "4472C4", '<a:tcTxStyle b="on"><a:fontRef idx="minor"/><a:schemeClr val="lt1"/>'
                                          '</a:tcTxStyle>')))


EQUATION = ('<mc:AlternateContent><mc:Choice Requires="a14"><p:sp><p:nvSpPr><p:cNvPr id="90" name="Equation"/>'
            '<p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr><p:spPr>%s<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>'
            '<a:noFill/></p:spPr><p:txBody><a:bodyPr wrap="square"><a:spAutoFit/></a:bodyPr><a:lstStyle/>'
            '<a:p><a:r><a:rPr lang="en-US" sz="2400"/><a:t>Roots of a quadratic</a:t></a:r></a:p><a:p>'
            '<a14:m><m:oMathPara><m:oMathParaPr><m:jc m:val="centerGroup"/></m:oMathParaPr><m:oMath>'
            '<m:r><a:rPr lang="en-US" sz="2400" i="1"><a:latin typeface="Cambria Math"/></a:rPr><m:t>x=</m:t></m:r>'
            '<m:f><m:fPr><m:ctrlPr><a:rPr lang="en-US" sz="2400" i="1"><a:latin typeface="Cambria Math"/></a:rPr>'
            '</m:ctrlPr></m:fPr><m:num><m:r><a:rPr lang="en-US" sz="2400" i="1"><a:latin typeface="Cambria Math"/></a:rPr>'
            '<m:t>-b</m:t></m:r><m:r><a:rPr lang="en-US" sz="2400" i="1"><a:latin typeface="Cambria Math"/></a:rPr>'
            '<m:t>\u00b1</m:t></m:r><m:rad><m:radPr><m:degHide m:val="1"/><m:ctrlPr><a:rPr lang="en-US" sz="2400" i="1">'
            '<a:latin typeface="Cambria Math"/></a:rPr></m:ctrlPr></m:radPr><m:deg/><m:e><m:sSup><m:e>'
            '<m:r><a:rPr lang="en-US" sz="2400" i="1"><a:latin typeface="Cambria Math"/></a:rPr><m:t>b</m:t></m:r>'
            '</m:e><m:sup><m:r><a:rPr lang="en-US" sz="2400" i="1"><a:latin typeface="Cambria Math"/></a:rPr>'
            '<m:t>2</m:t></m:r></m:sup></m:sSup><m:r><a:rPr lang="en-US" sz="2400" i="1"><a:latin '
            'typeface="Cambria Math"/></a:rPr><m:t>-4ac</m:t></m:r></m:e></m:rad></m:num><m:den><m:r><a:rPr '
            'lang="en-US" sz="2400" i="1"><a:latin typeface="Cambria Math"/></a:rPr><m:t>2a</m:t></m:r></m:den>'
            '</m:f></m:oMath></m:oMathPara></a14:m><a:endParaRPr lang="en-US" sz="2400"/></a:p></p:txBody></p:sp>'
            '</mc:Choice><mc:Fallback><p:sp><p:nvSpPr><p:cNvPr id="90" name="Equation"/><p:cNvSpPr txBox="1"/>'
            '<p:nvPr/></p:nvSpPr><p:spPr>%s<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr><p:txBody>'
            '<a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US" sz="2400"/><a:t>Roots of a quadratic</a:t>'
            '</a:r></a:p></p:txBody></p:sp></mc:Fallback></mc:AlternateContent>') % (
                xfrm(120, 200, 720, 200), xfrm(120, 200, 720, 200))

DIAGRAM_POINTS = ["Collect", "Convert", "Deliver"]


def diagram_parts():
    ns = NS + NS_MORE
    points = "".join('<dgm:pt modelId="{%d}"><dgm:prSet/><dgm:spPr/><dgm:t><a:bodyPr/><a:lstStyle/><a:p><a:r>'
                     '<a:rPr lang="en-US"/><a:t>%s</a:t></a:r></a:p></dgm:t></dgm:pt>' % (i + 1, t)
                     for i, t in enumerate(DIAGRAM_POINTS))
    data = ('<dgm:dataModel%s><dgm:ptLst><dgm:pt modelId="{0}" type="doc"><dgm:prSet/><dgm:spPr/><dgm:t>'
            '<a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr lang="en-US"/></a:p></dgm:t></dgm:pt>%s</dgm:ptLst>'
            '<dgm:cxnLst>%s</dgm:cxnLst><dgm:bg/><dgm:whole/><dgm:extLst><a:ext '
            'uri="http://schemas.microsoft.com/office/drawing/2008/diagram"><dsp:dataModelExt relId="rId7" '
            'minVer="http://schemas.openxmlformats.org/drawingml/2006/diagram"/></a:ext></dgm:extLst>'
            '</dgm:dataModel>') % (ns, points, "".join(
                '<dgm:cxn modelId="{c%d}" srcId="{0}" destId="{%d}" srcOrd="%d" destOrd="0"/>' % (i, i + 1, i)
                for i in range(len(DIAGRAM_POINTS))))
    shapes = []
    for i, t in enumerate(DIAGRAM_POINTS):
        shapes.append(
            '<dsp:sp modelId="{s%d}"><dsp:nvSpPr><dsp:cNvPr id="0" name=""/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr>'
            '%s<a:prstGeom prst="roundRect"><a:avLst/></a:prstGeom>%s</dsp:spPr><dsp:txBody><a:bodyPr anchor="ctr"/>'
            '<a:lstStyle/><a:p><a:pPr algn="ctr"/><a:r><a:rPr lang="en-US" sz="2000"><a:solidFill><a:srgbClr '
            'val="FFFFFF"/></a:solidFill></a:rPr><a:t>%s</a:t></a:r></a:p></dsp:txBody></dsp:sp>' % (
                i, xfrm(i * 250, 0, 200, 120), solid("4472C4"), t))
    drawing = ('<dsp:drawing%s><dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id="0" name=""/><dsp:cNvGrpSpPr/>'
               '</dsp:nvGrpSpPr><dsp:grpSpPr/>%s</dsp:spTree></dsp:drawing>') % (ns, "".join(shapes))
    layout = ('<dgm:layoutDef%s uniqueId="urn:microsoft.com/office/officeart/2005/8/layout/default"><dgm:layoutNode '
              'name="diagram"/></dgm:layoutDef>') % ns
    style = '<dgm:styleDef%s uniqueId="urn:microsoft.com/office/officeart/2005/8/quickstyle/simple1"/>' % ns
    colors = '<dgm:colorsDef%s uniqueId="urn:microsoft.com/office/officeart/2005/8/colors/accent1_2"/>' % ns
    return {"ppt/diagrams/data1.xml": data, "ppt/diagrams/drawing1.xml": drawing,
            "ppt/diagrams/layout1.xml": layout, "ppt/diagrams/quickStyle1.xml": style,
            "ppt/diagrams/colors1.xml": colors}


SLIDES = [
    (tree([
        title("Pictures cropped, faded and keyed"),
        pic("Cropped", xfrm(60, 160, 256, 256), after_blip='<a:srcRect l="25000" r="25000"/>'),
        pic("Faded", xfrm(360, 160, 256, 128), '<a:alphaModFix amt="50000"/>'),
        label("Under the key", 660, 160, 240, 240, "Shows through", solid("70AD47")),
        pic("Keyed", xfrm(660, 160, 240, 240), '<a:clrChange><a:clrFrom><a:srgbClr val="FFFFFF"/></a:clrFrom>'
            '<a:clrTo><a:srgbClr val="FFFFFF"><a:alpha val="0"/></a:srgbClr></a:clrTo></a:clrChange>', embed="rId3"),
    ]), [rel("rId2", "image", "../media/image1.png"), rel("rId3", "image", "../media/image2.png")]),
    (tree([
        title("A styled table with merged cells"),
        frame("Table", 120, 180, 600, 200, "http://schemas.openxmlformats.org/drawingml/2006/table", TABLE),
    ]), []),
    (tree([
        title("Groups inside groups"),
        group("Outer", 60, 160, 800, 400, 0, 0, 1600, 800, [
            label("Half size", 0, 0, 600, 200, "Scaled by half", solid("FFC000")),
            # Twice as wide as its children, as high as they are.
            group("Inner", 800, 0, 800, 800, 0, 0, 400, 800, [
                label("Twice", 0, 0, 200, 200, "Inner wide", solid("5B9BD5")),
                sp("Turned", xfrm(100, 400, 200, 100, ' rot="5400000"') + geom("rect") + solid("A9D18E"),
                   body([para(run("Quarter", ' sz="1400">'), '<a:pPr algn="ctr"/>')], '<a:bodyPr anchor="ctr"/>')),
            ]),
        ]),
        group("Turned group", 120, 580, 300, 80, 0, 0, 300, 80, [
            label("In turn", 0, 0, 300, 80, "Turned group", solid("D9D9D9")),
        ], ' rot="600000"'),
        group("Flipped group", 540, 580, 300, 80, 0, 0, 300, 80, [
            label("Flip", 0, 0, 300, 80, "Mirrored", solid("F4B183")),
        ], ' flipH="1"'),
    ]), []),
    (tree([
        title("A diagram"),
        frame("Diagram", 120, 240, 700, 120, "http://schemas.openxmlformats.org/drawingml/2006/diagram",
              '<dgm:relIds r:dm="rId2" r:lo="rId3" r:qs="rId4" r:cs="rId5"/>'),
    ]), [rel("rId2", "diagramData", "../diagrams/data1.xml"), rel("rId3", "diagramLayout", "../diagrams/layout1.xml"),
         rel("rId4", "diagramQuickStyle", "../diagrams/quickStyle1.xml"),
         rel("rId5", "diagramColors", "../diagrams/colors1.xml"),
         '<Relationship Id="rId7" Type="%sdiagramDrawing" Target="../diagrams/drawing1.xml"/>' % MS_RT]),
    (tree([title("An equation"), EQUATION]), []),
]

# The master's background: the theme's third background style, the grey ramp recoloured
# between two colours.
DUOTONE_BG = ('<a:blipFill rotWithShape="1"><a:blip r:embed="rId1"><a:duotone><a:schemeClr val="phClr"><a:shade '
              'val="30000"/></a:schemeClr><a:srgbClr val="F2F2F2"/></a:duotone></a:blip><a:stretch><a:fillRect/>'
              '</a:stretch></a:blipFill>')
FIXTURE_THEME = THEME.replace(
    '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:bgFillStyleLst>', DUOTONE_BG + '</a:bgFillStyleLst>')
MASTER = ('<p:sldMaster%s><p:cSld><p:bg><p:bgRef idx="1003"><a:schemeClr val="accent1"/></p:bgRef></p:bg>%s'
          '</p:cSld><p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" '
          'accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" '
          'folHlink="folHlink"/><p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst>'
          '<p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr sz="3600"><a:latin typeface="+mj-lt"/></a:defRPr>'
          '</a:lvl1pPr></p:titleStyle><p:bodyStyle><a:lvl1pPr><a:defRPr sz="2400"/></a:lvl1pPr></p:bodyStyle>'
          '</p:txStyles></p:sldMaster>') % (NS, tree([
              sp("Title Placeholder", xfrm(48, 30, 864, 100) + geom("rect"),
                 body([para(run("Master title"))], '<a:bodyPr anchor="ctr"/>'), ph='type="title"'),
          ]))


def deck():
    parts = dict(PICTURES)
    parts.update(diagram_parts())
    n = len(SLIDES)
    ids = "".join('<p:sldId id="%d" r:id="rId%d"/>' % (256 + i, 10 + i) for i in range(n))
    parts["ppt/presentation.xml"] = (
        '<p:presentation%s saveSubsetFonts="1"><p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/>'
        '</p:sldMasterIdLst><p:sldIdLst>%s</p:sldIdLst><p:sldSz cx="9144000" cy="6858000" type="screen4x3"/>'
        '<p:notesSz cx="6858000" cy="9144000"/></p:presentation>' % (NS, ids))
    parts["ppt/_rels/presentation.xml.rels"] = rels(
        rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml"), rel("rId2", "theme", "theme/theme1.xml"),
        rel("rId3", "tableStyles", "tableStyles.xml"),
        *[rel("rId%d" % (10 + i), "slide", "slides/slide%d.xml" % (i + 1)) for i in range(n)])
    parts["ppt/tableStyles.xml"] = table_styles()
    parts["ppt/theme/theme1.xml"] = FIXTURE_THEME
    parts["ppt/theme/_rels/theme1.xml.rels"] = rels(rel("rId1", "image", "../media/image3.png"))
    parts["ppt/slideMasters/slideMaster1.xml"] = MASTER
    parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"] = rels(
        rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), rel("rId2", "theme", "../theme/theme1.xml"))
    parts["ppt/slideLayouts/slideLayout1.xml"] = LAYOUT
    parts["ppt/slideLayouts/_rels/slideLayout1.xml.rels"] = rels(
        rel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"))
    for i, (shapes, extra) in enumerate(SLIDES):
        parts["ppt/slides/slide%d.xml" % (i + 1)] = (
            '<p:sld%s mc:Ignorable="a14"><p:cSld>%s</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>'
            '</p:sld>' % (NS + NS_MORE, shapes))
        parts["ppt/slides/_rels/slide%d.xml.rels" % (i + 1)] = rels(
            rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), *extra)
    dgm = "application/vnd.openxmlformats-officedocument.drawingml."
    overrides = ['<Override PartName="/ppt/presentation.xml" ContentType="%spresentation.main+xml"/>' % CT,
                 '<Override PartName="/ppt/slideMasters/slideMaster1.xml" ContentType="%sslideMaster+xml"/>' % CT,
                 '<Override PartName="/ppt/slideLayouts/slideLayout1.xml" ContentType="%sslideLayout+xml"/>' % CT,
                 '<Override PartName="/ppt/tableStyles.xml" ContentType="%stableStyles+xml"/>' % CT,
                 '<Override PartName="/ppt/theme/theme1.xml" '
                 'ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>',
                 '<Override PartName="/ppt/diagrams/data1.xml" ContentType="%sdiagramData+xml"/>' % dgm,
                 '<Override PartName="/ppt/diagrams/layout1.xml" ContentType="%sdiagramLayout+xml"/>' % dgm,
                 '<Override PartName="/ppt/diagrams/quickStyle1.xml" ContentType="%sdiagramStyle+xml"/>' % dgm,
                 '<Override PartName="/ppt/diagrams/colors1.xml" ContentType="%sdiagramColors+xml"/>' % dgm,
                 '<Override PartName="/ppt/diagrams/drawing1.xml" '
                 'ContentType="application/vnd.ms-office.drawingml.diagramDrawing+xml"/>']
    overrides += ['<Override PartName="/ppt/slides/slide%d.xml" ContentType="%sslide+xml"/>' % (i + 1, CT)
                  for i in range(n)]
    parts["[Content_Types].xml"] = content_types(overrides, '<Default Extension="png" ContentType="image/png"/>')
    parts["_rels/.rels"] = rels(rel("rId1", "officeDocument", "ppt/presentation.xml"))
    return parts


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_package(os.path.join(out, "drawing.pptx"), deck())


if __name__ == "__main__":
    main()
