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
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.abspath(os.path.join(ROOT, "tests", "data", "office", "xls"))
COPIES = [("workbook-default-password.xls", "VelvetSweatshop"), ("workbook-password.xls", "fixture-pass")]


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(120):
        try:
            return resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
        except Exception:  # noqa: BLE001 - not listening yet
            time.sleep(0.5)
    raise SystemExit("LibreOffice did not start")


def save_copies(work):
    pipe = f"tessivo_xls_{os.getpid()}"
    office = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore", "--nologo",
                               f"-env:UserInstallation={uno.systemPathToFileUrl(os.path.join(work, 'profile'))}",
                               f"--accept=pipe,name={pipe};urp;"], stderr=subprocess.DEVNULL)
    try:
        ctx = connect(pipe)
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        source = uno.systemPathToFileUrl(os.path.join(OUT, "workbook.xls"))
        for name, password in COPIES:
            doc = desktop.loadComponentFromURL(source, "_blank", 0, (prop("Hidden", True),))
            target = uno.systemPathToFileUrl(os.path.join(work, name))
            doc.storeToURL(target, (prop("FilterName", "MS Excel 97"), prop("Password", password)))
            doc.close(True)
        try:
            desktop.terminate()
        except Exception:  # noqa: BLE001 - the bridge goes down with the office
            pass
        office.wait(timeout=60)
    finally:
        if office.poll() is None:
            office.kill()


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
