#!/usr/bin/env bash
# Writes LibreOffice's reading of every file of the corpus's doc folder under
# tests/data/office/word/peers: <name>.txt, its text export (UTF-8), <name>.pdf.txt,
# pdftotext's text of its PDF export, and pages.txt, one "name<TAB>pages" row a file
# ("name<TAB>failed" when LibreOffice writes no PDF). The Word reader's tests and the
# later readers' comparisons read them; LibreOffice and poppler-utils are installed
# here when missing. Rerun, don't edit.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
corpus="$here/../../../shared/corpus/doc"
out="$here/../../tests/data/office/word/peers"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
if ! command -v soffice > /dev/null || ! command -v pdftotext > /dev/null; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends libreoffice-writer poppler-utils
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A profile of its own, so that a LibreOffice already running elsewhere does not take the job.
profile="file://$work/profile"
files=("$corpus"/*.doc)
timeout 900 soffice "-env:UserInstallation=$profile" --headless --convert-to "txt:Text (encoded):UTF8" \
  --outdir "$work/txt" "${files[@]}" > /dev/null 2>&1 || true
timeout 900 soffice "-env:UserInstallation=$profile" --headless --convert-to pdf \
  --outdir "$work/pdf" "${files[@]}" > /dev/null 2>&1 || true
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
