#!/usr/bin/env python3
"""Writes tests/data/fuzz/script-text-readers/: seeds of the fuzz target over the built-in
routines that read script text (fuzz/ScriptTextReadersFuzz.cpp). The first byte of each
file chooses the picture StrToDateFmt is given (bits 0-2 among the target's list, bit 7:
the text's first line); the rest is the text in UTF-8. Rerun it instead of editing them."""
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "script-text-readers")

# name: (choice byte, text)
SEEDS = {
    "int": (0, "42"), "int-blanks": (0, "  -17 "), "int-plus": (0, "+5"), "int-max": (0, "2147483647"),
    "int-min": (0, "-2147483648"), "int-over": (0, "2147483648"), "int-under": (0, "-2147483649"),
    "hex-dollar": (0, "$7FFFFFFF"), "hex-top-bit": (0, "$FFFFFFFF"), "hex-0x": (0, "0xff"), "hex-over": (0, "$100000000"),
    "hex-empty": (0, "$"), "sign-only": (0, "-"), "int-trailing": (0, "12a"), "long-digits": (0, "9" * 400),
    "float": (0, "1.5"), "float-exponent": (0, "-2.5e-3"), "float-point-first": (0, ".5"), "float-point-last": (0, "5."),
    "float-comma": (0, "1,5"), "float-huge": (0, "1e400"), "float-tiny": (0, "1e-400"), "float-no-exponent": (0, "1e"),
    "float-inf": (0, "INF"), "float-nan": (0, "NaN"), "bool-true": (0, "true"), "bool-false": (0, "FALSE"),
    "bool-number": (0, "-0.0"), "date": (0, "12/20/2026"), "date-short": (0, "1/2/2026"),
    "date-bad-month": (0, "13/01/2026"), "date-feb-30": (0, "2/30/2024"), "date-year-0": (0, "1/1/0000"),
    "time": (0, "23:59:59"), "time-bad": (0, "24:00:00"), "time-pm": (5, "11:30 pm"),
    "date-time": (0, "12/20/2026 06:00:00"), "fmt-default": (0, "20.12.2026 06:00:00"),
    "fmt-iso": (1, "2026-12-20"), "fmt-iso-bad": (1, "2026-1x-20"), "fmt-us": (2, "12/20/2026"),
    "fmt-month-name": (3, "20-Dec-2026"), "fmt-long-month": (4, "December 20 2026"), "fmt-guess": (6, "2026-12-20"),
    "fmt-guess-dots": (6, "20.12.26"), "fmt-cisco": (7, "*10:20:30.123 UTC Mar 4 2021"), "fmt-cisco-bad": (7, "=*"),
    "fmt-own": (0x80, "yyyy-mm-dd hh:nn\n2026-12-20 06:30"), "fmt-own-empty": (0x80, "\n1/1/2000"),
    "fmt-own-letters": (0x80, "mmmmmmmm\nSeptemberrrr"), "fmt-own-only": (0x80, "dd"),
    "empty": (0, ""), "blanks": (0, " \t\r\n"), "nul": (0, "1\x002"), "unicode-digits": (0, "\u0661\u0662"),
    "long-text": (2, "1/" * 3000),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        os.remove(os.path.join(OUT, old))
    for name, (choice, text) in SEEDS.items():
        with open(os.path.join(OUT, f"{name}.txt"), "wb") as f:
            f.write(bytes([choice]) + text.encode())


if __name__ == "__main__":
    main()
