// libFuzzer target for the SVG path-data reader: any text reads into well-formed
// records whose path text reads again, and the path can be measured, hit-tested,
// flattened and transformed within its limits.
#include <cstdio>
#include <cstdlib>

#include "fuzz/PathDataFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PathDataForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
