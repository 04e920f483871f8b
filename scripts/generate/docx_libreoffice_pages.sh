#!/usr/bin/env bash
# Puts page 1 of our PDF of each given .docx (or other office file: .doc, .rtf ...) beside
# page 1 of LibreOffice's PDF of it,
# one PNG a document (ours left), for looking at. Converts through the conversion
# program of bench/; installs LibreOffice (libreoffice-writer-nogui, removed again at
# the end when installed here), poppler-utils and imagemagick when they are missing.
#
# Usage: scripts/generate/docx_libreoffice_pages.sh OUT_DIR FILE.docx|FILE.doc...
set -eu
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=libreoffice_yardstick.sh
. "$ROOT/scripts/generate/libreoffice_yardstick.sh"
OUT="$1"
shift
CONVERT="$ROOT/build/bench/bench_HtmlToPdf"
use_libreoffice libreoffice-writer-nogui
need() { command -v "$1" > /dev/null || apt-get install -y "$2" > /dev/null; }
need pdftoppm poppler-utils
need montage imagemagick
mkdir -p "$OUT/ours" "$OUT/lo"
for f in "$@"; do
  name="$(basename "$f")"
  name="${name%.*}"
  "$CONVERT" "$f" "$OUT/ours/$name.pdf" || { echo "$name: not converted"; continue; }
  timeout 180 soffice --headless --convert-to pdf --outdir "$OUT/lo" "$f" > /dev/null 2>&1 || true
  pdftoppm -png -r 50 -f 1 -l 1 -singlefile "$OUT/ours/$name.pdf" "$OUT/ours/$name"
  if [[ -f "$OUT/lo/$name.pdf" ]]; then
    pdftoppm -png -r 50 -f 1 -l 1 -singlefile "$OUT/lo/$name.pdf" "$OUT/lo/$name"
    montage "$OUT/ours/$name.png" "$OUT/lo/$name.png" -tile 2x1 -geometry +4+0 -background gray "$OUT/$name.png"
  fi
  echo "$OUT/$name.png"
done
