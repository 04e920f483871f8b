// libFuzzer target of the PDF reader's output maps (fuzz/PdfOutputMapFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PdfOutputMapFuzzEntry.h"
#include "vyk/htfonts/GlyphNames.h"

// The glyph tables the documents load are freed at the end, so that the leak checks
// count none of them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit([] { vyk::FreeGlyphTables(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PdfOutputMapForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
