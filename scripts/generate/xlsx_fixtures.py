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
"""
import os
import sys
import zipfile

from openpyxl import Workbook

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


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    workbook(os.path.join(out, "workbook.xlsx"))
    wide(os.path.join(out, "wide.xlsx"), False)
    wide(os.path.join(out, "fitted.xlsx"), True)
    turns(os.path.join(out, "turns.xlsx"))
    printarea(os.path.join(out, "printarea.xlsx"))
    printtitles(os.path.join(out, "printtitles.xlsx"))


if __name__ == "__main__":
    main()
