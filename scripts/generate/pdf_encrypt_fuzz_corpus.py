#!/usr/bin/env python3
"""Writes the seeds of the PDF security handler's fuzz corpus, tests/data/fuzz/
pdf-encryption, in the layout fuzz/PdfEncryptFuzzEntry.h reads: the Encrypt dictionary
of each file of tests/data/pdf/encrypted (as qpdf shows it, the file's first ID string
added as ID) with the right, the owner's and a wrong password, and the first stream of
the file with a direct Length, as stored (encrypted); besides, dictionaries of the
methods the handler lacks, short AES data and broken dictionaries. Rerun after changing
it (after scripts/generate/pdf_encrypted_fixtures.sh); the outputs are committed. Files
already in the folder that this script does not write (inputs the fuzzer found) are
kept.
"""
import os
import re
import subprocess

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FIXTURES = os.path.join(ROOT, "tests", "data", "pdf", "encrypted")
OUT = os.path.join(ROOT, "tests", "data", "fuzz", "pdf-encryption")

# The fixture, its user password.
FILES = [("rc4-40-user", "user"), ("rc4-40-owner", ""), ("rc4-128-user", "user"), ("rc4-128-owner", ""),
         ("aes-128-user", "user"), ("aes-128-owner", ""), ("aes-256-user", "user"), ("aes-256-owner", ""),
         ("aes-256-r5-user", "user")]


def seed(number, generation, password, dictionary, data):
    pw = password.encode("latin-1")
    return bytes([number >> 8 & 0xFF, number & 0xFF, generation & 0xFF, len(pw)]) + pw + dictionary + b"\0" + data


def write(name, data):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def fixture_seeds():
    for name, user in FILES:
        path = os.path.join(FIXTURES, name + ".pdf")
        raw = open(path, "rb").read()
        encrypt = re.search(rb"/Encrypt\s+(\d+)\s+0\s+R", raw).group(1).decode()
        dictionary = subprocess.run(["qpdf", "--password=owner", "--show-object=" + encrypt, path],
                                    check=True, capture_output=True).stdout.strip()
        ident = re.search(rb"/ID\s*\[\s*<([0-9a-fA-F]*)>", raw).group(1)
        dictionary = dictionary[:-2] + b" /ID <" + ident + b"> >>"
        stream = re.search(rb"(\d+) 0 obj\s*<<[^<>]*?/Length (\d+)[^<>]*>>\s*stream\r?\n", raw)
        number, length = int(stream.group(1)), int(stream.group(2))
        data = raw[stream.end():stream.end() + min(length, 2048)]
        tag = name.replace("-", "_")
        write(tag + "_user", seed(number, 0, user, dictionary, data))
        write(tag + "_owner", seed(number, 0, "owner", dictionary, data))
        write(tag + "_wrong", seed(number, 0, "wrong", dictionary, data))
        # The data under another object's key, and a short piece of them.
        write(tag + "_other_object", seed(number + 1, 3, "owner", dictionary, data))
        write(tag + "_short", seed(number, 0, "owner", dictionary, data[:15]))


def hand_seeds():
    aes = (b"<< /Filter /Standard /V 4 /R 4 /Length 128 /CF << /StdCF << /CFM /AESV2 /Length 16 >> >> "
           b"/StmF /StdCF /StrF /Identity /O <" + b"00" * 32 + b"> /U <" + b"00" * 32 + b"> /P -4 >>")
    cases = {
        "pubsec": b"<< /Filter /PubSec /V 4 /R 4 /SubFilter /adbe.pkcs7.s5 >>",
        "v3": b"<< /Filter /Standard /V 3 /R 3 >>",
        "r7": b"<< /Filter /Standard /V 5 /R 7 /O <00> /U <00> >>",
        "aes_zero_ou": aes,
        "v5_short_ue": b"<< /Filter /Standard /V 5 /R 6 /U <" + b"11" * 48 + b"> /O <" + b"22" * 48 +
                       b"> /UE <33> /OE <44> /CF << /StdCF << /CFM /AESV3 >> >> /StmF /StdCF /StrF /StdCF >>",
        "length_odd": b"<< /Filter /Standard /V 2 /R 3 /Length 1000000 /O <00> /U <00> /P 99999999999 >>",
        "cf_not_dictionary": b"<< /Filter /Standard /V 4 /R 4 /CF 5 /StmF /StdCF /StrF [/StdCF] >>",
        "v_not_a_number": b"<< /Filter /Standard /V /Four /R 4 /CF << /StdCF << /Length (16) >> >> /StmF /StdCF >>",
        "cf_length_not_a_number": b"<< /Filter /Standard /V 4 /R 4 /CF << /StdCF << /CFM /V2 /Length /Long >> >> "
                                  b"/StmF /StdCF /StrF /StdCF /O <00> /U <00> >>",
        "broken": b"<< /Filter /Standard /V 4 /R <<",
        "not_a_dictionary": b"[/Standard 4 4]",
    }
    for name, dictionary in cases.items():
        write("hand_" + name, seed(7, 0, "", dictionary, b"0123456789abcdef" * 3))


if __name__ == "__main__":
    fixture_seeds()
    hand_seeds()
