#!/usr/bin/env bash
# Installs what is missing, builds what running needs (the program and the engine it
# loads beside it), and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" tessivo
exec "${TESSIVO_BUILD_DIR:-$root/build}/bin/tessivo" "$@"
