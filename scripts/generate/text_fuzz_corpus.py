#!/usr/bin/env python3
"""Seeds of the fuzz corpora of the Markdown parser (tests/data/fuzz/markdown) and of the
text and CSV readers (tests/data/fuzz/text-readers). Inputs the fuzzers grew are kept
beside them as grown-<hash> files; rerunning this script rewrites only the seeds.

A text-readers input is one byte of options (bit 0: CSV, bit 1: the light form, bits 2 to
4: the piece size, 8 bytes up to 4,096) and the file's bytes (fuzz/TextReadersFuzzEntry.h).
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "fuzz")

MARKDOWN = {
    "setext": "Title\n===\n\nSub\n---\n\n---\n",
    "atx": "# Title #\n## Two\n####### seven\n#no blank\n",
    "lists": "- a\n- b\n  - c\n    - d\n1. one\n2. two\n- [x] done\n- [ ] open\n * star\n+ plus\n",
    "list-kinds": "- a\n1. b\n- c\n\n3. d\n   - e\n\t- f\n",
    "quotes": "> a\n>> b\n> > c\nlazy\n\n> | t |\n",
    "table": "| a | b |\n|:---|---:|\n| 1 | 2 |\n| 3 || 4 |\n|:-:|\n",
    "fences": "```ini\n[s]\nk=v\n```\n~~~\n# not heading\n> q\n~~~\n```\nunclosed",
    "indented": "text\n\n    code <1>\n    more\n\t tab\n  less\n\nafter\n",
    "html": "<div class=\"x\">\n*raw*\n</div>\n\n<http://a.b> <me@x.y> <b>bold</b>\n",
    # Attribute injection and script (readers/md-attr-injection.md among them).
    "attribute-injection": "![b](http://a/p.png \"x\\\" onerror=alert&#40;document.domain&#41; y=\\\"\")\n"
                           "[j](javascript:alert(1)) <img src=x onerror=y> <a href='java&#x9;script:z'>a</a>\n\n"
                           "<div onclick=x>\n<script>\nalert(1)\n</script>\n</div>\n",
    "inline": "*em* **strong** ***both*** _u_ snake_case ~~s~~ H~2~O x^2^ `c` ``d`e`` a\\*b\n",
    "entities": "&copy; AT&T &amp; &#169; &toolongentity; & ;\n",
    "links": "[a](http://x \"t\") ![i](p.png \"alt\") [^1] [open [x] [a\\]b](u)\n",
    "references": "[x]: docs/page.html \"T\"\n[Logo]: <img.png> 'L'\n\n[x] [y][x] [z][] ![Logo] [![logo]](http://h/)\n",
    "breaks": "hard  \nline\\\nend\n",
    "openers": "*" * 300 + "\n" + "[" * 300 + "\n" + "`" * 301 + "\n" + "<" * 300 + "\n" + "~^" * 150 + "\n",
    "paragraph": "word\n" * 400,
    "rules": "***\n___\n* * *\n- - -\n",
    "ordered-dots": "1.5 million\n   . dots\n12.\n",
    "blank-lines": "\n\n   \n\t\n>\n> \n",
    "utf16": "\ufeff# Gr\u00f6\u00dfe\n\n*\u4e2d* \U0001F600\n",
}

TEXT = [
    # (options, bytes)
    (0x00, b"plain ascii text\nsecond line\n"),
    (0x04, "caf\u00e9 \u20ac \U0001F600 na\u00efve\n".encode() * 6),
    (0x08, b"\xef\xbb\xbfmarked " + "\u00fc".encode() * 20),
    (0x0c, b"\xff\xfe" + "\u0416\U0001F600x".encode("utf-16-le") * 12),
    (0x10, b"\xfe\xff" + "\u0416\U0001F600x".encode("utf-16-be") * 12),
    (0x14, b"\xe9t\xe9 \x80 ansi " * 8),
    (0x18, b"a" * 40 + b"\xc3\xa9" + b"\xe2\x82\xac" + b"\xf0\x9f\x98\x80" + b"tail"),
    (0x1c, b"bad \xc3 \xe2\x82 \xf0\x80\x80 \x80\x80\x80\x80 end"),
    (0x02, b"light <form> & text"),
    (0x01, b"a;b;c\n1;2;3\n"),
    (0x05, b'"x ""y""",z\na,,b\na,b,\n,a\n"a"b,c\n'),
    (0x09, b'"a,b\nc",d\n"open,x\ny'),
    (0x0d, b"\xef\xbb\xbf\"marked\",x\r\n\r\n1,2\r\n"),
    (0x11, b"\xff\xfe" + 'a;"\u0416\nb";c\n1;2;3\n'.encode("utf-16-le") * 4),
    (0x15, ("\u0416\u0438,\u20ac " * 30 + "\n").encode() * 3),
    (0x19, b"x," + b"y" * 100 + b',"' + b"q" * 80 + b'""z"\n' + b"a,b\n" * 10),
    (0x1d, b"no separator\nstill none\n1;2\n\"a;b\",c\n"),
    (0x03, b"light,csv\n"),
    (0x01, b""),
    (0x00, b""),
    (0x1d, b"\t\x01\x02a,b\x0b\x0cc\n"),
]


def main():
    md = os.path.join(ROOT, "markdown")
    os.makedirs(md, exist_ok=True)
    for name, text in MARKDOWN.items():
        data = text.encode("utf-16-le") if text.startswith("\ufeff") else text.encode()
        if text.startswith("\ufeff"):
            data = b"\xff\xfe" + text[1:].encode("utf-16-le")
        with open(os.path.join(md, name), "wb") as f:
            f.write(data)
    tr = os.path.join(ROOT, "text-readers")
    os.makedirs(tr, exist_ok=True)
    for i, (options, data) in enumerate(TEXT):
        with open(os.path.join(tr, "seed-%02d" % i), "wb") as f:
            f.write(bytes([options]) + data)


if __name__ == "__main__":
    main()
