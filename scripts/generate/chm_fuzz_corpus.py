#!/usr/bin/env python3
"""Writes the seeds of the help-file and LZX fuzz targets into tests/data/fuzz/chm and
tests/data/fuzz/lzx from the help files of tests/data/office/chm (chm_fixtures.py):
the small help file whole, the large one cut short, one with its directory chunk
damaged; and the LZX frames of their compressed sections, in the LZX target's layout
(window byte, frame length, frame count, then the inputs)."""
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FIXTURES = os.path.join(ROOT, "tests", "data", "office", "chm")
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "tests", "data", "fuzz")


def encint(data, pos):
    value = 0
    while True:
        b = data[pos]
        pos += 1
        value = value << 7 | (b & 0x7F)
        if not b & 0x80:
            return value, pos


def entries(data):
    directory = struct.unpack_from("<Q", data, 0x48)[0]
    content = struct.unpack_from("<Q", data, 0x58)[0]
    chunk_size = struct.unpack_from("<I", data, directory + 0x10)[0]
    count = struct.unpack_from("<I", data, directory + 0x2C)[0]
    header = struct.unpack_from("<I", data, directory + 8)[0]
    found = {}
    for i in range(count):
        chunk = data[directory + header + i * chunk_size:directory + header + (i + 1) * chunk_size]
        if chunk[:4] != b"PMGL":
            continue
        end = chunk_size - struct.unpack_from("<I", chunk, 4)[0]
        pos = 20
        while pos < end:
            length, pos = encint(chunk, pos)
            if length == 0:
                break
            name = chunk[pos:pos + length].decode("utf-8")
            pos += length
            section, pos = encint(chunk, pos)
            offset, pos = encint(chunk, pos)
            size, pos = encint(chunk, pos)
            found[name] = (section, offset, size)
    return content, found


def frames(data):
    content, found = entries(data)
    base = "::DataSpace/Storage/MSCompressed/"
    c = found[base + "Content"]
    table = found[base + "Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable"]
    t = data[content + table[1]:content + table[1] + table[2]]
    n = struct.unpack_from("<I", t, 4)[0]
    uncompressed, compressed, block = struct.unpack_from("<QQQ", t, 16)
    offsets = [struct.unpack_from("<Q", t, 40 + 8 * i)[0] for i in range(n)] + [compressed]
    raw = data[content + c[1]:content + c[1] + c[2]]
    return [raw[offsets[i]:offsets[i + 1]] for i in range(n) if offsets[i + 1] > offsets[i]], block, uncompressed


def lzx_seed(inputs, frame, bits):
    # The target splits its input evenly: the frames are padded to the longest.
    width = max(len(i) for i in inputs)
    body = b"".join(i + b"\0" * (width - len(i)) for i in inputs)
    return bytes([bits - 14]) + struct.pack("<H", frame - 1) + bytes([len(inputs) - 1]) + body


def main():
    for folder in ("chm", "lzx"):
        os.makedirs(os.path.join(OUT, folder), exist_ok=True)
    other = open(os.path.join(FIXTURES, "other.chm"), "rb").read()
    help_file = open(os.path.join(FIXTURES, "help.chm"), "rb").read()
    with open(os.path.join(OUT, "chm", "other"), "wb") as f:
        f.write(other)
    with open(os.path.join(OUT, "chm", "help-cut"), "wb") as f:
        f.write(help_file[:24000])
    damaged = bytearray(other)
    directory = struct.unpack_from("<Q", other, 0x48)[0] + 0x54
    for i in range(40, 400, 7):
        damaged[directory + i] ^= 0x5A
    with open(os.path.join(OUT, "chm", "other-directory-damaged"), "wb") as f:
        f.write(bytes(damaged))
    small, _, small_length = frames(other)
    with open(os.path.join(OUT, "lzx", "other-one-frame"), "wb") as f:
        f.write(lzx_seed(small[:1], small_length, 16))
    large, block, _ = frames(help_file)
    with open(os.path.join(OUT, "lzx", "help-four-frames"), "wb") as f:
        f.write(lzx_seed(large[:4], block - 1 if block > 65536 else block, 16))


if __name__ == "__main__":
    main()
