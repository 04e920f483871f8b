"""OpenOffice.org 1.x Calc packages (.sxc) written with zipfile from hand-written XML.

tests/data/office/sxc (fixtures of the reader's and the road's tests):
  sheet.sxc      column styles in inches (one repeated), a column in centimetres, a row of
                 fixed height and one of optimal height, repeated cells, a merge over two
                 columns and two rows with its covered cells, entities, a trailing run of
                 repeated empty cells and a trailing repeated empty column definition.
  encrypted.sxc  content.xml marked as encrypted in the manifest (its bytes are no XML).
  nobody.sxc     a content part without office:body and a plain manifest.
tests/data/fuzz/sxc (seeds of fuzz/SxcFuzz.cpp): the three above and hostile packages: a
  repeat of a billion columns, a billion-by-billion merge, a deep text nest.

With --bench FOLDER it writes the whole-process benchmark's sheets there instead (not
committed): long.sxc, 50,000 rows of five cells, and wide.sxc, 60 rows of 256 cells.
Zip entries get a fixed date so that a rerun writes the same bytes.
"""
import os
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
FIXED_DATE = (2020, 1, 1, 0, 0, 0)

HEAD = ('<?xml version="1.0" encoding="UTF-8"?>'
        '<office:document-content xmlns:office="http://openoffice.org/2000/office" '
        'xmlns:style="http://openoffice.org/2000/style" xmlns:text="http://openoffice.org/2000/text" '
        'xmlns:table="http://openoffice.org/2000/table" xmlns:fo="http://www.w3.org/1999/XSL/Format" '
        'office:class="spreadsheet" office:version="1.0">')

STYLES = ('<office:automatic-styles>'
          '<style:style style:name="co1" style:family="table-column">'
          '<style:properties fo:break-before="auto" style:column-width="0.5inch"/></style:style>'
          '<style:style style:name="co2" style:family="table-column">'
          '<style:properties fo:break-before="auto" style:column-width="1.5inch"/></style:style>'
          '<style:style style:name="co3" style:family="table-column">'
          '<style:properties fo:break-before="auto" style:column-width="3cm"/></style:style>'
          '<style:style style:name="ro1" style:family="table-row">'
          '<style:properties style:row-height="0.25inch" fo:break-before="auto" '
          'style:use-optimal-row-height="false"/></style:style>'
          '<style:style style:name="ro2" style:family="table-row">'
          '<style:properties style:row-height="0.1681inch" fo:break-before="auto" '
          'style:use-optimal-row-height="true"/></style:style>'
          '</office:automatic-styles>')

MIMETYPE = "application/vnd.sun.xml.calc"


def manifest(encrypted=False):
    content = ('<manifest:file-entry manifest:media-type="text/xml" manifest:full-path="content.xml"'
               + (' manifest:size="1024"><manifest:encryption-data manifest:checksum-type="SHA1/1K" '
                  'manifest:checksum="AAAA"><manifest:algorithm manifest:algorithm-name="Blowfish CFB" '
                  'manifest:initialisation-vector="AAAA"/><manifest:key-derivation '
                  'manifest:key-derivation-name="PBKDF2" manifest:iteration-count="1024" '
                  'manifest:salt="AAAA"/></manifest:encryption-data></manifest:file-entry>'
                  if encrypted else '/>'))
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<manifest:manifest xmlns:manifest="http://openoffice.org/2001/manifest">'
            '<manifest:file-entry manifest:media-type="application/vnd.sun.xml.calc" manifest:full-path="/"/>'
            + content +
            '<manifest:file-entry manifest:media-type="text/xml" manifest:full-path="styles.xml"/>'
            '</manifest:manifest>')


def cell(text="", attrs=""):
    if not text:
        return "<table:table-cell%s/>" % attrs
    return '<table:table-cell%s><text:p>%s</text:p></table:table-cell>' % (attrs, text)


def row(cells, attrs=""):
    return "<table:table-row%s>%s</table:table-row>" % (attrs, "".join(cells))


def content(table, styles=STYLES):
    return (HEAD + styles + '<office:body><table:table table:name="Sheet1">' + table +
            '</table:table></office:body></office:document-content>')


STYLES_XML = ('<?xml version="1.0" encoding="UTF-8"?><office:document-styles '
              'xmlns:office="http://openoffice.org/2000/office" office:version="1.0"/>')


def package(path, entries):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w") as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, FIXED_DATE)
            # The mimetype goes first and stored, as OpenOffice.org writes it.
            info.compress_type = zipfile.ZIP_STORED if name == "mimetype" else zipfile.ZIP_DEFLATED
            z.writestr(info, data)


def sxc(path, body, encrypted=False):
    package(path, [("mimetype", MIMETYPE), ("content.xml", body), ("styles.xml", STYLES_XML),
                   ("META-INF/manifest.xml", manifest(encrypted))])


def sheet_table():
    columns = ('<table:table-column table:style-name="co1" table:number-columns-repeated="2"/>'
               '<table:table-column table:style-name="co2"/>'
               '<table:table-column table:style-name="co3"/>'
               '<table:table-column table:number-columns-repeated="252"/>')
    rows = [
        row([cell("Name"), cell("Qty"), cell("Price"), cell("Note"),
             cell("", ' table:number-columns-repeated="252"')], ' table:style-name="ro1"'),
        row([cell("apple"), cell("3"), cell("1.25"), cell("fresh &amp; red")], ' table:style-name="ro2"'),
        row([cell("pear"), cell("b", ' table:number-columns-repeated="3"')]),
        row([cell("merged", ' table:number-columns-spanned="2" table:number-rows-spanned="2"'),
             "<table:covered-table-cell/>", cell("right"), cell("&lt;tag&gt;")]),
        row(["<table:covered-table-cell/>", "<table:covered-table-cell/>", cell("below")]),
        row([cell("", ' table:number-columns-repeated="256"')], ' table:number-rows-repeated="31993"'),
    ]
    return columns + "".join(rows)


def fixtures():
    office = os.path.join(ROOT, "tests", "data", "office", "sxc")
    fuzz = os.path.join(ROOT, "tests", "data", "fuzz", "sxc")
    sheet = content(sheet_table())
    for folder in (office, fuzz):
        sxc(os.path.join(folder, "sheet.sxc"), sheet)
        sxc(os.path.join(folder, "encrypted.sxc"), "\x8f\x12\x00\xa7 not xml", encrypted=True)
        sxc(os.path.join(folder, "nobody.sxc"), HEAD + STYLES + "</office:document-content>")
    sxc(os.path.join(fuzz, "billion-columns.sxc"),
        content('<table:table-column table:number-columns-repeated="1000000000"/><table:table-column/>' +
                row([cell("a"), cell("b", ' table:number-columns-repeated="1000000000"')])))
    sxc(os.path.join(fuzz, "billion-merge.sxc"),
        content("<table:table-column/>" +
                row([cell("m", ' table:number-columns-spanned="1000000000" '
                              'table:number-rows-spanned="1000000000"')])))
    sxc(os.path.join(fuzz, "deep-text.sxc"),
        content("<table:table-column/>" + row([cell("<text:span>" * 2000 + "x" + "</text:span>" * 2000)])))


def bench_sheets(folder):
    rows = "".join(row([cell("r%d" % r), cell(str(r * 3)), cell("%d.5" % r), cell("text %d" % (r % 97)),
                        cell("end")]) for r in range(50000))
    sxc(os.path.join(folder, "long.sxc"), content('<table:table-column table:number-columns-repeated="5"/>' + rows))
    rows = "".join(row([cell("c%d.%d" % (r, c)) for c in range(256)]) for r in range(60))
    sxc(os.path.join(folder, "wide.sxc"), content('<table:table-column table:number-columns-repeated="256"/>' + rows))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--bench":
        bench_sheets(sys.argv[2])
    else:
        fixtures()
