#!/usr/bin/env bash
# Writes the office fixtures of tests/data/office: compound files made by LibreOffice
# from small flat-XML documents written here (a Word 97 document, an Excel 97
# workbook, a PowerPoint 97 presentation), and two-page
# TIFF pictures made by ImageMagick, and an OLE object written by ole_object_fixture.py.
# Rerun after changing it; the outputs are committed.
#
# LibreOffice is installed for the run when it is missing (it is needed for no build or
# test: its OpenSymbol font would change the fallback fonts some drawing tests pin).
set -euo pipefail
out="$(cd "$(dirname "$0")/../.." && pwd)/tests/data/office"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! command -v soffice >/dev/null; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
    libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui
fi

cat > "$work/letter.fodt" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
  xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
  xmlns:math="http://www.w3.org/1998/Math/MathML"
  office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:body><office:text>
  <text:p>Compound file fixture: a short letter.</text:p>
 </office:text></office:body>
</office:document>
XML

cat > "$work/sheet.fods" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body><office:spreadsheet><table:table table:name="Sheet1">
  <table:table-row><table:table-cell><text:p>Item</text:p></table:table-cell><table:table-cell><text:p>Count</text:p></table:table-cell></table:table-row>
  <table:table-row><table:table-cell><text:p>Apples</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="3"><text:p>3</text:p></table:table-cell></table:table-row>
 </table:table></office:spreadsheet></office:body>
</office:document>
XML

cat > "$work/slides.fodp" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
  office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:body><office:presentation>
  <draw:page draw:name="One"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="3cm">
   <draw:text-box><text:p>First slide</text:p></draw:text-box></draw:frame></draw:page>
 </office:presentation></office:body>
</office:document>
XML

cd "$work"
export HOME="$work"  # LibreOffice's profile stays in the scratch folder
soffice --headless --convert-to doc:"MS Word 97" letter.fodt >/dev/null
soffice --headless --convert-to xls:"MS Excel 97" sheet.fods >/dev/null
soffice --headless --convert-to ppt:"MS PowerPoint 97" slides.fodp >/dev/null
cp letter.doc sheet.xls slides.ppt "$out/"
cd - >/dev/null

# Two pages of 40 x 30 and 20 x 10 pixels, one LZW-compressed.
convert -size 40x30 xc:red -size 20x10 xc:blue -compress lzw "$out/two-pages.tif"

# An OLE object holding an enhanced metafile as its presentation picture.
python3 "$(dirname "$0")/ole_object_fixture.py" "$out/ole-object.bin"
