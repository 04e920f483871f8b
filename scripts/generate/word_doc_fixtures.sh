#!/usr/bin/env bash
# Writes the Word reader's fixtures of tests/data/office/word: Word 97 files made by
# LibreOffice from small flat-XML documents written here: runs.doc (bold, italic and
# red runs, a two-row table, a second paragraph style) and styles.doc (a Normal style
# with a larger complex-script size, Arabic between Latin words, small capitals, a
# paragraph style based on Normal with its own bold and indent). LibreOffice writes language id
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

cat > "$work/runs.fodt" <<XML
$head
 <office:styles>
  <style:style style:name="Standard" style:family="paragraph">
   <style:text-properties fo:font-size="11pt" fo:language="en" fo:country="US"/>
  </style:style>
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
# The Arabic word as its characters.
python3 - "$work/styles.fodt" <<'PY'
import sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
open(path, "w", encoding="utf-8").write(text.encode("ascii").decode("unicode_escape"))
PY

cd "$work"
for name in runs styles; do
  # A profile of its own, so that a LibreOffice running elsewhere is not disturbed.
  soffice -env:UserInstallation="file://$work/profile" --headless --convert-to doc:"MS Word 97" "$name.fodt" >/dev/null
  cp "$name.doc" "$out/$name.doc"
done
