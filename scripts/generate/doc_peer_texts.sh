#!/usr/bin/env bash
# Writes LibreOffice's reading of every file of the corpus's doc folder under
# tests/data/office/word/peers: <name>.txt, its text export (UTF-8), <name>.pdf.txt,
# pdftotext's text of its PDF export, and pages.txt, one "name<TAB>pages" row a file
# ("name<TAB>failed" when LibreOffice writes no PDF). The Word reader's tests and the
# later readers' comparisons read them; LibreOffice and poppler-utils are installed
# for the run when missing, and purged after. Rerun, don't edit.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# Resolved, so that the paths LibreOffice prints for FILENAME fields do not name the
# worktree the script ran in.
corpus="$(realpath "$here/../../../shared/corpus/doc")"
out="$here/../../tests/data/office/word/peers"
source "$here/yardsticks.sh"
missing=()
command -v soffice > /dev/null || missing+=(libreoffice-writer-nogui)
command -v pdftotext > /dev/null || missing+=(poppler-utils)
yardstick_install "${missing[@]}"
files=("$corpus"/*.doc)
yardstick_soffice_export "${files[@]}"
rm -rf "$out"
mkdir -p "$out"
: > "$out/pages.txt"
for file in "${files[@]}"; do
  name="$(basename "$file" .doc)"
  if [[ -f "$work/txt/$name.txt" ]]; then
    # Without the byte-order mark, with LF line ends.
    sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$work/txt/$name.txt" > "$out/$name.txt"
  fi
  if [[ -f "$work/pdf/$name.pdf" ]] && pages="$(pdfinfo "$work/pdf/$name.pdf" 2> /dev/null | awk '/^Pages:/ {print $2}')" &&
    [[ -n "$pages" ]]; then
    pdftotext -enc UTF-8 "$work/pdf/$name.pdf" "$out/$name.pdf.txt"
    printf '%s\t%s\n' "$name.doc" "$pages" >> "$out/pages.txt"
  else
    printf '%s\tfailed\n' "$name.doc" >> "$out/pages.txt"
  fi
done
