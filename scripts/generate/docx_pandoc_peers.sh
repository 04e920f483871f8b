#!/usr/bin/env bash
# Writes pandoc's plain text of the corpus packages that came from pandoc's own tests
# (docx_*.docx of the corpus's docx folder) under tests/data/office/docx/pandoc
# (<name>.txt; an empty file when pandoc refuses the package), and of every corpus
# package whose main part holds insertions, deletions or moves, read with every change
# accepted and with every change rejected, under tests/data/office/docx/pandoc-changes
# (<name>.accept.txt, <name>.reject.txt). pandoc comes from Debian (scripts/setup.sh);
# the outputs are committed, so the tests need no peer. Rerun, don't edit.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
corpus="$here/../../../shared/corpus/docx"
out="$here/../../tests/data/office/docx/pandoc"
changes="$here/../../tests/data/office/docx/pandoc-changes"
rm -rf "$out" "$changes"
mkdir -p "$out" "$changes"
for file in "$corpus"/docx_*.docx; do
  name="$(basename "$file" .docx)"
  timeout 60 pandoc --wrap=none -f docx -t plain "$file" -o "$out/$name.txt" 2> /dev/null || : > "$out/$name.txt"
done
for file in "$corpus"/*.docx; do
  unzip -p "$file" word/document.xml 2> /dev/null | grep -q -E '<w:(ins|del|moveFrom|moveTo) ' || continue
  name="$(basename "$file" .docx)"
  for mode in accept reject; do
    timeout 60 pandoc --wrap=none --track-changes=$mode -f docx -t plain "$file" -o "$changes/$name.$mode.txt" \
      2> /dev/null || : > "$changes/$name.$mode.txt"
  done
done
