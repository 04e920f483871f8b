"""A small writer of compound files ([MS-CFB], version 3, 512-byte sectors) for the
fixture generators: streams below the 4096-byte cutoff go into the mini stream, the
others into sectors of their own; the allocation table may take several sectors (up to
the header's 109), the directory as many as its entries need. Entries hang from the
root as one chain of right siblings.
"""
import struct

FREE, END, FAT_SECTOR = -1, -2, -3
SECTOR, MINI, CUTOFF = 512, 64, 4096


def _chunks(data, size):
    return [data[i:i + size].ljust(size, b"\0") for i in range(0, len(data), size)]


def compound_file(streams):
    """The bytes of a compound file holding streams, a list of (name, bytes)."""
    mini_data, mini_fat = b"", []
    entries = []  # (name, start, size, is_mini)
    for name, data in streams:
        if 0 < len(data) < CUTOFF:
            start = len(mini_data) // MINI
            chunks = _chunks(data, MINI)
            mini_fat += [start + i + 1 if i + 1 < len(chunks) else END for i in range(len(chunks))]
            mini_data += b"".join(chunks)
            entries.append([name, start, len(data), True])
        else:
            entries.append([name, END, len(data), False])

    sectors, chains = [], []  # sector bytes; (first sector, count) of each placed chain

    def place(data):
        chunks = _chunks(data, SECTOR)
        first = len(sectors) if chunks else END
        sectors.extend(chunks)
        chains.append((first, len(chunks)))
        return first

    directory_count = (len(entries) + 1 + 3) // 4
    directory_first = len(sectors)
    sectors.extend([None] * directory_count)
    chains.append((directory_first, directory_count))
    minifat_first = place(b"".join(struct.pack("<i", v) for v in mini_fat))
    ministream_first = place(mini_data)
    for e, (name, data) in zip(entries, streams):
        if not e[3]:
            e[1] = place(data)

    def entry(name, kind, right, child, start, size):
        raw = name.encode("utf-16le") + b"\0\0"
        return (raw.ljust(64, b"\0") + struct.pack("<HBBiii", len(raw), kind, 1, -1, right, child)
                + b"\0" * 36 + struct.pack("<iII", start, size, 0))

    directory = entry("Root Entry", 5, -1, 1 if entries else -1, ministream_first if mini_data else END, len(mini_data))
    for i, (name, start, size, _) in enumerate(entries):
        directory += entry(name, 2, i + 2 if i + 1 < len(entries) else -1, -1, start, size)
    directory = directory.ljust(directory_count * SECTOR, b"\0")
    for i in range(directory_count):
        sectors[directory_first + i] = directory[i * SECTOR:(i + 1) * SECTOR]

    # The allocation table covers the data sectors and its own.
    fat_count = 1
    while (len(sectors) + fat_count) > fat_count * (SECTOR // 4):
        fat_count += 1
    if fat_count > 109:
        raise ValueError("too large for a header-only allocation table")
    fat_first = len(sectors)
    fat = [FREE] * (fat_count * (SECTOR // 4))
    for first, count in chains:
        for i in range(count):
            fat[first + i] = first + i + 1 if i + 1 < count else END
    for i in range(fat_count):
        fat[fat_first + i] = FAT_SECTOR
    fat_bytes = b"".join(struct.pack("<i", v) for v in fat)
    sectors.extend(_chunks(fat_bytes, SECTOR))

    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
              + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
              + struct.pack("<iiIIiiii", 0, fat_count, directory_first, 0, CUTOFF,
                            minifat_first if mini_fat else END, (len(mini_fat) * 4 + SECTOR - 1) // SECTOR, END))
    header += struct.pack("<i", 0)
    difat = [fat_first + i for i in range(fat_count)] + [FREE] * (109 - fat_count)
    header += struct.pack("<109i", *difat)
    return header + b"".join(sectors)
