#!/usr/bin/env bash
# The script engine's whole-process benchmark beside Lua 5.4 (bench/vyk/ScriptPeerBench.cpp).
# Installs its peer, the lua5.4 interpreter, when missing: only this benchmark runs it,
# so it is not in setup.sh. Then builds the benchmark and the script runner and runs it;
# arguments go to the benchmark (--benchmark_filter=..., --benchmark_repetitions=...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if ! command -v lua5.4 > /dev/null; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  install=(env DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y
           --no-install-recommends lua5.4)
  "${install[@]}" || { $sudo apt-get -o DPkg::Lock::Timeout=600 update && "${install[@]}"; }
fi
"$root/scripts/build.sh" bench_ScriptPeerBench bench_RunScript
exec "${TESSIVO_BUILD_DIR:-$root/build}/bench/bench_ScriptPeerBench" "$@"
