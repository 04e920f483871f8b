#!/usr/bin/env bash
# Writes tests/data/office/rtf/libreoffice: RTF files that LibreOffice makes from the
# Word reader's fixture (runs.doc, tests/data/office/word) and from two corpus Word
# files with lists and running footers, for the RTF reader's real-input test.
# Rerun after changing it; the output is committed, so that the tests do not need
# LibreOffice. LibreOffice is installed for the run when it is missing, and purged after.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/tests/data/office/rtf/libreoffice"
corpus="${TESSIVO_CORPUS:-$root/../shared/corpus}"
source "$root/scripts/generate/yardsticks.sh"
command -v soffice >/dev/null || yardstick_install libreoffice-writer-nogui
mkdir -p "$out"

inputs=("$root/tests/data/office/word/runs.doc"
        "$corpus/doc/document_Lists.doc"
        "$corpus/doc/document_FancyFoot.doc")
for input in "${inputs[@]}"; do
  # A profile of its own, so that a LibreOffice running elsewhere is not disturbed.
  soffice -env:UserInstallation="file://$work/profile" --headless --convert-to rtf --outdir "$work" "$input" >/dev/null
  name=$(basename "$input" .doc)
  # LibreOffice writes the conversion time into the information group; a fixed one
  # keeps reruns byte for byte the same.
  sed -E 's/\{\\(creatim|revtim|printim)[^}]*\}/{\\\1\\yr2000\\mo1\\dy1\\hr0\\min0}/g' "$work/$name.rtf" > "$out/$name.rtf"
done
