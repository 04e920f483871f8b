#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz. Usage: scripts/fuzz.sh [ninja options] [targets...]
# (every target when none is named). Run one over its corpus, for example:
#   build-fuzz/bin/HtmlTreeFuzz tests/data/fuzz/html -max_total_time=600
# The normal build compiles every target with its own compiler as a replay program
# (<Target>Replay) that the test run gives its corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="${TESSIVO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
if [[ ! -f "$build_dir/build.ninja" ]]; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DTESSIVO_BUILD_TESTS=OFF -DTESSIVO_BUILD_BENCH=OFF
fi
options=(-j3)
while [[ "${1:-}" == -* ]]; do
  options+=("$1")
  [[ "$1" == -k ]] && { shift; options+=("$1"); }
  shift
done
targets=("$@")
if [[ ${#targets[@]} == 0 ]]; then
  mapfile -t targets < <(sed -n 's/^fuzz_replay(\([A-Za-z0-9]*\) .*/\1/p' "$root/fuzz/CMakeLists.txt")
fi
exec ninja -C "$build_dir" "${options[@]}" "${targets[@]}"
