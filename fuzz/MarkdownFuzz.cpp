// libFuzzer target of the Markdown parser: any text renders, twice the same, under its
// ceiling, with its elements closed (fuzz/MarkdownFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/MarkdownFuzzEntry.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeMarkup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::MarkdownForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
