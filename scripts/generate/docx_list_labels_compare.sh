#!/usr/bin/env bash
# Puts the list labels of our PDF of each given .docx beside those of LibreOffice's
# PDF of it: for every line of `pdftotext` that starts with a label (a number, letter or
# roman numeral followed by "." or ")", dotted numbers such as 1.2., or a bullet
# character), the labels in order, ours then LibreOffice's, how many of LibreOffice's
# labels ours give in the same order (the longest common subsequence), and a diff. A
# number written in the text counts where a line break puts it at a line start, so the
# two sides' line breaking moves such numbers in and out of the lists.
# Converts through the conversion program of bench/. LibreOffice's PDF of each file is
# kept in the peer cache (--cache DIR, else DOCX_PEER_CACHE, else
# /work/cache/docx-peers; an entry per file named by its SHA-1, holding lo.pdf, as
# docx_peer_compare.sh keeps them), so LibreOffice (libreoffice-writer-nogui) is only
# installed, and purged again at the end, when some file is not cached yet.
#
# Usage: scripts/generate/docx_list_labels_compare.sh [--cache DIR] OUT_DIR FILE.docx...
set -eu
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
cache="${DOCX_PEER_CACHE:-/work/cache/docx-peers}"
if [[ "${1:-}" == "--cache" ]]; then
  cache="$2"
  shift 2
fi
OUT="$1"
shift
CONVERT="$ROOT/build/bench/bench_HtmlToPdf"
mkdir -p "$OUT/ours" "$OUT/lo" "$cache"

cold=()
for f in "$@"; do
  [[ -f "$cache/$(sha1sum "$f" | cut -c1-40)/lo.pdf" ]] || cold+=("$f")
done
if ((${#cold[@]})); then
  # Only then: its clean-up purges whatever was installed while the script ran.
  # shellcheck source=yardsticks.sh
  . "$ROOT/scripts/generate/yardsticks.sh"
  command -v soffice > /dev/null || yardstick_install libreoffice-writer-nogui
  command -v pdftotext > /dev/null || yardstick_install poppler-utils
  for f in "${cold[@]}"; do
    name="$(basename "$f")"
    yardstick_soffice_to pdf "$work/lo" "$f" || true
    if [[ -f "$work/lo/${name%.*}.pdf" ]]; then
      entry="$cache/$(sha1sum "$f" | cut -c1-40)"
      mkdir -p "$entry"
      mv "$work/lo/${name%.*}.pdf" "$entry/lo.pdf"
    fi
  done
fi

labels() {  # the labels that start the lines of the PDF $1, one a line
  pdftotext -enc UTF-8 "$1" - 2> /dev/null | /usr/bin/python3 -c '
import re, sys
label = re.compile(r"^\s*((?:\(?(?:\d+|[a-zA-Z]|[ivxlcdmIVXLCDM]+)[.)])(?:\d+[.)]?)*|[\u2022\u25cf\u25cb\u25aa\u25a0\u2013\u2192\uf0b7\uf0a7\uf0d8o\u2010-])(?=\s|$)")
bullet = re.compile(r"^[\u2022\u25cf\u25aa\u25a0\uf0b7\uf0a7\uf0d8]$")
for line in sys.stdin:
    m = label.match(line)
    if m:
        # a bullet is a bullet, whichever character or symbol-font code draws it
        print(bullet.sub("\u2022", m.group(1)))
'
}

in_order() {  # how many lines of $2 the lines of $1 give in the same order
  /usr/bin/python3 - "$1" "$2" << 'EOF'
import sys
ours = open(sys.argv[1], encoding="utf-8").read().split()
peer = open(sys.argv[2], encoding="utf-8").read().split()
# the longest common subsequence, one row at a time
row = [0] * (len(peer) + 1)
for a in ours:
    prev, row = row, [0]
    for j, b in enumerate(peer):
        row.append(prev[j] + 1 if a == b else max(prev[j + 1], row[j]))
same = row[-1]
print(f"{same} of {len(peer)} in order ({100.0 * same / len(peer) if peer else 100.0:.1f}%)")
EOF
}

for f in "$@"; do
  name="$(basename "$f" .docx)"
  lo="$cache/$(sha1sum "$f" | cut -c1-40)/lo.pdf"
  [[ -f "$lo" ]] || { echo "== $name: not converted by LibreOffice"; continue; }
  "$CONVERT" "$f" "$OUT/ours/$name.pdf" > /dev/null 2>&1 || { echo "== $name: not converted by us"; continue; }
  cp "$lo" "$OUT/lo/$name.pdf"
  labels "$OUT/ours/$name.pdf" > "$OUT/ours/$name.labels"
  labels "$OUT/lo/$name.pdf" > "$OUT/lo/$name.labels"
  echo "== $name: ours $(wc -l < "$OUT/ours/$name.labels") labels, LibreOffice $(wc -l < "$OUT/lo/$name.labels"):" \
    "$(in_order "$OUT/ours/$name.labels" "$OUT/lo/$name.labels")"
  diff "$OUT/ours/$name.labels" "$OUT/lo/$name.labels" | sed 's/^/   /' || true
done
