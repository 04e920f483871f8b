#!/usr/bin/env python3
"""Records what Free Pascal's library gives for the built-in routines that standard
Pascal has too (Copy, Pos, Round, Trunc, IntToHex, FloatToStr, FormatFloat, date
encoding and decoding, FormatDateTime, DateToStr, TimeToStr), under the invariant
settings the engine writes with, into tests/data/script/routines.tsv: one
"expression<TAB>Free Pascal's text" a line. Each expression is a string-valued call in
the subset both languages read; the test evaluates it in the engine and compares. A
case where the engine follows its own rule instead carries that rule's text and the
reason in two more columns (OWN below). Needs fp-compiler only to regenerate; rerun it
instead of editing the table."""
import os
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
TABLE = os.path.join(ROOT, "tests", "data", "script", "routines.tsv")

D = "EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 7, 250)"

CASES = [
    # Copy and Pos
    "Copy('abcdef', 3, 2)", "Copy('abcdef', 3)", "Copy('abc', 0, 2)", "Copy('abc', 5, 1)",
    "Copy('abc', 2, -1)", "Copy('abc', -5, 7)", "Copy('', 1, 1)",
    "IntToStr(Pos('b', 'abcb'))", "IntToStr(Pos('cb', 'abcb'))", "IntToStr(Pos('x', 'abcb'))",
    "IntToStr(Pos('', 'abc'))", "IntToStr(Pos('abcd', 'abc'))",
    # Round (halves to even) and Trunc
    "IntToStr(Round(2.5))", "IntToStr(Round(3.5))", "IntToStr(Round(-2.5))", "IntToStr(Round(-3.5))",
    "IntToStr(Round(0.5))", "IntToStr(Round(1.4999999))", "IntToStr(Round(-0.5000001))",
    "IntToStr(Trunc(-2.7))", "IntToStr(Trunc(2.7))", "IntToStr(Trunc(1e9))", "IntToStr(Trunc(-0.1))",
    # IntToHex
    "IntToHex(255, 4)", "IntToHex(255, 1)", "IntToHex(0, 0)", "IntToHex(-1, 4)", "IntToHex(-1, 10)",
    "IntToHex(48879, 8)", "IntToHex(2147483647, 2)",
    # FloatToStr
    "FloatToStr(0)", "FloatToStr(1.5)", "FloatToStr(-0.25)", "FloatToStr(1 / 3)", "FloatToStr(2 / 3)",
    "FloatToStr(0.1 + 0.2)", "FloatToStr(123456789012345)", "FloatToStr(1234567890123456)",
    "FloatToStr(1e15)", "FloatToStr(1e20)", "FloatToStr(1.5e-5)", "FloatToStr(0.0001)", "FloatToStr(0.00001)",
    "FloatToStr(-1.25e-10)", "FloatToStr(3.14159265358979)", "FloatToStr(Pi)", "FloatToStr(100)",
    # FormatFloat
    "FormatFloat('0.00', 3.14159)", "FormatFloat('0.00', -0.004)", "FormatFloat('0.00', 2.675)",
    "FormatFloat('#,##0.00', 1234567.891)", "FormatFloat('#,##0', -1234567)", "FormatFloat('0.###', 2.5)",
    "FormatFloat('000', 7)", "FormatFloat('#', 0)", "FormatFloat('0', 0.5)", "FormatFloat('0', 1.5)",
    "FormatFloat('0.0E+00', 12345)", "FormatFloat('0.00E-0', 0.000123)", "FormatFloat('0.0;(0.0)', -5)",
    "FormatFloat('0.0;(0.0);zero', 0)", "FormatFloat('\"x\"0', 5)", "FormatFloat('', 12.5)",
    "FormatFloat('#.##', 0.001)", "FormatFloat('00.00%', 0.5)",
    # date encoding and decoding
    "FloatToStr(EncodeDate(1899, 12, 30))", "FloatToStr(EncodeDate(2000, 1, 1))",
    "FloatToStr(EncodeDate(1900, 3, 1))", "FloatToStr(EncodeDate(1, 1, 1))", "FloatToStr(EncodeDate(9999, 12, 31))",
    "FloatToStr(EncodeTime(12, 0, 0, 0))", "FloatToStr(EncodeTime(6, 0, 0, 0))",
    "IntToStr(DayOfWeek(EncodeDate(2024, 2, 29)))", "IntToStr(DayOfWeek(EncodeDate(2023, 1, 1)))",
    "FloatToStr(IncMonth(EncodeDate(2024, 1, 31), 1))", "FloatToStr(IncMonth(EncodeDate(2024, 3, 31), -13))",
    # FormatDateTime
    f"FormatDateTime('yyyy-mm-dd hh:nn:ss', {D})", f"FormatDateTime('d/m/yy h:n:s', {D})",
    f"FormatDateTime('dddd, mmmm d, yyyy', {D})", f"FormatDateTime('ddd mmm', {D})",
    f"FormatDateTime('hh:nn:ss.zzz', {D})", f"FormatDateTime('h:nn:ss.z', {D})",
    f"FormatDateTime('h:mm am/pm', {D})", f"FormatDateTime('h:mm a/p', {D})", f"FormatDateTime('hh:mm AMPM', {D})",
    f"FormatDateTime('c', {D})", f"FormatDateTime('c', EncodeDate(2024, 2, 29))", f"FormatDateTime('t', {D})",
    f"FormatDateTime('tt', {D})", f"FormatDateTime('ddddd', {D})", f"FormatDateTime('dddddd', {D})",
    f"FormatDateTime('yyyy/mm/dd hh:nn', {D})", f"FormatDateTime('\"day\" d', {D})",
    f"FormatDateTime('''at'' hh', {D})", f"FormatDateTime('y yy yyy yyyy', {D})", f"FormatDateTime('mm m', {D})",
    f"FormatDateTime('hh mm', {D})", f"FormatDateTime('nn ss', {D})",
    "FormatDateTime('hh:nn:ss', EncodeDate(2024, 12, 31) + EncodeTime(23, 59, 59, 999))",
    "FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', EncodeDate(2024, 12, 31) + EncodeTime(23, 59, 59, 999))",
    "FormatDateTime('h:nn am/pm', EncodeTime(0, 30, 0, 0))", "FormatDateTime('h:nn am/pm', EncodeTime(12, 0, 0, 0))",
    "FormatDateTime('hh:nn', 0.5 + 1 / 86400000 * 0.4)", "FormatDateTime('yyyy-mm-dd', 0)",
    "FormatDateTime('z zz zzz', EncodeTime(1, 2, 3, 7))", "FormatDateTime('s.zzz', EncodeTime(1, 2, 3, 45))",
    "FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', EncodeDate(2024, 12, 31) + 86399999.6 / 86400000)",
    "FormatDateTime('hh:nn:ss.zzz', EncodeTime(10, 0, 0, 0) + 0.4 / 86400000)",
    "FormatDateTime('yyyy-mm-dd hh:nn', -1.25)", "FormatDateTime('yyyy mm dd', EncodeDate(33, 7, 4))",
    "FormatDateTime('', EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 7, 250))",
    "FormatDateTime('c', EncodeDate(2024, 2, 29) + EncodeTime(0, 0, 0, 500))",
    "FormatDateTime('AMPM h', EncodeTime(0, 0, 0, 0))", "FormatDateTime('hh AM/PM', EncodeTime(23, 0, 0, 0))",
    "FormatDateTime('h A/P hh', EncodeTime(15, 0, 0, 0))",
    "FormatDateTime('hh''h''mm', EncodeTime(15, 42, 0, 0))", "FormatDateTime('dd-mmm-yy', EncodeDate(2001, 9, 9))",
    "FormatDateTime('mmmmm ddddddd', EncodeDate(2001, 9, 9))",
    # DateToStr and TimeToStr
    f"DateToStr({D})", f"TimeToStr({D})", "TimeToStr(EncodeTime(9, 5, 3, 0))", "DateToStr(EncodeDate(1999, 12, 5))",
]

# Cases where the engine keeps its own rule: expression -> (its text, the reason).
OWN = {
    "FloatToStr(1.5e-5)": ("1.5E-5", "the general format writes values below 1E-4 with an exponent"),
    "FloatToStr(0.00001)": ("1E-5", "the general format writes values below 1E-4 with an exponent"),
    "FloatToStr(3.14159265358979)": ("3.1415926", "a number literal keeps seven digits after the point"),
    "FormatFloat('0.00', -0.004)": ("0.00", "a value that rounds to zero is written without its sign"),
    "FormatFloat('#.##', 0.001)": ("", "optional digits write nothing for a value that rounds to zero"),
    "FormatDateTime('hh mm', " + D + ")":
        ("13 05", "m after an hour is the minute when only non-letters stand between them"),
    "FormatDateTime('AMPM h', EncodeTime(0, 0, 0, 0))":
        ("AM 0", "an hour is on the 12-hour clock only when an am/pm follows it before the next hour"),
    "FormatDateTime('h A/P hh', EncodeTime(15, 0, 0, 0))":
        ("3 P 15", "an hour is on the 12-hour clock only when an am/pm follows it before the next hour"),
}

PRELUDE = """{$mode objfpc}{$H+}
program routines;
uses sysutils, dateutils;
begin
  DefaultFormatSettings.DecimalSeparator := '.';
  DefaultFormatSettings.ThousandSeparator := ',';
  DefaultFormatSettings.DateSeparator := '/';
  DefaultFormatSettings.TimeSeparator := ':';
  DefaultFormatSettings.ShortDateFormat := 'm/d/yyyy';
  DefaultFormatSettings.LongDateFormat := 'dddd, mmmm d, yyyy';
  DefaultFormatSettings.ShortTimeFormat := 'hh:nn';
  DefaultFormatSettings.LongTimeFormat := 'hh:nn:ss';
  DefaultFormatSettings.TimeAMString := 'AM';
  DefaultFormatSettings.TimePMString := 'PM';
"""


def main():
    body = "".join(f"  writeln({c});\n" for c in CASES)
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "routines.pas")
        with open(source, "w", encoding="utf-8") as f:
            f.write(PRELUDE + body + "end.\n")
        subprocess.run(["fpc", "-v0", "-o" + os.path.join(tmp, "routines"), source], check=True,
                       stdout=subprocess.DEVNULL)
        out = subprocess.run([os.path.join(tmp, "routines")], check=True, capture_output=True,
                             text=True).stdout.split("\n")
    with open(TABLE, "w", encoding="utf-8") as f:
        f.write("# expression\tFree Pascal\t[engine\treason] (scripts/generate/script_routines.py)\n")
        for case, value in zip(CASES, out):
            row = [case, value]
            if case in OWN:
                row += list(OWN[case])
            f.write("\t".join(row) + "\n")


main()
