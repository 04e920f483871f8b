#!/usr/bin/env bash
# Writes the seed inputs of the PDF writer's EMF replay fuzz corpus (tests/data/fuzz/
# emfreplay): every enhanced metafile of the metafile converter's corpus, without the
# option byte that corpus puts first. Inputs the fuzzer grew (grown-*) and found faults
# with (found-*) are added beside them. Rerun after changing it; the outputs are committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
in="$root/tests/data/fuzz/metafile"
out="$root/tests/data/fuzz/emfreplay"
mkdir -p "$out"
for f in "$in"/*; do
  # An EMF header record starts with type 1 after the option byte.
  if [ "$(head -c 5 "$f" | tail -c 4 | od -An -tx1 | tr -d ' \n')" = "01000000" ]; then
    tail -c +2 "$f" > "$out/$(basename "$f")"
  fi
done
: > "$out/empty"
# Text records with hostile counts, offsets and advances.
python3 "$root/scripts/generate/emf_text_corpus.py"
