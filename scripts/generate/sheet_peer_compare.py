"""Our whole conversion of spreadsheets beside LibreOffice headless's, file by file.

Usage: sheet_peer_compare.py [--cache DIR] WORK REPORT CONVERTER FILE...
  --cache    a folder that keeps LibreOffice's side of each file (its PDF, the PDF's
             text, its CSV export, its time and peak memory) between runs, so that a
             rerun converts only ours; a file's entry is named by its content's SHA-1
  WORK       a scratch folder (LibreOffice's profile, our PDFs, the CSV exports)
  REPORT     the report folder: report.tsv, summary.txt and, per file, <name>.png with
             page 1 of our PDF (left) beside page 1 of LibreOffice's, at 50 dpi, and
             texts/ with our PDF's text and LibreOffice's cells that were compared
  CONVERTER  the conversion program (build/bench/bench_HtmlToPdf)

report.tsv has one row a file: our pages and LibreOffice's, the share of LibreOffice's
non-empty CSV cells (every sheet, row by row; exported after the measured runs) found in
our PDF's text in the same order (each within WINDOW characters of the one before; the
blank after a cell's opening sign may be there or not, see find_cell),
and the wall time and peak memory of each conversion (GNU time, one run each, ours and
LibreOffice's interleaved; LibreOffice's profile is made and warmed first), and the same
share for the text of LibreOffice's own PDF (a sheet printed in bands of columns, pages
down then across, gives its cells band by band in both PDFs), and both shares again
band by band (cells_in_band_order: a cell not found near the one before waits for the
next pass over the sheet, which goes on from where the pass before ended), and both
shares of the cells in the order LibreOffice's pages print them (cells_in_page_order: each
sheet's bands of columns as LibreOffice's PDF shows them, band after band, each down its
rows, a cell printed out of order not passing over those after it and one cut at its
column's edge counting by its first half; under95.tsv lists the files under 95% both row by row and in page order). A file that
a side does not convert shows "-" there. summary.txt gives the page agreement (within
one page, 10% above ten pages) and the median cell shares over the files both convert.
LibreOffice's time and memory of a file kept in --cache are those of the run that kept it.
sheet_peer_compare.sh installs the peers and calls this.
"""
import bisect
import csv
import functools
import glob
import hashlib
import json
import shutil
import os
import re
import signal
import statistics
import subprocess
import sys

TIMEOUT = 300


def run(command, timeout=TIMEOUT):
    """Runs command in a process group of its own; past timeout the whole group is
    killed (soffice leaves a soffice.bin behind that would hold the profile); the exit
    code, None after a timeout."""
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        return None


def timed(command, report):
    """Runs command under GNU time; (ok, wall seconds, peak MB)."""
    code = run(["/usr/bin/time", "-f", "%e %M", "-o", report] + command)
    if code is None:
        return False, TIMEOUT, 0
    ok = code == 0
    try:
        wall, peak = open(report).read().split()[-2:]
        return ok, float(wall), int(peak) / 1024
    except (OSError, ValueError):
        return ok, 0, 0


def pages(pdf):
    if not os.path.exists(pdf):
        return None
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    m = re.search(r"^Pages:\s+(\d+)", out, re.M)
    return int(m.group(1)) if m else None


def folded(text):
    return re.sub(r"\s+", " ", text).strip()


@functools.lru_cache(maxsize=65536)
def cell_pattern(cell):
    """A folded cell that opens with a sign as a pattern in which a blank after that sign
    may be there or not: "$-" matches "$ -" and "$ 1.50" "$1.50" (a number format's fill,
    which LibreOffice's CSV leaves out where both PDFs print it); None for another cell.
    No other blank is optional, so the pattern stays inside the cell's own text."""
    if len(cell) < 2 or re.match(r"[\w ]", cell[0]):
        return None
    return re.compile(re.escape(cell[0]) + " ?" + re.escape(cell[1:].lstrip(" ")))


def find_cell(text, cell, start, end):
    """Where cell stands in text[start:end], and how long it is there: as it is, or with
    or without the blank after its opening sign (cell_pattern), whichever comes first;
    (-1, 0) when not found."""
    pattern = cell_pattern(cell)
    if pattern is None:
        i = text.find(cell, start, end)
        return (i, len(cell)) if i >= 0 else (-1, 0)
    m = pattern.search(text, start, end)
    return (m.start(), m.end() - m.start()) if m else (-1, 0)


def csv_grids(folder, stem):
    """LibreOffice's non-empty cells, a list per sheet in file order of (row, column,
    text), row by row."""
    files = sorted(glob.glob(os.path.join(glob.escape(folder), glob.escape(stem) + "-*.csv")),
                   key=os.path.getmtime)
    single = os.path.join(folder, stem + ".csv")
    if not files and os.path.exists(single):
        files = [single]
    grids = []
    for f in files:
        cells = []
        with open(f, newline="", encoding="utf-8", errors="replace") as h:
            for r, row in enumerate(csv.reader(h)):
                cells += [(r, c, folded(t)) for c, t in enumerate(row) if folded(t)]
        grids.append(cells)
    return grids


def csv_sheets(folder, stem):
    """LibreOffice's non-empty cells, a list per sheet in file order, row by row."""
    return [[t for _, _, t in g] for g in csv_grids(folder, stem)]


# A cell is looked for this far past the previous one found: farther, a short cell
# ("1") would be found anywhere and skip what lies between.
WINDOW = 4000


# The cells after one that are looked for before the text it was found in (lookahead).
AHEAD = 4


# A cell this long or longer may show cut at its column's edge (by the next cell, or a
# general number rounded to fit): as printed, its first half (at least CLIPPED_LEAST
# characters) is looked for when the whole is not found.
CLIPPED_FROM = 8
CLIPPED_LEAST = 4


def in_order_share(cells, text, printed=False):
    """The share of cells found in text in order, each within WINDOW characters past the
    one before. As printed, a cell found farther on than most of the AHEAD cells after
    it (which are found before it) is taken as printed out of order, a title drawn after
    the cells below it, and is not counted, rather than passing over them all; and a long
    cell cut at its column's edge counts by its first half."""
    if not cells:
        return None
    text = folded(text)
    at, found = 0, 0
    for k, c in enumerate(cells):
        i, n = find_cell(text, c, at, at + WINDOW + len(c))
        if i < 0 and printed and len(c) >= CLIPPED_FROM:
            c = c[:max(CLIPPED_LEAST, len(c) // 2)]
            i, n = find_cell(text, c, at, at + WINDOW + len(c))
        if i < 0:
            continue
        if printed and i > at:
            nearer = 0
            for d in cells[k + 1:k + 1 + AHEAD]:
                j, _ = find_cell(text, d, at, i)
                nearer += j >= 0
            if nearer * 2 > min(AHEAD, len(cells) - k - 1):
                continue
        found += 1
        at = i + n
    return found / len(cells)


# The band measure looks closer: a cell of a later band is sought while the text of the
# band before goes on, and a wide window would find short cells there.
BAND_WINDOW = 1000
BAND_PASSES = 100


def in_band_order_share(sheets, text):
    """The share of cells found in order band by band: each sheet's cells row by row, a
    cell not found near the last one found waiting for the next pass, which takes the
    waiting cells row by row again from where the pass before ended. A sheet printed in
    bands of columns, pages down then across, gives each band as one pass."""
    total = sum(len(cells) for cells in sheets)
    if not total:
        return None
    text = folded(text)
    at, found = 0, 0
    for waiting in sheets:
        for _ in range(BAND_PASSES):
            later = []
            for c in waiting:
                i, n = find_cell(text, c, at, at + BAND_WINDOW + len(c))
                if i >= 0:
                    found += 1
                    at = i + n
                else:
                    later.append(c)
            if not later or len(later) == len(waiting):
                break
            waiting = later
    return found / total


# Cells of a column that vote for the page it prints on, at most, spread over its rows.
VOTERS = 40


def column_bands(grid, pages, at):
    """The bands of columns LibreOffice printed one sheet's cells in, as each column's
    band number: the cells of a column whose text lies on one page only of LibreOffice's
    PDF (pages, folded, the sheet's from index at on) tell the pages the column prints on,
    and as pages go down a band, then across, a column whose pages all come after those
    of the band so far opens the next band. A column no cell tells so goes by the page its
    top cell first prints on, or with the band before when that is not found. Answers the bands and the last page a cell was found on."""
    by_column = {}
    for r, c, t in grid:
        if len(t) >= 2:
            by_column.setdefault(c, []).append(t)
    joined = "\f".join(pages[at:])
    starts = [0]
    for p in pages[at:]:
        starts.append(starts[-1] + len(p) + 1)
    bands, band, band_last, last_page = {}, 0, -1, at
    for c in sorted({c for _, c, _ in grid}):
        texts = by_column.get(c, [])
        step = max(1, len(texts) // VOTERS)
        found = []
        for t in texts[::step][:VOTERS]:
            i = joined.find(t)
            if i < 0 or joined.find(t, i + 1) >= 0:
                continue
            found.append(at + bisect.bisect_right(starts, i) - 1)
        if not found and texts:
            # A column of repeated values: where its top cell first prints.
            i = joined.find(texts[0])
            if i >= 0:
                found.append(at + bisect.bisect_right(starts, i) - 1)
        if found:
            if band_last >= 0 and min(found) > band_last:
                band += 1
                band_last = -1
            band_last = max(band_last, max(found))
            last_page = max(last_page, max(found))
        bands[c] = band
    return bands, last_page


def page_ordered(grids, lo_text):
    """LibreOffice's cells in the order its pages print them: each sheet's bands of
    columns (column_bands) one after the other, each down its rows, left to right."""
    pages = [folded(p) for p in lo_text.split("\f")]
    cells, at = [], 0
    for grid in grids:
        bands, last_page = column_bands(grid, pages, at)
        cells += [t for _, _, t in sorted(grid, key=lambda e: (bands.get(e[1], 0), e[0], e[1]))]
        at = last_page
    return cells


def digest(path):
    h = hashlib.sha1()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def soffice(work, *args):
    return ["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless"] + list(args)


def cache_entries(work, cache, files, folders, entry_folders=()):
    """Makes the work folders and each file's cache entry, named by the file's SHA-1, and
    warms LibreOffice's profile when some file's LibreOffice side is not cached yet, so
    that no measured run pays for it. Answers the entries and those files."""
    for d in folders:
        os.makedirs(os.path.join(work, d), exist_ok=True)
    entries = {f: os.path.join(cache or os.path.join(work, "entries"), digest(f)) for f in files}
    for e in entries.values():
        os.makedirs(os.path.join(e, *entry_folders), exist_ok=True)
    cold = [f for f in files if not os.path.exists(os.path.join(entries[f], "run.json"))]
    if cold:
        run(soffice(work, "--convert-to", "pdf", "--outdir", os.path.join(work, "warm"), cold[0]))
    return entries, cold


def keep_run(entry, measured):
    """Keeps a file's peer side in its cache entry. A failure is kept only when it is the
    file's (a timeout): LibreOffice without the component the file needs, or taken away by
    another comparison's clean-up meanwhile, fails every file in a moment, and the next run
    tries again."""
    if measured["ok"] or measured["wall"] >= TIMEOUT:
        with open(os.path.join(entry, "run.json"), "w") as h:
            json.dump(measured, h)


def libreoffice_pdf(work, f, entry):
    """LibreOffice's PDF of f, timed, moved to the entry's lo.pdf; answers ok, wall, peak."""
    # A failure is kept in the cache as LibreOffice's answer: it must not be a LibreOffice
    # that another comparison removed meanwhile.
    if shutil.which("soffice") is None:
        sys.exit("LibreOffice is no longer installed (did another comparison remove it?); nothing was cached")
    ok, wall, peak = timed(soffice(work, "--convert-to", "pdf", "--outdir", os.path.join(work, "lo"), f),
                           os.path.join(work, "time.txt"))
    made = os.path.join(work, "lo", os.path.splitext(os.path.basename(f))[0] + ".pdf")
    # soffice exits with 0 when it cannot load the file: only a PDF made is success.
    if os.path.exists(made):
        shutil.move(made, os.path.join(entry, "lo.pdf"))
    else:
        ok = False
    return ok, wall, peak


def main():
    args = sys.argv[1:]
    cache = None
    if args[:1] == ["--cache"]:
        cache, args = args[1], args[2:]
    work, report, converter, files = args[0], args[1], args[2], args[3:]
    os.makedirs(report, exist_ok=True)
    entries, cold = cache_entries(work, cache, files, ("ours", "lo", "csv", "png", "warm"), ("csv",))
    rows = []
    timed_out = set()
    lo_converted = {}
    for f in files:
        name = os.path.basename(f)
        stem, _ = os.path.splitext(name)
        entry = entries[f]
        ours = os.path.join(work, "ours", name + ".pdf")
        ok, our_wall, our_peak = timed([converter, f, ours], os.path.join(work, "time.txt"))
        lo = os.path.join(entry, "lo.pdf")
        if f in cold:
            lo_ok, lo_wall, lo_peak = libreoffice_pdf(work, f, entry)
            if os.path.exists(lo):
                # LibreOffice's own text, to tell the order its pages give the cells.
                subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", lo, os.path.join(entry, "lo.txt")])
            measured = {"ok": lo_ok, "wall": lo_wall, "peak": lo_peak}
            keep_run(entry, measured)
        else:
            with open(os.path.join(entry, "run.json")) as h:
                measured = json.load(h)
        lo_ok, lo_wall, lo_peak = measured["ok"], measured["wall"], measured["peak"]
        lo_converted[f] = lo_ok
        if not lo_ok and lo_wall >= TIMEOUT:
            timed_out.add(f)
        our_pages = pages(ours) if ok else None
        lo_pages = pages(lo) if lo_ok else None
        if our_pages:
            png = os.path.join(work, "png", name)
            subprocess.run(["pdftoppm", "-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", ours, png + ".ours"])
            side = [png + ".ours.png"]
            if lo_pages:
                subprocess.run(["pdftoppm", "-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", lo, png + ".lo"])
                side.append(png + ".lo.png")
            subprocess.run(["montage"] + side + ["-tile", "%dx1" % len(side), "-geometry", "+4+0", "-background",
                                                  "gray", os.path.join(report, name + ".png")])
        rows.append([name, our_pages, lo_pages, None, our_wall if ok else None, our_peak if ok else None,
                     lo_wall if lo_ok else None, lo_peak if lo_ok else None, None, None, None, None, None])
        print("\t".join(show(v) for v in rows[-1][:9]), flush=True)
    # Every sheet as CSV (the filter's twelfth token -1), the text as shown; one run for
    # the files of a folder, after the measured ones. Files of one stem in two folders
    # would clash: one folder a batch.
    # A file whose PDF conversion LibreOffice did not finish in time would hold up the
    # whole batch (and every file after it) the same way: it is left out.
    by_folder = {}
    for f in files:
        if f not in timed_out and not os.path.exists(os.path.join(entries[f], "csv.done")):
            by_folder.setdefault(os.path.dirname(f), []).append(f)
    for k, (folder, group) in enumerate(sorted(by_folder.items())):
        out = os.path.join(work, "csv", str(k))
        run(soffice(work, "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,"
                    "false,false,-1", "--outdir", out) + group, TIMEOUT * 10)
        # The longer stem takes its exports first: "a-b-Sheet1.csv" is a-b's, not a's.
        for f in sorted(group, key=lambda f: -len(os.path.basename(f))):
            stem = os.path.splitext(os.path.basename(f))[0]
            mine = glob.glob(os.path.join(glob.escape(out), glob.escape(stem) + "-*.csv"))
            if os.path.exists(os.path.join(out, stem + ".csv")):
                mine.append(os.path.join(out, stem + ".csv"))
            for c in mine:
                shutil.move(c, os.path.join(entries[f], "csv", os.path.basename(c)))
            # No export from a file LibreOffice did not convert is kept as its answer: a
            # LibreOffice without Calc exports nothing, and the next run tries again.
            if mine or lo_converted[f]:
                open(os.path.join(entries[f], "csv.done"), "w").close()
    os.makedirs(os.path.join(report, "texts"), exist_ok=True)
    for f, row in zip(files, rows):
        if not (row[1] and row[2]):
            continue
        ours = os.path.join(work, "ours", row[0] + ".pdf")
        text = subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", ours, "-"], capture_output=True,
                              text=True, errors="replace").stdout
        grids = csv_grids(os.path.join(entries[f], "csv"), os.path.splitext(row[0])[0])
        sheets = [[t for _, _, t in g] for g in grids]
        cells = [c for s in sheets for c in s]
        row[3] = in_order_share(cells, text)
        row[9] = in_band_order_share(sheets, text)
        lo_text = os.path.join(entries[f], "lo.txt")
        if os.path.exists(lo_text):
            lo_text = open(lo_text, encoding="utf-8", errors="replace").read()
            row[8] = in_order_share(cells, lo_text)
            row[10] = in_band_order_share(sheets, lo_text)
            printed = page_ordered(grids, lo_text)
            row[11] = in_order_share(printed, text, True)
            row[12] = in_order_share(printed, lo_text, True)
        open(os.path.join(report, "texts", row[0] + ".ours.txt"), "w").write(text)
        open(os.path.join(report, "texts", row[0] + ".lo-cells.txt"), "w").write("\n".join(cells) + "\n")
    with open(os.path.join(report, "report.tsv"), "w") as h:
        h.write("file\tpages\tlo_pages\tcells_in_order\twall_s\tpeak_MB\tlo_wall_s\tlo_peak_MB\tlo_cells_in_order"
                "\tcells_in_band_order\tlo_cells_in_band_order\tcells_in_page_order\tlo_cells_in_page_order\n")
        for r in rows:
            h.write("\t".join(show(v) for v in r) + "\n")
    both = [r for r in rows if r[1] and r[2]]
    close = [r for r in both if abs(r[1] - r[2]) <= max(1, 0.1 * r[2] if r[2] > 10 else 1)]
    shares = [r[3] for r in both if r[3] is not None]
    banded = [r[9] for r in both if r[9] is not None]
    printed = [r[11] for r in both if r[11] is not None]
    lo_printed = [r[12] for r in both if r[12] is not None]
    walls = [r[4] / r[6] for r in both if r[4] and r[6]]
    peaks = [r[5] / r[7] for r in both if r[5] and r[7]]
    summary = [
        "files %d, both convert %d, ours only %d, LibreOffice only %d" %
        (len(rows), len(both), len([r for r in rows if r[1] and not r[2]]), len([r for r in rows if r[2] and not r[1]])),
        "pages within one (10%% above ten): %d of %d (%.1f%%)" % (len(close), len(both), 100 * len(close) / max(1, len(both))),
        "cells in order: median %s, files at 95%% or more %d of %d" %
        (show(statistics.median(shares)) if shares else "-", len([s for s in shares if s >= 0.95]), len(shares)),
        # A sheet printed in bands of columns gives its cells band by band, not row by
        # row as the CSV does; LibreOffice's own pages score that low too.
        "cells in order at 95%% or at LibreOffice's own PDF's share or more: %d of %d" %
        (len([r for r in both if r[3] is not None and (r[3] >= 0.95 or (r[8] is not None and r[3] >= r[8] - 1e-9))]),
         len(shares)),
        "cells in order within each band: median %s, files at 95%% or more %d of %d" %
        (show(statistics.median(banded)) if banded else "-", len([s for s in banded if s >= 0.95]), len(banded)),
        # The cells in the order LibreOffice's pages print them (its bands of columns).
        "cells in page order: median %s, files at 95%% or more %d of %d; LibreOffice's own PDF: median %s, %d of %d" %
        (show(statistics.median(printed)) if printed else "-", len([s for s in printed if s >= 0.95]), len(printed),
         show(statistics.median(lo_printed)) if lo_printed else "-", len([s for s in lo_printed if s >= 0.95]),
         len(lo_printed)),
        "median time ratio ours/LibreOffice %s, median peak ratio %s" %
        (show(statistics.median(walls)) if walls else "-", show(statistics.median(peaks)) if peaks else "-"),
    ]
    open(os.path.join(report, "summary.txt"), "w").write("\n".join(summary) + "\n")
    # The files under 95% by both measures, with LibreOffice's own PDF's shares.
    with open(os.path.join(report, "under95.tsv"), "w") as h:
        h.write("file\tcells_in_order\tcells_in_page_order\tlo_cells_in_order\tlo_cells_in_page_order\n")
        for r in both:
            if r[3] is not None and r[11] is not None and r[3] < 0.95 and r[11] < 0.95:
                h.write("\t".join(show(v) for v in (r[0], r[3], r[11], r[8], r[12])) + "\n")
    print("\n".join(summary))


def show(v):
    if v is None:
        return "-"
    if isinstance(v, float):
        return "%.3f" % v
    return str(v)


if __name__ == "__main__":
    main()
