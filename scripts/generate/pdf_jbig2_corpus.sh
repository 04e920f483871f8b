#!/usr/bin/env bash
# The JBIG2 images of the corpus's bitmap-*.pdf files and what jbig2dec makes of them:
# for each image its raw stream (NAME.jb2) and its JBIG2Globals stream (NAME.globals.jb2,
# when it has one) into tests/data/pdf/jbig2/, and one line of expected.txt per image:
# NAME, then jbig2dec's page as width, height and the MD5 of its PBM rows (1 black,
# rows padded to bytes with 0 bits), or "failed" when jbig2dec decodes nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
corpus="$root/../shared/corpus/pdf"
out="$root/tests/data/pdf/jbig2"
mkdir -p "$out"
rm -f "$out"/*.jb2 "$out"/expected.txt
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
for pdf in "$corpus"/bitmap-*.pdf; do
  base="$(basename "$pdf" .pdf)"
  # The object numbers of the JBIG2 images that pdfimages lists.
  objects="$(pdfimages -list "$pdf" 2>/dev/null | awk 'NR > 2 && $9 == "jbig2" { print $11 }' | sort -un)"
  for obj in $objects; do
    name="$base-$obj"
    qpdf --show-object="$obj" --raw-stream-data "$pdf" > "$out/$name.jb2"
    dict="$(qpdf --show-object="$obj" "$pdf")"
    globals="$(sed -n 's|.*/JBIG2Globals \([0-9]*\) 0 R.*|\1|p' <<<"$dict")"
    inputs=("$out/$name.jb2")
    if [ -n "$globals" ]; then
      qpdf --show-object="$globals" --raw-stream-data "$pdf" > "$out/$name.globals.jb2"
      inputs=("$out/$name.globals.jb2" "$out/$name.jb2")
    fi
    rm -f "$tmp/page.pbm"
    if timeout 20 jbig2dec -q -e -t pbm -o "$tmp/page.pbm" "${inputs[@]}" >/dev/null 2>&1 && [ -s "$tmp/page.pbm" ]; then
      python3 - "$tmp/page.pbm" "$name" >> "$out/expected.txt" <<'PY'
import hashlib, sys
data = open(sys.argv[1], "rb").read()
# P4 header: magic, width, height, each ended by white space (no comments from jbig2dec).
fields, pos = [], 0
while len(fields) < 3:
    while data[pos:pos + 1].isspace():
        pos += 1
    start = pos
    while not data[pos:pos + 1].isspace():
        pos += 1
    fields.append(data[start:pos])
pos += 1
width, height = int(fields[1]), int(fields[2])
stride = (width + 7) // 8
rows = bytearray(data[pos:pos + stride * height])
# The bits after the last pixel of a row are no pixels: cleared, whatever jbig2dec left.
if width % 8:
    for y in range(height):
        rows[y * stride + stride - 1] &= (0xFF << (8 - width % 8)) & 0xFF
print(sys.argv[2], width, height, hashlib.md5(rows).hexdigest())
PY
    else
      echo "$name failed" >> "$out/expected.txt"
    fi
  done
done
