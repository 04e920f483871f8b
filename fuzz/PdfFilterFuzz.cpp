// libFuzzer target of the PDF stream filters: a chain, decode parameters and data chosen by the input's bytes (fuzz/PdfFilterFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PdfFilterFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PdfFiltersForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
