#!/usr/bin/env bash
# Writes tests/data/office/xls/peer-cells.txt: for a named sample of the corpus's xls
# folder, the non-empty cells gnumeric's ssconvert exports to CSV from each sheet (-S),
# sheet after sheet and row by row; one line per file, its name then the cells,
# tab-separated (tabs and line ends inside a cell become blanks). The XLS reader's peer
# test finds them in its text in the same order. Rerun after changing it; the output is
# committed.
#
# gnumeric is a yardstick, not a dependency: what this script installs it removes again
# at the end (its fonts change what fontconfig falls back to).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/tests/data/office/xls/peer-cells.txt"
corpus="${TESSIVO_CORPUS:-$root/../shared/corpus}/xls"
source "$root/scripts/generate/yardsticks.sh"
command -v ssconvert > /dev/null || yardstick_install gnumeric

: > "$out"
for name in spreadsheet_1904DateWindowing spreadsheet_DateTimeToNumberTestCases spreadsheet_3dFormulas \
  spreadsheet_53972 spreadsheet_44010-TwoCharts spreadsheet_31661; do
  rm -rf "$work/sheets" && mkdir "$work/sheets"
  ssconvert -S "$corpus/$name.xls" "$work/sheets/%n.csv" > /dev/null 2>&1
  /usr/bin/python3 - "$name.xls" "$work/sheets" >> "$out" <<'PY'
import csv, os, sys
cells = []
files = sorted(os.listdir(sys.argv[2]), key=lambda n: int(n.split(".")[0]))
for f in files:
    with open(os.path.join(sys.argv[2], f), newline="", encoding="utf-8") as h:
        for row in csv.reader(h):
            cells += [" ".join(c.split()) for c in row if c.strip()]
print("\t".join([sys.argv[1]] + cells))
PY
done
