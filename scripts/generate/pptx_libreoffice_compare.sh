#!/usr/bin/env bash
# Converts every .pptx of a folder (default ../shared/corpus/pptx; further files may be
# named after it) to PDF and HTML through the conversion program of bench/ and to PDF
# through LibreOffice, and prints one row a file: our outcome, `qpdf --check`, the page
# counts side by side, the share of LibreOffice's words that ours give in order, the
# pictures `pdfimages -list` finds in both, and whether our HTML parses under html5lib's
# strict parser. Installs LibreOffice, qpdf, poppler-utils and python3-html5lib when
# they are missing.
#
# Usage: scripts/generate/pptx_libreoffice_compare.sh [FOLDER] [OUT_DIR] [FILE...]
set -u
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
IN="${1:-$ROOT/../shared/corpus/pptx}"
OUT="${2:-/tmp/pptx_compare}"
shift 2 2>/dev/null || shift $#
CONVERT="$ROOT/build/bench/bench_HtmlToPdf"
mkdir -p "$OUT/ours" "$OUT/lo"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
need() { command -v "$1" >/dev/null || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "$2" >/dev/null; }
need soffice libreoffice-impress
need qpdf qpdf
need pdftotext poppler-utils
/usr/bin/python3 -c "import html5lib" 2>/dev/null || $sudo apt-get install -y python3-html5lib >/dev/null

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
  [ -f "$OUT/lo/$name.pdf" ] || timeout 180 soffice -env:UserInstallation=file://$OUT/profile --headless \
    --convert-to pdf --outdir "$OUT/lo" "$f" >/dev/null 2>&1
  check="$(qpdf --check "$ours" >/dev/null 2>&1 && echo "qpdf ok" || echo "qpdf FAILED")"
  op="$(pdfinfo "$ours" 2>/dev/null | awk '/^Pages/ {print $2}')"
  lp="$(pdfinfo "$OUT/lo/$name.pdf" 2>/dev/null | awk '/^Pages/ {print $2}')"
  echo "$name: $check, pages $op / LibreOffice ${lp:-none}, words $(words_in_order "$ours" "$OUT/lo/$name.pdf"), pictures $(pictures "$ours") / LibreOffice $(pictures "$OUT/lo/$name.pdf"), $(strict_html \
    "$OUT/ours/$name.html")"
done
