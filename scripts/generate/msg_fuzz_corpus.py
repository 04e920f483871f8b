#!/usr/bin/env python3
"""Writes the seeds of the Outlook message and compressed-RTF fuzz corpora
(tests/data/fuzz/msg, tests/data/fuzz/compressed-rtf): small messages of each kind the
reader knows (UTF-16 and 8-bit strings, recipients, the three bodies, pictures by
content id and "_embedded", attachments of HTML and plain text, an embedded object, a
nested message) and damaged forms of them (cut files, sizes larger than their streams);
compressed bodies in both forms, with references that wrap the ring and raw sizes past
the limit. Rerun after changing it; the outputs are committed.
"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
MSG = os.path.join(ROOT, "tests", "data", "fuzz", "msg")
RTF = os.path.join(ROOT, "tests", "data", "fuzz", "compressed-rtf")

SECTOR = 512
MINI = 64
CUTOFF = 4096
END, FREE, FATSECT = -2, -1, -3


def compound(entries):
    """[MS-CFB] version 3: entries are (name, parent index, data or None for a storage);
    index 0 is the root. Children of a storage hang as a chain of right siblings."""
    mini, minifat, starts = b"", [], []
    for name, parent, data in entries:
        if data is not None and 0 < len(data) < CUTOFF:
            start = len(mini) // MINI
            n = (len(data) + MINI - 1) // MINI
            minifat += [start + i + 1 if i + 1 < n else END for i in range(n)]
            mini += data + b"\0" * ((MINI - len(data) % MINI) % MINI)
            starts.append(start)
        else:
            starts.append(None)
    sectors, fat = [], [FATSECT]

    def place(data):
        if not data:
            return END
        first = len(sectors) + 1
        n = (len(data) + SECTOR - 1) // SECTOR
        for i in range(n):
            sectors.append(data[i * SECTOR:(i + 1) * SECTOR].ljust(SECTOR, b"\0"))
            fat.append(first + i + 1 if i + 1 < n else END)
        return first

    count = len(entries) + 1
    dir_start = place(b"\0" * (((count * 128) + SECTOR - 1) // SECTOR * SECTOR))
    minifat_bytes = b"".join(struct.pack("<i", v) for v in minifat)
    minifat_start = place(minifat_bytes)
    mini_start = place(mini)
    for i, (name, parent, data) in enumerate(entries):
        if data is not None and starts[i] is None:
            starts[i] = place(data)

    def first_child(storage):
        for k, e in enumerate(entries):
            if e[1] == storage:
                return k + 1
        return -1

    def next_sibling(i):
        for k in range(i + 1, len(entries)):
            if entries[k][1] == entries[i][1]:
                return k + 1
        return -1

    def entry(name, kind, right, child, start, size):
        raw = name.encode("utf-16-le")[:62]
        return (raw.ljust(64, b"\0") + struct.pack("<HBB", len(raw) + 2, kind, 1) +
                struct.pack("<iii", -1, right, child) + b"\0" * 36 + struct.pack("<iI", start, size) + b"\0" * 4)

    directory = entry("Root Entry", 5, -1, first_child(0), mini_start if mini else END, len(mini))
    for i, (name, parent, data) in enumerate(entries):
        storage = data is None
        directory += entry(name, 1 if storage else 2, next_sibling(i), first_child(i + 1) if storage else -1,
                           0 if storage else (starts[i] if data else END), 0 if storage else len(data))
    directory = directory.ljust(((len(directory) + SECTOR - 1) // SECTOR) * SECTOR, b"\0")
    for i in range(len(directory) // SECTOR):
        sectors[dir_start - 1 + i] = directory[i * SECTOR:(i + 1) * SECTOR]
    fat_sector = b"".join(struct.pack("<i", v) for v in fat).ljust(SECTOR, b"\xff")
    header = bytearray(SECTOR)
    header[0:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    struct.pack_into("<HHHHH", header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<iiiIiiii", header, 44, 1, dir_start, 0, CUTOFF,
                     minifat_start if minifat else END, (len(minifat_bytes) + SECTOR - 1) // SECTOR if minifat else 0,
                     END, 0)
    struct.pack_into("<i", header, 76, 0)
    for i in range(1, 109):
        struct.pack_into("<i", header, 76 + 4 * i, FREE)
    return bytes(header) + fat_sector + b"".join(sectors)


class Message:
    """The storages and streams of a message, as [MS-OXMSG] lays them out."""

    def __init__(self):
        self.entries = [("__properties_version1.0", 0, b"")]
        self.props = {0: (1, 32, [(0x340D0003, 0x00040000)])}
        self.recipients = self.attachments = 0

    def child(self, prefix, number):
        self.entries.append(("%s%08X" % (prefix, number), 0, None))
        storage = len(self.entries)
        self.entries.append(("__properties_version1.0", storage, b""))
        self.props[storage] = (len(self.entries), 8, [])
        return storage

    def recipient(self):
        self.recipients += 1
        return self.child("__recip_version1.0_#", self.recipients - 1)

    def attachment(self):
        self.attachments += 1
        return self.child("__attach_version1.0_#", self.attachments - 1)

    def string(self, storage, pid, text, unicode=True, size=None):
        data = text.encode("utf-16-le" if unicode else "latin-1")
        kind = 0x1F if unicode else 0x1E
        self.entries.append(("__substg1.0_%04X%04X" % (pid, kind), storage, data))
        unit = 2 if unicode else 1
        self.props[storage][2].append(((pid << 16) | kind, ((len(text) if size is None else size) + 1) * unit))

    def binary(self, storage, pid, data):
        self.entries.append(("__substg1.0_%04X0102" % pid, storage, data))
        self.props[storage][2].append(((pid << 16) | 0x102, len(data)))

    def int32(self, storage, tag, value):
        self.props[storage][2].append((tag, value & 0xFFFFFFFF))

    def obj(self, storage, contents):
        self.entries.append(("__substg1.0_3701000D", storage, None))
        self.entries.append(("CONTENTS", len(self.entries), contents))

    def build(self):
        entries = list(self.entries)
        for storage, (stream, header, values) in self.props.items():
            data = b"\0" * header + b"".join(struct.pack("<IIII", tag, 6, value & 0xFFFFFFFF, 0) for tag, value in values)
            name, parent, _ = entries[stream - 1]
            entries[stream - 1] = (name, parent, data)
        return compound(entries)


def mela(rtf, raw=None):
    return struct.pack("<II4sI", len(rtf) + 12, len(rtf) if raw is None else raw, b"MELA", 0) + rtf


# [MS-OXRTFCP] 3.1.1 and 3.1.2: the published compressed examples.
HELLO = bytes.fromhex("2d0000002b0000004c5a4675f1c5c7a703000a00726370673132354232"
                      "0af32068656c0900206277 05b06c647d0a800fa0".replace(" ", ""))
OVERLAP = bytes.fromhex("1a0000001c0000004c5a4675e2d44b51410004205758595a0d6e7d010eb0")


def message_seeds():
    seeds = {}
    m = Message()
    m.string(0, 0x0037, "Lunch <today>")
    m.string(0, 0x0042, "")
    m.string(0, 0x0C1A, "Ann Smith")
    m.string(0, 0x5D01, "ann@example.org")
    m.string(0, 0x1000, "Hi & bye, and the rest", size=8)
    r = m.recipient()
    m.string(r, 0x3001, "Bob")
    m.string(r, 0x3003, "EX:/o=bob")
    m.string(r, 0x39FE, "bob@example.org")
    r = m.recipient()
    m.string(r, 0x3001, "Cy", unicode=False)
    m.string(r, 0x39FE, "cy@example.org", unicode=False)
    seeds["fields"] = m.build()

    m = Message()
    m.string(0, 0x1000, "plain")
    m.binary(0, 0x1013, b"<p>caf\xc3\xa9 <img src=\"cid:logo\"><img src=\"_embedded\"><img src=\"_embedded\">"
                        b"<img src=\"http://tracker.example/p.gif\"></p>")
    m.binary(0, 0x1009, HELLO)
    a = m.attachment()
    m.int32(a, 0x370B0003, 0)
    m.string(a, 0x3712, "logo")
    m.binary(a, 0x3701, b"\x89PNG\r\n\x1a\n")
    seeds["bodies-and-pictures"] = m.build()

    m = Message()
    m.binary(0, 0x1013, b"<meta charset=\"windows-1251\"><p>\xcf\xf0\xe8\xe2\xe5\xf2</p>")
    m.binary(0, 0x1009, mela(b"{\\rtf1 x}", raw=1 << 30))
    m.int32(0, 0x3FDE0003, 1251)
    seeds["code-page-and-huge-rtf"] = m.build()

    inner = Message()
    inner.string(0, 0x0037, "inner")
    inner.string(0, 0x1000, "inside")
    m = Message()
    m.string(0, 0x0037, "outer")
    for name, data in (("inner.msg", inner.build()), ("page.html", b"<!DOCTYPE html><p>attached</p>"),
                       ("unknown.zip", b"PK\x03\x04\x14\0\0\0\0\0nothing"), ("notes.txt", b"plain words")):
        a = m.attachment()
        m.string(a, 0x3707, name)
        m.binary(a, 0x3701, data)
    a = m.attachment()
    m.string(a, 0x3707, "object.txt")
    m.obj(a, b"object words")
    seeds["attachments"] = m.build()

    # Damaged forms: cut short, and a property size far past its stream.
    seeds["attachments-cut"] = seeds["attachments"][:1500]
    m = Message()
    m.string(0, 0x0037, "short", size=1 << 28)
    m.string(0, 0x1000, "body", unicode=False, size=-2)
    seeds["sizes-past-their-streams"] = m.build()
    return seeds


def rtf_seeds():
    refs = b"".join(b"\xff" + b"\x00\x0f" * 8 for _ in range(64))
    return {
        "hello": HELLO,
        "overlap": OVERLAP,
        "mela": mela(b"{\\rtf1 plain}"),
        "mela-longer-than-raw": mela(b"{\\rtf1 plain} and more", raw=13),
        "references-past-raw": struct.pack("<II4sI", len(refs) + 12, 100, b"LZFu", 0) + refs,
        "wrapping-reference": struct.pack("<II4sI", 7, 4, b"LZFu", 0) + b"\x01\xff\xf2",
        "raw-size-past-limit": struct.pack("<II4sI", 12, 0x7F000000, b"LZFu", 0) + b"\0ab",
        "cut-header": HELLO[:15],
        "odd-tail": HELLO + b"\x01",
    }


def write(folder, seeds):
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


write(MSG, message_seeds())
write(RTF, rtf_seeds())
