#!/usr/bin/env bash
# Runs the conversion program of bench/ (build it first) under strace over the files
# given, to each destination kind of ACCESS_CHECK_TO (default "pdf html"), and prints each
# file the conversion opened outside its source, its destination (and the destination's
# temporary names), the fonts and fontconfig, /usr/share, the program's own libraries and
# temporary folder and the system's, and every connection it made. Exits 1 when it
# printed any. strace is installed for the run when missing. The per-format scripts
# (sheet_file_access_check.sh, word_file_access_check.sh) name the corpus folders.
#
# Usage: scripts/generate/file_access_check.sh FILE...
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
convert="$root/build/bench/bench_HtmlToPdf"
source "$root/scripts/generate/yardsticks.sh"
missing=()
command -v strace > /dev/null || missing+=(strace)
yardstick_install "${missing[@]}"
read -r -a kinds <<< "${ACCESS_CHECK_TO:-pdf html}"
allowed='^(/lib/|/lib64/|/usr/lib/|/usr/share/|/usr/local/share/fonts|/etc/fonts|/var/cache/fontconfig|'
allowed+="$HOME/.cache/fontconfig|$HOME/.fontconfig|/proc/|/sys/|/dev/|/etc/ld\.so|/etc/localtime|/tmp/tessivo-|"
allowed+='\.\./conf\.avail/|/tmp/?$)'
found=0
runs=0
for f in "$@"; do
  for kind in "${kinds[@]}"; do
    dst="$work/out.$kind"
    runs=$((runs + 1))
    timeout 300 strace -f -qq -s 4096 -e trace=%file,connect -o "$work/trace" "$convert" "$f" "$dst" > /dev/null 2>&1 || true
    others="$(grep -v ENOENT "$work/trace" | grep -oE '"[^"]*"' | tr -d '"' | grep -E '^[/.]' |
      grep -vxF -e "$f" -e "$dst" -e "$convert" -e "$work" -e "$work/" | grep -vE "^$work/\.tessivo-" |
      grep -vE "$allowed" | sort -u || true)"
    connections="$(grep -E '(^|\s)connect\(' "$work/trace" || true)"
    if [[ -n "$others$connections" ]]; then
      found=1
      printf '%s\n%s%s\n' "$f -> .$kind:" "$others" "${connections:+$'\n'$connections}"
    fi
    rm -f "$dst"
  done
done
((found == 0)) && echo "$# files, $runs conversions: nothing opened outside what the conversion was given, no connection"
exit "$found"
