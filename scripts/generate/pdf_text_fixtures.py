#!/usr/bin/python3
"""Writes the PDF reader's text fixtures (tests/data/pdf/text), each PDF written object
by object around a subset of an installed Debian font:

- cid-unijis-truetype.pdf: a CIDFontType2 (Droid Sans Fallback) under UniJIS-UCS2-H with
  CIDSystemInfo Adobe-Japan1, a CIDToGIDMap stream from Adobe-Japan1 CIDs to the
  subset's glyphs, and no ToUnicode map.
- cid-unigb-truetype.pdf: the same under UniGB-UCS2-H and Adobe-GB1.
- cid-gbk-truetype.pdf: the same under GBK-EUC-H (one-byte ASCII, two-byte GBK codes).
- cid-unijis-tounicode-truetype.pdf: cid-unijis-truetype.pdf with a ToUnicode map.
- cid-identity-cff.pdf: a CIDFontType0 whose bare CFF program (FontFile3
  /CIDFontType0C, from Noto Sans CJK JP) has its charset renamed to Adobe-Japan1 CIDs,
  under Identity-H and Adobe-Japan1, no ToUnicode. CIDs 34 and 264 are both U+0041 in
  the collection (proportional and half-width A, both drawn with the program's A), and
  CID 632 is the sequence U+0030 U+FE00 (a slashed zero, drawn with the program's 0);
  CID 65000 lies beyond the collection's map (drawn with the program's #).
- cid-unijis-tounicode-cff.pdf: the same program kind under UniJIS-UCS2-H with a
  ToUnicode map (日本語AB).
- rtl-glyph-by-glyph.pdf: Hebrew (Noto Serif Hebrew) and Arabic presentation forms
  (Noto Naskh Arabic) as Identity-H fonts with ToUnicode maps, each glyph shown by its
  own Tm in reading order, right to left, as some producers write such text; a line
  with a word gap and no blank glyph; and a Latin line drawn the same way.
- cid-identity-truetype.pdf: Arabic presentation forms (Noto Naskh Arabic) under
  Identity-H and the Identity ordering without a ToUnicode map, glyph by glyph right to
  left: a no-break space drawn with the space glyph U+0020 maps too; on a line of its
  own a glyph no character maps.

The collections' maps are read from poppler-data (/usr/share/poppler). Needs fontTools
(python3-fonttools, scripts/setup.sh) and fonts-noto-cjk, fonts-droid-fallback,
fonts-noto-core; run with the system Python. Rerun after changing it; the output is
committed."""
import io
import os
import re
import zlib

from fontTools import subset
from fontTools.ttLib import TTFont, TTCollection

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "pdf", "text")
CMAPS = "/usr/share/poppler/cMap"
DROID = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"
NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
HEBREW = "/usr/share/fonts/truetype/noto/NotoSerifHebrew-Regular.ttf"
ARABIC = "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf"
LATIN = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def read_cmap(collection, name, wanted=None):
    """code -> value of a text CMap's cidchar/cidrange or bfchar/bfrange records (a
    value of one UTF-16 unit for the bf records), its usecmap parent first."""
    text = open(os.path.join(CMAPS, collection, name), encoding="latin-1").read()
    out = {}
    parent = re.search(r"/(\S+)\s+usecmap", text)
    if parent:
        out.update(read_cmap(collection, parent.group(1), wanted))
    for kind, body in re.findall(r"begin(cidchar|cidrange|bfchar|bfrange)(.*?)end\1", text, re.S):
        if kind in ("cidchar", "bfchar"):
            for src, dst in re.findall(r"<([0-9a-fA-F]+)>\s*<?([0-9a-fA-F]+)>?", body):
                code = int(src, 16)
                value = int(dst, 16) if kind == "bfchar" else int(dst)
                if kind == "bfchar" and len(dst) > 4:
                    continue
                if wanted is None or code in wanted:
                    out[code] = value
        else:
            for lo, hi, dst in re.findall(r"<([0-9a-fA-F]+)>\s*<([0-9a-fA-F]+)>\s*<?([0-9a-fA-F]+)>?", body):
                lo, hi = int(lo, 16), int(hi, 16)
                if kind == "bfrange" and len(dst) > 4:
                    continue
                base = int(dst, 16) if kind == "bfrange" else int(dst)
                for code in range(lo, hi + 1):
                    if wanted is None or code in wanted:
                        out[code] = base + code - lo
    return out


class PdfWriter:
    """Objects numbered from 1 in the order added; object 1 is the page tree of the one
    page finish_page writes."""

    def __init__(self):
        self.objects = [b""]

    def add(self, body):
        self.objects.append(body if isinstance(body, bytes) else body.encode("latin-1"))
        return len(self.objects)

    def stream(self, data, extra="", deflate=True):
        if deflate:
            data = zlib.compress(data, 9)
            extra += " /Filter /FlateDecode"
        return self.add(b"<< /Length %d%s >>\nstream\n" % (len(data), extra.encode()) + data + b"\nendstream")

    def finish_page(self, name, fonts, content):
        """The page (400 by 200) showing content with fonts (resource name to object),
        written to OUT/name with the page tree and the catalog."""
        content_id = self.stream(content.encode())
        resources = " ".join("/%s %d 0 R" % (key, ref) for key, ref in fonts.items())
        page_id = self.add("<< /Type /Page /Parent 1 0 R /MediaBox [0 0 400 200] /Resources << /Font << %s >> >> "
                           "/Contents %d 0 R >>" % (resources, content_id))
        self.objects[0] = b"<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page_id
        self.finish(os.path.join(OUT, name), 1)

    def finish(self, path, pages_id):
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        catalog = self.add("<< /Type /Catalog /Pages %d 0 R >>" % pages_id)
        offsets = []
        for i, body in enumerate(self.objects, 1):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)
        for off in offsets:
            out += b"%010d 00000 n \n" % off
        out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(self.objects) + 1, catalog, xref)
        with open(path, "wb") as f:
            f.write(out)


def subset_font(font, characters, glyph_names=()):
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.glyph_names = True
    sub = subset.Subsetter(options)
    sub.populate(unicodes=[ord(c) for c in characters], glyphs=list(glyph_names))
    sub.subset(font)
    return font


def widths_array(pairs):
    """W entries c [w] for each (cid, width) pair, in CID order."""
    return "[" + " ".join("%d [%d]" % (cid, w) for cid, w in sorted(pairs.items())) + "]"


def truetype_cid_font(writer, path, text, cmap_name, collection, supplement, base_name, encoding="utf-16-be",
                      to_unicode=False):
    """A Type 0 font under the predefined CMap cmap_name over a subset of path whose
    CIDToGIDMap sends each character's CID in collection to its glyph, with a ToUnicode
    map when to_unicode; the content codes of text, each character's bytes in
    encoding."""
    raw = [c.encode(encoding) for c in text]
    codes = [int.from_bytes(b, "big") for b in raw]
    code_cids = read_cmap(collection, cmap_name, set(codes))
    font = subset_font(TTFont(path, recalcTimestamp=False), text)
    best = font.getBestCmap()
    order = font.getGlyphOrder()
    upm = font["head"].unitsPerEm
    gid_of_cid, widths = {}, {}
    for c, code in zip(text, codes):
        cid = code_cids[code]
        name = best[ord(c)]
        gid_of_cid[cid] = order.index(name)
        widths[cid] = round(font["hmtx"][name][0] * 1000 / upm)
    cid_to_gid = bytearray(2 * (max(gid_of_cid) + 1))
    for cid, gid in gid_of_cid.items():
        cid_to_gid[2 * cid:2 * cid + 2] = gid.to_bytes(2, "big")
    data = io.BytesIO()
    font.save(data)
    program = writer.stream(data.getvalue(), " /Length1 %d" % len(data.getvalue()))
    map_id = writer.stream(bytes(cid_to_gid))
    registry, ordering = collection.split("-")
    descriptor = writer.add("<< /Type /FontDescriptor /FontName /%s /Flags 4 /FontBBox [0 -150 1000 880] "
                            "/ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 /FontFile2 %d 0 R >>"
                            % (base_name, program))
    descendant = writer.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /%s /CIDSystemInfo << /Registry (%s) "
                            "/Ordering (%s) /Supplement %d >> /FontDescriptor %d 0 R /DW 1000 /W %s "
                            "/CIDToGIDMap %d 0 R >>" % (base_name, registry, ordering, supplement, descriptor,
                                                         widths_array(widths), map_id))
    extra = ""
    if to_unicode:
        lines = ["/CIDInit /ProcSet findresource begin 12 dict begin begincmap",
                 "1 begincodespacerange <0000> <FFFF> endcodespacerange", "%d beginbfchar" % len(set(codes))]
        lines += ["<%04X> <%04X>" % (code, ord(c)) for code, c in sorted(set(zip(codes, text)))]
        lines += ["endbfchar", "endcmap CMapName currentdict /CMap defineresource pop end end"]
        extra = " /ToUnicode %d 0 R" % writer.stream("\n".join(lines).encode())
    font_id = writer.add("<< /Type /Font /Subtype /Type0 /BaseFont /%s /Encoding /%s /DescendantFonts [%d 0 R]%s >>"
                         % (base_name, cmap_name, descendant, extra))
    return font_id, "".join(b.hex().upper() for b in raw)


def write_truetype_fixture(name, text, cmap_name, collection, supplement, base_name, encoding="utf-16-be",
                           to_unicode=False):
    w = PdfWriter()
    font_id, hex_codes = truetype_cid_font(w, DROID, text, cmap_name, collection, supplement, base_name, encoding,
                                           to_unicode)
    w.finish_page(name, {"F1": font_id}, "BT /F1 24 Tf 1 0 0 1 20 120 Tm <%s> Tj ET" % hex_codes)


def noto_jp():
    for font in TTCollection(NOTO_CJK, recalcTimestamp=False).fonts:
        if font["name"].getDebugName(1) == "Noto Sans CJK JP":
            return font
    raise SystemExit("Noto Sans CJK JP is not in " + NOTO_CJK)


def write_cff_fixture():
    """The Adobe-Japan1 CIDs of 日, 本 and 語, then 34 and 264 (A twice), 632 (0) and
    65000 (#), under Identity-H."""
    ucs2 = read_cmap("Adobe-Japan1", "Adobe-Japan1-UCS2")
    wanted = [("日", None), ("本", None), ("語", None), ("A", 34), ("A", 264), ("0", 632), ("#", 65000)]
    cids = []
    for ch, cid in wanted:
        if cid is None:
            cid = min(k for k, v in ucs2.items() if v == ord(ch))
        cids.append(cid)
    write_cff_font_fixture("cid-identity-cff.pdf", wanted, cids, "Identity-H", "".join("%04X" % c for c in cids))


def write_cff_tounicode_fixture():
    """日本語AB under UniJIS-UCS2-H (codes are UCS-2 values) with a ToUnicode map."""
    text = "日本語AB"
    code_cids = read_cmap("Adobe-Japan1", "UniJIS-UCS2-H", {ord(c) for c in text})
    cids = [code_cids[ord(c)] for c in text]
    lines = ["/CIDInit /ProcSet findresource begin 12 dict begin begincmap",
             "1 begincodespacerange <0000> <FFFF> endcodespacerange", "%d beginbfchar" % len(text)]
    lines += ["<%04X> <%04X>" % (ord(c), ord(c)) for c in sorted(text)]
    lines += ["endbfchar", "endcmap CMapName currentdict /CMap defineresource pop end end"]
    write_cff_font_fixture("cid-unijis-tounicode-cff.pdf", [(c, None) for c in text], cids, "UniJIS-UCS2-H",
                           "".join("%04X" % ord(c) for c in text), "\n".join(lines))


def write_cff_font_fixture(file_name, wanted, cids, encoding, hex_codes, to_unicode=None):
    """A CIDFontType0 over Noto Sans CJK JP's glyphs of the characters of wanted, its
    charset renamed to cids, under encoding, showing hex_codes."""
    font = noto_jp()
    best = font.getBestCmap()
    originals = [best[ord(ch)] for ch, _ in wanted]
    font = subset_font(font, "", originals)
    # A glyph drawn for two CIDs is copied for the second.
    names = []
    for name in originals:
        if name in names:
            copy = name + ".copy"
            font["CFF "].cff.topDictIndex[0].CharStrings.charStrings[copy] = \
                font["CFF "].cff.topDictIndex[0].CharStrings.charStrings[name]
            font.setGlyphOrder(font.getGlyphOrder() + [copy])
            font["hmtx"][copy] = font["hmtx"][name]
            select = font["CFF "].cff.topDictIndex[0].FDSelect
            select.gidArray.append(select.gidArray[font.getGlyphOrder().index(name)])
            name = copy
        names.append(name)
    cff = font["CFF "].cff
    top = cff.topDictIndex[0]
    order = font.getGlyphOrder()
    renamed = {old: "cid%05d" % cid for old, cid in zip(names, cids)}
    renamed[order[0]] = ".notdef"
    charstrings = top.CharStrings
    new_order = [renamed[g] for g in order]
    charstrings.charStrings = {renamed[g]: charstrings.charStrings[g] for g in order}
    top.charset = new_order
    top.ROS = ("Adobe", "Japan1", 6)
    widths = {cid: font["hmtx"][old][0] for old, cid in zip(names, cids)}
    data = io.BytesIO()
    cff.compile(data, font)

    w = PdfWriter()
    program = w.stream(data.getvalue(), " /Subtype /CIDFontType0C")
    extra = " /ToUnicode %d 0 R" % w.stream(to_unicode.encode()) if to_unicode else ""
    descriptor = w.add("<< /Type /FontDescriptor /FontName /NotoSansCJKjp-Regular /Flags 4 "
                       "/FontBBox [-1002 -1048 2928 1808] /ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 733 "
                       "/StemV 80 /FontFile3 %d 0 R >>" % program)
    descendant = w.add("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /NotoSansCJKjp-Regular /CIDSystemInfo "
                       "<< /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> /FontDescriptor %d 0 R /DW 1000 "
                       "/W %s >>" % (descriptor, widths_array(widths)))
    font_id = w.add("<< /Type /Font /Subtype /Type0 /BaseFont /NotoSansCJKjp-Regular /Encoding /%s "
                    "/DescendantFonts [%d 0 R]%s >>" % (encoding, descendant, extra))
    w.finish_page(file_name, {"F1": font_id}, "BT /F1 24 Tf 1 0 0 1 20 120 Tm <%s> Tj ET" % hex_codes)


def identity_font(writer, path, characters, base_name, to_unicode=True, glyph_names=()):
    """An Identity-H font over a subset of path whose codes are the subset's glyph ids,
    with a ToUnicode map unless to_unicode is false; returns the font and a table giving
    a character's (or a kept glyph name's) code and advance in thousandths."""
    font = subset_font(TTFont(path, recalcTimestamp=False), characters, glyph_names)
    best = font.getBestCmap()
    order = font.getGlyphOrder()
    upm = font["head"].unitsPerEm
    info = {}
    for c in characters:
        name = best[ord(c)]
        info[c] = (order.index(name), round(font["hmtx"][name][0] * 1000 / upm))
    glyphs = {name: (order.index(name), round(font["hmtx"][name][0] * 1000 / upm)) for name in glyph_names}
    data = io.BytesIO()
    font.save(data)
    program = writer.stream(data.getvalue(), " /Length1 %d" % len(data.getvalue()))
    lines = ["/CIDInit /ProcSet findresource begin 12 dict begin begincmap",
             "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def",
             "/CMapName /Adobe-Identity-UCS def /CMapType 2 def",
             "1 begincodespacerange <0000> <FFFF> endcodespacerange",
             "%d beginbfchar" % len(info)]
    lines += ["<%04X> <%04X>" % (gid, ord(c)) for c, (gid, _) in sorted(info.items(), key=lambda i: i[1][0])]
    lines += ["endbfchar", "endcmap CMapName currentdict /CMap defineresource pop end end"]
    to_unicode_map = writer.stream("\n".join(lines).encode())
    descriptor = writer.add("<< /Type /FontDescriptor /FontName /%s /Flags 4 /FontBBox [-500 -500 1500 1200] "
                            "/ItalicAngle 0 /Ascent 900 /Descent -300 /CapHeight 700 /StemV 80 /FontFile2 %d 0 R >>"
                            % (base_name, program))
    descendant = writer.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /%s /CIDSystemInfo << /Registry (Adobe) "
                            "/Ordering (Identity) /Supplement 0 >> /FontDescriptor %d 0 R /DW 1000 /W %s "
                            "/CIDToGIDMap /Identity >>" % (base_name, descriptor,
                                                            widths_array({g: a for g, a in list(info.values()) +
                                                                          list(glyphs.values())})))
    font_id = writer.add("<< /Type /Font /Subtype /Type0 /BaseFont /%s /Encoding /Identity-H /DescendantFonts [%d 0 R]%s >>"
                         % (base_name, descendant, " /ToUnicode %d 0 R" % to_unicode_map if to_unicode else ""))
    info.update(glyphs)
    return font_id, info


def glyph_by_glyph(font, info, text, right, y, size, left_to_right=False):
    """Each glyph with its own Tm, in reading order; right to left from right (left to
    right from it with left_to_right). A character missing from info is a gap of a
    third of the size."""
    ops = ["/%s %d Tf" % (font, size)]
    x = right
    for c in text:
        if c not in info:
            x += (size / 3) if left_to_right else -(size / 3)
            continue
        gid, advance = info[c]
        width = advance * size / 1000
        if not left_to_right:
            x -= width
        ops.append("1 0 0 1 %.3f %.3f Tm <%04X> Tj" % (x, y, gid))
        if left_to_right:
            x += width
    return " ".join(ops)


HEBREW_LINE = "שלום עולם זהו טקסט"
HEBREW_GAP = "ספר\tחדש"
# Presentation forms of "مرحبا بالعالم" in reading order.
ARABIC_LINE = "\uFEE3\uFEAE\uFEA3\uFE92\uFE8E \uFE91\uFE8E\uFEDF\uFECC\uFE8E\uFEDF\uFEE2"
LATIN_LINE = "Left to right."


def write_rtl_fixture():
    w = PdfWriter()
    hebrew, hebrew_info = identity_font(w, HEBREW, sorted(set(HEBREW_LINE + HEBREW_GAP) - {"\t"}), "NotoSerifHebrew")
    arabic, arabic_info = identity_font(w, ARABIC, sorted(set(ARABIC_LINE)), "NotoNaskhArabic")
    latin, latin_info = identity_font(w, LATIN, sorted(set(LATIN_LINE)), "DejaVuSans")
    content = " ".join(["BT", glyph_by_glyph("F1", hebrew_info, HEBREW_LINE, 380, 160, 20),
                        glyph_by_glyph("F1", hebrew_info, HEBREW_GAP, 380, 120, 20),
                        glyph_by_glyph("F2", arabic_info, ARABIC_LINE, 380, 80, 20),
                        glyph_by_glyph("F3", latin_info, LATIN_LINE, 20, 40, 20, left_to_right=True), "ET"])
    w.finish_page("rtl-glyph-by-glyph.pdf", {"F1": hebrew, "F2": arabic, "F3": latin}, content)


# "مرحبا" and "باب" in presentation forms, in reading order, around a no-break space (the
# program's space glyph, which U+0020 maps too); a glyph that no character maps.
IDENTITY_LINE = ["\uFEE3", "\uFEAE", "\uFEA3", "\uFE92", "\uFE8E", "\u00A0", "\uFE91", "\uFE8E", "\uFE90"]
IDENTITY_UNMAPPED = "uni066E.init"


def write_identity_truetype_fixture():
    """cid-identity-truetype.pdf: an Identity-H CIDFontType2 of the Identity ordering
    (Noto Naskh Arabic) without a ToUnicode map, each glyph by its own Tm right to
    left."""
    w = PdfWriter()
    font, info = identity_font(w, ARABIC, sorted(set(IDENTITY_LINE) | {" "}), "NotoNaskhArabic", to_unicode=False,
                               glyph_names=[IDENTITY_UNMAPPED])
    w.finish_page("cid-identity-truetype.pdf", {"F1": font},
                  "BT %s %s ET" % (glyph_by_glyph("F1", info, IDENTITY_LINE, 380, 120, 24),
                                   glyph_by_glyph("F1", info, [IDENTITY_UNMAPPED], 380, 60, 24)))


def main():
    os.makedirs(OUT, exist_ok=True)
    write_truetype_fixture("cid-unijis-truetype.pdf", "日本語のテキスト、１２３。", "UniJIS-UCS2-H", "Adobe-Japan1", 6,
                           "DroidSansFallback")
    write_truetype_fixture("cid-unigb-truetype.pdf", "中文文本，测试。", "UniGB-UCS2-H", "Adobe-GB1", 5,
                           "DroidSansFallback")
    write_truetype_fixture("cid-gbk-truetype.pdf", "中文编码，测试", "GBK-EUC-H", "Adobe-GB1", 5, "DroidSansFallback",
                           "gbk")
    write_truetype_fixture("cid-unijis-tounicode-truetype.pdf", "日本語のテキスト、１２３。", "UniJIS-UCS2-H",
                           "Adobe-Japan1", 6, "DroidSansFallback", to_unicode=True)
    write_cff_fixture()
    write_cff_tounicode_fixture()
    write_rtl_fixture()
    write_identity_truetype_fixture()


if __name__ == "__main__":
    main()
