#!/usr/bin/env python3
"""Fixtures of the text and CSV readers, made the same way on every run.

  text_fixtures.py small [<folder>]   the small files of tests/data/office/text (committed):
                                       a CSV file with quoted fields (separators, doubled
                                       quotes, line breaks), a semicolon CSV file, a UTF-8
                                       text and a UTF-16 text, for the tests and for the
                                       comparison with LibreOffice (text_readers_compare.sh)
  text_fixtures.py large <folder> [csv|log]
                                       a 50 MB CSV file (large.csv, 1,250,000 records of five
                                       fields) and a 5 MB UTF-8 log (log.txt), made where the
                                       tests and benchmarks need them, never committed
  text_fixtures.py medium <folder>    a 200 kB CSV file, a 200 kB log and a 1 MB log for the
                                       whole-process benchmark beside LibreOffice

The large files print their record and line counts.
"""
import os
import random
import sys

NAMES = ["Anna", "Björn", "Chloé", "Dmitri", "Eva", "Fatma", "Grzegorz", "Hélène", "Ivan", "Józef"]
CITIES = ["Oslo", "Zürich", "Kraków", "Lyon", "Århus", "Málaga", "Łódź", "Tromsø"]
NOTES = ["ok", "late; paid twice", 'see ""note""', "n/a", "refund, partial", "new"]
WORDS = ["alpha", "beta", "gamma", "Zürich", "naïve", "déjà", "Ωmega", "server", "request", "timeout",
         "user", "session", "cache", "disk", "queue", "Łódź", "straße", "größe"]


def csv_records(rng, count, separator):
    yield separator.join(["id", "name", "city", "amount", "note"])
    for i in range(count):
        yield separator.join([str(i), rng.choice(NAMES), rng.choice(CITIES),
                              # no trailing zero, which a spreadsheet would not show
                              "%d.%d%d" % (rng.randint(0, 99999), rng.randint(0, 9), rng.randint(1, 9)),
                              '"%s"' % rng.choice(NOTES)])


def log_lines(rng, size):
    written, i = 0, 0
    while written < size:
        line = "2024-05-%02d %02d:%02d:%02d [%s] worker-%d: %s" % (
            1 + i % 28, i % 24, i % 60, (i * 7) % 60, rng.choice(["INFO", "WARN", "DEBUG", "ERROR"]), i % 16,
            " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 14))))
        written += len(line.encode()) + 1
        i += 1
        yield line


def write(path, lines, encoding="utf-8", newline="\n"):
    with open(path, "w", encoding=encoding, newline="") as f:
        count = 0
        for line in lines:
            f.write(line + newline)
            count += 1
    return count


def small(folder):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "quoted.csv"), "w", encoding="utf-8", newline="") as f:
        f.write('name,remark,amount\r\n'
                '"Smith, Anna","said ""hello""",12.50\r\n'
                '"Łódź","two\r\nlines",7\r\n'
                'plain,,3\r\n'
                '"Zürich","a ; b",1000\r\n')
    rng = random.Random(7)
    write(os.path.join(folder, "semicolons.csv"), csv_records(rng, 40, ";"))
    rng = random.Random(11)
    write(os.path.join(folder, "notes.txt"), list(log_lines(rng, 6000)))
    rng = random.Random(13)
    write(os.path.join(folder, "utf16.txt"), ["\ufeff" + "Größe und Ωmega"] + list(log_lines(rng, 1500)),
          encoding="utf-16-le", newline="\r\n")


def large(folder, which):
    os.makedirs(folder, exist_ok=True)
    if which in ("both", "csv"):
        records = write(os.path.join(folder, "large.csv"), csv_records(random.Random(1), 1250000, ","))
        print("large.csv %d records" % records)
    if which in ("both", "log"):
        lines = write(os.path.join(folder, "log.txt"), log_lines(random.Random(2), 5 * 1024 * 1024))
        print("log.txt %d lines" % lines)


def medium(folder):
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(3)
    write(os.path.join(folder, "medium.csv"), csv_records(rng, 4000, ","))
    write(os.path.join(folder, "medium.txt"), log_lines(random.Random(4), 200 * 1024))
    write(os.path.join(folder, "megabyte.txt"), log_lines(random.Random(5), 1024 * 1024))


if __name__ == "__main__":
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    if len(sys.argv) >= 2 and sys.argv[1] == "small":
        small(sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "tests", "data", "office", "text"))
    elif len(sys.argv) in (3, 4) and sys.argv[1] == "large":
        large(sys.argv[2], sys.argv[3] if len(sys.argv) == 4 else "both")
    elif len(sys.argv) == 3 and sys.argv[1] == "medium":
        medium(sys.argv[2])
    else:
        sys.exit(__doc__)
