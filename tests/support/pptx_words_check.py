#!/usr/bin/python3
"""Counts how many of a presentation's words (one row of road-words.txt) a PDF's text
holds in order: the words of both are read as runs of letters and digits (NFKC, bidi
controls and tatweel left out), the longest matching sequence is taken against
pdftotext's raw and its layout output, whichever holds more. Right-to-left lines come
out of pdftotext in their visual word order, so a right-to-left word the sequence
missed still counts when the text holds it elsewhere.

Usage: pptx_words_check.py WORDS_FILE NAME PDF
Prints "found total".
"""
import collections
import difflib
import re
import subprocess
import sys
import unicodedata

RTL = re.compile("[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufeff]")


def tokens(text):
    text = unicodedata.normalize("NFKC", text)
    text = re.sub("[\u0640\u200e\u200f\u202a-\u202e\u2066-\u2069]", "", text)
    return re.findall(r"\w+", text)


def found(words, text):
    pdf = tokens(text)
    matcher = difflib.SequenceMatcher(None, words, pdf, autojunk=False)
    used_w, used_p = set(), set()
    for block in matcher.get_matching_blocks():
        used_w.update(range(block.a, block.a + block.size))
        used_p.update(range(block.b, block.b + block.size))
    rest = collections.Counter(t for i, t in enumerate(pdf) if i not in used_p)
    count = len(used_w)
    for i, w in enumerate(words):
        if i not in used_w and RTL.search(w) and rest[w] > 0:
            rest[w] -= 1
            count += 1
    return count


def main():
    words_file, name, pdf = sys.argv[1:4]
    words = []
    with open(words_file, encoding="utf-8") as f:
        for row in f:
            fields = row.rstrip("\n").split("\t")
            if fields[0] == name and len(fields) > 2:
                words = tokens(fields[2])
    best = 0
    for mode in (["-raw"], []):
        text = subprocess.run(["pdftotext"] + mode + ["-enc", "UTF-8", pdf, "-"], capture_output=True,
                              text=True, check=True).stdout
        best = max(best, found(words, text))
    print(best, len(words))


if __name__ == "__main__":
    main()
