#!/usr/bin/python3
"""Writes tests/data/office/xls/sheet-values.xls: a worksheet LibreOffice headless builds
through UNO and saves as Excel 97, holding numbers in built-in formats (dates, a time,
percentages, thousands, scientific), text, a Boolean, a merged range, a hidden row and
a column chart over the numbers, whose substream sits inside the worksheet. The XLS
reader's dump test pins what it reads. Rerun after changing it; the output is committed.
"""
import os
import shutil
import sys
import tempfile

import uno
from com.sun.star.awt import Rectangle
from com.sun.star.table import CellRangeAddress

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from libreoffice_uno import office, prop  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.abspath(os.path.join(ROOT, "tests", "data", "office", "xls"))
NAME = "sheet-values.xls"

# Row by row: a label, a value and the built-in format code it is shown in ("" for text).
ROWS = [
    ("date", 45123, "M/D/YYYY"),
    ("date and time", 45123.5625, "M/D/YYYY H:MM"),
    ("time", 0.75, "H:MM AM/PM"),
    ("percent", 0.25, "0%"),
    ("percent 2", 0.1234, "0.00%"),
    ("thousands", 1234567.891, "#,##0.00"),
    ("scientific", 12345, "0.00E+00"),
    ("integer", 42, "General"),
    ("fraction", 1 / 3, "General"),
    ("hidden", 7, "General"),
    ("after hidden", -3.5, "General"),
]


def build(work):
    target = os.path.join(work, NAME)
    with office(work) as desktop:
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        sheet.Name = "Values"
        formats = doc.NumberFormats
        locale = uno.createUnoStruct("com.sun.star.lang.Locale")
        # The document's own locale: formats under a named one are written as custom
        # formats with a locale tag rather than as the built-in ones.
        for r, (label, value, code) in enumerate(ROWS):
            sheet.getCellByPosition(0, r).String = label
            cell = sheet.getCellByPosition(1, r)
            cell.Value = value
            key = formats.queryKey(code, locale, False)
            if key == -1:
                key = formats.addNew(code, locale)
            cell.NumberFormat = key
        n = len(ROWS)
        sheet.getCellByPosition(0, n).String = "boolean"
        sheet.getCellByPosition(1, n).Formula = "=TRUE()"
        sheet.getCellByPosition(0, n + 1).String = "merged"
        sheet.getCellRangeByPosition(0, n + 1, 2, n + 2).merge(True)
        sheet.getCellByPosition(0, n + 3).String = "last"
        sheet.Rows.getByIndex(9).IsVisible = False
        data = CellRangeAddress()
        data.Sheet, data.StartColumn, data.StartRow, data.EndColumn, data.EndRow = 0, 1, 3, 1, 7
        sheet.Charts.addNewByName("Chart", Rectangle(8000, 1000, 8000, 5000), (data,), False, False)
        doc.storeToURL(uno.systemPathToFileUrl(target), (prop("FilterName", "MS Excel 97"),))
        doc.close(True)
    return target


def main():
    with tempfile.TemporaryDirectory() as work:
        made = build(work)
        with open(made, "rb") as f:
            if b"\x09\x08" not in f.read():
                raise SystemExit(NAME + ": LibreOffice saved no BIFF workbook")
        shutil.copyfile(made, os.path.join(OUT, NAME))
    print("wrote", NAME)


if __name__ == "__main__":
    sys.exit(main())
