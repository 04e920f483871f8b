#!/usr/bin/env bash
# Writes what the peers make of a named sample of the corpus's xlsx workbooks, under
# tests/data/office/xlsx/peers: each workbook's first sheet as CSV as xlsx2csv gives it
# (<name>.xlsx2csv.csv), every sheet as CSV as LibreOffice headless gives it
# (<name>.soffice.csv, the first sheet) and LibreOffice's PDF page count (pages.txt).
# xlsx2csv and LibreOffice Calc are installed here when missing; the outputs are
# committed, so the tests need neither. Rerun, don't edit.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
corpus="$here/../../../shared/corpus/xlsx"
out="$here/../../tests/data/office/xlsx/peers"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
need=()
command -v xlsx2csv > /dev/null || need+=(xlsx2csv)
command -v soffice > /dev/null || need+=(libreoffice-calc-nogui)
if ((${#need[@]})); then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${need[@]}"
fi
sample=(spreadsheet_SimpleNormal spreadsheet_InlineStrings spreadsheet_WithVariousData spreadsheet_DataTableCities
        spreadsheet_xlsx-jdbc spreadsheet_table-sample spreadsheet_1_NoIden spreadsheet_51519 spreadsheet_57523)
rm -rf "$out"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
: > "$out/pages.txt"
for name in "${sample[@]}"; do
  xlsx2csv -s 1 "$corpus/$name.xlsx" > "$out/$name.xlsx2csv.csv"
  soffice -env:UserInstallation="file://$work/profile" --headless --convert-to csv --outdir "$work" \
    "$corpus/$name.xlsx" > /dev/null 2>&1
  cp "$work/$name.csv" "$out/$name.soffice.csv"
  soffice -env:UserInstallation="file://$work/profile" --headless --convert-to pdf --outdir "$work" \
    "$corpus/$name.xlsx" > /dev/null 2>&1
  printf '%s\t%s\n' "$name" "$(pdfinfo "$work/$name.pdf" | awk '/^Pages:/ {print $2}')" >> "$out/pages.txt"
done
