#!/usr/bin/env python3
"""Generates vyk/htmlpars/CharsetLabels.generated.cpp: the charset labels of the web,
each with the encoding it names, that encoding's Windows code page and the ICU
converter that decodes it.

Source: WHATWG Encoding Standard, 4.2 "Names and labels"
(https://encoding.spec.whatwg.org/#names-and-labels), the table the standard also
publishes as encodings.json. It is typed in below, encoding by encoding, in the
standard's order; labels are matched after trimming ASCII whitespace and
lower-casing (4.2, "get an encoding").

The code pages are the Windows numbers of the same encodings; "replacement" has none.
The ICU names are ICU converter names or aliases (uconv -l); ISO-8859-16 has no
converter in Debian's ICU data, so text declared in it is not re-decoded.

Run from anywhere: python3 scripts/generate/charset_labels.py
"""
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "vyk", "htmlpars", "CharsetLabels.generated.cpp")

# (encoding name, Windows code page, ICU converter, labels)
ENCODINGS = [
    # The Encoding
    ("UTF-8", 65001, "UTF-8", ["unicode-1-1-utf-8", "utf-8", "utf8"]),
    # Legacy single-byte encodings
    ("IBM866", 866, "IBM866", ["866", "cp866", "csibm866", "ibm866"]),
    ("ISO-8859-2", 28592, "ISO-8859-2",
     ["csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2", "iso_8859-2:1987", "l2",
      "latin2"]),
    ("ISO-8859-3", 28593, "ISO-8859-3",
     ["csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3", "iso_8859-3:1988", "l3",
      "latin3"]),
    ("ISO-8859-4", 28594, "ISO-8859-4",
     ["csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4", "iso_8859-4:1988", "l4",
      "latin4"]),
    ("ISO-8859-5", 28595, "ISO-8859-5",
     ["csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595", "iso_8859-5",
      "iso_8859-5:1988"]),
    ("ISO-8859-6", 28596, "ISO-8859-6",
     ["arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114", "iso-8859-6",
      "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596", "iso_8859-6", "iso_8859-6:1987"]),
    ("ISO-8859-7", 28597, "ISO-8859-7",
     ["csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126", "iso8859-7",
      "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"]),
    ("ISO-8859-8", 28598, "ISO-8859-8",
     ["csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138", "iso8859-8",
      "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual"]),
    # Logical order differs from visual only in display; the bytes decode alike.
    ("ISO-8859-8-I", 38598, "ISO-8859-8", ["csiso88598i", "iso-8859-8-i", "logical"]),
    ("ISO-8859-10", 28600, "ISO-8859-10",
     ["csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"]),
    ("ISO-8859-13", 28603, "ISO-8859-13", ["iso-8859-13", "iso8859-13", "iso885913"]),
    ("ISO-8859-14", 28604, "ISO-8859-14", ["iso-8859-14", "iso8859-14", "iso885914"]),
    ("ISO-8859-15", 28605, "ISO-8859-15",
     ["csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"]),
    ("ISO-8859-16", 28606, "ISO-8859-16", ["iso-8859-16"]),
    ("KOI8-R", 20866, "KOI8-R", ["cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"]),
    ("KOI8-U", 21866, "KOI8-U", ["koi8-u"]),
    ("macintosh", 10000, "macintosh", ["csmacintosh", "mac", "macintosh", "x-mac-roman"]),
    ("windows-874", 874, "windows-874",
     ["dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"]),
    ("windows-1250", 1250, "windows-1250", ["cp1250", "windows-1250", "x-cp1250"]),
    ("windows-1251", 1251, "windows-1251", ["cp1251", "windows-1251", "x-cp1251"]),
    ("windows-1252", 1252, "windows-1252",
     ["ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100",
      "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252",
      "x-cp1252"]),
    ("windows-1253", 1253, "windows-1253", ["cp1253", "windows-1253", "x-cp1253"]),
    ("windows-1254", 1254, "windows-1254",
     ["cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9",
      "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"]),
    ("windows-1255", 1255, "windows-1255", ["cp1255", "windows-1255", "x-cp1255"]),
    ("windows-1256", 1256, "windows-1256", ["cp1256", "windows-1256", "x-cp1256"]),
    ("windows-1257", 1257, "windows-1257", ["cp1257", "windows-1257", "x-cp1257"]),
    ("windows-1258", 1258, "windows-1258", ["cp1258", "windows-1258", "x-cp1258"]),
    ("x-mac-cyrillic", 10007, "x-mac-cyrillic", ["x-mac-cyrillic", "x-mac-ukrainian"]),
    # Legacy multi-byte Chinese (simplified) encodings
    ("GBK", 936, "GBK",
     ["chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk", "iso-ir-58", "x-gbk"]),
    ("gb18030", 54936, "GB18030", ["gb18030"]),
    # Legacy multi-byte Chinese (traditional) encodings
    ("Big5", 950, "Big5-HKSCS", ["big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"]),
    # Legacy multi-byte Japanese encodings
    ("EUC-JP", 51932, "EUC-JP", ["cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"]),
    ("ISO-2022-JP", 50220, "ISO-2022-JP", ["csiso2022jp", "iso-2022-jp"]),
    ("Shift_JIS", 932, "windows-31j",
     ["csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis"]),
    # Legacy multi-byte Korean encodings
    ("EUC-KR", 949, "windows-949",
     ["cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601",
      "ksc_5601", "windows-949"]),
    # Legacy miscellaneous encodings
    ("replacement", 0, "", ["csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr"]),
    ("UTF-16BE", 1201, "UTF-16BE", ["utf-16be"]),
    ("UTF-16LE", 1200, "UTF-16LE", ["utf-16", "utf-16le"]),
    ("x-user-defined", 0, "", ["x-user-defined"]),
]


def main():
    rows = []
    for index, (_, _, _, labels) in enumerate(ENCODINGS):
        rows.extend((label, index) for label in labels)
    rows.sort()
    labels = [label for label, _ in rows]
    assert len(labels) == len(set(labels)), "a label names two encodings"
    out = ["// Generated by scripts/generate/charset_labels.py; do not edit by hand.\n",
           '#include "vyk/htmlpars/Charsets.h"\n\n',
           "namespace vyk {\n\n",
           "// WHATWG Encoding Standard, 4.2 \"Names and labels\": name, Windows code page, ICU converter.\n",
           "const THtCharsetEncoding HtCharsetEncodings[] = {\n"]
    for name, code_page, icu, _ in ENCODINGS:
        out.append(f'    {{u"{name}", {code_page}, "{icu}"}},\n')
    out.append("};\n\n// Every label with its encoding, sorted by label.\n")
    out.append("const THtCharsetLabel HtCharsetLabels[] = {\n")
    for label, index in rows:
        out.append(f'    {{u"{label}", {index}}},\n')
    out.append("};\n\n")
    out.append(f"const size_t HtCharsetEncodingCount = {len(ENCODINGS)};\n")
    out.append(f"const size_t HtCharsetLabelCount = {len(rows)};\n\n}}  // namespace vyk\n")
    text = "".join(out)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"{OUT}: {len(ENCODINGS)} encodings, {len(rows)} labels")


if __name__ == "__main__":
    main()
