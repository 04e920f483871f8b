#!/usr/bin/env bash
# Writes docx2txt's text of every package of the corpus's docx folder under
# tests/data/office/docx/peers (<name>.txt; an empty file when docx2txt reads nothing).
# docx2txt is installed here when missing; the outputs are committed, so the tests
# need no peer. Rerun, don't edit.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
corpus="$here/../../../shared/corpus/docx"
out="$here/../../tests/data/office/docx/peers"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
if ! command -v docx2txt > /dev/null; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends docx2txt
fi
rm -rf "$out"
mkdir -p "$out"
for file in "$corpus"/*.docx "$corpus"/*.docm; do
  name="$(basename "$file")"
  timeout 60 docx2txt < "$file" > "$out/${name%.*}.txt" 2> /dev/null || : > "$out/${name%.*}.txt"
done
