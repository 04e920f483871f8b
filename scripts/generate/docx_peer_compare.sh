#!/usr/bin/env bash
# Our whole conversion of .docx packages beside LibreOffice headless's (PDF) and
# pandoc's (HTML) (docx_peer_compare.py says what it reports): every package of the
# corpus's docx folder, or the files given, into REPORT_DIR (report.tsv, summary.txt,
# page 1 side by side per file, and for the sample of tests/data/office/docx/
# sample-peers/sample.txt pages 1 to 3 side by side with their pixel difference).
# The peers' side of each file is kept in DOCX_PEER_CACHE (/work/cache/docx-peers by
# default), so a rerun converts only ours. Converts through the conversion program of
# bench/ (build it first). With the whole corpus it rewrites the sample's peer files
# under tests/data/office/docx/sample-peers, which the tests read.
#
# LibreOffice Writer, poppler-utils, imagemagick and GNU time are yardsticks, not
# dependencies: those missing are installed here and purged again at the end (pandoc
# is in scripts/setup.sh).
#
# Usage: scripts/generate/docx_peer_compare.sh REPORT_DIR [FILE...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$1"
shift
corpus="${TESSIVO_CORPUS:-$root/../shared/corpus}"
cache="${DOCX_PEER_CACHE:-/work/cache/docx-peers}"
sample="$root/tests/data/office/docx/sample-peers"
source "$root/scripts/generate/yardsticks.sh"
yardstick_compare_tools libreoffice-writer-nogui
mkdir -p "$cache"
files=("$@")
samples=()
if ((${#files[@]} == 0)); then
  shopt -s nullglob
  files=("$corpus"/docx/*)
  # The sample's peer files are written afresh.
  find "$sample" -type f ! -name sample.txt -delete
  samples=(--sample-out "$sample")
fi
rm -rf "$out/sample"
python3 "$root/scripts/generate/docx_peer_compare.py" --cache "$cache" --sample "$sample/sample.txt" "${samples[@]}" \
  "$work" "$out" "$root/build/bench/bench_HtmlToPdf" "${files[@]}"
