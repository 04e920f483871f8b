#!/usr/bin/env bash
# Writes the encrypted-file fixtures of tests/data/pdf/encrypted: the first page of
# an installed manual (shared-mime-info's) as plain.pdf, and that file
# encrypted by qpdf with each method of the standard security handler: RC4 of 40 and
# 128 bits, AES-128 and AES-256 (revision 6, and revision 5 once), each with the user
# password "user" and with the owner password "owner" alone (an empty user password,
# and object streams written, so that their decryption is covered too). One AES-256
# file has the non-ASCII user password "Üser" (UTF-8). The tests read each with the
# passwords and compare its text with plain.pdf's. Rerun after changing it; the outputs
# are committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../tests/data/pdf/encrypted"
manual=/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf
mkdir -p "$out"
# Fixed IDs and no dates, so that a rerun gives the same files.
qpdf --static-id --deterministic-id --empty --pages "$manual" 1 -- "$out/plain.pdf" 2>/dev/null ||
  qpdf --static-id --empty --pages "$manual" 1 -- "$out/plain.pdf"
# encrypt NAME USER-PASSWORD BITS [OBJECT-STREAMS [ENCRYPTION OPTIONS...]]
encrypt() {
  local name=$1 user=$2 bits=$3 streams=${4:-preserve}
  shift 3
  [ $# -gt 0 ] && shift
  qpdf --static-id --static-aes-iv --allow-weak-crypto --object-streams="$streams" --encrypt "$user" owner "$bits" "$@" -- \
    "$out/plain.pdf" "$out/$name.pdf"
}
encrypt rc4-40-user user 40
encrypt rc4-40-owner "" 40 generate
encrypt rc4-128-user user 128 preserve --use-aes=n
encrypt rc4-128-owner "" 128 generate --use-aes=n
encrypt aes-128-user user 128 preserve --use-aes=y
encrypt aes-128-owner "" 128 generate --use-aes=y
encrypt aes-256-user user 256
encrypt aes-256-owner "" 256 generate
encrypt aes-256-r5-user user 256 preserve --force-R5
encrypt aes-256-utf8-user "Üser" 256
for f in "$out"/*.pdf; do qpdf --check --password=owner "$f" >/dev/null; done
