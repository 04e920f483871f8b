#!/usr/bin/env bash
# The office framework's simple formats beside their peers (framework_peer_compare.py
# says what it reports): every file of the corpus's msg, md, epub, fb2, chm, csv, emf and
# wmf folders (or the folders named) into REPORT_DIR (report.tsv, summary.txt, page 1
# side by side for two files of each format). Converts through the conversion program
# of bench/ (build it first), or the one CONVERTER names.
#
# LibreOffice (Calc for CSV, Draw for metafiles, Writer for the peers' pages),
# poppler-utils and imagemagick are yardsticks, not dependencies: those missing are
# installed here and purged again at the end (pandoc, msgconvert and extract_chmLib
# are in scripts/setup.sh).
#
# Usage: scripts/generate/framework_peer_compare.sh REPORT_DIR [FORMAT...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$1"
shift
corpus="${TESSIVO_CORPUS:-$root/../shared/corpus}"
converter="${CONVERTER:-$root/build/bench/bench_HtmlToPdf}"
source "$root/scripts/generate/yardsticks.sh"
missing=()
for package in libreoffice-calc-nogui libreoffice-draw-nogui libreoffice-writer-nogui; do
  yardstick_installed "$package" || yardstick_installed "${package%-nogui}" || missing+=("$package")
done
command -v pdftoppm > /dev/null || missing+=(poppler-utils)
command -v montage > /dev/null || missing+=(imagemagick)
yardstick_install "${missing[@]}"
mkdir -p "$out"
python3 "$root/scripts/generate/framework_peer_compare.py" "$work" "$out" "$converter" "$corpus" "$@"
