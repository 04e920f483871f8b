#!/usr/bin/env python3
"""Writes the seed corpus of the OfficeArt fuzz target (fuzz/OfficeArtFuzzEntry.h):

  tests/data/fuzz/officeart/<name>

Each seed is a mode byte (0 shape container, 1 client text box, 2 style runs, 3
environment and drawings) and the reader's bytes: well-formed records of every kind the
readers know ([MS-ODRAW] and [MS-PPT] layouts) and damaged forms of them (cut short,
lengths and counts past the end, nesting past the depth limit, colours that name
themselves); and, from three presentations of the shared corpus (Apache POI's test
files), their "PowerPoint Document" streams and the bodies of their shape containers
that hold text.

Run from anywhere: python3 scripts/generate/officeart_fuzz_corpus.py
"""
import os
import struct

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "officeart")


def rec(rtype, body, instance=0, version=0, length=None):
    n = len(body) if length is None else length
    return struct.pack("<HHI", (instance << 4) | version, rtype, n) + body


def container(rtype, body, length=None):
    return rec(rtype, body, 0, 0xF, length)


def props(entries, rtype=0xF00B, complex_data=b""):
    body = b"".join(struct.pack("<Hi", pid, value) for pid, value in entries) + complex_data
    return rec(rtype, body, len(entries), 3)


def pf(masks, values):
    return struct.pack("<I", masks) + values


def style_runs(text_length):
    para = struct.pack("<IH", text_length + 1, 0) + pf(0x80 | 0x800 | 0x1000 | 0xF, struct.pack("<HHHh", 0xF, 0x2022, 1, 100))
    char = struct.pack("<I", text_length + 1) + struct.pack("<IHHH", 0x1 | 0x10000 | 0x20000, 1, 2, 24)
    return para + char


def textbox():
    text = "Hello\rWorld".encode("utf-16-le")
    return (rec(0x0F9F, struct.pack("<I", 1)) + rec(0x0FA0, text) + rec(0x0FA1, style_runs(11)) +
            rec(0x0FA2, struct.pack("<IH", 6, 0) + struct.pack("<IH", 6, 1)) +
            rec(0x0FA6, struct.pack("<IHH", 3, 1, 2)) + rec(0x0FAA, b"\0" * 8) +
            rec(0x0FA8, b"Caf\xe9") + rec(0x0F9E, struct.pack("<i", 2)))


def shape_body(shape_id=1025, flags=0):
    vertices = struct.pack("<HHH", 2, 2, 0xFFF0) + struct.pack("<hhhh", 0, 0, 100, 100)
    table = props([(0x0080, 4), (0x0181, 0x100000F0), (0x01C0, 0x100000F7), (0x0301, 1024),
                   (0x8000 | 0x0145, 0), (0x8000 | 0x0380, 4), (0x03BF, 0x00020002)],
                  complex_data=vertices + b"name")
    return (rec(0xF00A, struct.pack("<II", shape_id, flags), 202, 2) +
            rec(0xF009, struct.pack("<iiii", 0, 0, 100, 100), 0, 1) + table +
            props([(0x0392, 1), (0x0391, 3)], 0xF122) +
            rec(0xF010, struct.pack("<hhhh", 1440, 720, 2880, 2160)) +
            rec(0xF00F, struct.pack("<iiii", 1, 2, 3, 4)) +
            container(0xF011, rec(0x0BC3, struct.pack("<iBBBB", 1, 2, 3, 0, 0)) + rec(0x0BDB, b"\x01")) +
            container(0xF00D, textbox()))


def drawn_shape_body(shape_type, entries, complex_data):
    """A shape container whose property table carries what the renderer draws."""
    return (rec(0xF00A, struct.pack("<II", 2048, 0x40), shape_type, 2) +
            rec(0xF010, struct.pack("<hhhh", 0, 0, 1440, 720)) +
            props(entries, complex_data=complex_data))


def imso_array(element_size, items, fmt):
    return struct.pack("<HHH", len(items), len(items), element_size) + b"".join(struct.pack(fmt, *i) for i in items)


def drawn_seeds():
    shades = imso_array(8, [(0x000000, 0), (0xFFFFFF, 0x10000)], "<Ii")
    yield "draw-fills", drawn_shape_body(1, [
        (0x0181, 0x0000FF), (0x0182, 0x8000), (0x0180, 7), (0x018B, -90 << 16), (0x018C, 50), (0x0183, 0x08000002),
        (0x8000 | 0x0197, len(shades)), (0x01C0, 0x00FF00), (0x01CB, 19050), (0x01CE, 5), (0x0201, 0x808080),
        (0x0204, 0x8000), (0x023F, 0x00020002), (0x0104, 1), (0x0104, 3), (0x0186, 2), (0x0102, 0x4000),
        (0x0004, 90 << 16)], shades)
    vertices = imso_array(8, [(0, 0), (21600, 0), (21600, 21600), (0, 21600), (5, 5), (6, 6), (7, 7)], "<ii")
    segments = imso_array(2, [(0x4000,), (0x0003,), (0x2001,), (0xA000,), (0x6001,), (0x8000,)], "<H")
    inscribe = imso_array(16, [(1000, 1000, 20000, 20000)], "<iiii")
    yield "draw-custom-geometry", drawn_shape_body(0, [
        (0x0142, 21600), (0x0143, 21600), (0x8000 | 0x0145, 0), (0x8000 | 0x0146, 0), (0x8000 | 0x0157, len(inscribe)),
        (0x0181, 0x0000FF), (0x01CB, 12700)], vertices + segments + inscribe)
    half = imso_array(0xFFF0, [(0, 0), (100, 0), (100, 100)], "<hh")
    yield "draw-half-vertices-many-segments", drawn_shape_body(0, [
        (0x0142, 100), (0x0143, 100), (0x8000 | 0x0145, 0), (0x8000 | 0x0146, 0)],
        half + imso_array(2, [(0x20FF,)] * 8, "<H"))
    text = "Word\r\nArt\x0bline\tend".encode("utf-16-le")
    font = "Ar;ial<b>".encode("utf-16-le")
    yield "draw-wordart", drawn_shape_body(136, [
        (0x8000 | 0x00C0, len(text)), (0x8000 | 0x00C5, len(font)), (0x00FF, 0x00300030), (0x0181, 0x0000FF),
        (0x0147, 10800)], text + font)
    yield "draw-preset-adjusted", drawn_shape_body(61, [
        (0x0147, 1350), (0x0148, 25920), (0x0181, 0x0000FF), (0x01C0, 0), (0x01CE, 1)], b"")


def blip(rtype, word, payload):
    return rec(rtype, payload, word >> 4, word & 0xF)


def bse(blip_bytes, delay=0xFFFFFFFF, name=b""):
    body = struct.pack("<BB16sHIIIBBBB", 6, 6, b"\x11" * 16, 0xFF, len(blip_bytes), 1, delay, 0, len(name), 0, 0)
    return rec(0xF007, body + (name + blip_bytes if delay == 0xFFFFFFFF else b""), 6, 2)


def metafile(stored, uncompressed, compression):
    return (b"\xaa" * 16 + struct.pack("<IiiiiiiIBB", uncompressed, 0, 0, 100, 100, 914400, 914400, len(stored),
                                        compression, 0xFE) + stored)


def blip_store_seeds():
    import zlib
    png = blip(0xF01E, 0x6E00, b"\xaa" * 16 + b"\xff" + b"\x89PNG" + b"\0" * 20)
    emf = zlib.compress(b"\1\0\0\0" + b"\0" * 96)
    dib = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, 16, 0, 0, 0, 0) + b"\x10" * 16
    store = (bse(png, name=b"n" * 10) + rec(0xF00B, b"\0" * 6) +
             bse(blip(0xF01A, 0x3D40, metafile(emf, 100, 0))) +
             bse(blip(0xF01B, 0x2170, b"\xbb" * 16 + metafile(b"\1\0\9\0", 4, 0xFE))) +
             bse(blip(0xF01F, 0x7A80, b"\xaa" * 16 + b"\xff" + dib)) +
             bse(blip(0xF029, 0x6E40, b"\xaa" * 16 + b"\xff" + b"II*\0"), 0))
    yield "store-every-kind", store
    yield "store-inflate-past-ratio", bse(blip(0xF01A, 0x3D40, metafile(emf, 0x7FFFFFFF, 0)))
    yield "store-sizes-past-end", bse(blip(0xF01E, 0x6E00, b"\xaa" * 17)[:8] + b"\xaa" * 20)[:60]
    yield "store-cut", store[:len(store) // 2]


def environment():
    face = "Arial".encode("utf-16-le").ljust(68, b"\0")
    fonts = container(0x07D5, rec(0x0FB7, face) + rec(0x0FB8, b"\0" * 4) + rec(0x0FB7, face))
    level = pf(0x100 | 0x400, struct.pack("<HH", 576, 864)) + struct.pack("<IH", 0x20000, 18)
    master5 = struct.pack("<HH", 1, 0) + level
    master1 = struct.pack("<H", 2) + level + level
    return (fonts + rec(0x0FA3, master1, 1) + rec(0x0FA3, master5, 5) +
            rec(0x0FA4, struct.pack("<IH", 0x20000, 12)))


def drawing():
    def sp(shape_id, flags):
        return container(0xF004, rec(0xF00A, struct.pack("<II", shape_id, flags), 1, 2) +
                         rec(0xF010, struct.pack("<hhhh", 0, 0, 60, 60)))
    inner = container(0xF003, sp(1026, 1) + sp(1027, 0))
    top = container(0xF003, sp(1024, 5) + sp(1025, 0) + inner)
    dg = container(0xF002, rec(0xF008, struct.pack("<II", 4, 1027)) + top + sp(1028, 0x400))
    return container(0x03EE, container(0x040C, dg))


def deep(levels):
    body = b""
    for i in range(levels):
        body = container(0xF003, container(0xF004, rec(0xF00A, struct.pack("<II", i, 1), 1, 2)) + body)
    return container(0xF002, container(0xF003, body))


def seeds():
    shape = shape_body()
    yield "shape-full", b"\0" + shape
    for cut in (3, 9, 40, len(shape) // 2, len(shape) - 3):
        yield "shape-cut-%d" % cut, b"\0" + shape[:cut]
    yield "shape-fopt-count-past-end", b"\0" + rec(0xF00B, struct.pack("<Hi", 0x181, 1), 4095, 3)
    yield "shape-complex-past-end", b"\0" + props([(0x8000 | 0x0380, 0x7FFFFFFF)], complex_data=b"ab")
    yield "shape-array-past-end", b"\0" + props([(0x8000 | 0x0146, 0)], complex_data=struct.pack("<HHH", 0xFFFF, 0xFFFF, 0xFFFF))
    yield "shape-record-past-end", b"\0" + rec(0xF00D, textbox(), length=0x7FFFFFFF)
    yield "shape-self-colour", b"\0" + props([(0x0181, 0x100000F0), (0x0183, 0x100000F5), (0x0201, 0x100000F3)])
    yield "shape-odd-lengths", b"\0" + rec(0xF00A, b"\1\2\3") + rec(0xF010, b"\0" * 12) + rec(0xF00D, b"\0" * 4) + rec(0xF011, b"\0" * 5)
    box = textbox()
    yield "textbox-full", b"\1" + box
    yield "textbox-cut", b"\1" + box[: len(box) - 7]
    yield "textbox-huge-chars", b"\1" + rec(0x0FA0, b"a\0b\0", length=0x7FFFFFF0)
    yield "textbox-master-runs-odd", b"\1" + rec(0x0FA2, b"\1\0\0\0\1\0\2")
    runs = style_runs(11)
    yield "runs-full", b"\2" + struct.pack("<H", 11) + runs
    yield "runs-count-past-text", b"\2" + struct.pack("<H", 3) + struct.pack("<IHI", 1000, 0, 0) + struct.pack("<II", 2000, 0)
    yield "runs-negative-count", b"\2" + struct.pack("<H", 3) + struct.pack("<IHI", 0xFFFFFFFF, 0, 0) * 4
    yield "runs-every-mask", b"\2" + struct.pack("<H", 2) + struct.pack("<IHI", 3, 0, 0xFFFFFFFF) + b"\x10\x00" * 40 + struct.pack("<II", 3, 0xFFFFFFFF) + b"\x01\x00" * 20
    env = environment()
    yield "environment-full", b"\3" + env
    yield "environment-foreign-font", b"\3" + container(0x07D5, rec(0x0FA0, b"x\0"))
    yield "environment-bad-master", b"\3" + rec(0x0FA3, struct.pack("<H", 6) + b"\0" * 12, 9) + rec(0x0FA3, struct.pack("<H", 0xFFFF), 1)
    yield "environment-cut", b"\3" + env[: len(env) - 5]
    yield "drawing-groups", b"\3" + drawing()
    yield "drawing-deep", b"\3" + deep(120)
    yield "drawing-cut", b"\3" + drawing()[:70]
    for name, body in drawn_seeds():
        yield name, b"\0" + body
    for name, body in blip_store_seeds():
        yield name, b"\3" + body


CORPUS = os.environ.get("TESSIVO_CORPUS", os.path.join(ROOT, "..", "shared", "corpus"))
REAL = ["slideshow_text_shapes", "slideshow_with_textbox", "slideshow_bullets"]


def cfb_stream(data, wanted):
    """One stream of a compound file ([MS-CFB]) by name: FAT chains and the mini stream."""
    sector = 1 << struct.unpack_from("<H", data, 0x1E)[0]
    mini = 1 << struct.unpack_from("<H", data, 0x20)[0]
    first_dir = struct.unpack_from("<I", data, 0x30)[0]
    cutoff, first_minifat = struct.unpack_from("<II", data, 0x38)
    difat = [v for v in struct.unpack_from("<109i", data, 0x4C) if v >= 0]
    fat = []
    for s in difat:
        fat += struct.unpack_from("<%di" % (sector // 4), data, (s + 1) * sector)

    def chain(start, table, size_of, read):
        out, seen = b"", set()
        while start >= 0 and start not in seen and start < len(table):
            seen.add(start)
            out += read(start)
            start = table[start]
        return out

    def big(s):
        return data[(s + 1) * sector:(s + 2) * sector]

    directory = chain(first_dir, fat, sector, big)
    minifat_bytes = chain(first_minifat, fat, sector, big)
    minifat = list(struct.unpack("<%di" % (len(minifat_bytes) // 4), minifat_bytes))
    root_start = struct.unpack_from("<i", directory, 0x74)[0]
    ministream = chain(root_start, fat, sector, big)
    for at in range(0, len(directory), 128):
        length = struct.unpack_from("<H", directory, at + 0x40)[0]
        name = directory[at:at + max(0, length - 2)].decode("utf-16-le", "replace")
        if name != wanted:
            continue
        start, size = struct.unpack_from("<iI", directory, at + 0x74)
        if size < cutoff:
            body = chain(start, minifat, mini, lambda s: ministream[s * mini:(s + 1) * mini])
        else:
            body = chain(start, fat, sector, big)
        return body[:size]
    return None


def shape_bodies_with_text(stream):
    """The bodies of the shape containers of a record stream that hold a client text box."""
    found = []

    def walk(start, end, depth):
        at = start
        while at + 8 <= end and depth < 32:
            ver, rtype, length = struct.unpack_from("<HHI", stream, at)
            body_end = min(at + 8 + length, end)
            if rtype == 0xF004:
                if b"\x0d\xf0" in stream[at + 8:body_end]:
                    found.append(stream[at + 8:body_end])
            elif ver & 0xF == 0xF:
                walk(at + 8, body_end, depth + 1)
            at = body_end

    walk(0, len(stream), 0)
    return found


def real_seeds():
    for name in REAL:
        path = os.path.join(CORPUS, "ppt", name + ".ppt")
        if not os.path.exists(path):
            continue
        with open(path, "rb") as f:
            stream = cfb_stream(f.read(), "PowerPoint Document")
        if not stream:
            continue
        yield "real-%s-stream" % name, b"\3" + stream
        for i, body in enumerate(shape_bodies_with_text(stream)[-3:]):
            yield "real-%s-shape-%d" % (name, i), b"\0" + body


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in list(seeds()) + list(real_seeds()):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
