#!/usr/bin/env python3
"""How the PDF reader's output looks beside poppler's and MuPDF's drawing of the source.

    scripts/generate/pdf_reader_compare.py CONVERTER [OUT_FOLDER] [PDF ...]

CONVERTER is the conversion program (build/bench/bench_HtmlToPdf). Without PDF files, the
installed PDF manuals and a few corpus files (../shared/corpus/pdf beside the source tree:
CJK, Arabic, symbol, picture and form files) are taken. Each file is converted to PDF and
to HTML. Pages are rendered at 60 pixels an inch:
  - the source with pdftoppm and with mutool draw (mupdf-tools, installed on demand with
    apt-get when missing), our PDF with pdftoppm, resized to the source page when its
    size differs;
  - the source's pdftocairo -svg pages and our HTML's pages (each page's svg element with
    the page style sheet) with rsvg-convert.
Similarity of a page: the share of its pixels within 12.5 % in every channel (ImageMagick's
compare -fuzz); a document's figure is the mean over its pages. Prints one line a document:
ours/pdftoppm, ours/mutool, pdftoppm/mutool (the peers' own agreement) and html/pdftocairo.
The pictures stay in OUT_FOLDER for a look page by page (a temporary folder otherwise).
"""
import glob
import html as htmllib
import os
import re
import shutil
import subprocess
import sys
import tempfile

DPI = "60"
FUZZ = "12.5%"
MANUALS = [
    "/usr/share/doc/fontconfig/fontconfig-user.pdf.gz",
    "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf",
    "/usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz",
    "/usr/share/doc/libtasn1-doc/libtasn1.pdf",
    "/usr/share/doc/bzip2/manual.pdf.gz",
]
CORPUS_FILES = ["ArabicCIDTrueType.pdf", "XiaoBiaoSong.pdf", "ZapfDingbats.pdf", "S2.pdf", "TrueType_without_cmap.pdf",
                "bitmap-mmr.pdf", "annotation-choice-widget.pdf", "PDFJS-9279-reduced.pdf"]
MAX_PAGES = 12


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def ensure_mutool():
    if shutil.which("mutool"):
        return True
    run(["apt-get", "install", "-y", "mupdf-tools"])
    return shutil.which("mutool") is not None


def size_of(png):
    out = run(["identify", "-format", "%w %h", png]).stdout.decode().split()
    return (int(out[0]), int(out[1])) if len(out) == 2 else (0, 0)


def similarity(a, b, work):
    """The share of pixels of a that b matches within FUZZ; b is resized to a's size first."""
    wa, ha = size_of(a)
    if wa == 0 or not os.path.exists(b):
        return 0.0
    if size_of(b) != (wa, ha):
        resized = os.path.join(work, "resized.png")
        run(["convert", b, "-resize", f"{wa}x{ha}!", resized])
        b = resized
    out = run(["compare", "-metric", "AE", "-fuzz", FUZZ, a, b, "null:"]).stderr.decode().split()
    try:
        differing = float(out[0])
    except (IndexError, ValueError):
        return 0.0
    return 1.0 - differing / float(wa * ha)


def pages(pattern):
    def number(p):
        m = re.search(r"(\d+)\.(png|svg)$", p)
        return int(m.group(1)) if m else 0
    return sorted(glob.glob(pattern), key=number)


def html_pages(html_file, work, name):
    """Each pdfpage container's svg as a standalone SVG file beside the page style sheet."""
    with open(html_file, encoding="utf-8", errors="replace") as f:
        text = f.read()
    style = "".join(re.findall(r"<style>(.*?)</style>", text, re.S))
    files = []
    for i, m in enumerate(re.finditer(r'class="part pdfpage"[^>]*style="width:([\d.]+)px;height:([\d.]+)px;"', text)):
        if i >= MAX_PAGES:
            break
        start = text.find("<svg", m.end())
        end = text.find("</svg>", start)
        if start < 0 or end < 0:
            break
        inner = text[text.find(">", start) + 1:end]
        w, h = float(m.group(1)), float(m.group(2))
        svg = (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
               f'width="{w}" height="{h}" viewBox="0 0 {w} {h}"><style>{htmllib.unescape("")}{style}</style>'
               f'<rect width="100%" height="100%" fill="white"/>{inner}</svg>')
        path = os.path.join(work, f"{name}-html-{i + 1}.svg")
        with open(path, "w", encoding="utf-8") as out:
            out.write(svg)
        files.append(path)
    return files


def rasterise_svg(svg, png, scale):
    run(["rsvg-convert", "-b", "white", "-z", str(scale), "-o", png, svg])


def mean(values):
    return sum(values) / len(values) if values else 0.0


def compare(converter, source, work):
    name = os.path.splitext(os.path.basename(source))[0].replace(".pdf", "")
    plain = os.path.join(work, name + ".src.pdf")
    if source.endswith(".gz"):
        with open(plain, "wb") as out:
            out.write(run(["gzip", "-dc", source]).stdout)
    else:
        shutil.copyfile(source, plain)
    ours_pdf = os.path.join(work, name + ".ours.pdf")
    ours_html = os.path.join(work, name + ".ours.html")
    run([converter, plain, ours_pdf], timeout=300)
    run([converter, plain, ours_html], timeout=300)
    last = str(MAX_PAGES)
    run(["pdftoppm", "-r", DPI, "-l", last, "-png", plain, os.path.join(work, name + "-poppler")])
    run(["mutool", "draw", "-q", "-r", DPI, "-o", os.path.join(work, name + "-mupdf-%d.png"), plain, "1-" + last])
    if os.path.exists(ours_pdf):
        run(["pdftoppm", "-r", DPI, "-l", last, "-png", ours_pdf, os.path.join(work, name + "-ours")])
    run(["pdftocairo", "-svg", "-l", last, plain, os.path.join(work, name + "-cairo.svg")])
    poppler = pages(os.path.join(work, name + "-poppler-*.png"))
    mupdf = pages(os.path.join(work, name + "-mupdf-*.png"))
    ours = pages(os.path.join(work, name + "-ours-*.png"))
    ours_poppler = [similarity(p, ours[i] if i < len(ours) else "", work) for i, p in enumerate(poppler)]
    ours_mupdf = [similarity(p, ours[i] if i < len(ours) else "", work) for i, p in enumerate(mupdf)]
    peers = [similarity(p, mupdf[i] if i < len(mupdf) else "", work) for i, p in enumerate(poppler)]
    # pdftocairo writes one SVG file for the first page only with -svg and a file name; the
    # pages beyond are taken one by one.
    html_scores = []
    ours_svg = html_pages(ours_html, work, name) if os.path.exists(ours_html) else []
    for i, svg in enumerate(ours_svg):
        cairo_svg = os.path.join(work, f"{name}-cairo-{i + 1}.svg")
        run(["pdftocairo", "-svg", "-f", str(i + 1), "-l", str(i + 1), plain, cairo_svg])
        a = os.path.join(work, f"{name}-cairo-{i + 1}.png")
        b = os.path.join(work, f"{name}-html-{i + 1}.png")
        rasterise_svg(cairo_svg, a, 60 / 72)
        rasterise_svg(svg, b, 60 / 96)
        html_scores.append(similarity(a, b, work))
    print(f"{name:32} pages {len(poppler):3}  ours/pdftoppm {mean(ours_poppler):.3f}  ours/mutool {mean(ours_mupdf):.3f}"
          f"  pdftoppm/mutool {mean(peers):.3f}  html/pdftocairo {mean(html_scores):.3f}", flush=True)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    converter = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 and not sys.argv[2].endswith(".pdf") else None
    files = [a for a in sys.argv[2:] if a.endswith(".pdf") or a.endswith(".pdf.gz")]
    if not files:
        here = os.path.dirname(os.path.abspath(__file__))
        corpus = os.path.normpath(os.path.join(here, "..", "..", "..", "shared", "corpus", "pdf"))
        files = [m for m in MANUALS if os.path.exists(m)]
        files += [os.path.join(corpus, f) for f in CORPUS_FILES if os.path.exists(os.path.join(corpus, f))]
    if not ensure_mutool():
        print("mutool is missing and could not be installed")
        return 1
    work = out or tempfile.mkdtemp(prefix="pdf_compare_")
    os.makedirs(work, exist_ok=True)
    for f in files:
        compare(converter, f, work)
    if not out:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
