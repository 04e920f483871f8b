#!/usr/bin/env bash
# Writes the OOXML package fixtures of tests/data/office/ooxml (ooxml_fixtures.py says
# which) and the seeds of the package fuzz corpora (ooxml_fuzz_corpus.py). python-docx
# writes the documents; the encrypted copies are checked with msoffcrypto-tool. Rerun
# after changing either script; the outputs are committed.
#
# Deliberately no LibreOffice copy: LibreOffice 7.4 saves no password-protected OOXML
# when driven headless (a Password is ignored by its OOXML filters, and EncryptionData
# with an OOXPassword fails the store), so the encrypted copies are written here, as
# [MS-OFFCRYPTO] describes, and checked by an outside decryption.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
need=()
for p in python3-docx python3-cryptography python3-msoffcrypto-tool; do
  dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -q '^installed$' || need+=("$p")
done
if ((${#need[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${need[@]}"
fi
# Debian's Python, where those modules live.
/usr/bin/python3 "$here/ooxml_fixtures.py"
/usr/bin/python3 "$here/ooxml_fuzz_corpus.py"
