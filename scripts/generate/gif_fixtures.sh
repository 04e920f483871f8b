#!/usr/bin/env bash
# Writes the GIF fixtures of tests/data/gif with ImageMagick: interlaced, transparent,
# two-colour and large pictures, and animations with each disposal method, offsets
# and local colour tables. Rerun after changing it; the outputs are committed.
set -euo pipefail
out="$(cd "$(dirname "$0")/../.." && pwd)/tests/data/gif"
mkdir -p "$out"
cd "$out"
im() { convert -seed 7 "$@"; }

im -size 37x23 gradient:red-blue -interlace GIF interlaced.gif
im -size 30x20 xc:none -fill red -draw "circle 15,10 15,2" -fill blue -draw "rectangle 0,0 6,6" transparent.gif
im -size 16x16 pattern:checkerboard -monochrome two-colours.gif
im -size 320x240 plasma:fractal -colors 256 large.gif
im -size 200x150 plasma:green-yellow -colors 200 -interlace GIF large-interlaced.gif

# Frames at offsets over a background; every frame shows another colour.
im -dispose None -delay 10 \
  -page 40x30+0+0 -size 40x30 xc:white \
  -page +5+5 -size 10x10 xc:red \
  -page +20+8 -size 12x6 xc:green \
  -page +2+15 -size 30x10 gradient:yellow-black \
  -loop 0 anim-none.gif
im -dispose Background -delay 7 \
  -page 40x30+0+0 -size 40x30 xc:none -fill blue -draw "circle 20,15 20,5" \
  -page +5+5 -size 10x10 xc:none -fill red -draw "circle 5,5 5,1" \
  -page +20+8 -size 12x6 xc:green \
  -loop 3 anim-background.gif
im -delay 5 \
  -dispose None -page 40x30+0+0 -size 40x30 gradient:white-gray \
  -dispose Previous -page +5+5 -size 10x10 xc:red \
  -dispose Previous -page +18+12 -size 14x8 xc:none -fill magenta -draw "rectangle 2,2 11,5" \
  -dispose None -page +0+0 -size 8x8 xc:cyan \
  anim-previous.gif
# Two palettes that cannot share one table: ImageMagick writes a local table.
im -delay 10 -dispose None \
  -size 24x16 gradient:red-yellow \
  -size 24x16 gradient:blue-cyan \
  anim-local-tables.gif
