#!/usr/bin/env bash
# Writes tests/data/office/word/real/shapes.doc: a Word 97 file that LibreOffice makes from
# the flat-XML document below, with a WordArt text behind the body text and a rectangle
# in front of it, both anchored to the first paragraph (LibreOffice writes their anchors
# measured from the paragraph, and their shapes' own vertical position as the page's).
# Rerun after changing it; the output is committed, so that the tests do not need
# LibreOffice.
#
# LibreOffice is installed for the run when it is missing.
set -euo pipefail
out="$(cd "$(dirname "$0")/../.." && pwd)/tests/data/office/word/real"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! command -v soffice >/dev/null; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends libreoffice-writer-nogui
fi

body='The body text runs under the watermark, which stands behind it, and beside the box at the right.'
cat > "$work/shapes.fodt" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
  xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
  xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
  office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:styles>
  <style:style style:name="Standard" style:family="paragraph"><style:text-properties fo:font-size="12pt"/></style:style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="gr1" style:family="graphic">
   <style:graphic-properties draw:fill="solid" draw:fill-color="#c0c0c0" draw:opacity="50%" draw:stroke="none"
     style:wrap="run-through" style:run-through="background" style:vertical-pos="from-top"
     style:vertical-rel="paragraph" style:horizontal-pos="from-left" style:horizontal-rel="paragraph"/>
  </style:style>
  <style:style style:name="gr2" style:family="graphic">
   <style:graphic-properties draw:fill="solid" draw:fill-color="#729fcf" draw:stroke="solid" svg:stroke-color="#000000"
     style:wrap="run-through" style:run-through="foreground" style:vertical-pos="from-top"
     style:vertical-rel="paragraph" style:horizontal-pos="from-left" style:horizontal-rel="paragraph"/>
  </style:style>
  <style:style style:name="P1" style:family="paragraph"><style:text-properties fo:font-family="Liberation Sans" fo:font-size="36pt"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p text:style-name="Standard"><draw:custom-shape text:anchor-type="paragraph" draw:z-index="0" draw:name="WordArt"
    draw:style-name="gr1" draw:text-style-name="P1" svg:width="12cm" svg:height="3cm" svg:x="2cm" svg:y="3cm"><text:p
    text:style-name="P1">DRAFT</text:p><draw:enhanced-geometry svg:viewBox="0 0 21600 21600"
    draw:text-areas="0 0 21600 21600" draw:text-path="true" draw:text-path-mode="shape" draw:text-path-scale="shape"
    draw:type="fontwork-plain-text" draw:modifiers="10800" draw:enhanced-path="M ?f3 0 L ?f5 0 N M ?f6 21600 L ?f7 21600 N"><draw:equation
    draw:name="f0" draw:formula="\$0 -10800 "/><draw:equation draw:name="f1" draw:formula="?f0 *2"/><draw:equation draw:name="f2"
    draw:formula="abs(?f1 )"/><draw:equation draw:name="f3" draw:formula="if(?f1 ,0,?f2 )"/><draw:equation draw:name="f4"
    draw:formula="21600-?f2 "/><draw:equation draw:name="f5" draw:formula="if(?f1 ,?f4 ,21600)"/><draw:equation
    draw:name="f6" draw:formula="if(?f1 ,?f2 ,0)"/><draw:equation draw:name="f7"
    draw:formula="if(?f1 ,21600,?f4 )"/></draw:enhanced-geometry></draw:custom-shape><draw:custom-shape
    text:anchor-type="paragraph" draw:z-index="1" draw:name="Box" draw:style-name="gr2" svg:width="4cm" svg:height="2cm"
    svg:x="12cm" svg:y="9cm"><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="rectangle"
    draw:enhanced-path="M 0 0 L 21600 0 21600 21600 0 21600 0 0 Z N"/></draw:custom-shape>$body $body $body</text:p>
  <text:p text:style-name="Standard">A second paragraph of the body.</text:p>
 </office:text></office:body>
</office:document>
XML

cd "$work"
# A profile of its own, so that a LibreOffice running elsewhere is not disturbed.
soffice -env:UserInstallation="file://$work/profile" --headless --convert-to doc:"MS Word 97" shapes.fodt >/dev/null
cp shapes.doc "$out/shapes.doc"
