#!/usr/bin/env bash
# Converts the same HTML files with two builds of the HTML-to-PDF program and lists the
# files whose PDFs differ, after qpdf has written both in a plain form with dates, file
# identifiers and font subset tags masked.
#   scripts/compare_outputs.sh <old program> <new program> [work folder] [more inputs...]
# Inputs: every HTML fixture under tests/data, the benchmark manuals Debian installs
# (those present) and any further files given. Exit code 1 when some output differs.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
old=$1 new=$2 work=${3:-/tmp/compare-outputs}
shift 3 2>/dev/null || shift $#
mkdir -p "$work"
inputs=()
while IFS= read -r f; do inputs+=("$f"); done < <(find "$root/tests/data" -name '*.html' | sort)
for f in /usr/share/doc/zlib1g-dev/examples/zlib_how.html /usr/share/doc/libxslt1-dev/html/internals.html \
         /usr/share/doc/nodejs/api/os.html /usr/share/doc/nettle-dev/nettle.html; do
  [[ -f $f ]] && inputs+=("$f")
done
inputs+=("$@")

plain() {  # pdf -> masked text on stdout
  qpdf --qdf --object-streams=disable --static-id "$1" - 2>/dev/null |
    LC_ALL=C sed -E -e 's/\/(CreationDate|ModDate) *\([^)]*\)/\/\1 (masked)/g' \
      -e 's/\/ID *\[ *<[0-9a-fA-F]*> *<[0-9a-fA-F]*> *\]/\/ID [masked]/g' \
      -e 's/\/([A-Z]{6})\+/\/SUBSET+/g' -e 's/<xmp:(Create|Modify|Metadata)Date>[^<]*/<xmp:\1Date>masked/g'
}

differ=0 same=0 failed_both=0
for f in "${inputs[@]}"; do
  key=$(echo "$f" | sed "s|$root/||; s|/|_|g")
  "$old" "$f" "$work/$key.old.pdf" >/dev/null 2>&1; a=$?
  "$new" "$f" "$work/$key.new.pdf" >/dev/null 2>&1; b=$?
  if [[ $a != 0 && $b != 0 ]]; then failed_both=$((failed_both + 1)); continue; fi
  if [[ $a != "$b" ]]; then echo "exit $a -> $b: $f"; differ=$((differ + 1)); continue; fi
  if cmp -s <(plain "$work/$key.old.pdf") <(plain "$work/$key.new.pdf"); then
    same=$((same + 1))
  else
    echo "differs: $f"
    differ=$((differ + 1))
  fi
done
echo "$same identical, $differ differ, $failed_both not converted by either"
[[ $differ == 0 ]]
