// libFuzzer target for the font reader (sfnt, collections, WOFF): any input loads or is
// refused with the font error, and a loaded font is written and read back.
#include <cstdio>
#include <cstdlib>

#include "fuzz/FontFuzzEntry.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htutils/HtZip.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtZip();
  // The glyph-name tables load on first use; free them at exit as the font module's
  // finalisation does in the program, so the leak check sees no false leak.
  std::atexit([] { vyk::FreeGlyphTables(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::FontForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "font invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
