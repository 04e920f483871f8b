#!/usr/bin/python3
"""Writes the DOCX reader's fixtures, tests/data/office/docx/*.docx, and the seeds of its
fuzz corpus, tests/data/fuzz/docx: a document made with python-docx (headings,
paragraphs, a table, core properties), and packages whose WordprocessingML is written
here by hand: comments, tracked changes, symbols and check boxes, sections, the
relationships of pictures (inside, outside and escaping targets), a stray closing tag,
1,024 nested elements, formatting properties in the document and its styles (crafted
values among them), paragraphs, runs and breaks of every kind, a compound file that is no encrypted package,
and (corpus only) cyclic styles with many sections and their header and footer references, fields
nested, unclosed and unbalanced, revision marks deep and crossing, numbering parts with odd
levels and many instances with the paragraphs that use them, and hundreds of tab stops with
borders and frames on every paragraph, list labels (many placeholders, symbol label
fonts, numbered headings, labels in cells), and tables (huge and negative spans, merge
chains without a start, tables nested to the tree's depth limit), embedded fonts (Caladea
obfuscated here, keys that are no GUID, short and missing font parts), Office Math nested
deep, comment ranges that cross, content controls nested around lists and
alternative-format chunks, word-processing shapes (every kind of geometry and fill;
extreme extents, rotations, stops and paths), headers and footers full of anchored
drawings and framed paragraphs, drawings hoisted from deep in nested runs, and legacy
VML drawings with alternate content and bookmarks; and, each a small package LibreOffice
opens too, what Word draws its own way: table borders outside and inside, page numbers
in their sections' formats, list labels Word counts (ordinal, start overrides), the
footnotes' separator, check boxes and a framed paragraph, Office Math roots, sums,
delimiters and accents, and alternative-format chunks of each kind. The property
containers of the formatting fixture also seed the corpus of the property converters,
tests/data/fuzz/docx-props, one container a file. Fixed dates
and entry order, so the files are the same on every run.

Usage: docx_fixtures.py
"""
import datetime
import io
import os
import shutil
import subprocess
import sys
import zipfile

try:
    import docx
except ImportError:  # only this generator needs it: installed on demand
    if os.environ.get("DOCX_FIXTURES_RETRY"):
        sys.exit("python-docx is not importable by /usr/bin/python3")
    subprocess.run(["apt-get", "install", "-y", "-q", "python3-docx"], check=True)
    # The Debian package serves the system interpreter, whichever one started us; once.
    os.environ["DOCX_FIXTURES_RETRY"] = "1"
    sys.exit(subprocess.run(["/usr/bin/python3"] + sys.argv).returncode)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "office", "docx")
FUZZ = os.path.join(ROOT, "tests", "data", "fuzz", "docx")
PROPS_FUZZ = os.path.join(ROOT, "tests", "data", "fuzz", "docx-props")
STAMP = (2024, 1, 2, 3, 4, 6)

WNS = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
       'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
       'xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"')
RELNS = 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"'
RT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
CONTENT_TYPES = ('<?xml version="1.0" encoding="UTF-8"?><Types '
                 'xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 '<Default Extension="xml" ContentType="application/xml"/>'
                 '<Override PartName="/word/document.xml" ContentType="application/'
                 'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
PACKAGE_RELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s><Relationship Id="rId1" '
                'Type="%sofficeDocument" Target="word/document.xml"/></Relationships>' % (RELNS, RT))


def document(body):
    return '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document %s><w:body>%s</w:body></w:document>' % (
        WNS, body)


def para(text, ppr=""):
    return "<w:p>%s<w:r><w:t xml:space=\"preserve\">%s</w:t></w:r></w:p>" % (ppr, text)


def package(parts, stored=False, content_types=CONTENT_TYPES):
    """A zip of [Content_Types].xml, the package relationships and the parts, in order;
    stored instead of deflated when asked (a fuzz seed whose mutations reach the XML)."""
    method = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        for name, data in [("[Content_Types].xml", content_types), ("_rels/.rels", PACKAGE_RELS)] + parts:
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = method
            z.writestr(info, data if isinstance(data, bytes) else data.encode("utf-8"))
    return out.getvalue()


def made_with_python_docx():
    d = docx.Document()
    d.core_properties.title = "Fixture"
    d.core_properties.author = "Tessivo"
    d.core_properties.created = datetime.datetime(2024, 1, 2, 3, 4, 5)
    d.core_properties.modified = datetime.datetime(2024, 1, 2, 3, 4, 5)
    d.add_heading("Heading one", level=1)
    d.add_paragraph("First paragraph with ").add_run("bold").bold = True
    d.add_paragraph("Second paragraph & <markup>")
    table = d.add_table(rows=2, cols=2)
    for r in range(2):
        for c in range(2):
            table.cell(r, c).text = "r%dc%d" % (r, c)
    d.add_paragraph("Last paragraph")
    raw = io.BytesIO()
    d.save(raw)
    # Rewritten with fixed entry dates, so the file does not change between runs.
    out = io.BytesIO()
    with zipfile.ZipFile(raw) as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
        for item in src.infolist():
            data = src.read(item.filename)
            info = zipfile.ZipInfo(item.filename, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            dst.writestr(info, data)
    return out.getvalue()


def comments_and_changes():
    body = (para("Body text")
            + '<w:p><w:del w:id="1" w:author="a"><w:r><w:delText>deleted</w:delText></w:r></w:del>'
              '<w:ins w:id="2" w:author="a"><w:r><w:t>inserted</w:t></w:r></w:ins></w:p>'
            + '<w:p><w:moveFrom w:id="3" w:author="a"><w:r><w:t>moved</w:t></w:r></w:moveFrom></w:p>'
            + '<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell one</w:t></w:r></w:p></w:tc>'
              '<w:tc><w:p><w:r><w:t>cell two</w:t></w:r></w:p></w:tc></w:tr></w:tbl>')
    comments = ('<w:comments %s><w:comment w:id="0" w:author="a"><w:p><w:r><w:t>A comment</w:t></w:r></w:p>'
                '</w:comment></w:comments>' % WNS)
    return package([("word/document.xml", document(body)), ("word/comments.xml", comments)])


def symbols_and_boxes():
    body = ('<w:p><w:r><w:sym w:font="Symbol" w:char="F061"/><w:sym w:font="Wingdings" w:char="F04A"/>'
            '<w:sym w:char="F041"/><w:tab/><w:t>x</w:t></w:r></w:p>'
            '<w:p><w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:checkBox><w:checked/></w:checkBox>'
            '</w:ffData></w:fldChar></w:r></w:p>'
            '<w:sdt><w:sdtPr><w14:checkbox><w14:checked w14:val="1"/></w14:checkbox></w:sdtPr>'
            '<w:sdtContent><w:p><w:r><w:t>box</w:t></w:r></w:p></w:sdtContent></w:sdt>')
    return package([("word/document.xml", document(body))])


def sections():
    body = (para("Portrait", '<w:pPr><w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:pPr>')
            + para("Landscape") + '<w:sectPr><w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/></w:sectPr>')
    app = '<Properties><Pages>2</Pages></Properties>'
    return package([("word/document.xml", document(body)), ("docProps/app.xml", app)])


def no_section():
    return package([("word/document.xml", document(para("No section at all")))])


def section_without_margins():
    body = para("Letter without margins") + '<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>'
    return package([("word/document.xml", document(body))])


def section_own_margins():
    body = para("Letter with margins") + (
        '<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="2160" w:right="1440" w:bottom="1440" '
        'w:left="2880"/></w:sectPr>')
    return package([("word/document.xml", document(body))])


def even_and_odd_default_only():
    """Even-page bands switched on in the settings, but the section has only a default
    header and footer: they print on the odd pages (1, 3, 5) and the even pages have none."""
    page_break = '<w:p><w:r><w:br w:type="page"/></w:r></w:p>'
    body = page_break.join(para("Body page %d" % n) for n in range(1, 6)) + (
        '<w:sectPr><w:headerReference w:type="default" r:id="rId1"/>'
        '<w:footerReference w:type="default" r:id="rId2"/><w:pgSz w:w="12240" w:h="15840"/>'
        '<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720"/>'
        '</w:sectPr>')
    rels = ('<Relationships %s><Relationship Id="rId1" Type="%sheader" Target="header1.xml"/>'
            '<Relationship Id="rId2" Type="%sfooter" Target="footer1.xml"/>'
            '<Relationship Id="rId3" Type="%ssettings" Target="settings.xml"/></Relationships>' % (RELNS, RT, RT, RT))
    header = '<w:hdr %s>%s</w:hdr>' % (WNS, para("Running header"))
    footer = '<w:ftr %s>%s</w:ftr>' % (WNS, para("Running footer"))
    settings = '<w:settings %s><w:evenAndOddHeaders/></w:settings>' % WNS
    return package([("word/document.xml", document(body)), ("word/_rels/document.xml.rels", rels),
                    ("word/header1.xml", header), ("word/footer1.xml", footer), ("word/settings.xml", settings)])


def bands_inherited():
    """Three sections, two pages each, whose bands come from the first: it asks for a
    title page and has a first-page header, a default header and a default footer but no
    first-page footer; the second has no bands and no title page; the third asks for a
    title page and has no bands. Word prints on pages 1 to 6: the first-page header and
    no footer; then the default header and footer on pages 2, 3, 4 and 6, the first-page
    header and no footer on page 5 (the third section's title page)."""
    page_break = '<w:p><w:r><w:br w:type="page"/></w:r></w:p>'
    size = '<w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" ' \
           'w:header="720" w:footer="720"/>'
    first = ('<w:headerReference w:type="first" r:id="rId1"/><w:headerReference w:type="default" r:id="rId2"/>'
             '<w:footerReference w:type="default" r:id="rId3"/>' + size + '<w:titlePg/>')
    body = (para("Body page 1") + page_break + para("Body page 2", '<w:pPr><w:sectPr>%s</w:sectPr></w:pPr>' % first)
            + para("Body page 3") + page_break
            + para("Body page 4", '<w:pPr><w:sectPr>%s</w:sectPr></w:pPr>' % size)
            + para("Body page 5") + page_break + para("Body page 6") + '<w:sectPr>%s<w:titlePg/></w:sectPr>' % size)
    rels = ('<Relationships %s><Relationship Id="rId1" Type="%sheader" Target="header1.xml"/>'
            '<Relationship Id="rId2" Type="%sheader" Target="header2.xml"/>'
            '<Relationship Id="rId3" Type="%sfooter" Target="footer1.xml"/></Relationships>' % (RELNS, RT, RT, RT))
    return package([("word/document.xml", document(body)), ("word/_rels/document.xml.rels", rels),
                    ("word/header1.xml", '<w:hdr %s>%s</w:hdr>' % (WNS, para("Title page header"))),
                    ("word/header2.xml", '<w:hdr %s>%s</w:hdr>' % (WNS, para("Running header"))),
                    ("word/footer1.xml", '<w:ftr %s>%s</w:ftr>' % (WNS, para("Running footer")))])


def bands_many_copies():
    """A fuzz seed: 300 sections naming one long header through one relationship and
    through 300 others, with first-page and even-page references and title pages on
    every third section."""
    header = '<w:hdr %s>%s</w:hdr>' % (WNS, "".join(para("header line %d" % i) for i in range(400)))
    rels = '<Relationships %s>%s</Relationships>' % (RELNS, "".join(
        '<Relationship Id="rId%d" Type="%sheader" Target="header1.xml"/>' % (i, RT) for i in range(301)))
    body = ""
    for i in range(300):
        refs = '<w:headerReference w:type="default" r:id="rId0"/>' if i % 2 else (
            '<w:headerReference w:type="first" r:id="rId%d"/><w:headerReference w:type="even" r:id="rId%d"/>'
            % (i + 1, i + 1))
        body += para("section %d" % i, '<w:pPr><w:sectPr>%s%s</w:sectPr></w:pPr>' % (refs, "<w:titlePg/>" if i % 3 == 0 else ""))
    body += "<w:sectPr/>"
    settings = '<w:settings %s><w:evenAndOddHeaders/></w:settings>' % WNS
    return package([("word/document.xml", document(body)), ("word/_rels/document.xml.rels", rels),
                    ("word/header1.xml", header), ("word/settings.xml", settings)])


def relationships():
    rels = ('<Relationships %s>'
            '<Relationship Id="rId1" Type="%simage" Target="media/image1.png"/>'
            '<Relationship Id="rId2" Type="%simage" Target="http://example.com/a.png" TargetMode="External"/>'
            '<Relationship Id="rId3" Type="%simage" Target="../../../../etc/passwd"/>'
            '<Relationship Id="rId4" Type="%sattachedTemplate" Target="file:///etc/passwd" TargetMode="External"/>'
            '</Relationships>' % (RELNS, RT, RT, RT, RT))
    return package([("word/document.xml", document(para("Pictures by relationship"))),
                    ("word/_rels/document.xml.rels", rels), ("word/media/image1.png", b"\x89PNG\r\n\x1a\n")])


def stray_closing_tag():
    return package([("word/document.xml", document(para("kept") + "</w:tbl>" + para("lost")))])


def deep_nesting():
    inner = "<w:t>deep</w:t>"
    for _ in range(1024):
        inner = "<w:r>" + inner + "</w:r>"
    return package([("word/document.xml", document(para("before") + "<w:p>" + inner + "</w:p>"))])


def many_blocks():
    return package([("word/document.xml", document("".join(para("P%d" % i) for i in range(500))))])


# Run, paragraph, cell, table and row properties as documents write them, and values
# crafted to leave their declaration.
RUN_PROPS = [
    '<w:rPr><w:b/><w:i w:val="0"/><w:u w:val="single"/><w:strike/><w:color w:val="FF0000"/><w:sz w:val="21"/>'
    '<w:highlight w:val="darkYellow"/><w:shd w:val="clear" w:fill="FFFFFF"/><w:vertAlign w:val="superscript"/></w:rPr>',
    '<w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsiTheme="minorHAnsi"/><w:caps/><w:smallCaps w:val="off"/>'
    '<w:emboss/><w:imprint w:val="0"/><w:vanish/><w:webHidden w:val="false"/><w:rtl/><w:bdr w:val="double" w:sz="8"/>'
    '</w:rPr>',
    '<w:rPr><w:rFonts w:ascii="x\';}body{background:url(http://x/)"/><w:color w:val="#1;x"/>'
    '<w:highlight w:val="red;}"/><w:shd w:fill="url(http://x/)"/><w:sz w:val="1e400"/></w:rPr>',
]
PARA_PROPS = [
    '<w:pPr><w:jc w:val="both"/><w:ind w:left="-720" w:right="-360" w:hanging="360" w:firstLine="720"/>'
    '<w:spacing w:before="120" w:after="240" w:line="360" w:lineRule="auto"/><w:keepLines/><w:pageBreakBefore/>'
    '<w:pBdr><w:top w:val="single" w:sz="4" w:color="auto"/><w:left w:val="single" w:sz="4" w:color="auto"/>'
    '<w:bottom w:val="single" w:sz="4" w:color="auto"/><w:right w:val="single" w:sz="4" w:color="auto"/></w:pBdr>'
    '<w:textAlignment w:val="center"/><w:wordWrap w:val="off"/><w:rPr><w:b/></w:rPr></w:pPr>',
    '<w:pPr><w:ind w:right="0" w:start="12.5pt" w:end="x"/><w:spacing w:line="241.2" w:lineRule="exact"/>'
    '<w:pBdr><w:between w:val="single"/></w:pBdr><w:jc w:val="start"/></w:pPr>',
    '<w:pPr><w:spacing w:line="360" w:lineRule="atLeast"/><w:ind w:left="1;}" w:hanging="9999999999"/>'
    '<w:pBdr><w:top w:val="nil" w:sz="4" w:color="FF0000"/><w:bottom w:val="dashed" w:sz="x" w:color="{}"/>'
    '</w:pBdr></w:pPr>',
]
CELL_PROPS = [
    '<w:tcPr><w:tcW w:w="2500" w:type="pct"/><w:vAlign w:val="center"/><w:textDirection w:val="btLr"/><w:noWrap/>'
    '<w:tcMar><w:left w:w="108" w:type="dxa"/><w:end w:w="-5" w:type="dxa"/></w:tcMar>'
    '<w:tcBorders><w:top w:val="threeDEmboss" w:sz="12" w:color="00FF00"/><w:insideH w:val="single"/></w:tcBorders>'
    '<w:shd w:fill="auto"/></w:tcPr>',
    '<w:tcPr><w:tcW w:w="0;background:url(http://x/)pt" w:type="dxa"/><w:tcMar><w:top w:w="1;}"/></w:tcMar>'
    '</w:tcPr>',
]
TABLE_PROPS = [
    '<w:tblPr><w:tblStyle w:val="Grid Table"/><w:tblW w:w="50%" w:type="pct"/><w:jc w:val="center"/>'
    '<w:tblBorders><w:top w:val="single" w:sz="4"/></w:tblBorders><w:tblCellMar><w:left w:w="108"/></w:tblCellMar>'
    '</w:tblPr>',
    '<w:trPr><w:jc w:val="right"/><w:cantSplit/></w:trPr>',
]


def formatting():
    cell = '<w:tc>%s<w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc>'
    body = "".join("<w:p><w:r>%s<w:t>run %d</w:t></w:r></w:p>" % (r, i) for i, r in enumerate(RUN_PROPS))
    body += "".join(para("paragraph %d" % i, p) for i, p in enumerate(PARA_PROPS))
    body += "<w:tbl>%s<w:tr>%s%s</w:tr></w:tbl>" % (TABLE_PROPS[0], TABLE_PROPS[1], "".join(cell % c for c in CELL_PROPS))
    styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles %s>'
              '<w:docDefaults><w:rPrDefault>%s</w:rPrDefault><w:pPrDefault>%s</w:pPrDefault></w:docDefaults>'
              '<w:style w:type="paragraph" w:styleId="My Style"><w:name w:val="My Style"/>%s%s</w:style>'
              '<w:style w:type="table" w:styleId="x{y}"><w:tblPr/><w:tblStylePr w:type="firstRow">%s%s</w:tblStylePr>'
              '</w:style></w:styles>' % (WNS, RUN_PROPS[0], PARA_PROPS[1], PARA_PROPS[0], RUN_PROPS[1], RUN_PROPS[2],
                                         CELL_PROPS[0]))
    return package([("word/document.xml", document(body)), ("word/styles.xml", styles)])


def paragraphs_and_breaks(stored=False):
    """Paragraph blocks, runs and breaks: headings by style id and by style name,
    contextual spacing, an empty paragraph, a dark background, a table cell, section
    ends with columns (crafted counts among them), page, column and line breaks, a page
    break before a section end, a Symbol run, a character style, a link field with
    formatted marks, a link inside a link, an embedded object and a numbered paragraph."""
    def run(text, rpr=""):
        return '<w:r>%s<w:t xml:space="preserve">%s</w:t></w:r>' % (rpr and "<w:rPr>%s</w:rPr>" % rpr, text)

    def p(runs, ppr=""):
        return "<w:p>%s%s</w:p>" % (ppr and "<w:pPr>%s</w:pPr>" % ppr, runs)

    bold_mark = '<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType="%s"/></w:r>'
    body = "".join([
        p(run("Heading by id"), '<w:pStyle w:val="Heading1"/>'),
        p(run("Heading by name"), '<w:pStyle w:val="Titre2"/>'),
        p(run("Spaced one"), '<w:pStyle w:val="Spaced"/><w:spacing w:before="240" w:after="240"/>'),
        p(run("Spaced two"), '<w:pStyle w:val="Spaced"/><w:spacing w:before="240" w:after="240"/>'),
        p("", '<w:rPr><w:sz w:val="40"/></w:rPr>'),
        p(run("Light on dark"), '<w:shd w:val="clear" w:fill="303030"/>'),
        '<w:tbl><w:tr><w:tc>%s</w:tc></w:tr></w:tbl>' % p(run("In a cell"), '<w:spacing w:before="480"/>'),
        p(run("Two columns"), '<w:sectPr><w:type w:val="continuous"/><w:cols w:num="2" w:space="720"/></w:sectPr>'),
        p(run("Crafted columns"), '<w:sectPr><w:cols w:num="3;color:red" w:space="x"/></w:sectPr>'),
        p(run("Line") + '<w:r><w:br/><w:t>break</w:t><w:cr/><w:t>carriage</w:t></w:r>'
          '<w:r><w:br w:type="column"/><w:t>column</w:t></w:r><w:r><w:tab/></w:r>'
          + run("page") + '<w:r><w:br w:type="page"/><w:t>after</w:t></w:r>'),
        p(run("Before the section end") + '<w:r><w:br w:type="page"/></w:r><w:bookmarkEnd w:id="0"/>'),
        p("", '<w:sectPr><w:type w:val="nextPage"/></w:sectPr>'),
        p(run("ab", '<w:rFonts w:ascii="Symbol" w:hAnsi="Symbol"/>') + run(" styled", '<w:rStyle w:val="Strong"/><w:i/>')
          + run(" sized", '<w:sz w:val="28"/><w:color w:val="C00000"/>')),
        p(bold_mark % "begin" + '<w:r><w:instrText xml:space="preserve"> HYPERLINK "http://example.com/" </w:instrText></w:r>'
          + bold_mark % "separate" + run("the link", '<w:u w:val="single"/>') + bold_mark % "end"),
        p('<w:hyperlink w:anchor="outer">%s<w:hyperlink w:anchor="inner">%s</w:hyperlink></w:hyperlink>'
          % (run("outer "), run("inner"))),
        p(run("Object:") + '<w:r><w:object><v:shape xmlns:v="urn:schemas-microsoft-com:vml"><v:textbox>'
          '<w:txbxContent><w:p><w:r><w:t>hidden</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape>'
          '</w:object></w:r>'),
        p(run("Numbered"), '<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>'),
        '<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>',
    ])
    styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles %s>'
              '<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/>'
              '<w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>'
              '<w:style w:type="paragraph" w:styleId="Titre2"><w:name w:val="Heading 2"/></w:style>'
              '<w:style w:type="paragraph" w:styleId="Spaced"><w:name w:val="Spaced"/><w:pPr><w:contextualSpacing/>'
              '</w:pPr></w:style>'
              '<w:style w:type="character" w:styleId="Strong"><w:name w:val="Strong"/><w:rPr><w:b/></w:rPr></w:style>'
              '</w:styles>' % WNS)
    return package([("word/document.xml", document(body)), ("word/styles.xml", styles)], stored)


FONTS = os.path.join(ROOT, "tests", "data", "fonts")
FONT_KEY = "{3C5A91E2-07B4-4D6F-A18C-5E2B9F04D7C3}"
# The family the document names: no installed font has it, so only the embedded face draws it.
EMBEDDED_FAMILY = "Tessivo Embedded Caladea"


def obfuscated_font(data, key=FONT_KEY):
    """The font as Word stores it (ECMA-376 Part 1, 17.8.1): the first 32 bytes XORed with
    the key's bytes, read backwards, in the order the GUID text writes them."""
    key_bytes = bytes.fromhex(key.strip("{}").replace("-", ""))
    head = bytes(b ^ key_bytes[15 - i % 16] for i, b in enumerate(data[:32]))
    return head + data[32:]


def embedded_font(seed=False):
    """A font table whose one font embeds Caladea Regular (tests/data/fonts, pinned from
    Debian's fonts-crosextra-caladea) obfuscated with FONT_KEY, and text in that family.
    As a fuzz seed: more fonts with bad keys, short and missing parts."""
    with open(os.path.join(FONTS, "Caladea-Regular.ttf"), "rb") as f:
        caladea = f.read()
    rpr = '<w:rPr><w:rFonts w:ascii="%s" w:hAnsi="%s"/><w:sz w:val="48"/></w:rPr>' % (EMBEDDED_FAMILY, EMBEDDED_FAMILY)
    body = ('<w:p><w:r>%s<w:t xml:space="preserve">Embedded Caladea: Quick brown fox 0123</w:t></w:r></w:p>'
            '<w:p><w:r><w:t>Default text.</w:t></w:r></w:p>' % rpr)
    fonts = ('<w:font w:name="%s"><w:embedRegular r:id="rId1" w:fontKey="%s"/></w:font>' % (EMBEDDED_FAMILY, FONT_KEY))
    rels = '<Relationship Id="rId1" Type="%sfont" Target="fonts/font1.odttf"/>' % RT
    parts = [("word/fonts/font1.odttf", obfuscated_font(caladea))]
    if seed:
        fonts += ('<w:font w:name="Bad key"><w:embedRegular r:id="rId1" w:fontKey="{3C5A91E2-07B4-4D6F}"/></w:font>'
                  '<w:font w:name="Short"><w:embedBold r:id="rId2" w:fontKey="%s"/></w:font>'
                  '<w:font w:name="Missing"><w:embedRegular r:id="rId3"/></w:font>'
                  '<w:font w:name="Outside"><w:embedRegular r:id="rId4" w:fontKey="%s"/></w:font>' % (FONT_KEY, FONT_KEY))
        rels += ('<Relationship Id="rId2" Type="%sfont" Target="fonts/short.odttf"/>'
                 '<Relationship Id="rId3" Type="%sfont" Target="fonts/none.odttf"/>'
                 '<Relationship Id="rId4" Type="%sfont" Target="../../etc/passwd"/>' % (RT, RT, RT))
        parts.append(("word/fonts/short.odttf", obfuscated_font(caladea[:20])))
    content_types = CONTENT_TYPES.replace(
        '<Override ', '<Default Extension="odttf" ContentType="application/'
        'vnd.openxmlformats-officedocument.obfuscatedFont"/><Override PartName="/word/fontTable.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml"/><Override ', 1)
    doc_rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s><Relationship Id="rId9" Type="%sfontTable" '
                'Target="fontTable.xml"/></Relationships>' % (RELNS, RT))
    return package([("word/document.xml", document(body)), ("word/_rels/document.xml.rels", doc_rels),
                    ("word/fontTable.xml", '<w:fonts %s>%s</w:fonts>' % (WNS, fonts)),
                    ("word/_rels/fontTable.xml.rels",
                     '<?xml version="1.0" encoding="UTF-8"?><Relationships %s>%s</Relationships>' % (RELNS, rels))]
                   + parts, content_types=content_types)


MNS = 'xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"'


def math_deep():
    """A fuzz seed: Office Math nested past the parse's depth limit, scripts inside
    fractions inside radicals, and runs with and without run properties."""
    deep = '<m:oMath>' + '<m:f><m:num><m:sSup><m:e>' * 400 + '<m:r><m:t>x&lt;&amp;</m:t></m:r>' + \
        '</m:e><m:sup><m:r><m:t>2</m:t></m:r></m:sup></m:sSup></m:num><m:den/></m:f>' * 400 + '</m:oMath>'
    mixed = ('<m:oMathPara><m:oMath><m:rad><m:deg><m:r><m:t>3</m:t></m:r></m:deg><m:e><m:sSub><m:e><m:r><w:rPr>'
             '<w:rFonts w:ascii="Cambria Math" w:hAnsi="Cambria Math"/><w:b/></w:rPr><m:t>a</m:t></m:r></m:e><m:sub>'
             '<m:r><m:t>i</m:t></m:r></m:sub></m:sSub></m:e></m:rad><m:nary><m:naryPr><m:chr m:val="&#8721;"/>'
             '</m:naryPr><m:sub/><m:sup/><m:e><m:d><m:e><m:r><m:t>k</m:t></m:r></m:e></m:d></m:e></m:nary></m:oMath>'
             '<m:oMath><m:m><m:mr><m:e><m:r><m:t>1</m:t></m:r></m:e></m:mr></m:m></m:oMath></m:oMathPara>')
    body = '<w:p>%s</w:p><w:p>%s</w:p>' % (mixed, deep)
    return package([("word/document.xml", document(body).replace(WNS, WNS + " " + MNS, 1))], stored=True)


def comments_crossing():
    """A fuzz seed: comment ranges that cross, nest, end before they start, name
    missing comments and lie across paragraphs, tables and fields."""
    body = ('<w:p><w:commentRangeStart w:id="1"/><w:r><w:t>one</w:t></w:r><w:commentRangeStart w:id="2"/>'
            '<w:r><w:t>both</w:t></w:r><w:commentRangeEnd w:id="1"/><w:r><w:t>two</w:t></w:r></w:p>'
            '<w:tbl><w:tr><w:tc><w:p><w:commentRangeEnd w:id="2"/><w:commentRangeEnd w:id="7"/>'
            '<w:r><w:t>cell</w:t></w:r><w:commentRangeStart w:id="9"/></w:p></w:tc></w:tr></w:tbl>'
            '<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:commentRangeStart w:id="3"/><w:r>'
            '<w:instrText>PAGE</w:instrText></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>'
            '<w:commentRangeStart/><w:r><w:t>after</w:t></w:r></w:p>')
    comments = ('<w:comments %s><w:comment w:id="1"><w:p><w:r><w:t>First "&lt;b&gt;"</w:t></w:r></w:p></w:comment>'
                '<w:comment w:id="2"><w:p><w:r><w:t>Second</w:t></w:r></w:p></w:comment><w:comment w:id="3"/>'
                '<w:comment><w:p><w:r><w:t>no id</w:t></w:r></w:p></w:comment></w:comments>' % WNS)
    return package([("word/document.xml", document(body)), ("word/comments.xml", comments)], stored=True)


def chunks_and_controls():
    """A fuzz seed: content controls nested in one another, in paragraphs and cells,
    with odd ids and tags, around lists and alternative-format chunks (inside, outside,
    missing and escaping targets); the chunks reach no converter here."""
    item = ('<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>item</w:t></w:r>'
            '</w:p>')
    inner = item
    for depth in range(60):
        inner = ('<w:sdt><w:sdtPr><w:id w:val="%d"/><w:tag w:val="t&quot;%d&lt;"/></w:sdtPr><w:sdtContent>%s'
                 '<w:altChunk r:id="rId%d"/></w:sdtContent></w:sdt>' % (depth - 30, depth, inner, depth % 5))
    body = (item + inner + item + '<w:p><w:sdt><w:sdtContent><w:r><w:t>inline</w:t></w:r></w:sdtContent></w:sdt></w:p>'
            '<w:tbl><w:tr><w:sdt><w:sdtContent><w:tc><w:p><w:altChunk r:id="rId1"/></w:p></w:tc></w:sdtContent>'
            '</w:sdt></w:tr></w:tbl>')
    numbering = ('<w:numbering %s><w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/>'
                 '<w:lvlText w:val="%%1."/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/>'
                 '</w:num></w:numbering>' % WNS)
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s>'
            '<Relationship Id="rId1" Type="%saFChunk" Target="chunk.html"/>'
            '<Relationship Id="rId2" Type="%saFChunk" Target="http://example.com/x.html" TargetMode="External"/>'
            '<Relationship Id="rId3" Type="%saFChunk" Target="../../../etc/passwd"/>'
            '<Relationship Id="rId4" Type="%saFChunk" Target="missing.rtf"/></Relationships>' % (RELNS, RT, RT, RT, RT))
    return package([("word/document.xml", document(body)), ("word/numbering.xml", numbering),
                    ("word/_rels/document.xml.rels", rels), ("word/chunk.html", "<p>chunk</p>")], stored=True)


DRAWING_NS = ('xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
              'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
              'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
              'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"')
SHAPE_URI = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"
SHAPE_THEME = ('<?xml version="1.0" encoding="UTF-8"?><a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/'
               '2006/main" name="t"><a:themeElements><a:clrScheme name="t"><a:dk1><a:srgbClr val="000000"/></a:dk1>'
               '<a:lt1><a:srgbClr val="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="44546A"/></a:dk2><a:lt2><a:srgbClr '
               'val="E7E6E6"/></a:lt2><a:accent1><a:srgbClr val="4472C4"/></a:accent1><a:accent2><a:srgbClr '
               'val="ED7D31"/></a:accent2><a:accent3><a:srgbClr val="A5A5A5"/></a:accent3><a:accent4><a:srgbClr '
               'val="FFC000"/></a:accent4><a:accent5><a:srgbClr val="5B9BD5"/></a:accent5><a:accent6><a:srgbClr '
               'val="70AD47"/></a:accent6><a:hlink><a:srgbClr val="0563C1"/></a:hlink><a:folHlink><a:srgbClr '
               'val="954F72"/></a:folHlink></a:clrScheme><a:fontScheme name="t"><a:majorFont><a:latin '
               'typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/></a:majorFont><a:minorFont><a:latin '
               'typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/></a:minorFont></a:fontScheme>'
               '<a:fmtScheme name="t"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
               '<a:gradFill><a:gsLst><a:gs pos="0"><a:schemeClr val="phClr"/></a:gs><a:gs pos="100000"><a:srgbClr '
               'val="FFFFFF"/></a:gs></a:gsLst><a:lin ang="5400000"/></a:gradFill><a:solidFill><a:schemeClr '
               'val="phClr"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln w="6350"><a:solidFill>'
               '<a:schemeClr val="phClr"/></a:solidFill></a:ln><a:ln w="12700"><a:solidFill><a:schemeClr '
               'val="phClr"/></a:solidFill></a:ln><a:ln w="19050"><a:solidFill><a:schemeClr val="phClr"/>'
               '</a:solidFill></a:ln></a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle>'
               '<a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>'
               '</a:effectStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
               '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/>'
               '</a:solidFill></a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>')


def png_picture(width, height):
    """A PNG of four coloured quarters, written with zlib alone."""
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b""
    for y in range(height):
        rows += b"\0"
        for x in range(width):
            rows += bytes([(255, 0, 0), (0, 160, 0), (0, 0, 255), (255, 200, 0)][(y * 2 // height) * 2 + x * 2 // width])
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def wsp(sppr, rest="", width=200, height=100, index=1):
    """One inline drawing holding a wps:wsp of width by height pixels."""
    cx, cy = width * 9525, height * 9525
    return ('<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="%d" cy="%d"/>'
            '<wp:docPr id="%d" name="Shape %d"/><a:graphic><a:graphicData uri="%s"><wps:wsp><wps:cNvSpPr/>'
            '<wps:spPr><a:xfrm%s><a:off x="0" y="0"/><a:ext cx="%d" cy="%d"/></a:xfrm>%s</wps:spPr>%s</wps:wsp>'
            '</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>'
            % (cx, cy, index, index, SHAPE_URI, sppr[0], cx, cy, sppr[1], rest))


def text_box(text, body='<wps:bodyPr/>'):
    return ('<wps:txbx><w:txbxContent><w:p><w:r><w:t>%s</w:t></w:r></w:p></w:txbxContent></wps:txbx>%s'
            % (text, body))


def solid(color):
    return '<a:solidFill><a:srgbClr val="%s"/></a:solidFill>' % color


def outline(width, color, extra=""):
    return '<a:ln w="%d">%s%s</a:ln>' % (width, solid(color), extra)


def preset(name):
    return '<a:prstGeom prst="%s"><a:avLst/></a:prstGeom>' % name


STYLE_REFS = ('<wps:style><a:lnRef idx="2"><a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr></a:lnRef>'
              '<a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef><a:effectRef idx="0"><a:schemeClr '
              'val="accent1"/></a:effectRef><a:fontRef idx="minor"><a:schemeClr val="lt1"/></a:fontRef></wps:style>')


def shapes():
    """Bare wps shapes, one inline drawing a paragraph: a text box, an ellipse with text,
    a right arrow and a cloud from the preset library, a line with arrow ends, custom
    geometry, gradient and cropped, faded picture fills, a rotated and a flipped shape,
    vertical text, and theme line and fill references."""
    gradient = ('<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs><a:gs pos="100000"><a:srgbClr '
                'val="0000FF"/></a:gs></a:gsLst><a:lin ang="0"/></a:gradFill>')
    radial = ('<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FFFFFF"/></a:gs><a:gs pos="100000"><a:srgbClr '
              'val="70AD47"/></a:gs></a:gsLst><a:path path="circle"><a:fillToRect l="50000" t="50000" r="50000" '
              'b="50000"/></a:path></a:gradFill>')
    picture = ('<a:blipFill><a:blip r:embed="rIdPic"><a:alphaModFix amt="50000"/></a:blip><a:srcRect l="25000"/>'
               '<a:stretch><a:fillRect/></a:stretch></a:blipFill>')
    custom = ('<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l="l" t="t" r="r" b="b"/><a:pathLst>'
              '<a:path w="200" h="100"><a:moveTo><a:pt x="0" y="100"/></a:moveTo><a:lnTo><a:pt x="100" y="0"/>'
              '</a:lnTo><a:lnTo><a:pt x="200" y="100"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom>')
    items = [
        (("", preset("rect") + solid("FFF2CC") + outline(12700, "000000")), text_box("A text box")),
        (("", preset("ellipse") + solid("DEEBF7") + outline(9525, "2F5597")), text_box("An ellipse")),
        (("", preset("rightArrow") + solid("ED7D31") + outline(9525, "843C0C")), text_box("Arrow")),
        (("", preset("cloud") + solid("E2F0D9") + outline(19050, "548235")), text_box("A cloud")),
        (("", preset("line") + outline(19050, "C00000", '<a:headEnd type="oval"/><a:tailEnd type="triangle" w="lg" '
                                                         'len="lg"/>')), ""),
        (("", custom + solid("FFD966") + outline(28575, "7F6000")), text_box("Custom")),
        (("", preset("rect") + gradient + outline(9525, "000000")), text_box("Linear gradient")),
        (("", preset("ellipse") + radial), text_box("Radial")),
        (("", preset("rect") + picture + outline(9525, "000000")), ""),
        ((' rot="1800000"', preset("rect") + solid("BDD7EE") + outline(9525, "1F4E79")), text_box("Rotated 30")),
        ((' flipH="1"', preset("rightArrow") + solid("C5E0B4")), text_box("Flipped")),
        (("", preset("rect") + solid("FBE5D6") + outline(9525, "000000")),
         text_box("Vertical text", '<wps:bodyPr vert="vert270"/>')),
        (("", preset("roundRect") + '<a:ln/>'), STYLE_REFS + text_box("Theme styles")),
    ]
    body = "".join(wsp(sppr, rest, index=i + 1) for i, (sppr, rest) in enumerate(items))
    body += para("End of shapes")
    body += ('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="720" w:right="720" w:bottom="720" '
             'w:left="720"/></w:sectPr>')
    main = document(body).replace("<w:document ", "<w:document %s " % DRAWING_NS, 1)
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s><Relationship Id="rIdTheme" Type="%stheme" '
            'Target="theme/theme1.xml"/><Relationship Id="rIdPic" Type="%simage" Target="media/image1.png"/>'
            '</Relationships>' % (RELNS, RT, RT))
    return package([("word/document.xml", main), ("word/_rels/document.xml.rels", rels),
                    ("word/theme/theme1.xml", SHAPE_THEME), ("word/media/image1.png", png_picture(40, 20))])


def shapes_extreme(stored=False):
    """A fuzz seed: shapes with extents and offsets at and past the 32-bit range, huge and
    unreadable rotations, a gradient of 500 stops, custom geometry with many and odd
    path commands (one guide depending on itself, last), line ends on closed paths, insets
    past any size and unknown presets."""
    stops = "".join('<a:gs pos="%s"><a:srgbClr val="%06X"/></a:gs>' % (["0", "x", "100000", "-5", "99999999999"][i % 5],
                                                                        (i * 7919) & 0xFFFFFF) for i in range(500))
    commands = "".join('<a:lnTo><a:pt x="%d" y="%d"/></a:lnTo><a:cubicBezTo><a:pt x="%d" y="0"/><a:pt x="w" y="h"/>'
                       '<a:pt x="x" y="%d"/></a:cubicBezTo><a:arcTo wR="%d" hR="9" stAng="0" swAng="%d"/>'
                       % (i * 37 % 1000, i * 91 % 1000, i, i, i % 50, i * 600000) for i in range(300))
    custom = ('<a:custGeom><a:gdLst><a:gd name="g" fmla="*/ w 2 0"/><a:gd name="h3" fmla="+- h 1 0"/></a:gdLst>'
              '<a:rect l="l" t="t" r="r" b="b"/><a:pathLst><a:path w="1000" h="0"><a:moveTo><a:pt x="0" y="0"/>'
              '</a:moveTo>%s<a:close/></a:path><a:path w="-1" h="x" fill="none"/></a:pathLst></a:custGeom>' % commands)
    items = []
    for i, (ext, rot) in enumerate([("2147483647", "2147483647"), ("-2147483648", "-21600000"),
                                    ("99999999999", "x"), ("0", "1e308"), ("9525", "5400000")]):
        items.append(('<a:xfrm rot="%s" flipH="true" flipV="1"><a:off x="%s" y="-%s"/><a:ext cx="%s" cy="%s"/>'
                      '</a:xfrm>' % (rot, ext, ext, ext, ext)))
    body = ""
    for i, xfrm in enumerate(items):
        for geometry in (preset(["cloud", "line", "noSuchPreset", "ellipse", "rect"][i]), custom):
            body += ('<w:p><w:r><w:drawing><wp:anchor><wp:positionH relativeFrom="leftMargin"/><a:graphic>'
                     '<a:graphicData><wps:wsp><wps:spPr>%s%s<a:gradFill><a:gsLst>%s</a:gsLst><a:path path="circle">'
                     '<a:fillToRect l="x" t="99999999999"/></a:path></a:gradFill><a:ln w="%s"><a:solidFill>'
                     '<a:schemeClr val="phClr"/></a:solidFill><a:headEnd type="arrow"/><a:tailEnd type="stealth"/>'
                     '</a:ln></wps:spPr><wps:style><a:lnRef idx="99999999999"/><a:fillRef idx="1001"/></wps:style>'
                     '<wps:txbx><w:txbxContent><w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/>'
                     '</w:numPr></w:pPr><w:r><w:t>box %d</w:t></w:r></w:p></w:txbxContent></wps:txbx>'
                     '<wps:bodyPr vert="eaVert" rot="x" lIns="99999999999" tIns="-2147483648" rIns="x"/></wps:wsp>'
                     '</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>'
                     % (xfrm, geometry, stops, ["2147483647", "x", "-9525", "0", "1e9"][i], i))
    # Last, a guide that depends on itself: the geometry's error ends the conversion.
    body += wsp(("", custom.replace('name="h3" fmla="+- h 1 0"', 'name="h3" fmla="+- h3 1 0"')), "", index=99)
    main = document(body).replace("<w:document ", "<w:document %s " % DRAWING_NS, 1)
    return package([("word/document.xml", main)], stored)


def anchored_wsp(position, wrap, label, color, width=160, height=60, index=1, attributes=""):
    """One anchored drawing holding a rectangle with a text box: position holds the
    wp:positionH and wp:positionV, wrap the wrapping element."""
    cx, cy = width * 9525, height * 9525
    return ('<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" '
            'relativeHeight="%d" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"%s><wp:simplePos x="0" '
            'y="0"/>%s<wp:extent cx="%d" cy="%d"/>%s<wp:docPr id="%d" name="Anchored %d"/><a:graphic>'
            '<a:graphicData uri="%s"><wps:wsp><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="%d" '
            'cy="%d"/></a:xfrm>%s%s%s</wps:spPr>%s</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>'
            '</w:r>' % (index, attributes, position, cx, cy, wrap, index, index, SHAPE_URI, cx, cy, preset("rect"),
                        solid(color), outline(9525, "000000"), text_box(label)))


def placement_offsets(h_from, h, v_from, v):
    """wp:positionH and wp:positionV; h and v are pixel offsets or alignment words."""
    def axis(name, frm, value):
        inner = ("<wp:posOffset>%d</wp:posOffset>" % (value * 9525) if isinstance(value, int)
                 else "<wp:align>%s</wp:align>" % value)
        return '<wp:position%s relativeFrom="%s">%s</wp:position%s>' % (name, frm, inner, name)
    return axis("H", h_from, h) + axis("V", v_from, v)


def drawing_placement():
    """Anchored shapes placed as text wraps them: a square-wrapped shape that text
    passes on its left (so it floats right), one passed on its right (floats left), a
    shape with no wrapping behind its paragraph, one above and below its text fixed on
    the page, and one at the page bottom with text on both sides; each beside filler
    text long enough to show the wrap."""
    filler = ("Placement filler text that runs long enough to wrap around the shape beside it, line after "
              "line, so that the side the text takes is plain to see on the page. ") * 3
    cases = [
        (placement_offsets("column", 0, "paragraph", 0), '<wp:wrapSquare wrapText="left"/>', "Float right",
         "FFF2CC"),
        (placement_offsets("column", 0, "paragraph", 0), '<wp:wrapSquare wrapText="right"/>', "Float left",
         "DEEBF7"),
        (placement_offsets("column", 200, "paragraph", 10), '<wp:wrapNone/>', "Behind, no wrap", "E2F0D9"),
        (placement_offsets("page", 480, "page", 560), '<wp:wrapTopAndBottom/>', "Fixed on page", "FBE5D6"),
        (placement_offsets("page", 100, "page", "bottom"), '<wp:wrapSquare wrapText="bothSides"/>',
         "Page bottom", "EDEDED"),
    ]
    body = para("Drawing placement")
    for i, (position, wrap, label, color) in enumerate(cases):
        body += ('<w:p>%s<w:r><w:t xml:space="preserve">%s: %s</w:t></w:r></w:p>'
                 % (anchored_wsp(position, wrap, label, color, index=i + 1), label, filler))
    body += ('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" '
             'w:left="1440" w:header="708" w:footer="708"/></w:sectPr>')
    main = document(body).replace("<w:document ", "<w:document %s " % DRAWING_NS, 1)
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s><Relationship Id="rIdTheme" Type="%stheme" '
            'Target="theme/theme1.xml"/></Relationships>' % (RELNS, RT))
    return package([("word/document.xml", main), ("word/_rels/document.xml.rels", rels),
                    ("word/theme/theme1.xml", SHAPE_THEME)])


def anchors_every_relative_from():
    """A fuzz seed: anchored drawings with every relativeFrom of both axes, every wrap,
    alignments, offsets that are no numbers or past the 32-bit range, positions only in
    the anchor's fallback, and anchors in a table cell laid out in it."""
    h_froms = ["character", "column", "insideMargin", "leftMargin", "margin", "outsideMargin", "page",
               "rightMargin", "Outside-Margin", "bogus"]
    v_froms = ["bottomMargin", "insideMargin", "line", "margin", "outsideMargin", "page", "paragraph",
               "topMargin", "bogus"]
    wraps = ['<wp:wrapNone/>', '<wp:wrapSquare wrapText="left"/>', '<wp:wrapSquare wrapText="right"/>',
             '<wp:wrapTight wrapText="bothSides"/>', '<wp:wrapThrough wrapText="largest"/>',
             '<wp:wrapTopAndBottom/>', '']
    values = [0, 40, "right", "center", "bottom", "inside", "x1", "99999999999"]
    runs = []
    i = 0
    for h in h_froms:
        for v in v_froms:
            wrap = wraps[i % len(wraps)]
            hv, vv = values[i % len(values)], values[(i // 3) % len(values)]
            def axis(name, frm, value):
                if isinstance(value, int):
                    inner = "<wp:posOffset>%d</wp:posOffset>" % (value * 9525)
                elif value.startswith(("x", "9")):
                    inner = "<wp:posOffset>%s</wp:posOffset>" % value
                else:
                    inner = "<wp:align>%s</wp:align>" % value
                return '<wp:position%s relativeFrom="%s">%s</wp:position%s>' % (name, frm, inner, name)
            position = axis("H", h, hv) + axis("V", v, vv)
            if i % 11 == 0:
                position = "<mc:AlternateContent><mc:Fallback>%s</mc:Fallback></mc:AlternateContent>" % position
            i += 1
            runs.append(anchored_wsp(position, wrap, "%s %s" % (h, v), "FFF2CC", width=20 + i, height=10,
                                     index=i, attributes=' behindDoc="%d"' % (i % 3)))
    body = "".join('<w:p>%s<w:r><w:t>text</w:t></w:r></w:p>' % run for run in runs[:60])
    cell = "".join('<w:p>%s</w:p>' % run for run in runs[60:])
    body += '<w:tbl><w:tr><w:tc>%s</w:tc></w:tr></w:tbl>' % cell
    namespaces = DRAWING_NS + ' xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"'
    main = document(body).replace("<w:document ", "<w:document %s " % namespaces, 1)
    return package([("word/document.xml", main)])


def band_story(stored=False):
    """A fuzz seed: a header and a footer full of anchored drawings (every relativeFrom
    the sheet placement knows, every wrap and alignment, behind and in front of the
    text, in a table cell and in a text box, several floats to a side in one paragraph),
    framed paragraphs with every alignment and anchor (runs of the same frame, drop
    caps, widths and heights that are no numbers), two sections of different widths
    and even and odd pages; the stored one has sections of one width and no even
    pages, so that its frames are placed on the sheet."""
    h_froms = ["column", "insideMargin", "leftMargin", "margin", "outsideMargin", "page", "rightMargin",
               "character", ""]
    v_froms = ["bottomMargin", "margin", "page", "paragraph", "topMargin", "line", ""]
    wraps = ['<wp:wrapSquare wrapText="left"/>', '<wp:wrapSquare wrapText="right"/>',
             '<wp:wrapTight wrapText="bothSides"/>', '<wp:wrapNone/>', '<wp:wrapTopAndBottom/>', '']
    values = [0, 96, "center", "right", "outside", "inside", "left", "bottom", "top", "x", "-99999999999"]

    def axis(name, frm, value):
        if isinstance(value, int):
            inner = "<wp:posOffset>%d</wp:posOffset>" % (value * 9525)
        elif value.startswith(("x", "-")):
            inner = "<wp:posOffset>%s</wp:posOffset>" % value
        else:
            inner = "<wp:align>%s</wp:align>" % value
        if not frm:
            return '<wp:position%s>%s</wp:position%s>' % (name, inner, name)
        return '<wp:position%s relativeFrom="%s">%s</wp:position%s>' % (name, frm, inner, name)

    runs = []
    i = 0
    for h in h_froms:
        for v in v_froms:
            position = axis("H", h, values[i % len(values)]) + axis("V", v, values[(i // 2) % len(values)])
            i += 1
            runs.append(anchored_wsp(position, wraps[i % len(wraps)], "%s %s" % (h, v), "DDEBF7", width=10 + i,
                                     height=8 + i % 5, index=i, attributes=' behindDoc="%d"' % (i % 3)))
    paragraphs = ['<w:p><w:pPr><w:ind w:left="%d" w:right="%d"/></w:pPr>%s<w:r><w:t>text</w:t></w:r>%s</w:p>'
                  % ((k * 400) % 5000, (k * 700) % 5000, "".join(runs[k * 4:k * 4 + 3]), runs[k * 4 + 3])
                  for k in range(len(runs) // 4)]
    cell = '<w:tbl><w:tr><w:tc><w:p>%s</w:p></w:tc></w:tr></w:tbl>' % "".join(runs[:5])
    frames = []
    for k, (xa, ha, va) in enumerate([(xa, ha, va) for xa in ["left", "center", "right", "inside", "outside", "",
                                                              "bogus"]
                                      for ha in ["page", "margin", "text"] for va in ["page", "text", "margin"]]):
        attrs = 'w:wrap="around" w:hAnchor="%s" w:vAnchor="%s"' % (ha, va)
        if xa:
            attrs += ' w:xAlign="%s"' % xa
        if k % 2:
            attrs += ' w:y="%s"' % ["720", "x", "-400", "99999999999"][k % 4]
        if k % 3 == 0:
            attrs += ' w:w="%s"' % ["2880", "0", "x", "-100"][k % 4]
        if k % 5 == 0:
            attrs += ' w:x="%s"' % ["1440", "x", "-2000", "99999999999"][k % 4]
        if k % 7 == 0:
            attrs += ' w:h="%s"' % ["300", "-300", "x"][k % 3]
        if k % 11 == 0:
            attrs += ' w:dropCap="%s"' % ["drop", "margin", "none"][k % 3]
        frame = '<w:pPr><w:framePr %s/></w:pPr>' % attrs
        frames.append(para("frame %d" % k, frame) * (1 + k % 3))
    header = '<w:hdr %s %s>%s%s%s</w:hdr>' % (WNS, DRAWING_NS, "".join(paragraphs), cell, "".join(frames))
    footer = '<w:ftr %s %s>%s%s</w:ftr>' % (WNS, DRAWING_NS, "".join(reversed(paragraphs)), "".join(frames[::2]))
    refs = ('<w:headerReference w:type="default" r:id="rId1"/><w:headerReference w:type="even" r:id="rId1"/>'
            '<w:footerReference w:type="default" r:id="rId2"/>')
    first_width, first_height = ("11906", "16838") if stored else ("16838", "11906")
    body = (para("first", '<w:pPr><w:sectPr>%s<w:pgSz w:w="%s" w:h="%s"/><w:pgMar w:top="1440" '
                 'w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720"/></w:sectPr></w:pPr>'
                 % (refs, first_width, first_height))
            + para("second") + '<w:sectPr>%s<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="900" '
            'w:bottom="1440" w:left="2000" w:header="500" w:footer="600"/></w:sectPr>' % refs)
    rels = ('<Relationships %s><Relationship Id="rId1" Type="%sheader" Target="header1.xml"/>'
            '<Relationship Id="rId2" Type="%sfooter" Target="footer1.xml"/></Relationships>' % (RELNS, RT, RT))
    settings = '<w:settings %s>%s</w:settings>' % (WNS, "" if stored else "<w:evenAndOddHeaders/>")
    return package([("word/document.xml", document(body)), ("word/_rels/document.xml.rels", rels),
                    ("word/header1.xml", header), ("word/footer1.xml", footer), ("word/settings.xml", settings)],
                   stored)


def hoist_deep():
    """A fuzz seed: body drawings anchored to their paragraph without wrapping, written at
    the start of the paragraph: deep in hyperlinks, insertions, smart tags, content
    controls and custom XML nested almost to the tree's depth limit, in runs hidden
    directly, by a style chain and by a linked style, after page breaks, and many to a
    paragraph."""
    styles = ('<w:styles %s><w:style w:type="character" w:styleId="H"><w:basedOn w:val="H2"/></w:style>'
              '<w:style w:type="character" w:styleId="H2"><w:basedOn w:val="H"/><w:link w:val="P"/></w:style>'
              '<w:style w:type="paragraph" w:styleId="P"><w:rPr><w:vanish/></w:rPr></w:style></w:styles>' % WNS)
    position = ('<wp:positionH relativeFrom="column"><wp:posOffset>9525</wp:posOffset></wp:positionH>'
                '<wp:positionV relativeFrom="paragraph"><wp:posOffset>19050</wp:posOffset></wp:positionV>')
    drawing = anchored_wsp(position, "<wp:wrapNone/>", "hoisted", "FCE4D6", width=30, height=20)
    hidden = [drawing.replace("<w:r>", '<w:r><w:rPr>%s</w:rPr>' % props, 1)
              for props in ('<w:vanish/>', '<w:rStyle w:val="H"/>', '<w:vanish w:val="0"/>')]
    tags = ["w:hyperlink", "w:ins", "w:smartTag", "w:customXml", "w:fldSimple"]
    depth = 1000
    opening = "".join("<%s>" % tags[k % len(tags)] for k in range(depth))
    closing = "".join("</%s>" % tags[k % len(tags)] for k in reversed(range(depth)))
    body = '<w:p><w:r><w:t>deep</w:t></w:r>%s%s%s</w:p>' % (opening, drawing, closing)
    body += '<w:p><w:sdt><w:sdtContent>%s</w:sdtContent></w:sdt>%s</w:p>' % (drawing * 3, "".join(hidden))
    body += '<w:p><w:r><w:t>a</w:t></w:r><w:r><w:br w:type="page"/></w:r>%s</w:p>' % drawing
    body += '<w:p>%s</w:p>' % (drawing * 200)
    main = document(body).replace("<w:document ", "<w:document %s " % DRAWING_NS, 1)
    return package([("word/document.xml", main), ("word/styles.xml", styles)])


def pic(width, height, index, xfrm="", blip_fill="", sppr=""):
    """A pic:pic of the picture rIdPic, width by height pixels."""
    cx, cy = width * 9525, height * 9525
    return ('<pic:pic><pic:nvPicPr><pic:cNvPr id="%d" name="Picture %d"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>'
            '<a:blip r:embed="rIdPic"/>%s<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm%s>'
            '<a:off x="0" y="0"/><a:ext cx="%d" cy="%d"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom>%s'
            '</pic:spPr></pic:pic>' % (index, index, blip_fill, xfrm, cx, cy, sppr))


def pictures():
    """Pictures of four coloured quarters: plain, cropped by a quarter at each side,
    cropped at the top, flipped, rotated by 30 degrees, outlined, and one anchored with
    square wrapping beside text; each inline one after its caption."""
    uri = "http://schemas.openxmlformats.org/drawingml/2006/picture"
    def inline(width, height, index, **picture):
        return ('<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="%d" cy="%d"/>'
                '<wp:docPr id="%d" name="Picture %d"/><a:graphic><a:graphicData uri="%s">%s</a:graphicData>'
                '</a:graphic></wp:inline></w:drawing></w:r>'
                % (width * 9525, height * 9525, index, index, uri, pic(width, height, index, **picture)))
    items = [
        ("Plain", {}),
        ("Cropped a quarter left and right", {"blip_fill": '<a:srcRect l="25000" r="25000"/>'}),
        ("Cropped half at the top", {"blip_fill": '<a:srcRect t="50000"/>'}),
        ("Flipped horizontally", {"xfrm": ' flipH="1"'}),
        ("Rotated 30 degrees", {"xfrm": ' rot="1800000"'}),
        ("Outlined", {"sppr": '<a:ln w="38100"><a:solidFill><a:srgbClr val="C00000"/></a:solidFill></a:ln>'}),
    ]
    body = para("Pictures")
    for i, (caption, picture) in enumerate(items):
        body += '<w:p><w:r><w:t xml:space="preserve">%s: </w:t></w:r>%s</w:p>' % (caption, inline(160, 80, i + 1,
                                                                                                    **picture))
    anchored = ('<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" '
                'relativeHeight="1" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" '
                'y="0"/><wp:positionH relativeFrom="column"><wp:posOffset>0</wp:posOffset></wp:positionH>'
                '<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>'
                '<wp:extent cx="%d" cy="%d"/><wp:wrapSquare wrapText="right"/><wp:docPr id="9" name="Anchored"/>'
                '<a:graphic><a:graphicData uri="%s">%s</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>'
                % (160 * 9525, 80 * 9525, uri, pic(160, 80, 9)))
    body += ('<w:p>%s<w:r><w:t>%s</w:t></w:r></w:p>'
             % (anchored, "Text beside an anchored picture, wrapping on its right side. " * 6))
    body += ('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" '
             'w:left="1440"/></w:sectPr>')
    main = document(body).replace("<w:document ", "<w:document %s " % DRAWING_NS, 1)
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s><Relationship Id="rIdPic" Type="%simage" '
            'Target="media/image1.png"/></Relationships>' % (RELNS, RT))
    types = CONTENT_TYPES.replace('<Default Extension="xml"', '<Default Extension="png" ContentType="image/png"/>'
                                                              '<Default Extension="xml"', 1)
    return package([("word/document.xml", main), ("word/_rels/document.xml.rels", rels),
                    ("word/media/image1.png", png_picture(40, 20))], content_types=types)


def picture_crops_past_whole():
    """A fuzz seed: pictures whose crops reach or pass the whole picture, are negative or
    past the 32-bit range, rotated and flipped, with relationships that name nothing, a
    metafile target and an outside one."""
    rects = ['l="50000" r="50000"', 'l="70000" r="50000"', 't="100000"', 't="99999" b="1"', 'l="-100000"',
             'l="99999999999" r="x"', 'l="33333" t="33333" r="33333" b="33333"', '']
    runs = ""
    for i, rect in enumerate(rects):
        xfrm = [' rot="5400000"', ' flipH="1" rot="1800000"', ' flipV="1"', ' rot="-99999999999"'][i % 4]
        picture = pic(50 + i, 30, i + 1, xfrm=xfrm, blip_fill="<a:srcRect %s/>" % rect)
        if i % 3 == 1:
            picture = picture.replace('r:embed="rIdPic"', 'r:embed="rIdNone"')
        if i % 3 == 2:
            picture = picture.replace('r:embed="rIdPic"', 'r:embed="rIdEmf"')
        runs += ('<w:p><w:r><w:drawing><wp:inline><wp:extent cx="%d" cy="285750"/><a:graphic><a:graphicData>%s'
                 '</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>' % ((50 + i) * 9525, picture))
    main = document(runs).replace("<w:document ", "<w:document %s " % DRAWING_NS, 1)
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s><Relationship Id="rIdPic" Type="%simage" '
            'Target="media/image1.png"/><Relationship Id="rIdEmf" Type="%simage" Target="media/image2.EMF"/>'
            '<Relationship Id="rIdOut" Type="%simage" Target="http://example.invalid/x.png" TargetMode="External"/>'
            '</Relationships>' % (RELNS, RT, RT, RT))
    return package([("word/document.xml", main), ("word/_rels/document.xml.rels", rels),
                    ("word/media/image1.png", png_picture(8, 4)), ("word/media/image2.EMF", b"\x01\0\0\0not an emf")],
                   stored=True)


VML_NS = ('xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" '
          'xmlns:w10="urn:schemas-microsoft-com:office:word" '
          'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"')


def vml_shapes(stored=False):
    """Legacy drawings: every VML element (a group of a rectangle, an oval and a line
    with arrows; a rounded rectangle; an oval with its ring; lines drawn in each of their
    five ways; a path shape and a straight connector; WordArt; a picture), alternate
    content whose canvas choice falls back to a VML text box, with alternate content
    nested in the fallback, and bookmarks with the links that point at them (one in a
    table row)."""
    def pict(paragraph_text, vml, after=1800):
        return ('<w:p><w:pPr><w:spacing w:after="%d"/></w:pPr><w:r><w:t xml:space="preserve">%s</w:t></w:r>'
                '<w:r><w:pict>%s</w:pict></w:r></w:p>' % (after, paragraph_text, vml))
    body = ('<w:p><w:bookmarkStart w:id="1" w:name="_Toc1"/><w:r><w:t>VML shapes</w:t></w:r>'
            '<w:bookmarkEnd w:id="1"/></w:p>'
            '<w:p><w:hyperlink w:anchor="_Toc1"><w:r><w:t>To the top</w:t></w:r></w:hyperlink>'
            '<w:r><w:t xml:space="preserve"> and </w:t></w:r><w:hyperlink w:anchor="row&amp;mark"><w:r>'
            '<w:t>to the table</w:t></w:r></w:hyperlink></w:p>')
    body += pict("A group of a rectangle, an oval and a line with arrows.",
                 '<v:group style="position:absolute;margin-left:20pt;margin-top:20pt;width:300pt;height:60pt" '
                 'coordorigin="100,100" coordsize="3000,600">'
                 '<v:rect style="position:absolute;left:100;top:100;width:800;height:600" fillcolor="#9cf" '
                 'strokecolor="navy"/>'
                 '<v:oval style="position:absolute;left:2200;top:100;width:900;height:600" fillcolor="#fc9"/>'
                 '<v:line from="900,400" to="2200,400" strokecolor="#c00" strokeweight="1.5pt">'
                 '<v:stroke startarrow="oval" endarrow="block"/></v:line></v:group>')
    body += pict("A rounded rectangle and an oval with a dashed ring.",
                 '<v:roundrect style="position:absolute;margin-left:20pt;margin-top:20pt;width:120pt;height:60pt" '
                 'arcsize="10923f" fillcolor="#cfc" strokecolor="green"/>'
                 '<v:oval style="position:absolute;margin-left:180pt;margin-top:20pt;width:100pt;height:50pt" '
                 'fillcolor="yellow" strokecolor="blue" strokeweight="2pt"><v:stroke dashstyle="dash"/></v:oval>')
    body += pict("Lines: a border line, a plain line, shaped ends, block arrows and a box diagonal.",
                 '<v:line style="position:absolute" from="20pt,20pt" to="120pt,20pt" strokecolor="black" '
                 'strokeweight="2pt"/>'
                 '<v:line style="position:absolute" from="140pt,80pt" to="200pt,20pt" strokecolor="purple"/>'
                 '<v:line style="position:absolute" from="220pt,20pt" to="220pt,80pt" strokeweight="1pt">'
                 '<v:stroke endarrow="oval" startarrow="diamond"/></v:line>'
                 '<v:line style="position:absolute" from="250pt,50pt" to="330pt,50pt" strokecolor="red">'
                 '<v:stroke startarrow="block" endarrow="block"/></v:line>'
                 '<v:line style="position:absolute;margin-left:350pt;margin-top:20pt;width:60pt;height:60pt;flip:y" '
                 'strokecolor="teal"/>', after=2000)
    body += pict("A path shape and a straight connector.",
                 '<v:shape style="position:absolute;margin-left:20pt;margin-top:20pt;width:80pt;height:60pt" '
                 'coordsize="21600,21600" path="m0,0l10800,21600,21600,0xe" fillcolor="#f9c" strokecolor="maroon"/>'
                 '<v:shapetype id="_x0000_t32" coordsize="21600,21600" o:spt="32" path="m,l21600,21600e" '
                 'filled="f"/><v:shape type="#_x0000_t32" style="position:absolute;margin-left:140pt;margin-top:20pt;'
                 'width:100pt;height:60pt;flip:x" strokecolor="blue"><v:stroke endarrow="classic"/></v:shape>')
    body += pict("WordArt and a picture.",
                 '<v:shape style="position:absolute;margin-left:20pt;margin-top:20pt;width:200pt;height:40pt" '
                 'fillcolor="red" stroked="f"><v:textpath style="font-family:&quot;Liberation Serif&quot;;'
                 'font-size:20pt" string="Word &amp; Art"/></v:shape>'
                 '<v:shape style="position:absolute;margin-left:260pt;margin-top:20pt;width:80pt;height:40pt" '
                 'stroked="f"><v:imagedata r:id="rIdPic" o:title=""/></v:shape>')
    fallback = ('<w:pict><v:rect style="position:absolute;margin-left:20pt;margin-top:20pt;width:220pt;height:50pt" '
                'fillcolor="#eee" strokecolor="gray"><v:textbox><w:txbxContent><w:p><w:r><w:t>The fallback text box'
                '</w:t></w:r></w:p><w:p><mc:AlternateContent><mc:Choice Requires="wps"><w:r><w:t>nested choice'
                '</w:t></w:r></mc:Choice><mc:Fallback><w:r><w:t>nested fallback</w:t></w:r></mc:Fallback>'
                '</mc:AlternateContent></w:p></w:txbxContent></v:textbox></v:rect></w:pict>')
    body += ('<w:p><w:pPr><w:spacing w:after="1600"/></w:pPr><w:r><w:t xml:space="preserve">Alternate content: '
             '</w:t></w:r><w:r><mc:AlternateContent><mc:Choice Requires="wpc"><w:r><w:t>canvas choice</w:t></w:r>'
             '</mc:Choice><mc:Fallback>%s</mc:Fallback></mc:AlternateContent></w:r></w:p>' % fallback)
    body += ('<w:tbl><w:tblPr><w:tblW w:w="4000" w:type="dxa"/></w:tblPr><w:tr><w:bookmarkStart w:id="2" '
             'w:name="row&amp;mark"/><w:tc><w:p><w:r><w:t>A marked row</w:t></w:r></w:p></w:tc>'
             '<w:bookmarkEnd w:id="2"/></w:tr></w:tbl><w:p/>')
    body += ('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" '
             'w:left="1440" w:header="708" w:footer="708"/></w:sectPr>')
    main = document(body).replace("<w:document ", "<w:document %s " % VML_NS, 1)
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s><Relationship Id="rIdPic" Type="%simage" '
            'Target="media/image1.png"/></Relationships>' % (RELNS, RT))
    return package([("word/document.xml", main), ("word/_rels/document.xml.rels", rels),
                    ("word/media/image1.png", png_picture(40, 20))], stored)


LC_URI = "http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas"


def canvas_box(x, y, cx, cy, tag="a:off", ext_tag="a:ext"):
    return '<%s x="%d" y="%d"/><%s cx="%d" cy="%d"/>' % (tag, x * 9525, y * 9525, ext_tag, cx * 9525, cy * 9525)


def canvas_sp(x, y, cx, cy, geometry, color, index, tag="a:sp"):
    """A DrawingML shape of a canvas, in the pixels of its child space."""
    fill = solid(color) if color else ""
    return ('<%s><a:nvSpPr><a:cNvPr id="%d" name="Shape %d"/><a:cNvSpPr/></a:nvSpPr><a:spPr><a:xfrm>%s</a:xfrm>'
            '%s%s%s</a:spPr></%s>' % (tag, index, index, canvas_box(x, y, cx, cy), preset(geometry), fill,
                                      outline(12700, "000000"), tag))


def canvas_pic(x, y, cx, cy, index):
    return ('<a:pic><a:nvPicPr><a:cNvPr id="%d" name="Picture %d"/><a:cNvPicPr/></a:nvPicPr><a:blipFill>'
            '<a:blip r:embed="rIdPic"/><a:stretch><a:fillRect/></a:stretch></a:blipFill><a:spPr><a:xfrm>%s</a:xfrm>'
            '</a:spPr></a:pic>' % (index, index, canvas_box(x, y, cx, cy)))


def canvas_group(box, child_box, children):
    """An a:grpSp: box (x, y, cx, cy) and its child space (x, y, cx, cy), None for none."""
    xfrm = ""
    if box:
        xfrm = canvas_box(*box)
        if child_box:
            xfrm += canvas_box(*child_box, tag="a:chOff", ext_tag="a:chExt")
        xfrm = "<a:grpSpPr><a:xfrm>%s</a:xfrm></a:grpSpPr>" % xfrm
    return '<a:grpSp><a:nvGrpSpPr><a:cNvPr id="0" name="Group"/><a:cNvGrpSpPr/></a:nvGrpSpPr>%s%s</a:grpSp>' % (
        xfrm, children)


def locked_canvas(width, height, child_box, children, index):
    """An inline drawing of width by height pixels holding a locked canvas of the child
    space child_box (x, y, cx, cy; None for no group properties)."""
    properties = ""
    if child_box:
        properties = ('<a:grpSpPr><a:xfrm>%s%s</a:xfrm></a:grpSpPr>'
                      % (canvas_box(0, 0, width, height), canvas_box(*child_box, tag="a:chOff", ext_tag="a:chExt")))
    return ('<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="%d" cy="%d"/>'
            '<wp:docPr id="%d" name="Canvas %d"/><a:graphic><a:graphicData uri="%s"><lc:lockedCanvas xmlns:lc="%s">'
            '<a:nvGrpSpPr><a:cNvPr id="0" name=""/><a:cNvGrpSpPr/></a:nvGrpSpPr>%s%s</lc:lockedCanvas>'
            '</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>'
            % (width * 9525, height * 9525, index, index, LC_URI, LC_URI, properties, children))


def canvas_scene(scale, shift=0):
    """The same three shapes in a child space scaled by scale and moved by shift."""
    def s(v):
        return v * scale
    return (canvas_sp(s(10) + shift, s(10) + shift, s(100), s(50), "rect", "FF0000", 1) +
            canvas_sp(s(150) + shift, s(20) + shift, s(120), s(80), "ellipse", "4472C4", 2) +
            canvas_sp(s(20) + shift, s(110) + shift, s(250), s(1), "line", "", 3, tag="a:cxnSp"))


def canvases():
    """Locked drawing canvases of 300 by 150 pixels, each after its caption: a child
    space equal to the drawing, one twice its size (the same picture), one whose
    declared offset the shapes ignore (again the same), a group that halves and moves
    two shapes beside a picture, and a canvas without group properties whose shapes'
    bounds fill it."""
    group = canvas_group((150, 0, 150, 75), (0, 0, 300, 150),
                         canvas_sp(0, 0, 300, 150, "rect", "FFC000", 4) + canvas_sp(50, 25, 200, 100, "ellipse",
                                                                                  "70AD47", 5))
    items = [
        ("Child space equals the drawing", (0, 0, 300, 150), canvas_scene(1)),
        ("Child space twice the drawing", (0, 0, 600, 300), canvas_scene(2)),
        ("Declared offset the shapes ignore", (1000, 1000, 300, 150), canvas_scene(1)),
        ("A group halved into the top right, a picture", (0, 0, 300, 150),
         group + canvas_pic(10, 10, 120, 60, 6) + canvas_sp(10, 90, 120, 50, "rect", "BDD7EE", 7)),
        ("No group properties: the bounds fill the canvas", None,
         canvas_sp(100, 100, 100, 50, "rect", "FF0000", 8) + canvas_sp(300, 150, 100, 50, "ellipse", "4472C4", 9)),
    ]
    body = para("Canvases")
    for i, (caption, child_box, children) in enumerate(items):
        body += para(caption) + "<w:p>%s</w:p>" % locked_canvas(300, 150, child_box, children, i + 1)
    body += ('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" '
             'w:left="1440"/></w:sectPr>')
    main = document(body).replace("<w:document ", "<w:document %s " % DRAWING_NS, 1)
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s><Relationship Id="rIdPic" Type="%simage" '
            'Target="media/image1.png"/></Relationships>' % (RELNS, RT))
    types = CONTENT_TYPES.replace('<Default Extension="xml"', '<Default Extension="png" ContentType="image/png"/>'
                                                              '<Default Extension="xml"', 1)
    return package([("word/document.xml", main), ("word/_rels/document.xml.rels", rels),
                    ("word/media/image1.png", png_picture(40, 20))], content_types=types)


def canvases_nested():
    """A fuzz seed: canvases with groups nested 24 deep, child extents of zero, negative
    and past the 64-bit range, a picture without its blip, a canvas outside a drawing
    and canvas shapes outside any canvas."""
    deep = canvas_sp(500, 500, 10, 10, "rect", "FF0000", 1)
    for level in range(24):
        box = [(0, 0, 100, 100), (5, 5, 50, 50), None, (0, 0, 0, 0)][level % 4]
        child = [(0, 0, 200, 200), None, (0, 0, 0, 0), (1, 1, -5, 7)][level % 4]
        deep = canvas_group(box, child, deep + canvas_sp(level, level, 3, 3, "ellipse", "00FF00", level + 2))
    huge = ('<a:grpSp><a:grpSpPr><a:xfrm><a:off x="99999999999999999999" y="-9223372036854775808"/>'
            '<a:ext cx="9223372036854775807" cy="1"/><a:chOff x="x" y=""/><a:chExt cx="0" cy="-1"/></a:xfrm>'
            '</a:grpSpPr>%s</a:grpSp>' % canvas_sp(1, 1, 1, 1, "rect", "000000", 90))
    blipless = '<a:pic><a:spPr><a:xfrm>%s</a:xfrm></a:spPr></a:pic>' % canvas_box(0, 0, 20, 20)
    runs = [locked_canvas(200, 100, (0, 0, 200, 100), deep, 1),
            locked_canvas(200, 100, (0, 0, 0, 0), huge + blipless, 2),
            locked_canvas(0, 0, None, deep, 3)]
    body = "".join("<w:p>%s</w:p>" % run for run in runs)
    body += '<w:p><lc:lockedCanvas xmlns:lc="%s">%s</lc:lockedCanvas></w:p>' % (LC_URI, deep)
    body += ('<w:p><w:r><w:drawing><wp:inline><a:graphic><a:graphicData>%s%s</a:graphicData></a:graphic></wp:inline>'
             '</w:drawing></w:r></w:p>' % (canvas_sp(0, 0, 10, 10, "rect", "FF0000", 99), canvas_group(None, None, blipless)))
    main = document(body).replace("<w:document ", "<w:document %s " % DRAWING_NS, 1)
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s><Relationship Id="rIdPic" Type="%simage" '
            'Target="media/image1.png"/></Relationships>' % (RELNS, RT))
    return package([("word/document.xml", main), ("word/_rels/document.xml.rels", rels),
                    ("word/media/image1.png", png_picture(8, 4))])


FIXTURES = {
    "python-docx.docx": made_with_python_docx,
    "comments-and-changes.docx": comments_and_changes,
    "symbols-and-boxes.docx": symbols_and_boxes,
    "sections.docx": sections,
    "relationships.docx": relationships,
    "stray-closing-tag.docx": stray_closing_tag,
    "deep-nesting.docx": deep_nesting,
    "many-blocks.docx": many_blocks,
    "formatting.docx": formatting,
    "paragraphs-and-breaks.docx": paragraphs_and_breaks,
    "embedded-font.docx": embedded_font,
    "shapes.docx": shapes,
    "drawing-placement.docx": drawing_placement,
    "pictures.docx": pictures,
    "vml-shapes.docx": vml_shapes,
    "canvases.docx": canvases,
    "no-section.docx": no_section,
    "section-without-margins.docx": section_without_margins,
    "section-own-margins.docx": section_own_margins,
    "even-and-odd-default-only.docx": even_and_odd_default_only,
    "bands-inherited.docx": bands_inherited,
}


def styles_and_sections(stored=False):
    """A fuzz seed: cyclic and linked styles, a table style with first-row and
    first-column parts, many sections, header and footer references to a part that
    exists (with its own relationships), to a missing part and to a missing
    relationship, first-page and even-page bands with their settings."""
    styles = ('<w:styles %s><w:docDefaults><w:rPrDefault><w:rPr><w:b/></w:rPr></w:rPrDefault></w:docDefaults>'
              '<w:style w:type="paragraph" w:styleId="A"><w:basedOn w:val="B"/><w:rPr><w:i/></w:rPr></w:style>'
              '<w:style w:type="paragraph" w:styleId="B"><w:basedOn w:val="A"/><w:link w:val="A"/></w:style>'
              '<w:style w:type="paragraph" w:styleId="Self"><w:basedOn w:val="Self"/></w:style>'
              '<w:style w:type="character" w:styleId="Hyperlink"><w:rPr><w:color w:val="0000FF"/></w:rPr></w:style>'
              '<w:style w:type="table" w:default="1" w:styleId="T"><w:tblPr><w:tblCellMar><w:left w:w="108" '
              'w:type="dxa"/></w:tblCellMar></w:tblPr><w:tblStylePr w:type="firstRow"><w:rPr><w:b/></w:rPr>'
              '</w:tblStylePr><w:tblStylePr w:type="firstCol"><w:tcPr><w:shd w:fill="FF0000"/></w:tcPr>'
              '</w:tblStylePr></w:style></w:styles>' % WNS)
    refs = ('<w:headerReference w:type="default" r:id="rId1"/><w:headerReference w:type="first" r:id="rId2"/>'
            '<w:footerReference w:type="even" r:id="rId3"/><w:footerReference w:type="default" r:id="rId9"/>'
            '<w:titlePg/><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="300" w:right="1440" w:bottom="1440" '
            'w:left="1440" w:header="720" w:footer="720"/>')
    body = "".join(para("section %d" % i, '<w:pPr><w:pStyle w:val="A"/><w:sectPr>%s</w:sectPr></w:pPr>' % refs)
                   for i in range(40))
    body += para("last") + "<w:sectPr>%s</w:sectPr>" % refs
    rels = ('<Relationships %s><Relationship Id="rId1" Type="%sheader" Target="header1.xml"/>'
            '<Relationship Id="rId2" Type="%sheader" Target="header2.xml"/>'
            '<Relationship Id="rId3" Type="%sfooter" Target="footer1.xml"/></Relationships>'
            % (RELNS, RT, RT, RT))
    header = ('<w:hdr %s><w:p><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rId1"/></w:sectPr>'
              '</w:pPr><w:r><w:t>Header</w:t></w:r></w:p></w:hdr>' % WNS)
    header_rels = ('<Relationships %s><Relationship Id="rId1" Type="%simage" Target="media/image1.png"/>'
                   '</Relationships>' % (RELNS, RT))
    footer = '<w:ftr %s>%s</w:ftr>' % (WNS, para("Footer"))
    settings = '<w:settings %s><w:evenAndOddHeaders/></w:settings>' % WNS
    return package([("word/document.xml", document(body)), ("word/styles.xml", styles),
                    ("word/_rels/document.xml.rels", rels), ("word/header1.xml", header),
                    ("word/_rels/header1.xml.rels", header_rels), ("word/footer1.xml", footer),
                    ("word/settings.xml", settings)], stored)


def run(inner):
    return "<w:r>%s</w:r>" % inner


def field(instruction, result, begin_inner=""):
    """A complex field: begin, instruction, separate, result, end."""
    return (run('<w:fldChar w:fldCharType="begin">%s</w:fldChar>' % begin_inner)
            + run('<w:instrText xml:space="preserve">%s</w:instrText>' % instruction)
            + run('<w:fldChar w:fldCharType="separate"/>') + run("<w:t>%s</w:t>" % result)
            + run('<w:fldChar w:fldCharType="end"/>'))


def fields_nested():
    """A fuzz seed: links inside links, page numbers inside links, simple fields."""
    begin = run('<w:fldChar w:fldCharType="begin"/>')
    end = run('<w:fldChar w:fldCharType="end"/>')
    sep = run('<w:fldChar w:fldCharType="separate"/>')
    body = ("<w:p>" + begin + run('<w:instrText>HYPERLINK "http://a/" \\o "tip"</w:instrText>') + sep
            + run("<w:t>outer </w:t>") + field('HYPERLINK "http://b/"', "inner") + field(" PAGE ", "3") + end
            + run("<w:t> after</w:t>") + "</w:p>"
            + '<w:p><w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple>'
              '<w:fldSimple w:instr="NUMPAGES"><w:r><w:t>9</w:t></w:r></w:fldSimple>'
              '<w:fldSimple w:instr=" AUTHOR "><w:r><w:t>Ann</w:t></w:r></w:fldSimple></w:p>'
            + "<w:p>" + field(" DATE \\@ \"d MMMM yyyy\" ", "1 May 2020")
            + field(" FORMTEXT ", "stored", '<w:ffData><w:textInput><w:default w:val="Name"/></w:textInput></w:ffData>')
            + '<w:hyperlink w:anchor="_Toc5">' + field('HYPERLINK "http://c/"', "in a hyperlink") + "</w:hyperlink></w:p>")
    return package([("word/document.xml", document(body))], stored=True)


def fields_unclosed():
    """A fuzz seed: begin marks whose end never comes, and end marks without a begin."""
    begin = run('<w:fldChar w:fldCharType="begin"/>')
    body = ("<w:p>" + begin + run("<w:instrText> PAGE </w:instrText>") + run("<w:t>3</w:t>") + "</w:p>"
            + para("after the page field")
            + "<w:p>" + begin + run("<w:instrText> FORMTEXT </w:instrText>") + run("<w:t>form</w:t>") + "</w:p>"
            + "<w:p>" + begin + run('<w:instrText>HYPERLINK "javascript:alert(1)"</w:instrText>')
            + run("<w:t>script</w:t>") + "</w:p>"
            + "<w:p>" + run('<w:fldChar w:fldCharType="end"/>') * 3 + run('<w:fldChar w:fldCharType="separate"/>')
            + run("<w:instrText>NUMPAGES</w:instrText>") + run("<w:t>loose</w:t>") + "</w:p>"
            + "<w:p>" + (begin + run("<w:instrText> REF x </w:instrText>")) * 40 + run("<w:t>deep</w:t>")
            + run('<w:fldChar w:fldCharType="end"/>') * 45 + "</w:p>")
    return package([("word/document.xml", document(body))], stored=True)


def revisions_deep():
    """A fuzz seed: revision marks as deep as the parse allows, in content controls,
    tables and inline containers."""
    deleted_mark = '<w:pPr><w:rPr><w:del w:id="1" w:author="a"/></w:rPr></w:pPr>'
    controls = ("<w:sdt><w:sdtContent>" * 500 + "<w:p>%s<w:r><w:t>a</w:t></w:r></w:p>" % deleted_mark
                + para("b") + "</w:sdtContent></w:sdt>" * 500)
    tables = ("<w:tbl><w:tr><w:trPr><w:del w:id=\"2\" w:author=\"a\"/></w:trPr><w:tc>" * 300 + para("cell")
              + "</w:tc></w:tr></w:tbl>" * 300)
    moves = ('<w:p><w:moveFrom w:id="3" w:author="a">' + "<w:smartTag>" * 1000
             + '<w:bookmarkStart w:id="1" w:name="m"/><w:r><w:t>moved</w:t></w:r>' + "</w:smartTag>" * 1000
             + "</w:moveFrom></w:p>")
    return [package([("word/document.xml", document(body + para("end")))], stored=True)
            for body in (controls, tables, moves)]


def revisions_crossing():
    """A fuzz seed: revision marks that cross fields, comments, tables and sections."""
    deleted_mark = '<w:pPr><w:rPr><w:del w:id="1" w:author="a"/></w:rPr></w:pPr>'
    moved_mark = '<w:pPr><w:rPr><w:moveFrom w:id="1" w:author="a"/></w:rPr></w:pPr>'
    body = ('<w:p>%s<w:moveFrom w:id="2" w:author="a"><w:r><w:fldChar w:fldCharType="begin"/></w:r>'
            '<w:r><w:instrText>HYPERLINK "http://a/"</w:instrText></w:r></w:moveFrom>'
            '<w:r><w:t>moved field</w:t></w:r></w:p>' % deleted_mark
            + '<w:p><w:moveTo w:id="3" w:author="a"><w:r><w:fldChar w:fldCharType="end"/></w:r></w:moveTo>'
              '<w:commentRangeStart w:id="7"/><w:bookmarkStart w:id="4" w:name="b"/></w:p>'
            + '<w:p>%s<w:del w:id="5" w:author="a"><w:bookmarkEnd w:id="4"/><w:r><w:delText>x</w:delText></w:r>'
              '</w:del></w:p>' % deleted_mark
            + '<w:bookmarkStart w:id="8" w:name="c"/>'
            + '<w:tbl><w:tr><w:trPr><w:del w:id="6" w:author="a"/></w:trPr><w:tc><w:p><w:commentRangeEnd w:id="7"/>'
              '<w:r><w:t>row</w:t></w:r></w:p></w:tc></w:tr></w:tbl>'
            + "<w:p>%s<w:r><w:t>one</w:t></w:r></w:p>" % moved_mark
            + '<w:sdt><w:sdtContent><w:p>%s<w:r><w:t>two</w:t></w:r></w:p></w:sdtContent></w:sdt>' % deleted_mark
            + '<w:p><w:pPr><w:rPr><w:del w:id="9" w:author="a"/></w:rPr><w:sectPr/></w:pPr><w:r><w:t>section</w:t>'
              '</w:r></w:p>'
            + '<w:p><w:hyperlink w:anchor="x"><w:moveFrom w:id="10" w:author="a"><w:r><w:t>gone</w:t></w:r>'
              '</w:moveFrom><w:proofErr w:type="spellStart"/></w:hyperlink></w:p>'
            + para("last"))
    return package([("word/document.xml", document(body))], stored=True)
def numbering_lists(stored=False):
    """A fuzz seed: a numbering part with levels far outside 0 to 8 (huge, negative,
    not numbers), instances naming missing abstract numberings, level overrides, odd
    level texts, all nine levels of every format and many instances of one abstract
    numbering, and paragraphs that use them at every level, interrupted by plain ones."""
    formats = ["decimal", "lowerLetter", "upperLetter", "lowerRoman", "upperRoman", "bullet", "none", "ordinal",
               "decimalZero"]
    texts = ["%1.", "%1.%2.", "(%3)", "%9%8%7", "%", "%10", "\uf0b7", "\"<\\", ""]
    lvls = "".join('<w:lvl w:ilvl="%d"><w:start w:val="%s"/><w:numFmt w:val="%s"/><w:lvlText w:val="%s"/>'
                   '<w:rPr><w:rFonts w:ascii="Symbol"/></w:rPr><w:pPr><w:ind w:left="%d" w:hanging="360"/></w:pPr>'
                   '</w:lvl>' % (i, ["1", "0", "-3", "2147483647", "x"][i % 5], formats[i],
                                 texts[i].replace('"', "&quot;").replace("<", "&lt;"), 720 * i)
                   for i in range(9))
    odd = "".join('<w:lvl w:ilvl="%s"><w:numFmt w:val="decimal"/><w:lvlText w:val="%%1"/></w:lvl>' % level
                  for level in ("21", "-1", "99999999999", "x", "20"))
    numbering = '<w:numbering %s><w:abstractNum w:abstractNumId="0">%s%s</w:abstractNum>' % (WNS, lvls, odd)
    numbering += '<w:abstractNum w:abstractNumId="zz"><w:lvl w:ilvl="0"><w:numFmt w:val="upperLetter"/></w:lvl></w:abstractNum>'
    numbering += "".join('<w:num w:numId="%d"><w:abstractNumId w:val="0"/></w:num>' % i for i in range(1, 201))
    numbering += ('<w:num w:numId="300"><w:abstractNumId w:val="7"/></w:num><w:num w:numId="301"/>'
                  '<w:num w:numId="302"><w:abstractNumId w:val="zz"/><w:lvlOverride w:ilvl="0"><w:startOverride '
                  'w:val="5"/></w:lvlOverride><w:lvlOverride w:ilvl="1"><w:lvl w:ilvl="1"><w:numFmt '
                  'w:val="lowerRoman"/><w:lvlText w:val="%2)"/></w:lvl></w:lvlOverride></w:num>'
                  '<w:num w:numId="302"><w:abstractNumId w:val="0"/></w:num></w:numbering>')
    body = ""
    for i in range(120):
        num = [1, 2, 3, 300, 301, 302, 0, 999, 150][i % 9]
        level = [0, 1, 2, 3, 8, 20, 21, -1, 30, 99999999999, 4, 1][i % 12]
        body += para("item %d" % i, '<w:pPr><w:numPr><w:ilvl w:val="%d"/><w:numId w:val="%d"/></w:numPr></w:pPr>'
                     % (level, num))
        if i % 17 == 0:
            body += para("between")
    return package([("word/document.xml", document(body)), ("word/numbering.xml", numbering)], stored)


def tabs_borders_frames(stored=False):
    """A fuzz seed: hundreds of tab stops on the defaults, a style chain, a list level and
    the paragraphs (every kind, odd positions, clears of stops nobody set), tabs in runs
    at depth, paragraph borders on every paragraph (alike, different, by style), and
    frames: the same, different, nested in cells and text boxes, on bordered paragraphs."""
    kinds = ["left", "center", "right", "decimal", "bar", "clear", "start", "end", "num", "", "x;y:z"]
    positions = ["0", "720", "-720", "1440", "x", "2147483647", "-2147483648", "18pt", "99999999999"]

    def tabs(count, offset):
        return "<w:tabs>%s</w:tabs>" % "".join(
            '<w:tab w:val="%s" w:pos="%s"/>' % (kinds[(i + offset) % len(kinds)],
                                                 positions[i % len(positions)] if i % 7 == 0 else str(i * 37))
            for i in range(count))

    border = lambda val, size: '<w:top w:val="%s" w:sz="%d"/><w:left w:val="single"/><w:bottom w:val="%s"/>' \
                               '<w:right w:val="double" w:sz="4"/>' % (val, size, val)
    styles = ('<w:styles %s><w:docDefaults><w:pPrDefault><w:pPr>%s<w:ind w:hanging="x"/></w:pPr></w:pPrDefault>'
              '</w:docDefaults>' % (WNS, tabs(300, 0)))
    styles += ('<w:style w:type="paragraph" w:default="1" w:styleId="N"><w:pPr>%s<w:pBdr>%s</w:pBdr></w:pPr></w:style>'
               % (tabs(200, 3), border("single", 4)))
    for i in range(30):  # a chain longer than the one followed, and a cycle at its end
        styles += ('<w:style w:type="paragraph" w:styleId="S%d"><w:basedOn w:val="S%d"/><w:pPr>%s'
                   '<w:ind w:left="%d" w:firstLine="-360"/><w:framePr w:x="%d" w:y="0" w:vAnchor="page"/></w:pPr>'
                   '</w:style>' % (i, (i + 1) % 30, tabs(20, i), i * 100, i % 3))
    styles += '<w:style w:type="paragraph" w:styleId="R"><w:pPr><w:bidi/>%s</w:pPr></w:style></w:styles>' % tabs(50, 5)
    numbering = ('<w:numbering %s><w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/>'
                 '<w:lvlText w:val="%%1."/><w:pPr>%s<w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl>'
                 '</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>'
                 % (WNS, tabs(100, 7)))
    settings = '<w:settings %s><w:defaultTabStop w:val="-5"/></w:settings>' % WNS
    frame = '<w:framePr w:w="2880" w:h="x" w:x="1440" w:y="720" w:vAnchor="page"/>'
    tab_run = "<w:r><w:t>a</w:t><w:tab/><w:t>1.5\t2</w:t></w:r>"
    body = ""
    for i in range(200):
        style = ["", "N", "S0", "S17", "R", "missing"][i % 6]
        ppr = '<w:pPr>%s%s%s%s%s</w:pPr>' % (
            '<w:pStyle w:val="%s"/>' % style if style else "",
            '<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>' if i % 5 == 0 else "",
            "<w:pBdr>%s</w:pBdr>" % border(["single", "double", "nil"][(i // 3) % 3], 4 + i % 2) if i % 4 else "",
            frame if i % 8 < 3 else "", tabs(i % 40, i))
        body += "<w:p>%s%s</w:p>" % (ppr, tab_run if i % 2 else run("<w:t>plain</w:t>"))
    cell = "<w:p><w:pPr><w:ind w:left=\"0\"/><w:tabs><w:tab w:val=\"decimal\" w:pos=\"1440\"/></w:tabs>%s</w:pPr>%s</w:p>"
    body += ("<w:tbl><w:tr><w:tc>" + (cell % (frame, tab_run)) * 3 + cell % ("", run("<w:t>12.5</w:t>")) +
             "</w:tc></w:tr></w:tbl>")
    nested = ("<w:p><w:pPr>%s</w:pPr><w:r><w:pict><w:txbxContent>" % frame) * 20 + "<w:p><w:r><w:tab/></w:r></w:p>" + \
             "</w:txbxContent></w:pict></w:r></w:p>" * 20
    deep = "<w:p>" + "<w:sdt><w:sdtContent>" * 30 + run("<w:tab/>") + "</w:sdtContent></w:sdt>" * 30 + "</w:p>"
    body += nested + deep + para("end")
    return package([("word/document.xml", document(body)), ("word/styles.xml", styles),
                    ("word/numbering.xml", numbering), ("word/settings.xml", settings)], stored)


def list_labels(stored=False):
    """A fuzz seed: level texts of many placeholders (deeper ones, repeated ones, stray
    percent signs), every label format and suffix, symbol and quoted label fonts, caps,
    emboss and hidden labels, numbered headings through a long style chain with right
    to left turns, empty right-to-left items, and labels in table cells and text boxes."""
    formats = ["decimal", "lowerLetter", "upperLetter", "lowerRoman", "upperRoman", "bullet", "decimal", "ordinal",
               "upperLetter"]
    texts = ["%1.%1.%1.%1.%1.%1.%1.%1.", "%1.%2.%3.%4.%5.%6.%7.%8.%9.", "%9%2", "%2%", "%1%2%3%4%5%6%7%8%9" * 20,
             "(%6)", "%7.%3", "%%8", "%9.%9.%9"]
    fonts = ["Wingdings", "Symbol", "'Times New Roman'", "Segoe UI", "No Such Font", "Courier New;x", "", "Webdings",
             "Arial"]
    suffixes = ["tab", "space", "nothing", "", "other"]
    lvls = "".join(
        '<w:lvl w:ilvl="%d"><w:start w:val="%s"/><w:numFmt w:val="%s"/><w:lvlText w:val="%s"/>%s'
        '<w:suff w:val="%s"/><w:lvlJc w:val="%s"/><w:rPr><w:rFonts w:ascii="%s"/><w:sz w:val="%s"/>%s</w:rPr>'
        '<w:pPr><w:ind w:left="%d" w:hanging="%s"/><w:tabs><w:tab w:val="num" w:pos="%d"/></w:tabs>%s</w:pPr>'
        '</w:lvl>' % (i, ["12", "0", "27", "3999", "4000"][i % 5], formats[i], texts[i],
                      "<w:isLgl/>" if i % 3 == 0 else "", suffixes[i % 5], ["left", "start", "center", ""][i % 4],
                      fonts[i].replace("'", "&apos;"), ["22", "0", "x", "-4", "2000000"][i % 5],
                      ["<w:caps/>", "<w:emboss/><w:imprint w:val=\"0\"/>", "<w:vanish/>", "<w:b/><w:i/>"][i % 4],
                      360 * i, ["360", "x", "-720", "99999999999"][i % 4], 720 * i, "<w:bidi/>" if i == 4 else "")
        for i in range(9))
    numbering = ('<w:numbering %s><w:abstractNum w:abstractNumId="0">%s</w:abstractNum>'
                 '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>' % (WNS, lvls))
    styles = '<w:styles %s><w:docDefaults><w:pPrDefault><w:pPr><w:bidi w:val="0"/></w:pPr></w:pPrDefault>' % WNS
    styles += '<w:rPrDefault><w:rPr><w:rFonts w:ascii="Symbol"/><w:sz w:val="x"/></w:rPr></w:rPrDefault></w:docDefaults>'
    for i in range(30):  # a chain longer than the one followed, closed into a cycle
        styles += ('<w:style w:type="paragraph" w:styleId="Heading%d"><w:name w:val="heading %d"/>'
                   '<w:basedOn w:val="Heading%d"/><w:pPr><w:numPr><w:ilvl w:val="%d"/><w:numId w:val="1"/>'
                   '</w:numPr>%s<w:jc w:val="%s"/></w:pPr><w:rPr><w:rFonts w:ascii="%s"/></w:rPr></w:style>'
                   % (i, i % 7, (i + 1) % 30, i % 10, "<w:bidi/>" if i % 4 == 0 else "<w:bidi w:val=\"off\"/>",
                      ["left", "center", "right", "both"][i % 4], fonts[i % 9].replace("'", "&apos;")))
    styles += "</w:styles>"
    body = ""
    for i in range(90):
        level = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, -1][i % 12]
        ppr = '<w:numPr><w:ilvl w:val="%d"/><w:numId w:val="1"/></w:numPr>' % level
        if i % 3 == 0:
            ppr = '<w:pStyle w:val="Heading%d"/>' % (i % 30) + ("" if i % 2 else ppr)
        if i % 5 == 0:
            ppr += '<w:bidi/><w:ind w:left="360" w:hanging="360"/><w:rPr><w:rtl/></w:rPr>'
        runs = "" if i % 4 == 0 else run("<w:t>item %d</w:t>" % i)
        body += "<w:p><w:pPr>%s</w:pPr>%s</w:p>" % (ppr, runs)
    cell = ('<w:tc><w:tcPr><w:tcW w:w="%s" w:type="%s"/></w:tcPr><w:p><w:pPr><w:numPr><w:ilvl w:val="%d"/>'
            '<w:numId w:val="1"/></w:numPr><w:rPr><w:rtl/></w:rPr></w:pPr></w:p></w:tc>')
    body += "<w:tbl><w:tblPr><w:tblCellMar><w:left w:w=\"x\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tr>"
    body += "".join(cell % (["200", "50%", "0", "x"][i % 4], ["dxa", "pct", "auto", ""][i % 4], i % 10)
                    for i in range(12))
    body += "</w:tr></w:tbl>"
    body += ('<w:p><w:r><w:pict><w:txbxContent><w:p><w:pPr><w:numPr><w:ilvl w:val="1"/><w:numId w:val="1"/>'
             '</w:numPr></w:pPr></w:p></w:txbxContent></w:pict></w:r></w:p>') + para("end")
    return package([("word/document.xml", document(body)), ("word/styles.xml", styles),
                    ("word/numbering.xml", numbering)], stored)


def tables(stored=False):
    """A fuzz seed: column spans and skipped columns huge, negative and unreadable,
    vertical merges that continue without a start or restart without an end, rows of
    different lengths, crafted table properties, widths and margins, a banded table style
    based on itself, and tables nested in cells down to the tree's depth limit."""
    spans = ["3", "0", "-5", "x", "2147483647", "99999999999", "1", ""]
    merges = ['<w:vMerge/>', '<w:vMerge w:val="restart"/>', '<w:vMerge w:val="continue"/>', ""]
    rows = ""
    for r in range(30):
        cells = ""
        for c in range(r % 7 + 1):
            cells += ('<w:tc><w:tcPr><w:gridSpan w:val="%s"/>%s<w:tcW w:w="%s" w:type="%s"/><w:tcMar><w:start '
                      'w:w="%s" w:type="dxa"/></w:tcMar></w:tcPr><w:p><w:r><w:t>%d.%d</w:t></w:r></w:p></w:tc>'
                      % (spans[(r + c) % 8], merges[(r * 3 + c) % 4], ["-1", "x", "5000", "0"][c % 4],
                         ["dxa", "pct", "nil", "auto"][r % 4], ["0", "x", "-9", "1e9"][c % 4], r, c))
        if r % 5 == 0:
            cells = '<w:bookmarkStart w:id="%d" w:name="_Toc&lt;%d&gt;&quot;"/>' % (r, r) + cells
        rows += ('<w:tr><w:tblPrEx><w:tblCellMar><w:left w:w="%s" w:type="dxa"/></w:tblCellMar></w:tblPrEx>'
                 '<w:trPr><w:gridBefore w:val="%s"/><w:trHeight w:val="%s"/></w:trPr>%s</w:tr>'
                 % (["0", "x", "120"][r % 3], spans[r % 8], ["-300", "x", "400", "99999999999"][r % 4], cells))
    grid = "".join('<w:gridCol w:w="%s"/>' % w for w in ["1800", "x", "-400", "99999999999", "3500pt", ""])
    tblpr = ('<w:tblPr><w:tblStyle w:val="Loop"/><w:tblW w:w="%s" w:type="%s"/><w:jc w:val="%s"/>'
             '<w:tblInd w:w="%s" w:type="dxa"/><w:bidiVisual w:val="%s"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/>'
             '<w:left w:w="-108" w:type="dxa"/></w:tblCellMar>%s</w:tblPr>')
    body = ""
    for i in range(4):
        body += "<w:tbl>%s<w:tblGrid>%s</w:tblGrid>%s</w:tbl>" % (
            tblpr % (["5000", "x", "-1", "9000"][i], ["pct", "dxa", "auto", "nil"][i], ["center", "right", "end", "x"][i],
                     ["720", "-720", "x", "99999999"][i], ["off", "", "1", "x"][i],
                     '<w:tblpPr w:tblpXSpec="right" w:leftFromText="x"/>' if i == 2 else ""), grid, rows)
    body += "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>" * 30
    depth = 339
    body += "<w:tbl><w:tr><w:tc>" * depth + para("deep") + "</w:tc></w:tr></w:tbl>" * depth + para("end")
    body += ('<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:left="1440" w:right="1440" w:top="0" '
             'w:bottom="0"/></w:sectPr>')
    styles = ('<w:styles %s><w:style w:type="table" w:default="1" w:styleId="Normal"><w:tblPr><w:tblCellMar>'
              '<w:left w:w="108" w:type="dxa"/><w:right w:w="x" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>'
              '<w:style w:type="table" w:styleId="Loop"><w:basedOn w:val="Loop"/><w:tblPr><w:tblLayout '
              'w:type="fixed"/></w:tblPr><w:tblStylePr w:type="band1Horz"><w:tcPr><w:shd w:fill="x"/></w:tcPr>'
              '</w:tblStylePr><w:tblStylePr w:type="band2Vert"><w:tblPr/><w:trPr/><w:tcPr><w:tcBorders><w:top '
              'w:val="single" w:sz="x"/></w:tcBorders></w:tcPr></w:tblStylePr></w:style></w:styles>' % WNS)
    settings = ('<w:settings %s><w:compat><w:compatSetting w:name="compatibilityMode" w:val="14"/></w:compat>'
                '</w:settings>' % WNS)
    return package([("word/document.xml", document(body)), ("word/styles.xml", styles),
                    ("word/settings.xml", settings)], stored)


def styles_and_numbering_parts():
    """The content types and document relationships of a package with a styles and a
    numbering part, as LibreOffice needs them to open it."""
    types = CONTENT_TYPES.replace("</Types>", "".join(
        '<Override PartName="/word/%s.xml" ContentType="application/vnd.openxmlformats-officedocument.'
        'wordprocessingml.%s+xml"/>' % (part, kind) for part, kind in (("styles", "styles"),
                                                                        ("numbering", "numbering"))) + "</Types>")
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s><Relationship Id="rId1" Type="%sstyles" '
            'Target="styles.xml"/><Relationship Id="rId2" Type="%snumbering" Target="numbering.xml"/>'
            '</Relationships>' % (RELNS, RT, RT))
    return types, rels


def lists_beside_peer():
    """List labels as the corpus's numbered documents (document_bug65649,
    integration_stress018) have them, small: an upper-roman level whose short label
    fits its hanging indent, then, after a plain paragraph, the same numbering's items
    as blocks with text labels; six decimal levels "%1." to "%1.%2.%3.%4.%5.%6." over
    two instances of one abstract numbering, items with an indent of their own and a
    12-point mark; and a paragraph that types "5.1.1." before a tab itself. With its
    relationships and content types, so that LibreOffice opens it too."""
    types, rels = styles_and_numbering_parts()
    deep = "".join('<w:lvl w:ilvl="%d"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%s"/>'
                   '<w:lvlJc w:val="left"/><w:pPr><w:ind w:left="%d" w:hanging="%d"/></w:pPr></w:lvl>'
                   % (i, "".join("%%%d." % (k + 1) for k in range(i + 1)), 720 + 360 * i, 360 + 144 * i)
                   for i in range(6))
    numbering = ('<w:numbering %s><w:abstractNum w:abstractNumId="25"><w:lvl w:ilvl="0"><w:start w:val="1"/>'
                 '<w:numFmt w:val="upperRoman"/><w:lvlText w:val="%%1."/><w:lvlJc w:val="left"/><w:pPr><w:ind '
                 'w:left="1080" w:hanging="720"/></w:pPr></w:lvl></w:abstractNum><w:abstractNum '
                 'w:abstractNumId="27">%s</w:abstractNum><w:num w:numId="22"><w:abstractNumId w:val="25"/></w:num>'
                 '<w:num w:numId="35"><w:abstractNumId w:val="27"/></w:num><w:num w:numId="9"><w:abstractNumId '
                 'w:val="27"/></w:num></w:numbering>' % (WNS, deep))
    styles = ('<w:styles %s><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Serif" '
              'w:hAnsi="Liberation Serif"/><w:sz w:val="22"/></w:rPr></w:rPrDefault></w:docDefaults>'
              '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>'
              '<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/><w:basedOn '
              'w:val="Normal"/><w:pPr><w:ind w:left="720"/></w:pPr></w:style></w:styles>' % WNS)

    def item(num, level, text, own=""):
        return para(text, '<w:pPr>%s<w:numPr><w:ilvl w:val="%d"/><w:numId w:val="%d"/></w:numPr>%s</w:pPr>'
                    % ('<w:pStyle w:val="ListParagraph"/>' if num == 22 else "", level, num, own))

    indented = ('<w:ind w:left="0" w:firstLine="567"/><w:rPr><w:sz w:val="24"/></w:rPr>')
    body = item(22, 0, "El Mandato Presidencial") + item(22, 0, "Consideraciones Conceptuales")
    body += para("Texto entre las partes.") + item(22, 0, "COMENTARIOS FINALES")
    for level in range(6):
        body += item(35, level, "Level %d item" % level, indented)
    body += item(35, 5, "Second item of level 5, see 1.1.1.1.1.1 above", indented)
    body += para("Between the instances.")
    body += item(9, 4, "The other instance goes on at level 4") + item(35, 5, "Back in the first instance")
    body += ('<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="1134"/></w:tabs><w:ind w:firstLine="567"/></w:pPr>'
             '<w:r><w:t>5.1.1.</w:t></w:r><w:r><w:tab/><w:t>A number typed before a tab.</w:t></w:r></w:p>')
    body += '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" '
    body += 'w:left="1701"/></w:sectPr>'
    return package([("word/_rels/document.xml.rels", rels), ("word/document.xml", document(body)),
                    ("word/styles.xml", styles), ("word/numbering.xml", numbering)], content_types=types)


FIXTURES["lists-beside-peer.docx"] = lists_beside_peer


def serif_letter_list_package(body, numbering):
    """A letter-sized document of Liberation Serif 11 pt with one-inch margins, Body and
    the numbering part's definitions, which LibreOffice opens too."""
    types, rels = styles_and_numbering_parts()
    styles = ('<w:styles %s><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Serif" '
              'w:hAnsi="Liberation Serif"/><w:sz w:val="22"/></w:rPr></w:rPrDefault></w:docDefaults>'
              '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>'
              '</w:styles>' % WNS)
    body += ('<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" '
             'w:left="1440"/></w:sectPr>')
    return package([("word/_rels/document.xml.rels", rels), ("word/document.xml", document(body)),
                    ("word/styles.xml", styles),
                    ("word/numbering.xml", "<w:numbering %s>%s</w:numbering>" % (WNS, numbering))],
                   content_types=types)


def numbered_labels_beside_peer():
    """Numbered list items whose text LibreOffice places as Word does, small: each
    numbering one case, its items' first words naming it. Decimal labels that end short
    of an 18-point hanging indent (from 1., and 9. to 10.), a lower-roman viii. that
    passes it, labels followed by a blank (w:suff space) and by nothing, a tab without a
    hanging first line, a custom stop of the level before the indent, "A)" under a
    36-point hanging indent, a first line indented 18 points, a bullet without a hanging
    first line, and after a plain paragraph an item of the first list and one of the
    list without a hanging line; "Origin" starts at the margin. Liberation Serif 11 pt; with its relationships and content types, so that
    LibreOffice opens it too."""
    cases = [  # (first words, format, text, start, suffix, indent, tabs)
        ("Alpha", "decimal", "%1.", 1, "", '<w:ind w:left="720" w:hanging="360"/>', ""),
        ("Bravo", "decimal", "%1.", 9, "", '<w:ind w:left="720" w:hanging="360"/>', ""),
        ("Charlie", "lowerRoman", "%1.", 8, "", '<w:ind w:left="720" w:hanging="360"/>', ""),
        ("Delta", "decimal", "%1.", 1, "space", '<w:ind w:left="720" w:hanging="360"/>', ""),
        ("Echo", "decimal", "%1.", 1, "nothing", '<w:ind w:left="720" w:hanging="360"/>', ""),
        ("Foxtrot", "decimal", "%1.", 1, "", '<w:ind w:left="720"/>', ""),
        ("Golf", "decimal", "%1.", 1, "", '<w:ind w:left="1440" w:hanging="720"/>',
         '<w:tabs><w:tab w:val="left" w:pos="1080"/></w:tabs>'),
        ("Hotel", "upperLetter", "%1)", 1, "", '<w:ind w:left="720" w:hanging="720"/>', ""),
        ("India", "decimal", "%1.", 1, "", '<w:ind w:left="0" w:firstLine="360"/>', ""),
        ("Juliet", "bullet", "\u2022", 1, "", '<w:ind w:left="720"/>', ""),
    ]
    abstract, nums, body = "", "", para("Origin starts at the margin.")
    for i, (word, fmt, text, start, suffix, ind, tabs) in enumerate(cases):
        abstract += ('<w:abstractNum w:abstractNumId="%d"><w:lvl w:ilvl="0"><w:start w:val="%d"/><w:numFmt '
                     'w:val="%s"/>%s<w:lvlText w:val="%s"/><w:lvlJc w:val="left"/><w:pPr>%s%s</w:pPr></w:lvl>'
                     '</w:abstractNum>' % (i, start, fmt, '<w:suff w:val="%s"/>' % suffix if suffix else "", text,
                                           tabs, ind))
        nums += '<w:num w:numId="%d"><w:abstractNumId w:val="%d"/></w:num>' % (i + 1, i)
        for k in range(2):
            body += para("%s%d item of the list." % (word, k + 1),
                         '<w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="%d"/></w:numPr></w:pPr>' % (i + 1))
    # Alpha's and Foxtrot's lists go on after a plain paragraph.
    body += para("Kilo is a plain paragraph.")
    for word, num in (("Lima", 1), ("Mike", 6)):
        body += para("%s3 item of the list." % word,
                     '<w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="%d"/></w:numPr></w:pPr>' % num)
    return serif_letter_list_package(body, abstract + nums)


FIXTURES["numbered-labels-beside-peer.docx"] = numbered_labels_beside_peer


def aligned_labels_beside_peer():
    """Numbered items of centred and right-aligned paragraphs, small, for LibreOffice to
    place beside us: a tab after the number under an 18-point hanging indent and a blank
    after it, centred and right aligned, each item's first words naming it. Liberation
    Serif 11 pt."""
    cases = [  # (first words, suffix, paragraph justification)
        ("Alpha", "", "center"),
        ("Bravo", "space", "center"),
        ("Charlie", "", "right"),
        ("Delta", "space", "right"),
    ]
    abstract, nums, body = "", "", para("Origin starts at the margin.")
    for i, (word, suffix, jc) in enumerate(cases):
        abstract += ('<w:abstractNum w:abstractNumId="%d"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt '
                     'w:val="decimal"/>%s<w:lvlText w:val="%%1."/><w:lvlJc w:val="left"/><w:pPr>'
                     '<w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum>'
                     % (i, '<w:suff w:val="%s"/>' % suffix if suffix else ""))
        nums += '<w:num w:numId="%d"><w:abstractNumId w:val="%d"/></w:num>' % (i + 1, i)
        for k in range(2):
            body += para("%s%d item." % (word, k + 1),
                         '<w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="%d"/></w:numPr><w:jc w:val="%s"/>'
                         '</w:pPr>' % (i + 1, jc))
    return serif_letter_list_package(body, abstract + nums)


FIXTURES["aligned-labels-beside-peer.docx"] = aligned_labels_beside_peer



def cell_margins_beside_peer():
    """Table cells as Word lays them out, small, for LibreOffice to place beside us: a
    table whose cell widths hold its 108-twip side margins (the grid's 2880), cells with
    side margins of their own (w:tcMar start 720, a left of 1000 with no type), cells
    whose paragraphs keep their spacing before and after, and a table style whose
    paragraph spacing (after 0, single lines) wins over the document defaults' (after
    160, line 259) but not over a paragraph style's (after 480). With its relationships
    and content types, so that LibreOffice opens it too."""
    types, rels = styles_and_numbering_parts()
    types = types.replace('<Override PartName="/word/numbering.xml"', '<Override PartName="/word/unused.xml"')
    rels = rels.replace('<Relationship Id="rId2" Type="%snumbering" Target="numbering.xml"/>' % RT, "")
    styles = ('<w:styles %s><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Serif" '
              'w:hAnsi="Liberation Serif"/><w:sz w:val="24"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>'
              '<w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>'
              '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>'
              '<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/>'
              '<w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left '
              'w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/>'
              '</w:tblCellMar></w:tblPr></w:style><w:style w:type="table" w:styleId="TableGrid"><w:name '
              'w:val="Table Grid"/><w:basedOn w:val="TableNormal"/><w:pPr><w:spacing w:after="0" w:line="240" '
              'w:lineRule="auto"/></w:pPr><w:tblPr><w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" '
              'w:color="auto"/><w:left w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:bottom '
              'w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:right w:val="single" w:sz="4" w:space="0" '
              'w:color="auto"/><w:insideH w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:insideV '
              'w:val="single" w:sz="4" w:space="0" w:color="auto"/></w:tblBorders></w:tblPr></w:style>'
              '<w:style w:type="paragraph" w:styleId="Spaced"><w:name w:val="Spaced"/><w:basedOn w:val="Normal"/>'
              '<w:pPr><w:spacing w:after="480"/></w:pPr></w:style></w:styles>' % WNS)

    def cell(paras, margins=""):
        return '<w:tc><w:tcPr><w:tcW w:w="2880" w:type="dxa"/>%s</w:tcPr>%s</w:tc>' % (
            "<w:tcMar>%s</w:tcMar>" % margins if margins else "", paras)

    first_spaced = '<w:pPr><w:spacing w:before="120" w:after="240"/></w:pPr>'
    spaced = '<w:pPr><w:spacing w:after="240"/></w:pPr>'
    styled = '<w:pPr><w:pStyle w:val="Spaced"/></w:pPr>'
    long_text = ("Charlie wraps inside the width its cell keeps once both side margins are taken away from "
                 "the grid's column of two inches")
    grid = '<w:tblGrid>%s</w:tblGrid>' % ('<w:gridCol w:w="2880"/>' * 3)
    first = ('<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="8640" w:type="dxa"/></w:tblPr>%s'
             '<w:tr>%s%s%s</w:tr><w:tr>%s%s%s</w:tr></w:tbl>'
             % (grid, cell(para("Alpha one", first_spaced) + para("Alpha two", spaced) + para("Alpha three", spaced)),
                cell(para("Bravo stands further in"), '<w:start w:w="720" w:type="dxa"/>'),
                cell(para(long_text)), cell(para("Delta")),
                cell(para("Foxtrot stands fifty points in"), '<w:left w:w="1000"/>'),
                cell(para("Golf"))))
    second = ('<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="8640" w:type="dxa"/></w:tblPr>%s'
              '<w:tr>%s%s%s</w:tr></w:tbl>'
              % (grid, cell(para("Echo one") + para("Echo two") + para("Echo three")), cell(para("Hotel one", styled) + para("Hotel two", styled)),
                 cell(para("India"))))
    body = para("Before the tables") + first + para("Between the tables") + second + para("After the tables")
    body += ('<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" '
             'w:left="1440" w:header="720" w:footer="720"/></w:sectPr>')
    return package([("word/_rels/document.xml.rels", rels), ("word/document.xml", document(body)),
                    ("word/styles.xml", styles)], content_types=types)


FIXTURES["cell-margins-beside-peer.docx"] = cell_margins_beside_peer

def list_fonts_and_labels():
    """List items and text labels beside a document default of Liberation Sans 11 pt
    (the Normal style sets no font): items of a decimal list; after a plain paragraph,
    the same numbering's items as blocks with text labels, their marks 14 pt Liberation
    Serif bold; a level "%1.%2." whose parent level starts at 3 and is never stepped; a
    level whose run is hidden, and an item whose mark is hidden. With its
    relationships and content types, so that LibreOffice opens it too."""
    types, rels = styles_and_numbering_parts()

    def lvl(level, start, text, rpr=""):
        return ('<w:lvl w:ilvl="%d"><w:start w:val="%d"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%s"/>'
                '<w:lvlJc w:val="left"/><w:pPr><w:ind w:left="%d" w:hanging="360"/></w:pPr>%s</w:lvl>'
                % (level, start, text, 720 * (level + 1), rpr))
    numbering = ('<w:numbering %s><w:abstractNum w:abstractNumId="1">%s</w:abstractNum>'
                 '<w:abstractNum w:abstractNumId="2">%s%s</w:abstractNum>'
                 '<w:abstractNum w:abstractNumId="3">%s</w:abstractNum>'
                 '<w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num>'
                 '<w:num w:numId="2"><w:abstractNumId w:val="2"/></w:num>'
                 '<w:num w:numId="3"><w:abstractNumId w:val="3"/></w:num></w:numbering>'
                 % (WNS, lvl(0, 1, "%1."), lvl(0, 3, "%1."), lvl(1, 1, "%1.%2."),
                    lvl(0, 1, "(%1)", "<w:rPr><w:vanish/></w:rPr>")))
    styles = ('<w:styles %s><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Sans" '
              'w:hAnsi="Liberation Sans"/><w:sz w:val="22"/></w:rPr></w:rPrDefault></w:docDefaults>'
              '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>'
              '</w:styles>' % WNS)
    mark = '<w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/><w:b/><w:sz w:val="28"/></w:rPr>'

    def item(num, level, text, own=""):
        return para(text, '<w:pPr><w:numPr><w:ilvl w:val="%d"/><w:numId w:val="%d"/></w:numPr>%s</w:pPr>'
                    % (level, num, own))
    body = item(1, 0, "First list item") + item(1, 0, "Second list item")
    body += para("A plain paragraph between.")
    body += item(1, 0, "Third item, labelled", mark) + item(1, 0, "Fourth item, labelled", mark)
    body += item(2, 1, "Child of a parent that starts at three")
    body += item(3, 0, "An item whose level hides its label")
    body += item(1, 0, "An item whose mark hides its label", '<w:rPr><w:vanish/></w:rPr>')
    body += '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" '
    body += 'w:left="1701"/></w:sectPr>'
    return package([("word/_rels/document.xml.rels", rels), ("word/document.xml", document(body)),
                    ("word/styles.xml", styles), ("word/numbering.xml", numbering)], content_types=types)


def header_old_prefixes():
    """A header whose picture keeps its fill in alternate content under the older
    markup-compatibility prefix ve: (a choice for a Mac drawing feature, a fallback of
    the PNG), as older Mac Word files write it; the body says so in text."""
    uri = "http://schemas.openxmlformats.org/drawingml/2006/picture"
    ve = 'xmlns:ve="http://schemas.openxmlformats.org/markup-compatibility/2006"'
    fill = '<pic:blipFill><a:blip r:embed="%s"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
    picture = ('<pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="Logo"/><pic:cNvPicPr/></pic:nvPicPr>'
               '<ve:AlternateContent><ve:Choice xmlns:ma="http://schemas.microsoft.com/office/mac/drawingml/2008/'
               'main" Requires="ma">%s</ve:Choice><ve:Fallback>%s</ve:Fallback></ve:AlternateContent>'
               '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1524000" cy="762000"/></a:xfrm><a:prstGeom '
               'prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>' % (fill % "rIdMac", fill % "rIdPng"))
    drawing = ('<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="1524000" '
               'cy="762000"/><wp:docPr id="1" name="Logo"/><a:graphic><a:graphicData uri="%s">%s</a:graphicData>'
               '</a:graphic></wp:inline></w:drawing></w:r>' % (uri, picture))
    header = '<w:hdr %s %s %s><w:p>%s</w:p></w:hdr>' % (WNS, DRAWING_NS, ve, drawing)
    body = para("The header above holds a picture of four coloured quarters.") + (
        '<w:sectPr><w:headerReference w:type="default" r:id="rId1"/><w:pgSz w:w="11906" w:h="16838"/>'
        '<w:pgMar w:top="2268" w:right="1440" w:bottom="1440" w:left="1440" w:header="567" w:footer="567"/>'
        '</w:sectPr>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s><Relationship Id="rId1" Type="%sheader" '
            'Target="header1.xml"/></Relationships>' % (RELNS, RT))
    header_rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s><Relationship Id="rIdPng" '
                   'Type="%simage" Target="media/image1.png"/><Relationship Id="rIdMac" Type="%simage" '
                   'Target="media/image2.pdf"/></Relationships>' % (RELNS, RT, RT))
    types = CONTENT_TYPES.replace('<Default Extension="xml"', '<Default Extension="png" ContentType="image/png"/>'
                                  '<Default Extension="pdf" ContentType="application/pdf"/><Default Extension="xml"',
                                  1).replace("</Types>", '<Override PartName="/word/header1.xml" ContentType="'
                                             'application/vnd.openxmlformats-officedocument.wordprocessingml.'
                                             'header+xml"/></Types>')
    return package([("word/document.xml", document(body)), ("word/_rels/document.xml.rels", rels),
                    ("word/header1.xml", header), ("word/_rels/header1.xml.rels", header_rels),
                    ("word/media/image1.png", png_picture(40, 20)), ("word/media/image2.pdf", b"%PDF-1.4\n%%EOF\n")],
                   content_types=types)


def notes_and_page_fields():
    """Three pages whose paragraphs print their page through PAGE fields (a complex
    field whose stored result is 9, a simple one); footnotes (one of two paragraphs and
    referenced twice, one with a custom mark) numbered from 3 as the settings ask; endnotes
    in upper letters from 2 as the section asks; separator notes that must not show."""
    ref_style = '<w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr>'
    def note_ref(tag, nid, custom=""):
        return '<w:r>%s<w:%s w:id="%d"%s/></w:r>' % (ref_style, tag, nid, custom)
    page_break = '<w:p><w:r><w:br w:type="page"/></w:r></w:p>'
    pages = []
    for n in (1, 2, 3):
        body = ('<w:p><w:r><w:t xml:space="preserve">Body page </w:t></w:r>' + field(" PAGE ", "9")
                + '<w:r><w:t xml:space="preserve"> and </w:t></w:r><w:fldSimple w:instr=" PAGE "><w:r><w:t>9</w:t>'
                '</w:r></w:fldSimple><w:r><w:t xml:space="preserve"> here.</w:t></w:r>')
        if n == 1:
            body += (note_ref("footnoteReference", 1) + '<w:r><w:t xml:space="preserve"> Custom</w:t></w:r>'
                     + note_ref("footnoteReference", 2, ' w:customMarkFollows="1"') + '<w:r><w:t>*</w:t></w:r>')
        if n == 2:
            body += (note_ref("footnoteReference", 3) + '<w:r><w:t xml:space="preserve"> again</w:t></w:r>'
                     + note_ref("footnoteReference", 1) + note_ref("endnoteReference", 1))
        if n == 3:
            body += note_ref("endnoteReference", 2) + note_ref("footnoteReference", 99)
        pages.append(body + "</w:p>")
    body = page_break.join(pages) + (
        '<w:sectPr><w:endnotePr><w:numFmt w:val="upperLetter"/><w:numStart w:val="2"/></w:endnotePr>'
        '<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134"/>'
        '</w:sectPr>')

    def notes(tag, texts):
        out = ('<w:%s w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:%s>'
               '<w:%s w:type="continuationSeparator" w:id="0"><w:p><w:r><w:t>Separator text</w:t></w:r></w:p>'
               '</w:%s>' % (tag, tag, tag, tag))
        mark = tag + "Ref"
        for nid, paras in texts:
            xml = ""
            for i, text in enumerate(paras):
                first = '<w:r>%s<w:%s/></w:r>' % (ref_style, mark) if i == 0 and (nid, tag) != (2, "footnote") else ""
                xml += ('<w:p><w:pPr><w:pStyle w:val="FootnoteText"/></w:pPr>%s<w:r><w:t xml:space="preserve"> %s'
                        '</w:t></w:r></w:p>' % (first, text))
            out += '<w:%s w:id="%d">%s</w:%s>' % (tag, nid, xml, tag)
        return '<?xml version="1.0" encoding="UTF-8"?><w:%ss %s>%s</w:%ss>' % (tag, WNS, out, tag)

    footnotes = notes("footnote", [(1, ["First footnote opens.", "First footnote closes."]),
                                   (2, ["* Custom marked footnote."]), (3, ["Third footnote."])])
    endnotes = notes("endnote", [(1, ["First endnote."]), (2, ["Second endnote."])])
    styles = ('<?xml version="1.0" encoding="UTF-8"?><w:styles %s><w:style w:type="character" '
              'w:styleId="FootnoteReference"><w:name w:val="footnote reference"/><w:rPr><w:vertAlign '
              'w:val="superscript"/></w:rPr></w:style><w:style w:type="paragraph" w:styleId="FootnoteText">'
              '<w:name w:val="footnote text"/><w:rPr><w:sz w:val="18"/></w:rPr></w:style></w:styles>' % WNS)
    settings = ('<?xml version="1.0" encoding="UTF-8"?><w:settings %s><w:footnotePr><w:footnote w:id="-1"/>'
                '<w:footnote w:id="0"/><w:numStart w:val="3"/></w:footnotePr></w:settings>' % WNS)
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s>'
            '<Relationship Id="rId1" Type="%sfootnotes" Target="footnotes.xml"/>'
            '<Relationship Id="rId2" Type="%sendnotes" Target="endnotes.xml"/>'
            '<Relationship Id="rId3" Type="%sstyles" Target="styles.xml"/>'
            '<Relationship Id="rId4" Type="%ssettings" Target="settings.xml"/></Relationships>' % (RELNS, RT, RT, RT, RT))
    return package([("word/document.xml", document(body)), ("word/_rels/document.xml.rels", rels),
                    ("word/footnotes.xml", footnotes), ("word/endnotes.xml", endnotes), ("word/styles.xml", styles),
                    ("word/settings.xml", settings)])


FIXTURES["list-fonts-and-labels.docx"] = list_fonts_and_labels
FIXTURES["header-old-prefixes.docx"] = header_old_prefixes
FIXTURES["notes-and-page-fields.docx"] = notes_and_page_fields


def footnotes_each_page():
    """Footnotes numbered again on each page (w:numRestart eachPage, lower roman): two
    pages, the first referencing notes Alpha and Bravo, the second Charlie, a note with
    a custom mark and Delta. Bravo's note runs on for 70 lines more, onto the second
    page. On paper the marks read i and ii on each page: the custom note's * and the rest
    of Bravo's note take no number."""
    ref = '<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteReference w:id="%d"%s/></w:r>'
    def text(words):
        return '<w:r><w:t xml:space="preserve">%s</w:t></w:r>' % words
    page1 = "<w:p>" + text("First page calls ") + ref % (1, "") + text(" and ") + ref % (2, "") + text(" here.") + "</w:p>"
    page2 = ('<w:p><w:r><w:br w:type="page"/></w:r>' + text("Second page calls ") + ref % (3, "") + text(" then ")
             + ref % (4, ' w:customMarkFollows="1"') + text("* and ") + ref % (5, "") + text(" there.") + "</w:p>")
    body = page1 + page2 + ('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" '
                            'w:bottom="1134" w:left="1134"/></w:sectPr>')
    notes = ('<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>'
             '<w:footnote w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p>'
             '</w:footnote>')
    for nid, word in ((1, "Alpha"), (2, "Bravo"), (3, "Charlie"), (4, "Custom"), (5, "Delta")):
        mark = "" if nid == 4 else '<w:r><w:footnoteRef/></w:r>'
        more = "".join('<w:p><w:r><w:t xml:space="preserve">Line %d of the %s note.</w:t></w:r></w:p>' % (i, word)
                       for i in range(70 if nid == 2 else 0))
        notes += ('<w:footnote w:id="%d"><w:p>%s<w:r><w:t xml:space="preserve"> %s note.</w:t></w:r></w:p>%s'
                  '</w:footnote>' % (nid, mark, word, more))
    footnotes = '<?xml version="1.0" encoding="UTF-8"?><w:footnotes %s>%s</w:footnotes>' % (WNS, notes)
    settings = ('<?xml version="1.0" encoding="UTF-8"?><w:settings %s><w:footnotePr><w:footnote w:id="-1"/>'
                '<w:footnote w:id="0"/><w:numFmt w:val="lowerRoman"/><w:numRestart w:val="eachPage"/>'
                '</w:footnotePr></w:settings>' % WNS)
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s>'
            '<Relationship Id="rId1" Type="%sfootnotes" Target="footnotes.xml"/>'
            '<Relationship Id="rId4" Type="%ssettings" Target="settings.xml"/></Relationships>' % (RELNS, RT, RT))
    return package([("word/document.xml", document(body)), ("word/_rels/document.xml.rels", rels),
                    ("word/footnotes.xml", footnotes), ("word/settings.xml", settings)])


FIXTURES["footnotes-each-page.docx"] = footnotes_each_page


def peer_parts(parts, rels=(), overrides=(), defaults=()):
    """A package LibreOffice opens too: the parts with their content types (overrides:
    (part, content type) pairs; defaults: (extension, content type) pairs) and the
    document's relationships (Id, type, target[, external])."""
    types = CONTENT_TYPES.replace("</Types>", "".join(
        '<Default Extension="%s" ContentType="%s"/>' % d for d in defaults) + "".join(
        '<Override PartName="/%s" ContentType="%s"/>' % o for o in overrides) + "</Types>")
    rel_xml = "".join('<Relationship Id="%s" Type="%s" Target="%s"%s/>' % (
        r[0], r[1] if r[1].startswith("http") else RT + r[1], r[2],
        ' TargetMode="External"' if len(r) > 3 and r[3] else "") for r in rels)
    rel_part = ('<?xml version="1.0" encoding="UTF-8"?><Relationships %s>%s</Relationships>' % (RELNS, rel_xml))
    return package([("word/_rels/document.xml.rels", rel_part)] + parts, content_types=types)


WML = "application/vnd.openxmlformats-officedocument.wordprocessingml."
LETTER = ('<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" '
          'w:left="1440" w:header="720" w:footer="720"/></w:sectPr>')
SANS_STYLES = ('<w:styles %s><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Sans" '
               'w:hAnsi="Liberation Sans" w:cs="Liberation Sans"/><w:sz w:val="22"/></w:rPr></w:rPrDefault>'
               '</w:docDefaults><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name '
               'w:val="Normal"/></w:style>%%s</w:styles>' % WNS)


def table_borders():
    """Three tables of three rows of three cells (two inches a column): one whose borders
    are the four outside ones alone (red, 1 pt), which Word draws as one box; one with
    inside borders alone (w:insideH blue, w:insideV green dotted), which Word draws as
    lines between the cells and none round the table; one with both, whose middle cell
    takes a thick black top of its own (w:tcBorders) and whose last row's exceptions
    (w:tblPrEx) make its inside vertical lines yellow. Each cell holds one word."""
    def border(side, val, color, size=8):
        return '<w:%s w:val="%s" w:sz="%d" w:space="0" w:color="%s"/>' % (side, val, size, color)
    box = "".join(border(s, "single", "FF0000") for s in ("top", "left", "bottom", "right"))
    grid = border("insideH", "single", "0000FF") + border("insideV", "dotted", "00FF00")

    def cell(word, tcpr=""):
        return '<w:tc><w:tcPr><w:tcW w:w="2880" w:type="dxa"/>%s</w:tcPr>%s</w:tc>' % (tcpr, para(word))

    def table(name, borders, last_row_ex="", middle=""):
        rows = ""
        for r, letters in enumerate(("abc", "def", "ghi")):
            ex = "<w:tblPrEx><w:tblBorders>%s</w:tblBorders></w:tblPrEx>" % last_row_ex if r == 2 and last_row_ex else ""
            rows += "<w:tr>%s%s</w:tr>" % (ex, "".join(cell(name + l.upper(), middle if l == "e" else "")
                                                       for l in letters))
        return ('<w:tbl><w:tblPr><w:tblW w:w="8640" w:type="dxa"/><w:tblLayout w:type="fixed"/><w:tblBorders>%s'
                '</w:tblBorders><w:tblCellMar><w:left w:w="108" w:type="dxa"/><w:right w:w="108" w:type="dxa"/>'
                '</w:tblCellMar></w:tblPr><w:tblGrid>%s</w:tblGrid>%s</w:tbl>'
                % (borders, '<w:gridCol w:w="2880"/>' * 3, rows))
    body = (para("Box: outside borders only.") + table("box", box) + para("") + para("Grid: inside borders only.")
            + table("grid", grid) + para("") + para("Both, a cell's own top and a row's exceptions.")
            + table("both", box + grid, border("insideV", "single", "FFFF00"),
                    "<w:tcBorders>%s</w:tcBorders>" % border("top", "single", "000000", 24))
            + para("After the tables.") + LETTER)
    return peer_parts([("word/document.xml", document(body)), ("word/styles.xml", SANS_STYLES % "")],
                      rels=[("rId1", "styles", "styles.xml")], overrides=[("word/styles.xml", WML + "styles+xml")])


FIXTURES["table-borders.docx"] = table_borders


def page_number_formats():
    """Four sections of two pages, each page's footer printing "Page" and its PAGE field,
    the body printing its page through a PAGE field and a page-number block (w:pgNum):
    decimal from 1; upper roman starting at 1; Arabic abjad letters starting at 1; lower
    letters going on from the section before. Word prints 1 2, I II, أ ب, c d."""
    footer = ('<?xml version="1.0" encoding="UTF-8"?><w:ftr %s><w:p><w:r><w:t xml:space="preserve">Page </w:t></w:r>'
              '<w:fldSimple w:instr=" PAGE "><w:r><w:t>9</w:t></w:r></w:fldSimple></w:p></w:ftr>' % WNS)

    def section(fmt, start):
        attrs = (' w:fmt="%s"' % fmt if fmt else "") + (' w:start="%d"' % start if start else "")
        return ('<w:footerReference w:type="default" r:id="rIdF"/><w:pgSz w:w="12240" w:h="15840"/><w:pgMar '
                'w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720"/>%s'
                % ('<w:pgNumType%s/>' % attrs if attrs else ""))
    sections = [(None, 0, "decimal"), ("upperRoman", 1, "roman"), ("arabicAbjad", 1, "abjad"),
                ("lowerLetter", 0, "letter")]
    body = ""
    for i, (fmt, start, name) in enumerate(sections):
        for page in (1, 2):
            text = '<w:r><w:t xml:space="preserve">Body %s %d on page </w:t></w:r>' % (name, page)
            text += '<w:fldSimple w:instr=" PAGE "><w:r><w:t>9</w:t></w:r></w:fldSimple>'
            text += '<w:r><w:t xml:space="preserve"> block </w:t></w:r><w:r><w:pgNum/></w:r>'
            if page == 1:
                body += "<w:p>%s</w:p><w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>" % text
            elif i + 1 < len(sections):
                body += "<w:p><w:pPr><w:sectPr>%s</w:sectPr></w:pPr>%s</w:p>" % (section(*sections[i][:2]), text)
            else:
                body += "<w:p>%s</w:p><w:sectPr>%s</w:sectPr>" % (text, section(fmt, start))
    return peer_parts([("word/document.xml", document(body)), ("word/styles.xml", SANS_STYLES % ""),
                       ("word/footer1.xml", footer)],
                      rels=[("rId1", "styles", "styles.xml"), ("rIdF", "footer", "footer1.xml")],
                      overrides=[("word/styles.xml", WML + "styles+xml"), ("word/footer1.xml", WML + "footer+xml")])


FIXTURES["page-number-formats.docx"] = page_number_formats


def list_label_counts():
    """List labels Word counts: an ordinal level (1st, 2nd, 3rd, 4th); a lower-roman
    level in brackets whose instance starts again at 5 through a w:startOverride alone
    ((v), (vi)); a decimal zero level (01, 02); a two-level numbering whose second level
    reads "%1.%2." (1.1., 1.2., 2.1.); and, as the document's last list, three decimal
    items (1. 2. 3.)."""
    def lvl(ilvl, fmt, text, left=720, start=1):
        return ('<w:lvl w:ilvl="%d"><w:start w:val="%d"/><w:numFmt w:val="%s"/><w:lvlText w:val="%s"/>'
                '<w:lvlJc w:val="left"/><w:pPr><w:ind w:left="%d" w:hanging="360"/></w:pPr></w:lvl>'
                % (ilvl, start, fmt, text, left))
    numbering = ('<w:numbering %s>'
                 '<w:abstractNum w:abstractNumId="1">%s</w:abstractNum>'
                 '<w:abstractNum w:abstractNumId="2">%s</w:abstractNum>'
                 '<w:abstractNum w:abstractNumId="3">%s</w:abstractNum>'
                 '<w:abstractNum w:abstractNumId="4">%s%s</w:abstractNum>'
                 '<w:abstractNum w:abstractNumId="5">%s</w:abstractNum>'
                 '<w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num>'
                 '<w:num w:numId="2"><w:abstractNumId w:val="2"/><w:lvlOverride w:ilvl="0"><w:startOverride '
                 'w:val="5"/></w:lvlOverride></w:num>'
                 '<w:num w:numId="3"><w:abstractNumId w:val="3"/></w:num>'
                 '<w:num w:numId="4"><w:abstractNumId w:val="4"/></w:num>'
                 '<w:num w:numId="5"><w:abstractNumId w:val="5"/></w:num></w:numbering>'
                 % (WNS, lvl(0, "ordinal", "%1"), lvl(0, "lowerRoman", "(%1)"), lvl(0, "decimalZero", "%1."),
                    lvl(0, "decimal", "%1."), lvl(1, "decimal", "%1.%2.", 1080), lvl(0, "decimal", "%1.")))

    def item(num, text, level=0):
        return para(text, '<w:pPr><w:numPr><w:ilvl w:val="%d"/><w:numId w:val="%d"/></w:numPr></w:pPr>'
                    % (level, num))
    body = para("Ordinal:") + "".join(item(1, "Ordinal %s" % w) for w in ("one", "two", "three", "four"))
    body += para("Started again at five:") + item(2, "Roman five") + item(2, "Roman six")
    body += para("Zero padded:") + item(3, "Zero one") + item(3, "Zero two")
    body += para("Two levels:") + item(4, "Outer one") + item(4, "Inner one", 1) + item(4, "Inner two", 1)
    body += item(4, "Outer two") + item(4, "Inner three", 1)
    body += para("The last list:") + item(5, "Last one") + item(5, "Last two") + item(5, "Last three") + LETTER
    return peer_parts([("word/document.xml", document(body)), ("word/styles.xml", SANS_STYLES % ""),
                       ("word/numbering.xml", numbering)],
                      rels=[("rId1", "styles", "styles.xml"), ("rId2", "numbering", "numbering.xml")],
                      overrides=[("word/styles.xml", WML + "styles+xml"), ("word/numbering.xml", WML + "numbering+xml")])


FIXTURES["list-label-counts.docx"] = list_label_counts


def footnote_separator():
    """One page whose text calls two footnotes: Word draws its separator (the separator
    note's w:separator, a short rule) between the text and the notes."""
    ref = '<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteReference w:id="%d"/></w:r>'
    body = ("<w:p><w:r><w:t xml:space=\"preserve\">Body text calls a note</w:t></w:r>%s<w:r><w:t xml:space=\"preserve\">"
            " and another</w:t></w:r>%s<w:r><w:t>.</w:t></w:r></w:p>" % (ref % 1, ref % 2)) + LETTER
    notes = ('<w:footnote w:type="separator" w:id="-1"><w:p><w:pPr><w:spacing w:after="0" w:line="240" '
             'w:lineRule="auto"/></w:pPr><w:r><w:separator/></w:r></w:p></w:footnote><w:footnote '
             'w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>')
    for nid, word in ((1, "First"), (2, "Second")):
        notes += ('<w:footnote w:id="%d"><w:p><w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteRef/>'
                  '</w:r><w:r><w:t xml:space="preserve"> %s footnote text.</w:t></w:r></w:p></w:footnote>' % (nid, word))
    footnotes = '<?xml version="1.0" encoding="UTF-8"?><w:footnotes %s>%s</w:footnotes>' % (WNS, notes)
    settings = ('<?xml version="1.0" encoding="UTF-8"?><w:settings %s><w:footnotePr><w:footnote w:id="-1"/>'
                '<w:footnote w:id="0"/></w:footnotePr></w:settings>' % WNS)
    return peer_parts([("word/document.xml", document(body)), ("word/styles.xml", SANS_STYLES % ""),
                       ("word/footnotes.xml", footnotes), ("word/settings.xml", settings)],
                      rels=[("rId1", "styles", "styles.xml"), ("rId2", "footnotes", "footnotes.xml"),
                            ("rId3", "settings", "settings.xml")],
                      overrides=[("word/styles.xml", WML + "styles+xml"), ("word/footnotes.xml", WML + "footnotes+xml"),
                                 ("word/settings.xml", WML + "settings+xml")])


FIXTURES["footnote-separator.docx"] = footnote_separator


def checkboxes_and_frame():
    """Legacy form check boxes unchecked and checked by their default (w:default 1, no
    w:checked) and by w:checked, a content-control check box checked, then a framed
    paragraph that the text wraps around (w:framePr wrap around, anchored to the text,
    no width) followed by a label and a table, as document_checkboxes.docx has them."""
    def box(state):
        return ('<w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val="Check"/><w:enabled/><w:checkBox>'
                '<w:sizeAuto/>%s</w:checkBox></w:ffData></w:fldChar></w:r><w:r><w:instrText xml:space="preserve"> '
                'FORMCHECKBOX </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:fldChar '
                'w:fldCharType="end"/></w:r>' % state)
    text = lambda t: '<w:r><w:t xml:space="preserve">%s</w:t></w:r>' % t  # noqa: E731
    body = "<w:p>%s%s%s%s%s%s</w:p>" % (text("Unchecked "), box('<w:default w:val="0"/>'), text(" by default "),
                                         box('<w:default w:val="1"/>'), text(" and checked "),
                                         box('<w:default w:val="0"/><w:checked/>'))
    body += ('<w:p><w:r><w:t xml:space="preserve">Control </w:t></w:r><w:sdt><w:sdtPr><w14:checkbox><w14:checked '
             'w14:val="1"/></w14:checkbox></w:sdtPr><w:sdtContent><w:r><w:t>\u2612</w:t></w:r></w:sdtContent></w:sdt></w:p>')
    frame = ('<w:pPr><w:framePr w:hSpace="180" w:wrap="around" w:vAnchor="text" w:hAnchor="text" w:y="1"/><w:pBdr>'
             '%s</w:pBdr></w:pPr>' % "".join('<w:%s w:val="single" w:sz="6" w:space="1" w:color="auto"/>' % s
                                            for s in ("top", "left", "bottom", "right")))
    body += para("Framed words inside a box", frame) + para("Label after the frame")
    body += ('<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders>%s</w:tblBorders></w:tblPr><w:tblGrid>'
             '<w:gridCol w:w="4000"/><w:gridCol w:w="4000"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w="4000" '
             'w:type="dxa"/></w:tcPr>%s</w:tc><w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr>%s</w:tc>'
             '</w:tr></w:tbl>' % ("".join('<w:%s w:val="single" w:sz="4" w:color="000000"/>' % s for s in
                                         ("top", "left", "bottom", "right", "insideH", "insideV")),
                                  para("Cell one"), para("Cell two")))
    body += para("After the table.") + LETTER
    return peer_parts([("word/document.xml", document(body)), ("word/styles.xml", SANS_STYLES % "")],
                      rels=[("rId1", "styles", "styles.xml")], overrides=[("word/styles.xml", WML + "styles+xml")])


FIXTURES["checkboxes-and-frame.docx"] = checkboxes_and_frame


def math_elements():
    """Office Math that reads as written: a square root of y, a cube root of z, a sum
    from k=1 to n of k, an integral with scripts, a bracketed pair (a|b) and an accent
    over x, each an equation of its own paragraph."""
    def r(t):
        return "<m:r><m:t>%s</m:t></m:r>" % t
    eqs = [
        "<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg/><m:e>%s</m:e></m:rad>" % r("y"),
        "<m:rad><m:deg>%s</m:deg><m:e>%s</m:e></m:rad>" % (r("3"), r("z")),
        "<m:nary><m:naryPr><m:chr m:val=\"\u2211\"/><m:limLoc m:val=\"undOvr\"/></m:naryPr><m:sub>%s</m:sub>"
        "<m:sup>%s</m:sup><m:e>%s</m:e></m:nary>" % (r("k=1"), r("n"), r("k")),
        "<m:nary><m:naryPr><m:limLoc m:val=\"subSup\"/></m:naryPr><m:sub>%s</m:sub><m:sup>%s</m:sup><m:e>%s</m:e>"
        "</m:nary>" % (r("0"), r("1"), r("f")),
        "<m:d><m:dPr><m:begChr m:val=\"[\"/><m:endChr m:val=\"]\"/></m:dPr><m:e>%s</m:e><m:e>%s</m:e></m:d>"
        % (r("a"), r("b")),
        "<m:acc><m:accPr><m:chr m:val=\"\u0303\"/></m:accPr><m:e>%s</m:e></m:acc>" % r("x"),
    ]
    ns = 'xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"'
    body = "".join('<w:p><w:r><w:t xml:space="preserve">Equation %d: </w:t></w:r><m:oMath>%s</m:oMath></w:p>'
                   % (i + 1, e) for i, e in enumerate(eqs)) + LETTER
    doc = document(body).replace("<w:document ", "<w:document %s " % ns, 1)
    return peer_parts([("word/document.xml", doc), ("word/styles.xml", SANS_STYLES % "")],
                      rels=[("rId1", "styles", "styles.xml")], overrides=[("word/styles.xml", WML + "styles+xml")])


FIXTURES["math-elements.docx"] = math_elements


def alt_chunks():
    """Alternative-format chunks Word converts in place: an HTML part, an RTF part, a text
    part and a whole document (itself holding an HTML chunk), between paragraphs of the
    main document; and a chunk whose relationship points outside the package."""
    html = ('<html><head><style>p {color: red}</style><title>Chunk</title></head><body><p>Chunk of '
            '<b>HTML</b> text.</p></body></html>')
    rtf = r"{\rtf1\ansi\deff0{\fonttbl{\f0 Times New Roman;}}\f0\fs24 Chunk of RTF text.\par}"
    text = "Chunk of plain text."
    inner_html = "<html><body><p>Chunk inside the inner document.</p></body></html>"
    inner = peer_parts([("word/document.xml", document(para("Inner document paragraph.") +
                                                        '<w:altChunk r:id="rIdH"/>' + LETTER)),
                        ("word/inner.htm", inner_html)],
                       rels=[("rIdH", "aFChunk", "inner.htm")], defaults=[("htm", "text/html")])
    body = (para("Before the chunks.") + '<w:altChunk r:id="rId10"/>' + para("Between HTML and RTF.")
            + '<w:altChunk r:id="rId11"/>' + para("Between RTF and text.") + '<w:altChunk r:id="rId12"/>'
            + para("Between text and the document.") + '<w:altChunk r:id="rId13"/>'
            + '<w:altChunk r:id="rId14"/>' + para("After the chunks.") + LETTER)
    return peer_parts([("word/document.xml", document(body)), ("word/styles.xml", SANS_STYLES % ""),
                       ("word/chunk1.htm", html), ("word/chunk2.rtf", rtf), ("word/chunk3.txt", text),
                       ("word/chunk4.docx", inner)],
                      rels=[("rId1", "styles", "styles.xml"), ("rId10", "aFChunk", "chunk1.htm"),
                            ("rId11", "aFChunk", "chunk2.rtf"), ("rId12", "aFChunk", "chunk3.txt"),
                            ("rId13", "aFChunk", "chunk4.docx"),
                            ("rId14", "aFChunk", "http://example.invalid/chunk.htm", True)],
                      overrides=[("word/styles.xml", WML + "styles+xml")],
                      defaults=[("htm", "text/html"), ("rtf", "application/rtf"), ("txt", "text/plain"),
                                ("docx", WML + "document.main+xml")])


FIXTURES["alt-chunks.docx"] = alt_chunks


def main():
    os.makedirs(OUT, exist_ok=True)
    shutil.rmtree(FUZZ, ignore_errors=True)
    os.makedirs(FUZZ)
    for name, make in FIXTURES.items():
        data = make()
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        with open(os.path.join(FUZZ, name[:-5]), "wb") as f:
            f.write(data)
    shutil.rmtree(PROPS_FUZZ, ignore_errors=True)
    os.makedirs(PROPS_FUZZ)
    for kind, containers in (("run", RUN_PROPS), ("para", PARA_PROPS), ("cell", CELL_PROPS), ("table", TABLE_PROPS)):
        for i, xml in enumerate(containers):
            with open(os.path.join(PROPS_FUZZ, "%s-%d.xml" % (kind, i)), "w", encoding="utf-8") as f:
                f.write(xml)
    with open(os.path.join(FUZZ, "paragraphs-and-breaks-stored"), "wb") as f:
        f.write(paragraphs_and_breaks(stored=True))
    with open(os.path.join(FUZZ, "picture-crops-past-whole"), "wb") as f:
        f.write(picture_crops_past_whole())
    with open(os.path.join(FUZZ, "anchors-every-relative-from"), "wb") as f:
        f.write(anchors_every_relative_from())
    with open(os.path.join(FUZZ, "canvases-nested"), "wb") as f:
        f.write(canvases_nested())
    for name, make in (("band-story", band_story), ("band-story-stored", lambda: band_story(stored=True)),
                       ("hoist-deep", hoist_deep)):
        with open(os.path.join(FUZZ, name), "wb") as f:
            f.write(make())
    with open(os.path.join(FUZZ, "styles-and-sections"), "wb") as f:
        f.write(styles_and_sections())
    with open(os.path.join(FUZZ, "styles-and-sections-stored"), "wb") as f:
        f.write(styles_and_sections(stored=True))
    with open(os.path.join(FUZZ, "bands-many-copies"), "wb") as f:
        f.write(bands_many_copies())
    for name, make in (("fields-nested", fields_nested), ("fields-unclosed", fields_unclosed),
                       ("revisions-crossing", revisions_crossing)):
        with open(os.path.join(FUZZ, name), "wb") as f:
            f.write(make())
    for i, data in enumerate(revisions_deep()):
        with open(os.path.join(FUZZ, "revisions-deep-%d" % i), "wb") as f:
            f.write(data)
    with open(os.path.join(FUZZ, "numbering-lists"), "wb") as f:
        f.write(numbering_lists())
    with open(os.path.join(FUZZ, "numbering-lists-stored"), "wb") as f:
        f.write(numbering_lists(stored=True))
    with open(os.path.join(FUZZ, "tabs-borders-frames"), "wb") as f:
        f.write(tabs_borders_frames())
    with open(os.path.join(FUZZ, "tabs-borders-frames-stored"), "wb") as f:
        f.write(tabs_borders_frames(stored=True))
    with open(os.path.join(FUZZ, "list-labels"), "wb") as f:
        f.write(list_labels())
    with open(os.path.join(FUZZ, "list-labels-stored"), "wb") as f:
        f.write(list_labels(stored=True))
    with open(os.path.join(FUZZ, "tables"), "wb") as f:
        f.write(tables())
    with open(os.path.join(FUZZ, "tables-stored"), "wb") as f:
        f.write(tables(stored=True))
    for name, make in (("fonts-bad-keys", lambda: embedded_font(seed=True)), ("math-deep", math_deep),
                       ("comments-crossing", comments_crossing), ("chunks-and-controls", chunks_and_controls)):
        with open(os.path.join(FUZZ, name), "wb") as f:
            f.write(make())
    with open(os.path.join(FUZZ, "shapes-extreme"), "wb") as f:
        f.write(shapes_extreme())
    with open(os.path.join(FUZZ, "shapes-extreme-stored"), "wb") as f:
        f.write(shapes_extreme(stored=True))
    with open(os.path.join(FUZZ, "vml-shapes-stored"), "wb") as f:
        f.write(vml_shapes(stored=True))
    # A compound file that holds no encrypted package.
    with open(os.path.join(FUZZ, "compound-not-encrypted"), "wb") as f:
        f.write(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\0" * 504)


if __name__ == "__main__":
    main()
