"""The office framework's simple formats beside their peers, file by file.

Usage: framework_peer_compare.py WORK REPORT CONVERTER CORPUS [FORMAT...]
  WORK       a scratch folder (LibreOffice's profile, both sides' outputs)
  REPORT     the report folder: report.tsv, summary.txt and, for two files of each
             format, <format>.<name>.png with page 1 of our PDF (left) beside the peer's
  CONVERTER  the conversion program (build/bench/bench_HtmlToPdf)
  CORPUS     the corpus folder (../shared/corpus)
  FORMAT     the corpus folders to run (default: msg md epub fb2 chm csv emf wmf)

Each file converts through CONVERTER to PDF and to HTML (its exit codes are kept: 0
converted, 1 refused with the reader's message). The peers: pandoc's plain text for
Markdown, EPUB and FictionBook; the text of msgconvert's EML (its subject, then its
HTML body as text, else its plain one) for messages; extract_chmLib's topics for help
files; LibreOffice's PDF for CSV files (Calc, with the file's separator) and metafiles
(Draw). report.tsv has one row a file: the format, the name, both exit codes, the peer's
word count and the share of the peer's words (its first 4000) our PDF's words
(pdftotext; -layout for CSV, whose tables it then reads row by row) hold in their
order (the longest common subsequence). Words are compared as the framework's corpus
test compares them: cut at white space, typographic marks dropped, only letters,
digits and non-ASCII characters kept, letter case folded. summary.txt gives each
format's files, those refused, and the median share of the files both sides read.
The pages looked at beside the peer's: the peers without a PDF of their own get one from
LibreOffice Writer (pandoc's standalone HTML; the EML's body; the first topic).
framework_peer_compare.sh installs LibreOffice on demand and calls this.
"""
import html
import os
import re
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from word_peer_compare import common_subsequence  # noqa: E402

TIMEOUT = 300
PEER_WORDS = 4000
FORMATS = ["msg", "md", "epub", "fb2", "chm", "csv", "emf", "wmf"]
PANDOC = {"md": "markdown", "epub": "epub", "fb2": "fb2"}
# The pages looked at: two files of each format.
SAMPLES = {
    "msg": ["hsmf_ASCII_CP1251_LCID1049.msg", "hsmf_58214_with_attachment.msg"],
    "md": ["command_5627.md", "command_typst-images.md"],
    "epub": ["epub_features.epub", "epub_wasteland.epub"],
    "fb2": ["fb2_reader_emphasis.fb2", "fb2_math.fb2"],
    "chm": None,  # every file (there is one)
    "csv": None,
    "emf": None,
    "wmf": None,
}
MARKS = ["\u00a0", "\u2018", "\u2019", "\u201c", "\u201d", "\u2013", "\u2014", "\u2026", "\u00b7", "\u2022", "\ufeff"]
PEERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "tarnel", "peers")


def run(command, cwd=None, timeout=TIMEOUT):
    try:
        return subprocess.run(command, cwd=cwd, capture_output=True, timeout=timeout, text=True, errors="replace")
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess(command, 124, "", "timed out")


def words(text, limit):
    out = []
    for w in text.split():
        for mark in MARKS:
            w = w.replace(mark, "")
        kept = "".join(c.lower() for c in w if c.isalnum() or ord(c) >= 0x80)
        if kept:
            out.append(kept)
            if len(out) >= limit:
                break
    return out


def pdf_text(pdf, layout=False):
    if not os.path.exists(pdf):
        return ""
    return run(["pdftotext", "-enc", "UTF-8"] + (["-layout"] if layout else []) + [pdf, "-"]).stdout


def soffice(work, out, *args):
    os.makedirs(out, exist_ok=True)
    run(["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless"] + list(args) +
        ["--outdir", out], timeout=600)


def csv_filter(path):
    with open(path, "rb") as f:
        head = f.read(200)
    return "CSV:%d,34,76" % (59 if head.count(b";") > head.count(b",") else 44)


def peer(fmt, path, work):
    """The peer's text of a file, and a PDF of its reading when there is one (else None)."""
    side = os.path.join(work, "peer")
    shutil.rmtree(side, ignore_errors=True)
    os.makedirs(side)
    if fmt in PANDOC:
        text = run(["pandoc", "-f", PANDOC[fmt], "-t", "plain", "--wrap=none", path]).stdout
        return text, ("html", ["pandoc", "-f", PANDOC[fmt], "-t", "html5", "-s", path])
    if fmt == "msg":
        run(["msgconvert", "--outfile", os.path.join(side, "peer.eml"), path], cwd=side)
        eml = os.path.join(side, "peer.eml")
        if not os.path.exists(eml):
            return "", None
        text = run(["python3", os.path.join(PEERS, "eml_text.py"), eml]).stdout
        return text, ("text", text)
    if fmt == "chm":
        run(["extract_chmLib", path, os.path.join(side, "chm")])
        text = run(["python3", os.path.join(PEERS, "chm_topics_text.py"), os.path.join(side, "chm")]).stdout
        return text, ("text", text)
    # LibreOffice reads the file itself: Calc a CSV file, Draw a metafile.
    copy = os.path.join(side, "peer." + fmt)
    shutil.copyfile(path, copy)
    args = ["--infilter=" + csv_filter(path)] if fmt == "csv" else []
    soffice(work, side, *args, "--convert-to", "pdf", copy)
    pdf = os.path.join(side, "peer.pdf")
    text = pdf_text(pdf, layout=fmt == "csv")
    if fmt == "csv":
        # Without the page header and footer Calc adds: the sheet's name and "Page n".
        text = "\n".join(line for line in text.split("\n")
                         if line.strip(" \f") != "peer" and not line.strip(" \f").startswith("Page "))
    return text, ("pdf", pdf)


def peer_pdf(kind, work, out):
    """A PDF of the peer's reading for the pages looked at."""
    what, value = kind
    if what == "pdf":
        return value if os.path.exists(value) else None
    side = os.path.join(work, "peerpage")
    shutil.rmtree(side, ignore_errors=True)
    os.makedirs(side)
    page = os.path.join(side, "peer.html")
    if what == "html":
        with open(page, "w") as f:
            f.write(run(value).stdout)
    else:
        with open(page, "w") as f:
            f.write("<meta charset='utf-8'><pre style='white-space: pre-wrap'>" + html.escape(value) + "</pre>")
    # Imported into Writer as a document: Writer/Web's own export prints empty pages.
    soffice(work, side, "--infilter=HTML (StarWriter)", "--convert-to", "pdf:writer_pdf_Export", page)
    pdf = os.path.join(side, "peer.pdf")
    if os.path.exists(pdf):
        shutil.copyfile(pdf, out)
        return out
    return None


def side_by_side(work, png, ours, theirs):
    tiles = []
    for pdf, tag in ((ours, "ours"), (theirs, "peer")):
        if pdf and os.path.exists(pdf):
            stem = os.path.join(work, "png." + tag)
            run(["pdftoppm", "-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", pdf, stem])
            if os.path.exists(stem + ".png"):
                tiles.append(stem + ".png")
    if tiles:
        run(["montage"] + tiles + ["-tile", "%dx1" % len(tiles), "-geometry", "+4+0", "-background", "gray", png])


def main():
    work, report, converter, corpus = sys.argv[1:5]
    formats = sys.argv[5:] or FORMATS
    os.makedirs(report, exist_ok=True)
    rows = []
    for fmt in formats:
        folder = os.path.join(corpus, fmt)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            ours = os.path.join(work, "ours.pdf")
            for stale in (ours, os.path.join(work, "ours.html")):
                if os.path.exists(stale):
                    os.remove(stale)
            to_pdf = run([converter, path, ours]).returncode
            to_html = run([converter, path, os.path.join(work, "ours.html")]).returncode
            theirs, kind = peer(fmt, path, work)
            peer_words = words(theirs, PEER_WORDS)
            share = None
            if to_pdf == 0 and len(peer_words) >= 5:
                mine = words(pdf_text(ours, layout=fmt == "csv"), PEER_WORDS * 5 // 4)
                share = common_subsequence(peer_words, mine) / len(peer_words)
            rows.append((fmt, name, to_pdf, to_html, len(peer_words), share))
            print("%-5s %-70s pdf %d html %d peer %5d share %s" %
                  (fmt, name, to_pdf, to_html, len(peer_words), "-" if share is None else "%.3f" % share), flush=True)
            sample = SAMPLES.get(fmt)
            if kind and to_pdf == 0 and (sample is None or name in sample):
                theirs_pdf = peer_pdf(kind, work, os.path.join(work, "peer-page.pdf"))
                side_by_side(work, os.path.join(report, fmt + "." + name + ".png"), ours, theirs_pdf)
    with open(os.path.join(report, "report.tsv"), "w") as f:
        f.write("format\tfile\tpdf exit\thtml exit\tpeer words\tshare in order\n")
        for fmt, name, to_pdf, to_html, count, share in rows:
            f.write("%s\t%s\t%d\t%d\t%d\t%s\n" % (fmt, name, to_pdf, to_html, count,
                                                   "-" if share is None else "%.3f" % share))
    with open(os.path.join(report, "summary.txt"), "w") as f:
        f.write("format  files  converted  refused  other  compared  median share  lowest\n")
        for fmt in formats:
            mine = [r for r in rows if r[0] == fmt]
            if not mine:
                continue
            shares = [r[5] for r in mine if r[5] is not None]
            low = min(((r[5], r[1]) for r in mine if r[5] is not None), default=None)
            f.write("%-7s %5d  %9d  %7d  %5d  %8d  %12s  %s\n" % (
                fmt, len(mine), sum(1 for r in mine if r[2] == 0 and r[3] == 0),
                sum(1 for r in mine if r[2] == 1 and r[3] == 1),
                sum(1 for r in mine if (r[2], r[3]) not in ((0, 0), (1, 1))), len(shares),
                "%.3f" % statistics.median(shares) if shares else "-",
                "%.3f %s" % low if low else "-"))
    print(open(os.path.join(report, "summary.txt")).read())


if __name__ == "__main__":
    main()
