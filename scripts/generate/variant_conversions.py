#!/usr/bin/env python3
"""Writes tests/platform/rtl/VariantConversions.generated.inc: the expected results of the
Variant conversions (to whole numbers of every width, floats, Currency, Date, Boolean and
text) for a table of source values, as Free Pascal's Variants unit computes them under a
fixed English format (point as decimal separator, comma between thousands, dates as
mm/dd/yyyy, times as hh:nn:ss).

Needs fp-compiler (only to regenerate; the output is committed). Cases where our Variant
departs from Free Pascal are listed in DEPARTURES with the value we give and why; the
generated row keeps Free Pascal's value beside ours. Rerun it instead of editing the output.
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
OUT = os.path.join(ROOT, "tests", "platform", "rtl", "VariantConversions.generated.inc")

# (source kind, literal). Strings are written without quotes; every text is ASCII.
CASES = [
    ("Empty", ""), ("Null", ""),
    ("Integer", "0"), ("Integer", "1"), ("Integer", "-1"), ("Integer", "300"), ("Integer", "200"),
    ("Integer", "-129"), ("Integer", "65537"), ("Integer", "2147483647"), ("Integer", "-2147483648"),
    ("SmallInt", "-5"), ("ShortInt", "-100"), ("Byte", "200"), ("Word", "65535"),
    ("LongWord", "4294967295"), ("LongWord", "2147483648"),
    ("Int64", "4294967296"), ("Int64", "-1"), ("Int64", "9223372036854775807"), ("Int64", "-9223372036854775808"),
    ("UInt64", "18446744073709551615"), ("UInt64", "9223372036854775808"),
    ("Single", "0.1"), ("Single", "2.5"),
    ("Double", "0"), ("Double", "0.1"), ("Double", "0.5"), ("Double", "1.5"), ("Double", "2.5"), ("Double", "3.5"),
    ("Double", "-2.5"), ("Double", "1.9"), ("Double", "-1.9"), ("Double", "1e10"), ("Double", "1e20"),
    ("Double", "1.5e-5"), ("Double", "123456789012345678"), ("Double", "4294967295.5"),
    ("Double", "1e15"), ("Double", "1e14"), ("Double", "1e-5"), ("Double", "1.234e-7"), ("Double", "-0.000015"),
    ("Double", "0.3333333333333333"), ("Double", "-123.456"), ("Double", "-657434"), ("Double", "-693593"),
    ("Double", "-693594"), ("Double", "2958465.5"), ("Double", "2958466"),
    ("Currency", "1.2345"), ("Currency", "2.5"), ("Currency", "3.5"), ("Currency", "-0.0001"),
    ("Currency", "922337203685477.5807"),
    ("Date", "0"), ("Date", "0.5"), ("Date", "2.75"), ("Date", "36527"), ("Date", "36527.5"), ("Date", "-1.25"),
    ("Boolean", "True"), ("Boolean", "False"),
    ("UString", "12"), ("UString", "+12"), ("UString", "-7"), ("UString", " 12"), ("UString", "12 "),
    ("UString", "$1F"), ("UString", "0x1F"), ("UString", "2147483648"), ("UString", "4294967296"),
    ("UString", "9223372036854775807"), ("UString", "9223372036854775808"), ("UString", "-9223372036854775808"),
    ("UString", "1.5"), ("UString", "2.5"), ("UString", "1,5"), ("UString", "1,234.5"), ("UString", ",5"),
    ("UString", " 1.5"), ("UString", "1.5 "), ("UString", "1e3"), ("UString", "-1.5E-2"), ("UString", ".5"),
    ("UString", "1.5x"), ("UString", "abc"), ("UString", ""), ("UString", "0"), ("UString", "true"),
    ("UString", "FALSE"), ("UString", "yes"), ("UString", "01/02/2000"), ("UString", "1/2/2000 13:30"),
    ("UString", "12/31/1999 23:59:59"), ("UString", "13:30"), ("UString", "02/30/2000"),
    ("UString", "1/2"), ("UString", "7:05:09"), ("UString", "12/31/99"),
    ("AnsiString", "4.5"), ("AnsiString", "-3"), ("OleStr", "7"), ("OleStr", "x"),
]

TARGETS = ["Integer", "Int64", "UInt64", "LongWord", "SmallInt", "ShortInt", "Byte", "Word",
           "Double", "Single", "Currency", "Date", "Boolean", "String"]

# (kind, literal, target) -> (our value, reason). Our value "" with "skip" drops the case.
TODAY = "depends on today's date"
NO_TODAY = "a date text needs month, day and year: reading one never depends on today's date"
DEPARTURES = {
    ("Currency", "922337203685477.5807", "String"):
        ("922337203685477.5807", "the text of a Currency keeps its four decimals; Free Pascal goes through a double"),
    ("UString", "12", "Date"): ("ERR", NO_TODAY),
    ("UString", " 12", "Date"): ("ERR", NO_TODAY),
    ("UString", "12 ", "Date"): ("ERR", NO_TODAY),
    ("UString", "1/2", "Date"): ("ERR", NO_TODAY),
    ("OleStr", "7", "Date"): ("ERR", NO_TODAY),
}
# Free Pascal's own value of these cases changes from day to day; it is not recorded.
DATE_DEPENDENT = {key for key, (_, reason) in DEPARTURES.items() if reason == NO_TODAY}


PASCAL_KIND = {
    "SmallInt": "varSmallint", "ShortInt": "varShortInt", "Byte": "varByte", "Word": "varWord",
    "LongWord": "varLongWord", "Int64": "varInt64",
}


def pascal_source():
    lines = [
        "program variantconversions;",
        "{$mode delphi}{$H+}",
        "uses SysUtils, Variants;",
        "procedure Row(const Id, Target, Value: string);",
        "begin writeln(Id, '|', Target, '|', Value); end;",
        "function Hex64(const D: Double): string; begin Result := IntToHex(PInt64(@D)^, 16); end;",
        "function Hex32(const S: Single): string; begin Result := IntToHex(PLongInt(@S)^, 8); end;",
        "procedure Convert(const Id: string; const V: Variant);",
        "var i: Integer; i6: Int64; q: QWord; w: LongWord; si: SmallInt; sh: ShortInt; b8: Byte; w16: Word;",
        "  d: Double; sg: Single; c: Currency; b: Boolean; s: UnicodeString; dv: Variant;",
        "begin",
    ]
    conv = {
        "Integer": ("i := V", "IntToStr(i)"), "Int64": ("i6 := V", "IntToStr(i6)"),
        "UInt64": ("q := V", "IntToStr(q)"), "LongWord": ("w := V", "IntToStr(w)"),
        "SmallInt": ("si := V", "IntToStr(si)"), "ShortInt": ("sh := V", "IntToStr(sh)"),
        "Byte": ("b8 := V", "IntToStr(b8)"), "Word": ("w16 := V", "IntToStr(w16)"),
        "Double": ("d := V", "Hex64(d)"), "Single": ("sg := V", "Hex32(sg)"),
        "Currency": ("c := V", "IntToStr(PInt64(@c)^)"),
        "Date": ("dv := VarAsType(V, varDate); d := dv", "Hex64(d)"),
        "Boolean": ("b := V", "BoolToStr(b, True)"), "String": ("s := V", "s"),
    }
    for t in TARGETS:
        stmt, show = conv[t]
        lines.append("  try %s; Row(Id, '%s', %s); except Row(Id, '%s', 'ERR'); end;" % (stmt, t, show, t))
    lines += [
        "end;",
        "var v: Variant; sg: Single; d: Double; c: Currency; q: QWord; i6: Int64;",
        "begin",
        "  FormatSettings.DecimalSeparator := '.';",
        "  FormatSettings.ThousandSeparator := ',';",
        "  FormatSettings.DateSeparator := '/';",
        "  FormatSettings.TimeSeparator := ':';",
        "  FormatSettings.ShortDateFormat := 'mm/dd/yyyy';",
        "  FormatSettings.LongTimeFormat := 'hh:nn:ss';",
    ]
    for n, (kind, lit) in enumerate(CASES):
        if kind == "Empty":
            make = "v := Unassigned"
        elif kind == "Null":
            make = "v := Null"
        elif kind == "Integer":
            make = "i6 := %s; v := Integer(i6)" % lit
        elif kind in PASCAL_KIND:
            make = "i6 := %s; v := VarAsType(i6, %s)" % (lit, PASCAL_KIND[kind])
            if kind == "Int64":
                make = "i6 := %s; v := i6" % ("Low(Int64)" if lit == "-9223372036854775808" else lit)
        elif kind == "UInt64":
            make = "q := %s; v := q" % lit
        elif kind == "Single":
            make = "sg := %s; v := sg" % lit
        elif kind == "Double":
            make = "d := %s; v := d" % lit
        elif kind == "Currency":
            make = "c := %s; v := c" % lit
        elif kind == "Date":
            make = "v := VarFromDateTime(%s)" % lit
        elif kind == "Boolean":
            make = "v := %s" % lit
        elif kind == "UString":
            make = "v := UnicodeString('%s')" % lit
        elif kind == "AnsiString":
            make = "v := AnsiString('%s')" % lit
        elif kind == "OleStr":
            make = "v := WideString('%s')" % lit
        else:
            raise ValueError(kind)
        lines.append("  %s; Convert('%d', v);" % (make, n))
    lines.append("end.")
    return "\n".join(lines) + "\n"


def run_pascal():
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "variantconversions.pas")
        with open(src, "w") as f:
            f.write(pascal_source())
        subprocess.run(["fpc", "-O1", "-v0", src], cwd=tmp, check=True, stdout=subprocess.DEVNULL)
        out = subprocess.run([os.path.join(tmp, "variantconversions")], check=True, capture_output=True,
                             text=True, env={"LANG": "C", "LC_ALL": "C", "TZ": "UTC"}).stdout
    rows = {}
    for line in out.splitlines():
        ident, target, value = line.split("|", 2)
        rows[(int(ident), target)] = value
    return rows


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    rows = run_pascal()
    version = subprocess.run(["fpc", "-iV"], check=True, capture_output=True, text=True).stdout.strip()
    out = ["// Generated by scripts/generate/variant_conversions.py from Free Pascal %s; do not edit." % version,
           "// {source kind, source literal, target, expected, Free Pascal's value when we depart, why}", ""]
    for n, (kind, lit) in enumerate(CASES):
        for t in TARGETS:
            fpc = rows[(n, t)]
            ours, reason = DEPARTURES.get((kind, lit, t), (fpc, ""))
            if (kind, lit, t) in DATE_DEPENDENT:
                fpc = TODAY
            fields = [kind, lit, t, ours, fpc if reason else "", reason]
            out.append("{" + ", ".join(c_string(f) for f in fields) + "},")
    out.append("")
    with open(OUT, "w") as f:
        f.write("\n".join(out))
    print("%d rows written to %s" % (len(CASES) * len(TARGETS), os.path.relpath(OUT, ROOT)), file=sys.stderr)


main()
