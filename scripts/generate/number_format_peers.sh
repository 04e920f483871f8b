#!/usr/bin/env bash
# Writes what gnumeric's ssconvert shows of the cells of a named sample of corpus
# workbooks, under tests/data/office/number-formats/<workbook>/: every sheet as CSV
# ("<sheet number> <sheet name>.csv", -S), each cell as the sheet displays it through
# its number format. The readers' number-format peer test compares the cells of ours
# that hold a formatted number with them. Rerun, don't edit; the output is committed.
#
# gnumeric is a yardstick, not a dependency: what this script installs it removes again
# at the end (its fonts change what fontconfig falls back to).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/tests/data/office/number-formats"
corpus="${TESSIVO_CORPUS:-$root/../shared/corpus}"
source "$root/scripts/generate/yardsticks.sh"
command -v ssconvert > /dev/null || yardstick_install gnumeric

sample=(xls/spreadsheet_1904DateWindowing.xls xls/spreadsheet_DateTimeToNumberTestCases.xls
        xls/spreadsheet_3dFormulas.xls xls/spreadsheet_53972.xls xls/spreadsheet_44010-TwoCharts.xls
        xls/spreadsheet_31661.xls xls/spreadsheet_FormatChoiceTests.xls
        xlsx/spreadsheet_SimpleNormal.xlsx xlsx/spreadsheet_InlineStrings.xlsx xlsx/spreadsheet_WithVariousData.xlsx
        xlsx/spreadsheet_DataTableCities.xlsx xlsx/spreadsheet_xlsx-jdbc.xlsx xlsx/spreadsheet_table-sample.xlsx
        xlsx/spreadsheet_1_NoIden.xlsx xlsx/spreadsheet_51519.xlsx xlsx/spreadsheet_57523.xlsx
        xlsx/spreadsheet_FormatChoiceTests.xlsx xlsx/spreadsheet_NumberFormatTests.xlsx
        xlsx/spreadsheet_DateFormatTests.xlsx xlsx/spreadsheet_ElapsedFormatTests.xlsx
        xlsx/spreadsheet_GeneralFormatTests.xlsx)
rm -rf "$out"
mkdir -p "$out"
for file in "${sample[@]}"; do
  name=$(basename "$file")
  mkdir -p "$out/$name"
  # The text exporter keeps each cell as its format shows it (the CSV one writes the
  # raw values); the C locale's English names, as ours are.
  LC_ALL=C.UTF-8 ssconvert -T Gnumeric_stf:stf_assistant -O 'separator=, format=preserve' -S "$corpus/$file" \
    "$out/$name/%n %s.csv" > /dev/null 2>&1
done
