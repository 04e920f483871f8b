#!/usr/bin/env bash
# Converts every .ppt of a folder (default ../shared/corpus/ppt) to PDF and HTML through
# the conversion program of bench/ and to PDF through LibreOffice, and prints one row a
# file: our outcome, `qpdf --check`, the page counts side by side, the share of
# LibreOffice's words that ours give in order, the pictures of both PDFs as
# `pdfimages -list` counts them, and whether our HTML parses under
# html5lib's strict parser. LibreOffice Impress (no GUI), qpdf, poppler-utils and
# python3-html5lib are yardsticks: installed when missing through yardsticks.sh, which
# purges at the end only what this script's install added.
#
# LibreOffice's PDFs are kept between runs in PPT_PEER_CACHE (/work/cache/ppt-peers by
# default), under the file's name: remove a file's PDF there to convert it again.
#
# Usage: scripts/generate/ppt_libreoffice_compare.sh [FOLDER] [OUT_DIR]
set -u
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
IN="${1:-$ROOT/../shared/corpus/ppt}"
OUT="${2:-/tmp/ppt_compare}"
LO="${PPT_PEER_CACHE:-/work/cache/ppt-peers}"
CONVERT="${PPT_CONVERT:-$ROOT/build/bench/bench_HtmlToPdf}"
mkdir -p "$OUT/ours" "$LO"
source "$ROOT/scripts/generate/yardsticks.sh"
# The no-GUI variant: the GUI one would take the place of the no-GUI packages that the
# other comparisons install.
missing=()
yardstick_installed libreoffice-impress-nogui || yardstick_installed libreoffice-impress ||
  missing+=(libreoffice-impress-nogui)
command -v qpdf >/dev/null || missing+=(qpdf)
command -v pdftotext >/dev/null || missing+=(poppler-utils)
/usr/bin/python3 -c "import html5lib" 2>/dev/null || missing+=(python3-html5lib)
yardstick_install "${missing[@]}" >/dev/null

words_in_order() {  # share of the words of $2 found in order in $1
  /usr/bin/python3 - "$1" "$2" <<'PY'
import difflib, re, sys
# Bullets are no words: they are left out on both sides, however close to the text
# either draws them (LibreOffice glues "\u2022I'm" on one slide and not on the next, and
# draws a bullet on an empty paragraph). Whether bullets are drawn is seen on the pages.
# Symbol-font bullets show as what they stand for (arrows, shapes, dingbats), so those
# blocks count as bullets too.
BULLETS = re.compile("[\u2022\u2013\u00a7\u2190-\u21ff\u25a0-\u27bf\u2b00-\u2bff\ue000-\uf8ff"
                     "\U0001f300-\U0001faff]")
def words(path):
    return BULLETS.sub(" ", open(path, errors="replace").read()).split()
ours = words(sys.argv[1])
theirs = words(sys.argv[2])
if not theirs:
    print("100%"); sys.exit()
# The words both have in the same order (a greedy walk would let one early match far
# ahead in ours hide all the words after it).
blocks = difflib.SequenceMatcher(None, theirs, ours, autojunk=False).get_matching_blocks()
print("%d%%" % (100 * sum(b.size for b in blocks) // len(theirs)))
PY
}

strict_html() {  # our HTML is a body fragment
  if msg="$(/usr/bin/python3 "$ROOT/tests/support/html5_strict_check.py" "$1")"; then echo "html ok"; else echo "html $msg"; fi
}

for f in "$IN"/*.ppt; do
  name="$(basename "$f" .ppt)"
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
  pdftotext "$ours" "$OUT/ours/$name.txt" 2>/dev/null
  pdftotext "$LO/$name.pdf" "$LO/$name.txt" 2>/dev/null
  oi="$(pdfimages -list "$ours" 2>/dev/null | tail -n +3 | wc -l)"
  li="$(pdfimages -list "$LO/$name.pdf" 2>/dev/null | tail -n +3 | wc -l)"
  # A file LibreOffice cannot read has no words to compare.
  words="-"
  [ -f "$LO/$name.txt" ] && words="$(words_in_order "$OUT/ours/$name.txt" "$LO/$name.txt")"
  echo "$name: $check, pages $op / LibreOffice ${lp:-none}, words $words, pictures $oi / $li, $(strict_html "$OUT/ours/$name.html")"
done
