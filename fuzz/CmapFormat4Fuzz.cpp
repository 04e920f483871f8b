// libFuzzer target for the PDF writer's reader of format 4 character maps.
#include <cstdio>
#include <cstdlib>

#include "fuzz/CmapFormat4FuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::CmapFormat4ForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
