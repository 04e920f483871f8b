#!/usr/bin/env bash
# Writes the OOXML package fixtures of tests/data/office/ooxml (ooxml_fixtures.py and
# ooxml_libreoffice.py say which) and the seeds of the package fuzz corpora
# (ooxml_fuzz_corpus.py). python-docx writes the documents; the encrypted copies are
# written as [MS-OFFCRYPTO] describes and, for standard encryption, saved by LibreOffice
# headless too; msoffcrypto-tool checks each. Rerun after changing a script; the outputs
# are committed.
#
# LibreOffice Writer is installed here when missing (only these fixtures need it) and
# removed again at the end: its OpenSymbol font changes what fontconfig falls back to,
# and with it the pictures the drawing tests compare with their references.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
need=()
for p in python3-docx python3-cryptography python3-msoffcrypto-tool python3-uno; do
  dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -q '^installed$' || need+=("$p")
done
installed_here=0
remove_libreoffice() {
  if ((installed_here)); then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y 'libreoffice*' python3-uno fonts-opensymbol > /dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get autoremove -y > /dev/null
  fi
}
trap remove_libreoffice EXIT
if ! command -v soffice > /dev/null; then
  installed_here=1
  need+=(libreoffice-writer-nogui)
fi
if ((${#need[@]})); then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${need[@]}"
fi
# Debian's Python, where those modules live.
/usr/bin/python3 "$here/ooxml_fixtures.py"
/usr/bin/python3 "$here/ooxml_libreoffice.py"
/usr/bin/python3 "$here/ooxml_fuzz_corpus.py"
