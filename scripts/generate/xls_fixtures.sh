#!/usr/bin/env bash
# Writes the XLS reader's fixtures of tests/data/office/xls: a three-sheet workbook made
# by LibreOffice from a flat-XML spreadsheet written here (shared strings with accents,
# Cyrillic and a rich-text string; sheet names in Latin-1 and Cyrillic), its copies
# that LibreOffice encrypts with RC4 under the default password and under another one
# (xls_libreoffice.py), the same workbook as BIFF5 (a "Book" stream) written by gnumeric's ssconvert, and
# peer-sheet-names.txt: for the first and a named sample of the corpus, the sheet names
# ssconvert gives when it exports each sheet to a file of its own (-S, the sheet's
# number and name in the file name). Rerun after changing it; the outputs are committed.
#
# LibreOffice and gnumeric are yardsticks, not dependencies of the build or the tests:
# what this script installs it removes again at the end (their fonts change what
# fontconfig falls back to, and with it the pictures the drawing tests compare).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/tests/data/office/xls"
corpus="${TESSIVO_CORPUS:-$root/../shared/corpus}/xls"
mkdir -p "$out"
source "$root/scripts/generate/yardsticks.sh"
missing=()
command -v soffice > /dev/null || missing+=(libreoffice-calc-nogui)
/usr/bin/python3 -c "import uno" 2> /dev/null || missing+=(python3-uno)
command -v ssconvert > /dev/null || missing+=(gnumeric)
yardstick_install "${missing[@]}"

cat > "$work/workbook.fods" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
  <table:table table:name="Données">
   <table:table-row><table:table-cell office:value-type="string"><text:p>Café &amp; crème</text:p></table:table-cell>
    <table:table-cell office:value-type="float" office:value="42"><text:p>42</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell office:value-type="string"><text:p><text:span text:style-name="T1">Hello </text:span><text:span text:style-name="T2">World</text:span></text:p></table:table-cell></table:table-row>
  </table:table>
  <table:table table:name="Лист2">
   <table:table-row><table:table-cell office:value-type="string"><text:p>Привет</text:p></table:table-cell></table:table-row>
  </table:table>
  <table:table table:name="Third sheet">
   <table:table-row><table:table-cell office:value-type="string"><text:p>Café &amp; crème</text:p></table:table-cell></table:table-row>
  </table:table>
 </office:spreadsheet></office:body>
</office:document>
XML
(cd "$work" && soffice --headless --convert-to xls:"MS Excel 97" workbook.fods > /dev/null 2>&1)
cp "$work/workbook.xls" "$out/workbook.xls"
# Its copies saved with a password, the default one and another.
/usr/bin/python3 "$root/scripts/generate/xls_libreoffice.py"
ssconvert -T Gnumeric_Excel:excel_biff7 "$out/workbook.xls" "$work/workbook-biff5.xls" > /dev/null 2>&1
cp "$work/workbook-biff5.xls" "$out/workbook-biff5.xls"

# One line per file: its name, then each sheet name, tab-separated.
names="$out/peer-sheet-names.txt"
: > "$names"
# Not the BIFF5 workbook: ssconvert writes its names in UTF-16 (code page 1200) but
# reads them back as bytes. Workbooks with chart sheets neither: ssconvert exports those
# too, and they are no parts of ours.
for file in "$out/workbook.xls" \
  "$corpus/spreadsheet_1904DateWindowing.xls" "$corpus/spreadsheet_12561-1.xls" \
  "$corpus/spreadsheet_19599-2.xls" "$corpus/spreadsheet_56325.xls" \
  "$corpus/spreadsheet_61287.xls" "$corpus/spreadsheet_55906-MultiSheetRefs.xls"; do
  rm -rf "$work/sheets" && mkdir "$work/sheets"
  ssconvert -S "$file" "$work/sheets/%n	%s.csv" > /dev/null 2>&1
  line=$(basename "$file")
  while IFS= read -r sheet; do
    sheet="${sheet#*	}"
    line+="	${sheet%.csv}"
  done < <(ls "$work/sheets" | sort -n)
  echo "$line" >> "$names"
done

# The hand-made BIFF8 workbooks of the reader's mends (no peer needed).
/usr/bin/python3 "$root/scripts/generate/xls_reader_fixtures.py"
