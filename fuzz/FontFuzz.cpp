// libFuzzer target for the font reader (sfnt, collections, WOFF): any input loads or is
// refused with the font error, and a loaded font is written and read back.
#include <cstdio>
#include <cstdlib>

#include "fuzz/FontFuzzEntry.h"
#include "vyk/htutils/HtZip.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtZip();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::FontForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "font invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
