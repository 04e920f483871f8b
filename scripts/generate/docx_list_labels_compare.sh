#!/usr/bin/env bash
# Puts the list labels of our PDF of each given .docx beside those of LibreOffice's
# PDF of it: for every line of `pdftotext` that starts with a label (a number, letter or
# roman numeral followed by "." or ")", dotted numbers such as 1.2., or a bullet
# character), the labels in order, ours then LibreOffice's, and a diff of the two.
# Converts through the conversion program of bench/; installs LibreOffice
# (libreoffice-writer-nogui, removed again at the end when installed here) and
# poppler-utils when they are missing.
#
# Usage: scripts/generate/docx_list_labels_compare.sh OUT_DIR FILE.docx...
set -eu
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=libreoffice_yardstick.sh
. "$ROOT/scripts/generate/libreoffice_yardstick.sh"
OUT="$1"
shift
CONVERT="$ROOT/build/bench/bench_HtmlToPdf"
use_libreoffice libreoffice-writer-nogui
command -v pdftotext > /dev/null || $libreoffice_sudo apt-get install -y poppler-utils > /dev/null
mkdir -p "$OUT/ours" "$OUT/lo"

labels() {  # the labels that start the lines of the PDF $1, one a line
  pdftotext -enc UTF-8 "$1" - 2> /dev/null | /usr/bin/python3 -c '
import re, sys
label = re.compile(r"^\s*((?:\(?(?:\d+|[a-zA-Z]|[ivxlcdmIVXLCDM]+)[.)])(?:\d+[.)]?)*|[\u2022\u25cf\u25cb\u25aa\u25a0\u2013\u2192\uf0b7\uf0a7\uf0d8o\u2010-])(?=\s|$)")
for line in sys.stdin:
    m = label.match(line)
    if m:
        print(m.group(1))
'
}

for f in "$@"; do
  name="$(basename "$f" .docx)"
  pdfs_beside_ours "$CONVERT" "$f" "$OUT" || continue
  labels "$OUT/ours/$name.pdf" > "$OUT/ours/$name.labels"
  labels "$OUT/lo/$name.pdf" > "$OUT/lo/$name.labels"
  echo "== $name: ours $(wc -l < "$OUT/ours/$name.labels") labels, LibreOffice $(wc -l < "$OUT/lo/$name.labels")"
  diff "$OUT/ours/$name.labels" "$OUT/lo/$name.labels" | sed 's/^/   /' || true
done
