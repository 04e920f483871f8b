#!/usr/bin/env bash
# The file-access check of file_access_check.sh over every .xls, .xlsx, .xlsb and .sxc
# file of the corpus and the SXC fixtures, or the files given, to PDF.
#
# Usage: scripts/generate/sheet_file_access_check.sh [FILE...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
corpus="${TESSIVO_CORPUS:-$root/../shared/corpus}"
files=("$@")
if ((${#files[@]} == 0)); then
  shopt -s nullglob
  files=("$corpus"/xls/* "$corpus"/xlsx/* "$corpus"/xlsb/* "$corpus"/sxc/* "$root"/tests/data/office/sxc/*)
fi
ACCESS_CHECK_TO=pdf exec "$root/scripts/generate/file_access_check.sh" "${files[@]}"
