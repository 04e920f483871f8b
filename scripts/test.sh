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
ctest --output-on-failure -j "$(nproc)" --timeout 300
