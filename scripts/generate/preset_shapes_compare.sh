#!/usr/bin/env bash
# Puts our rendering of every preset shape beside LibreOffice's: the preset page of
# tests/tarnel/PresetShapesPageTest.cpp converted through the HTML-to-PDF road, and a
# PPTX of the same presets in the same places (preset_shapes_pptx.py) converted by
# LibreOffice Impress. Writes, into the folder given (build/preset-compare by default),
# both PDFs, their pages at 96 dpi, and side-N.png with our page N on the left and
# LibreOffice's on the right.
#
# LibreOffice Impress is installed here when missing (it is only a yardstick, not a
# dependency of the build or the tests), and removed again at the end: its OpenSymbol
# font changes what fontconfig falls back to, and with it the pictures the drawing
# tests compare with their references.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "${1:-$root/build/preset-compare}" && cd "${1:-$root/build/preset-compare}" && pwd)

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
installed_here=0
remove_libreoffice() {
  if ((installed_here)); then
    $sudo apt-get purge -y 'libreoffice*' fonts-opensymbol > /dev/null
    $sudo apt-get autoremove -y > /dev/null
  fi
}
trap remove_libreoffice EXIT
if ! command -v soffice > /dev/null; then
  installed_here=1
  $sudo apt-get install -y --no-install-recommends libreoffice-impress
fi

"$root/scripts/build.sh" -j3 tarnel_tests > /dev/null
TESSIVO_PRESET_PAGE_DIR="$out/ours" "$root/build/tests/tarnel_tests" \
  --gtest_filter='PresetShapesPage.EveryPresetConvertsThroughTheHtmlToPdfRoad' > "$out/ours.log"

python3 "$root/scripts/generate/preset_shapes_pptx.py" "$out/presets.pptx"
# A profile of its own, so that a running LibreOffice of the user's is left alone.
soffice -env:UserInstallation="file://$out/lo-profile" --headless --convert-to pdf --outdir "$out" \
  "$out/presets.pptx" > "$out/soffice.log" 2>&1
pdftoppm -r 96 -png "$out/presets.pdf" "$out/lo"
pdftoppm -r 96 -png "$out/ours/presets.pdf" "$out/ours-page"

for ours in "$out"/ours-page-*.png; do
  n=${ours##*-}
  n=${n%.png}
  lo=$(ls "$out"/lo-*"$n".png 2> /dev/null | head -1 || true)
  [[ -n "$lo" ]] || continue
  convert "$ours" "$lo" +append "$out/side-$((10#$n)).png"
done
echo "compare: $(ls "$out"/side-*.png | wc -l) pages side by side in $out"
