#!/usr/bin/env python3
"""Large and hostile inputs of the readers, made the same way on every run, never committed:
the whole-process benchmark (bench/tarnel/LargeInputProcessBench.cpp) and the tests that
count the steps of one reader make them where they need them.

  large_inputs.py <kind> <size> <file>
  large_inputs.py seeds      writes the small forms of the hostile kinds into the replayed
                             fuzz corpora under tests/data/fuzz (SEEDS below)

  word-html   a page of one paragraph: <size> letters "a", no break opportunity
  line-txt    a text file of one line of <size> letters, no break opportunity
  quoted-csv  a CSV file of a header and one record whose second field is a quoted
              field of <size> letters
  nul-txt     a text file of <size> NUL bytes
  pdf-pages   a PDF file of <size> pages, one line of text each
  xlsx-rows   an XLSX workbook of <size> rows of ten numbers
  zip-entries a DOCX package with <size> extra entries beside its document part
  deep-pdf    a PDF file of two pages, the first one line, the second a content stream
              of <size> nested q operators and then a line
  deep-object-pdf
              a PDF file of three pages, one line each, whose second page's dictionary
              holds arrays nested <size> deep
  bomb-picture-docx
              a DOCX document of a paragraph, a picture whose PNG entry inflates to
              <size> MB of zeros, and a paragraph after it
  far-cells-xlsx
              an XLSX workbook whose sheet holds A1 and XFD1048576 (<size> is not read)
  deep-table-docx
              a DOCX document of a table nested <size> deep, and a paragraph after it
"""
import io
import sys
import zipfile

ZIP_DATE = (2024, 1, 1, 0, 0, 0)


def word_html(size):
    return b"<p>" + b"a" * size + b"</p>"


def line_txt(size):
    return b"a" * size


def quoted_csv(size):
    return b'id,text,amount\r\n1,"' + b"a" * size + b'",2\r\n'


def nul_txt(size):
    return bytes(size)


def pdf_file(contents, page_extra=None):
    """A PDF of one page per content stream, Helvetica, with a true cross-reference table;
    page_extra maps a page's index to more of its dictionary's entries."""
    n = len(contents)
    objects = []
    page_ids = [4 + 2 * i for i in range(n)]
    objects.append(b"<< /Type /Catalog /Pages 2 0 R >>")
    objects.append(b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % p for p in page_ids) +
                   b"] /Count %d >>" % n)
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    for i, content in enumerate(contents):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >>"
                       b" /Contents %d 0 R" % (page_ids[i] + 1) + (page_extra or {}).get(i, b"") + b" >>")
        objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
    out = io.BytesIO()
    out.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for k, body in enumerate(objects):
        offsets.append(out.tell())
        out.write(b"%d 0 obj\n" % (k + 1) + body + b"\nendobj\n")
    xref = out.tell()
    out.write(b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1))
    for off in offsets:
        out.write(b"%010d 00000 n \n" % off)
    out.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref))
    return out.getvalue()


def line_content(text):
    return b"BT /F1 12 Tf 72 720 Td (" + text + b") Tj ET"


def pdf_pages(size):
    return pdf_file([line_content(b"Page %d of the document" % (i + 1)) for i in range(size)])


def deep_pdf(size):
    return pdf_file([line_content(b"The first page"), b"q " * size + line_content(b"The deep page") + b" Q" * size])


def deep_object_pdf(size):
    return pdf_file([line_content(b"The first page"), line_content(b"The deep page"),
                     line_content(b"The third page")], {1: b" /Deep " + b"[" * size + b"]" * size})


def zip_bytes(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(zipfile.ZipInfo(name, ZIP_DATE), data, compress_type=zipfile.ZIP_DEFLATED)
    return out.getvalue()


def xlsx_rows(size):
    def column(c):
        return chr(ord("A") + c)
    rows = "".join('<row r="%d">%s</row>' % (r + 1, "".join('<c r="%s%d"><v>%d</v></c>' % (column(c), r + 1, r * 10 + c)
                                                             for c in range(10)))
                   for r in range(size))
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>' + rows +
             '</sheetData></worksheet>')
    return zip_bytes([
        ("[Content_Types].xml",
         '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
         '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
         '</Types>'),
        ("_rels/.rels",
         '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
         '</Relationships>'),
        ("xl/workbook.xml",
         '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
         'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
         '<sheet name="Numbers" sheetId="1" r:id="rId1"/></sheets></workbook>'),
        ("xl/_rels/workbook.xml.rels",
         '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
         '</Relationships>'),
        ("xl/worksheets/sheet1.xml", sheet),
    ])


DOCX_PARTS = [
    ("[Content_Types].xml",
     '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
     '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
     '<Default Extension="xml" ContentType="application/xml"/>'
     '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
     '</Types>'),
    ("_rels/.rels",
     '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
     '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
     '</Relationships>'),
    ("word/document.xml",
     '<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
     '<w:body><w:p><w:r><w:t>A package of many entries</w:t></w:r></w:p></w:body></w:document>'),
]


def zip_entries(size):
    return zip_bytes(DOCX_PARTS + [("extra/e%d.bin" % i, b"") for i in range(size)])


W_NS = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'


def docx(body, rels="", extra=(), types=""):
    return zip_bytes([
        ("[Content_Types].xml",
         '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>' + types +
         '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
         '</Types>'),
        DOCX_PARTS[1],
        ("word/_rels/document.xml.rels",
         '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         + rels + '</Relationships>'),
        ("word/document.xml",
         '<?xml version="1.0" encoding="UTF-8"?><w:document ' + W_NS +
         ' xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
         ' xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"'
         ' xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
         ' xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>' + body +
         '</w:body></w:document>'),
    ] + list(extra))


def para(text):
    return "<w:p><w:r><w:t>%s</w:t></w:r></w:p>" % text


def bomb_picture_docx(size):
    drawing = ('<w:p><w:r><w:drawing><wp:inline><wp:extent cx="914400" cy="914400"/><wp:docPr id="1" name="p"/>'
               '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>'
               '<pic:nvPicPr><pic:cNvPr id="1" name="p.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>'
               '<a:blip r:embed="rIdP"/></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" '
               'cy="914400"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr></pic:pic></a:graphicData></a:graphic>'
               '</wp:inline></w:drawing></w:r></w:p>')
    return docx(para("Before the picture") + drawing + para("After the picture"),
                '<Relationship Id="rIdP" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"'
                ' Target="media/p.png"/>',
                [("word/media/p.png", b"\x89PNG\r\n\x1a\n" + bytes(size << 20))],
                '<Default Extension="png" ContentType="image/png"/>')


def deep_table_docx(size):
    cell_open = "<w:tbl><w:tr><w:tc>"
    cell_close = "</w:tc></w:tr></w:tbl>"
    return docx(para("Before the table") + cell_open * size + para("Deep inside") + cell_close * size +
                para("After the table"))


def far_cells_xlsx(size):
    data = xlsx_rows(0)
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            body = src.read(info.filename)
            if info.filename == "xl/worksheets/sheet1.xml":
                body = body.replace(b"<sheetData></sheetData>",
                                    b'<sheetData><row r="1"><c r="A1"><v>1</v></c></row>'
                                    b'<row r="1048576"><c r="XFD1048576"><v>2</v></c></row></sheetData>')
            dst.writestr(zipfile.ZipInfo(info.filename, ZIP_DATE), body, compress_type=zipfile.ZIP_DEFLATED)
    return out.getvalue()


KINDS = {"word-html": word_html, "line-txt": line_txt, "quoted-csv": quoted_csv, "nul-txt": nul_txt,
         "pdf-pages": pdf_pages, "xlsx-rows": xlsx_rows, "zip-entries": zip_entries, "deep-pdf": deep_pdf,
         "deep-object-pdf": deep_object_pdf,
         "bomb-picture-docx": bomb_picture_docx, "far-cells-xlsx": far_cells_xlsx, "deep-table-docx": deep_table_docx}


# Corpus folder, file name, kind, size.
SEEDS = [
    ("pdf-documents", "deep-page-dictionary.pdf", "deep-object-pdf", 1000),
    ("pdf-documents", "deep-content.pdf", "deep-pdf", 2000),
    ("docx", "bomb-picture.docx", "bomb-picture-docx", 8),
    ("docx", "deep-table.docx", "deep-table-docx", 10000),
    ("xlsx", "far-cells.xlsx", "far-cells-xlsx", 0),
]


def write_seeds():
    import os
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "fuzz")
    for folder, name, kind, size in SEEDS:
        with open(os.path.join(root, folder, name), "wb") as f:
            f.write(KINDS[kind](size))


def main():
    if sys.argv[1:] == ["seeds"]:
        return write_seeds()
    if len(sys.argv) != 4 or sys.argv[1] not in KINDS:
        sys.exit(__doc__)
    with open(sys.argv[3], "wb") as f:
        f.write(KINDS[sys.argv[1]](int(sys.argv[2])))


if __name__ == "__main__":
    main()
