#!/usr/bin/env bash
# Writes the seed inputs of the PDF writer's picture fuzz corpus (tests/data/fuzz/
# pdfpictures): the JPEG and PNG fixtures, grey and progressive JPEG pictures made
# with ImageMagick, a JPEG whose first segment is an APP1 block, pictures cut short, a
# frame header that claims the largest size, an enhanced-metafile header and an empty
# input. Inputs the fuzzer grew (grown-*) and found faults with (found-*) are added
# beside them. Rerun after changing it; the outputs are committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
images="$root/tests/data/images"
out="$root/tests/data/fuzz/pdfpictures"
mkdir -p "$out"
cp "$images/rgb.jpg" "$images/cmyk.jpg" "$images/rgb.png" "$images/rgba.png" "$images/rgba-palette.png" \
  "$images/rgba16.png" "$out/"
convert "$images/rgb.png" -colorspace Gray -quality 90 "$out/grey.jpg"
convert "$images/rgb.png" -interlace JPEG -quality 90 "$out/progressive.jpg"
# Start of image, an APP1 block of 8 bytes, then the rest of the RGB picture.
{ printf '\xff\xd8\xff\xe1\x00\x08Exif\x00\x00'; tail -c +3 "$images/rgb.jpg"; } > "$out/app1-first.jpg"
head -c 40 "$images/rgb.jpg" > "$out/cut-header.jpg"
head -c 200 "$images/rgb.jpg" > "$out/cut-data.jpg"
head -c 60 "$images/rgb.png" > "$out/cut.png"
: > "$out/empty"
# A baseline frame header of 65535 x 65535 pixels and three components, and nothing more.
printf '\xff\xd8\xff\xc0\x00\x11\x08\xff\xff\xff\xff\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\x00\x00' \
  > "$out/huge-frame.jpg"
# An enhanced-metafile header (MS-EMF 2.2.9): frame 0,0 to 2540,2540 hundredths of a
# millimetre, a reference device of 96 x 96 pixels over 25 x 25 millimetres.
{
  printf '\x01\x00\x00\x00\x58\x00\x00\x00'                  # type, size
  printf '\x00\x00\x00\x00\x00\x00\x00\x00\x5f\x00\x00\x00\x5f\x00\x00\x00'  # bounds
  printf '\x00\x00\x00\x00\x00\x00\x00\x00\xec\x09\x00\x00\xec\x09\x00\x00'  # frame
  printf ' EMF\x00\x00\x01\x00\x58\x00\x00\x00\x01\x00\x00\x00'             # signature, version, bytes, records
  printf '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'                 # handles, reserved, description
  printf '\x00\x00\x00\x00\x60\x00\x00\x00\x60\x00\x00\x00\x19\x00\x00\x00\x19\x00\x00\x00'
} > "$out/header.emf"
