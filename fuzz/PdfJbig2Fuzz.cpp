// libFuzzer target of the PDF reader's JBIG2 decoder: segments, with or without globals, from the input's bytes (fuzz/PdfJbig2FuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PdfJbig2FuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PdfJbig2ForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
