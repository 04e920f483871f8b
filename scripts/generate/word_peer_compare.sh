#!/usr/bin/env bash
# Our whole conversion of .doc and .rtf documents beside LibreOffice headless's
# (word_peer_compare.py says what it reports): every file of the corpus's doc and rtf
# folders, or the files given, into REPORT_DIR (report.tsv, summary.txt, page 1 side by
# side per file). Converts through the conversion program of bench/ (build it first).
# With the whole corpus it then reruns the peer-text scripts (doc_peer_texts.sh,
# rtf_peer_texts.sh), so that the committed peer texts follow the installed LibreOffice.
#
# WORD_PEER_CACHE names a folder that keeps LibreOffice's side of each file between runs
# (word_peer_compare.py --cache).
#
# LibreOffice Writer, poppler-utils, imagemagick and GNU time are yardsticks, not
# dependencies: those missing are installed here and purged again at the end.
#
# Usage: scripts/generate/word_peer_compare.sh REPORT_DIR [FILE...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$1"
shift
corpus="${TESSIVO_CORPUS:-$root/../shared/corpus}"
source "$root/scripts/generate/yardsticks.sh"
yardstick_compare_tools libreoffice-writer-nogui
files=("$@")
if ((${#files[@]} == 0)); then
  shopt -s nullglob
  files=("$corpus"/doc/* "$corpus"/rtf/*)
  refresh=1
fi
cache=()
[[ -z "${WORD_PEER_CACHE:-}" ]] || cache=(--cache "$WORD_PEER_CACHE")
python3 "$root/scripts/generate/word_peer_compare.py" "${cache[@]}" "$work" "$out" "$root/build/bench/bench_HtmlToPdf" "${files[@]}"
if [[ -n "${refresh:-}" ]]; then
  "$root/scripts/generate/doc_peer_texts.sh"
  "$root/scripts/generate/rtf_peer_texts.sh"
fi
