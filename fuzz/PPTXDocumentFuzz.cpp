// libFuzzer target of the presentation reader: open any bytes as a presentation (fuzz/PPTXDocumentFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PPTXDocumentFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PPTXDocumentForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
