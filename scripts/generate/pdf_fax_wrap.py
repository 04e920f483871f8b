#!/usr/bin/env python3
"""Wraps the single strip of a Group 3 fax TIFF (as tiffcp writes it: an end-of-line
code before each row, K from the T4Options two-dimensional bit and the resolution) into
a one-page PDF whose image XObject carries the strip unchanged with CCITTFaxDecode.
Usage: pdf_fax_wrap.py in.tif out.pdf"""
import struct
import sys


def read_tags(data):
    order = "<" if data[:2] == b"II" else ">"
    (ifd,) = struct.unpack(order + "I", data[4:8])
    (count,) = struct.unpack(order + "H", data[ifd:ifd + 2])
    tags = {}
    sizes = {1: 1, 3: 2, 4: 4, 5: 8}
    for i in range(count):
        entry = data[ifd + 2 + 12 * i: ifd + 14 + 12 * i]
        tag, kind, n = struct.unpack(order + "HHI", entry[:8])
        size = sizes.get(kind, 1) * n
        raw = entry[8:12] if size <= 4 else data[struct.unpack(order + "I", entry[8:12])[0]:][:size]
        if kind == 3:
            values = struct.unpack(order + "H" * n, raw[:2 * n])
        elif kind == 4:
            values = struct.unpack(order + "I" * n, raw[:4 * n])
        elif kind == 5:
            values = [struct.unpack(order + "II", raw[8 * j:8 * j + 8]) for j in range(n)]
        else:
            values = tuple(raw[:n])
        tags[tag] = values
    return tags


def main():
    data = open(sys.argv[1], "rb").read()
    tags = read_tags(data)
    width, height = tags[256][0], tags[257][0]
    if len(tags[273]) != 1:
        sys.exit("one strip expected")
    strip = data[tags[273][0]:tags[273][0] + tags[279][0]]
    options = tags.get(292, (0,))[0]
    k = 0
    if options & 1:
        # libtiff codes two-dimensionally with K 4 above 150 lines per inch, else 2.
        num, den = tags.get(283, [(72, 1)])[0]
        unit = tags.get(296, (2,))[0]
        dpi = num / den * (2.54 if unit == 3 else 1)
        k = 4 if dpi > 150 else 2
    black_is_1 = "true" if tags.get(262, (0,))[0] == 1 else "false"
    parms = f"<< /K {k} /Columns {width} /Rows {height} /EndOfLine true /BlackIs1 {black_is_1} >>"
    content = f"q {width} 0 0 {height} 0 0 cm /Im0 Do Q".encode()
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {width} {height}] "
        f"/Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>".encode(),
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        f"<< /Type /XObject /Subtype /Image /Width {width} /Height {height} /ColorSpace /DeviceGray "
        f"/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms {parms} /Length {len(strip)} >>\nstream\n".encode()
        + strip + b"\nendstream",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    open(sys.argv[2], "wb").write(out)


if __name__ == "__main__":
    main()
