#!/usr/bin/env python3
"""Writes tests/data/office/sheet-fill-peers.txt: the background colour LibreOffice's
HTML export gives each cell of the first sheet of a few corpus workbooks, for the test
that sets our cell formats beside it (tests/vyk/htoffice/sheets/SheetFillPeerTest.cpp).

Each workbook is converted with `soffice --headless --convert-to html` (LibreOffice is
installed with apt-get when missing); its table is walked row by row, covered cells of
merges skipped, and every cell with text or a background is written as one line:
file, row and column (0-based, from the first row and column of the sheet's used area,
where LibreOffice's table starts), the bgcolor ("-" for none) and the cell's text
(without the text of its comment).

Not among them: spreadsheet_FillWithoutColor.xlsx, whose pattern fills without colours
LibreOffice paints grey (#c0c0c0) where a pattern fill names no colour to us, and
spreadsheet_Themes2.xlsx, whose coloured cells take their fills from conditional
formats, which cell formats do not hold.

Run from the source tree: python3 scripts/generate/sheet_fill_peers.py
"""
import html.parser
import os
import shutil
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CORPUS = os.path.abspath(os.path.join(ROOT, "..", "shared", "corpus"))
OUT = os.path.abspath(os.path.join(ROOT, "tests", "data", "office", "sheet-fill-peers.txt"))
FILES = [
    "xls/spreadsheet_Formatting.xls",
    "xlsx/spreadsheet_Formatting.xlsx",
    "xlsx/spreadsheet_styles.xlsx",
    "xlsx/spreadsheet_SimpleNormal.xlsx",
    "xls/spreadsheet_41139.xls",
]


class Cells(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows = []  # (row, col, bgcolor, text)
        self.covered = set()
        self.tables = 0
        self.row = -1
        self.col = 0
        self.cell = None
        self.comment = 0

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "comment":
            self.comment += 1
        elif tag == "table":
            self.tables += 1
        elif self.tables != 1:
            return
        elif tag == "tr":
            self.row += 1
            self.col = 0
        elif tag == "td":
            while (self.row, self.col) in self.covered:
                self.col += 1
            span_r, span_c = int(a.get("rowspan", 1)), int(a.get("colspan", 1))
            for r in range(self.row, self.row + span_r):
                for c in range(self.col, self.col + span_c):
                    if (r, c) != (self.row, self.col):
                        self.covered.add((r, c))
            self.cell = [self.row, self.col, a.get("bgcolor", "-").lower(), ""]
            self.col += span_c

    def handle_endtag(self, tag):
        if tag == "comment":
            self.comment -= 1
        if tag == "td" and self.cell is not None:
            text = " ".join(self.cell[3].split())
            if text or self.cell[2] != "-":
                self.rows.append((self.cell[0], self.cell[1], self.cell[2], text))
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None and not self.comment:
            self.cell[3] += data


def export_html(rel, work, parser):
    """Feeds LibreOffice's HTML export of the corpus file rel (converted in work, with
    LibreOffice installed when missing) to parser, and answers parser."""
    if not shutil.which("soffice"):
        subprocess.run(["apt-get", "install", "-y", "libreoffice-calc"], check=True)
    src = os.path.join(CORPUS, rel)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + work + "/profile", "--headless",
                    "--convert-to", "html", "--outdir", work, src],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    name = os.path.splitext(os.path.basename(rel))[0] + ".html"
    with open(os.path.join(work, name), encoding="utf-8", errors="replace") as f:
        parser.feed(f.read())
    os.remove(os.path.join(work, name))
    return parser


def main():
    work = tempfile.mkdtemp()
    lines = []
    try:
        for rel in FILES:
            parser = export_html(rel, work, Cells())
            for row, col, bg, text in parser.rows:
                lines.append("%s\t%d\t%d\t%s\t%s" % (os.path.basename(rel), row, col, bg, text))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
