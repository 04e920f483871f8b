#!/usr/bin/python3
"""Writes the seed corpus of the VML line and path writers' fuzz target
(fuzz/VmlPathFuzz.cpp) into tests/data/fuzz/vml-path: one file a seed, four fields cut
at line feeds (a path text, a dash style, the arrow attributes "<start> <end> <width>
<length>", a coordsize). The seeds cover connectors, polylines, curves, closes, every
arrow kind and dash style, custom dash lists at their bounds, and long or hostile paths.

Usage: vml_path_fuzz_corpus.py
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "vml-path")


def seed(path, dash="", arrows="none none medium medium", size=""):
    return "\n".join([path, dash, arrows, size])


SEEDS = [
    ("connector", seed("m,l21600,21600e", "", "block block medium medium")),
    ("connector-relative", seed("m100,200r500,-50e", "dot", "oval open wide long", "1000,1000")),
    ("triangle", seed("m0,0l10800,21600,21600,0xe")),
    ("triangle-unclosed", seed("m0,0l100,0,50,80,0,0e", "dash", "classic diamond narrow short", "100,100")),
    ("curves", seed("m0,0c0,100,100,100,100,0v10,10,20,20,30,0x e", "longdashdotdot")),
    ("blank-separated", seed("m 0 0 l 100 100 200 0 e", "4 2 1 2")),
    ("comma-pieces", seed("m 0,0 l 10,10 20,20 e", "4,,2")),
    ("extent", seed("m0,0l1000,500,0,1000e", "shortdot", "open open wide wide", ",1000")),
    ("unsupported", seed("m0,0qx10,10wa0,0,1,1,2,2,3,3t5,5e", "9 8 7 6 5 4 3 2 1")),
    ("after-end", seed("m0,0l1,1em5,5l6,6e", "-4 2")),
    ("dash-bounds", seed("m0,0l21600,0,21600,21600,0,21600x", "1000000 0 0 0 0 0 0 1",
                         "block oval wide long", "0,0")),
    ("tiny-dashes", seed("m0,0l21600,21600,0,21600,21600,0x", "0 0.001", "open open medium medium", "1,1")),
    ("huge-numbers", seed("m-1000000000,1000000000r1000000000,0l999999999999,1e", "",
                          "diamond diamond wide wide", "0.0000001,-5")),
    ("long-token", seed("m" + "0" * 39 + "1,0l1." + "0" * 39 + ",5e", "1" * 41)),
    ("subpaths", seed("m0,0l10,0m5,5m0,0l10,0,10,10xm1,1c2,2,3,3,4,4nfnsx", "dashdot", "bogus Block Wide LONG")),
    ("long-polyline", seed("m0,0l" + ",".join("%d,%d" % (i % 997, (i * 7) % 991) for i in range(20000)) + "e",
                           "dot", "block block medium medium", "1000,1000")),
    ("long-blanks", seed("m0,0l1,1,2,0x" + " " * 60000 + "e", "shortdash")),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, text in SEEDS:
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(text.encode("latin-1"))


if __name__ == "__main__":
    main()
