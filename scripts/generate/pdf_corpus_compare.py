#!/usr/bin/env python3
"""Page 1 of every corpus PDF beside our PDF of it, and our HTML's text beside the source's.

    scripts/generate/pdf_corpus_compare.py CONVERTER [--out FOLDER] [--jobs N] [--tsv FILE] [PDF ...]

CONVERTER is the conversion program (build/bench/bench_HtmlToPdf). Without PDF files, every
file of ../shared/corpus/pdf beside the source tree is taken. Each file is converted to PDF and
to HTML (120 s each at most). Then, per file:
  - pixels: page 1 of the source and of our PDF rendered by pdftoppm at 60 pixels an inch, ours
    scaled to the source's pixel size; the share of pixels whose three channels all lie within
    32 of the source's;
  - words: pdftotext of the source and of our PDF, the share of the source's words (first 4000)
    found in ours in the same order (longest common subsequence);
  - html: the same share for the visible text of our HTML: the text of each text element (svg
    text, p, input values, buttons) as a reader copies it, one element a line, so words that
    carry no blank between them count as one word; html-raw: the same against pdftotext -raw,
    the source's words in the order its content draws them, where pdftotext's own reading
    order (columns, tables, labels) weighs nothing (our HTML writes a page's text in reading
    order, so this one falls where the content draws text out of that order).
Files poppler cannot render (no page 1) are marked "no-source"; a conversion that fails shows
its exit code and the last line of its error.
Prints a line a file and then the medians, the files below 0.9 in pixels, and the refusals.
"""
import argparse
import concurrent.futures
import html.parser
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import unicodedata

DPI = "60"
CHANNEL_TOLERANCE = 32
MAX_WORDS = 4000
TIME_LIMIT = 120


def run(args, timeout=60):
    try:
        p = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        return p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired:
        return -1, b"", b"timeout"


def read_ppm(path):
    """Width, height and RGB bytes of a binary PPM (P6, maxval 255) or PGM (P5)."""
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        m = re.compile(rb"\s*(#[^\n]*\n\s*)*(\S+)").match(data, pos)
        if not m:
            return None
        fields.append(m.group(2))
        pos = m.end()
    pos += 1
    magic, w, h = fields[0], int(fields[1]), int(fields[2])
    pixels = data[pos:]
    if magic == b"P5":
        pixels = bytes(b for g in pixels for b in (g, g, g))
    return w, h, pixels


def render(pdf, base, size=None):
    args = ["pdftoppm", "-f", "1", "-l", "1", "-r", DPI, "-singlefile"]
    if size:
        args += ["-scale-to-x", str(size[0]), "-scale-to-y", str(size[1])]
    code, _, _ = run(args + [pdf, base])
    path = base + ".ppm"
    return read_ppm(path) if code == 0 and os.path.exists(path) else None


def pixel_agreement(a, b):
    if not a or not b or a[0] != b[0] or a[1] != b[1]:
        return 0.0
    pa, pb = a[2], b[2]
    n = min(len(pa), len(pb)) // 3
    if n == 0:
        return 0.0
    # Channel differences through a translation table: a byte pair differs when |x - y| > tolerance.
    bad = 0
    step = 3 * 4096
    for start in range(0, n * 3, step):
        xa, xb = pa[start:start + step], pb[start:start + step]
        for i in range(0, len(xa), 3):
            if (abs(xa[i] - xb[i]) > CHANNEL_TOLERANCE or abs(xa[i + 1] - xb[i + 1]) > CHANNEL_TOLERANCE
                    or abs(xa[i + 2] - xb[i + 2]) > CHANNEL_TOLERANCE):
                bad += 1
    return 1.0 - bad / n


def fold(word):
    word = unicodedata.normalize("NFKC", word)
    return "".join(c for c in word if c.isalnum() or ord(c) >= 0x80 and unicodedata.category(c)[0] in "LN").lower()


def words(text, limit):
    out = []
    for w in text.split():
        w = fold(w)
        if w:
            out.append(w)
            if len(out) >= limit:
                break
    return out


def in_order(theirs, ours):
    """Share of theirs found in ours in order (longest common subsequence, bit-parallel)."""
    if not theirs:
        return None
    positions = {}
    for i, w in enumerate(theirs):
        positions.setdefault(w, 0)
        positions[w] |= 1 << i
    row = 0
    for w in ours:
        m = positions.get(w)
        if not m:
            continue
        x = m | row
        y = (row << 1) | 1
        row = x & ~(x - y)
    return bin(row).count("1") / len(theirs)


class VisibleText(html.parser.HTMLParser):
    """The text a reader copies from our HTML: one line per text element, style and script left out."""
    LINE_ELEMENTS = {"text", "p", "div", "br", "tr", "li", "button", "h1", "h2", "h3", "h4", "h5", "h6", "textarea"}
    SKIPPED = {"style", "script", "title", "head"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []
        self.skip = 0
        self.in_text = 0

    def handle_starttag(self, tag, attrs):
        if tag in self.SKIPPED:
            self.skip += 1
        if tag in self.LINE_ELEMENTS:
            self.parts.append("\n")
        if tag == "text":
            self.in_text += 1
        if tag == "input":
            value = dict(attrs).get("value")
            if value:
                self.parts.append("\n" + value + "\n")

    def handle_endtag(self, tag):
        if tag in self.SKIPPED:
            self.skip = max(0, self.skip - 1)
        if tag in self.LINE_ELEMENTS:
            self.parts.append("\n")
        if tag == "text":
            self.in_text = max(0, self.in_text - 1)

    def handle_data(self, data):
        if self.skip:
            return
        self.parts.append(data)

    def text(self):
        return "".join(self.parts)


def html_text(path):
    with open(path, encoding="utf-8-sig", errors="replace") as f:
        markup = f.read()
    markup = re.sub(r"data:[^'\")]*", "", markup)
    parser = VisibleText()
    parser.feed(markup)
    return parser.text()


def last_line(data):
    lines = [l for l in data.decode("utf-8", "replace").splitlines() if l.strip()]
    return lines[-1][:160] if lines else ""


def compare(converter, pdf, work):
    name = os.path.basename(pdf)
    # A folder of its own: an HTML conversion writes beside its destination.
    folder = os.path.join(work, re.sub(r"[^A-Za-z0-9_.-]", "_", name))
    os.makedirs(folder, exist_ok=True)
    base = os.path.join(folder, "page")
    row = {"file": name}
    source = render(pdf, base + ".src")
    row["source"] = source is not None
    code, _, err = run([converter, pdf, base + ".ours.pdf"], TIME_LIMIT)
    row["pdf"] = code
    row["pdf_error"] = last_line(err) if code != 0 else ""
    code, _, err = run([converter, pdf, base + ".ours.html"], TIME_LIMIT)
    row["html"] = code
    row["html_error"] = last_line(err) if code != 0 else ""
    theirs = words(run(["pdftotext", pdf, "-"])[1].decode("utf-8", "replace"), MAX_WORDS)
    drawn = words(run(["pdftotext", "-raw", pdf, "-"])[1].decode("utf-8", "replace"), MAX_WORDS)
    row["source_words"] = len(theirs)
    row["pixels"] = row["words"] = row["html_words"] = row["html_raw"] = None
    if row["pdf"] == 0:
        if source:
            row["pixels"] = pixel_agreement(source, render(base + ".ours.pdf", base + ".ours", source[:2]))
        ours = words(run(["pdftotext", base + ".ours.pdf", "-"])[1].decode("utf-8", "replace"), MAX_WORDS * 3 // 2)
        row["words"] = in_order(theirs, ours)
    if row["html"] == 0 and os.path.exists(base + ".ours.html"):
        ours = words(html_text(base + ".ours.html"), MAX_WORDS * 3 // 2)
        row["html_words"] = in_order(theirs, ours)
        row["html_raw"] = in_order(drawn, ours)
    return row


def figure(v):
    return "-" if v is None else "%.3f" % v


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("converter")
    ap.add_argument("pdfs", nargs="*")
    ap.add_argument("--out", help="keep the pictures and outputs in this folder")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--tsv", help="write the rows as tab-separated values")
    args = ap.parse_args()
    converter = os.path.abspath(args.converter)
    pdfs = args.pdfs
    if not pdfs:
        corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "corpus", "pdf")
        pdfs = sorted(os.path.join(corpus, f) for f in os.listdir(corpus) if f.endswith(".pdf"))
    work = args.out or tempfile.mkdtemp(prefix="pdf-corpus-compare-")
    os.makedirs(work, exist_ok=True)
    rows = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for row in pool.map(lambda p: compare(converter, p, work), pdfs):
            rows.append(row)
            print("%-50s src=%s pdf=%d html=%d pixels=%s words=%s html-words=%s html-raw=%s %s" % (
                row["file"], "y" if row["source"] else "n", row["pdf"], row["html"], figure(row["pixels"]),
                figure(row["words"]), figure(row["html_words"]), figure(row["html_raw"]),
                row["pdf_error"] or row["html_error"]), flush=True)
    if args.tsv:
        with open(args.tsv, "w") as f:
            keys = ["file", "source", "source_words", "pdf", "html", "pixels", "words", "html_words", "html_raw",
                    "pdf_error", "html_error"]
            f.write("\t".join(keys) + "\n")
            for r in rows:
                f.write("\t".join(str(r[k]) if r[k] is not None else "" for k in keys) + "\n")
    rendered = [r for r in rows if r["source"]]
    pixels = [r["pixels"] if r["pixels"] is not None else 0.0 for r in rendered]
    texts = [r for r in rows if r["source_words"] >= 5]
    pdf_words = [r["words"] if r["words"] is not None else 0.0 for r in texts]
    html_words = [r["html_words"] if r["html_words"] is not None else 0.0 for r in texts]
    html_raw = [r["html_raw"] if r["html_raw"] is not None else 0.0 for r in texts]
    print()
    print("files: %d, poppler renders page 1 of %d" % (len(rows), len(rendered)))
    print("to PDF: %d, to HTML: %d" % (sum(r["pdf"] == 0 for r in rows), sum(r["html"] == 0 for r in rows)))
    if pixels:
        print("pixels agreeing, median over the %d rendered files (a refusal counts 0): %.3f" % (
            len(pixels), statistics.median(pixels)))
    if texts:
        print("words in order over the %d files with 5 words or more: PDF median %.3f, HTML median %.3f "
              "(in drawing order, against pdftotext -raw: %.3f)" % (
                  len(texts), statistics.median(pdf_words), statistics.median(html_words), statistics.median(html_raw)))
    print("below 0.9 in pixels: " + ", ".join("%s %s" % (r["file"], figure(r["pixels"]))
                                             for r in rendered if (r["pixels"] or 0.0) < 0.9))
    print("refused though poppler renders page 1: " + ", ".join(
        "%s (%s)" % (r["file"], r["pdf_error"] or r["html_error"]) for r in rendered if r["pdf"] or r["html"]))
    if not args.out:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
