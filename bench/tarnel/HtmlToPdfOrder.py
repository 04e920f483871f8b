#!/usr/bin/env python3
"""Writes HtmlToPdf.order: the functions the HTML-to-PDF program runs on a one-line file
and on the small, image-heavy, table-heavy and CJK documents of the whole-process
benchmark, then on the PDF files its PDF-to-HTML benchmark converts, which its link
places side by side at the start of its code. A run then maps a few hundred kB of the program's code
instead of nearly all of it (the kernel maps a program's pages in 64 kB runs around each
one used). Names missing from a later build are skipped; new functions are placed after.

  bench/tarnel/HtmlToPdfOrder.py build/bench/bench_HtmlToPdf > bench/tarnel/HtmlToPdf.order

Needs valgrind (callgrind), nm and c++filt.
"""
import gzip
import os
import re
import subprocess
import sys
import tempfile

DOCUMENTS = [
    "/usr/share/doc/zlib1g-dev/examples/zlib_how.html",
    "/usr/share/doc/libxslt1-dev/html/internals.html",
    "/usr/share/doc/nodejs/api/os.html",
]
# The CJK document is made as the benchmark makes it: the tests' Chinese and Japanese
# documents, their bodies repeated to about 100 pages.
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "tarnel", "scripts")
# The PDF files go to HTML after the HTML documents, so that the HTML-to-PDF road keeps
# its place: a form first, then the long manual, a fax picture, a CJK file and an
# image-heavy file.
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CORPUS = os.path.join(SOURCE, "..", "shared", "corpus", "pdf")
PDF_DOCUMENTS = [
    os.path.join(CORPUS, "annotation-choice-widget.pdf"),
    "/usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz",
    os.path.join(SOURCE, "tests", "data", "pdf", "fax", "gradient-g4.pdf"),
    os.path.join(CORPUS, "XiaoBiaoSong.pdf"),
    os.path.join(CORPUS, "bug1992868.pdf"),
]
HEADER = re.compile(r"^(ob|cob|fn|cfn)=\((\d+)\)(?: (.*))?$")


def executed_names(profile, program_name):
    """Demangled names of the functions callgrind saw run inside the program itself."""
    objects, functions, names, current = {}, {}, set(), None
    with open(profile) as f:
        for line in f:
            m = HEADER.match(line.rstrip("\n"))
            if not m:
                continue
            kind, key, name = m.groups()
            if kind in ("ob", "cob"):
                if name:
                    objects[key] = name
                if kind == "ob":
                    current = objects.get(key)
            else:
                if name:
                    functions[key] = name
                if kind == "fn" and current and os.path.basename(current) == program_name:
                    # Callgrind marks a function's recursive entries with 'N.
                    names.add(re.sub(r"'\d+$", "", functions[key]))
    return names


def body_of(path):
    with open(path, encoding="utf-8") as f:
        html = f.read()
    start, end = html.find("<body>"), html.rfind("</body>")
    return html[start + 6:end] if start >= 0 and end > start else ""


def write_cjk(path):
    zh = body_of(os.path.join(SCRIPTS, "chinese.html"))
    ja = body_of(os.path.join(SCRIPTS, "japanese.html"))
    with open(path, "w", encoding="utf-8") as f:
        f.write('<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>' + (zh + ja) * 400 + "</body></html>")


def plain_pdf(path, work):
    """The path of the PDF itself: a gzipped manual is unpacked into the work folder."""
    if not path.endswith(".gz"):
        return path
    plain = os.path.join(work, os.path.basename(path)[:-3])
    with gzip.open(path, "rb") as src, open(plain, "wb") as dst:
        dst.write(src.read())
    return plain


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        one = os.path.join(work, "one.html")
        with open(one, "w") as f:
            f.write("<p>Hello world</p>\n")
        # What the one-line file runs comes first, then what each larger document adds:
        # a small document maps only the start of the list.
        cjk = os.path.join(work, "cjk.html")
        write_cjk(cjk)
        runs = [(d, "out.pdf") for d in [one] + [d for d in DOCUMENTS if os.path.exists(d)] + [cjk]]
        runs += [(plain_pdf(d, work), "out.html") for d in PDF_DOCUMENTS if os.path.exists(d)]
        groups = []
        for n, (document, destination) in enumerate(runs):
            out = os.path.join(work, f"cg.{n}.%p")
            subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", program, document,
                            os.path.join(work, destination)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=False)
            names = set()
            for profile in os.listdir(work):
                if profile.startswith(f"cg.{n}."):
                    names |= executed_names(os.path.join(work, profile), os.path.basename(program))
            groups.append(names)
        # The small PDF's run beside the one-line file's: what both run first, then what
        # each runs alone, so that either maps one stretch of code and not the other's.
        html_count = len(runs) - len([d for d in PDF_DOCUMENTS if os.path.exists(d)])
        if html_count < len(groups):
            one_line, form = groups[0], groups[html_count]
            groups = [one_line & form, one_line, form] + groups[1:html_count] + groups[html_count + 1:]
    write_order(program, groups, "bench/tarnel/HtmlToPdfOrder.py from the HTML-to-PDF program's runs")


def write_order(program, groups, source):
    """Prints the program's symbols whose demangled names ran, group after group, each
    symbol once: a destructor's or constructor's variants share one name."""
    listing = subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True, check=True).stdout
    mangled = sorted({p[2] for p in (l.split(" ", 2) for l in listing.splitlines()) if len(p) == 3 and p[1] in "tTwW"})
    demangled = subprocess.run(["c++filt"], input="\n".join(mangled), capture_output=True, text=True,
                               check=True).stdout.split("\n")
    print(f"# Generated by {source}; do not edit.")
    placed = set()
    for names in groups:
        group = [m for m, d in zip(mangled, demangled) if d in names and m not in placed]
        placed.update(group)
        if group:
            print("\n".join(group))


if __name__ == "__main__":
    main()
