// libFuzzer target of the library's own PDF exporter over recorded page streams
// (fuzz/PdfExportFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PdfExportFuzzEntry.h"
#include "vyk/htfonts/GlyphNames.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitPdfCharClasses();
  vyk::EnsureGlyphTables();
  std::atexit([] { vyk::FreeGlyphTables(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PdfExportForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
