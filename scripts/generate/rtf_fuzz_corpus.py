#!/usr/bin/env python3
"""Writes the seeds of the RTF reader's fuzz corpus (tests/data/fuzz/rtf): groups nested
past the reader's bound, numbers past 32 bits, \\bin data cut by the end of the input,
\\u without a number and with fallbacks of every kind, \\htmlrtf regions, \\htmltag
content that tries scripts, handlers, styles and outside images, table words in and out
of rows, font and colour tables past their limits and in odd shapes, many sections of
changing pages, list tables and overrides in odd shapes, style sheets that nest, repeat
or run past their limit, paragraph borders, \\ilvl out of range, fields nested and
holding markup, tables of many rows and cells, and the hand-written fixtures of tests/data/office/rtf. Rerun after changing
it; the outputs are committed.
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "rtf")
FIXTURES = os.path.join(ROOT, "tests", "data", "office", "rtf")

SEEDS = {
    # Even lengths read as HTML, odd ones in text mode: the seeds come in both.
    "deep-nesting": b"{\\rtf1 a" + b"{" * 5000 + b"\\b deep" + b"}" * 5000 + b"z}",
    "deep-unclosed": b"{\\rtf1" + b"{\\i " * 3000 + b"x{\\*\\unknown y}",
    "deep-starred": b"{\\rtf1" + b"{\\*\\htmltag " * 2000 + b"<script>x</script>" + b"}" * 2000 + b"}",
    "huge-numbers": b"{\\rtf1\\uc99999999999999999999 \\u99999999999999999999?\\fs-99999999999999999999 "
                    b"\\cellx99999999999999999999 \\ansicpg-99999999999 \\'e9}",
    "cut-bin": b"{\\rtf1 a\\bin999999 bc",
    "cut-bin-brace": b"{\\rtf1 a\\bin999999 bc}\r\n\x00",
    "bin-not-binary": b"{\\rtf1\\bin3 abcdef\\bin-5 x\\bin0 y}",
    "unicode-no-param": b"{\\rtf1\\u \\u-\\u- x\\uc2\\u233\\'e9\\par\\uc1\\u233{x}\\u233",
    "unicode-fallbacks": b"{\\rtf1\\uc3\\u233\\'e9\\'\\u234\\\\\\u235\\{}",
    "htmlrtf": b"{\\rtf1\\htmlrtf{\\bin2 }}\\htmlrtf0 a\\htmlrtf \\htmlrtf1 b",
    "htmltag": b"{\\rtf1{\\*\\htmltag <p onclick=x style=\"background:url(http://x)\">}"
               b"{\\*\\htmltag <script>}{\\*\\htmltag alert(1)}{\\*\\htmltag </script>}"
               b"{\\*\\htmltag <img src=http://x/y.gif><img src=\"data:image/png;base64,AA\">}"
               b"{\\*\\htmltag <a href=\"jav&#x61;script:x\">l</a><iframe src=y>}{\\*\\htmltag </p>}}",
    "htmltag-cut": b"{\\rtf1{\\*\\htmltag <a href=\"java\\'73cript:1\" on\\\nclick=x>}{\\*\\htmltag <st}{\\*\\htmltag yle>}}",
    "table-words": b"{\\rtf1\\cellx100\\row\\intbl\\clcbpat5\\clwWidth-1\\cellx1440\\clvmrg\\cellx2880 a\\cell"
                   b"\\nestcell\\itap3\\nestrow\\row\\row\\intbl}",
    "info": b"{\\rtf1{\\info{\\title T{\\b x}}{\\author}{\\keywords k}}{\\title outside}}",
    "stray-braces": b"}}}{\\rtf1 a}}}{{{",
    "nul-and-controls": b"{\\rtf1 a\x00b\\\x00\\\r\\\n\\~\\-\\_\\:\\|\\*x}",
    # Past the tables' limits: the entries after them are dropped.
    "huge-color-table": b"{\\rtf1{\\colortbl;" + b"\\red9;" * 70000 + b"}\\cf69999 a\\cf65535 b"
                        b"\\highlight70000 c\\brdrcf65535\\cbpat65535 d}",
    "huge-font-table": b"{\\rtf1\\deff32999{\\fonttbl" + b"".join(b"{\\f%d F;}" % i for i in range(33000))
                       + b"}\\f32767 a\\f32999 b}",
    "odd-tables": b"{\\rtf1{\\fonttbl\\f1\\fcharset204 A;{\\*\\panose x}}{\\fonttbl{\\f2{\\f3 B;}"
                  b"{\\f-5\\fcharset2 Symbol}{\\colortbl{\\red1;}\\blue9\\red300\\green-1;;}\\f1\\'c0\\f-5\\'41\\cf2 x"
                  b"\\f99999999999\\cf-1\\dn\\fs-3\\fi-99999999999\\brdrw99999999999\\lang1049\\'c0}",
    # \page where a paragraph starts, after text, twice, at the top, after a section,
    # in a cell, a header and a note, before a table, at the end; as HTML (even length)
    # and as text.
    "page-breaks": b"{\\rtf1\\page a\\par\\page b\\page\\page c\\page\\par\\pard\\qc\\page{\\*\\bkmkstart x}d\\par"
                   b"\\sect\\page e\\par{\\header h\\page i\\par}{\\footnote\\page n}\\page\\trowd\\cellx900"
                   b"\\intbl\\page f\\cell\\row\\pard\\page g\\par\\page }",
    "page-breaks-text": b"{\\rtf1 a\\par\\page\\page b\\page\\par\\page}",
    "many-sections": b"{\\rtf1\\paperw11906\\paperh16838" + b"".join(
        b"\\sect\\sectd\\sbk%s\\pgwsxn%d\\pghsxn%d\\marglsxn%d\\margtsxn-%d s%d\\par" %
        ([b"page", b"none", b"col", b"even", b"odd"][i % 5], 11906 + (i % 3) * 4932, 16838 - (i % 3) * 4932,
         (i % 7) * 360, (i % 4) * 720, i) for i in range(3000)) + b"{\\header\\sect h}\\intbl\\sect\\cell\\row"
        b"{\\*\\background{\\shp x}}\\background z\\sect}",
    # Headers and footers of every kind in many sections, title pages and facing pages,
    # \\sect and list text inside them, nested ones, and more groups than are kept.
    "headers-many": b"{\\rtf1\\facingp\\titlepg" + b"".join(
        b"{\\%s\\pard{\\listtext x}h%d\\sect{\\header n}\\par}%s t%d\\par" %
        ([b"header", b"headerl", b"headerr", b"headerf", b"footer", b"footerl", b"footerr", b"footerf"][i % 8], i,
         b"\\sect\\sectd\\titlepg\\marglsxn%d\\margrsxn%d" % ((i % 5) * 360, (i % 3) * 360) if i % 4 == 0 else b"", i)
        for i in range(3000)) + b"{\\footer f}" * 17000 + b"\\sect{\\header\\sect}}",
    # Pictures: huge goals and scales, \\bin that lies about its length, hexadecimal text
    # with other characters, shape instances cut short, bare bits, metafiles.
    "pictures": b"{\\rtf1{\\pict\\pngblip\\picwgoal99999999999\\pichgoal-5\\picscalex2147483647"
                b"\\picscaley-2147483648 89504e470d0a1a0a}{\\pict\\bin999999 \x89PNG}{\\pict{\\bin-3 x}zz12}"
                b"{\\*\\shppict{\\*\\shpinst\\shpleft-2147483648\\shptop2147483647\\shpright99999999999"
                b"{\\sp{\\sn fBehindDocument}}{\\sp{\\sn pib}{\\sv{\\pict\\jpegblip ffd8ff}}}{\\sp{\\sn a\\\"b}"
                b"{\\sv url(x)\\\"><script>}}}{\\pict\\dibitmap0 280000000400}}"
                b"{\\object{\\result\\objattph}}{\\pict\\wmetafile8\\picw99999999\\pich-1 d7cdc69a0000}{\\pict\\emfblip 01000000}"
                b"{\\*\\shppict" + b"{\\*\\shpinst{\\sp{\\sn x}{\\sv{\\pict 00}}}" * 300 + b"}"
                b"{\\*\\shppict{\\*\\shpinst{\\sp{\\sn fBehindDocument}{\\sv",
    # Shapes: deep groups and shapes in shape text past the depth bound, quotes and url()
    # in values, shapes in headers, footers and cells, cut instances.
    "shapes": b"{\\rtf1" + b"{\\shpgrp{\\*\\shpinst\\shpwr3\\shpbypage{\\sp{\\sn groupRight}{\\sv 10}}"
              b"{\\sp{\\sn groupBottom}{\\sv 10}}{\\shp{\\*\\shpinst{\\sp{\\sn relRight}{\\sv 5}}"
              b"{\\shptxt g" * 40 + b"}}}}}}" * 40 +
              b"{\\shp{\\*\\shpinst\\shpleft-99999999999\\shptop99999999999\\shpright5\\shpbottom-5"
              b"{\\sp{\\sn left}{\\sv 1px\\\" onclick=\\\"x}}{\\sp{\\sn fLine}{\\sv 1}}{\\sp}{\\sp{\\sn pib}"
              b"{\\sv{\\pict 0102}}}{\\shptxt{\\header{\\shp{\\*\\shpinst{\\shptxt h}}}}t}}}"
              b"{\\footer{\\shp{\\*\\shpinst\\shptop15000\\shpbypage{\\shptxt f}}}}"
              b"\\trowd\\cellx900\\intbl a{\\shp{\\*\\shpinst\\shpwr3{\\shptxt{\\shp{\\*\\shpinst c}}}}}\\cell\\row"
              b"{\\shp{\\*\\shpinst{\\sp{\\sn x}{\\sv",
    # Page backgrounds: fills that are no numbers or too big, pictures, cut groups.
    "background": b"{\\rtf1{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 99999999999}}}}}"
                  b"{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv -16777216}}{\\sp{\\sn pib}"
                  b"{\\sv{\\pict 0102}}}}}{}}a{\\*\\background{}{\\shp}}b{\\*\\background{\\*\\shp{\\sp{\\sn",
    # Fields: instructions nested past the group bound, cut short, and SYMBOL and
    # HYPERLINK arguments that carry markup or script targets.
    "fields-nested": b"{\\rtf1" + b"{\\field{\\*\\fldinst " * 1500 + b"HYPERLINK \\l x" + b"}{\\fldrslt r}}" * 1500
                     + b"{\\field{\\*\\fldinst = {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}}{\\fldrslt 8}}"
                     + b"{\\field{\\*\\fldinst PAGE}}{\\fldrslt dropped}{\\field{\\*\\fldinst HYPERLINK {\\b x",
    "fields-markup": b"{\\rtf1{\\field{\\*\\fldinst SYMBOL 1;\"><script>x</script> \\\\f \"Symbol\"}{\\fldrslt a}}"
                     b"{\\field{\\*\\fldinst SYMBOL 74 \\\\f \"Wing'dings\\\\\"><b>\"}{\\fldrslt b}}"
                     b"{\\field{\\*\\fldinst SYMBOL 99999999999 \\\\f}}{\\field{\\*\\fldinst SYMBOL 55357}}"
                     b"{\\field{\\*\\fldinst HYPERLINK \"x\\\\\"><script>alert(1)</script>\" \\\\o \"<i>\\\\\"\"}{\\fldrslt c}}"
                     b"{\\field{\\*\\fldinst HYPERLINK \" Java\tScript:alert(1)\"}{\\fldrslt d}}"
                     b"{\\field{\\*\\fldinst HYPERLINK \"data:text/html,<b>\" \\\\l \"\\\\\" onclick=x\"}{\\fldrslt e}}"
                     b"{\\field{\\*\\fldinst HYPERLINK \\\\l \\\\o \\\\t}{\\fldrslt{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}}"
                     b"{\\field{\\*\\fldinst HYPERLINK \"mailto:a@b\"}{\\fldrslt f\\par g}}}",
    # Tables: many rows of merged cells, a row definition past the cell limit, rows
    # aligned, ended by \\lastrow, without \\row or cut short.
    "tables-many": b"{\\rtf1" + b"".join(
        b"\\trowd%s\\cellx1440\\clftsWidth%d\\clwWidth%d\\cellx%d\\intbl a\\cell b\\cell%s\\row" %
        (b"\\clvmrg" if i % 7 else b"", i % 4, (i * 997) % 9000 - 1000, 2880 + (i % 5) * 20, b" c\\cell" if i % 3 == 0 else b"")
        for i in range(2000)) + b"\\trowd" + b"".join(b"\\cellx%d" % (c * 7) for c in range(3000))
        + b"\\intbl w\\cell\\row\\trowd\\trqr\\lastrow\\cellx-5\\cellx0\\intbl r\\cell\\row"
        b"\\trowd\\trqc\\clvmrg\\cellx100\\intbl\\row\\pard x\\par\\trowd\\cellx99999999999\\intbl y",
    "list-tables": b"{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}"
                   b"{\\listlevel\\levelnfcn99999999999{\\levelnumbers;}}\\listid7}{\\list\\listid8}{\\*\\listpicture x}"
                   b"{\\list" + b"{\\listlevel\\levelnfc4}" * 40 + b"\\listid-1}}"
                   b"{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}{\\listoverride\\listid8\\ls2}"
                   b"{\\listoverride\\listid99\\ls3}{\\listoverride\\listid7\\ls1}{\\listoverride{\\lfolevel x}\\ls0}}"
                   b"{\\*\\listtable{\\list{\\listlevel\\levelnfc0}\\listid7}}"
                   b"\\pard\\ls1 a\\par\\pard\\ls1\\ilvl1 b\\par\\pard\\ls2 c\\par\\pard\\ls3 d\\par"
                   b"\\pard\\ls-1\\ilvl3 e\\par{\\*\\pn\\pnlvlblt{\\pntxtb x}}{\\pntext y}f\\par}",
    "list-levels-out-of-range": b"{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23}{\\listlevel\\levelnfc0}\\listid1}}"
                                b"{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}" + b"".join(
        b"\\pard\\ls1\\ilvl%d i%d\\par" % (lvl, i) for i, lvl in enumerate(
            [0, 8, -5, 99999999999, 3, 0, 2, 7, -99999999999, 1, 9, 0] * 50)) + b"}",
    "list-tables-cut": b"{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext",
    "style-sheets": b"{\\rtf1{\\stylesheet{\\ql Normal;}{\\s1\\qc\\b\\sl-300\\slmult0\\brdrb\\brdrdot\\snext0 H;}"
                    b"{\\s1\\qr Again;}{\\*\\cs2\\i E;}{\\*\\ts3\\tsrowd T;}{\\s4\\stylesheet{\\s5 x;}\\par\\pntext"
                    b"\\listtable\\fonttbl\\info\\pn\\htmltag\\intbl\\cell\\row\\sect\\line\\tab y;}{\\s6{\\*\\x}"
                    b"\\sl99999999999\\slmult1 z;}}\\pard\\s1 a\\par\\s4 b\\par\\s6 c\\par\\s99 d\\cs2 e\\par}",
    "style-sheet-nested": b"{\\rtf1" + b"{\\stylesheet{\\s1\\stylesheet" * 3000 + b"x;}" + b"}" * 6000 + b"}",
    "style-sheet-huge": b"{\\rtf1{\\stylesheet" + b"".join(b"{\\s%d\\li%d S;}" % (i, i) for i in range(33000))
                        + b"}\\s32767 a\\par\\s32999 b}",
    "style-sheet-cut": b"{\\rtf1{\\stylesheet{\\s1\\qc A;}{\\s2",
    "paragraph-words": b"{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\deff0\\tx720\\tx720\\tx-99999999999"
                       b"\\li99999999999\\sb-5\\sa\\qc\\qj\\page\\sl-240\\slmult0 a\\sl480\\slmult1\\fs99999 b"
                       b"\\sl300\\slmult0\\fs-4 c\\up\\up-99999999999\\super\\super\\sub\\nosupersub\\nosupersub"
                       b"\\strike\\strike0\\ul\\ulnone\\line\\tab\\plain\\pard d\\par}",
    "borders": b"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\pard\\brdrt\\brdrs\\brdrr\\brdrdot\\brdrb\\brdrdash"
               b"\\brdrl\\brdrdb\\brdrw99999999999\\brdrcf1 a\\par b\\par\\pard c\\par\\pard\\brdrb\\brdrs d\\par"
               b"\\intbl e\\cell\\row\\pard\\brdrb\\brdrs\\brdrnone f\\par{\\header\\pard\\brdrt\\brdrs h\\par}"
               b"\\pard\\brdrl\\brdrs g}",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    for name in sorted(os.listdir(FIXTURES)):
        if name.endswith(".rtf"):
            with open(os.path.join(FIXTURES, name), "rb") as f:
                data = f.read()
            with open(os.path.join(OUT, "fixture-" + name[:-4]), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
