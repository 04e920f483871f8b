#!/usr/bin/env python3
"""Writes the compiled help fixtures into tests/data/office/chm (or the folder given):
a small HTML project compiled by chmcmd (fp-utils) into help.chm, whose topics lie in
sub-folders with a linked style sheet, pictures, a script, a three-level table of
contents, links between topics and one into other.chm, and a long topic that spans
many LZX frames and reset intervals; and other.chm, the help file that link names.
The text is fixed (the long topic's words come from a seeded generator), so the topics
are the same each run; chmcmd stamps the files it writes."""
import os
import random
import shutil
import subprocess
import sys
import tempfile

from ebook_fixtures import png

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data",
                                                         "office", "chm")


def page(title, body, sheet=None):
    head = f"<title>{title}</title>"
    if sheet:
        head += f'<link rel="stylesheet" type="text/css" href="{sheet}">'
    return f"<html><head><meta charset=\"utf-8\">{head}</head><body><h1>{title}</h1>{body}</body></html>\n"


def long_text(words):
    rng = random.Random(117)
    vocabulary = ["help", "topic", "window", "frame", "section", "index", "content", "table", "reset", "block",
                  "offset", "length", "picture", "sheet", "link", "chapter", "paragraph", "number", "value", "entry"]
    out = []
    for i in range(words):
        out.append(rng.choice(vocabulary) + (str(rng.randrange(1000)) if rng.random() < 0.3 else ""))
        if i % 120 == 119:
            out.append("</p>\n<p>")
    return "<p>" + " ".join(out) + "</p>"


def toc(items):
    def level(entries):
        s = "<UL>\n"
        for name, local, children in entries:
            s += ('<LI> <OBJECT type="text/sitemap">\n'
                  f'<param name="Name" value="{name}">\n<param name="Local" value="{local}">\n</OBJECT>\n')
            if children:
                s += level(children)
        return s + "</UL>\n"
    return ('<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">\n<HTML>\n<HEAD></HEAD><BODY>\n'
            '<OBJECT type="text/site properties"><param name="ImageType" value="Folder"></OBJECT>\n' +
            level(items) + "</BODY></HTML>\n")


def project(folder, name, title, files, contents, default):
    for path, data in files.items():
        full = os.path.join(folder, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
    with open(os.path.join(folder, "toc.hhc"), "w") as f:
        f.write(toc(contents))
    topics = "\n".join(p for p in files)
    with open(os.path.join(folder, name + ".hhp"), "w") as f:
        f.write("[OPTIONS]\nCompatibility=1.1 or later\n"
                f"Compiled file={name}.chm\nContents file=toc.hhc\nDefault topic={default}\n"
                f"Display compile progress=No\nLanguage=0x409 English (United States)\nTitle={title}\n\n"
                f"[FILES]\n{topics}\n")
    subprocess.run(["chmcmd", "--no-html-scan", name + ".hhp"], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    shutil.copy(os.path.join(folder, name + ".chm"), os.path.join(OUT, name + ".chm"))


def main():
    # The compiler is needed only here: installed on demand, not by scripts/setup.sh.
    if shutil.which("chmcmd") is None:
        subprocess.run(["apt-get", "install", "-y", "fp-utils"], check=True)
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        help_files = {
            "index.htm": page("Welcome", '<p>Start with <a href="guide/intro.htm">the introduction</a> or read '
                              '<a href="guide/deep/details.html#x">the details</a>.</p>'
                              '<p><img src="images/red.png" alt="red"> <img src="/images/blue.png" alt="blue"></p>'
                              '<script>document.write("scripted")</script>'
                              '<p>See <a href="ms-its:other.chm::/sub/page.htm">the other help file</a>, '
                              '<a href="http://example.org/">the site</a>, <a href="#top">the top</a> and '
                              '<a href="mailto:help@example.org">mail</a>.</p>', "styles/help.css"),
            "guide/intro.htm": page("Introduction", '<p class="note">The introduction points '
                                    '<a href="../index.htm">home</a> and to <a href="deep/details.html">the '
                                    'details</a>.</p>', "../styles/help.css"),
            "guide/deep/details.html": page("Details", '<p id="x">Details of the help file, three levels down.</p>'
                                            '<p>Back to <a href="../intro.htm">the introduction</a>.</p>'),
            "guide/long.htm": page("A long topic", long_text(40000), "../styles/help.css"),
            "styles/help.css": "body { font-family: sans-serif; color: #202020 }\nh1 { color: #204080 }\n"
                               ".note { border: 1px solid #808080; padding: 4px }\n",
            "images/red.png": png(8, 8, (255, 0, 0)),
            "images/blue.png": png(8, 8, (0, 0, 255)),
        }
        help_toc = [("Welcome", "index.htm", [
            ("Guide", "guide/intro.htm", [
                ("Details", "guide/deep/details.html", []),
                ("Long topic", "guide/long.htm", []),
            ]),
        ])]
        os.makedirs(os.path.join(tmp, "help"))
        project(os.path.join(tmp, "help"), "help", "Tessivo Test Help", help_files, help_toc, "index.htm")
        other_files = {
            "sub/page.htm": page("Other page", "<p>A page of the other help file.</p>"),
            "start.htm": page("Other start", '<p>Go to <a href="sub/page.htm">the page</a>.</p>'),
        }
        os.makedirs(os.path.join(tmp, "other"))
        project(os.path.join(tmp, "other"), "other", "Other Help", other_files,
                [("Start", "start.htm", [("Page", "sub/page.htm", [])])], "start.htm")


if __name__ == "__main__":
    main()
