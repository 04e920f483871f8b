#!/usr/bin/env bash
# Writes tests/data/office/rtf/running: RTF files with running headers and footers (a
# title page, facing pages, sections with headers of their own and other margins) and,
# for each, <name>.pages: the header and footer lines of every page of LibreOffice's PDF
# of that RTF file, one "page<TAB>line" row each in page order ("pages<TAB>N" first), from
# pdftotext -f N -l N. The RTF reader's tests compare the pages of our PDF with them.
# The documents are written here as flat ODF text and converted by LibreOffice:
#   running_title.rtf     first page with its own header and footer (through DOCX, which
#                         LibreOffice 7.4 exports with \titlepg, unlike its direct RTF export)
#   running_sections.rtf  two sections, the second with wider side margins and its own header
#                         and footer, page numbers in its footer
# and running_facing.rtf is written by hand: LibreOffice 7.4's RTF export writes no even-
# page headers (\headerl, \footerl) from any source, but its RTF reader honours them.
# LibreOffice and poppler-utils are installed for the run when missing, and purged after.
# Rerun, don't edit.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/tests/data/office/rtf/running"
source "$root/scripts/generate/yardsticks.sh"
missing=()
command -v soffice > /dev/null || missing+=(libreoffice-writer-nogui)
command -v pdftotext > /dev/null || missing+=(poppler-utils)
yardstick_install "${missing[@]}"

python3 - "$work" <<'PY'
import os, sys

work = sys.argv[1]
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"')
PAGE = '<text:page-number text:select-page="current">1</text:page-number>'


def p(text, style="Standard"):
    return f'<text:p text:style-name="{style}">{text}</text:p>'


def layout(name, left="2cm", right="2cm"):
    return (f'<style:page-layout style:name="{name}"><style:page-layout-properties fo:page-width="21cm" '
            f'fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="{left}" '
            f'fo:margin-right="{right}"/><style:header-style><style:header-footer-properties fo:min-height="0cm" '
            'fo:margin-bottom="0.5cm"/></style:header-style><style:footer-style><style:header-footer-properties '
            'fo:min-height="0cm" fo:margin-top="0.5cm"/></style:footer-style></style:page-layout>')


def document(layouts, masters, body, auto=""):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {NS} office:version="1.3" '
            'office:mimetype="application/vnd.oasis.opendocument.text"><office:styles><style:style '
            'style:name="Standard" style:family="paragraph"><style:text-properties style:font-name="Liberation Serif" '
            'fo:font-size="12pt"/></style:style></office:styles>'
            f'<office:automatic-styles>{layouts}{auto}</office:automatic-styles>'
            f'<office:master-styles>{masters}</office:master-styles>'
            f'<office:body><office:text>{body}</office:text></office:body></office:document>\n')


# LibreOffice exports its page breaks as \\pagebb, which the reader does not honour: each
# part is 70 short lines instead, two pages at anything from 36 to 69 lines a page.
def lines(part, style="Standard"):
    return "".join(p(f"Body line {i} of part {part}.", style if i == 1 else "Standard") for i in range(1, 71))


title = document(layout("L1"),
                 '<style:master-page style:name="Standard" style:page-layout-name="L1">'
                 f'<style:header>{p("HeaderAll running")}</style:header>'
                 f'<style:header-first>{p("HeaderFirst running")}</style:header-first>'
                 f'<style:footer>{p("FooterAll page " + PAGE)}</style:footer>'
                 f'<style:footer-first>{p("FooterFirst running")}</style:footer-first></style:master-page>',
                 lines(1))
sections = document(layout("L1") + layout("L2", "4cm", "1cm"),
                    '<style:master-page style:name="Standard" style:page-layout-name="L1">'
                    f'<style:header>{p("HeaderOne running")}</style:header>'
                    f'<style:footer>{p("FooterOne running")}</style:footer></style:master-page>'
                    '<style:master-page style:name="Wide" style:page-layout-name="L2">'
                    f'<style:header>{p("HeaderTwo running")}</style:header>'
                    f'<style:footer>{p("FooterTwo page " + PAGE)}</style:footer></style:master-page>',
                    lines(1) + lines(2, "P2"),
                    '<style:style style:name="P2" style:family="paragraph" style:parent-style-name="Standard" '
                    'style:master-page-name="Wide"/>')
for name, text in (("running_title", title), ("running_sections", sections)):
    with open(os.path.join(work, name + ".fodt"), "w", encoding="utf-8") as f:
        f.write(text)

body = "".join(f"\\pard\\plain\\fs24 Body text on sheet {i}.\\page\\par" for i in range(1, 5))
body += "\\pard\\plain\\fs24 Body text on sheet 5.\\par"
facing = ("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}}\\paperw11906\\paperh16838"
          "\\margl1134\\margr1134\\margt1134\\margb1134\\facingp\\sectd\\titlepg"
          "{\\headerf\\pard\\plain\\fs24 HeaderFirst running\\par}"
          "{\\headerr\\pard\\plain\\fs24 HeaderOdd running\\par}"
          "{\\headerl\\pard\\plain\\fs24 HeaderEven running\\par}"
          "{\\footerr\\pard\\plain\\fs24 FooterOdd page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}"
          "{\\footerl\\pard\\plain\\fs24 FooterEven page {\\field{\\*\\fldinst PAGE}{\\fldrslt 2}}\\par}"
          + body + "}\n")
os.makedirs(os.path.join(work, "rtf"), exist_ok=True)
with open(os.path.join(work, "rtf", "running_facing.rtf"), "w", encoding="ascii") as f:
    f.write(facing)
PY

yardstick_soffice_to docx "$work/docx" "$work/running_title.fodt"
yardstick_soffice_to rtf "$work/rtf" "$work/docx/running_title.docx" "$work/running_sections.fodt"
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
  pages="$(pdfinfo "$pdf" | sed -n -E 's/^Pages: +([0-9]+).*/\1/p')"
  {
    printf 'pages\t%s\n' "$pages"
    for ((n = 1; n <= pages; n++)); do
      pdftotext -f "$n" -l "$n" "$pdf" - | grep -E '^(Header|Footer)' | sed "s/^/$n\t/"
    done
  } > "$out/$name.pages"
done
