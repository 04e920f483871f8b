// libFuzzer target for the HTML tree builder and writers: a tree parsed from any input keeps its depth limit and sibling chains, its written form parses again, and the input read as inner HTML in every reading mode keeps its element in place.
#include <cstdio>
#include <cstdlib>

#include "fuzz/MarkupFuzzEntry.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeMarkup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::HtmlTreeForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
