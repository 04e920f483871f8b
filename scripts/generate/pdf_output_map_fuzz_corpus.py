#!/usr/bin/env python3
"""Writes the seeds of the PDF output-map fuzz corpus, tests/data/fuzz/pdf-output-maps,
in the layout fuzz/PdfOutputMapFuzzEntry.h reads (a choice byte, a ToUnicode CMap, then
after a line "%%program" a TrueType program): codes sharing a value in composite,
simple and Type 1 fonts, ranges split around used values, overlapping and backward
ranges, values past the private codes, ligatures, the positional forms of beh over the
pinned Arabic fixture font (with and without a CIDToGIDMap), and the text mode. Rerun
after changing it; the outputs are committed. Files already in the folder that this
script does not write (inputs the fuzzer found) are kept."""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FOLDER = os.path.join(ROOT, "tests", "data", "fuzz", "pdf-output-maps")
FONT = os.path.join(ROOT, "tests", "data", "fonts", "TessivoArabicForms.ttf")

DUPLICATES = b"2 beginbfchar <0001> <0041> <0002> <0041> endbfchar"
SPLIT = (b"1 beginbfchar <0005> <0042> endbfchar 2 beginbfrange <0010> <0012> <0041> <0020> <0030> <0040> "
         b"endbfrange 1 beginbfchar <0031> <0041> endbfchar")
ARABIC = (b"5 beginbfchar <0001> <0628> <0002> <0628> <0003> <0628> <0004> <0628> <0005> <E002> endbfchar")


def main():
    os.makedirs(FOLDER, exist_ok=True)
    with open(FONT, "rb") as f:
        font = f.read()
    seeds = {
        "type0-duplicates": b"\x00" + DUPLICATES,
        "truetype-duplicates": b"\x01" + DUPLICATES.replace(b"<000", b"<0"),
        "type1-duplicates": b"\x02" + b"3 beginbfchar <41> <0041> <42> <0041> <43> <0041> endbfchar",
        "split-ranges": b"\x00" + SPLIT,
        "overlapping-ranges": b"\x00" + b"2 beginbfrange <0010> <0020> <0041> <0015> <0030> <0041> endbfrange "
                              b"1 beginbfchar <0016> <0046> endbfchar",
        "backward-range": b"\x00" + b"2 beginbfrange <0020> <0010> <0041> <0001> <0002> <0041> endbfrange",
        "past-private-codes": b"\x00" + b"2 beginbfrange <1FF0> <2010> <0041> <FFF0> <FFFF> <0041> endbfrange",
        "ligatures": b"\x00" + b"3 beginbfchar <0001> <00660069> <0002> <00660069> <0003> <0066> endbfchar "
                     b"1 beginbfchar <0004> <0066> endbfchar",
        "arabic": b"\x00" + ARABIC + b"\n%%program\n" + font,
        "arabic-cidtogid": b"\x04" + ARABIC + b"\n%%program\n" + font,
        "arabic-range": b"\x00" + b"1 beginbfrange <0006> <0008> <0627> endbfrange " + ARABIC + b"\n%%program\n" + font,
        "text-mode": b"\x08" + DUPLICATES,
    }
    for name, data in seeds.items():
        with open(os.path.join(FOLDER, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
