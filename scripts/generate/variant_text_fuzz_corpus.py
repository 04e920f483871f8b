#!/usr/bin/env python3
"""Writes tests/data/fuzz/variant-text/: seeds of the Variant text fuzz target
(fuzz/VariantTextFuzz.cpp). The first byte of each file chooses how the text is held
(0 UTF-16, 1 8-bit text of the system code page, 2 automation text); the rest is the
text, in UTF-8, or in UTF-16LE after a byte-order mark. Rerun it instead of editing them."""
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "variant-text")

TEXTS = {
    "int": "12", "int-signed": "-7", "int-plus": "+12", "int-lead-blank": " 12", "int-trail-blank": "12 ",
    "hex-dollar": "$1F", "hex-0x": "0x1F", "hex-neg": "-$1", "hex-max": "$FFFFFFFFFFFFFFFF",
    "int32-over": "2147483648", "int64-max": "9223372036854775807", "int64-over": "9223372036854775808",
    "int64-min": "-9223372036854775808", "uint64-over": "18446744073709551616",
    "float": "1.5", "float-comma": "1,5", "thousands": "1,234.5", "lead-comma": ",5", "dot-only": ".",
    "exponent": "-1.5E-2", "exponent-open": "1e", "exponent-huge": "1e400", "exponent-tiny": "1e-400",
    "nan": "NaN", "inf": "-Inf", "currency-max": "922337203685477.5807", "currency-over": "922337203685477.5808",
    "currency-half": "0.00005", "currency-half-odd": "0.00015", "many-decimals": "1.23456789012345678901",
    "true": "true", "false-upper": "FALSE", "yes": "yes", "empty": "", "blanks": "   ",
    "date": "01/02/2000", "date-time": "1/2/2000 13:30", "date-two-digit": "12/31/99",
    "date-leap": "2/29/2000", "date-not-leap": "2/29/1900", "date-bad": "02/30/2000", "date-year-one": "1/1/1",
    "date-partial": "1/2", "time": "13:30", "time-seconds": "7:05:09", "time-bad": "24:00",
    "date-glued": "1/2/200013:30", "long-digits": "9" * 400, "mixed": "12abc", "letters": "abc",
}

RAW = {
    "ansi-latin": (1, b"caf\xe9"), "ansi-high": (1, bytes(range(0x80, 0x100))),
    "ole-text": (2, "7".encode()), "utf16-lone-surrogate": (0, b"\xff\xfe\x00\xd8\x31\x00"),
    "utf16-nul": (0, b"\xff\xfe\x31\x00\x00\x00\x32\x00"), "bad-utf8": (0, b"1\xc3(2"),
    "fullwidth-digits": (0, "\uff11\uff12".encode()),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        os.remove(os.path.join(OUT, old))
    for name, text in TEXTS.items():
        with open(os.path.join(OUT, name + ".txt"), "wb") as f:
            f.write(bytes([0]) + text.encode())
    for name, (kind, data) in RAW.items():
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(bytes([kind]) + data)


main()
