#!/usr/bin/env bash
# Makes the pictures the PDF canvas's tests and benchmark draw, with ImageMagick:
#   tests/data/pdfcanvas/alpha.png  64 x 48, RGBA: a red-to-blue ramp fading out downwards
#   tests/data/pdfcanvas/photo.jpg  64 x 48, RGB JPEG (quality 90): a swirled colour ramp
#   tests/data/pdfcanvas/logo.gif   64 x 48, a navy disc on yellow
# Run from anywhere: scripts/generate/pdf_canvas_images.sh
set -euo pipefail
out="$(cd "$(dirname "$0")/../.." && pwd)/tests/data/pdfcanvas"
mkdir -p "$out"
convert -size 64x48 gradient:red-blue \( -size 64x48 gradient:white-black \) -alpha off \
  -compose CopyOpacity -composite -strip "PNG32:$out/alpha.png"
convert -size 48x64 gradient:orange-teal -rotate 90 -swirl 120 -strip -quality 90 "$out/photo.jpg"
convert -size 64x48 xc:yellow -fill navy -draw "circle 32,24 32,8" -strip "$out/logo.gif"
