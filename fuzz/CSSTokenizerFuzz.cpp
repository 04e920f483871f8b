// libFuzzer target for the CSS tokenizer: any input must tokenize without reading out of
// bounds or standing still, and the readers of its tokens must cope with them.
#include <cstdio>
#include <cstdlib>

#include "fuzz/CSSTokenizerFuzzEntry.h"
#include "vyk/htmlcss/CSSModule.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeMarkup();
  vyk::InitializeCSS();
  // The registry's slots keep their pointers packed, where the leak checker does not
  // look: free it before the check at exit.
  std::atexit([] { vyk::FinalizeCSS(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::CSSTokenizeForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "CSS tokenizer invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
