#!/usr/bin/env bash
# Writes tests/data/office/rtf/shapes: RTF files with pictures, text boxes and shapes,
# and for each <name>.peer, what LibreOffice's PDF of that RTF file shows: "images<TAB>N",
# the rows of pdfimages -list, and "words<TAB>..." , the words of pdftotext, in order.
# The RTF reader's tests compare our PDF with them.
#   shapes.rtf        LibreOffice's RTF of a flat ODF text written here: a PNG picture in
#                     the text, a text box anchored to a paragraph and two rectangles
#   shapes_group.rtf  written by hand: LibreOffice 7.4 exports a group's members as
#                     separate shapes without their text, but its RTF reader reads \shpgrp
# LibreOffice and poppler-utils are installed for the run when missing, and purged after.
# Rerun, don't edit.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/tests/data/office/rtf/shapes"
source "$root/scripts/generate/yardsticks.sh"
missing=()
command -v soffice > /dev/null || missing+=(libreoffice-writer-nogui)
command -v pdfimages > /dev/null || missing+=(poppler-utils)
yardstick_install "${missing[@]}"

python3 - "$work" <<'PY'
import base64, os, struct, sys, zlib

work = sys.argv[1]


def png(width, height, rgb):
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"')
picture = base64.b64encode(png(40, 20, (200, 30, 30))).decode()
body = ('<text:p>Before the picture.</text:p>'
        '<text:p><draw:frame draw:name="pic" text:anchor-type="as-char" svg:width="4cm" svg:height="2cm">'
        f'<draw:image><office:binary-data>{picture}</office:binary-data></draw:image></draw:frame>'
        ' after the picture.</text:p>'
        '<text:p><draw:frame draw:name="box" text:anchor-type="paragraph" svg:x="2cm" svg:y="1cm" svg:width="6cm" '
        'svg:height="2cm"><draw:text-box><text:p>BoxWords inside a text box.</text:p></draw:text-box></draw:frame>'
        'Anchor paragraph of the box.</text:p>'
        '<text:p><draw:rect text:anchor-type="paragraph" svg:x="1cm" svg:y="4cm" svg:width="4cm" svg:height="2cm"/>'
        '<draw:rect text:anchor-type="paragraph" svg:x="6cm" svg:y="5cm" svg:width="4cm" svg:height="2cm"/>'
        'Anchor paragraph of the rectangles.</text:p><text:p>After the rectangles.</text:p>')
with open(os.path.join(work, "shapes.fodt"), "w", encoding="utf-8") as f:
    f.write(f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {NS} office:version="1.3" '
            'office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>'
            f'{body}</office:text></office:body></office:document>\n')


def child(rel, text):
    left, top, right, bottom = rel
    props = "".join("{\\sp{\\sn %s}{\\sv %d}}" % (n, v) for n, v in
                    (("relLeft", left), ("relTop", top), ("relRight", right), ("relBottom", bottom)))
    return "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}%s{\\shptxt\\pard\\plain\\fs24 %s\\par}}}" % (props, text)


group = ("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}}\\paperw11906\\paperh16838"
         "\\margl1134\\margr1134\\margt1134\\margb1134\\sectd\\pard\\plain\\fs24 Before the group.\\par"
         "\\pard\\plain\\fs24{\\shpgrp{\\*\\shpinst\\shpleft0\\shptop1134\\shpright6804\\shpbottom3402\\shpwr3"
         "\\shpbxmargin\\shpbxignore\\shpbymargin\\shpbyignore{\\sp{\\sn posrelh}{\\sv 0}}{\\sp{\\sn posrelv}{\\sv 0}}"
         "{\\sp{\\sn groupLeft}{\\sv 0}}{\\sp{\\sn groupTop}{\\sv 0}}{\\sp{\\sn groupRight}{\\sv 6000}}"
         "{\\sp{\\sn groupBottom}{\\sv 2000}}"
         + child((0, 0, 2800, 2000), "GroupOne") + child((3200, 0, 6000, 2000), "GroupTwo")
         + "}}Anchor of the group.\\par\\pard\\plain\\fs24 After the group.\\par}\n")
os.makedirs(os.path.join(work, "rtf"), exist_ok=True)
with open(os.path.join(work, "rtf", "shapes_group.rtf"), "w", encoding="ascii") as f:
    f.write(group)
PY

yardstick_soffice_to rtf "$work/rtf" "$work/shapes.fodt"
rm -rf "$out"
mkdir -p "$out"
for file in "$work"/rtf/*.rtf; do
  name="$(basename "$file" .rtf)"
  # LibreOffice writes the conversion time into the information group; a fixed one
  # keeps reruns byte for byte the same.
  sed -E 's/\{\\(creatim|revtim|printim)[^}]*\}/{\\\1\\yr2000\\mo1\\dy1\\hr0\\min0}/g' "$file" > "$out/$name.rtf"
done
yardstick_soffice_to pdf "$work/pdf" "$out"/*.rtf
for file in "$out"/*.rtf; do
  name="$(basename "$file" .rtf)"
  pdf="$work/pdf/$name.pdf"
  {
    printf 'images\t%s\n' "$(pdfimages -list "$pdf" | tail -n +3 | wc -l)"
    printf 'words\t%s\n' "$(pdftotext "$pdf" - | tr -s ' \n\f' ' ' | sed 's/ *$//')"
  } > "$out/$name.peer"
done
