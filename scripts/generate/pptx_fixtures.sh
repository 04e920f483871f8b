#!/usr/bin/env bash
# Writes the presentation fixtures of tests/data/office/pptx: shapes.pptx from
# pptx_fixtures.py and drawing.pptx (pictures, a table, groups, a diagram, an equation)
# from pptx_drawing_fixtures.py, the same decks saved again by LibreOffice
# (shapes-libreoffice.pptx, drawing-libreoffice.pptx; libreoffice-impress is installed
# here when missing), and the words the road test
# looks for (road-words.txt, from pptx_road_words.py over the fixtures and the corpus).
# The outputs are committed, so the tests need none of it. Rerun after changing a script.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../tests/data/office/pptx"
corpus="$here/../../../shared/corpus/pptx"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
if ! command -v soffice >/dev/null; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends libreoffice-impress
fi
/usr/bin/python3 "$here/pptx_fixtures.py" "$out"
/usr/bin/python3 "$here/pptx_drawing_fixtures.py" "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for deck in shapes drawing; do
  cp "$out/$deck.pptx" "$work/$deck-libreoffice.pptx"
  soffice --headless -env:UserInstallation=file://"$work/profile" --convert-to pptx --outdir "$work/saved" \
    "$work/$deck-libreoffice.pptx" >/dev/null
  cp "$work/saved/$deck-libreoffice.pptx" "$out/$deck-libreoffice.pptx"
done
/usr/bin/python3 "$here/pptx_road_words.py" "$out/road-words.txt" "$out" "$corpus"
