#!/usr/bin/env python3
"""Seeds the JBIG2 decoder's fuzz corpus (tests/data/fuzz/pdf-jbig2) from the corpus
images of tests/data/pdf/jbig2 (scripts/generate/pdf_jbig2_corpus.sh), in the input
layout of fuzz/PdfJbig2FuzzEntry.h: each image without globals, and the text images
with their symbol dictionary split off into the globals. The inputs the fuzzer found
beside them (found-*, and crash-* for the faults it found) are left as they are."""
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
IMAGES = ROOT / "tests/data/pdf/jbig2"
OUT = ROOT / "tests/data/fuzz/pdf-jbig2"


def segments(data):
    """(start, end, type) of each segment with a short-form header."""
    out, p = [], 0
    while p + 11 <= len(data):
        number = int.from_bytes(data[p:p + 4], "big")
        flags, refs = data[p + 4], data[p + 5] >> 5
        if refs == 7:
            return out
        q = p + 6 + refs * (1 if number <= 256 else 2 if number <= 65536 else 4) + (4 if flags & 0x40 else 1)
        length = int.from_bytes(data[q:q + 4], "big")
        end = len(data) if length == 0xFFFFFFFF else min(len(data), q + 4 + length)
        out.append((p, end, flags & 0x3F))
        p = end
    return out


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    # The seeds only: what the fuzzer found (found-*, crash-*) stays.
    for old in OUT.glob("bitmap-*"):
        old.unlink()
    for image in sorted(IMAGES.glob("*.jb2")):
        if image.name.endswith(".globals.jb2"):
            continue
        data = image.read_bytes()
        name = image.stem
        (OUT / f"{name}").write_bytes(b"\x00" + data)
        parts = segments(data)
        dictionaries = [s for s in parts if s[2] == 0]
        if dictionaries:
            globals_ = b"".join(data[s:e] for s, e, _ in dictionaries)
            page = b"".join(data[s:e] for s, e, t in parts if t != 0)
            (OUT / f"{name}-globals").write_bytes(b"\x01" + len(globals_).to_bytes(2, "big") + globals_ + page)


if __name__ == "__main__":
    main()
