// libFuzzer target of the format qualifier: any bytes, compound files and zip packages among them (fuzz/FormatQualifierFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/FormatQualifierFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::FormatQualifierForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
