// libFuzzer target of the PDF reader's whole document: structure, page tree, outline and each page's HTML (fuzz/PdfDocumentFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PdfDocumentFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PdfDocumentForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
