#!/usr/bin/env python3
"""Writes a PPTX holding every DrawingML preset shape, laid out as the preset page of
tests/tarnel/PresetShapesPageTest.cpp lays them out (three columns of 250 px, eight rows
of 118 px per A4 sheet, each shape 100 x 50 px with its name below it), so that a
rendering of it by LibreOffice can be put beside ours.

The presets are drawn with the same fill (#4F81BD), line (#C0504D, 1.5 px) and text box
("Tx" in white) as the page. The preset names are read from the repository's resource
resources/office/PRESETSHAPEDEFINITIONS. Only Python's zipfile writes the package.

Usage: python3 scripts/generate/preset_shapes_pptx.py OUT.pptx
"""

import os
import sys
import xml.etree.ElementTree as ET
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RESOURCE = os.path.join(ROOT, 'resources', 'office', 'PRESETSHAPEDEFINITIONS')

EMU_PER_PX = 9525
PAGE_W, PAGE_H = 794, 1123
COLUMNS, ROWS, CELL_W, CELL_H = 3, 8, 250, 118
SHAPE_W, SHAPE_H = 100, 50

NS = ('xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
      'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"')
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PKG_REL = 'http://schemas.openxmlformats.org/package/2006/relationships'


def preset_names():
    with zipfile.ZipFile(RESOURCE) as archive:
        root = ET.fromstring(archive.read(archive.namelist()[0]))
    return [child.tag for child in root]


def rels(items):
    body = ''.join('<Relationship Id="%s" Type="%s/%s" Target="%s"/>' % (i, REL, t, target)
                   for i, t, target in items)
    return '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="%s">%s</Relationships>' % (
        PKG_REL, body)


def px(v):
    return int(round(v * EMU_PER_PX))


def shape(n, name, x, y):
    return ('<p:sp><p:nvSpPr><p:cNvPr id="%d" name="%s"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>'
            '<a:xfrm><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></a:xfrm><a:prstGeom prst="%s"><a:avLst/>'
            '</a:prstGeom><a:solidFill><a:srgbClr val="4F81BD"/></a:solidFill><a:ln w="%d"><a:solidFill>'
            '<a:srgbClr val="C0504D"/></a:solidFill></a:ln></p:spPr><p:txBody><a:bodyPr anchor="ctr" lIns="0" '
            'tIns="0" rIns="0" bIns="0"/><a:lstStyle/><a:p><a:pPr algn="ctr"/><a:r><a:rPr lang="en-US" sz="600">'
            '<a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill><a:latin typeface="Liberation Sans"/></a:rPr>'
            '<a:t>Tx</a:t></a:r></a:p></p:txBody></p:sp>') % (
        n, name, px(x), px(y), px(SHAPE_W), px(SHAPE_H), name, px(1.5))


def caption(n, name, x, y):
    return ('<p:sp><p:nvSpPr><p:cNvPr id="%d" name="caption %s"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>'
            '<p:spPr><a:xfrm><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></a:xfrm><a:prstGeom prst="rect">'
            '<a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody><a:bodyPr wrap="none" lIns="0" tIns="0" '
            'rIns="0" bIns="0"/><a:lstStyle/><a:p><a:pPr algn="ctr"/><a:r><a:rPr lang="en-US" sz="750">'
            '<a:solidFill><a:srgbClr val="000000"/></a:solidFill><a:latin typeface="Liberation Sans"/></a:rPr>'
            '<a:t>%s</a:t></a:r></a:p></p:txBody></p:sp>') % (n, name, px(x), px(y), px(CELL_W), px(14), name)


def slide(names):
    left = (PAGE_W - COLUMNS * CELL_W) / 2
    parts = []
    n = 2
    for i, name in enumerate(names):
        col, row = i % COLUMNS, i // COLUMNS
        x = left + col * CELL_W + (CELL_W - SHAPE_W) / 2
        y = row * CELL_H + 12
        parts.append(shape(n, name, x, y))
        parts.append(caption(n + 1, name, left + col * CELL_W, y + SHAPE_H + 4))
        n += 2
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sld %s><p:cSld><p:spTree><p:nvGrpSpPr>'
            '<p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>%s</p:spTree></p:cSld>'
            '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>') % (NS, ''.join(parts))


THEME = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><a:theme %s name="Plain"><a:themeElements>'
         '<a:clrScheme name="Plain"><a:dk1><a:srgbClr val="000000"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1>'
         '<a:dk2><a:srgbClr val="1F497D"/></a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr '
         'val="4F81BD"/></a:accent1><a:accent2><a:srgbClr val="C0504D"/></a:accent2><a:accent3><a:srgbClr '
         'val="9BBB59"/></a:accent3><a:accent4><a:srgbClr val="8064A2"/></a:accent4><a:accent5><a:srgbClr '
         'val="4BACC6"/></a:accent5><a:accent6><a:srgbClr val="F79646"/></a:accent6><a:hlink><a:srgbClr '
         'val="0000FF"/></a:hlink><a:folHlink><a:srgbClr val="800080"/></a:folHlink></a:clrScheme><a:fontScheme '
         'name="Plain"><a:majorFont><a:latin typeface="Liberation Sans"/><a:ea typeface=""/><a:cs typeface=""/>'
         '</a:majorFont><a:minorFont><a:latin typeface="Liberation Sans"/><a:ea typeface=""/><a:cs typeface=""/>'
         '</a:minorFont></a:fontScheme><a:fmtScheme name="Plain"><a:fillStyleLst><a:solidFill><a:schemeClr '
         'val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr '
         'val="phClr"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln w="9525"><a:solidFill><a:schemeClr '
         'val="phClr"/></a:solidFill></a:ln><a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
         '</a:ln><a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln></a:lnStyleLst>'
         '<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/>'
         '</a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>'
         '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/>'
         '</a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme>'
         '</a:themeElements></a:theme>') % NS

MASTER = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sldMaster %s><p:cSld><p:bg><p:bgPr>'
          '<a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill><a:effectLst/></p:bgPr></p:bg><p:spTree>'
          '<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree>'
          '</p:cSld><p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" '
          'accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" '
          'folHlink="folHlink"/><p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst>'
          '</p:sldMaster>') % NS

LAYOUT = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sldLayout %s type="blank"><p:cSld '
          'name="Blank"><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
          '<p:grpSpPr/></p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>') % NS


def main():
    out = sys.argv[1]
    names = preset_names()
    per_slide = COLUMNS * ROWS
    slides = [names[i:i + per_slide] for i in range(0, len(names), per_slide)]
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        overrides = ''.join(
            '<Override PartName="/ppt/slides/slide%d.xml" ContentType="application/vnd.openxmlformats-'
            'officedocument.presentationml.slide+xml"/>' % (i + 1) for i in range(len(slides)))
        z.writestr('[Content_Types].xml',
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.'
                   'openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="'
                   'application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" '
                   'ContentType="application/xml"/><Override PartName="/ppt/presentation.xml" ContentType="'
                   'application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"/>'
                   '<Override PartName="/ppt/slideMasters/slideMaster1.xml" ContentType="application/vnd.'
                   'openxmlformats-officedocument.presentationml.slideMaster+xml"/><Override PartName="/ppt/'
                   'slideLayouts/slideLayout1.xml" ContentType="application/vnd.openxmlformats-officedocument.'
                   'presentationml.slideLayout+xml"/><Override PartName="/ppt/theme/theme1.xml" ContentType="'
                   'application/vnd.openxmlformats-officedocument.theme+xml"/>%s</Types>' % overrides)
        z.writestr('_rels/.rels', rels([('rId1', 'officeDocument', 'ppt/presentation.xml')]))
        ids = ''.join('<p:sldId id="%d" r:id="rId%d"/>' % (256 + i, i + 2) for i in range(len(slides)))
        z.writestr('ppt/presentation.xml',
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:presentation %s>'
                   '<p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst>'
                   '<p:sldIdLst>%s</p:sldIdLst><p:sldSz cx="%d" cy="%d"/><p:notesSz cx="6858000" cy="9144000"/>'
                   '</p:presentation>' % (NS, ids, px(PAGE_W), px(PAGE_H)))
        z.writestr('ppt/_rels/presentation.xml.rels',
                   rels([('rId1', 'slideMaster', 'slideMasters/slideMaster1.xml')] +
                        [('rId%d' % (i + 2), 'slide', 'slides/slide%d.xml' % (i + 1)) for i in range(len(slides))] +
                        [('rId%d' % (len(slides) + 2), 'theme', 'theme/theme1.xml')]))
        z.writestr('ppt/theme/theme1.xml', THEME)
        z.writestr('ppt/slideMasters/slideMaster1.xml', MASTER)
        z.writestr('ppt/slideMasters/_rels/slideMaster1.xml.rels',
                   rels([('rId1', 'slideLayout', '../slideLayouts/slideLayout1.xml'),
                         ('rId2', 'theme', '../theme/theme1.xml')]))
        z.writestr('ppt/slideLayouts/slideLayout1.xml', LAYOUT)
        z.writestr('ppt/slideLayouts/_rels/slideLayout1.xml.rels',
                   rels([('rId1', 'slideMaster', '../slideMasters/slideMaster1.xml')]))
        for i, names_on_slide in enumerate(slides):
            z.writestr('ppt/slides/slide%d.xml' % (i + 1), slide(names_on_slide))
            z.writestr('ppt/slides/_rels/slide%d.xml.rels' % (i + 1),
                       rels([('rId1', 'slideLayout', '../slideLayouts/slideLayout1.xml')]))


if __name__ == '__main__':
    main()
