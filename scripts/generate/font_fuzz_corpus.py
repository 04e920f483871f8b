#!/usr/bin/env python3
"""Writes the seed corpus of the font reader's fuzz target into tests/data/fuzz/fonts:
small sfnt, collection and WOFF files built here byte by byte (glyphs, every cmap
format, composites), and damaged forms of them (cut, counts and offsets past the data,
loops in composites). Rerun it instead of editing the files; the regression-* files
beside them are inputs the fuzzer found faults with and are kept."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "fuzz", "fonts")


def pad4(b):
    return b + b"\0" * (-len(b) % 4)


def sfnt(tables, version=0x00010000, base=0):
    """An sfnt whose offsets count from base (for collections)."""
    n = len(tables)
    head = struct.pack(">IHHHH", version, n, 16, 0, n * 16 - 16 if n else 0)
    data = b""
    directory = b""
    at = base + 12 + 16 * n
    for tag, body in tables:
        directory += struct.pack(">4sIII", tag.encode("latin-1"), 0, at + len(data), len(body))
        data += pad4(body)
    return head + directory + data


def head_table(loca_format=0, units=1000):
    return struct.pack(">HHIIIHHqqhhhhHHhhh", 1, 0, 0x10000, 0, 0x5F0F3CF5, 3, units, 0, 0,
                       0, 0, 500, 700, 0, 8, 2, loca_format, 0)


def hhea_table(metrics):
    return struct.pack(">HHhhhHhhhhhh4hhH", 1, 0, 800, -200, 0, 600, 0, 0, 600, 1, 0, 0, 0, 0, 0, 0, 0, metrics)


def maxp_table(glyphs):
    return struct.pack(">IH", 0x10000, glyphs) + b"\0" * 26


def triangle(size):
    data = struct.pack(">HH", 2, 0) + bytes([1, 1, 1]) + struct.pack(">hhhhhh", 0, size, -size, 0, 0, size)
    return struct.pack(">hhhhh", 1, 0, 0, size, size) + data


def curvy():
    # Short coordinates, repeats and an off-curve point, with two instructions.
    data = struct.pack(">HHH", 1, 3, 2) + b"\xb0\x01" + bytes([0x3F, 1, 0x02, 0x33])
    data += bytes([10, 20, 30, 4]) + bytes([5, 6]) + struct.pack(">h", -7) + bytes([8])
    return struct.pack(">hhhhh", 2, 0, 0, 30, 8) + data


def composite(parts, flags_extra=0):
    data = b""
    for i, gid in enumerate(parts):
        more = 0x20 if i + 1 < len(parts) else 0
        data += struct.pack(">HHbb", 0x0002 | more | flags_extra, gid, 0, 0)
        if flags_extra & 0x80:
            data += struct.pack(">hhhh", 0x4000, 0, 0, 0x4000)
    return struct.pack(">hhhhh", -1, 0, 0, 100, 100) + data


def glyf_loca(glyphs, long=True):
    glyf = b""
    offsets = []
    for g in glyphs:
        offsets.append(len(glyf))
        glyf += pad4(g)
    offsets.append(len(glyf))
    loca = b"".join(struct.pack(">I" if long else ">H", o if long else o // 2) for o in offsets)
    return glyf, loca


def cmap4(segments, ids=()):
    n = len(segments)
    body = struct.pack(">HHHHHHH", 4, 16 + 8 * n + 2 * len(ids), 0, 2 * n, 2, 0, 0)
    body += b"".join(struct.pack(">H", s[1]) for s in segments) + b"\0\0"
    body += b"".join(struct.pack(">H", s[0]) for s in segments)
    body += b"".join(struct.pack(">h", s[2]) for s in segments)
    body += b"".join(struct.pack(">H", s[3]) for s in segments)
    body += b"".join(struct.pack(">H", i) for i in ids)
    return body


def cmap12(groups, fmt=12):
    body = struct.pack(">HHIII", fmt, 0, 16 + 12 * len(groups), 0, len(groups))
    return body + b"".join(struct.pack(">III", *g) for g in groups)


def cmap_table(records):
    """records: (platform, encoding, subtable bytes); equal bytes objects share an offset."""
    body = struct.pack(">HH", 0, len(records))
    subtables, offsets = b"", {}
    at = 4 + 8 * len(records)
    for _, _, sub in records:
        if id(sub) not in offsets:
            offsets[id(sub)] = at + len(subtables)
            subtables += sub
    for p, e, sub in records:
        body += struct.pack(">HHI", p, e, offsets[id(sub)])
    return body + subtables


def name_table(names):
    strings, records = b"", b""
    for p, e, nid, text in names:
        raw = text.encode("utf-16-be") if p == 3 else text.encode("latin-1")
        records += struct.pack(">HHHHHH", p, e, 0x409 if p == 3 else 0, nid, len(raw), len(strings))
        strings += raw
    return struct.pack(">HHH", 0, len(names), 6 + 12 * len(names)) + records + strings


def truetype(glyphs, cmap, extra=(), long=True, name=None):
    glyf, loca = glyf_loca(glyphs, long)
    hmtx = b"".join(struct.pack(">Hh", 500 + 10 * i, 0) for i in range(len(glyphs)))
    tables = [("OS/2", struct.pack(">H", 3) + b"\0" * 94), ("cmap", cmap),
              ("glyf", glyf), ("head", head_table(1 if long else 0)), ("hhea", hhea_table(len(glyphs))),
              ("hmtx", hmtx), ("loca", loca), ("maxp", maxp_table(len(glyphs))),
              ("name", name if name is not None else name_table([(1, 0, 1, "Seed"), (3, 1, 1, "Seed")])),
              ("post", struct.pack(">IIhhIIIII", 0x20000, 0, -100, 50, 0, 0, 0, 0, 0)
               + struct.pack(">H", len(glyphs)) + b"".join(struct.pack(">H", 258 + i) for i in range(len(glyphs)))
               + b"".join(bytes([4]) + b"g%03d" % i for i in range(len(glyphs))))]
    tables += list(extra)
    return sfnt(sorted(tables))


def woff(font, compress=True):
    version, n = struct.unpack(">IH", font[:6])
    entries, data = [], b""
    at = 44 + 20 * n
    for i in range(n):
        tag, _, off, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        raw = font[off:off + length]
        packed = zlib.compress(raw) if compress else raw
        if len(packed) >= len(raw):
            packed = raw
        entries.append(struct.pack(">4sIIII", tag, at + len(data), len(packed), len(raw), 0))
        data += pad4(packed)
    total = len(font)  # the sfnt written above pads every table, as totalSfntSize counts
    header = struct.pack(">4sIIHHIHHIIIII", b"wOFF", version, 44 + 20 * n + len(data), n, 0, total, 1, 0, 0, 0, 0, 0, 0)
    return header + b"".join(entries) + data


def collection(fonts_tables):
    header_len = 12 + 4 * len(fonts_tables)
    out = bytearray(struct.pack(">4sII", b"ttcf", 0x10000, len(fonts_tables)) + b"\0" * (4 * len(fonts_tables)))
    for i, tables in enumerate(fonts_tables):
        while len(out) % 4:
            out += b"\0"
        at = len(out)
        struct.pack_into(">I", out, 12 + 4 * i, at)
        out += sfnt(tables, base=at)
    assert header_len <= len(out)
    return bytes(out)


def main():
    os.makedirs(OUT, exist_ok=True)
    # Inputs the fuzzer found faults with (regression-*) stay.
    for f in os.listdir(OUT):
        if not f.startswith("regression-"):
            os.remove(os.path.join(OUT, f))
    files = {}
    glyphs = [triangle(100), b"", triangle(300), curvy(), composite([2, 3]), composite([4, 0], 0x80)]
    latin4 = cmap4([(0x41, 0x46, -0x40, 0), (0xFFFF, 0xFFFF, 1, 0)])
    shared = cmap4([(0x20, 0x21, 0, 4), (0x41, 0x43, -0x40, 0), (0xFFFF, 0xFFFF, 1, 0)], [1, 0])
    files["truetype-format4.ttf"] = truetype(glyphs, cmap_table([(0, 3, shared), (3, 1, shared)]))
    files["truetype-short-loca.ttf"] = truetype(glyphs, cmap_table([(3, 1, latin4)]), long=False)
    f12 = cmap12([(0x41, 0x46, 0), (0x1F600, 0x1F601, 4)])
    f14 = struct.pack(">HII", 14, 10 + 11 + 8, 1) + b"\0\xfe\x0f" + struct.pack(">II", 21, 0) + struct.pack(">II", 1, 0x41)
    files["truetype-format12-14.ttf"] = truetype(glyphs, cmap_table([(0, 4, f12), (0, 5, f14), (3, 1, latin4), (3, 10, f12)]))
    f0 = struct.pack(">HHH", 0, 262, 0) + bytes([(c - 0x40) if 0x41 <= c <= 0x46 else 0 for c in range(256)])
    f6 = struct.pack(">HHHHH", 6, 10 + 12, 0, 0x41, 6) + struct.pack(">6H", 0, 1, 2, 3, 4, 5)
    f10 = struct.pack(">HHIIII", 10, 0, 20 + 4, 0, 0x10000, 2) + struct.pack(">HH", 4, 5)
    f13 = cmap12([(0x3000, 0x30FF, 2)], 13)
    f8 = struct.pack(">HHII", 8, 0, 8208 + 12, 0) + b"\0" * 8192 + struct.pack(">IIII", 1, 0x41, 0x46, 0)
    f2 = struct.pack(">HHH", 2, 10, 0) + b"\0\0\0\0"
    files["truetype-every-format.ttf"] = truetype(glyphs, cmap_table(
        [(1, 0, f0), (1, 1, f6), (3, 10, f10), (0, 6, f13), (3, 99, f8), (3, 2, f2), (3, 1, latin4)]))
    base = files["truetype-format4.ttf"]
    files["woff-compressed.woff"] = woff(base)
    files["woff-raw.woff"] = woff(base, compress=False)
    small = [("cmap", cmap_table([(3, 1, latin4)])), ("head", head_table(1)), ("hhea", hhea_table(1)),
             ("maxp", maxp_table(1))]
    files["collection-three.ttc"] = collection([small, small[:2] + [("hhea", hhea_table(0)), ("maxp", maxp_table(0))], small])
    cff = [("CFF ", b"\x01\x00\x04\x01" + b"\0" * 12), ("cmap", cmap_table([(3, 1, latin4)])),
           ("head", head_table()), ("hhea", hhea_table(0)), ("maxp", struct.pack(">IH", 0x5000, 6))]
    files["opentype-cff.otf"] = sfnt(cff, version=0x4F54544F)
    files["bitmap-only.ttf"] = sfnt([("CBDT", b"\0\3\0\0"), ("CBLC", b"\0\3\0\0"), ("head", head_table()),
                                     ("hhea", hhea_table(0)), ("maxp", maxp_table(3))])
    # Damaged forms.
    for cut in (0, 3, 11, 12, 40, 100, 200, len(base) // 2, len(base) - 3):
        files["cut-%d.ttf" % cut] = base[:cut]
    files["cut-woff.woff"] = files["woff-compressed.woff"][:-20]
    bad = bytearray(base)
    struct.pack_into(">H", bad, 4, 0xFFFF)
    files["many-tables.ttf"] = bytes(bad)
    bad = bytearray(base)
    struct.pack_into(">I", bad, 12 + 8, 0x7FFFFFF0)
    files["table-outside.ttf"] = bytes(bad)
    files["composite-cycle.ttf"] = truetype([composite([1]), composite([2]), composite([0])], cmap_table([(3, 1, latin4)]))
    chain = [composite([i + 1]) for i in range(80)] + [triangle(5)]
    files["composite-deep.ttf"] = truetype(chain, cmap_table([(3, 1, latin4)]))
    files["composite-past-end.ttf"] = truetype([composite([900]), triangle(4)], cmap_table([(3, 1, latin4)]))
    huge12 = struct.pack(">HHIII", 12, 0, 28, 0, 0x0FFFFFFF) + struct.pack(">III", 1, 2, 3)
    files["format12-huge-count.ttf"] = truetype(glyphs, cmap_table([(3, 10, huge12)]))
    # Ten million groups declared for a font of six glyphs, two of them there.
    many12 = struct.pack(">HHIII", 12, 0, 16 + 24, 0, 10000000) + struct.pack(">6I", 0x41, 0x42, 1, 0x43, 0x44, 3)
    files["format12-ten-million-groups.ttf"] = truetype(glyphs, cmap_table([(3, 10, many12), (3, 1, latin4)]))
    files["format4-huge-segments.ttf"] = truetype(glyphs, cmap_table([(3, 1, struct.pack(">HHHH", 4, 0xFFFF, 0, 0xFFFE) + b"\0" * 6)]))
    short14 = struct.pack(">HII", 14, 4, 3) + b"\0" * 33
    files["format14-short.ttf"] = truetype(glyphs, cmap_table([(0, 5, short14), (3, 1, latin4)]))
    glyf, loca = glyf_loca(glyphs)
    loca = bytearray(loca)
    struct.pack_into(">I", loca, 8, 0)
    files["loca-backwards.ttf"] = sfnt([("glyf", glyf), ("head", head_table(1)), ("hhea", hhea_table(0)),
                                        ("loca", bytes(loca)), ("maxp", maxp_table(len(glyphs)))])
    bad = bytearray(name_table([(3, 1, 1, "Seed")]))
    struct.pack_into(">H", bad, 6 + 10, 0xFFF0)
    files["name-string-outside.ttf"] = truetype(glyphs[:1], cmap_table([(3, 1, latin4)]), name=bytes(bad))
    w = bytearray(files["woff-compressed.woff"])
    struct.pack_into(">I", w, 44 + 12, struct.unpack(">I", w[44 + 12:48 + 12])[0] + 1)
    files["woff-wrong-length.woff"] = bytes(w)
    files["ttcf-huge-count.ttc"] = struct.pack(">4sII", b"ttcf", 0x10000, 0x7FFFFFFF) + b"\0" * 16
    files["empty.bin"] = b""
    for name, data in sorted(files.items()):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    print("%d files in %s" % (len(files), os.path.normpath(OUT)))


if __name__ == "__main__":
    main()
