#!/usr/bin/env python3
"""Writes the seeds of the PDF content-processor fuzz corpus, tests/data/fuzz/pdf-content:
content streams in the layout fuzz/PdfContentFuzzEntry.h reads (the bytes are one
page's content, whose resources hold the colour spaces /Gr, /Ix, /Cal, /Sep, /Cm and
/Pat and the pattern /P1). Every path, painting, clipping, line-style and colour
operator, the table's other entries, and the cases the processor must survive: unknown
operators, too few operands, huge and non-finite numbers, saves and clips past their
bounds, a Q without its q, an inline image with and without its end, a name with a bad
escape, and a stream of many merged paths. Rerun after changing it; the outputs are
committed. Files already in the folder that this script does not write (inputs the
fuzzer found) are kept.
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FOLDER = os.path.join(ROOT, "tests", "data", "fuzz", "pdf-content")

SEEDS = {
    "paths": b"10 10 m 60 10 l 60 60 10 60 30 30 c 40 40 50 50 v 5 5 20 20 y h f "
             b"5 5 20 20 re S 5 5 20 20 re s 5 5 m 30 30 l F 5 5 20 20 re f* n",
    "fill-and-stroke": b"3 w 1 0 0 RG 0 0 1 rg 5 5 30 30 re B 5 5 30 30 re B* 5 5 30 30 re b 5 5 30 30 re b*",
    "line-style": b"0.05 w 2 J 1 j 1 J 2 j 7 J [3 5 1] 2 d [] 0 d [4 4] 0 d [1e30 -3] 0 d 0 0 m 70 70 l S",
    "colours": b"0.5 g 0.5 G 1 0 0 rg 0 1 0 RG 0 0 0 1 k 1 0 0 0 K /Gr cs 0.3 sc /Ix cs 1 scn /Cal cs 0.2 0.4 0.6 sc "
               b"/Sep cs 0.5 scn /Cm CS 0 1 0 0 SCN /Pat cs /P1 scn /Pat cs /Missing scn 1 0 0 sc 0.5 SC "
               b"/DeviceRGB CS 1 1 SC 5 5 20 20 re f",
    "clips": b"q 0 0 50 50 re W n 0 0 10 10 re f Q q 0 0 50 50 re W n 1 0 0 rg 5 5 10 10 re f Q "
             b"q 0 0 40 40 re W* n 0 0 30 30 re W n 0 0 10 10 re f Q q 0 0 50 50 re W n Q",
    "transforms": b"q 2 0 0 2 10 10 cm 0.7 0.7 -0.7 0.7 0 0 cm 1 0 0 1 0 0 cm 0 0 10 10 re f Q 0 0 0 0 0 0 cm 0 0 5 5 re f",
    "other-entries": b"/GS1 gs /Sh sh BT /F1 12 Tf 1 0 0 1 5 5 Tm (a) Tj [(b) 5 (c)] TJ (d) ' 1 2 (e) \" ET "
                     b"1 Tc 2 Tw 90 Tz 14 TL 1 Ts 3 Tr 0 10 Td 0 12 TD T* 5 0 d0 5 0 0 0 5 5 d1 "
                     b"/Tag BMC /Span << /ActualText (x) >> BDC EMC /Im Do /P MP /P << >> DP 10 M /Perceptual ri 1 i",
    "unknown-and-short": b"1 2 xyz foo bar 1 cm 2 re 1 rg 1 RG 1 k 1 K w J j CS cs v y BX 5 unknownop EX EX EX "
                         b"0 0 10 10 re f",
    "numbers": b"1e308 1e308 m -1e308 1e308 l 1e30 0 0 1e30 0 0 cm 0 0 1 1 re f NaN inf 5 5 m 99999999999 0 l S",
    "deep-saves": b"q " * 1500 + b"0 0 5 5 re W n " * 300 + b"0 0 1 1 re f " + b"Q " * 1600 + b"0 0 1 1 re f",
    "stray-restores": b"Q Q Q 0 0 10 10 re f q Q Q",
    "inline-images": b"BI /W 2 /H 1 /BPC 8 /CS /G ID \xff\x00 EI 0 0 10 10 re f BI /W 1 /H 1 ID \x01\x02 no end",
    "bad-name": b"0 0 10 10 re f /a#zz cs 0 0 5 5 re f",
    "many-paths": b"0 0 1 1 re f 0 0 m 1 1 l S " * 4000,
    "empty": b"",
}


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(FOLDER, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
