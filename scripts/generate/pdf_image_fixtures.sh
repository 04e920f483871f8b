#!/usr/bin/env bash
# Writes the picture fixtures of tests/data/pdf/images with ImageMagick: an 8 x 8 cyan
# JPEG in CMYK (written with the Adobe marker, its inks stored inverted). Rerun after
# changing it; the outputs are committed.
set -euo pipefail
out="$(cd "$(dirname "$0")/../.." && pwd)/tests/data/pdf/images"
mkdir -p "$out"
convert -size 8x8 xc:cyan -colorspace CMYK -quality 95 "$out/cyan-cmyk.jpg"
