#!/usr/bin/env bash
# Puts our PDF of each given .docx beside LibreOffice's PDF of it: the page counts, and
# how much of the word order of `pdftotext -layout` (the lines of a table row hold its
# cells' texts left to right) the two share (the longest common subsequence of the
# words, over LibreOffice's word count). With -png, also the pages of both at 60 dpi
# (pdftoppm) under OUT_DIR/ours and OUT_DIR/lo, to look at side by side.
# Converts through the conversion program of bench/; installs LibreOffice
# (libreoffice-writer-nogui, removed again at the end when installed here) and
# poppler-utils when they are missing.
#
# Usage: scripts/generate/docx_tables_compare.sh [-png] OUT_DIR FILE.docx...
set -eu
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=libreoffice_yardstick.sh
. "$ROOT/scripts/generate/libreoffice_yardstick.sh"
png=0
if [[ "${1:-}" == "-png" ]]; then
  png=1
  shift
fi
OUT="$1"
shift
CONVERT="$ROOT/build/bench/bench_HtmlToPdf"
use_libreoffice libreoffice-writer-nogui
command -v pdftotext > /dev/null || $libreoffice_sudo apt-get install -y poppler-utils > /dev/null
mkdir -p "$OUT/ours" "$OUT/lo"

pages() { pdfinfo "$1" 2> /dev/null | awk '/^Pages:/ {print $2}'; }

for f in "$@"; do
  name="$(basename "$f" .docx)"
  pdfs_beside_ours "$CONVERT" "$f" "$OUT" || continue
  pdftotext -layout -enc UTF-8 "$OUT/ours/$name.pdf" "$OUT/ours/$name.txt"
  pdftotext -layout -enc UTF-8 "$OUT/lo/$name.pdf" "$OUT/lo/$name.txt"
  share="$(/usr/bin/python3 - "$OUT/ours/$name.txt" "$OUT/lo/$name.txt" << 'EOF'
import difflib, sys
ours, lo = (open(p, encoding="utf-8", errors="replace").read().split() for p in sys.argv[1:3])
m = difflib.SequenceMatcher(None, ours, lo, autojunk=False)
common = sum(b.size for b in m.get_matching_blocks())
print("%d of %d words in order (%.1f%%), ours %d" % (common, len(lo), 100.0 * common / max(len(lo), 1), len(ours)))
EOF
)"
  echo "== $name: pages ours $(pages "$OUT/ours/$name.pdf"), LibreOffice $(pages "$OUT/lo/$name.pdf"); $share"
  if ((png)); then
    pdftoppm -png -r 60 "$OUT/ours/$name.pdf" "$OUT/ours/$name"
    pdftoppm -png -r 60 "$OUT/lo/$name.pdf" "$OUT/lo/$name"
  fi
done
