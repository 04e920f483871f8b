#!/usr/bin/env bash
# Writes tests/data/office/xlsb/peer-cells.txt: for every .xlsb of the corpus that
# LibreOffice opens, the non-empty cells of its CSV export of the first sheet
# (soffice --headless --convert-to csv, UTF-8), row by row; one line per file, its name then
# the cells, tab-separated (white space inside a cell becomes one blank). The XLSB
# reader's peer test finds them in its text in the same order. Rerun after changing it;
# the output is committed.
#
# LibreOffice is a yardstick, not a dependency: when it is missing it is installed here
# and removed again at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/tests/data/office/xlsb/peer-cells.txt"
corpus="${TESSIVO_CORPUS:-$root/../shared/corpus}/xlsb"
source "$root/scripts/generate/yardsticks.sh"
command -v soffice > /dev/null || yardstick_install libreoffice-calc

mkdir -p "$(dirname "$out")"
: > "$out"
soffice -env:UserInstallation=file://"$work/profile" --headless --convert-to "csv:Text - txt - csv (StarCalc):44,34,76" --outdir "$work/csv" \
  "$corpus"/*.xlsb > /dev/null 2>&1 || true
for csv in "$work"/csv/*.csv; do
  /usr/bin/python3 - "$(basename "${csv%.csv}").xlsb" "$csv" >> "$out" <<'PY'
import csv, sys
cells = []
with open(sys.argv[2], newline="", encoding="utf-8", errors="replace") as h:
    for row in csv.reader(h):
        cells += [" ".join(c.split()) for c in row if c.strip()]
print("\t".join([sys.argv[1]] + cells))
PY
done
