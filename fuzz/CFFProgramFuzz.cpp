// libFuzzer target for the CFF program reader: any input loads or is refused with the
// toolkit's error, and a loaded program becomes a TrueType font that loads again.
#include <cstdio>
#include <cstdlib>

#include "fuzz/FontProgramFuzzEntry.h"
#include "vyk/htfonts/GlyphNames.h"

// The glyph-name tables load on first use; free them at exit as the font module's
// finalisation does in the program, so the leak check sees no false leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit([] { vyk::FreeGlyphTables(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::CFFForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "font program invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
