#!/usr/bin/env python3
"""Writes the seed corpus of the PowerPoint 97-2003 reader's fuzz target
(fuzz/PPTDocumentFuzzEntry.h):

  tests/data/fuzz/ppt/<name>

The seeds are small presentations of the shared corpus (Apache POI's test files, among
them damaged and encrypted ones) and damaged forms of three of them: cut at a quarter,
a half and three quarters, and with every 97th byte of the second half inverted.

Run from anywhere: python3 scripts/generate/ppt_fuzz_corpus.py
"""
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CORPUS = os.path.normpath(os.path.join(ROOT, "..", "shared", "corpus", "ppt"))
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "ppt")

WHOLE = [
    "slideshow_clusterfuzz-testcase-minimized-POIHSLFFuzzer-6192650357112832.ppt",
    "slideshow_clusterfuzz-testcase-minimized-POIHSLFFuzzer-5018229722382336.ppt",
    "slideshow_clusterfuzz-testcase-minimized-POIHSLFFuzzer-6710128412590080.ppt",
    "slideshow_57272_corrupted_usereditatom.ppt",
    "slideshow_Password_Protected-hello.ppt",
    "slideshow_Single_Coloured_Page.ppt",
    "slideshow_with_textbox.ppt",
    "slideshow_text_shapes.ppt",
    "slideshow_bullets.ppt",
    "slideshow_basic_test_ppt_file.ppt",
]
DAMAGED = ["slideshow_with_textbox.ppt", "slideshow_bullets.ppt", "slideshow_basic_test_ppt_file.ppt"]


def short(name):
    return name[len("slideshow_"):-len(".ppt")]


def main():
    os.makedirs(OUT, exist_ok=True)
    for index, name in enumerate(WHOLE):
        with open(os.path.join(CORPUS, name), "rb") as f:
            data = f.read()
        with open(os.path.join(OUT, "real-%02d-%s" % (index, short(name)[-24:])), "wb") as f:
            f.write(data)
    for name in DAMAGED:
        with open(os.path.join(CORPUS, name), "rb") as f:
            data = f.read()
        for quarter in (1, 2, 3):
            with open(os.path.join(OUT, "cut%d-%s" % (quarter, short(name))), "wb") as f:
                f.write(data[: len(data) * quarter // 4])
        flipped = bytearray(data)
        for i in range(len(data) // 2, len(data), 97):
            flipped[i] ^= 0xFF
        with open(os.path.join(OUT, "flipped-" + short(name)), "wb") as f:
            f.write(bytes(flipped))


if __name__ == "__main__":
    main()
