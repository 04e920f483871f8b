#!/usr/bin/env python3
"""Writes the seeds of the compound-file and format-qualifier fuzz corpora
(tests/data/fuzz/compound, tests/data/fuzz/qualifier) from the office fixtures and from
damaged forms of them: cut files, chains that loop or leave the table, sizes larger than
the file, a directory tree that loops, and the first bytes of each format the qualifier
names. Rerun after changing it; the outputs are committed.
"""
import io
import os
import struct
import zipfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OFFICE = os.path.join(ROOT, "tests", "data", "office")
COMPOUND = os.path.join(ROOT, "tests", "data", "fuzz", "compound")
QUALIFIER = os.path.join(ROOT, "tests", "data", "fuzz", "qualifier")


def read(name):
    with open(os.path.join(OFFICE, name), "rb") as f:
        return f.read()


def patched(data, offset, fmt, *values):
    b = bytearray(data)
    struct.pack_into(fmt, b, offset, *values)
    return bytes(b)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def compound_seeds():
    ole = read("ole-object.bin")  # 512-byte sectors: FAT at sector 0, directory at sector 1
    sheet = read("sheet.xls")
    seeds = {
        "ole-object": ole,
        "sheet": sheet,
        "letter": read("letter.doc"),
        "cut-inside-last-sector": ole[:-300],
        "cut-to-header": ole[:512],
        "sector-shift-13": patched(ole, 30, "<H", 13),
        "mini-shift-above": patched(ole, 32, "<H", 10),
        # The FAT's first entries link the directory sector to itself and onwards.
        "fat-loop": patched(ole, 512 + 4, "<i", 1),
        "fat-out-of-range": patched(ole, 512 + 8, "<i", 0x7FFFFFF0),
        # The second stream claims 2 GB, and the root as much.
        "huge-stream": patched(patched(ole, 1024 + 2 * 128 + 120, "<I", 0x7FFFFFFF), 1024 + 120, "<I", 0x7FFFFFFF),
        "huge-cutoff": patched(patched(ole, 56, "<I", 0xFFFFFFFF), 1024 + 2 * 128 + 120, "<I", 0x7FFFFFFF),
        # The root's child is its own right sibling.
        "tree-loop": patched(ole, 1024 + 128 + 72, "<i", 1),
        "difat-chain": patched(patched(ole, 68, "<i", 0), 72, "<I", 5),
        "mini-fat-count": patched(ole, 64, "<I", 0xFFFFFFFF),
    }
    for name, data in seeds.items():
        write(COMPOUND, name, data)


def zip_bytes(names):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
        for n in names:
            z.writestr(zipfile.ZipInfo(n, (1980, 1, 1, 0, 0, 0)), b"<x/>")
    return out.getvalue()


def qualifier_seeds():
    # The first byte is where the stream is read from.
    seeds = {
        "doc": b"\0" + read("letter.doc"),
        "xls": b"\0" + read("sheet.xls"),
        "msg-like": b"\0" + read("ole-object.bin"),
        "xlsx": b"\0" + zip_bytes(["[Content_Types].xml", "xl/workbook.xml"]),
        "docx-after-prefix": b"\x05" + b"junk." + zip_bytes(["word/document.xml"]),
        "epub": b"\0" + zip_bytes(["mimetype", "OEBPS/content.opf"]),
        "zip-damaged": b"\0" + zip_bytes(["content.xml"])[:-10],
        "pdf-short": b"\0%PDF-1.4\n%\xe2\xe3\xcf\xd3\n",
        "rtf": b"\0{\\rtf1\\ansi hello}",
        "biff": b"\0\x09\x08\x10\x00\x00\x06\x05\x00",
        "utf8-html": b"\0\xef\xbb\xbf  <html><body>x</body></html>",
        "utf16-text": b"\0\xff\xfe \0x\0",
        "doctype": b"\0<!DOCTYPE html>\n<html></html>",
        "mail": b"\0From: a@example.org\r\nSubject: x\r\n",
        "spaces": b"\0" + b" " * 510 + b"<html>",
    }
    for name, data in seeds.items():
        write(QUALIFIER, name, data)


if __name__ == "__main__":
    compound_seeds()
    qualifier_seeds()
