#!/usr/bin/env bash
# Writes the link targets of LibreOffice's HTML export of the RTF files of the corpus
# that hold HYPERLINK fields, one href a line in document order, to
# tests/data/office/rtf/peers/<name>.links ("footnote<TAB>" before those in footnotes).
# The RTF reader's tests compare ours with them. LibreOffice is installed for the run
# when missing, and purged after. Rerun, don't edit.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
corpus="${TESSIVO_CORPUS:-$root/../shared/corpus}/rtf"
out="$root/tests/data/office/rtf/peers"
source "$root/scripts/generate/yardsticks.sh"
missing=()
command -v soffice > /dev/null || missing+=(libreoffice-writer-nogui)
yardstick_install "${missing[@]}"
files=("$corpus/rtf_link.rtf" "$corpus/writer.rtf")
timeout 900 soffice "-env:UserInstallation=file://$work/profile" --headless --convert-to html \
  --outdir "$work/html" "${files[@]}" > /dev/null 2>&1 || true
mkdir -p "$out"
for file in "${files[@]}"; do
  name="$(basename "$file" .rtf)"
  python3 - "$work/html/$name.html" > "$out/$name.links" <<'PY'
import html.parser, sys

class Links(html.parser.HTMLParser):
    # Links inside LibreOffice's footnote bodies are written "footnote<TAB>href".
    def __init__(self):
        super().__init__()
        self.divs = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "div":
            self.divs.append(attrs.get("id", "").startswith("sdfootnote"))
        if tag == "a" and "href" in attrs:
            print(("footnote\t" if any(self.divs) else "") + attrs["href"])

    def handle_endtag(self, tag):
        if tag == "div" and self.divs:
            self.divs.pop()

Links().feed(open(sys.argv[1], encoding="utf-8", errors="replace").read())
PY
done
