#!/usr/bin/env python3
"""Writes the seed corpus of fuzz/PdfImageFuzz into tests/data/fuzz/pdf-images: fax
code streams (hand-written rows of each coding and the strips of the fax fixtures, the
first byte 0, the DecodeParms on the first line) and content streams with inline
images (the first byte 1). Rerun after changing it; the outputs are committed, next to
the inputs the fuzzer found."""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "pdf-images")


def bits(text):
    text = "".join(ch for ch in text if ch in "01")
    text += "0" * (-len(text) % 8)
    return bytes(int(text[i:i + 8], 2) for i in range(0, len(text), 8))


def tiff_strip(path):
    data = open(path, "rb").read()
    order = "<" if data[:2] == b"II" else ">"
    (ifd,) = struct.unpack(order + "I", data[4:8])
    (count,) = struct.unpack(order + "H", data[ifd:ifd + 2])
    tags = {}
    for i in range(count):
        tag, kind, n, value = struct.unpack(order + "HHII", data[ifd + 2 + 12 * i: ifd + 14 + 12 * i])
        if kind == 3:
            value &= 0xFFFF if order == "<" else 0xFFFFFFFF
            if order == ">":
                value >>= 16
        tags[tag] = value
    return tags[256], tags[257], data[tags[273]:tags[273] + tags[279]]


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "fax-g4-v0": b"\x00<< /K -1 /Columns 8 >>\n" + bits("1 1 1"),
        "fax-g4-horizontal": b"\x00<< /K -1 /Columns 8 /BlackIs1 true >>\n" + bits("001 1000 11 1 1 1 1"),
        "fax-1d-eol": b"\x00<< /K 0 /Columns 8 >>\n" + bits("000000000001 10011 000000000001 00110101 000101"
                                                            + " 000000000001" * 6),
        "fax-mixed": b"\x00<< /K 2 /Columns 8 /Rows 2 >>\n" + bits("000000000001 1 10011 000000000001 0 1"),
        "fax-wide-makeup": b"\x00<< /K 0 /Columns 2000 >>\n" + bits("00000001000 1100 000011001001 0000101"),
        "fax-aligned": b"\x00[null << /K -1 /Columns 10 /EncodedByteAlign true >>]\n" + bits("10000000 10000000"),
        "inline-gray": b"\x01q 10 0 0 10 0 0 cm BI /W 2 /H 2 /BPC 8 /CS /G ID \x00\x40\x80\xff\nEI Q",
        "inline-hex-rgb": b"\x01BI /W 1 /H 1 /BPC 8 /CS /RGB /F /AHx ID ff0000>\nEI",
        "inline-mask": b"\x011 0 0 rg BI /W 8 /H 1 /IM true ID \x55\nEI",
        "inline-indexed": b"\x01BI /W 2 /H 1 /BPC 1 /CS /Ix /D [1 0] ID \x80\nEI",
        "inline-fax": b"\x01BI /W 8 /H 2 /CS /G /BPC 1 /F /CCF /DP << /K -1 /Columns 8 >> ID \x60\nEI",
        "inline-flate-short": b"\x01BI /W 9999 /H 9999 /CS /RGB /F /Fl ID x\x9c\x03\x00\x00\x00\x00\x01\nEI",
        "inline-unended": b"\x01BI /W 4 /H 4 /CS /CMYK ID abcdefEIxyz",
    }
    fax = os.path.join(ROOT, "tests", "data", "pdf", "fax")
    for name in ("noise-g4", "wide-g3", "gradient-g3-2d"):
        width, height, strip = tiff_strip(os.path.join(fax, name + ".tif"))
        k = {"g4": -1, "g3": 0, "2d": 2}[name.split("-")[-1]]
        parms = f"<< /K {k} /Columns {width} /Rows {height} /BlackIs1 true >>".encode()
        seeds["fax-fixture-" + name] = b"\x00" + parms + b"\n" + strip
    # JPEG 2000 inline images: the grey fixture whole, cut short, with a SIZ marker
    # claiming 2^31 - 1 pixels a side or 16384 components, and a JP2 box that lies.
    jpx = os.path.join(ROOT, "tests", "data", "pdf", "jpx")
    grey = open(os.path.join(jpx, "grey.j2k"), "rb").read()
    rgb = open(os.path.join(jpx, "rgb.jp2"), "rb").read()
    huge = bytearray(grey)
    huge[8:16] = b"\x7f\xff\xff\xff\x7f\xff\xff\xff"
    components = bytearray(grey)
    components[40:42] = b"\x40\x00"
    lying_box = bytearray(rgb)
    lying_box[12:16] = b"\xff\xff\xff\xf0"
    for name, data in (("whole", grey), ("short", grey[:60]), ("huge", bytes(huge)),
                       ("components", bytes(components)), ("jp2-box", bytes(lying_box)), ("rgb", rgb)):
        seeds["inline-jpx-" + name] = b"\x01q 40 0 0 20 0 0 cm BI /W 4 /H 2 /F /JPXDecode ID " + data + b"\nEI Q"
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
