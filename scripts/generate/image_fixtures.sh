#!/usr/bin/env bash
# Writes the picture fixtures of tests/data/images with ImageMagick: one 4 x 2 picture
# of known pixels in every format and depth the pixel-buffer decoding reads. Rerun
# after changing it; the outputs are committed.
#
# The pixels, row by row (red, green, blue, alpha):
#   red, green, blue, white
#   black, grey 128, yellow, red at alpha 128
set -euo pipefail
out="$(cd "$(dirname "$0")/../.." && pwd)/tests/data/images"
mkdir -p "$out"
cd "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{
  printf 'P7\nWIDTH 4\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n'
  printf '\xff\x00\x00\xff\x00\xff\x00\xff\x00\x00\xff\xff\xff\xff\xff\xff'
  printf '\x00\x00\x00\xff\x80\x80\x80\xff\xff\xff\x00\xff\xff\x00\x00\x80'
} > "$work/rgba.pam"
# The same without alpha: the last pixel opaque red.
{
  printf 'P6\n4 2\n255\n'
  printf '\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff'
  printf '\x00\x00\x00\x80\x80\x80\xff\xff\x00\xff\x00\x00'
} > "$work/rgb.ppm"

im() { convert "$@"; }

im "$work/rgba.pam" PNG32:rgba.png
im "$work/rgba.pam" rgba-palette.png
im "$work/rgb.ppm" PNG24:rgb.png
im "$work/rgba.pam" -depth 16 PNG64:rgba16.png
im "$work/rgb.ppm" -quality 100 -sampling-factor 1x1 rgb.jpg
im "$work/rgb.ppm" -colorspace CMYK -quality 100 -sampling-factor 1x1 cmyk.jpg
im "$work/rgba.pam" -compress lzw rgba.tif
im "$work/rgb.ppm" -type TrueColor BMP3:rgb24.bmp
im "$work/rgb.ppm" -type Palette BMP3:palette4.bmp
im "$work/rgb.ppm" -colors 2 -type Palette BMP3:palette1.bmp
im "$work/rgba.pam" -define bmp:format=bmp4 -type TrueColorAlpha BMP:argb32.bmp
im "$work/rgba.pam" gif:rgba.gif
