#!/usr/bin/env bash
# Writes the seed inputs of the DIB reader's fuzz corpus (tests/data/fuzz/dib): the
# BMP fixtures without their 14-byte file header, behind an options byte (bit 0: 8
# bits out, bit 1: flip, bit 2: pixels from the input), and a few hostile headers.
# Inputs the fuzzer finds are added beside them as found-*.dib. Rerun after changing
# it; the outputs are committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/tests/data/fuzz/dib"
mkdir -p "$out"
for bmp in "$root"/tests/data/images/*.bmp; do
  name=$(basename "$bmp" .bmp)
  for option in 0 1 2 5; do
    { printf "\\x0$option"; tail -c +15 "$bmp"; } > "$out/seed-$name-$option.dib"
  done
done
# Information header: size 40, width, height, planes 1, bit count, compression 0,
# image size, two resolutions, colours used, colours important.
header() { # width height bits imagesize colorsused
  printf '\x28\x00\x00\x00'
  printf "$1$2"
  printf "\\x01\\x00$3\\x00\\x00\\x00\\x00$4\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00$5\\x00\\x00\\x00\\x00"
}
{ printf '\x00'; header '\xff\xff\xff\x7f' '\xff\xff\xff\x7f' '\x18\x00' '\x00\x00\x00\x00' '\x00\x00\x00\x00'; } \
  > "$out/huge-size.dib"
{ printf '\x00'; header '\x02\x00\x00\x00' '\x02\x00\x00\x00' '\x08\x00' '\x00\x00\x00\x00' '\xff\xff\xff\xff'; } \
  > "$out/huge-palette.dib"
{ printf '\x00'; header '\x02\x00\x00\x00' '\x02\x00\x00\x00' '\x18\x00' '\xff\xff\xff\x7f' '\x00\x00\x00\x00'; } \
  > "$out/huge-image-size.dib"
{ printf '\x00'; header '\x02\x00\x00\x00' '\x00\x00\x00\x80' '\x18\x00' '\x00\x00\x00\x00' '\x00\x00\x00\x00'; } \
  > "$out/most-negative-height.dib"
{ printf '\x00\x0c\x00\x00\x00\x02\x00\x01\x00\x01\x00\x01\x00\x00\x00\x00\xff\xff\xff\x40\x00\x00\x00'; } \
  > "$out/core-header.dib"
printf '\x00\x28\x00' > "$out/short-header.dib"
