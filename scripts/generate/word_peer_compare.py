"""Our whole conversion of .doc and .rtf documents beside LibreOffice headless's, file by file.

Usage: word_peer_compare.py [--cache DIR] WORK REPORT CONVERTER FILE...
  --cache    a folder that keeps LibreOffice's side of each file (its PDF, its time and
             peak memory) between runs, so that a rerun converts only ours; a file's entry
             is named by its content's SHA-1
  WORK       a scratch folder (LibreOffice's profile, both PDFs)
  REPORT     the report folder: report.tsv, summary.txt and, per file, <name>.png with
             page 1 of our PDF (left) beside page 1 of LibreOffice's, at 50 dpi
  CONVERTER  the conversion program (build/bench/bench_HtmlToPdf)

report.tsv has one row a file: our pages and LibreOffice's (pdfinfo), the share of the
words of LibreOffice's PDF (pdftotext, letter case folded, those with a letter or a
digit) that ours gives in the same order (the longest common subsequence of the two
word lists), and the wall time and peak memory of each conversion (GNU time, one run
each, ours and LibreOffice's interleaved; LibreOffice's profile is made and warmed
first). A file that a side does not convert shows "-" there. summary.txt gives the page
agreement (within one page, 10% above ten pages), the median word share over the files
both convert, the files under 95%, and the median time and peak ratios. LibreOffice's time
and memory of a file kept in --cache are those of the run that kept it.
word_peer_compare.sh installs the peers and calls this.
"""
import json
import os
import re
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sheet_peer_compare import cache_entries, keep_run, libreoffice_pdf, pages, show, timed  # noqa: E402


def text_words(text):
    # Words with a letter or a digit: list bullets, rules and marks each side draws in
    # its own way (as glyphs or as shapes) are left out, and they part words, as do the
    # private-use codes of symbol fonts (LibreOffice keeps Symbol's U+F0B7 in its text).
    return [w for w in re.split(r"[\s\u00a0\u200b\ufeff\u2022\u25a1\u25aa\u25e6\ue000-\uf8ff]+", text.lower())
            if any(c.isalnum() for c in w)]


def words(pdf):
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], capture_output=True, text=True,
                          errors="replace").stdout
    return text_words(text)


def common_subsequence(a, b):
    """The length of the longest common subsequence of a and b, bit-parallel over a
    (a zero bit of v marks a position of a that ends a longer common subsequence)."""
    if not a:
        return 0
    matches = {}
    for i, w in enumerate(a):
        matches[w] = matches.get(w, 0) | (1 << i)
    mask = (1 << len(a)) - 1
    v = mask
    for w in b:
        m = matches.get(w)
        if m is None:
            continue
        u = v & m
        v = ((v + u) | (v - u)) & mask
    return len(a) - bin(v).count("1")


def in_order_share(peer, ours):
    if not peer:
        return None
    return common_subsequence(peer, ours) / len(peer)


def side_by_side(work, report, name, ours, lo):
    png = os.path.join(work, "png", name)
    side = []
    for pdf, tag in ((ours, "ours"), (lo, "lo")):
        if pdf and os.path.exists(pdf):
            subprocess.run(["pdftoppm", "-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", pdf, png + "." + tag])
            side.append(png + "." + tag + ".png")
    if side:
        subprocess.run(["montage"] + side + ["-tile", "%dx1" % len(side), "-geometry", "+4+0", "-background", "gray",
                                              os.path.join(report, name + ".png")])


def main():
    args = sys.argv[1:]
    cache = None
    if args[:1] == ["--cache"]:
        cache, args = args[1], args[2:]
    work, report, converter, files = args[0], args[1], args[2], args[3:]
    os.makedirs(report, exist_ok=True)
    entries, cold = cache_entries(work, cache, files, ("ours", "lo", "png", "warm"))
    rows = []
    for f in files:
        name = os.path.basename(f)
        entry = entries[f]
        ours = os.path.join(work, "ours", name + ".pdf")
        ok, our_wall, our_peak = timed([converter, f, ours], os.path.join(work, "time.txt"))
        lo = os.path.join(entry, "lo.pdf")
        if f in cold:
            lo_ok, lo_wall, lo_peak = libreoffice_pdf(work, f, entry)
            measured = {"ok": lo_ok, "wall": lo_wall, "peak": lo_peak}
            keep_run(entry, measured)
        else:
            with open(os.path.join(entry, "run.json")) as h:
                measured = json.load(h)
        lo_ok, lo_wall, lo_peak = measured["ok"] and os.path.exists(lo), measured["wall"], measured["peak"]
        our_pages = pages(ours) if ok else None
        lo_pages = pages(lo) if lo_ok else None
        share = in_order_share(words(lo), words(ours)) if our_pages and lo_pages else None
        side_by_side(work, report, name, ours if our_pages else None, lo if lo_pages else None)
        rows.append([name, our_pages, lo_pages, share, our_wall if ok else None, our_peak if ok else None,
                     lo_wall if lo_ok else None, lo_peak if lo_ok else None])
        print("\t".join(show(v) for v in rows[-1]), flush=True)
    with open(os.path.join(report, "report.tsv"), "w") as h:
        h.write("file\tpages\tlo_pages\twords_in_order\twall_s\tpeak_MB\tlo_wall_s\tlo_peak_MB\n")
        for r in rows:
            h.write("\t".join(show(v) for v in r) + "\n")
    both = [r for r in rows if r[1] and r[2]]
    close = [r for r in both if abs(r[1] - r[2]) <= (0.1 * r[2] if r[2] > 10 else 1)]
    shares = [r[3] for r in both if r[3] is not None]
    walls = [r[4] / r[6] for r in both if r[4] and r[6]]
    peaks = [r[5] / r[7] for r in both if r[5] and r[7]]
    summary = [
        "files %d, both convert %d, ours only %d, LibreOffice only %d, neither %d" %
        (len(rows), len(both), len([r for r in rows if r[1] and not r[2]]), len([r for r in rows if r[2] and not r[1]]),
         len([r for r in rows if not r[1] and not r[2]])),
        "pages within one (10%% above ten): %d of %d (%.1f%%)" % (len(close), len(both), 100 * len(close) / max(1, len(both))),
        "words in order: median %s, files at 95%% or more %d of %d" %
        (show(statistics.median(shares)) if shares else "-", len([s for s in shares if s >= 0.95]), len(shares)),
        "under 95%%: %s" % ", ".join("%s %.3f" % (r[0], r[3]) for r in both if r[3] is not None and r[3] < 0.95),
        "pages off: %s" % ", ".join("%s %d/%d" % (r[0], r[1], r[2]) for r in both if r not in close),
        "median time ratio ours/LibreOffice %s, median peak ratio %s" %
        (show(statistics.median(walls)) if walls else "-", show(statistics.median(peaks)) if peaks else "-"),
    ]
    open(os.path.join(report, "summary.txt"), "w").write("\n".join(summary) + "\n")
    print("\n".join(summary))


if __name__ == "__main__":
    main()
