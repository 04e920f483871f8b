#!/usr/bin/env bash
# Puts page 1 of our PDF of each given workbook beside page 1 of LibreOffice's PDF of it,
# one PNG a workbook (ours left) in OUT_DIR, for looking at, and prints the raster
# pictures each PDF holds (pdfimages -list: width, height, encoding; one row per
# distinct picture object), ours then LibreOffice's. The road test of the drawings pins
# LibreOffice's pictures of spreadsheet_WithDrawing.xlsx and spreadsheet_picture.xlsx.
# Converts through the conversion program of bench/ (build it first).
#
# LibreOffice, poppler-utils and imagemagick are yardsticks, not dependencies: those
# missing are installed here and removed again at the end.
#
# Usage: scripts/generate/xlsx_libreoffice_pages.sh OUT_DIR FILE.xlsx...
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$1"
shift
convert="$root/build/bench/bench_HtmlToPdf"
source "$root/scripts/generate/yardsticks.sh"
missing=()
command -v soffice > /dev/null || missing+=(libreoffice-calc-nogui)
command -v pdftoppm > /dev/null || missing+=(poppler-utils)
command -v montage > /dev/null || missing+=(imagemagick)
yardstick_install "${missing[@]}"

# The distinct picture objects of a PDF: "width height encoding" rows.
pictures() { pdfimages -list "$1" | tail -n +3 | awk '!seen[$11]++ { print $4, $5, $9 }'; }

mkdir -p "$out"
for f in "$@"; do
  name="$(basename "${f%.*}")"
  "$convert" "$f" "$work/$name.ours.pdf" || { echo "$name: not converted"; continue; }
  timeout 180 soffice -env:UserInstallation=file://"$work/profile" --headless --convert-to pdf --outdir "$work/lo" \
    "$f" > /dev/null 2>&1 || true
  echo "$name: ours"
  pictures "$work/$name.ours.pdf"
  pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/$name.ours.pdf" "$work/$name.ours"
  if [[ -f "$work/lo/$name.pdf" ]]; then
    echo "$name: LibreOffice"
    pictures "$work/lo/$name.pdf"
    pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/lo/$name.pdf" "$work/$name.lo"
    montage "$work/$name.ours.png" "$work/$name.lo.png" -tile 2x1 -geometry +4+0 -background gray "$out/$name.png"
  else
    cp "$work/$name.ours.png" "$out/$name.png"
  fi
  echo "$out/$name.png"
done
