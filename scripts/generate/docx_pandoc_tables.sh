#!/usr/bin/env bash
# Writes the table counts of pandoc's HTML of every corpus package whose main part holds
# a table (../shared/corpus/docx) to tests/data/office/docx/pandoc-tables.txt, one line a
# package: the name, then the tables, rows, cells and the grid cells the cells cover
# (each cell's colspan times its rowspan), all of the whole document. A package pandoc
# refuses is left out. pandoc comes from Debian (scripts/setup.sh); the counts are
# committed, so the tests need no peer. Rerun, don't edit.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
corpus="$here/../../../shared/corpus/docx"
out="$here/../../tests/data/office/docx/pandoc-tables.txt"
{
  echo "# name tables rows cells grid-cells (pandoc $(pandoc --version | head -1 | cut -d' ' -f2))"
  for file in "$corpus"/*.docx; do
    unzip -p "$file" word/document.xml 2> /dev/null | grep -q -E '<w:tbl[ >]' || continue
    html="$(timeout 60 pandoc -f docx -t html "$file" 2> /dev/null)" || continue
    printf '%s %s\n' "$(basename "$file" .docx)" "$(printf '%s' "$html" | /usr/bin/python3 -c '
import html.parser, sys
class Count(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.n = {"table": 0, "tr": 0, "cell": 0, "grid": 0}
    def handle_starttag(self, tag, attrs):
        if tag in ("table", "tr"):
            self.n[tag] += 1
        elif tag in ("td", "th"):
            a = dict(attrs)
            span = lambda k: int(a.get(k) or 1) if (a.get(k) or "1").isdigit() else 1
            self.n["cell"] += 1
            self.n["grid"] += span("colspan") * span("rowspan")
c = Count()
c.feed(sys.stdin.read())
print(c.n["table"], c.n["tr"], c.n["cell"], c.n["grid"])
')"
  done
} > "$out"
