#!/usr/bin/env bash
# Writes the JPEG 2000 fixtures of tests/data/pdf/jpx with ImageMagick and opj_compress
# (libopenjp2-tools), all lossless: a 4 x 2 picture whose left half is red and right
# half blue as a JP2 file, a 4 x 2 grey ramp (0, 85, 170, 255 in both rows) as a raw
# codestream, and a 2 x 1 RGBA picture (opaque green, then blue at alpha 128) as JP2.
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
python3 "$here/pdf_jpx_wrap.py" "$out/rgb.jp2" 4 2 "/ColorSpace /DeviceRGB" "$out/rgb-jpx.pdf"
python3 "$here/pdf_jpx_wrap.py" "$out/grey.j2k" 4 2 "" "$out/grey-jpx.pdf"
python3 "$here/pdf_jpx_wrap.py" "$out/rgba.jp2" 2 1 "/SMaskInData 1" "$out/rgba-jpx.pdf"
