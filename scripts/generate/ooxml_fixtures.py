#!/usr/bin/python3
"""Writes the OOXML package fixtures of tests/data/office/ooxml (run by ooxml_fixtures.sh):

- plain.docx: a small Word document made by python-docx, its times fixed;
- agile-sha512.docx, agile-default.docx, standard.docx: plain.docx password-protected
  as [MS-OFFCRYPTO] 2.3.4 describes, in a compound file: agile encryption with SHA-512,
  AES-256 and a spin count of 1234 under the password "fixture-pass" and under the
  default password "VelvetSweatshop", and standard encryption (SHA-1, AES-128) under
  "fixture-pass". msoffcrypto-tool must decrypt each back to plain.docx;
- zip-bomb.docx: a package whose document part inflates from 32 KiB to 32 MiB;
- dtd-entity.docx: a package whose document part declares an internal and two outside
  entities and uses them.

Salts and keys come from a seeded generator, so a rerun writes the same files.
"""
import hashlib
import hmac
import io
import os
import random
import struct
import subprocess
import sys
import tempfile
import zipfile
from base64 import b64encode
from datetime import datetime

import docx
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compound_file import compound_file  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "office", "ooxml")
PASSWORD = "fixture-pass"
DEFAULT_PASSWORD = "VelvetSweatshop"
RNG = random.Random(114)

# [MS-OFFCRYPTO] 2.3.4.13 and 2.3.4.14.
BLOCK_VERIFIER_INPUT = bytes([0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79])
BLOCK_VERIFIER_VALUE = bytes([0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E])
BLOCK_KEY_VALUE = bytes([0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6])
BLOCK_HMAC_KEY = bytes([0x5F, 0xB2, 0xAD, 0x01, 0x0C, 0xB9, 0xE1, 0xF6])
BLOCK_HMAC_VALUE = bytes([0xA0, 0x67, 0x7F, 0x02, 0xB2, 0x2C, 0x84, 0x33])


def random_bytes(n):
    return bytes(RNG.randrange(256) for _ in range(n))


def fixed_zip(data):
    """The package again with every entry dated 1980-01-01, in the same order."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            dst.writestr(zipfile.ZipInfo(info.filename, (1980, 1, 1, 0, 0, 0)), src.read(info.filename),
                         zipfile.ZIP_DEFLATED)
    return out.getvalue()


def plain_docx():
    d = docx.Document()
    when = datetime(2020, 1, 2, 3, 4, 5)
    d.core_properties.created = when
    d.core_properties.modified = when
    d.core_properties.author = "Fixture"
    d.add_heading("Package fixture", 1)
    d.add_paragraph("A paragraph of the plain package.")
    out = io.BytesIO()
    d.save(out)
    return fixed_zip(out.getvalue())


def aes_cbc(key, iv, data):
    data = data + b"\0" * (-len(data) % 16)
    e = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return e.update(data) + e.finalize()


def aes_ecb(key, data):
    data = data + b"\0" * (-len(data) % 16)
    e = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
    return e.update(data) + e.finalize()


def stretched(hash_name, salt, password, spin):
    h = hashlib.new(hash_name, salt + password.encode("utf-16le")).digest()
    for i in range(spin):
        h = hashlib.new(hash_name, struct.pack("<I", i) + h).digest()
    return h


def agile(package, password, spin):
    """[MS-OFFCRYPTO] 2.3.4.10 to 2.3.4.15 with SHA-512 and AES-256."""
    hash_name, key_bytes, hash_size = "sha512", 32, 64
    key_salt, password_salt = random_bytes(16), random_bytes(16)
    secret = random_bytes(key_bytes)
    encrypted = struct.pack("<Q", len(package))
    for n, at in enumerate(range(0, len(package), 4096)):
        iv = hashlib.new(hash_name, key_salt + struct.pack("<I", n)).digest()[:16]
        encrypted += aes_cbc(secret, iv, package[at:at + 4096])
    # Data integrity (2.3.4.14): an HMAC of the whole encrypted stream.
    hmac_key = random_bytes(hash_size)
    hmac_value = hmac.new(hmac_key, encrypted, hash_name).digest()
    iv_key = hashlib.new(hash_name, key_salt + BLOCK_HMAC_KEY).digest()[:16]
    iv_value = hashlib.new(hash_name, key_salt + BLOCK_HMAC_VALUE).digest()[:16]
    h = stretched(hash_name, password_salt, password, spin)

    def key_for(block):
        return hashlib.new(hash_name, h + block).digest()[:key_bytes]

    verifier = random_bytes(16)
    b = lambda x: b64encode(x).decode()  # noqa: E731
    common = ('saltSize="16" blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" '
              'cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512"')
    xml = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
           '<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption" '
           'xmlns:p="http://schemas.microsoft.com/office/2006/keyEncryptor/password" '
           'xmlns:c="http://schemas.microsoft.com/office/2006/keyEncryptor/certificate">'
           f'<keyData {common} saltValue="{b(key_salt)}"/>'
           f'<dataIntegrity encryptedHmacKey="{b(aes_cbc(secret, iv_key, hmac_key))}" '
           f'encryptedHmacValue="{b(aes_cbc(secret, iv_value, hmac_value))}"/>'
           '<keyEncryptors><keyEncryptor uri="http://schemas.microsoft.com/office/2006/keyEncryptor/password">'
           f'<p:encryptedKey spinCount="{spin}" {common} saltValue="{b(password_salt)}" '
           f'encryptedVerifierHashInput="{b(aes_cbc(key_for(BLOCK_VERIFIER_INPUT), password_salt, verifier))}" '
           f'encryptedVerifierHashValue="{b(aes_cbc(key_for(BLOCK_VERIFIER_VALUE), password_salt, hashlib.sha512(verifier).digest()))}" '
           f'encryptedKeyValue="{b(aes_cbc(key_for(BLOCK_KEY_VALUE), password_salt, secret))}"/>'
           '</keyEncryptor></keyEncryptors></encryption>')
    info = struct.pack("<HHI", 4, 4, 0x40) + xml.encode()
    return compound_file([("EncryptionInfo", info), ("EncryptedPackage", encrypted)])


def standard(package, password):
    """[MS-OFFCRYPTO] 2.3.4.5 to 2.3.4.9 with SHA-1 and AES-128."""
    salt = random_bytes(16)
    h = stretched("sha1", salt, password, 50000)
    final = hashlib.sha1(h + struct.pack("<I", 0)).digest()
    x1 = hashlib.sha1(bytes((final[i] if i < 20 else 0) ^ 0x36 for i in range(64))).digest()
    x2 = hashlib.sha1(bytes((final[i] if i < 20 else 0) ^ 0x5C for i in range(64))).digest()
    key = (x1 + x2)[:16]
    verifier = random_bytes(16)
    csp = "Microsoft Enhanced RSA and AES Cryptographic Provider\0".encode("utf-16le")
    header = struct.pack("<IIIIIIII", 0x24, 0, 0x660E, 0x8004, 128, 0x18, 0, 0) + csp
    info = (struct.pack("<HHI", 4, 2, 0x24) + struct.pack("<I", len(header)) + header
            + struct.pack("<I", 16) + salt + aes_ecb(key, verifier) + struct.pack("<I", 20)
            + aes_ecb(key, hashlib.sha1(verifier).digest()))
    encrypted = struct.pack("<Q", len(package)) + aes_ecb(key, package)
    return compound_file([("EncryptionInfo", info), ("EncryptedPackage", encrypted)])


def package_with(parts):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts:
            z.writestr(zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)
    return out.getvalue()


RELS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'officeDocument" Target="word/document.xml"/></Relationships>')
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"


def zip_bomb():
    return package_with([("_rels/.rels", RELS), ("word/document.xml", b" " * (32 << 20))])


def dtd_entity():
    document = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<!DOCTYPE w:document [\n'
                '  <!ENTITY inner "EXPANDED">\n'
                '  <!ENTITY host SYSTEM "file:///etc/hostname">\n'
                '  <!ENTITY leak SYSTEM "secret.txt">\n'
                ']>\n'
                f'<w:document xmlns:w="{W}"><w:body><w:p><w:r><w:t>&inner;&host;&leak;</w:t></w:r></w:p>'
                '</w:body></w:document>')
    return package_with([("_rels/.rels", RELS), ("word/document.xml", document), ("secret.txt", "SECRET")])


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def check_with_msoffcrypto(name, password, plain):
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "out")
        subprocess.run(["msoffcrypto-tool", "-p", password, os.path.join(OUT, name), out], check=True)
        with open(out, "rb") as f:
            if f.read() != plain:
                raise SystemExit(name + ": msoffcrypto-tool decrypts it to other bytes")


def main():
    os.makedirs(OUT, exist_ok=True)
    plain = plain_docx()
    write("plain.docx", plain)
    write("agile-sha512.docx", agile(plain, PASSWORD, 1234))
    write("agile-default.docx", agile(plain, DEFAULT_PASSWORD, 1234))
    write("standard.docx", standard(plain, PASSWORD))
    write("zip-bomb.docx", zip_bomb())
    write("dtd-entity.docx", dtd_entity())
    check_with_msoffcrypto("agile-sha512.docx", PASSWORD, plain)
    check_with_msoffcrypto("agile-default.docx", DEFAULT_PASSWORD, plain)
    check_with_msoffcrypto("standard.docx", PASSWORD, plain)


if __name__ == "__main__":
    main()
