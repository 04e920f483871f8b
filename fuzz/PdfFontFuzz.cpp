// libFuzzer target of the PDF reader's fonts and CMaps (fuzz/PdfFontFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PdfFontFuzzEntry.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"

// The glyph tables the documents load and the operator table the shown text builds are
// freed at the end, so that the leak checks count none of them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit([] {
    vyk::FreePdfCommands();
    vyk::FreeGlyphTables();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PdfFontsForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
