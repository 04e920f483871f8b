#!/usr/bin/env python3
"""How closely the HTML-to-PDF road draws installed SVG files, beside rsvg-convert.

    bench/tarnel/svg_agreement.py [--containing TEXT] CONVERTER [COUNT] [KEEP_FOLDER]

CONVERTER is the conversion program (build/bench/bench_HtmlToPdf). COUNT files (40 by
default) are taken in turn from the folders of /usr/share, spread evenly within each
(files of at most 200 KB whose picture rsvg-convert draws at 2 to 1500 pixels a side).
Each is shown on a page of the picture's own size twice, as an img picture and inline;
the pages are converted, rendered with pdftoppm at 96 pixels an inch and compared with
rsvg-convert's picture by ImageMagick's compare: the share of pixels within 12.5 % in
every channel. Prints a line a file and road, then the median and the worst of each road.
The pages and pictures are kept in KEEP_FOLDER when one is given. With --containing,
only files whose text holds TEXT are taken (for instance "Gradient").
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile

SHARE = "/usr/share"
MAX_FILE = 200 * 1024
MAX_SIDE = 1500
FUZZ = "12.5%"


def installed_svg_files(containing=None):
    files = []
    for root, dirs, names in os.walk(SHARE):
        dirs.sort()
        for name in names:
            path = os.path.join(root, name)
            if name.endswith(".svg") and not os.path.islink(path) and os.path.isfile(path):
                if os.path.getsize(path) <= MAX_FILE:
                    if containing:
                        with open(path, encoding="utf-8", errors="replace") as f:
                            if containing not in f.read():
                                continue
                    files.append(path)
    return sorted(files)


def spread(files, count):
    if len(files) <= count:
        return list(files)
    return [files[i * len(files) // count] for i in range(count)]


def spread_over_folders(files, count):
    groups, last = [], None
    for f in files:
        group = os.path.relpath(f, SHARE).split(os.sep)[0]
        if not groups or group != last:
            groups.append([])
        groups[-1].append(f)
        last = group
    share = [0] * len(groups)
    taken, g = 0, 0
    while taken < min(count, len(files)):
        if share[g] < len(groups[g]):
            share[g] += 1
            taken += 1
        g = (g + 1) % len(groups)
    out = []
    for group, n in zip(groups, share):
        out.extend(spread(group, n))
    return out


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def agreement(ours, theirs, w, h):
    run = subprocess.run(["compare", "-metric", "AE", "-fuzz", FUZZ, ours, theirs, "null:"],
                         capture_output=True, text=True)
    try:
        differing = float(run.stderr.split()[0])
    except (IndexError, ValueError):
        return 0.0
    return 1.0 - differing / (w * h)


def inline_markup(text):
    at = text.find("<svg")
    return text if at < 0 else text[at:]


def main():
    args = sys.argv[1:]
    containing = None
    if len(args) >= 2 and args[0] == "--containing":
        containing, args = args[1], args[2:]
    if not args:
        sys.exit(__doc__)
    converter = os.path.abspath(args[0])
    count = int(args[1]) if len(args) > 1 else 40
    keep = args[2] if len(args) > 2 else None
    work = tempfile.mkdtemp(prefix="svg-agreement-")
    figures = {"img": [], "inline": []}
    taken = 0
    try:
        for i, path in enumerate(spread_over_folders(installed_svg_files(containing), count + count // 4)):
            if taken >= count:
                break
            name = str(i)
            svg = os.path.join(work, name + ".svg")
            shutil.copyfile(path, svg)
            ref = os.path.join(work, name + "-ref.png")
            if subprocess.run(["rsvg-convert", "--background-color=white", "-o", ref, svg],
                              capture_output=True).returncode != 0:
                continue
            size = png_size(ref)
            if not size or min(size) < 2 or max(size) > MAX_SIDE:
                continue
            w, h = size
            taken += 1
            with open(path, encoding="utf-8", errors="replace") as f:
                markup = f.read()
            head = ("<!doctype html><html><head><meta charset='utf-8'><style>@page{size:%dpx %dpx;margin:0}"
                    "body{margin:0}img,svg{display:block}</style></head><body>" % (w, h))
            for road, body in (("img", "<img src='%s.svg'>" % name), ("inline", inline_markup(markup))):
                stem = os.path.join(work, name + "-" + road)
                with open(stem + ".html", "w", encoding="utf-8") as f:
                    f.write(head + body + "</body></html>")
                subprocess.run([converter, stem + ".html", stem + ".pdf"], capture_output=True)
                a = 0.0
                if os.path.exists(stem + ".pdf"):
                    subprocess.run(["pdftoppm", "-r", "96", "-f", "1", "-l", "1", "-x", "0", "-y", "0", "-W", str(w),
                                    "-H", str(h), "-png", "-singlefile", stem + ".pdf", stem], capture_output=True)
                    if os.path.exists(stem + ".png") and png_size(stem + ".png") == (w, h):
                        a = agreement(stem + ".png", ref, w, h)
                figures[road].append(a)
                print("%.4f %-6s %4dx%-4d %s" % (a, road, w, h, path), flush=True)
        for road, values in figures.items():
            if values:
                print("%s: median %.4f, worst %.4f over %d files" %
                      (road, statistics.median(values), min(values), len(values)))
        if keep:
            os.makedirs(keep, exist_ok=True)
            for name in os.listdir(work):
                shutil.copy(os.path.join(work, name), keep)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
