#!/usr/bin/env python3
"""Generates the font toolkit's resource tables from public data installed on Debian.

Sources (all listed in scripts/setup.sh):
  - ghostscript's copy of the Adobe Glyph List 2.0 (Resource/Init/gs_agl.ps), its
    ZapfDingbats, Standard, WinAnsi, MacRoman, PDFDoc and Symbol encoding vectors
    (gs_std_e.ps, gs_wan_e.ps, gs_mro_e.ps, gs_pdf_e.ps, gs_sym_e.ps, gs_il1_e.ps) and
    its name-to-Unicode list (Resource/Decoding/Unicode) for the dingbat glyph names
    a1..a206;
  - fonts-urw-base35: the built-in encoding of the ZapfDingbats-compatible D050000L
    (its metrics file);
  - unicode-data: Scripts.txt and ArabicShaping.txt;
  - poppler-data: the predefined CMaps (/usr/share/poppler/cMap) and the Adobe-GB1
    CID-to-Unicode table (/usr/share/poppler/cidToUnicode/Adobe-GB1).

Writes, marked as generated:
  resources/fonts/ADOBEGLYPH, DINGBATS, PDFDOCENCODING, ISOENCODING   (text, CR LF rows)
  resources/fonts/UNICODEPOINTS, UNICODEJOIN, GB2312                   (binary)
  resources/fonts/cmap/C<NAME>                                         (packed CMaps)
  vyk/htfonts/PdfEncodingTables.generated.cpp                          (ISO 32000-1 Annex D)

Run from the repository root: python3 scripts/generate/font_resources.py
"""

import glob
import os
import re
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GS = sorted(glob.glob('/usr/share/ghostscript/*/Resource'))[-1]
UCD = '/usr/share/unicode'
POPPLER = '/usr/share/poppler'
DINGBATS_AFM = '/usr/share/fonts/type1/urw-base35/D050000L.afm'
OUT = os.path.join(ROOT, 'resources', 'fonts')


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def rows(lines):
    return ('\r\n'.join(lines) + '\r\n').encode('ascii')


# --- Adobe Glyph List -------------------------------------------------------

def read_agl():
    """(name, [code points]) in the list's order; rows with two code points are the
    ones ghostscript keeps as comments."""
    out = []
    for line in open(os.path.join(GS, 'Init', 'gs_agl.ps'), encoding='latin-1'):
        m = re.match(r'^(?:% )?/([A-Za-z0-9_.]+)((?: 16#[0-9A-Fa-f]+)+)\s*$', line)
        if m:
            codes = [int(c[3:], 16) for c in m.group(2).split()]
            out.append((m.group(1), codes))
    return out


# --- PostScript encoding vectors --------------------------------------------

def read_encoding(file, name, known):
    """The 256 glyph names of the encoding vector Name built in File; Known holds the
    vectors it may copy from with 'Vector start count getinterval aload pop'."""
    text = open(os.path.join(GS, 'Init', file), encoding='latin-1').read()
    text = re.sub(r'%[^\n]*', ' ', text)
    start = text.index('/' + name)
    toks = text[start + len(name) + 1:].split()
    names = []
    i = 0
    while len(names) < 256 and i < len(toks):
        t = toks[i]
        if t.startswith('/'):
            names.append(t[1:])
            i += 1
        elif t in known and toks[i + 3:i + 6] == ['getinterval', 'aload', 'pop']:
            a, n = int(toks[i + 1]), int(toks[i + 2])
            names.extend(known[t][a:a + n])
            i += 6
        else:
            raise SystemExit('%s: unexpected token %r' % (file, t))
    if len(names) != 256:
        raise SystemExit('%s: %d names' % (file, len(names)))
    return names


def read_unicode_decoding():
    names = {}
    for line in open(os.path.join(GS, 'Decoding', 'Unicode'), encoding='latin-1'):
        m = re.match(r'^16#([0-9A-Fa-f]+)\s+(.*)$', line)
        if m:
            for n in m.group(2).split():
                names.setdefault(n.strip('/'), int(m.group(1), 16))
    return names


# --- CMaps -------------------------------------------------------------------

CMAP_NAMES = """78-EUC-H 78-EUC-V 78-H 78-RKSJ-H 78-RKSJ-V 78-V 78MS-RKSJ-H 78MS-RKSJ-V 83PV-RKSJ-H
90MS-RKSJ-H 90MS-RKSJ-V 90MSP-RKSJ-H 90MSP-RKSJ-V 90PV-RKSJ-H 90PV-RKSJ-V ADD-H ADD-RKSJ-H
ADD-RKSJ-V ADD-V ADOBE-CNS1-0 ADOBE-CNS1-1 ADOBE-CNS1-2 ADOBE-CNS1-3 ADOBE-CNS1-4 ADOBE-CNS1-5
ADOBE-CNS1-6 ADOBE-CNS1-UCS2 ADOBE-GB1-0 ADOBE-GB1-1 ADOBE-GB1-2 ADOBE-GB1-3 ADOBE-GB1-4
ADOBE-GB1-5 ADOBE-GB1-UCS2 ADOBE-JAPAN1-0 ADOBE-JAPAN1-1 ADOBE-JAPAN1-2 ADOBE-JAPAN1-3
ADOBE-JAPAN1-4 ADOBE-JAPAN1-5 ADOBE-JAPAN1-6 ADOBE-JAPAN1-UCS2 ADOBE-KOREA1-0 ADOBE-KOREA1-1
ADOBE-KOREA1-2 ADOBE-KOREA1-UCS2 B5-H B5-V B5PC-H B5PC-V CNS-EUC-H CNS-EUC-V CNS1-H CNS1-V
CNS2-H CNS2-V ETEN-B5-H ETEN-B5-V ETENMS-B5-H ETENMS-B5-V ETHK-B5-H ETHK-B5-V EUC-H EUC-V
EXT-H EXT-RKSJ-H EXT-RKSJ-V EXT-V GB-EUC-H GB-H GB-V GBK-EUC-H GBK-EUC-V GBK2K-H GBK2K-V
GBKP-EUC-H GBKP-EUC-V GBPC-EUC-H GBPC-EUC-V GBT-EUC-H GBT-EUC-V GBT-H GBT-V GBTPC-EUC-H
GBTPC-EUC-V H HANKAKU HIRAGANA HKDLA-B5-H HKDLA-B5-V HKDLB-B5-H HKDLB-B5-V HKGCCS-B5-H
HKGCCS-B5-V HKM314-B5-H HKM314-B5-V HKM471-B5-H HKM471-B5-V HKSCS-B5-H HKSCS-B5-V KATAKANA
KSC-EUC-H KSC-EUC-V KSC-H KSC-JOHAB-H KSC-JOHAB-V KSC-V KSCMS-UHC-H KSCMS-UHC-HW-H
KSCMS-UHC-HW-V KSCMS-UHC-V KSCPC-EUC-H KSCPC-EUC-V NWP-H NWP-V RKSJ-H RKSJ-V ROMAN
UNICNS-UCS2-H UNICNS-UCS2-V UNICNS-UTF16-H UNICNS-UTF16-V UNICNS-UTF32-H UNICNS-UTF32-V
UNICNS-UTF8-H UNICNS-UTF8-V UNIGB-UCS2-H UNIGB-UCS2-V UNIGB-UTF16-H UNIGB-UTF16-V UNIGB-UTF32-H
UNIGB-UTF32-V UNIGB-UTF8-H UNIGB-UTF8-V UNIJIS-UCS2-H UNIJIS-UCS2-HW-H UNIJIS-UCS2-HW-V
UNIJIS-UCS2-V UNIJIS-UTF16-H UNIJIS-UTF16-V UNIJIS-UTF32-H UNIJIS-UTF32-V UNIJIS-UTF8-H
UNIJIS-UTF8-V UNIJIS2004-UTF16-H UNIJIS2004-UTF16-V UNIJIS2004-UTF32-H UNIJIS2004-UTF32-V
UNIJIS2004-UTF8-H UNIJIS2004-UTF8-V UNIJISPRO-UCS2-HW-V UNIJISPRO-UCS2-V UNIJISPRO-UTF8-V
UNIJISX0213-UTF32-H UNIJISX0213-UTF32-V UNIJISX02132004-UTF32-H UNIJISX02132004-UTF32-V
UNIKS-UCS2-H UNIKS-UCS2-V UNIKS-UTF16-H UNIKS-UTF16-V UNIKS-UTF32-H UNIKS-UTF32-V UNIKS-UTF8-H
UNIKS-UTF8-V V WP-SYMBOL""".split()


def parse_cmap(path):
    """Header fields and the entries of a text CMap, in file order: ('space', lo, hi,
    n), ('notdef', lo, hi, n, cid), ('cid', lo, hi, n, cid), ('uni', lo, hi, hexvalue),
    and the parent's name."""
    text = open(path, encoding='latin-1').read()
    text = re.sub(r'%[^\n]*', '', text)
    wmode = int((re.search(r'/WMode\s+(\d+)', text) or [0, '0'])[1])
    ctype = int((re.search(r'/CMapType\s+(\d+)', text) or [0, '1'])[1])
    parent = re.search(r'/([^\s/]+)\s+usecmap', text)
    entries = []
    block = re.compile(r'begin(codespacerange|notdefrange|cidrange|cidchar|bfrange|bfchar)(.*?)end\1', re.S)
    for m in block.finditer(text):
        kind, body = m.group(1), m.group(2)
        toks = re.findall(r'<[0-9A-Fa-f\s]*>|\d+|\[|\]', body)
        hexes = lambda t: t[1:-1].replace(' ', '')
        i = 0
        while i < len(toks):
            if kind == 'codespacerange':
                lo, hi = hexes(toks[i]), hexes(toks[i + 1])
                entries.append(('space', int(lo, 16), int(hi, 16), len(lo) // 2))
                i += 2
            elif kind in ('notdefrange', 'cidrange'):
                lo, hi = hexes(toks[i]), hexes(toks[i + 1])
                entries.append(('notdef' if kind == 'notdefrange' else 'cid', int(lo, 16), int(hi, 16),
                                len(lo) // 2, int(toks[i + 2])))
                i += 3
            elif kind == 'cidchar':
                c = hexes(toks[i])
                entries.append(('cid', int(c, 16), int(c, 16), len(c) // 2, int(toks[i + 1])))
                i += 2
            elif kind == 'bfchar':
                c = hexes(toks[i])
                entries.append(('uni', int(c, 16), int(c, 16), hexes(toks[i + 1])))
                i += 2
            else:  # bfrange
                lo, hi = hexes(toks[i]), hexes(toks[i + 1])
                if toks[i + 2] == '[':
                    raise SystemExit(path + ': bfrange arrays are not packed')
                entries.append(('uni', int(lo, 16), int(hi, 16), hexes(toks[i + 2])))
                i += 3
    return wmode, ctype, parent.group(1) if parent else None, entries


def without_overlaps(entries):
    """Mapping entries (later ones win, as a CMap defines) as non-overlapping ranges in
    code order; not-defined ranges keep only what no mapping covers."""
    maps = [e for e in entries if e[0] in ('cid', 'uni')]
    maps.sort(key=lambda e: e[1])
    for a, b in zip(maps, maps[1:]):
        if b[1] <= a[2]:
            raise SystemExit('overlapping mappings %r %r' % (a, b))
    result = list(maps)
    covered = [(e[1], e[2]) for e in maps]
    import bisect
    starts = [c[0] for c in covered]
    for e in entries:
        if e[0] != 'notdef':
            continue
        k = bisect.bisect_right(starts, e[1]) - 1
        if k >= 0 and covered[k][0] <= e[1] <= covered[k][1]:
            continue  # the range's first code is mapped: only that code would be kept
        result.append(e)
    return result


def var_number(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def var_signed(n):
    return var_number(n << 1 if n >= 0 else ((-n) << 1) - 1)


def be(value, size):
    return value.to_bytes(size, 'big')


def pack_cmap(wmode, ctype, parent, entries):
    """Packs a CMap: a header byte, then records of consecutive entries of one kind and
    code size (type 0 code space, 1 not defined, 2 single CIDs, 3 CID ranges, 4 single
    Unicode values, 5 Unicode ranges, 7 metadata)."""
    out = bytearray([ctype * 2 + wmode])
    if parent:
        name = parent.encode('ascii')
        out += bytes([0xE1]) + var_number(len(name)) + name
    spaces = [e for e in entries if e[0] == 'space']
    maps = without_overlaps(entries)
    notdefs = sorted((e for e in maps if e[0] == 'notdef'), key=lambda e: e[1])
    maps = [e for e in maps if e[0] != 'notdef']

    def groups(items, key):
        group = []
        for e in items:
            if group and key(group[-1]) != key(e):
                yield group
                group = []
            group.append(e)
        if group:
            yield group

    def emit(rectype, size, body_entries, encode, per_record=255):
        for chunk_start in range(0, len(body_entries), per_record):
            chunk = body_entries[chunk_start:chunk_start + per_record]
            out.append((rectype << 5) | (size - 1))
            out.extend(var_number(len(chunk)))
            prev = None
            for e in chunk:
                out.extend(encode(e, prev))
                prev = e

    for g in groups(spaces, lambda e: e[3]):
        def enc(e, prev, n=g[0][3]):
            if prev is None:
                return be(e[1], n) + var_number(e[2] - e[1])
            return var_number(e[1] - prev[2]) + var_number(e[2] - e[1])
        g.sort(key=lambda e: e[1])
        emit(0, g[0][3], g, enc)
    for g in groups(notdefs, lambda e: e[3]):
        def enc(e, prev, n=g[0][3]):
            head = be(e[1], n) if prev is None else var_number(e[1] - prev[2])
            return head + var_number(e[2] - e[1]) + var_number(e[4])
        emit(1, g[0][3], g, enc)
    # CIDs: single codes (type 2) and ranges (type 3), each run in code order.
    cids = [e for e in maps if e[0] == 'cid']
    for g in groups(cids, lambda e: (e[3], e[1] == e[2])):
        n = g[0][3]
        if g[0][1] == g[0][2]:
            def enc(e, prev, n=n):
                if prev is None:
                    return be(e[1], n) + var_number(e[4])
                return var_number(e[1] - prev[1] - 1) + var_signed(e[4] - prev[4] - 1)
            emit(2, n, g, enc)
        else:
            def enc(e, prev, n=n):
                head = be(e[1], n) if prev is None else var_number(e[1] - prev[2] - 1)
                return head + var_number(e[2] - e[1]) + var_number(e[4])
            emit(3, n, g, enc)
    # Unicode values: UTF-16BE text, 16 bytes at most.
    unis = [e for e in maps if e[0] == 'uni']
    for e in unis:
        if e[1] > 0xFFFF or len(e[3]) // 2 > 16 or len(e[3]) % 2:
            raise SystemExit('Unicode value out of the packed range: %r' % (e,))
    for g in groups(unis, lambda e: (len(e[3]) // 2, e[1] == e[2])):
        n = len(g[0][3]) // 2
        if g[0][1] == g[0][2]:
            def enc(e, prev, n=n):
                if prev is None:
                    return be(e[1], 2) + bytes.fromhex(e[3])
                delta = int(e[3], 16) - int(prev[3], 16) - 1
                return var_number(e[1] - prev[1] - 1) + var_signed(delta)
            # Values wider than 4 bytes are written whole, one per record.
            emit(4, n, g, enc, 255 if n <= 4 else 1)
        else:
            def enc(e, prev, n=n):
                head = be(e[1], 2) if prev is None else var_number(e[1] - prev[2] - 1)
                return head + var_number(e[2] - e[1]) + bytes.fromhex(e[3])
            emit(5, n, g, enc)
    return bytes(out)


def cmap_files():
    files = {}
    for path in glob.glob(os.path.join(POPPLER, 'cMap', '*', '*')):
        files.setdefault(os.path.basename(path).upper(), path)
    return files


# --- Unicode tables ------------------------------------------------------------

SCRIPTS = """Latin Cyrillic Greek Armenian Hebrew Arabic Syriac Thaana Devanagari Bengali Gurmukhi
Gujarati Oriya Tamil Telugu Kannada Malayalam Sinhala Thai Lao Tibetan Myanmar Georgian Hangul
Ethiopic Cherokee Canadian_Aboriginal Ogham Runic Khmer Mongolian Hiragana Katakana Bopomofo Han Yi
Tagalog Hanunoo Buhid Tagbanwa Limbu Tai_Le Braille Buginese Coptic New_Tai_Lue Glagolitic
Tifinagh Syloti_Nagri Balinese Phags_Pa Nko Sundanese Lepcha Ol_Chiki Vai Saurashtra Kayah_Li
Rejang Cham Tai_Tham Tai_Viet Samaritan Lisu Bamum Javanese Meetei_Mayek Batak Mandaic""".split()


def unicode_points():
    """5-byte records (first, last, script number) over the BMP, adjacent ranges of one
    script joined; script number n is row n + 1 of the script table."""
    ranges = []
    for line in open(os.path.join(UCD, 'Scripts.txt'), encoding='utf-8'):
        line = line.split('#')[0].strip()
        if not line:
            continue
        codes, script = [s.strip() for s in line.split(';')]
        if script not in SCRIPTS:
            continue
        lo, _, hi = codes.partition('..')
        lo, hi = int(lo, 16), int(hi or lo, 16)
        if lo > 0xFFFF:
            continue
        ranges.append([lo, min(hi, 0xFFFF), SCRIPTS.index(script)])
    ranges.sort()
    joined = []
    for r in ranges:
        if joined and joined[-1][2] == r[2] and joined[-1][1] + 1 == r[0]:
            joined[-1][1] = r[1]
        else:
            joined.append(r)
    return b''.join(struct.pack('<HHB', *r) for r in joined), len(joined)


def unicode_join():
    """3-byte records (code, joining-type letter) for the BMP rows of ArabicShaping.txt."""
    out = []
    for line in open(os.path.join(UCD, 'ArabicShaping.txt'), encoding='utf-8'):
        line = line.split('#')[0].strip()
        if not line:
            continue
        fields = [s.strip() for s in line.split(';')]
        code = int(fields[0], 16)
        if code <= 0xFFFF:
            out.append(struct.pack('<Hc', code, fields[2].encode('ascii')))
    return b''.join(out), len(out)


def gb2312():
    pairs = []
    for cid, line in enumerate(open(os.path.join(POPPLER, 'cidToUnicode', 'Adobe-GB1'), encoding='ascii')):
        value = int(line.strip() or '0', 16)
        if value:
            pairs.append(struct.pack('<ii', cid, value))
    return b''.join(pairs), len(pairs)


# --- PDF encodings (ISO 32000-1, Annex D) ----------------------------------------

def pdf_encodings(agl):
    uni = {name: codes[0] for name, codes in agl}
    known = {}
    known['StandardEncoding'] = read_encoding('gs_std_e.ps', 'StandardEncoding', known)
    known['ISOLatin1Encoding'] = read_encoding('gs_il1_e.ps', 'ISOLatin1Encoding', known)
    std = known['StandardEncoding']
    win = read_encoding('gs_wan_e.ps', 'WinAnsiEncoding', known)
    mac = read_encoding('gs_mro_e.ps', 'MacRomanEncoding', known)
    pdf = read_encoding('gs_pdf_e.ps', 'PDFDocEncoding', known)
    sym = read_encoding('gs_sym_e.ps', 'SymbolEncoding', known)

    latin = sorted({n for n in pdf if n != '.notdef'})

    def column(vector, skip=()):
        codes = {}
        for code, n in enumerate(vector):
            if n in latin and n not in codes and code not in skip:
                codes[n] = code
        return codes

    # WinAnsi's unused codes hold bullets; only 0x95 is the bullet's own.
    win_codes = column(win, skip=(127, 129, 141, 143, 144, 157))
    table = [(n, uni[n], column(std).get(n, 0), column(mac).get(n, 0), win_codes.get(n, 0), column(pdf)[n])
             for n in latin]
    symbol = [(n, uni[n], code) for code, n in enumerate(sym) if n != '.notdef']
    counts = (len(table), sum(1 for r in table if r[2]), sum(1 for r in table if r[4]),
              sum(1 for r in table if r[3]), sum(1 for r in table if r[5]), len(symbol))
    if counts != (229, 149, 216, 207, 229, 189):
        raise SystemExit('Annex D counts differ: %r' % (counts,))
    return table, symbol, pdf


def write_encoding_tables(table, symbol):
    lines = ['// Generated by scripts/generate/font_resources.py from the encoding vectors of',
             '// ISO 32000-1, Annex D (Latin character set; Symbol set); do not edit.',
             '#include "vyk/htfonts/PdfEncodingTables.h"', '', 'namespace vyk {', '',
             'const std::array<TPdfLatinGlyph, %d> kPdfLatinGlyphs = {{' % len(table)]
    for n, u, s, m, w, p in table:
        lines.append('    {"%s", 0x%04X, %d, %d, %d, %d},' % (n, u, s, m, w, p))
    lines += ['}};', '', 'const std::array<TPdfSymbolGlyph, %d> kPdfSymbolGlyphs = {{' % len(symbol)]
    for n, u, c in symbol:
        lines.append('    {"%s", 0x%04X, %d},' % (n, u, c))
    lines += ['}};', '', '}  // namespace vyk', '']
    write(os.path.join(ROOT, 'vyk', 'htfonts', 'PdfEncodingTables.generated.cpp'), '\n'.join(lines).encode())


def main():
    agl = read_agl()
    write(os.path.join(OUT, 'ADOBEGLYPH'),
          rows('%s;%s' % (n, ' '.join('%04X' % c for c in codes)) for n, codes in agl))

    # The dingbat font's built-in encoding, from its metrics file.
    names = read_unicode_decoding()
    ding = []
    for line in open(DINGBATS_AFM, encoding='latin-1'):
        m = re.match(r'^C (\d+) ; WX \d+ ; N (\S+) ;', line)
        if m and int(m.group(1)) >= 0:
            n = m.group(2)
            ding.append('%02X\t%04X' % (int(m.group(1)), 0x20 if n == 'space' else names[n]))
    write(os.path.join(OUT, 'DINGBATS'), rows(ding))

    table, symbol, pdf = pdf_encodings(agl)
    uni = {n: codes[0] for n, codes in agl}
    doc = []
    for code, n in enumerate(pdf):
        # Codes PDFDocEncoding leaves undefined keep their Latin-1 meaning.
        doc.append('%d\t%04X' % (code, uni[n] if n != '.notdef' else code))
    write(os.path.join(OUT, 'PDFDOCENCODING'), rows(doc))
    write(os.path.join(OUT, 'ISOENCODING'), rows('%04X %s' % (r[1], r[0]) for r in table))
    write_encoding_tables(table, symbol)

    data, points = unicode_points()
    write(os.path.join(OUT, 'UNICODEPOINTS'), data)
    data, joins = unicode_join()
    write(os.path.join(OUT, 'UNICODEJOIN'), data)
    data, pairs = gb2312()
    write(os.path.join(OUT, 'GB2312'), data)

    files = cmap_files()
    for old in glob.glob(os.path.join(OUT, 'cmap', 'C*')):
        os.remove(old)
    total = 0
    for name in CMAP_NAMES:
        packed = pack_cmap(*parse_cmap(files[name]))
        write(os.path.join(OUT, 'cmap', 'C' + name), packed)
        total += len(packed)
    print('glyph names %d, dingbats %d, script ranges %d, joining rows %d, GB2312 pairs %d, '
          'CMaps %d (%d bytes)' % (len(agl), len(ding), points, joins, pairs, len(CMAP_NAMES), total))


if __name__ == '__main__':
    sys.exit(main())
