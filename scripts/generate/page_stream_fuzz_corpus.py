#!/usr/bin/env python3
"""Writes the seed corpus of the recorded page stream's fuzz target into
tests/data/fuzz/pagestream: lists of each record kind built here field by field
(little-endian; strings as an int32 count of UTF-16 units), a list of every kind, and
damaged forms (cut, counts past the data, unknown kinds, values out of range). Rerun it
instead of editing the seed-* files; the grown-* and found-* files beside them are
inputs the fuzzer grew or found faults with and are kept."""
import os
import struct

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "fuzz", "pagestream")


def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def i32(v):
    return struct.pack("<i", v)


def f32(*vs):
    return b"".join(struct.pack("<f", v) for v in vs)


def string(s):
    units = s.encode("utf-16-le")
    return i32(len(units) // 2) + units


def matrix(a11=1, a12=0, a21=0, a22=1, a31=0, a32=0, kind=0):
    return f32(a11, a12, a21, a22, a31, a32) + u8(kind) + b"\0\0\0"


def brush(kind=0, color=0xFF000000, colors=(), positions=(), m=None, angle=0.0, fill=(0, 0, 0, 0)):
    return (u8(kind) + u32(color) + f32(1, 2, 5, 5, 4, 4, 3) + (m or matrix()) + f32(angle) + f32(0, 0, 10, 0)
            + f32(*fill) + u8(0) + i32(len(colors)) + b"".join(u32(c) for c in colors)
            + i32(len(positions)) + f32(*positions))


def pen(join=0, cap=0, color=0xFF000000, width=1.0, style=0, dashes=()):
    return (u8(join) + u8(cap) + u32(color) + f32(width) + u8(style) + f32(0) + u8(0) + i32(len(dashes))
            + f32(*dashes))


def text_style(color=0xFF000000, opacity=1.0, overflow=0, decoration=0, writing=0, bidi=0):
    return (f32(0, 0, opacity) + u8(overflow) + u8(0) + u8(0) + u8(0) + u32(color) + u32(0) + u32(0) + u8(decoration)
            + b"\0\0\0" + f32(0, 0, 0) + u8(writing) + u8(bidi) + b"\0\0")


def text(s, family="Arial", height=12.0, style=0, r=(0, 0, 100, 12), ts=None):
    return (u16(1) + string(s) + string(family) + f32(height) + u16(style) + u8(0) + u8(0) + f32(*r) + u32(0)
            + f32(1) + (ts or text_style()))


def path_fill(data, b=None):
    return u16(2) + string(data) + u8(0) + u8(0) + u8(1) + (b or brush())


def path_stroke(data, p=None, b=None):
    return u16(2) + string(data) + u8(0) + u8(1) + u8(0) + (p or pen()) + (u8(1) + b if b else u8(0))


def line(p=None):
    return u16(3) + f32(0, 0, 50, 50) + (p or pen())


def image(data=b"\x89PNG\r\n\x1a\n"):
    return u16(4) + f32(0, 0, 8, 8) + f32(10, 10, 18, 18) + f32(1) + i32(len(data)) + data


def state(save):
    return u16(6) + u8(1 if save else 0)


def clip(data=None):
    body = u16(7) + f32(0, 0, 100, 100)
    if data is None:
        return body + u8(0)
    return body + u8(1) + string(data) + u8(1) + u8(0)


def ellipse(b=None, p=None):
    head = u16(8) + f32(5, 5, 10, 10)
    return head + (u8(1) + b if b is not None else u8(0) + (p or pen()))


def rect(fill=True, b=None, p=None, rounded=False):
    head = u16(9) + f32(1, 2, 30, 40, 3 if rounded else 0, 3 if rounded else 0) + u8(1 if rounded else 0)
    if fill:
        return head + u8(1) + (u8(1) + b if b is not None else u8(0) + u32(0xFFFF0000))
    return head + u8(0) + (u8(1) + p if p is not None else u8(0) + u32(0xFF00FF00) + f32(1.5))


def page(*records, count=None):
    return i32(len(records) if count is None else count) + b"".join(records)


def main():
    os.makedirs(OUT, exist_ok=True)
    for f in os.listdir(OUT):
        if f.startswith("seed-"):
            os.remove(os.path.join(OUT, f))
    gradient = brush(1, 0, (0xFFFF0000, 0xFF0000FF), (0, 1), angle=90, fill=(0, 0, 10, 20))
    radial = brush(2, 0, (0xFFFFFFFF, 0x80808080, 0xFF000000), (0, 0.5, 1), m=matrix(1, 0, 0, 2, 0, 0, 2))
    dashed = pen(2, 2, 0xFF000000, 2, 1, (3, 1))
    every = [
        state(True), u16(5) + matrix(0, 1, -1, 0, 5, 6, 4), clip(), clip("M0 0h10 v5 h-10 z"),
        text("Hello world", "Times New Roman", 16, 2), text("Page 1 of 3", "monospace", 10, 1),
        u16(0), path_fill("M0 0L10 0L10 5Z", gradient), path_fill("M0 0C1 2 3 4 5 6A5 5 0 1 1 9 9z", radial),
        path_stroke("M0 0l10 10", dashed, brush()), line(dashed), ellipse(b=brush(0, 0xFFFF0000)),
        ellipse(p=pen()), rect(), rect(fill=False), rect(fill=False, p=dashed, rounded=True),
        rect(b=gradient), image(), state(False),
    ]
    files = {
        "seed-empty.bin": page(),
        "seed-negative-count.bin": i32(-5),
        "seed-state.bin": page(state(True), state(False)),
        "seed-matrix.bin": page(u16(5) + matrix(2, 0, 0, 3, 10, 20, 2)),
        "seed-text.bin": page(text("a b  "), text("\u00e9t\u00e9", "Helvetica Bold", 9.5, 0x7FF,
                                                  ts=text_style(0x80112233, 0.5, 1, 4, 4, 5))),
        "seed-paths.bin": page(path_fill("M0 0L10 0L10 5Z", gradient), path_stroke("M0 0l10 10", dashed, radial)),
        "seed-line.bin": page(line(dashed)),
        "seed-image.bin": page(image(), image(b"")),
        "seed-clips.bin": page(clip(), clip("M1 2L5 9")),
        "seed-shapes.bin": page(ellipse(b=radial), ellipse(p=dashed), rect(), rect(fill=False)),
        "seed-every-kind.bin": page(*every),
        "seed-unknown-kind.bin": page(state(True), u16(10)),
        "seed-too-many.bin": page(state(True), count=1000000),
        "seed-long-string.bin": i32(1) + u16(1) + i32(0x7FFFFFFF) + b"\0" * 8,
        "seed-join-out-of-range.bin": page(line(pen(join=7))),
        "seed-cut.bin": page(*every)[:200],
        "seed-image-brush.bin": page(ellipse(b=brush(3, 0xFF00FF00))),
    }
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
