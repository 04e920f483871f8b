#!/usr/bin/python3
"""Writes the password-protected LibreOffice copies of tests/data/office/xls/workbook.xls
(run by xls_fixtures.sh, after it wrote workbook.xls):

- workbook-default-password.xls: workbook.xls opened by LibreOffice headless and saved as
  Excel 97 with the default password "VelvetSweatshop" ([MS-OFFCRYPTO] 2.3.6.2), which
  readers open without asking;
- workbook-password.xls: the same saved with the password "fixture-pass".

Each copy must hold a FILEPASS record of RC4 encryption. LibreOffice draws its own salt,
so a rerun writes other bytes.
"""
import os
import shutil
import struct
import sys
import tempfile

import uno

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from libreoffice_uno import office, prop  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.abspath(os.path.join(ROOT, "tests", "data", "office", "xls"))
COPIES = [("workbook-default-password.xls", "VelvetSweatshop"), ("workbook-password.xls", "fixture-pass")]


def save_copies(work):
    with office(work) as desktop:
        source = uno.systemPathToFileUrl(os.path.join(OUT, "workbook.xls"))
        for name, password in COPIES:
            doc = desktop.loadComponentFromURL(source, "_blank", 0, (prop("Hidden", True),))
            target = uno.systemPathToFileUrl(os.path.join(work, name))
            doc.storeToURL(target, (prop("FilterName", "MS Excel 97"), prop("Password", password)))
            doc.close(True)


def has_rc4_filepass(data):
    """A FILEPASS record (0x002F) of RC4 (type 1, major version 1) in the bytes."""
    at = data.find(b"\x2f\x00\x36\x00")
    return at >= 0 and struct.unpack_from("<HH", data, at + 4) == (1, 1)


def main():
    with tempfile.TemporaryDirectory() as work:
        save_copies(work)
        for name, _ in COPIES:
            made = os.path.join(work, name)
            with open(made, "rb") as f:
                if not has_rc4_filepass(f.read()):
                    raise SystemExit(name + ": LibreOffice saved no RC4-encrypted workbook")
            shutil.copyfile(made, os.path.join(OUT, name))
    print("wrote", ", ".join(name for name, _ in COPIES))


if __name__ == "__main__":
    sys.exit(main())
