#!/usr/bin/env bash
# Runs the conversion program of bench/ (build it first) under strace over every .xls,
# .xlsx, .xlsb and .sxc file of the corpus and the SXC fixtures, or the files given, to
# PDF, and prints each file the conversion opened outside its source, its destination
# (and the destination's temporary names), the fonts and fontconfig, the program's own
# libraries and temporary folder and the system's, and every connection it made.
# Exits 1 when it printed any. strace is installed for the run when missing.
#
# Usage: scripts/generate/sheet_file_access_check.sh [FILE...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
corpus="${TESSIVO_CORPUS:-$root/../shared/corpus}"
convert="$root/build/bench/bench_HtmlToPdf"
source "$root/scripts/generate/yardsticks.sh"
missing=()
command -v strace > /dev/null || missing+=(strace)
yardstick_install "${missing[@]}"
files=("$@")
if ((${#files[@]} == 0)); then
  shopt -s nullglob
  files=("$corpus"/xls/* "$corpus"/xlsx/* "$corpus"/xlsb/* "$corpus"/sxc/* "$root"/tests/data/office/sxc/*)
fi
allowed='^(/lib/|/lib64/|/usr/lib/|/usr/share/fonts|/usr/local/share/fonts|/usr/share/fontconfig|/etc/fonts|/var/cache/fontconfig|'
allowed+="$HOME/.cache/fontconfig|$HOME/.fontconfig|/proc/|/sys/|/dev/|/etc/ld\.so|/etc/localtime|/usr/share/zoneinfo|/tmp/tessivo-|"
allowed+='\.\./conf\.avail/|/tmp/?$)'
found=0
for f in "${files[@]}"; do
  dst="$work/out.pdf"
  timeout 300 strace -f -qq -s 4096 -e trace=%file,connect -o "$work/trace" "$convert" "$f" "$dst" > /dev/null 2>&1 || true
  others="$(grep -v ENOENT "$work/trace" | grep -oE '"[^"]*"' | tr -d '"' | grep -E '^[/.]' |
    grep -vxF -e "$f" -e "$dst" -e "$convert" -e "$work" -e "$work/" | grep -vE "^$work/\.tessivo-" |
    grep -vE "$allowed" | sort -u || true)"
  connections="$(grep -E '(^|\s)connect\(' "$work/trace" || true)"
  if [[ -n "$others$connections" ]]; then
    found=1
    printf '%s\n%s%s\n' "$f:" "$others" "${connections:+$'\n'$connections}"
  fi
done
((found == 0)) && echo "${#files[@]} files: nothing opened outside what the conversion was given, no connection"
exit "$found"
