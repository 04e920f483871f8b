#!/usr/bin/env python3
"""Writes tests/data/office/conditional-fill-peers.txt: the background colour
LibreOffice's HTML export gives each cell of every sheet of two corpus workbooks whose
cells are filled by cellIs conditional formats (spreadsheet_conditional_formatting_cell_is.xlsx,
whose rules compare with other cells, and spreadsheet_Themes2.xlsx, whose rules compare
with numbers and texts), for the test that sets our conditional styles beside it
(tests/vyk/htoffice/sheets/XLSXConditionalTest.cpp).

The table walk is sheet_fill_peers.py's; each line is the sheet's number (from 0), then
what that script writes: file, row and column (0-based from the sheet's used area), the
bgcolor ("-" for none) and the cell's text. LibreOffice is installed with apt-get when
missing.

Run from the source tree: python3 scripts/generate/conditional_fill_peers.py
"""
import html.parser
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from sheet_fill_peers import Cells, export_html  # noqa: E402

OUT = os.path.abspath(os.path.join(HERE, "..", "..", "tests", "data", "office", "conditional-fill-peers.txt"))
FILES = ["xlsx/spreadsheet_conditional_formatting_cell_is.xlsx", "xlsx/spreadsheet_Themes2.xlsx"]


class SheetCells(html.parser.HTMLParser):
    """Splits the export at its tables, one per sheet, and walks each with Cells."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.sheets = []
        self.depth = 0
        self.current = None

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            if self.depth == 0:
                self.current = Cells()
                self.sheets.append(self.current)
            self.depth += 1
        if self.current is not None:
            self.current.handle_starttag(tag, attrs)

    def handle_endtag(self, tag):
        if self.current is not None:
            self.current.handle_endtag(tag)
        if tag == "table":
            self.depth -= 1

    def handle_data(self, data):
        if self.current is not None:
            self.current.handle_data(data)


def main():
    work = tempfile.mkdtemp()
    lines = []
    try:
        for rel in FILES:
            parser = export_html(rel, work, SheetCells())
            for number, sheet in enumerate(parser.sheets):
                for row, col, bg, text in sheet.rows:
                    lines.append("%d\t%s\t%d\t%d\t%s\t%s" % (number, os.path.basename(rel), row, col, bg, text))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
