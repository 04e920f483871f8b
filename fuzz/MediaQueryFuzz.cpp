// libFuzzer target for the media query parser (and the @supports condition reader):
// any prelude parses without fault and evaluates consistently.
#include <cstdio>
#include <cstdlib>

#include "fuzz/MediaQueryFuzzEntry.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeMarkup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::MediaQueryForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "Media query invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
