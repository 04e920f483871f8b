// libFuzzer target of the PDF reader's colour spaces and tint transforms (fuzz/PdfColorSpaceFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PdfColorSpaceFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PdfColorSpacesForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
