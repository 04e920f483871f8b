#!/usr/bin/python3
"""Writes the seeds of the package fuzz corpora from the OOXML fixtures (run by
ooxml_fixtures.sh): tests/data/fuzz/encrypted, compound files with agile and standard
encryption descriptions and damaged forms of them (cut streams, other versions, counts
and sizes past their bounds); tests/data/fuzz/packages, zip packages with parts written
under other prefixes, themes, relationships, entities, a stored entry counting its
descriptor, an entry past the inflate ratio and cut archives.
"""
import io
import os
import struct
import sys
import zipfile
import zlib

import olefile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compound_file import compound_file  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FIXTURES = os.path.join(ROOT, "tests", "data", "office", "ooxml")
ENCRYPTED = os.path.join(ROOT, "tests", "data", "fuzz", "encrypted")
PACKAGES = os.path.join(ROOT, "tests", "data", "fuzz", "packages")
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"


def read(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


def streams(name):
    ole = olefile.OleFileIO(os.path.join(FIXTURES, name))
    return ole.openstream("EncryptionInfo").read(), ole.openstream("EncryptedPackage").read()


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def encrypted_seeds():
    agile_info, agile_package = streams("agile-sha512.docx")
    std_info, std_package = streams("standard.docx")

    def cfb(info, package):
        return compound_file([("EncryptionInfo", info), ("EncryptedPackage", package)])

    def xml_replaced(old, new):
        return agile_info.replace(old.encode(), new.encode(), 1)

    seeds = {
        "agile": read("agile-sha512.docx"),
        "agile-default": read("agile-default.docx"),
        "standard": read("standard.docx"),
        "agile-package-cut": cfb(agile_info, agile_package[:5000]),
        "agile-size-huge": cfb(agile_info, b"\xff\xff\xff\xff\xff\xff\xff\xff" + agile_package[8:]),
        "agile-size-cut": cfb(agile_info, agile_package[:6]),
        "agile-md4": cfb(xml_replaced('hashAlgorithm="SHA512" saltValue', 'hashAlgorithm="MD4" saltValue'), agile_package),
        "agile-spins-huge": cfb(xml_replaced('spinCount="1234"', 'spinCount="4294967295"'), agile_package),
        "agile-keybits-odd": cfb(xml_replaced('keyBits="256" hashSize="64" cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512" saltValue="',
                                              'keyBits="8" hashSize="64" cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512" saltValue="'), agile_package),
        "agile-verifier-empty": cfb(agile_info[:agile_info.index(b'encryptedVerifierHashValue="') + 28]
                                    + agile_info[agile_info.index(b'"', agile_info.index(b'encryptedVerifierHashValue="') + 28):], agile_package),
        "agile-xml-cut": cfb(agile_info[:300], agile_package),
        "version-3.3": cfb(b"\x03\x00\x03\x00" + agile_info[4:], agile_package),
        "standard-header-huge": cfb(std_info[:8] + b"\xff\xff\xff\x7f" + std_info[12:], std_package),
        "standard-cut": cfb(std_info[:60], std_package),
        "standard-package-odd": cfb(std_info, std_package[:1001]),
        "no-package": compound_file([("EncryptionInfo", agile_info)]),
        "no-info": compound_file([("EncryptedPackage", agile_package)]),
        "cut-file": read("agile-sha512.docx")[:3000],
    }
    for name, data in seeds.items():
        write(ENCRYPTED, name, data)


def zip_of(parts, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        for name, data in parts:
            z.writestr(zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0)), data, method)
    return out.getvalue()


def stored_with_counted_descriptor(name, data):
    """A stored entry whose central directory counts the 16-byte descriptor."""
    crc = zlib.crc32(data)
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 8, 0, 0, 0x21, 0, 0, 0, len(name), 0) + name
    body = local + data + struct.pack("<IIII", 0x08074B50, crc, len(data), len(data))
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 8, 0, 0, 0x21, crc, len(data) + 16, len(data),
                          len(name), 0, 0, 0, 0, 0, 0) + name
    return body + central + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), len(body), 0)


def package_seeds():
    theme = (f'<a:theme xmlns:a="{A}"><a:themeElements><a:clrScheme name="s">'
             '<a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1>'
             '<a:dk2><a:srgbClr val="44546A"/></a:dk2><a:lt2><a:prstClr val="red"/></a:lt2>'
             '<a:accent1><a:srgbClr val="4472C4"><a:lumMod val="75000"/><a:lumOff val="10000"/></a:srgbClr></a:accent1>'
             '</a:clrScheme><a:fmtScheme><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"><a:tint val="50000"/>'
             '<a:satMod val="120000"/><a:shade val="90000"/><a:alpha val="50000"/></a:schemeClr></a:solidFill>'
             '<a:gradFill/></a:fillStyleLst><a:lnStyleLst><a:ln><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
             '</a:ln></a:lnStyleLst><a:bgFillStyleLst><a:gradFill/></a:bgFillStyleLst></a:fmtScheme>'
             '</a:themeElements><a:fillRef idx="1002"><a:schemeClr val="accent1"/></a:fillRef>'
             '<a:lnRef idx="1"><a:schemeClr val="accent1"/></a:lnRef><a:fillRef idx="x"/></a:theme>')
    rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="t" Target="media/a.png"/><Relationship Id="rId3" Type="t" Target="../x.xml"/>'
            '<Relationship Id="rId01" Type="t" Target="/abs.xml"/><Relationship Id="RID2" Type="t"/></Relationships>')
    prefixed = (f'<x:document xmlns:x="{W}" xmlns:q="{A}"><x:body><x:p x:val="1" q:a="2">'
                f'<y:r xmlns:y="{W}" xmlns:x="urn:other" x:b="3"/></x:p></x:body></x:document>')
    default_ns = f'<document xmlns="{W}"><body val="1"><p/></body></document>'
    deep = "<a>" * 1100 + "</a>" * 1100
    seeds = {
        "plain-docx": read("plain.docx"),
        "dtd-entity": read("dtd-entity.docx"),
        "parts": zip_of([("word/document.xml", prefixed), ("word/default.xml", default_ns),
                         ("word/theme/theme1.xml", theme), ("word/_rels/document.xml.rels", rels)]),
        "stored": zip_of([("word/document.xml", prefixed), ("word/theme/theme1.xml", theme)], zipfile.ZIP_STORED),
        "counted-descriptor": stored_with_counted_descriptor(b"word/document.xml", prefixed.encode()),
        "ratio": zip_of([("word/document.xml", " " * (8 << 20))]),
        "deep": zip_of([("deep.xml", deep)]),
        "not-xml": zip_of([("a.xml", "not xml <<< &&& >>>"), ("b.xml", b"\xff\xfe\x00<\x00a\x00"), ("c.xml", "")]),
        "cut-archive": read("plain.docx")[:20000],
        "cut-directory": read("plain.docx")[:-30],
    }
    for name, data in seeds.items():
        write(PACKAGES, name, data)


if __name__ == "__main__":
    encrypted_seeds()
    package_seeds()
