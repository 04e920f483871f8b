#!/usr/bin/env bash
# Writes the fax-image fixtures of tests/data/pdf/fax: three bilevel pictures (random
# noise, a dithered gradient, a row wider than the longest make-up code) drawn by
# ImageMagick, compressed by libtiff's tiffcp as Group 4, Group 3 one-dimensional and
# Group 3 two-dimensional TIFF files (one strip each), and each wrapped into a PDF: the
# Group 4 ones by tiff2pdf, the Group 3 ones (which tiff2pdf would re-encode as Group 4)
# by pdf_fax_wrap.py with the strip as it is. The tests decode the PDFs' images and
# compare them with what libtiff reads from the TIFF files. Rerun after changing it;
# the outputs are committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../tests/data/pdf/fax"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
convert -seed 7 -size 300x40 xc: +noise Random -channel G -separate -threshold 50% -monochrome noise.png
convert -size 400x100 gradient: -rotate 90 -ordered-dither o8x8 -monochrome gradient.png
convert -size 2600x12 xc:white -fill black -draw "rectangle 3,3 1799,8" -draw "rectangle 1830,2 2590,9" \
  -monochrome wide.png
for name in noise gradient wide; do
  convert "$name.png" -type bilevel -depth 1 -compress none "$name.tif"
  tiffcp -r 100000 -c g4 "$name.tif" "$out/$name-g4.tif"
  tiffcp -r 100000 -c g3 "$name.tif" "$out/$name-g3.tif"
  tiffcp -r 100000 -c g3:2d "$name.tif" "$out/$name-g3-2d.tif"
  tiff2pdf -o "$out/$name-g4.pdf" "$out/$name-g4.tif"
  python3 "$here/pdf_fax_wrap.py" "$out/$name-g3.tif" "$out/$name-g3.pdf"
  python3 "$here/pdf_fax_wrap.py" "$out/$name-g3-2d.tif" "$out/$name-g3-2d.pdf"
done
# The pictures poppler's pdfimages gives of the corpus's fax images (PBM, 1 = black).
corpus="$here/../../../shared/corpus/pdf/ccitt_EndOfBlock_false.pdf"
if [ -f "$corpus" ]; then pdfimages "$corpus" "$out/ccitt-eob"; fi
