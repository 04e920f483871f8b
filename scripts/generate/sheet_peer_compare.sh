#!/usr/bin/env bash
# Our whole conversion of spreadsheets beside LibreOffice headless's (sheet_peer_compare.py
# says what it reports): every .xls, .xlsx, .xlsb and .sxc file of the corpus, or the
# files given, into REPORT_DIR (report.tsv, summary.txt, page 1 side by side per file).
# Converts through the conversion program of bench/ (build it first).
#
# LibreOffice Calc, poppler-utils, imagemagick and GNU time are yardsticks, not
# dependencies: those missing are installed here and purged again at the end.
#
# SHEET_PEER_CACHE names a folder that keeps LibreOffice's side of each file between runs
# (sheet_peer_compare.py --cache).
#
# Usage: scripts/generate/sheet_peer_compare.sh REPORT_DIR [FILE...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$1"
shift
corpus="${TESSIVO_CORPUS:-$root/../shared/corpus}"
source "$root/scripts/generate/yardsticks.sh"
yardstick_compare_tools libreoffice-calc-nogui
files=("$@")
if ((${#files[@]} == 0)); then
  shopt -s nullglob
  files=("$corpus"/xls/* "$corpus"/xlsx/* "$corpus"/xlsb/* "$corpus"/sxc/*)
fi
cache=()
[[ -z "${SHEET_PEER_CACHE:-}" ]] || cache=(--cache "$SHEET_PEER_CACHE")
python3 "$root/scripts/generate/sheet_peer_compare.py" "${cache[@]}" "$work" "$out" "$root/build/bench/bench_HtmlToPdf" "${files[@]}"
