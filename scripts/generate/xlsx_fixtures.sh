#!/usr/bin/env bash
# Writes the XLSX workbook fixtures of tests/data/office/xlsx with openpyxl, and the
# hand-written ones of the reader's mends (one XLSB among them)
# (xlsx_fixtures.py says which). python3-openpyxl is installed here when missing; the
# outputs are committed, so the tests need none of it. Rerun after changing the script.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
if ! dpkg-query -W -f='${db:Status-Status}' python3-openpyxl 2>/dev/null | grep -q '^installed$'; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends python3-openpyxl
fi
/usr/bin/python3 "$here/xlsx_fixtures.py" "$here/../../tests/data/office/xlsx"
# The hand-written packages of the reader's mends (openpyxl not needed for these).
/usr/bin/python3 "$here/xlsx_fixtures.py" "$here/../../tests/data/office/xlsx" --reader-mends
