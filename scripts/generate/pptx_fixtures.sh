#!/usr/bin/env bash
# Writes the presentation fixtures of tests/data/office/pptx: shapes.pptx from
# pptx_fixtures.py, the same deck saved again by LibreOffice (shapes-libreoffice.pptx;
# libreoffice-impress is installed here when missing), and the words the road test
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
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$out/shapes.pptx" "$work/shapes-libreoffice.pptx"
soffice --headless -env:UserInstallation=file://"$work/profile" --convert-to pptx --outdir "$work/saved" \
  "$work/shapes-libreoffice.pptx" >/dev/null
cp "$work/saved/shapes-libreoffice.pptx" "$out/shapes-libreoffice.pptx"
/usr/bin/python3 "$here/pptx_road_words.py" "$out/road-words.txt" "$out" "$corpus"
