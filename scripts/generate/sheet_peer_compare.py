"""Our whole conversion of spreadsheets beside LibreOffice headless's, file by file.

Usage: sheet_peer_compare.py WORK REPORT CONVERTER FILE...
  WORK       a scratch folder (LibreOffice's profile, both PDFs, the CSV exports)
  REPORT     the report folder: report.tsv, summary.txt and, per file, <name>.png with
             page 1 of our PDF (left) beside page 1 of LibreOffice's, at 50 dpi, and
             texts/ with our PDF's text and LibreOffice's cells that were compared
  CONVERTER  the conversion program (build/bench/bench_HtmlToPdf)

report.tsv has one row a file: our pages and LibreOffice's, the share of LibreOffice's
non-empty CSV cells (every sheet, row by row; exported after the measured runs) found in
our PDF's text in the same order (each within WINDOW characters of the one before),
and the wall time and peak memory of each conversion (GNU time, one run each, ours and
LibreOffice's interleaved; LibreOffice's profile is made and warmed first), and the same
share for the text of LibreOffice's own PDF (a sheet printed in bands of columns, pages
down then across, gives its cells band by band in both PDFs). A file that
a side does not convert shows "-" there. summary.txt gives the page agreement (within
one page, 10% above ten pages) and the median cell share over the files both convert.
sheet_peer_compare.sh installs the peers and calls this.
"""
import csv
import glob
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


def csv_cells(folder, stem):
    """LibreOffice's non-empty cells, sheet by sheet in file order, row by row."""
    files = sorted(glob.glob(os.path.join(glob.escape(folder), glob.escape(stem) + "-*.csv")),
                   key=os.path.getmtime)
    single = os.path.join(folder, stem + ".csv")
    if not files and os.path.exists(single):
        files = [single]
    cells = []
    for f in files:
        with open(f, newline="", encoding="utf-8", errors="replace") as h:
            for row in csv.reader(h):
                cells += [folded(c) for c in row if folded(c)]
    return cells


# A cell is looked for this far past the previous one found: farther, a short cell
# ("1") would be found anywhere and skip what lies between.
WINDOW = 4000


def in_order_share(cells, text):
    if not cells:
        return None
    text = folded(text)
    at, found = 0, 0
    for c in cells:
        i = text.find(c, at, at + WINDOW + len(c))
        if i >= 0:
            found += 1
            at = i + len(c)
    return found / len(cells)


def soffice(work, *args):
    return ["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless"] + list(args)


def main():
    work, report, converter, files = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    os.makedirs(report, exist_ok=True)
    for d in ("ours", "lo", "lo-text", "csv", "png", "warm"):
        os.makedirs(os.path.join(work, d), exist_ok=True)
    # The profile is made, and LibreOffice warmed, before any measured run.
    if files:
        run(soffice(work, "--convert-to", "pdf", "--outdir", os.path.join(work, "warm"), files[0]))
    rows = []
    timed_out = set()
    for f in files:
        name = os.path.basename(f)
        stem, _ = os.path.splitext(name)
        ours = os.path.join(work, "ours", name + ".pdf")
        ok, our_wall, our_peak = timed([converter, f, ours], os.path.join(work, "time.txt"))
        lo_ok, lo_wall, lo_peak = timed(soffice(work, "--convert-to", "pdf", "--outdir", os.path.join(work, "lo"), f),
                                        os.path.join(work, "time.txt"))
        lo = os.path.join(work, "lo", stem + ".pdf")
        if not lo_ok and lo_wall >= TIMEOUT:
            timed_out.add(name)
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
                     lo_wall if lo_ok else None, lo_peak if lo_ok else None, None])
        print("\t".join(show(v) for v in rows[-1]), flush=True)
        if os.path.exists(lo):
            # LibreOffice's own text, to tell the order its pages give the cells.
            subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", lo, os.path.join(work, "lo-text", name + ".txt")])
            os.remove(lo)
    # Every sheet as CSV (the filter's twelfth token -1), the text as shown; one run for
    # all files, after the measured ones. Files of one stem in two folders would clash:
    # one folder a source folder.
    # A file whose PDF conversion LibreOffice did not finish in time would hold up the
    # whole batch (and every file after it) the same way: it is left out.
    by_folder = {}
    for f in files:
        if os.path.basename(f) not in timed_out:
            by_folder.setdefault(os.path.dirname(f), []).append(f)
    for k, (folder, group) in enumerate(sorted(by_folder.items())):
        run(soffice(work, "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,"
                    "false,false,-1", "--outdir", os.path.join(work, "csv", str(k))) + group, TIMEOUT * 10)
        for f in group:
            row = next(r for r in rows if r[0] == os.path.basename(f))
            if not (row[1] and row[2]):
                continue
            ours = os.path.join(work, "ours", row[0] + ".pdf")
            text = subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", ours, "-"], capture_output=True,
                                  text=True, errors="replace").stdout
            cells = csv_cells(os.path.join(work, "csv", str(k)), os.path.splitext(row[0])[0])
            row[3] = in_order_share(cells, text)
            lo_text = os.path.join(work, "lo-text", row[0] + ".txt")
            if os.path.exists(lo_text):
                row[8] = in_order_share(cells, open(lo_text, encoding="utf-8", errors="replace").read())
            os.makedirs(os.path.join(report, "texts"), exist_ok=True)
            open(os.path.join(report, "texts", row[0] + ".ours.txt"), "w").write(text)
            open(os.path.join(report, "texts", row[0] + ".lo-cells.txt"), "w").write("\n".join(cells) + "\n")
    with open(os.path.join(report, "report.tsv"), "w") as h:
        h.write("file\tpages\tlo_pages\tcells_in_order\twall_s\tpeak_MB\tlo_wall_s\tlo_peak_MB\tlo_cells_in_order\n")
        for r in rows:
            h.write("\t".join(show(v) for v in r) + "\n")
    both = [r for r in rows if r[1] and r[2]]
    close = [r for r in both if abs(r[1] - r[2]) <= max(1, 0.1 * r[2] if r[2] > 10 else 1)]
    shares = [r[3] for r in both if r[3] is not None]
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
        "median time ratio ours/LibreOffice %s, median peak ratio %s" %
        (show(statistics.median(walls)) if walls else "-", show(statistics.median(peaks)) if peaks else "-"),
    ]
    open(os.path.join(report, "summary.txt"), "w").write("\n".join(summary) + "\n")
    print("\n".join(summary))


def show(v):
    if v is None:
        return "-"
    if isinstance(v, float):
        return "%.3f" % v
    return str(v)


if __name__ == "__main__":
    main()
