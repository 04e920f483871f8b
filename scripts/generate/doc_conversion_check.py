#!/usr/bin/env python3
"""Converts every .doc of the corpus to PDF and to HTML with the conversion program and
checks the results beside LibreOffice's (tests/data/office/word/peers, written by
doc_peer_texts.sh): the program's exit code for each, qpdf --check of each PDF, the
share of LibreOffice's PDF words that pdftotext of ours gives in the same order (the
longest common subsequence of the two word lists), and both page counts. Prints one
row a file and ends with status 1 when a sample file (the WordPeerText test's) falls
below 95% or a written PDF fails qpdf. Needs qpdf and poppler-utils.

  doc_conversion_check.py <build folder> [output folder]
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CORPUS = os.path.normpath(os.path.join(ROOT, "..", "shared", "corpus", "doc"))
PEERS = os.path.join(ROOT, "tests", "data", "office", "word", "peers")
MIN_SHARE = 0.95


def sample():
    text = open(os.path.join(ROOT, "tests", "vyk", "htoffice", "word", "WordPeerTextTest.cpp"), encoding="utf-8").read()
    block = text[text.index("kSample[]"):text.index("};", text.index("kSample[]"))]
    return re.findall(r'"([^"]+\.doc)"', block)


def is_word_char(c):
    o = ord(c)
    if o < 0x80:
        return c.isascii() and c.isalnum()
    if o < 0xC0 or o in (0xD7, 0xF7):
        return False
    return not (0x2000 <= o <= 0x2BFF or 0x3000 <= o <= 0x303F or 0xE000 <= o <= 0xF8FF or o in (0xFEFF, 0xFFFD))


def words(text):
    out, word = [], []
    for c in text:
        if is_word_char(c):
            word.append(c.lower())
        elif word:
            out.append("".join(word))
            word = []
    if word:
        out.append("".join(word))
    return out


def common_subsequence(a, b):
    # Bit-parallel over b, one big integer of len(b) bits.
    m = len(b)
    if not a or not m:
        return 0
    masks = {}
    for j, w in enumerate(b):
        masks[w] = masks.get(w, 0) | (1 << j)
    full = (1 << m) - 1
    v = full
    for w in a:
        match = masks.get(w)
        if match is None:
            continue
        u = v & match
        v = ((v + u) | (v - u)) & full
    return m - bin(v).count("1")


def main():
    build = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp()
    os.makedirs(out, exist_ok=True)
    program = os.path.join(build, "bench", "bench_HtmlToPdf")
    pages = {}
    for line in open(os.path.join(PEERS, "pages.txt"), encoding="utf-8"):
        name, count = line.rstrip("\n").split("\t")
        pages[name] = count
    wanted = set(sample())
    failed = False
    for name in sorted(os.listdir(CORPUS)):
        if not name.endswith(".doc"):
            continue
        src = os.path.join(CORPUS, name)
        stem = os.path.join(out, name[:-4])
        codes = []
        for ext in ("pdf", "html"):
            run = subprocess.run([program, src, stem + "." + ext], capture_output=True, timeout=300)
            codes.append(run.returncode)
            if run.returncode not in (0, 1):
                failed = True
        row = [name, "pdf %d html %d" % tuple(codes)]
        if codes[0] == 0:
            check = subprocess.run(["qpdf", "--check", stem + ".pdf"], capture_output=True)
            row.append("qpdf ok" if check.returncode == 0 else "qpdf FAILED")
            failed = failed or check.returncode != 0
            info = subprocess.run(["pdfinfo", stem + ".pdf"], capture_output=True, text=True).stdout
            ours = re.search(r"^Pages:\s+(\d+)", info, re.M)
            row.append("pages %s / LibreOffice %s" % (ours.group(1) if ours else "?", pages.get(name, "-")))
            peer = os.path.join(PEERS, name[:-4] + ".pdf.txt")
            if os.path.exists(peer):
                mine = words(subprocess.run(["pdftotext", "-enc", "UTF-8", stem + ".pdf", "-"], capture_output=True,
                                            text=True).stdout)
                theirs = words(open(peer, encoding="utf-8").read())
                share = common_subsequence(mine, theirs) / len(theirs) if theirs else 1.0
                row.append("words %.1f%%" % (100 * share))
                if name in wanted and share < MIN_SHARE:
                    row.append("BELOW %d%%" % (100 * MIN_SHARE))
                    failed = True
        elif name in wanted:
            row.append("SAMPLE NOT CONVERTED")
            failed = True
        print("\t".join(row))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
