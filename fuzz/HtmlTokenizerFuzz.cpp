// libFuzzer target for the HTML tokenizer: any input must tokenize without reading out
// of bounds, looping or breaking the cursor invariants.
#include <cstdio>
#include <cstdlib>

#include "fuzz/TokenizerFuzzEntry.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeMarkup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::TokenizeForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "tokenizer invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
