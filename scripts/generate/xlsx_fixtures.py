"""XLSX workbooks written by openpyxl for the workbook reader's tests.

workbook.xlsx: a sheet "Cells" with shared strings, numbers, a Boolean, an error, a
merge, a hidden row, a row of custom height and column widths; a sheet "Second" whose
strings repeat the first sheet's; and an empty third sheet "Empty".
wide.xlsx: one sheet of 30 columns 20 characters wide and 40 rows ("r<row>c<col>"),
A4 portrait, no scale: wider than its page, it prints in bands of columns.
fitted.xlsx: the same cells, A4 landscape, fitted to one page across (fitToPage, 1
page wide, any number down).
turns.xlsx: a sheet "Upright" of 12 columns 20 characters wide and 20 rows
("u<row>c<col>"), A4 portrait, then a sheet "Across" of the same size ("a<row>c<col>"),
A4 landscape: each sheet prints on its own page, in bands cut for that page.
printarea.xlsx: a sheet "Area" of 30 columns 20 characters wide and 60 rows
("p<row>c<col>"), A4 portrait, with the print area B3:E20: only that area prints, on
one page; a second sheet "Whole" of the same cells without one.
printtitles.xlsx: a sheet "Titles" of 3 columns and 150 rows ("t<row>c<col>"), A4
portrait, whose print titles are rows 1 and 2: they head every page it prints.
Zip entries get a fixed date so that a rerun writes the same bytes.

With --reader-mends, packages written by hand (no openpyxl), each holding what a real
workbook held that the reader once mishandled:
dangling-sheet.xlsx: a sheet "Sheet1" beside a sheet "Module" whose r:id is empty.
lone-picture.xlsx: a 59 x 29 px picture alone in its two-cell anchor, 10 px right of
  B2's edge, over cells B2:D6 of which B5, below the picture's own extent, holds a
  paragraph it must not hide.
picture-in-text.xlsx: the same picture anchored 200 px into A2, a cell with text, in a
  row whose B2 is empty, above two more lines of text (B4 beside the last): the cells' text
  in a PDF keeps the order of the rows.
turned-text.xlsx: a sheet printing its grid lines whose second row, 120 px high, holds
  texts turned 90 degrees counterclockwise, 90 clockwise (180) and stacked (255), a
  plain text, and a 15-digit number in a narrow column beside the same in a wide one.
scaled-rich-text.xlsx: a sheet printed at 50% whose cell A2, in a row 30 pt high and a
  column 60 characters wide, holds rich text: a red "Welcome!" run of the cell's size and
  a 20 pt run; at the scale the run is 10 pt and the text one line that fits the row (at
  20 pt it would wrap and grow the row).
../xlsb/bundle-extra.xlsb: an XLSB workbook whose sheet bundles hold four bytes more
  before their relation ids, as some writers put them.

With --bench FOLDER it writes the whole-process benchmark's long sheets there instead:
long-<n>.xlsx for n of 10,000, 50,000 and 200,000 rows of four cells (a row number, an
inline text, a number with decimals and a small whole number), one sheet, no styles.
"""
import os
import struct
import sys
import zipfile
import zlib

FIXED_DATE = (2020, 1, 1, 0, 0, 0)


def normalize(path):
    """Rewrites the archive with fixed entry dates and the document properties' times fixed."""
    with zipfile.ZipFile(path) as z:
        entries = [(i.filename, z.read(i.filename)) for i in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, FIXED_DATE)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


def Workbook():
    from openpyxl import Workbook as OpenpyxlWorkbook
    return OpenpyxlWorkbook()


def workbook(path):
    wb = Workbook()
    ws = wb.active
    ws.title = "Cells"
    ws["A1"] = "Name"
    ws["B1"] = "Value"
    ws["A2"] = "alpha"
    ws["B2"] = 1.23456789
    ws["A3"] = "beta"
    ws["B3"] = True
    ws["A4"] = "gamma"
    ws["B4"] = "#DIV/0!"
    ws["A5"] = "hidden row"
    ws["A6"] = "merged"
    ws.merge_cells("A6:C7")
    ws["D8"] = 42
    ws.row_dimensions[5].hidden = True
    ws.row_dimensions[3].height = 15
    ws.column_dimensions["A"].width = 20
    ws.column_dimensions["C"].hidden = True
    second = wb.create_sheet("Second")
    second["A1"] = "alpha"
    second["A2"] = "alpha"
    second["B1"] = "< & >"
    wb.create_sheet("Empty")
    wb.properties.created = wb.properties.modified = __import__("datetime").datetime(2020, 1, 1)
    wb.save(path)
    normalize(path)


def wide(path, fitted):
    wb = Workbook()
    ws = wb.active
    ws.title = "Wide"
    for r in range(1, 41):
        for c in range(1, 31):
            ws.cell(row=r, column=c, value="r%dc%d" % (r, c))
    for c in range(1, 31):
        ws.column_dimensions[ws.cell(row=1, column=c).column_letter].width = 20
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    if fitted:
        ws.page_setup.orientation = "landscape"
        ws.sheet_properties.pageSetUpPr.fitToPage = True
        ws.page_setup.fitToWidth = 1
        ws.page_setup.fitToHeight = 0
    else:
        ws.page_setup.orientation = "portrait"
    wb.properties.created = wb.properties.modified = __import__("datetime").datetime(2020, 1, 1)
    wb.save(path)
    normalize(path)


def turns(path):
    wb = Workbook()
    first = wb.active
    first.title = "Upright"
    second = wb.create_sheet("Across")
    for ws, prefix, orientation in ((first, "u", "portrait"), (second, "a", "landscape")):
        for r in range(1, 21):
            for c in range(1, 13):
                ws.cell(row=r, column=c, value="%s%dc%d" % (prefix, r, c))
        for c in range(1, 13):
            ws.column_dimensions[ws.cell(row=1, column=c).column_letter].width = 20
        ws.page_setup.paperSize = ws.PAPERSIZE_A4
        ws.page_setup.orientation = orientation
    wb.properties.created = wb.properties.modified = __import__("datetime").datetime(2020, 1, 1)
    wb.save(path)
    normalize(path)


def printarea(path):
    wb = Workbook()
    area = wb.active
    area.title = "Area"
    whole = wb.create_sheet("Whole")
    for ws in (area, whole):
        for r in range(1, 61):
            for c in range(1, 31):
                ws.cell(row=r, column=c, value="p%dc%d" % (r, c))
        for c in range(1, 31):
            ws.column_dimensions[ws.cell(row=1, column=c).column_letter].width = 20
        ws.page_setup.paperSize = ws.PAPERSIZE_A4
        ws.page_setup.orientation = "portrait"
    area.print_area = "B3:E20"
    wb.properties.created = wb.properties.modified = __import__("datetime").datetime(2020, 1, 1)
    wb.save(path)
    normalize(path)


def printtitles(path):
    wb = Workbook()
    ws = wb.active
    ws.title = "Titles"
    for r in range(1, 151):
        for c in range(1, 4):
            ws.cell(row=r, column=c, value="t%dc%d" % (r, c))
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    ws.page_setup.orientation = "portrait"
    ws.print_title_rows = "$1:$2"
    wb.properties.created = wb.properties.modified = __import__("datetime").datetime(2020, 1, 1)
    wb.save(path)
    normalize(path)


MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"


def package(path, entries):
    """A zip of (name, text or bytes) entries with fixed dates."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, FIXED_DATE)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data.encode("utf-8") if isinstance(data, str) else data)


def rels(items):
    return '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">%s</Relationships>' % (
        PKG, "".join('<Relationship Id="%s" Type="%s/%s" Target="%s"/>' % i for i in items))


def book(path, sheets_xml, worksheets, styles, extra=(), sheet_rels=()):
    """A workbook whose sheet list is sheets_xml and whose worksheets are sheet1.xml ..."""
    types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
             'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
             'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="png" '
             'ContentType="image/png"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.'
             'openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>%s</Types>') % "".join(
        '<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="application/vnd.openxmlformats-'
        'officedocument.spreadsheetml.worksheet+xml"/>' % (i + 1) for i in range(len(worksheets)))
    entries = [("[Content_Types].xml", types),
               ("_rels/.rels", rels([("rId1", RELS, "officeDocument", "xl/workbook.xml")])),
               ("xl/workbook.xml", '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s">'
                '<sheets>%s</sheets></workbook>' % (MAIN, RELS, sheets_xml)),
               ("xl/_rels/workbook.xml.rels", rels([("rId%d" % (i + 1), RELS, "worksheet",
                                                     "worksheets/sheet%d.xml" % (i + 1))
                                                    for i in range(len(worksheets))] +
                                                   [("rId90", RELS, "styles", "styles.xml")])),
               ("xl/styles.xml", '<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="%s">%s</styleSheet>' % (
                   MAIN, styles))]
    for i, body in enumerate(worksheets):
        entries.append(("xl/worksheets/sheet%d.xml" % (i + 1),
                        '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="%s" xmlns:r="%s">%s</worksheet>' % (
                            MAIN, RELS, body)))
    for i, items in sheet_rels:
        entries.append(("xl/worksheets/_rels/sheet%d.xml.rels" % (i + 1), rels(items)))
    entries += list(extra)
    package(path, entries)


PLAIN_STYLES = ('<fonts count="1"><font><sz val="10"/><name val="Arial"/></font></fonts><fills count="1"><fill>'
                '<patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders>'
                '<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellXfs>')


def inline(ref, text, style=0):
    return '<c r="%s" t="inlineStr"%s><is><t>%s</t></is></c>' % (ref, ' s="%d"' % style if style else "", text)


def dangling_sheet(path):
    sheet = '<sheetData><row r="1">%s</row></sheetData>' % inline("A1", "Kept on Sheet1")
    book(path, '<sheet name="Sheet1" sheetId="1" r:id="rId1"/><sheet name="Module" sheetId="2" r:id=""/>', [sheet],
         PLAIN_STYLES)


def png(width, height, rgb):
    """A PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def picture_book(path, sheet_cells, col, col_off_px, row):
    """A sheet of sheet_cells (its cols and sheetData) with a 59 x 29 px picture alone in a
    two-cell anchor from column col, col_off_px in, at the top of row (both from 0) over
    two columns and four rows."""
    emu = 9525  # per pixel
    sheet = sheet_cells + '<drawing r:id="rId1"/>'
    drawing = ('<?xml version="1.0" encoding="UTF-8"?><xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/'
               'drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
               'xmlns:r="%s"><xdr:twoCellAnchor editAs="oneCell"><xdr:from><xdr:col>%d</xdr:col><xdr:colOff>%d'
               '</xdr:colOff><xdr:row>%d</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>%d</xdr:col>'
               '<xdr:colOff>0</xdr:colOff><xdr:row>%d</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:pic>'
               '<xdr:nvPicPr><xdr:cNvPr id="2" name="Icon"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>'
               '<a:blip r:embed="rId1"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm>'
               '<a:off x="0" y="0"/><a:ext cx="%d" cy="%d"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom>'
               '</xdr:spPr></xdr:pic><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>') % (
        RELS, col, col_off_px * emu, row, col + 2, row + 4, 59 * emu, 29 * emu)
    book(path, '<sheet name="Picture" sheetId="1" r:id="rId1"/>', [sheet], PLAIN_STYLES,
         extra=[("xl/drawings/drawing1.xml", drawing),
                ("xl/drawings/_rels/drawing1.xml.rels", rels([("rId1", RELS, "image", "../media/image1.png")])),
                ("xl/media/image1.png", png(59, 29, (255, 230, 0)))],
         sheet_rels=[(0, [("rId1", RELS, "drawing", "../drawings/drawing1.xml")])])


def lone_picture(path):
    picture_book(path, '<cols><col min="2" max="4" width="20" customWidth="1"/></cols><sheetData><row r="1">%s</row>'
                 '<row r="5">%s</row></sheetData>' % (
                     inline("A1", "Picture"), inline("B5", "The paragraph under the picture stays readable")),
                 1, 10, 1)


def picture_in_text(path):
    picture_book(path, '<cols><col min="1" max="1" width="40" customWidth="1"/><col min="2" max="2" width="10" '
                 'customWidth="1"/></cols><sheetData><row r="1">%s</row><row r="2">%s</row><row r="3">%s</row>'
                 '<row r="4">%s%s</row></sheetData>' % (
                     inline("A1", "Heading above"), inline("A2", "The paragraph the picture is anchored in"),
                     inline("A3", "The line under it"), inline("A4", "The last line"), inline("B4", "Beside")),
                 0, 200, 1)


def turned_text(path):
    styles = ('<fonts count="1"><font><sz val="10"/><name val="Arial"/></font></fonts><fills count="1"><fill>'
              '<patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders>'
              '<cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
              '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" applyAlignment="1"><alignment textRotation="90" '
              'wrapText="1"/></xf><xf numFmtId="0" fontId="0" fillId="0" borderId="0" applyAlignment="1">'
              '<alignment textRotation="180" wrapText="1"/></xf><xf numFmtId="0" fontId="0" fillId="0" '
              'borderId="0" applyAlignment="1"><alignment textRotation="255"/></xf></cellXfs>')
    sheet = ('<cols><col min="1" max="3" width="3" customWidth="1"/><col min="4" max="4" width="20" customWidth="1"/>'
             '<col min="5" max="5" width="8" customWidth="1"/><col min="6" max="6" width="30" customWidth="1"/></cols>'
             '<sheetData><row r="1">%s</row><row r="2" ht="90" customHeight="1">%s%s%s%s</row><row r="3">'
             '<c r="E3"><v>123456789012345</v></c><c r="F3"><v>123456789012345</v></c></row></sheetData>'
             '<printOptions gridLines="1"/>') % (
        inline("A1", "Turned"), inline("A2", "Up ninety", 1), inline("B2", "Down ninety", 2), inline("C2", "TALL", 3),
        inline("D2", "Plain text"))
    book(path, '<sheet name="Turned" sheetId="1" r:id="rId1"/>', [sheet], styles)


def scaled_rich_text(path):
    runs = ('<r><rPr><i/><sz val="10"/><color rgb="FFFF0000"/><rFont val="Arial"/></rPr><t>Welcome!</t></r>'
            '<r><rPr><sz val="20"/><rFont val="Arial"/></rPr><t xml:space="preserve">  A run at twice the cell\'s size</t></r>')
    styles = PLAIN_STYLES.replace('<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>',
                                  '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
                                  '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" applyAlignment="1">'
                                  '<alignment vertical="top" wrapText="1"/></xf>')
    sheet = ('<cols><col min="1" max="1" width="60" customWidth="1"/></cols><sheetData><row r="1">%s</row>'
             '<row r="2" ht="30" customHeight="1"><c r="A2" t="inlineStr" s="1"><is>%s</is></c></row>'
             '<row r="3">%s</row></sheetData><pageSetup scale="50" orientation="portrait"/>') % (
        inline("A1", "Scaled"), runs, inline("A3", "Below the rich text"))
    book(path, '<sheet name="Scaled" sheetId="1" r:id="rId1"/>', [sheet], styles)


def xlsb_record(kind, body):
    out = bytes([kind]) if kind < 128 else bytes([(kind & 0x7F) | 0x80, kind >> 7])
    size = len(body)
    while True:
        b = size & 0x7F
        size >>= 7
        out += bytes([b | (0x80 if size else 0)])
        if not size:
            return out + body


def wide(text):
    return struct.pack("<I", len(text)) + text.encode("utf-16-le")


def bundle_extra(path):
    workbook_bin = xlsb_record(131, b"") + xlsb_record(143, b"") + b"".join(
        xlsb_record(156, struct.pack("<III", 0, i, i) + wide("rId%d" % i) + wide(name))
        for i, name in ((1, "First"), (2, "Second"))) + xlsb_record(144, b"") + xlsb_record(132, b"")

    def sheet(text):
        cell = struct.pack("<II", 0, 0) + wide(text)
        return (xlsb_record(129, b"") + xlsb_record(145, b"") + xlsb_record(0, struct.pack("<IIHBBBI", 0, 0, 300,
                                                                                        0, 0, 0, 0)) +
                xlsb_record(6, cell) + xlsb_record(146, b"") + xlsb_record(130, b""))
    types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
             'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
             'relationships+xml"/><Default Extension="bin" ContentType="application/vnd.ms-excel.worksheet"/>'
             '<Override PartName="/xl/workbook.bin" ContentType="application/vnd.ms-excel.sheet.binary.macroEnabled.'
             'main"/></Types>')
    package(path, [("[Content_Types].xml", types),
                   ("_rels/.rels", rels([("rId1", RELS, "officeDocument", "xl/workbook.bin")])),
                   ("xl/workbook.bin", workbook_bin),
                   ("xl/_rels/workbook.bin.rels", rels([("rId1", RELS, "worksheet", "worksheets/sheet1.bin"),
                                                        ("rId2", RELS, "worksheet", "worksheets/sheet2.bin")])),
                   ("xl/worksheets/sheet1.bin", sheet("on the first sheet")),
                   ("xl/worksheets/sheet2.bin", sheet("on the second sheet"))])


BENCH_ROWS = (10000, 50000, 200000)


def long_sheet(path, rows):
    parts = ['<cols><col min="2" max="2" width="16" customWidth="1"/></cols><sheetData>']
    for r in range(1, rows + 1):
        parts.append('<row r="%d"><c r="A%d"><v>%d</v></c><c r="B%d" t="inlineStr"><is><t>item %d</t></is></c>'
                     '<c r="C%d"><v>%s</v></c><c r="D%d"><v>%d</v></c></row>' % (r, r, r, r, r, r, r * 1.25, r, r % 97))
    parts.append("</sheetData>")
    book(path, '<sheet name="Long" sheetId="1" r:id="rId1"/>', ["".join(parts)], PLAIN_STYLES)


def bench_sheets(folder):
    os.makedirs(folder, exist_ok=True)
    for rows in BENCH_ROWS:
        long_sheet(os.path.join(folder, "long-%d.xlsx" % rows), rows)


def reader_mends(out):
    os.makedirs(out, exist_ok=True)
    dangling_sheet(os.path.join(out, "dangling-sheet.xlsx"))
    lone_picture(os.path.join(out, "lone-picture.xlsx"))
    picture_in_text(os.path.join(out, "picture-in-text.xlsx"))
    turned_text(os.path.join(out, "turned-text.xlsx"))
    scaled_rich_text(os.path.join(out, "scaled-rich-text.xlsx"))
    xlsb = os.path.join(out, "..", "xlsb")
    os.makedirs(xlsb, exist_ok=True)
    bundle_extra(os.path.join(xlsb, "bundle-extra.xlsb"))


def main():
    if sys.argv[1:2] == ["--bench"]:
        bench_sheets(sys.argv[2])
        return
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    if sys.argv[2:] == ["--reader-mends"]:
        reader_mends(out)
        return
    workbook(os.path.join(out, "workbook.xlsx"))
    wide(os.path.join(out, "wide.xlsx"), False)
    wide(os.path.join(out, "fitted.xlsx"), True)
    turns(os.path.join(out, "turns.xlsx"))
    printarea(os.path.join(out, "printarea.xlsx"))
    printtitles(os.path.join(out, "printtitles.xlsx"))


if __name__ == "__main__":
    main()
