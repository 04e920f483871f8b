#!/usr/bin/env python3
"""Writes the seeds of the RTF reader's fuzz corpus (tests/data/fuzz/rtf): groups nested
past the reader's bound, numbers past 32 bits, \\bin data cut by the end of the input,
\\u without a number and with fallbacks of every kind, \\htmlrtf regions, \\htmltag
content that tries scripts, handlers, styles and outside images, table words in and out
of rows, font and colour tables past their limits and in odd shapes, many sections of
changing pages, and the hand-written fixtures of tests/data/office/rtf. Rerun after changing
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
    "many-sections": b"{\\rtf1\\paperw11906\\paperh16838" + b"".join(
        b"\\sect\\sectd\\sbk%s\\pgwsxn%d\\pghsxn%d\\marglsxn%d\\margtsxn-%d s%d\\par" %
        ([b"page", b"none", b"col", b"even", b"odd"][i % 5], 11906 + (i % 3) * 4932, 16838 - (i % 3) * 4932,
         (i % 7) * 360, (i % 4) * 720, i) for i in range(3000)) + b"{\\header\\sect h}\\intbl\\sect\\cell\\row"
        b"{\\*\\background{\\shp x}}\\background z\\sect}",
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
