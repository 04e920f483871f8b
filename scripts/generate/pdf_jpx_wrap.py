#!/usr/bin/env python3
"""Wraps a JPEG 2000 file (JP2 or raw codestream) into a one-page PDF whose image XObject
carries it unchanged with JPXDecode. Usage: pdf_jpx_wrap.py in width height extra out.pdf,
where extra is more image dictionary entries (such as "/ColorSpace /DeviceRGB")."""
import sys


def main():
    source, width, height, extra, target = sys.argv[1:6]
    data = open(source, "rb").read()
    content = f"q {int(width) * 10} 0 0 {int(height) * 10} 0 0 cm /Im0 Do Q".encode()
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {int(width) * 10} {int(height) * 10}] "
        f"/Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>".encode(),
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        f"<< /Type /XObject /Subtype /Image /Width {width} /Height {height} {extra} "
        f"/Filter /JPXDecode /Length {len(data)} >>\nstream\n".encode() + data + b"\nendstream",
    ]
    out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    open(target, "wb").write(out)


if __name__ == "__main__":
    main()
