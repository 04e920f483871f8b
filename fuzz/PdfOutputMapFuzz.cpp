// libFuzzer target of the PDF reader's output maps (fuzz/PdfOutputMapFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PdfOutputMapFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PdfOutputMapForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
