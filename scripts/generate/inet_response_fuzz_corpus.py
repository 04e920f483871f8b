#!/usr/bin/env python3
"""Writes tests/data/fuzz/inet-response/: seeds of the HTTP client's response fuzz target
(fuzz/InetResponseFuzz.cpp). Each file's first line is a content type, the rest the
body's bytes. Rerun it instead of editing them."""
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "inet-response")

SEEDS = {
    "utf8": (b"text/html; charset=UTF-8", "\u00e9t\u00e9 \u4e2d \U0001f600".encode("utf-8")),
    "utf8-label": (b"text/html; charset=utf8", "\u00e9".encode("utf-8")),
    "utf8-bad-bytes": (b"text/plain; charset=utf-8", b"\xc3\x28 \xed\xa0\x80 \xf4\x90\x80\x80 \xc3"),
    "unicode-label": (b"text/plain;charset=unicode-1-1-utf-8", "\u00e9".encode("utf-8")),
    "no-charset": (b"text/html", bytes(range(256))),
    "no-type": (b"", b"\x80\x81\x8d\x8f\x90\x9d\xff"),
    "koi8": (b"text/plain; charset=koi8-r", "\u043f\u0440\u0438\u0432\u0435\u0442".encode("koi8-r")),
    "shift-jis": (b"text/plain; charset=Shift_JIS", "\u65e5\u672c".encode("shift_jis") + b"\x82"),
    "gb18030": (b"text/plain; charset=gb18030", "\u4e2d\u6587".encode("gb18030") + b"\x81"),
    "utf16le": (b"text/plain; charset=utf-16le", "ab\u00e9".encode("utf-16-le") + b"\x00\xd8"),
    "utf16be": (b"text/plain; charset=UTF-16BE", "ab".encode("utf-16-be") + b"\x00"),
    "replacement": (b"text/plain; charset=iso-2022-kr", b"\x1b$)C abc"),
    "latin1": (b"text/plain; charset=ISO-8859-1", b"\xe9\x80"),
    "quoted": (b'text/html; charset="utf-8"', b"\xc3\xa9"),
    "spaces": (b"text/html;   CHARSET=  koi8-u  ; q=1", b"\xa4"),
    "two-charsets": (b"text/html; charset=utf-8; charset=koi8-r", b"\xc1"),
    "empty-charset": (b"text/html; charset=", b"\xe9"),
    "semicolon-only": (b"charset=;;;", b""),
    "unknown": (b"text/plain; charset=no-such-charset", b"\xe9"),
    "long-type": (b"text/html; charset=utf-8; p=" + b"x" * 300, b"\xc3\xa9"),
    "non-ascii-type": ("text/html; charset=\u00fctf-8".encode("utf-8"), b"\xc3\xa9"),
    "sharp-s": ("text/plain; charset=\u00dfjis".encode("utf-8"), b"x"),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (content_type, body) in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(content_type + b"\n" + body)


if __name__ == "__main__":
    main()
