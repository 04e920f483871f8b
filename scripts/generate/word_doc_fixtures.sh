#!/usr/bin/env bash
# Writes the Word reader's fixtures of tests/data/office/word: Word 97 files made by
# LibreOffice from a small flat-XML document written here: runs.doc (bold, italic and
# red runs, a two-row table, a second paragraph style). LibreOffice writes language id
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


cd "$work"
for name in runs; do
  # A profile of its own, so that a LibreOffice running elsewhere is not disturbed.
  soffice -env:UserInstallation="file://$work/profile" --headless --convert-to doc:"MS Word 97" "$name.fodt" >/dev/null
  cp "$name.doc" "$out/$name.doc"
done
