// libFuzzer target for the selector reader: every selector read keeps its invariants,
// its text form reads back to it, and matching it against a small tree is sound.
#include <cstdio>
#include <cstdlib>

#include "fuzz/CSSSelectorFuzzEntry.h"
#include "vyk/htmlcss/CSSModule.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeMarkup();
  vyk::InitializeCSS();
  std::atexit([] { vyk::FinalizeCSS(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::CSSSelectorsForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "Selector invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
