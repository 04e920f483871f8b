#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Usage: scripts/test.sh [--sanitize|--tsan]
# --sanitize: AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize;
# --tsan: ThreadSanitizer in build-tsan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build_dir="$root/build"
[[ "${1:-}" == "--sanitize" ]] && build_dir="$root/build-sanitize"
[[ "${1:-}" == "--tsan" ]] && build_dir="$root/build-tsan"
build_dir="${TESSIVO_BUILD_DIR:-$build_dir}"

"$root/scripts/build.sh" "$@"
export QT_QPA_PLATFORM=offscreen
cd "$build_dir"
jobs=$(nproc)
# A sanitized test program holds far more memory (ThreadSanitizer's shadow and history,
# AddressSanitizer's quarantine): as many at once as the memory holds, not one a core.
# Both hold up to 3 GB in their larger shards.
if [[ "${1:-}" == "--sanitize" || "${1:-}" == "--tsan" ]]; then
  fit=$(awk '/^MemAvailable:/ {print int($2 / (3 * 1024 * 1024))}' /proc/meminfo)
  ((fit < jobs)) && jobs=$fit
  ((jobs < 1)) && jobs=1
fi
run=()
# ThreadSanitizer needs the program where its memory map expects it, which address
# randomisation of more than 28 bits (newer kernels' default) breaks.
[[ "${1:-}" == "--tsan" ]] && run=(setarch "$(uname -m)" -R)
"${run[@]}" ctest --output-on-failure -j "$jobs" --timeout 300
