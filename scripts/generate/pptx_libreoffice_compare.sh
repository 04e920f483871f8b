#!/usr/bin/env bash
# Converts every .pptx of a folder (default ../shared/corpus/pptx; further files may be
# named after it) to PDF and HTML through the conversion program of bench/ and to PDF
# through LibreOffice, and prints one row a file: our outcome, `qpdf --check`, the page
# counts side by side, the share of LibreOffice's words that ours give in order, the
# pictures `pdfimages -list` finds in both, and whether our HTML parses under html5lib's
# strict parser. LibreOffice Impress (no GUI), qpdf, poppler-utils and python3-html5lib are
# yardsticks: installed when missing through yardsticks.sh, which purges at the end only
# what this script's install added.
#
# LibreOffice's PDFs are kept between runs in PPTX_PEER_CACHE (/work/cache/pptx-peers by
# default), under the file's name: remove a file's PDF there to convert it again.
# PPTX_CONVERT names another conversion program (an older build, to compare before and
# after).
#
# Usage: scripts/generate/pptx_libreoffice_compare.sh [FOLDER] [OUT_DIR] [FILE...]
set -u
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
IN="${1:-$ROOT/../shared/corpus/pptx}"
OUT="${2:-/tmp/pptx_compare}"
shift 2 2>/dev/null || shift $#
CONVERT="${PPTX_CONVERT:-$ROOT/build/bench/bench_HtmlToPdf}"
LO="${PPTX_PEER_CACHE:-/work/cache/pptx-peers}"
mkdir -p "$OUT/ours" "$LO"
source "$ROOT/scripts/generate/yardsticks.sh"
# The package is looked for, not soffice: Writer's soffice cannot read a presentation.
missing=()
yardstick_installed libreoffice-impress-nogui || yardstick_installed libreoffice-impress ||
  missing+=(libreoffice-impress-nogui)
command -v qpdf >/dev/null || missing+=(qpdf)
command -v pdftotext >/dev/null || missing+=(poppler-utils)
/usr/bin/python3 -c "import html5lib" 2>/dev/null || missing+=(python3-html5lib)
yardstick_install "${missing[@]}" >/dev/null

words_in_order() {  # share of the words of LibreOffice's PDF $2 found in order in our PDF $1
  # Counted as the road test counts: words as runs of letters and digits, pdftotext's raw
  # and layout output, whichever holds more, right-to-left words found out of order too.
  /usr/bin/python3 - "$1" "$2" "$ROOT/tests/support" <<'PY'
import subprocess, sys
sys.path.insert(0, sys.argv[3])
from pptx_words_check import found, tokens
def text(pdf, mode):
    return subprocess.run(["pdftotext"] + mode + ["-enc", "UTF-8", pdf, "-"], capture_output=True, text=True).stdout
theirs = tokens(text(sys.argv[2], []))
if not theirs:
    print("100%"); sys.exit()
best = max(found(theirs, text(sys.argv[1], mode)) for mode in (["-raw"], []))
print("%d%%" % (100 * best // len(theirs)))
PY
}

pictures() {  # the number of pictures pdfimages lists (soft masks not counted)
  pdfimages -list "$1" 2>/dev/null | awk 'NR > 2 && $3 != "smask" {n++} END {print n + 0}'
}

strict_html() {  # our HTML is a body fragment
  if msg="$(/usr/bin/python3 "$ROOT/tests/support/html5_strict_check.py" "$1")"; then echo "html ok"; else echo "html $msg"; fi
}

files=("$IN"/*.pptx "$@")
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  name="$(basename "$f" .pptx)"
  ours="$OUT/ours/$name.pdf"
  if ! err="$(timeout 120 "$CONVERT" "$f" "$ours" 2>&1)"; then
    echo "$name: refused: $(echo "$err" | tail -1)"
    continue
  fi
  timeout 120 "$CONVERT" "$f" "$OUT/ours/$name.html" >/dev/null 2>&1
  [ -f "$LO/$name.pdf" ] || timeout 180 soffice -env:UserInstallation=file://$work/profile --headless \
    --convert-to pdf --outdir "$LO" "$f" >/dev/null 2>&1
  check="$(qpdf --check "$ours" >/dev/null 2>&1 && echo "qpdf ok" || echo "qpdf FAILED")"
  op="$(pdfinfo "$ours" 2>/dev/null | awk '/^Pages/ {print $2}')"
  lp="$(pdfinfo "$LO/$name.pdf" 2>/dev/null | awk '/^Pages/ {print $2}')"
  echo "$name: $check, pages $op / LibreOffice ${lp:-none}, words $(words_in_order "$ours" "$LO/$name.pdf"), pictures $(pictures "$ours") / LibreOffice $(pictures "$LO/$name.pdf"), $(strict_html \
    "$OUT/ours/$name.html")"
done
