"""Our whole conversion of .docx packages beside LibreOffice headless's (PDF) and pandoc's (HTML).

Usage: docx_peer_compare.py [--cache DIR] [--sample LIST --sample-out DIR] WORK REPORT CONVERTER FILE...
  --cache       a folder that keeps the peers' side of each file (LibreOffice's PDF and its
                text, pandoc's HTML, their times and peak memory) between runs, so that a
                rerun converts only ours; an entry is named by the file's SHA-1
  --sample      a file naming the sample packages, one a line ("#" starts a comment): for
                them pages 1 to 3 of both PDFs go side by side into REPORT/sample/ with a
                pixel-difference figure per page (compare -metric AE -fuzz 10%), and
                --sample-out receives the peers' side the tests compare with: pages.txt
                (name, LibreOffice's pages), <name>.lo.txt (its PDF's words, one a line),
                <name>.pandoc.txt (the words of pandoc's HTML, tags stripped) and
                counts.txt (name, pandoc's headings, tables, cells, pictures)
  WORK          a scratch folder (LibreOffice's profile, our outputs)
  REPORT        the report folder: report.tsv, summary.txt, page 1 side by side per file
  CONVERTER     the conversion program (build/bench/bench_HtmlToPdf)

report.tsv has one row a file: pages ours and LibreOffice's (pdfinfo), the share of
LibreOffice's PDF words (pdftotext, case folded, words with a letter or a digit) ours
holds in order, the share of pandoc's HTML words (tags stripped) our HTML holds in
order (both sides of each with Unicode's default-ignorable code points dropped and
taken to NFKC before they are cut into words), the counts of headings, tables, cells and pictures of both HTML files, and wall
time and peak memory of each conversion (GNU time, one run each, interleaved; the peers'
figures of a cached entry are those of the run that kept it). "-" where a side did not
convert. summary.txt gives the Done-when figures: pages equal and within one, the files
at 97% of LibreOffice's words, at 95% of pandoc's, the count differences and the median
time and peak ratios. docx_peer_compare.sh installs the peers and calls this.
"""
import html.parser
import json
import os
import re
import statistics
import subprocess
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sheet_peer_compare import cache_entries, keep_run, libreoffice_pdf, pages, show, timed  # noqa: E402
from word_peer_compare import in_order_share, side_by_side, text_words, words  # noqa: E402


class HtmlText(html.parser.HTMLParser):
    """The body's text of an HTML file (style, script and head left out) and its counts
    of headings, tables, cells and pictures."""
    SKIP = {"style", "script", "head", "title"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts, self.skip, self.title = [], 0, False
        self.counts = {"headings": 0, "tables": 0, "cells": 0, "pictures": 0}

    def handle_starttag(self, tag, attrs):
        # pandoc's block of the package's title, author and date (its metadata, not its body).
        if tag == "header" and ("id", "title-block-header") in attrs:
            self.title = True
            self.skip += 1
        elif tag in self.SKIP:
            self.skip += 1
        elif tag in ("h1", "h2", "h3", "h4", "h5", "h6"):
            self.counts["headings"] += 1
        elif tag == "table":
            self.counts["tables"] += 1
        elif tag in ("td", "th"):
            self.counts["cells"] += 1
        elif tag in ("img", "svg"):
            self.counts["pictures"] += 1
        if tag in ("p", "div", "br", "td", "th", "li", "tr") or tag.startswith("h"):
            self.parts.append(" ")

    def handle_endtag(self, tag):
        if ((tag == "header" and self.title) or tag in self.SKIP) and self.skip:
            self.title = self.title and tag != "header"
            self.skip -= 1
        elif tag in ("p", "div", "td", "th", "li"):
            self.parts.append(" ")

    def handle_data(self, data):
        if not self.skip:
            self.parts.append(data)


# Unicode's default-ignorable code points (DerivedCoreProperties.txt): soft hyphens,
# zero-width spaces and joiners, bidi marks and embeddings (pdftotext puts U+202B and
# U+202C round right-to-left lines), variation selectors, tags. Each side's text draws
# or drops them in its own way: they are no letters of a word.
IGNORABLE = re.compile("[\u00ad\u034f\u061c\u115f\u1160\u17b4\u17b5\u180b-\u180f\u200b-\u200f\u202a-\u202e"
                       "\u2060-\u206f\u3164\ufe00-\ufe0f\ufeff\uffa0\ufff0-\ufff8\U0001bca0-\U0001bca3"
                       "\U0001d173-\U0001d17a\U000e0000-\U000e0fff]")


def normalised(text):
    """Text both sides are compared in: default-ignorable code points dropped and
    compatibility forms taken to NFKC (a presentation form such as the lam-alef U+FEFB
    reads as the letters another PDF's text gives for the same ligature)."""
    return unicodedata.normalize("NFKC", IGNORABLE.sub("", text))


def compared_words(text):
    return text_words(normalised(text))


def html_side(path, normalise=True):
    """(words, counts) of an HTML file; (None, None) when it is missing."""
    if not path or not os.path.exists(path):
        return None, None
    parser = HtmlText()
    parser.feed(open(path, encoding="utf-8", errors="replace").read())
    parser.close()
    text = "".join(parser.parts)
    return (compared_words(text) if normalise else text_words(text)), parser.counts


def pdf_words(pdf, normalise=True):
    if not pdf or not os.path.exists(pdf):
        return []
    if not normalise:
        return words(pdf)
    return compared_words(subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], capture_output=True, text=True,
                                         errors="replace").stdout)


def pandoc(src, dst):
    return ["pandoc", "-f", "docx", "-t", "html5", "-s", "--self-contained", src, "-o", dst]


def page_difference(work, name, ours, lo, page, out_png):
    """compare -metric AE -fuzz 10% of page `page` of both PDFs at 50 dpi (the larger
    canvas of the two, the smaller padded white); None when either lacks the page."""
    stems = []
    for pdf, tag in ((ours, "ours"), (lo, "lo")):
        stem = os.path.join(work, "png", "%s.p%d.%s" % (name, page, tag))
        subprocess.run(["pdftoppm", "-png", "-r", "50", "-f", str(page), "-l", str(page), "-singlefile", pdf, stem],
                       stderr=subprocess.DEVNULL)
        if not os.path.exists(stem + ".png"):
            return None
        stems.append(stem + ".png")
    size = subprocess.run(["identify", "-format", "%w %h\n"] + stems, capture_output=True, text=True).stdout.split()
    w, h = max(int(size[0]), int(size[2])), max(int(size[1]), int(size[3]))
    padded = []
    for s in stems:
        p = s[:-4] + ".pad.png"
        subprocess.run(["convert", s, "-background", "white", "-gravity", "northwest", "-extent", "%dx%d" % (w, h), p])
        padded.append(p)
    cmp = subprocess.run(["compare", "-metric", "AE", "-fuzz", "10%"] + padded + ["null:"], capture_output=True,
                         text=True)
    subprocess.run(["montage"] + stems + ["-tile", "2x1", "-geometry", "+4+0", "-background", "gray", out_png])
    try:
        return int(float(cmp.stderr.split()[0]))
    except (IndexError, ValueError):
        return None


def read_sample(path):
    names = []
    for line in open(path):
        line = line.split("#")[0].strip()
        if line:
            names.append(line)
    return names


def main():
    args = sys.argv[1:]
    cache = sample = sample_out = None
    while args and args[0].startswith("--"):
        if args[0] == "--cache":
            cache = args[1]
        elif args[0] == "--sample":
            sample = read_sample(args[1])
        elif args[0] == "--sample-out":
            sample_out = args[1]
        args = args[2:]
    work, report, converter, files = args[0], args[1], args[2], args[3:]
    os.makedirs(report, exist_ok=True)
    entries, cold = cache_entries(work, cache, files, ("ours", "lo", "png", "warm"))
    rows = []
    for f in files:
        name = os.path.basename(f)
        stem = os.path.splitext(name)[0]
        entry = entries[f]
        ours_pdf = os.path.join(work, "ours", name + ".pdf")
        ours_html = os.path.join(work, "ours", name + ".html")
        time_txt = os.path.join(work, "time.txt")
        ok, wall, peak = timed([converter, f, ours_pdf], time_txt)
        html_ok, html_wall, html_peak = timed([converter, f, ours_html], time_txt)
        lo_pdf, pandoc_html = os.path.join(entry, "lo.pdf"), os.path.join(entry, "pandoc.html")
        if f in cold:
            lo_ok, lo_wall, lo_peak = libreoffice_pdf(work, f, entry)
            pd_ok, pd_wall, pd_peak = timed(pandoc(f, pandoc_html), time_txt)
            m = {"ok": lo_ok, "wall": lo_wall, "peak": lo_peak, "pandoc_ok": pd_ok, "pandoc_wall": pd_wall,
                 "pandoc_peak": pd_peak}
            keep_run(entry, m)
        else:
            with open(os.path.join(entry, "run.json")) as h:
                m = json.load(h)
        our_pages = pages(ours_pdf) if ok else None
        lo_pages = pages(lo_pdf) if m["ok"] else None
        lo_words = pdf_words(lo_pdf) if lo_pages else []
        share = in_order_share(lo_words, pdf_words(ours_pdf)) if our_pages and lo_pages else None
        ours_w, ours_c = html_side(ours_html if html_ok else None)
        pd_w, pd_c = html_side(pandoc_html if m["pandoc_ok"] else None)
        html_share = in_order_share(pd_w, ours_w) if ours_w is not None and pd_w else None
        side_by_side(work, report, name, ours_pdf if our_pages else None, lo_pdf if lo_pages else None)
        keys = ("headings", "tables", "cells", "pictures")
        row = [name, our_pages, lo_pages, share, html_share] + \
              ["%s/%s" % (ours_c[k] if ours_c else "-", pd_c[k] if pd_c else "-") for k in keys] + \
              [wall if ok else None, peak if ok else None, m["wall"] if m["ok"] else None,
               m["peak"] if m["ok"] else None, html_wall if html_ok else None, html_peak if html_ok else None,
               m["pandoc_wall"] if m["pandoc_ok"] else None, m["pandoc_peak"] if m["pandoc_ok"] else None]
        rows.append(row)
        print("\t".join(show(v) for v in row), flush=True)
        if sample is not None and name in sample:
            os.makedirs(os.path.join(report, "sample"), exist_ok=True)
            for p in (1, 2, 3):
                if our_pages and lo_pages and p <= max(our_pages, lo_pages):
                    ae = page_difference(work, name, ours_pdf, lo_pdf, p,
                                         os.path.join(report, "sample", "%s.p%d.png" % (name, p)))
                    with open(os.path.join(report, "sample", "difference.tsv"), "a") as h:
                        h.write("%s\t%d\t%s\n" % (name, p, show(ae)))
            if sample_out:
                os.makedirs(sample_out, exist_ok=True)
                with open(os.path.join(sample_out, "pages.txt"), "a") as h:
                    h.write("%s\t%s\n" % (name, show(lo_pages)))
                # The tests read the words as pdftotext and the tags give them, not normalised.
                raw_lo = pdf_words(lo_pdf, False) if lo_pages else []
                raw_pd = html_side(pandoc_html, False)[0] if m["pandoc_ok"] else None
                open(os.path.join(sample_out, stem + ".lo.txt"), "w").write("".join(w + "\n" for w in raw_lo))
                open(os.path.join(sample_out, stem + ".pandoc.txt"), "w").write("".join(w + "\n" for w in raw_pd or []))
                with open(os.path.join(sample_out, "counts.txt"), "a") as h:
                    h.write("%s\t%s\n" % (name, "\t".join(show(pd_c[k]) if pd_c else "-" for k in keys)))
    with open(os.path.join(report, "report.tsv"), "w") as h:
        h.write("file\tpages\tlo_pages\tlo_words_in_order\tpandoc_words_in_order\theadings\ttables\tcells\tpictures"
                "\twall_s\tpeak_MB\tlo_wall_s\tlo_peak_MB\thtml_wall_s\thtml_peak_MB\tpandoc_wall_s\tpandoc_peak_MB\n")
        for r in rows:
            h.write("\t".join(show(v) for v in r) + "\n")
    open(os.path.join(report, "summary.txt"), "w").write("\n".join(summary(rows)) + "\n")
    print("\n".join(summary(rows)))


def summary(rows):
    both = [r for r in rows if r[1] and r[2]]
    equal = [r for r in both if r[1] == r[2]]
    close = [r for r in both if abs(r[1] - r[2]) <= 1]
    shares = [r for r in both if r[3] is not None]
    html = [r for r in rows if r[4] is not None]
    counted = [r for r in rows if "-" not in "".join(r[5:9])]
    agree = [r for r in counted if all(c.split("/")[0] == c.split("/")[1] for c in r[5:9])]
    ratio = lambda a, b: [r[a] / r[b] for r in rows if r[a] and r[b]]  # noqa: E731
    med = lambda v: show(statistics.median(v)) if v else "-"  # noqa: E731
    pct = lambda a, b: "%d of %d (%.1f%%)" % (len(a), len(b), 100 * len(a) / max(1, len(b)))  # noqa: E731
    return [
        "files %d, both PDFs %d, ours only %d, LibreOffice only %d, neither %d" %
        (len(rows), len(both), len([r for r in rows if r[1] and not r[2]]), len([r for r in rows if r[2] and not r[1]]),
         len([r for r in rows if not r[1] and not r[2]])),
        "pages equal: " + pct(equal, both),
        "pages within one: " + pct(close, both),
        "pages off by more than one: " + ", ".join("%s %d/%d" % (r[0], r[1], r[2]) for r in both if r not in close),
        "97%% of LibreOffice's words in order: %s (median %s)" %
        (pct([r for r in shares if r[3] >= 0.97], shares), med([r[3] for r in shares])),
        "under 97%: " + ", ".join("%s %.3f" % (r[0], r[3]) for r in shares if r[3] < 0.97),
        "95%% of pandoc's HTML words in order: %s (median %s)" %
        (pct([r for r in html if r[4] >= 0.95], html), med([r[4] for r in html])),
        "under 95%: " + ", ".join("%s %.3f" % (r[0], r[4]) for r in html if r[4] < 0.95),
        "counts of headings, tables, cells, pictures agree: " + pct(agree, counted),
        "counts differ (ours/pandoc): " + ", ".join("%s h%s t%s c%s p%s" % tuple([r[0]] + r[5:9])
                                                    for r in counted if r not in agree),
        "median ratio ours/LibreOffice: wall %s, peak %s; ours/pandoc (HTML): wall %s, peak %s" %
        (med(ratio(9, 11)), med(ratio(10, 12)), med(ratio(13, 15)), med(ratio(14, 16))),
    ]


if __name__ == "__main__":
    main()
