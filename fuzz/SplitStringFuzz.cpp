// libFuzzer target for text splitting: any UTF-16 text splits into runs that cover it.
#include <cstdio>
#include <cstdlib>

#include "fuzz/CanvasTextFuzzEntry.h"
#include "vyk/htcanvas/CanvasModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeCanvas();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::SplitStringForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
