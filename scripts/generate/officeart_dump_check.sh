#!/bin/sh
# Checks the pinned OfficeArt dumps of tests/data/officeart against LibreOffice: each
# presentation is converted to PDF (soffice --headless --convert-to pdf), its text taken
# with pdftotext, and every shape text line of the dump looked for in it (white space
# ignored). Master prompts ("Click to edit ...") and field placeholders ("*") are not
# drawn on slides and are listed apart. The dumps themselves are written by the test:
#   TESSIVO_WRITE_DUMPS=1 build/tests/vyk_tests --gtest_filter=OfficeArtCorpus.ThreePresentationsDumpAsPinned
# Run from anywhere: scripts/generate/officeart_dump_check.sh
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CORPUS=${TESSIVO_CORPUS:-$ROOT/../shared/corpus}
command -v soffice >/dev/null || sudo apt-get install -y libreoffice-impress
command -v pdftotext >/dev/null || sudo apt-get install -y poppler-utils
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
status=0
for dump in "$ROOT"/tests/data/officeart/*.txt; do
  name=$(basename "$dump" .txt)
  soffice -env:UserInstallation=file://"$WORK"/profile --headless --convert-to pdf --outdir "$WORK" \
    "$CORPUS/ppt/$name.ppt" >/dev/null 2>&1
  pdftotext "$WORK/$name.pdf" - | tr -d ' \t\n\f' >"$WORK/$name.pdftext"
  found=0; missing=0; skipped=0
  # Each text of the dump, split at its paragraph breaks.
  sed -n 's/.* text "\(.*\)"$/\1/p' "$dump" | sed 's/\\n/\n/g; s/\\v/\n/g' >"$WORK/$name.lines"
  while IFS= read -r line; do
    squeezed=$(printf '%s' "$line" | tr -d ' \t')
    [ -z "$squeezed" ] && continue
    case "$line" in
      "Click to edit"*|"Second level"|"Third level"|"Fourth level"|"Fifth level"|"*") skipped=$((skipped + 1)); continue ;;
    esac
    if grep -qF -- "$squeezed" "$WORK/$name.pdftext"; then
      found=$((found + 1))
    else
      missing=$((missing + 1)); status=1
      echo "$name: not in LibreOffice's PDF: $line"
    fi
  done <"$WORK/$name.lines"
  echo "$name: $found lines found, $missing missing, $skipped master prompts"
done
exit $status
