#!/usr/bin/env bash
# Writes LibreOffice's reading of every RTF file of the corpus's rtf folder and of
# tests/data/office/rtf/libreoffice under tests/data/office/rtf/peers: <name>.txt, its
# text export (UTF-8, LF line ends), and page-sizes.txt, one "name<TAB>width x height pts"
# row a file from pdfinfo of its PDF export ("name<TAB>failed" when LibreOffice writes
# no PDF), and page-counts.txt, one "name<TAB>pages" row a file from the same PDF. The
# RTF reader's tests read them; LibreOffice and poppler-utils are installed for the run
# when missing, and purged after. Rerun, don't edit.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
corpus="${TESSIVO_CORPUS:-$root/../shared/corpus}/rtf"
out="$root/tests/data/office/rtf/peers"
source "$root/scripts/generate/yardsticks.sh"
missing=()
command -v soffice > /dev/null || missing+=(libreoffice-writer-nogui)
command -v pdfinfo > /dev/null || missing+=(poppler-utils)
yardstick_install "${missing[@]}"
files=("$corpus"/*.rtf "$root"/tests/data/office/rtf/libreoffice/*.rtf)
yardstick_soffice_export "${files[@]}"
# Only this script's files: the links of rtf_peer_links.sh stay.
mkdir -p "$out"
rm -f "$out"/*.txt
: > "$out/page-sizes.txt"
: > "$out/page-counts.txt"
for file in "${files[@]}"; do
  name="$(basename "$file" .rtf)"
  if [[ -f "$work/txt/$name.txt" ]]; then
    sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$work/txt/$name.txt" > "$out/$name.txt"
  fi
  if [[ -f "$work/pdf/$name.pdf" ]] &&
    size="$(pdfinfo "$work/pdf/$name.pdf" 2> /dev/null | sed -n -E 's/^Page size: +([0-9.]+ x [0-9.]+ pts).*/\1/p')" &&
    [[ -n "$size" ]]; then
    printf '%s\t%s\n' "$name.rtf" "$size" >> "$out/page-sizes.txt"
    pages="$(pdfinfo "$work/pdf/$name.pdf" 2> /dev/null | sed -n -E 's/^Pages: +([0-9]+).*/\1/p')"
    printf '%s\t%s\n' "$name.rtf" "${pages:-failed}" >> "$out/page-counts.txt"
  else
    printf '%s\tfailed\n' "$name.rtf" >> "$out/page-sizes.txt"
    printf '%s\tfailed\n' "$name.rtf" >> "$out/page-counts.txt"
  fi
done
