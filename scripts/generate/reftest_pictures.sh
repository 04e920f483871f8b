#!/usr/bin/env bash
# Writes the pictures the reference pairs of tests/data/htmldraw/reftests show, with
# ImageMagick: a 24x16 picture of two colours, so that a picture drawn stretched, moved
# or mirrored shows in the comparison. Rerun after changing it; the outputs are committed.
set -euo pipefail
out="$(cd "$(dirname "$0")/../.." && pwd)/tests/data/htmldraw/reftests"
cd "$out"
convert -size 24x16 xc:'#2050c0' -fill '#20a040' -draw 'rectangle 12,0 23,15' -strip PNG24:picture.png
