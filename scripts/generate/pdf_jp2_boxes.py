#!/usr/bin/env python3
"""Puts a raw JPEG 2000 codestream into the JP2 box form (ISO/IEC 15444-1, Annex I) with
a chosen enumerated colour space, and optionally a palette: opj_compress writes neither an
sYCC colour box nor pclr/cmap boxes. Usage:
  pdf_jp2_boxes.py in.j2k out.jp2 width height components enumcs [palette]
where palette is entries "r,g,b;r,g,b;..." (8 bits each) that the single component indexes."""
import struct
import sys


def box(kind, payload):
    return struct.pack(">I", 8 + len(payload)) + kind + payload


def main():
    source, target, width, height, components, enumcs = sys.argv[1:7]
    palette = sys.argv[7] if len(sys.argv) > 7 else ""
    codestream = open(source, "rb").read()
    width, height, components, enumcs = int(width), int(height), int(components), int(enumcs)
    # ihdr: height, width, components, 8 bits unsigned, compression type 7, colour known.
    header = box(b"ihdr", struct.pack(">IIHBBBB", height, width, components, 7, 7, 0, 0))
    header += box(b"colr", struct.pack(">BBBI", 1, 0, 0, enumcs))
    if palette:
        entries = [[int(v) for v in entry.split(",")] for entry in palette.split(";")]
        columns = len(entries[0])
        pclr = struct.pack(">HB", len(entries), columns) + bytes([7] * columns)
        for entry in entries:
            pclr += bytes(entry)
        header += box(b"pclr", pclr)
        # Every output channel from component 0 through palette column i.
        header += box(b"cmap", b"".join(struct.pack(">HBB", 0, 1, i) for i in range(columns)))
    out = struct.pack(">I", 12) + b"jP  \r\n\x87\n"
    out += box(b"ftyp", b"jp2 " + struct.pack(">I", 0) + b"jp2 ")
    out += box(b"jp2h", header)
    out += box(b"jp2c", codestream)
    open(target, "wb").write(out)


if __name__ == "__main__":
    main()
