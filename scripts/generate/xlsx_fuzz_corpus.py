"""Seeds of the XLSX fuzz corpora, replayed by the tests.

tests/data/fuzz/xlsx: packages for fuzz/XlsxFuzz.cpp (the openpyxl fixture, and small
workbooks with shared strings, runs, merges, a DOCTYPE, no sheets, a relationship that
does not resolve, rows past the grid, style parts whose indexes, colours and sizes lie).
tests/data/fuzz/xlsx-sheets: shared-string XML, a NUL, worksheet XML for
fuzz/XlsxSheetFuzz.cpp.
"""
import os
import shutil
import sys
import zipfile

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
