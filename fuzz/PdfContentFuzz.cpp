// libFuzzer target of the PDF content processor over one page (fuzz/PdfContentFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PdfContentFuzzEntry.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"

// The process-wide tables the document and the processor read are loaded before the first input and freed
// at the end (the operator table is built by the first input), so that the leak checks count none of them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitPdfCharClasses();
  vyk::EnsureGlyphTables();
  std::atexit([] {
    vyk::FreePdfCommands();
    vyk::FreeGlyphTables();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PdfContentForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
