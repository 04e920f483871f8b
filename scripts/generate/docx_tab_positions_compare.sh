#!/usr/bin/env bash
# Puts the place of the first word after each tab in our PDF of each given .docx beside
# its place in LibreOffice's PDF of it. The words after tabs come from the document's
# own runs (the word before the tab with the word after it, in document order); each is
# looked up in order among the words of `pdftotext -bbox-layout` of both PDFs. Prints,
# per document, how many were found in both, how many lie within 2 pt of LibreOffice's
# place, and how many do once measured from the word before the tab (a line that starts
# elsewhere, as in a table of other geometry), then every one that lies farther
# (page, word, both x positions in points). Converts through the conversion program of bench/; installs LibreOffice
# (libreoffice-writer-nogui) and poppler-utils when they are missing and purges what it
# installed when it ends.
#
# Usage: scripts/generate/docx_tab_positions_compare.sh OUT_DIR FILE.docx...
set -eu
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=yardsticks.sh
. "$ROOT/scripts/generate/yardsticks.sh"
OUT="$1"
shift
CONVERT="$ROOT/build/bench/bench_HtmlToPdf"
command -v soffice > /dev/null || yardstick_install libreoffice-writer-nogui > /dev/null
command -v pdftotext > /dev/null || yardstick_install poppler-utils > /dev/null
mkdir -p "$OUT/ours" "$OUT/lo"

for f in "$@"; do
  name="$(basename "$f" .docx)"
  "$CONVERT" "$f" "$OUT/ours/$name.pdf" > /dev/null 2>&1 || { echo "== $name: not converted by us"; continue; }
  [[ -f "$OUT/lo/$name.pdf" ]] ||
    timeout 300 soffice "-env:UserInstallation=file://$work/profile" --headless --convert-to pdf \
      --outdir "$OUT/lo" "$f" > /dev/null 2>&1 || true
  if [[ ! -f "$OUT/lo/$name.pdf" ]]; then
    echo "== $name: not converted by LibreOffice"
    continue
  fi
  pdftotext -bbox-layout "$OUT/ours/$name.pdf" "$OUT/ours/$name.bbox.html" 2> /dev/null
  pdftotext -bbox-layout "$OUT/lo/$name.pdf" "$OUT/lo/$name.bbox.html" 2> /dev/null
  /usr/bin/python3 - "$f" "$OUT/ours/$name.bbox.html" "$OUT/lo/$name.bbox.html" "$name" << 'EOF'
import html, re, sys, zipfile
import xml.etree.ElementTree as ET

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
docx, ours_path, lo_path, name = sys.argv[1:5]
TOLERANCE = 2.0  # points
WINDOW = 600  # words looked at past the last match


def tab_words(path):
    """(word before, word after) for every tab of a run followed by text, in order; the
    word before is the last one before the tab, past tabs in a row."""
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("word/document.xml"))
    parent = {c: e for e in root.iter() for c in e}

    def paragraph_of(e):
        while e is not None and e.tag != W + "p":
            e = parent.get(e)
        return e

    pairs = []
    for p in root.iter(W + "p"):
        # w:tab also names the stops of w:pPr/w:tabs: only the tabs of runs count, and
        # the runs of a text box's paragraphs are theirs
        text = ""
        for r in (r for r in p.iter(W + "r") if paragraph_of(r) is p):
            for e in r:
                if e.tag == W + "t" and e.text:
                    text += e.text
                elif e.tag == W + "tab":
                    text += "\t"
        parts = text.split("\t")
        before = ""
        for i in range(1, len(parts)):
            words = parts[i - 1].split()
            if words:
                before = words[-1]  # across tabs in a row
            after = parts[i].split()
            if after:
                pairs.append((before, after[0]))
    return pairs


def pdf_words(path):
    """(page, x, y, text) of every word, in order."""
    words = []
    page = 0
    for chunk in re.split(r"(?=<page )", open(path, encoding="utf-8", errors="replace").read()):
        page += chunk.startswith("<page ")
        for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>(.*?)</word>', chunk):
            words.append((page, float(m.group(1)), float(m.group(2)), html.unescape(m.group(3))))
    return words


def place(pairs, words):
    """The word of each pair found in order, or None: (page, x, y, x of the word before it
    when that one is on the same line, else None)."""
    found, cursor = [], 0
    for before, after in pairs:
        hit = None
        for i in range(cursor, min(len(words), cursor + WINDOW)):
            w = words[i][3]
            if w == after or (len(after) > 3 and w.startswith(after)):
                # the word before the tab, or one symbol (a check box) between them
                back = [words[j][3] for j in (i - 1, i - 2) if j >= 0]
                if back and len(back[0]) == 1 and not back[0].isalnum() and len(back) > 1:
                    back = back[1:]
                if not before or (back and (back[0].endswith(before) or before.endswith(back[0]))):
                    hit = i
                    break
        if hit is None:
            found.append(None)
        else:
            p, x, y, _ = words[hit]
            q = words[hit - 1] if hit > 0 else None  # the word before, or the check box
            found.append((p, x, y, q[1] if q and before and q[0] == p and abs(q[2] - y) < 2 else None))
            cursor = hit + 1
    return found


pairs = tab_words(docx)
ours = place(pairs, pdf_words(ours_path))
lo = place(pairs, pdf_words(lo_path))
both = [(p, o, l) for p, o, l in zip(pairs, ours, lo) if o and l]


def near(o, l):
    return abs(o[1] - l[1]) <= TOLERANCE


def near_in_line(o, l):
    """The same place measured from the word before the tab."""
    return o[3] is not None and l[3] is not None and abs((o[1] - o[3]) - (l[1] - l[3])) <= TOLERANCE


print("== %s: %d words after tabs, found in ours %d, in LibreOffice's %d, in both %d, within %g pt %d, "
      "within %g pt measured from the word before %d"
      % (name, len(pairs), sum(1 for o in ours if o), sum(1 for l in lo if l), len(both), TOLERANCE,
         sum(1 for b in both if near(b[1], b[2])), TOLERANCE, sum(1 for b in both if near(b[1], b[2]) or near_in_line(b[1], b[2]))))
for (before, after), o, l in both:
    if not near(o, l):
        print("   p%d/%d %-24s ours x %7.2f  LibreOffice x %7.2f  (%+.2f)%s"
              % (o[0], l[0], (before + " \\t " + after)[:24], o[1], l[1], o[1] - l[1],
                 "  the same from the word before" if near_in_line(o, l) else ""))
EOF
done
