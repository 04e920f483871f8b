"""Seeds of the XLSX fuzz corpora, replayed by the tests.

tests/data/fuzz/xlsx: packages for fuzz/XlsxFuzz.cpp (the openpyxl fixture, and small
workbooks with shared strings, runs, merges, a DOCTYPE, no sheets, a relationship that
does not resolve, rows past the grid, style parts whose indexes, colours and sizes lie;
sheet drawings with pictures, shapes, groups and a chart, and drawings whose picture
targets leave the package or name other places, whose groups nest deep or scale past
32 bits, and whose anchors lie outside the grid).
tests/data/fuzz/xlsx-sheets: shared-string XML, a NUL, worksheet XML for
fuzz/XlsxSheetFuzz.cpp.
"""
import os
import shutil
import struct
import sys
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "tests", "data")
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
FIXED_DATE = (2020, 1, 1, 0, 0, 0)

SST = ('<sst xmlns="%s" uniqueCount="3"><si><t>plain &amp; text</t></si>'
       '<si><t>before</t><r><rPr><b/><i/><sz val="12"/><rFont val="Arial"/><color rgb="FFFF0000"/></rPr>'
       '<t>run</t></r><rPh sb="0" eb="1"><t>ph</t></rPh></si><si><r><t>only</t></r></si></sst>' % MAIN)

SHEET = ('<worksheet xmlns="%s"><dimension ref="A1:D5"/><sheetFormatPr defaultRowHeight="15" zeroHeight="0"/>'
         '<cols><col min="1" max="2" width="12" style="1"/><col min="4" max="4" hidden="1"/></cols>'
         '<sheetData><row r="1" customHeight="1" ht="20"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
         '<c r="C1"><v>1.23456789</v></c></row><row r="2" hidden="1"><c r="A2" t="b"><v>1</v></c>'
         '<c r="B2" t="e"><v>#N/A</v></c></row><row r="3"><c r="A3" t="inlineStr"><is><r><t>x</t></r></is></c>'
         '</row><row><c><v>7</v></c></row></sheetData>'
         '<mergeCells><mergeCell ref="A3:C5"/></mergeCells></worksheet>' % MAIN)


STYLES_LIE = (
    '<!DOCTYPE styleSheet [<!ENTITY e "x\';}body{background:url(http://h/)">]>'
    '<styleSheet xmlns="%s"><numFmts><numFmt numFmtId="164" formatCode="dd/mm"/><numFmt formatCode="0.0"/></numFmts>'
    '<fonts><font><b val="0"/><u/><strike/><sz val="11;x:y"/><name val="&e;"/><color theme="99" tint="NaN"/></font>'
    '<font><color indexed="999"/><color rgb="FF"/><color/><name/></font></fonts>'
    '<fills><fill/><fill><patternFill><fgColor theme="7" tint="-7"/><bgColor rgb="1;}"/></patternFill></fill>'
    '<fill><gradientFill><stop><color indexed="-3"/></stop></gradientFill></fill></fills>'
    '<borders><border><left style="hair"><color indexed="63"/></left><x:odd style="thick" xmlns:x="u"/>'
    '<diagonal style="thin"/><top style="1px;}"><color theme="-1"/></top><bottom style="dashed"><color rgb=""/>'
    '</bottom></border></borders>'
    '<cellXfs><xf fontId="0" fillId="1" borderId="0" xfId="3" numFmtId="164" applyNumberFormat="1">'
    '<alignment horizontal="center;" vertical="center" wrapText="true" indent="1e308"/></xf>'
    '<xf fontId="99" fillId="-1" borderId="x" applyFont="1" applyFill="1" applyBorder="1" applyAlignment="0"/>'
    '<xf fontId="1" fillId="2" borderId="0" numFmtId="3" applyNumberFormat="on"><alignment indent="-5.5"/></xf>'
    '</cellXfs><colors><indexedColors><rgbColor rgb="FFFF0000"/><rgbColor rgb="zz"/><rgbColor/></indexedColors>'
    '</colors></styleSheet>' % MAIN)

# The same with an applied number format that is no integer: writing the styles raises.
STYLES_BAD_NUMBER = STYLES_LIE.replace('numFmtId="3"', 'numFmtId="three"')

STYLED_SHEET = ('<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1" s="0" t="s"><v>1</v></c><c r="B1" s="1"/>'
                '<c r="C1" s="2"><v>3</v></c><c r="D1" s="99999"><v>4</v></c></row><row r="2" s="2" customFormat="1">'
                '<c r="A2" s="-4"><v>5</v></c></row></sheetData><mergeCells><mergeCell ref="A1:B2"/>'
                '<mergeCell ref="C1:D2"/></mergeCells></worksheet>' % MAIN)

STYLED_SST = ('<sst xmlns="%s"><si><t>a</t></si><si><r><rPr><color indexed="0"/><rFont val="&lt;/style&gt;"/></rPr>'
              '<t>b</t></r><r><rPr><color theme="3" tint="0.5"/></rPr><t>c</t></r><r><rPr><color theme="x"/></rPr>'
              '<t>d</t></r></si></sst>' % MAIN)


def package(path, sheets, shared=None, workbook=None, styles=True, extra=()):
    rels = "".join('<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>' % (i + 1, REL, i + 1)
                   for i in range(len(sheets)))
    names = "".join('<sheet name="S%d" sheetId="%d" r:id="rId%d"/>' % (i + 1, i + 1, i + 1) for i in range(len(sheets)))
    entries = [
        ("xl/workbook.xml", workbook or '<workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets></workbook>' % (MAIN, REL, names)),
        ("xl/_rels/workbook.xml.rels",
         '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>' % rels),
    ]
    if styles is True:
        entries.append(("xl/styles.xml", '<styleSheet xmlns="%s"><cellXfs count="1"><xf/></cellXfs></styleSheet>' % MAIN))
    elif styles:
        entries.append(("xl/styles.xml", styles))
    if shared is not None:
        entries.append(("xl/sharedStrings.xml", shared))
    for i, sheet in enumerate(sheets):
        entries.append(("xl/worksheets/sheet%d.xml" % (i + 1), sheet))
    entries.extend(extra)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, FIXED_DATE)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
DML = "http://schemas.openxmlformats.org/drawingml/2006/main"
CHART = "http://schemas.openxmlformats.org/drawingml/2006/chart"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"


def tiny_png():
    """A 2 x 2 red PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + b"\xff\x00\x00" * 2 for _ in range(2))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def corner(tag, col, row, col_off=0, row_off=0):
    return ("<xdr:%s><xdr:col>%s</xdr:col><xdr:colOff>%s</xdr:colOff><xdr:row>%s</xdr:row>"
            "<xdr:rowOff>%s</xdr:rowOff></xdr:%s>" % (tag, col, col_off, row, row_off, tag))


def anchor(frm, to, obj):
    return "<xdr:twoCellAnchor>%s%s%s<xdr:clientData/></xdr:twoCellAnchor>" % (frm, to, obj)


def pic(rel, cx=952500, cy=762000, src_rect=""):
    return ('<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="P"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>'
            '<a:blip r:embed="%s"/>%s<a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm>'
            '<a:off x="0" y="0"/><a:ext cx="%s" cy="%s"/></a:xfrm><a:prstGeom prst="rect"/></xdr:spPr></xdr:pic>'
            % (rel, src_rect, cx, cy))


def sp(off="0 0", hidden="", extra="", text="", prst="rect"):
    x, y = off.split()
    return ('<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="3" name="S"%s>%s</xdr:cNvPr><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>'
            '<a:xfrm><a:off x="%s" y="%s"/><a:ext cx="190500" cy="95250"/></a:xfrm><a:prstGeom prst="%s"/>'
            '<a:solidFill><a:schemeClr val="accent1"/></a:solidFill><a:ln w="9525"><a:solidFill><a:srgbClr val="00FF00"/>'
            '</a:solidFill></a:ln></xdr:spPr>%s</xdr:sp>'
            % (' hidden="%s"' % hidden if hidden else "", extra, x, y, prst,
               "<xdr:txBody><a:bodyPr/><a:p><a:r><a:t>%s</a:t></a:r></a:p></xdr:txBody>" % text if text else ""))


def grp(children, off="0 0", ext="952500 952500", ch_off="0 0", ch_ext="1905000 1905000"):
    (ox, oy), (ex, ey), (cx, cy), (wx, wy) = (v.split() for v in (off, ext, ch_off, ch_ext))
    return ('<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id="4" name="G"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr>'
            '<a:xfrm><a:off x="%s" y="%s"/><a:ext cx="%s" cy="%s"/><a:chOff x="%s" y="%s"/><a:chExt cx="%s" cy="%s"/>'
            '</a:xfrm></xdr:grpSpPr>%s</xdr:grpSp>' % (ox, oy, ex, ey, cx, cy, wx, wy, children))


def drawing_package(path, anchors, picture_rels, media, sheet_data=None):
    sheet = ('<worksheet xmlns="%s" xmlns:r="%s"><dimension ref="A1:H10"/>%s<drawing r:id="rId1"/></worksheet>'
             % (MAIN, REL, sheet_data or '<sheetData><row r="1"><c r="A1"><v>1</v></c></row>'
                                         '<row r="3" hidden="1"><c r="A3"><v>3</v></c></row></sheetData>'))
    rels = "".join('<Relationship Id="%s" Type="%s/image" Target="%s"%s/>' % (rid, REL, target, mode)
                   for rid, target, mode in picture_rels)
    extra = [
        ("xl/worksheets/_rels/sheet1.xml.rels",
         '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/drawing" Target="../drawings/drawing1.xml"/>'
         '</Relationships>' % (PKG_REL, REL)),
        ("xl/drawings/drawing1.xml", '<xdr:wsDr xmlns:xdr="%s" xmlns:a="%s" xmlns:r="%s" xmlns:c="%s">%s</xdr:wsDr>'
         % (XDR, DML, REL, CHART, anchors)),
        ("xl/drawings/_rels/drawing1.xml.rels", '<Relationships xmlns="%s">%s</Relationships>' % (PKG_REL, rels)),
    ] + list(media)
    package(path, [sheet], None, extra=extra)


def drawing_seeds(packages):
    compat = ('<a:extLst><a:ext uri="{63B3BB69-23CF-44E3-9099-C40C66FF867C}"><a14:compatExt '
              'xmlns:a14="http://schemas.microsoft.com/office/drawing/2010/main" spid="_x0000_s1"/></a:ext></a:extLst>')
    chart = ('<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvPr id="5" name="C"/><xdr:cNvGraphicFramePr/>'
             '</xdr:nvGraphicFramePr><xdr:xfrm/><a:graphic><a:graphicData uri="%s"><c:chart r:id="rId9"/>'
             '</a:graphicData></a:graphic></xdr:graphicFrame>' % CHART)
    anchors = (anchor(corner("from", 1, 1), corner("to", 3, 5), pic("rId1")) +
               anchor(corner("from", 4, 1), corner("to", 6, 5), pic("rId2", 0, 0,
                      '<a:srcRect l="10000" t="10000" r="10000" b="10000"/>')) +
               anchor(corner("from", 4, 1, 95250), corner("to", 5, 2), sp(text="shape text")) +
               anchor(corner("from", 1, 2), corner("to", 3, 4), sp(hidden="1", extra=compat, text="kept")) +
               anchor(corner("from", 1, 6), corner("to", 4, 9),
                      grp(sp("190500 0") + grp(pic("rId1") + sp("0 95250", prst="ellipse"), "0 0", "952500 952500",
                          "0 0", "0 952500"))) +
               anchor(corner("from", 5, 6), corner("to", 7, 9), grp(sp(), ext="0 952500")) +
               anchor(corner("from", 6, 1), corner("to", 7, 2), chart) +
               "<xdr:oneCellAnchor>%s<xdr:ext cx=\"9525\" cy=\"9525\"/>%s<xdr:clientData/></xdr:oneCellAnchor>"
               % (corner("from", 0, 0), sp()))
    media = [("xl/media/image1.png", tiny_png()), ("xl/media/image2.gif", b"GIF89a\x01\x00\x01\x00\x00\x00\x00;"),
             ("xl/charts/chart1.xml", '<c:chartSpace xmlns:c="%s"/>' % CHART)]
    drawing_rels = [("rId1", "../media/image1.png", ""), ("rId2", "../media/image2.gif", ""),
                    ("rId9", "../charts/chart1.xml", "")]
    drawing_package(os.path.join(packages, "drawing"), anchors, drawing_rels, media)
    hostile_rels = [("rId1", "../../../../etc/passwd", ""), ("rId2", "file:///etc/passwd", ""),
                    ("rId3", "http://127.0.0.1/x.png", ' TargetMode="External"'), ("rId4", "C:\\x.png", ""),
                    ("rId5", "drawing1.xml", ""), ("rId6", "/", ""), ("rId7", "../media/a&quot;&lt;b.png", "")]
    deep = sp()
    for _ in range(60):
        deep = grp(deep, ext="952500 952500", ch_ext="952500 952500")
    hostile = "".join(anchor(corner("from", 1, 1 + i), corner("to", 2, 2 + i), pic("rId%d" % (i + 1))) for i in range(7))
    hostile += (anchor(corner("from", 1, 1), corner("to", 2, 2), pic("rId8")) +
                anchor(corner("from", 2, 2), corner("to", 3, 3), deep) +
                anchor(corner("from", 2, 3), corner("to", 3, 4),
                       grp(sp("9223372036854775807 0"), ext="9223372036854775807 1", ch_ext="1 1")) +
                anchor(corner("from", 0, -5), corner("to", 1, 1), sp()) +
                anchor(corner("from", 99999, 2147483647), corner("to", -1, -1), sp()) +
                anchor(corner("from", 3, 1, "x", "99999999999999999999"), corner("to", 1, 0), pic("rId1", 0, 0)) +
                anchor(corner("from", 3, 4), corner("to", 5, 1048575), pic("rId7", 0, 0)) +
                anchor("", "", sp()))
    drawing_package(os.path.join(packages, "drawing-hostile"), hostile, hostile_rels,
                    [('xl/media/a"<b.png', tiny_png()), ("etc/passwd", b"root")],
                    '<sheetData><row r="2" hidden="1"/><row r="3" hidden="1"/></sheetData>')


def main():
    packages = os.path.join(DATA, "fuzz", "xlsx")
    sheets = os.path.join(DATA, "fuzz", "xlsx-sheets")
    for d in (packages, sheets):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
    shutil.copy(os.path.join(DATA, "office", "xlsx", "workbook.xlsx"), os.path.join(packages, "openpyxl"))
    package(os.path.join(packages, "strings"), [SHEET, SHEET], SST)
    package(os.path.join(packages, "no-styles"), [SHEET], SST, styles=False)
    package(os.path.join(packages, "no-sheets"), [], None, workbook='<workbook xmlns="%s"/>' % MAIN)
    package(os.path.join(packages, "bad-relation"), [SHEET], None,
            workbook='<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="a" r:id="rId7"/></sheets></workbook>'
            % (MAIN, REL))
    doctype = '<!DOCTYPE worksheet [<!ENTITY e "EEEE"><!ENTITY x SYSTEM "file:///etc/passwd">]>'
    package(os.path.join(packages, "doctype"), [doctype + SHEET.replace("<v>7</v>", "<v>&e;&x;</v>")], doctype + SST)
    package(os.path.join(packages, "past-the-grid"),
            ['<worksheet xmlns="%s"><dimension ref="A1:ZZZZ99999999"/><sheetData><row r="2147483647">'
             '<c r="XFE2147483647"><v>1</v></c></row><row r="2"><c r="B2"><v>2</v></c></row></sheetData>'
             '<mergeCells><mergeCell ref="A1:XFD1048576"/></mergeCells></worksheet>' % MAIN], Sst_big())
    package(os.path.join(packages, "styles-lie"), [STYLED_SHEET], STYLED_SST, styles=STYLES_LIE)
    package(os.path.join(packages, "styles-bad-number"), [STYLED_SHEET], STYLED_SST, styles=STYLES_BAD_NUMBER)
    # Print areas: every range form, names naming no sheet or one past the end, a range
    # past the grid, hundreds of ranges, and names that are no range at all.
    areas = ",".join("S1!$%s$%d:$%s$%d" % ("ABCDEFGH"[i % 8], i + 1, "ABCDEFGH"[(i * 3) % 8], i * 7 + 1) for i in range(300))
    names = ('<definedNames><definedName name="_xlnm.Print_Area" localSheetId="0">%s</definedName>'
             '<definedName name="_xlnm.Print_Area" localSheetId="1">\'S&apos;2!\'!$A:$C,S2!$2:$3,S2!$XFD$1048576:$A$1'
             '</definedName><definedName name="_xlnm.Print_Area" localSheetId="7">S1!$A$1:$B$2</definedName>'
             '<definedName name="_xlnm.Print_Area" localSheetId="-1">#REF!</definedName>'
             '<definedName name="_xlnm.Print_Area">S1!A1</definedName>'
             '<definedName name="_xlnm.Print_Area" localSheetId="x">S1!$ZZZZ$1:$A$99999999999</definedName>'
             '<definedName name="_xlnm.Print_Titles" localSheetId="0">S1!$1:$1</definedName></definedNames>' % areas)
    sheet_names = '<sheet name="S1" sheetId="1" r:id="rId1"/><sheet name="S2" sheetId="2" r:id="rId2"/>'
    package(os.path.join(packages, "print-areas"), [SHEET, SHEET], SST,
            workbook='<workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets>%s</workbook>'
            % (MAIN, REL, sheet_names, names))
    drawing_seeds(packages)
    seeds = {
        "cells": SST + "\0" + SHEET,
        "no-strings": "\0" + SHEET,
        "nested": SST + "\0" + '<worksheet><sheetData><row r="1"><c r="A1"><v>1</v><c r="B1"/></c></row>'
                              '<row r="2"><row r="3"/></row></sheetData></worksheet>',
        "merges": "\0" + '<worksheet><sheetData><row r="1"/><row r="2"/></sheetData><mergeCells>'
                         '<mergeCell ref="A1:C3"/><mergeCell ref="C1:A1"/><mergeCell ref="B2"/></mergeCells></worksheet>',
        "text-only-strings": SST + "\0",
    }
    for name, text in seeds.items():
        with open(os.path.join(sheets, name), "wb") as f:
            f.write(text.encode("utf-8"))


def Sst_big():
    return '<sst xmlns="%s" uniqueCount="2000000000"><si><t>a</t></si></sst>' % MAIN


if __name__ == "__main__":
    sys.exit(main())
