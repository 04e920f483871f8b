#!/usr/bin/env python3
"""Seeds of the number-format fuzz corpus (tests/data/fuzz/number-formats), replayed by
the tests through fuzz/NumberFormatFuzz.cpp's entry: each seed is a format code, a NUL
and a value text. They reach the sections and their conditions, colours and locales,
currencies, quoted and escaped text, fills, pads, fractions, thousands scaling, dates and times, elapsed time, General and
its Japanese spelling, text sections, brackets left open, and codes longer than any
workbook stores. Rerun it instead of editing the seeds."""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "tests", "data", "fuzz", "number-formats")

SEEDS = {
    "sections": ("0.00;(0.00);\"zero\";\"text \"@", "-5"),
    "conditions": ("[>=100][Red]0;[<0]\"neg\"0;0.0", "150"),
    "currency": ("[$\u20ac-407] #,##0.00_);[Red]([$\u20ac-407] #,##0.00)", "-1234.5"),
    "fill": ("_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", "0"),
    "date": ("dddd, mmmm d, yyyy h:mm:ss AM/PM", "43845.5451"),
    "negative-date": ("yyyy-mm-dd", "-700000"),
    "elapsed": ("[h]:mm:ss.000", "-1.5"),
    "elapsed-huge": ("[mm]:ss", "99999999999"),
    "general": ("G/\u6a19\u6e96;[Red]-General", "-0.000123"),
    "text-section": ("0;-0;0;[Blue]\"x\"@@", "0042"),
    "open-bracket": ("[Red0.00\"", "1e16"),
    "open-quote": ("\"abc", "7"),
    "exponent": ("##0.0E+0;0.00e-00", "123456789"),
    "percent": ("0.00%%", "0.1234"),
    "escapes": ("\\\\\\\"0\\", "3"),
    "long-digits": ("0." + "0" * 400, "1"),
    "fraction": ("# ??/??;[Red]-0 ?/8", "-3.14159"),
    "fraction-huge": ("?/16", "1e300"),
    "scaled": ("[>999999]#,,\"M\";#,##0.0,", "2500000"),
    "long-literal": ("0\"" + "x" * 2000 + "\"", "1"),
    "many-at": ("@" * 300, "12345678901234567890"),
    "no-value": ("0.00", ""),
    "not-a-number": ("0.00", "abc"),
    "accounting-fill": ("_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", "-1234.5"),
    "blank-placeholders": ("??0.0?;(?,??0.0?)", "-1234.5"),
    "text-fill": ("0;0;0;@*.", "text"),
    "fraction-blanks-and-fill": ("# ??/??*-", "3.5"),
    # Pads of a digit, a space, signs, a character outside the BMP, a control character
    # and a pad left open at the end.
    "pads": ("_0#,##0_ _)_-_%_\U0001F600;_(0.0_\x01;_@_", "-12.5"),
}


def main():
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(OUT)
    for name, (code, value) in sorted(SEEDS.items()):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(code.encode("utf-8") + b"\0" + value.encode("utf-8"))


if __name__ == "__main__":
    main()
