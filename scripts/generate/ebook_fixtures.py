#!/usr/bin/env python3
"""Writes the EPUB and FictionBook fixture books into tests/data/office/ebook (or the
folder given): EPUB 2 and 3 books with an embedded font and pictures in another folder,
percent-encoded and wrongly cased names, encryption over a font and over a chapter, an
empty spine, missing documents, a name tie, outside references, an entry that inflates
past the ratio limit, and FictionBook books in UTF-8 and windows-1251 with a cover and
notes. Every byte is fixed (zip times included), so the output is the same each run. With
--epubcheck the well-formed books are checked by epubcheck."""
import base64
import os
import struct
import sys
import zipfile
import zlib

ARGS = [a for a in sys.argv[1:] if not a.startswith("--")]
OUT = ARGS[0] if ARGS else os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data",
                                                         "office", "ebook")
STAMP = (2020, 1, 1, 0, 0, 0)


def png(width, height, rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


RED = png(4, 4, (255, 0, 0))
BLUE = png(4, 4, (0, 0, 255))


def font_bytes():
    # The repository's smallest real font: a few glyphs, under a kilobyte.
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "fonts",
                           "TessivoGlyphInk.ttf"), "rb") as f:
        return f.read()


def write_epub(name, entries, mimetype=True):
    with zipfile.ZipFile(os.path.join(OUT, name), "w") as z:
        if mimetype:
            z.writestr(zipfile.ZipInfo("mimetype", STAMP), "application/epub+zip", zipfile.ZIP_STORED)
        for entry, data in entries:
            info = zipfile.ZipInfo(entry, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data.encode("utf-8") if isinstance(data, str) else data)


def container(path="OEBPS/content.opf"):
    return ("META-INF/container.xml",
            '<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">'
            '<rootfiles><rootfile full-path="%s" media-type="application/oebps-package+xml"/></rootfiles>'
            '</container>' % path)


def opf(items, spine, version="2.0", title="Fixture"):
    manifest = "".join('<item id="%s" href="%s" media-type="%s"%s/>' % (i + ("",))[:4] for i in items)
    refs = "".join('<itemref idref="%s"/>' % s for s in spine)
    nav = ' toc="ncx"' if version == "2.0" and any(i[0] == "ncx" for i in items) else ""
    return ('<?xml version="1.0" encoding="UTF-8"?><package xmlns="http://www.idpf.org/2007/opf" version="%s" '
            'unique-identifier="id"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:identifier id="id">'
            'urn:uuid:00000000-0000-0000-0000-000000000115</dc:identifier><dc:title>%s</dc:title><dc:language>en'
            '</dc:language><dc:creator>Ann Author</dc:creator>%s</metadata><manifest>%s</manifest><spine%s>%s</spine>'
            '</package>' % (version, title, MODIFIED if version == "3.0" else "", manifest, nav, refs))


MODIFIED = '<meta property="dcterms:modified">2020-01-01T00:00:00Z</meta>'


def ncx(points):
    nav = "".join('<navPoint id="p%d" playOrder="%d"><navLabel><text>%s</text></navLabel><content src="%s"/>'
                  '</navPoint>' % (n + 1, n + 1, label, src) for n, (label, src) in enumerate(points))
    return ('<?xml version="1.0" encoding="UTF-8"?><ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1">'
            '<head><meta name="dtb:uid" content="urn:uuid:00000000-0000-0000-0000-000000000115"/></head><docTitle>'
            '<text>Fixture</text></docTitle><navMap>%s</navMap></ncx>' % nav)


NCX_ITEM = ("ncx", "toc.ncx", "application/x-dtbncx+xml")


def xhtml(body, title="Chapter"):
    return ('<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head><title>%s'
            '</title><link rel="stylesheet" type="text/css" href="../Styles/book.css"/></head><body>%s</body></html>'
            % (title, body))


CSS = ('@font-face {font-family: "Fixture Sans"; src: url(../Fonts/fixture.ttf)}\n'
       'body {font-family: "Fixture Sans", serif}\nh1 {color: #036}\n')


def books():
    chapter1 = xhtml('<h1>Chapter one</h1><p>The red square follows.</p><p><img src="../Images/red.png" alt="red"/>'
                     '</p><p>End of the first chapter.</p>')
    # Named "ch 1.xhtml" in the package, "ch%201.xhtml" in the manifest; the picture is
    # named "Blue.PNG" in a folder of another case.
    chapter2 = xhtml('<h1>Chapter two</h1><p>A blue square, its name in another case:</p><p><img src="../images/blue.png" alt="blue"/>'
                     '</p><p>Second chapter ends.</p>')
    items = [("ch1", "Text/ch1.xhtml", "application/xhtml+xml"), ("ch2", "Text/ch%201.xhtml", "application/xhtml+xml"),
             ("css", "Styles/book.css", "text/css"), ("font", "Fonts/fixture.ttf", "application/x-font-ttf"),
             ("red", "Images/red.png", "image/png"), ("blue", "images/blue.png", "image/png")]
    common = [("OEBPS/Text/ch1.xhtml", chapter1), ("OEBPS/Text/ch 1.xhtml", chapter2),
              ("OEBPS/Styles/book.css", CSS), ("OEBPS/Fonts/fixture.ttf", font_bytes()),
              ("OEBPS/Images/red.png", RED), ("OEBPS/Images/Blue.PNG", BLUE)]
    # The picture's name in another case is the one fault this book carries on purpose.
    write_epub("epub2.epub", [container(), ("OEBPS/content.opf", opf(items + [NCX_ITEM], ["ch1", "ch2"])),
                              ("OEBPS/toc.ncx", ncx([("One", "Text/ch1.xhtml"), ("Two", "Text/ch%201.xhtml")]))] +
               common)
    nav = ('<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml" '
           'xmlns:epub="http://www.idpf.org/2007/ops"><head><title>Contents</title></head><body><nav epub:type="toc">'
           '<ol><li><a href="Text/ch1.xhtml">One</a></li></ol></nav></body></html>')
    write_epub("epub3.epub", [container(), ("OEBPS/content.opf",
                                           opf(items[:1] + items[2:5] + [("nav", "nav.xhtml", "application/xhtml+xml", ' properties="nav"')],
                                               ["ch1"], version="3.0")), ("OEBPS/nav.xhtml", nav)] + common[:1] +
               common[2:5])
    # Without faults: the EPUB 2 book epubcheck passes.
    write_epub("clean-epub2.epub", [container(), ("OEBPS/content.opf", opf(items[:1] + items[2:5] + [NCX_ITEM], ["ch1"])),
                                    ("OEBPS/toc.ncx", ncx([("One", "Text/ch1.xhtml")]))] + common[:1] + common[2:5])
    # No container.xml: the package document is found at its usual place, in any case.
    write_epub("no-container.epub", [("oebps/Content.OPF", opf(items[:1], ["ch1"]))] + common[:1])
    enc_font = ('<encryption xmlns="urn:oasis:names:tc:opendocument:xmlns:container" '
                'xmlns:enc="http://www.w3.org/2001/04/xmlenc#"><enc:EncryptedData><enc:EncryptionMethod '
                'Algorithm="http://www.idpf.org/2008/embedding"/><enc:CipherData><enc:CipherReference '
                'URI="OEBPS/Fonts/fixture.ttf"/></enc:CipherData></enc:EncryptedData></encryption>')
    write_epub("encrypted-font.epub", [container(), ("META-INF/encryption.xml", enc_font),
                                       ("OEBPS/content.opf", opf(items, ["ch1", "ch2"]))] + common)
    enc_chapter = ('<encryption xmlns="urn:oasis:names:tc:opendocument:xmlns:container" '
                   'xmlns:enc="http://www.w3.org/2001/04/xmlenc#"><enc:EncryptedData><enc:EncryptionMethod '
                   'Algorithm="http://www.w3.org/2001/04/xmlenc#aes128-cbc"/><KeyInfo '
                   'xmlns="http://www.w3.org/2000/09/xmldsig#"><resource xmlns="http://ns.adobe.com/adept">x'
                   '</resource></KeyInfo><enc:CipherData><enc:CipherReference URI="OEBPS/Text/ch%201.xhtml"/>'
                   '</enc:CipherData></enc:EncryptedData></encryption>')
    write_epub("encrypted-chapter.epub", [container(), ("META-INF/encryption.xml", enc_chapter),
                                          ("OEBPS/content.opf", opf(items, ["ch1", "ch2"]))] + common)
    # The same without Adobe's namespace.
    write_epub("encrypted-chapter-plain.epub",
               [container(), ("META-INF/encryption.xml", enc_chapter.replace("http://ns.adobe.com/adept", "urn:x")),
                ("OEBPS/content.opf", opf(items, ["ch1", "ch2"]))] + common)
    write_epub("empty-spine.epub", [container(), ("OEBPS/content.opf", opf(items[:1], []))] + common[:1])
    missing = [("a", "Text/a.xhtml", "application/xhtml+xml"), ("b", "Text/b.xhtml", "application/xhtml+xml"),
               ("c", "Text/c.xhtml", "application/xhtml+xml")]
    write_epub("missing-documents.epub", [container(), ("OEBPS/content.opf", opf(missing, ["a", "b", "c"]))])
    write_epub("no-opf.epub", [container(), ("OEBPS/other.xml", "<x/>")])
    tie = [("x", "c/x.xhtml", "application/xhtml+xml")]
    write_epub("tie.epub", [container(), ("OEBPS/content.opf", opf(tie, ["x"])),
                            ("OEBPS/a/x.xhtml", xhtml("<p>from a</p>")), ("OEBPS/b/x.xhtml", xhtml("<p>from b</p>"))])
    write_epub("untrusted.epub", [container(), ("OEBPS/content.opf", opf(items[:1], ["ch1"])),
                                  ("OEBPS/Text/ch1.xhtml",
                                   xhtml('<p>outside</p><img src="http://127.0.0.1:9/x.png"/>'
                                         '<img src="file:///etc/hostname"/><img src="../../../etc/passwd"/>'
                                         '<img src="//127.0.0.1:9/y.png"/>'))])
    # A chapter that would run script in a browser: script elements, event handlers and
    # script, data and file links, beside links that stay.
    write_epub("scripted.epub", [container(), ("OEBPS/content.opf", opf(items[:1], ["ch1"])),
                                 ("OEBPS/Text/ch1.xhtml",
                                  xhtml('<p onclick="alert(1)">scripted<script>alert(2)</script></p>'
                                        '<a href="javascript:alert(3)">js</a><a href=" JaVa&#x9;Script:alert(4)">tab</a>'
                                        '<a href="vbscript:msgbox(5)">vb</a><a href="data:text/html,&lt;b&gt;">data</a>'
                                        '<a href="file:///etc/passwd">file</a><a href="http://example.com/">web</a>'
                                        '<a href="mailto:a@example.com">mail</a><a href="#top">anchor</a>'
                                        '<a href="ch2.xhtml#x">chapter</a>'
                                        '<img src="data:image/png;base64,iVBORw0KGgo=" onerror="alert(6)"/>'
                                        '<iframe srcdoc="&lt;script&gt;alert(7)&lt;/script&gt;"></iframe>'))])
    write_epub("nested-opf.epub", [container("a/b/content.opf"), ("a/b/content.opf", opf(items[:1], ["ch1"])),
                                   ("a/b/Text/ch1.xhtml", chapter1)])
    # 8 MiB of zeros deflate to a few kilobytes: far past the ratio limit.
    write_epub("inflate-bomb.epub", [container(), ("OEBPS/content.opf", opf(items[:1], ["ch1"])),
                                     ("OEBPS/Text/ch1.xhtml", b"<p>" + b"\0" * (8 << 20))])


def fb2(encoding, title, text):
    cover = base64.b64encode(RED).decode("ascii")
    note = base64.b64encode(BLUE).decode("ascii")
    decl = '<?xml version="1.0" encoding="%s"?>\n' % encoding if encoding else ""
    return (decl + '<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" '
            'xmlns:l="http://www.w3.org/1999/xlink"><description><title-info><genre>prose</genre><author>'
            '<first-name>Ann</first-name><last-name>Author</last-name></author><book-title>%s</book-title>'
            '<coverpage><image l:href="#cover.png"/></coverpage><lang>en</lang></title-info></description>'
            '<body><title><p>%s</p></title><section><title><p>One</p></title><p>%s<a l:href="#n1" type="note">1</a>'
            '</p><empty-line/><p>It <emphasis>ends</emphasis> with a <strong>picture</strong>.</p>'
            '<image l:href="#note.png"/><poem><stanza><v>A line of verse</v></stanza></poem><cite><p>Quoted.</p>'
            '<text-author>Someone</text-author></cite></section></body><body name="notes"><section id="n1"><title>'
            '<p>1</p></title><p>The note.</p></section></body>'
            '<binary id="cover.png" content-type="image/png">%s</binary>'
            '<binary id="note.png" content-type="image/png">%s</binary></FictionBook>\n'
            % (title, title, text, cover, note))


def fictionbooks():
    with open(os.path.join(OUT, "utf8.fb2"), "wb") as f:
        f.write(fb2("UTF-8", "Caf\u00e9 book", "Caf\u00e9 na\u00efve \u041f\u0440\u0438\u0432\u0435\u0442").encode("utf-8"))
    with open(os.path.join(OUT, "no-declaration.fb2"), "wb") as f:
        f.write(fb2(None, "Plain book", "\u00dcber").encode("utf-8"))
    with open(os.path.join(OUT, "cp1251.fb2"), "wb") as f:
        f.write(fb2("windows-1251", "\u041a\u043d\u0438\u0433\u0430",
                    "\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440").encode("cp1251"))


def fuzz_corpora(fuzz):
    """The fuzz seeds (tests/data/fuzz/epub and fb2): the fixtures and damaged forms."""
    for folder, ext in (("epub", ".epub"), ("fb2", ".fb2")):
        os.makedirs(os.path.join(fuzz, folder), exist_ok=True)
        for name in sorted(os.listdir(OUT)):
            if name.endswith(ext):
                with open(os.path.join(OUT, name), "rb") as f, open(os.path.join(fuzz, folder, name), "wb") as g:
                    g.write(f.read())
    with open(os.path.join(OUT, "epub2.epub"), "rb") as f:
        book = f.read()
    seeds = {"epub/cut-half.epub": book[:len(book) // 2],
             "epub/flipped.epub": bytes(x ^ 0x20 if 300 < i < 340 else x for i, x in enumerate(book))}
    with open(os.path.join(OUT, "utf8.fb2"), "rb") as f:
        seeds["fb2/cut.fb2"] = f.read()[:600]
    seeds["fb2/deep.fb2"] = b"<FictionBook><body>" + b"<section>" * 1100 + b"<p>x</p></body></FictionBook>"
    seeds["fb2/active.fb2"] = (b'<FictionBook><body><script>alert(1)</script><p>a<iframe>b</iframe></p><stylesheet>'
                               b'&lt;/style&gt;</stylesheet><image l:href="#"/><image/></body><binary id="">@@@'
                               b'</binary></FictionBook>')
    for name, data in seeds.items():
        with open(os.path.join(fuzz, name), "wb") as f:
            f.write(data)


WELL_FORMED = ("clean-epub2.epub", "epub3.epub")


def epubcheck():
    """Checks the well-formed books with epubcheck, installed here on demand (a Java program:
    too heavy for the test set-up) and removed again when this script installed it."""
    import shutil
    import subprocess
    jar = "/usr/share/java/epubcheck.jar"
    installed = not os.path.exists(jar)
    if installed:
        subprocess.run(["apt-get", "install", "-y", "-q", "epubcheck"], check=True, stdout=subprocess.DEVNULL)
    try:
        java = shutil.which("java") or "java"
        failed = [name for name in WELL_FORMED
                  if subprocess.run([java, "-jar", jar, "-q", os.path.join(OUT, name)]).returncode != 0]
    finally:
        if installed:
            subprocess.run(["apt-get", "purge", "-y", "-q", "--autoremove", "epubcheck"], check=False,
                           stdout=subprocess.DEVNULL)
    if failed:
        sys.exit("epubcheck refused: " + ", ".join(failed))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    books()
    fictionbooks()
    fuzz_corpora(os.path.join(OUT, "..", "..", "fuzz"))
    if "--epubcheck" in sys.argv:
        epubcheck()
    print("\n".join(sorted(os.listdir(OUT))))
