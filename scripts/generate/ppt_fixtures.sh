#!/usr/bin/env bash
# Writes the PowerPoint 97-2003 fixture of tests/data/office/ppt: the generated PPTX
# fixture tests/data/office/pptx/shapes.pptx (pptx_fixtures.sh) saved as .ppt by LibreOffice
# (libreoffice-impress-nogui is installed here when missing). The outputs are committed, so
# the tests need none of it. Rerun after the PPTX fixtures change.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
in="$here/../../tests/data/office/pptx"
out="$here/../../tests/data/office/ppt"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
if ! command -v soffice >/dev/null; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends libreoffice-impress-nogui
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
soffice --headless -env:UserInstallation=file://"$work/profile" --convert-to ppt --outdir "$work/saved" \
  "$in/shapes.pptx" >/dev/null
cp "$work/saved/shapes.ppt" "$out/"
