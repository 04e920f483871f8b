#!/usr/bin/env bash
# The file-access check of file_access_check.sh over every .doc and .rtf file of the
# corpus, or the files given, each to PDF and to HTML.
#
# Usage: scripts/generate/word_file_access_check.sh [FILE...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
corpus="${TESSIVO_CORPUS:-$root/../shared/corpus}"
files=("$@")
if ((${#files[@]} == 0)); then
  shopt -s nullglob
  files=("$corpus"/doc/* "$corpus"/rtf/*)
fi
exec "$root/scripts/generate/file_access_check.sh" "${files[@]}"
