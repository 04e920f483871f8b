#!/bin/bash
# Runs the DOCX label-font tests (the shared cache measured from eight threads among
# them) under ThreadSanitizer: the label measuring, the platform's text device and the
# tests built with -fsanitize=thread into build-tsan-partial/ (apart from the whole
# ThreadSanitizer build in build-tsan/), linked with the normal build's
# platform runtime (build it first with scripts/build.sh).
# Usage: scripts/tsan-docx-label-fonts.sh [-jN]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${1:--j3}"
out=build-tsan-partial/docx-label-fonts
mkdir -p "$out/obj"
libs=(fontconfig freetype2 harfbuzz icu-uc icu-i18n libzip zlib libcrypto)
flags=(-std=c++20 -O1 -g -fsanitize=thread -fno-omit-frame-pointer -I. $(pkg-config --cflags "${libs[@]}"))
sources=(vyk/htoffice/docx/DOCXLabelFonts.cpp platform/text/*.cpp vyk/htutils/*.cpp vyk/htdictionary.cpp
         tests/vyk/htoffice/docx/DOCXLabelFontsTest.cpp)
cat > "$out/TsanMain.cpp" <<'MAIN'
#include <gtest/gtest.h>

#include "vyk/htoffice/docx/DOCXLabelFonts.h"

// The office module's start-up and shut-down steps of the label fonts, alone.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  vyk::CreateDocxLabelFontLock();
  const int rc = RUN_ALL_TESTS();
  vyk::ClearDocxLabelFontCache();
  vyk::FreeDocxLabelFontLock();
  return rc;
}
MAIN
sources+=("$out/TsanMain.cpp")
source scripts/tsan-common.sh
tsan_build_and_run docx_label_fonts_tsan "${libs[@]}"
