#!/usr/bin/python3
"""Writes the LibreOffice copies of tests/data/office/ooxml/plain.docx (run by
ooxml_fixtures.sh, after ooxml_fixtures.py wrote plain.docx):

- libreoffice-standard.docx: plain.docx opened by LibreOffice headless and saved with the
  password "fixture-pass";
- libreoffice-default.docx: the same saved with the default password "VelvetSweatshop".

LibreOffice 7.4 writes standard encryption only when it is driven headless: asked for
agile encryption (its default) the store fails, so the filter is given
CryptoType "Standard". Each copy must decrypt with msoffcrypto-tool and refuse a wrong
password. LibreOffice draws its own salt, so a rerun writes other bytes.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

import uno

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from libreoffice_uno import named, office, prop  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.abspath(os.path.join(ROOT, "tests", "data", "office", "ooxml"))
COPIES = [("libreoffice-standard.docx", "fixture-pass"), ("libreoffice-default.docx", "VelvetSweatshop")]


def save_copies(work):
    with office(work) as desktop:
        source = uno.systemPathToFileUrl(os.path.join(OUT, "plain.docx"))
        for name, password in COPIES:
            doc = desktop.loadComponentFromURL(source, "_blank", 0, (prop("Hidden", True),))
            encryption = uno.Any("[]com.sun.star.beans.NamedValue",
                                 (named("OOXPassword", password), named("CryptoType", "Standard")))
            target = uno.systemPathToFileUrl(os.path.join(work, name))
            uno.invoke(doc, "storeToURL", (target, (prop("FilterName", "MS Word 2007 XML"),
                                                    prop("EncryptionData", encryption))))
            doc.close(True)


def check(path, password):
    with tempfile.TemporaryDirectory() as work:
        plain = os.path.join(work, "plain.docx")
        subprocess.run(["msoffcrypto-tool", "-p", password, path, plain], check=True)
        with zipfile.ZipFile(plain) as z:
            if "word/document.xml" not in z.namelist():
                raise SystemExit(path + ": decrypts to a package without word/document.xml")
            if b"A paragraph of the plain package." not in z.read("word/document.xml"):
                raise SystemExit(path + ": decrypts to another document")
        wrong = subprocess.run(["msoffcrypto-tool", "-p", password + "-wrong", path, os.path.join(work, "x")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if wrong.returncode == 0:
            raise SystemExit(path + ": opens with a wrong password")


def main():
    with tempfile.TemporaryDirectory() as work:
        save_copies(work)
        for name, password in COPIES:
            made = os.path.join(work, name)
            with open(made, "rb") as f:
                if f.read(4) != b"\xd0\xcf\x11\xe0":
                    raise SystemExit(name + ": LibreOffice saved no encrypted package")
            check(made, password)
            shutil.copyfile(made, os.path.join(OUT, name))
    print("wrote", ", ".join(name for name, _ in COPIES))


if __name__ == "__main__":
    sys.exit(main())
