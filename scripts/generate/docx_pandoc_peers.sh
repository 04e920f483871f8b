#!/usr/bin/env bash
# Writes pandoc's plain text of the corpus packages that came from pandoc's own tests
# (docx_*.docx of the corpus's docx folder) under tests/data/office/docx/pandoc
# (<name>.txt; an empty file when pandoc refuses the package). pandoc comes from Debian
# (scripts/setup.sh); the outputs are committed, so the tests need no peer. Rerun,
# don't edit.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
corpus="$here/../../../shared/corpus/docx"
out="$here/../../tests/data/office/docx/pandoc"
rm -rf "$out"
mkdir -p "$out"
for file in "$corpus"/docx_*.docx; do
  name="$(basename "$file" .docx)"
  timeout 60 pandoc --wrap=none -f docx -t plain "$file" -o "$out/$name.txt" 2> /dev/null || : > "$out/$name.txt"
done
