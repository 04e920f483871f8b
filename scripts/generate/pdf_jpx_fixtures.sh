#!/usr/bin/env bash
# Writes the JPEG 2000 fixtures of tests/data/pdf/jpx with ImageMagick and opj_compress
# (libopenjp2-tools), all lossless: a 4 x 2 picture whose left half is red and right
# half blue as a JP2 file, a 4 x 2 grey ramp (0, 85, 170, 255 in both rows) as a raw
# codestream, and a 2 x 1 RGBA picture (opaque green, then blue at alpha 128) as JP2.
# Two JP2 files whose boxes pdf_jp2_boxes.py writes around opj_compress's codestreams: a
# 4 x 2 palette picture (indices 0 1 2 3 / 3 2 1 0 into red, green 128, blue, white) and
# a 4 x 2 sYCC picture coded without component transform (red, green, blue, grey 128 /
# white, black, rgb(200,100,50), grey 128, each as full-range BT.601 Y'CbCr), and the
# same codestream labelled e-sYCC (enumerated space 24).
# pdf_jpx_wrap.py puts each into a one-page PDF. Rerun after changing it; the outputs are
# committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$(cd "$here/../.." && pwd)/tests/data/pdf/jpx"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
convert -size 2x2 xc:red -size 2x2 xc:blue +append -depth 8 "$tmp/rgb.ppm"
printf 'P5\n4 2\n255\n\x00\x55\xaa\xff\x00\x55\xaa\xff' > "$tmp/grey.pgm"
convert -size 1x1 xc:'rgba(0,255,0,1)' -size 1x1 xc:'rgba(0,0,255,0.50196)' +append -depth 8 PNG32:"$tmp/rgba.png"
opj_compress -i "$tmp/rgb.ppm" -o "$out/rgb.jp2" -n 2 >/dev/null
opj_compress -i "$tmp/grey.pgm" -o "$out/grey.j2k" -n 2 >/dev/null
opj_compress -i "$tmp/rgba.png" -o "$out/rgba.jp2" -n 1 >/dev/null
printf 'P5\n4 2\n255\n\x00\x01\x02\x03\x03\x02\x01\x00' > "$tmp/index.pgm"
opj_compress -i "$tmp/index.pgm" -o "$tmp/index.j2k" -n 2 >/dev/null
python3 "$here/pdf_jp2_boxes.py" "$tmp/index.j2k" "$out/palette.jp2" 4 2 1 16 "255,0,0;0,128,0;0,0,255;255,255,255"
{
  printf 'P6\n4 2\n255\n'
  printf '\x4c\x55\xff\x96\x2c\x15\x1d\xff\x6b\x80\x80\x80'
  printf '\xff\x80\x80\x00\x80\x80\x7c\x56\xb6\x80\x80\x80'
} > "$tmp/ycc.ppm"
opj_compress -i "$tmp/ycc.ppm" -o "$tmp/ycc.j2k" -n 2 -mct 0 >/dev/null
python3 "$here/pdf_jp2_boxes.py" "$tmp/ycc.j2k" "$out/sycc.jp2" 4 2 3 18
python3 "$here/pdf_jp2_boxes.py" "$tmp/ycc.j2k" "$out/esycc.jp2" 4 2 3 24
python3 "$here/pdf_jpx_wrap.py" "$out/rgb.jp2" 4 2 "/ColorSpace /DeviceRGB" "$out/rgb-jpx.pdf"
python3 "$here/pdf_jpx_wrap.py" "$out/grey.j2k" 4 2 "" "$out/grey-jpx.pdf"
python3 "$here/pdf_jpx_wrap.py" "$out/rgba.jp2" 2 1 "/SMaskInData 1" "$out/rgba-jpx.pdf"
python3 "$here/pdf_jpx_wrap.py" "$out/palette.jp2" 4 2 "" "$out/palette-jpx.pdf"
python3 "$here/pdf_jpx_wrap.py" "$out/sycc.jp2" 4 2 "" "$out/sycc-jpx.pdf"
python3 "$here/pdf_jpx_wrap.py" "$out/esycc.jp2" 4 2 "" "$out/esycc-jpx.pdf"
