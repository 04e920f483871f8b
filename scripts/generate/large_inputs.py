#!/usr/bin/env python3
"""Large and hostile inputs of the readers, made the same way on every run, never committed:
the whole-process benchmark (bench/tarnel/LargeInputProcessBench.cpp) and the tests that
count the steps of one reader make them where they need them.

  large_inputs.py <kind> <size> <file>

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


def pdf_file(contents):
    """A PDF of one page per content stream, Helvetica, with a true cross-reference table."""
    n = len(contents)
    objects = []
    page_ids = [4 + 2 * i for i in range(n)]
    objects.append(b"<< /Type /Catalog /Pages 2 0 R >>")
    objects.append(b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % p for p in page_ids) +
                   b"] /Count %d >>" % n)
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    for i, content in enumerate(contents):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >>"
                       b" /Contents %d 0 R >>" % (page_ids[i] + 1))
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


KINDS = {"word-html": word_html, "line-txt": line_txt, "quoted-csv": quoted_csv, "nul-txt": nul_txt,
         "pdf-pages": pdf_pages, "xlsx-rows": xlsx_rows, "zip-entries": zip_entries, "deep-pdf": deep_pdf}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in KINDS:
        sys.exit(__doc__)
    with open(sys.argv[3], "wb") as f:
        f.write(KINDS[sys.argv[1]](int(sys.argv[2])))


if __name__ == "__main__":
    main()
