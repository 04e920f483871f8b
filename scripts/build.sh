#!/usr/bin/env bash
# Configures and builds the project. Usage: scripts/build.sh [--sanitize|--tsan] [ninja targets...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build_dir="$root/build"
extra=()
if [[ "${1:-}" == "--sanitize" ]]; then
  shift
  build_dir="$root/build-sanitize"
  extra+=(-DTESSIVO_SANITIZE=ON)
elif [[ "${1:-}" == "--tsan" ]]; then
  shift
  build_dir="$root/build-tsan"
  extra+=(-DTESSIVO_TSAN=ON)
fi
build_dir="${TESSIVO_BUILD_DIR:-$build_dir}"

# One cache for every clone: paths are made relative to the source folder, so a fresh
# clone in another folder hits the same entries.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

if [[ ! -f "$build_dir/build.ninja" ]]; then
  cmake -S "$root" -B "$build_dir" -G Ninja "${extra[@]}"
fi
# Ninja straight away (it re-runs CMake itself when a list changed): a build with
# nothing to do then costs one process, which every start of run.sh pays.
exec ninja -C "$build_dir" "$@"
