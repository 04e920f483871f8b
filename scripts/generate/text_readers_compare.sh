#!/usr/bin/env bash
# Puts our PDF files of the text readers' small fixtures (tests/data/office/text) and of
# the corpus's CSV files beside LibreOffice's of the same files: CSV files through Calc's
# CSV filter (the file's separator, double quotes, UTF-8), text files through Writer. For
# each file it prints whether both PDF files hold the same words (pdftotext), in order for
# text files and as the same cells for CSV files (each side's words sorted: Calc lays a
# sheet's columns out by its own widths), and lists the words only one side has. Calc's
# page header and footer (the sheet's name, "Page 1") are left out.
#
# LibreOffice is installed here when missing (it is only a yardstick, not a dependency of
# the build or the tests), and removed again at the end: its OpenSymbol font changes what
# fontconfig falls back to, and with it the pictures the drawing tests compare.
#   scripts/generate/text_readers_compare.sh [<work folder>]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "${1:-$root/build/text-readers-compare}" && cd "${1:-$root/build/text-readers-compare}" && pwd)

# shellcheck source=libreoffice_yardstick.sh
source "$root/scripts/generate/libreoffice_yardstick.sh"
use_libreoffice libreoffice-writer-nogui libreoffice-calc-nogui

"$root/scripts/build.sh" -j3 bench_HtmlToPdf > /dev/null
ours="$root/build/bench/bench_HtmlToPdf"
mkdir -p "$out/ours" "$out/lo"

words() { pdftotext -raw -enc UTF-8 "$1" - | tr -s ' \t\r\f\n' '\n' | grep -v '^$' || true; }

files=("$root"/tests/data/office/text/*)
corpus="${TESSIVO_CORPUS:-$root/../shared/corpus}"
[[ -d "$corpus/csv" ]] && files+=("$corpus"/csv/*.csv)
for file in "${files[@]}"; do
  name=$(basename "$file")
  stem=${name%.*}
  filter=()
  if [[ "$name" == *.csv ]]; then
    # The separator the reader finds: more semicolons than commas in the first line.
    head=$(head -n 1 "$file")
    commas=$(tr -cd ',' <<< "$head" | wc -c)
    semicolons=$(tr -cd ';' <<< "$head" | wc -c)
    separator=44
    ((semicolons > commas)) && separator=59
    filter=(--infilter="CSV:$separator,34,76,1")
  fi
  "$ours" "$file" "$out/ours/$stem.pdf" > /dev/null
  # A profile of its own, so that a running LibreOffice of the user's is left alone.
  soffice -env:UserInstallation="file://$out/lo-profile" --headless "${filter[@]}" --convert-to pdf \
    --outdir "$out/lo" "$file" > /dev/null 2>&1
  words "$out/ours/$stem.pdf" > "$out/ours/$stem.words"
  words "$out/lo/$stem.pdf" | grep -v -x -e "$stem" -e 'Page' -e '1' > "$out/lo/$stem.words" || true
  grep -v -x '1' "$out/ours/$stem.words" > "$out/ours/$stem.cmp" || true
  cp "$out/lo/$stem.words" "$out/lo/$stem.cmp"
  if [[ "$name" == *.csv ]]; then
    sort "$out/ours/$stem.cmp" -o "$out/ours/$stem.cmp"
    sort "$out/lo/$stem.cmp" -o "$out/lo/$stem.cmp"
  fi
  if cmp -s "$out/ours/$stem.cmp" "$out/lo/$stem.cmp"; then
    echo "$name: same words ($(wc -l < "$out/ours/$stem.cmp"))"
  else
    echo "$name: differ; only ours: $(comm -23 <(sort "$out/ours/$stem.cmp") <(sort "$out/lo/$stem.cmp") | tr '\n' ' ')"
    echo "    only LibreOffice's: $(comm -13 <(sort "$out/ours/$stem.cmp") <(sort "$out/lo/$stem.cmp") | tr '\n' ' ')"
  fi
done
