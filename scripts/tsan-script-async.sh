#!/bin/bash
# Runs the script engine's asynchronous-call tests under ThreadSanitizer: the engine's
# sources (as the script fuzz targets take them) and the tests built with
# -fsanitize=thread into build-tsan-partial/ (apart from the whole ThreadSanitizer build
# in build-tsan/), linked with the normal build's platform runtime (build it first with
# scripts/build.sh). Usage: scripts/tsan-script-async.sh [-jN]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${1:--j3}"
out=build-tsan-partial/script-async
mkdir -p "$out/obj"
flags=(-std=c++20 -O1 -g -fsanitize=thread -fno-omit-frame-pointer -I. $(pkg-config --cflags libffi))
sources=(vyk/htscriptparse/*.cpp vyk/htutils/*.cpp vyk/htdictionary.cpp vyk/htxml/*.cpp vyk/htmlpars/*.cpp
         vyk/htmlani/MainThreadQueue.cpp tests/vyk/htscriptparse/ScriptAsyncTest.cpp)
cat > "$out/TsanMain.cpp" <<'MAIN'
#include <gtest/gtest.h>

#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htutils/HtUtilsModule.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  vyk::InitializeHtUtils();
  vyk::InitializeHtScriptParse();
  const int rc = RUN_ALL_TESTS();
  vyk::FinalizeHtScriptParse();
  return rc;
}
MAIN
sources+=("$out/TsanMain.cpp")
source scripts/tsan-common.sh
tsan_build_and_run script_async_tsan icu-uc icu-i18n libffi libzip zlib libcrypto
