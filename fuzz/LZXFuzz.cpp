// libFuzzer target of the LZX decoder: the window and frames from the first bytes, the frames' inputs behind them (fuzz/CHMFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/CHMFuzzEntry.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  // Topics and tables of contents are read by the markup tokenizer, which loops without its tables.
  vyk::InitializeMarkup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::LZXForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
