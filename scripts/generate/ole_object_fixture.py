#!/usr/bin/env python3
"""Writes an OLE compound object ([MS-CFB]) whose "\\x02OlePres000" presentation stream
([MS-OLEDS] 2.3.4) holds a small enhanced metafile ([MS-EMF]): a 100 x 50 logical-unit
picture with one red filled rectangle. Used by office_fixtures.sh.

  ole_object_fixture.py <output file>
"""
import struct
import sys

FREE, END, FAT_SECTOR = -1, -2, -3
SECTOR, MINI = 512, 64


def emf():
    records = []
    # EMR_CREATEBRUSHINDIRECT: object 1, solid red
    records.append(struct.pack("<IIIIIi", 39, 24, 1, 0, 0x000000FF, 0))
    records.append(struct.pack("<III", 37, 12, 1))  # EMR_SELECTOBJECT
    records.append(struct.pack("<II4i", 43, 24, 10, 10, 90, 40))  # EMR_RECTANGLE
    records.append(struct.pack("<IIIII", 14, 20, 0, 16, 20))  # EMR_EOF
    body = b"".join(records)
    header_size = 108
    total = header_size + len(body)
    header = struct.pack("<II4i4iIIIIHHIII2i2iIII2i",
                         1, header_size, 0, 0, 99, 49, 0, 0, 2646, 1323,
                         0x464D4520, 0x10000, total, len(records) + 1, 2, 0, 0, 0, 0,
                         1024, 768, 320, 240, 0, 0, 0, 320000, 240000)
    return header + body


def ole_pres(data):
    # marker, clipboard format 14 (enhanced metafile), target device size 4 (none),
    # aspect, lindex, advf, reserved, width, height, size
    return struct.pack("<IIIIiIIIII", 0xFFFFFFFF, 14, 4, 1, -1, 0, 0, 2646, 1323, len(data)) + data


def comp_obj():
    return struct.pack("<HHI16s", 0xFFFE, 0x0A03, 0xFFFFFFFF, b"\0" * 16) + b"\0" * 12


def sectors_of(data, size):
    return [data[i:i + size].ljust(size, b"\0") for i in range(0, max(len(data), 1), size)] if data else []


def write(path, streams):
    mini_data, mini_fat, regular = b"", [], []
    entries = []
    for name, data in streams:
        if len(data) < 4096:
            start = len(mini_data) // MINI
            chunks = sectors_of(data, MINI)
            for i in range(len(chunks)):
                mini_fat.append(start + i + 1 if i + 1 < len(chunks) else END)
            mini_data += b"".join(chunks)
            entries.append((name, 2, start, len(data)))
        else:
            entries.append((name, 2, None, len(data)))
            regular.append(len(entries) - 1)
    # Sector layout: FAT, directory, mini FAT, mini stream, regular streams.
    body, fat = [], []

    def place(data, kind=None):
        chunks = sectors_of(data, SECTOR)
        first = len(body)
        for i, c in enumerate(chunks):
            body.append(c)
            fat.append(kind if kind is not None else (first + i + 1 if i + 1 < len(chunks) else END))
        return first if chunks else END

    body.append(None)  # the FAT sector, filled last
    fat.append(FAT_SECTOR)
    directory_first = len(body)
    body.append(None)  # one directory sector: four entries
    fat.append(END)
    minifat_first = place(b"".join(struct.pack("<i", v) for v in mini_fat))
    ministream_first = place(mini_data)
    starts = {}
    for index in regular:
        starts[index] = place(streams[index][1])

    def entry(name, kind, left, right, child, start, size):
        raw = name.encode("utf-16le") + b"\0\0"
        return (raw.ljust(64, b"\0") + struct.pack("<HBBiii", len(raw), kind, 1, left, right, child)
                + b"\0" * 36 + struct.pack("<iII", start, size, 0))

    names = [e[0] for e in entries]
    # Root's child is the first stream; the rest hang to its right in a chain.
    dir_bytes = entry("Root Entry", 5, -1, -1, 1, ministream_first, len(mini_data))
    for i, (name, kind, start, size) in enumerate(entries):
        right = i + 2 if i + 1 < len(entries) else -1
        dir_bytes += entry(name, kind, -1, right, -1, starts.get(i, start), size)
    body[directory_first] = dir_bytes.ljust(SECTOR, b"\0")
    fat_sector = b"".join(struct.pack("<i", v) for v in fat).ljust(SECTOR, b"\xff")
    body[0] = fat_sector
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
              + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
              + struct.pack("<iiIIiiii", 0, 1, directory_first, 0, 4096, minifat_first,
                            1 if mini_fat else 0, END))
    header += struct.pack("<i", 0) + struct.pack("<109i", 0, *([FREE] * 108))
    with open(path, "wb") as f:
        f.write(header + b"".join(body))
    return names


if __name__ == "__main__":
    write(sys.argv[1], [("\x01CompObj", comp_obj()), ("\x02OlePres000", ole_pres(emf()))])
