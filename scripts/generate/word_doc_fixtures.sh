#!/usr/bin/env bash
# Writes the Word reader's fixtures of tests/data/office/word: Word 97 files made by
# LibreOffice from small flat-XML documents written here: runs.doc (bold, italic and
# red runs, a two-row table, a second paragraph style) and styles.doc (a Normal style
# with a larger complex-script size, Arabic between Latin words, small capitals, a
# paragraph style based on Normal with its own bold and indent), body.doc (sections,
# headings, tracked deletions and a frame, below) and sections.doc (a section's last
# paragraph over two pages). LibreOffice writes language id
# 1033 into every FIB it makes, so the code pages of other languages are shown by the
# corpus. Rerun after changing it; the output is committed, so that the tests do not
# need LibreOffice.
#
# LibreOffice is installed for the run when it is missing.
set -euo pipefail
out="$(cd "$(dirname "$0")/../.." && pwd)/tests/data/office/word"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! command -v soffice >/dev/null; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends libreoffice-writer-nogui
fi

head='<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
  xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
  office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">'

# The Normal paragraph style of runs.doc, body.doc and sections.doc.
standard='  <style:style style:name="Standard" style:family="paragraph">
   <style:text-properties fo:font-size="11pt" fo:language="en" fo:country="US"/>
  </style:style>'

cat > "$work/runs.fodt" <<XML
$head
 <office:styles>
$standard
  <style:style style:name="Quote" style:family="paragraph" style:parent-style-name="Standard">
   <style:paragraph-properties fo:margin-left="1in"/>
  </style:style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="I" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
  <style:style style:name="R" style:family="text"><style:text-properties fo:color="#ff0000"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p text:style-name="Standard">Plain <text:span text:style-name="B">bold</text:span> and <text:span text:style-name="I">italic</text:span> and <text:span text:style-name="R">red</text:span>.</text:p>
  <table:table table:name="T">
   <table:table-column table:number-columns-repeated="2"/>
   <table:table-row><table:table-cell><text:p>a1</text:p></table:table-cell><table:table-cell><text:p>b1</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell><text:p>a2</text:p></table:table-cell><table:table-cell><text:p>b2</text:p></table:table-cell></table:table-row>
  </table:table>
  <text:p text:style-name="Quote">A quoted paragraph.</text:p>
 </office:text></office:body>
</office:document>
XML

cat > "$work/styles.fodt" <<XML
$head
 <office:styles>
  <style:style style:name="Standard" style:family="paragraph">
   <style:text-properties fo:font-size="11pt" style:font-size-complex="14pt" fo:language="en" fo:country="US"/>
  </style:style>
  <style:style style:name="Based" style:family="paragraph" style:parent-style-name="Standard">
   <style:paragraph-properties fo:margin-left="0.5in"/>
   <style:text-properties fo:font-weight="bold"/>
  </style:style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="SC" style:family="text"><style:text-properties fo:font-variant="small-caps"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p text:style-name="Standard">Latin words \u0627\u0644\u0639\u0631\u0628\u064a\u0629 and Latin again.</text:p>
  <text:p text:style-name="Standard">Before <text:span text:style-name="SC">Small Capitals Here</text:span> after.</text:p>
  <text:p text:style-name="Based">A paragraph of a style based on Normal.</text:p>
 </office:text></office:body>
</office:document>
XML
# The portrait and landscape page layouts of body.doc and sections.doc, the paragraph
# style that starts the landscape section, and their master pages.
layouts='  <style:page-layout style:name="PortraitLayout">
   <style:page-layout-properties fo:page-width="8.5in" fo:page-height="11in" fo:margin-top="1in"
     fo:margin-bottom="1in" fo:margin-left="1in" fo:margin-right="1in"/>
  </style:page-layout>
  <style:page-layout style:name="LandscapeLayout">
   <style:page-layout-properties fo:page-width="11in" fo:page-height="8.5in" style:print-orientation="landscape"
     fo:margin-top="0.5in" fo:margin-bottom="0.5in" fo:margin-left="0.75in" fo:margin-right="0.75in"/>
  </style:page-layout>
  <style:style style:name="ToLandscape" style:family="paragraph" style:parent-style-name="Standard"
    style:master-page-name="Landscape"/>'
masters=' <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="PortraitLayout"/>
  <style:master-page style:name="Landscape" style:page-layout-name="LandscapeLayout"/>
 </office:master-styles>'

# body.doc: two sections (the second landscape, with other margins), headings of two
# levels, tracked deletions (words inside a paragraph, a paragraph's text without its
# mark, which LibreOffice keeps, and a paragraph mark alone) and a text frame anchored
# to a paragraph.
cat > "$work/body.fodt" <<XML
${head%>}
  xmlns:dc="http://purl.org/dc/elements/1.1/"
  xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
  xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0">
 <office:styles>
$standard
  <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph"
    style:parent-style-name="Standard" style:default-outline-level="1">
   <style:text-properties fo:font-size="16pt" fo:font-weight="bold"/>
  </style:style>
  <style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph"
    style:parent-style-name="Standard" style:default-outline-level="2">
   <style:text-properties fo:font-size="13pt" fo:font-weight="bold"/>
  </style:style>
 </office:styles>
 <office:automatic-styles>
$layouts
  <style:style style:name="fr1" style:family="graphic">
   <style:graphic-properties style:wrap="none" style:vertical-pos="from-top" style:vertical-rel="paragraph"
     style:horizontal-pos="from-left" style:horizontal-rel="paragraph" fo:border="0.5pt solid #000000"/>
  </style:style>
 </office:automatic-styles>
$masters
 <office:body><office:text>
  <text:tracked-changes>
   <text:changed-region text:id="ct1">
    <text:deletion>
     <office:change-info><dc:creator>Fixture</dc:creator><dc:date>2024-01-01T00:00:00</dc:date></office:change-info>
     <text:p>removed words </text:p>
    </text:deletion>
   </text:changed-region>
   <text:changed-region text:id="ct2">
    <text:deletion>
     <office:change-info><dc:creator>Fixture</dc:creator><dc:date>2024-01-01T00:00:00</dc:date></office:change-info>
     <text:p>A whole deleted paragraph.</text:p>
     <text:p/>
    </text:deletion>
   </text:changed-region>
   <text:changed-region text:id="ct3">
    <text:deletion>
     <office:change-info><dc:creator>Fixture</dc:creator><dc:date>2024-01-01T00:00:00</dc:date></office:change-info>
     <text:p/>
     <text:p/>
    </text:deletion>
   </text:changed-region>
  </text:tracked-changes>
  <text:h text:style-name="Heading_20_1" text:outline-level="1">First heading</text:h>
  <text:p text:style-name="Standard">Kept <text:change text:change-id="ct1"/>text stays.</text:p>
  <text:p text:style-name="Standard"><text:change text:change-id="ct2"/>After the deleted paragraph.</text:p>
  <text:p text:style-name="Standard">A mark deleted <text:change text:change-id="ct3"/>joins two paragraphs.</text:p>
  <text:h text:style-name="Heading_20_2" text:outline-level="2">Second heading</text:h>
  <text:p text:style-name="Standard"><draw:frame draw:style-name="fr1" draw:name="Frame1" text:anchor-type="paragraph"
    svg:x="0.5in" svg:y="0.25in" svg:width="2in" draw:z-index="0"><draw:text-box fo:min-height="0.4in">
    <text:p text:style-name="Standard">Framed text.</text:p></draw:text-box></draw:frame>A paragraph with a frame.</text:p>
  <text:p text:style-name="ToLandscape">The landscape section.</text:p>
  <text:h text:style-name="Heading_20_1" text:outline-level="1">Landscape heading</text:h>
 </office:text></office:body>
</office:document>
XML

# sections.doc: a portrait section whose last paragraph runs onto a second page, then a
# landscape section: the second page still shows the portrait section's paragraph.
long=$(for i in $(seq 1 120); do printf 'Words of the long portrait paragraph number %d. ' "$i"; done)
cat > "$work/sections.fodt" <<XML
$head
 <office:styles>
$standard
 </office:styles>
 <office:automatic-styles>
$layouts
 </office:automatic-styles>
$masters
 <office:body><office:text>
  <text:p text:style-name="Standard">The portrait section.</text:p>
  <text:p text:style-name="Standard">$long The tail of the portrait section.</text:p>
  <text:p text:style-name="ToLandscape">The landscape section.</text:p>
 </office:text></office:body>
</office:document>
XML

# The Arabic word as its characters.
python3 - "$work/styles.fodt" <<'PY'
import sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
open(path, "w", encoding="utf-8").write(text.encode("ascii").decode("unicode_escape"))
PY

cd "$work"
for name in runs styles body sections; do
  # A profile of its own, so that a LibreOffice running elsewhere is not disturbed.
  soffice -env:UserInstallation="file://$work/profile" --headless --convert-to doc:"MS Word 97" "$name.fodt" >/dev/null
  cp "$name.doc" "$out/$name.doc"
done
