// libFuzzer target for the style sheet parser: any text parses without fault, files its
// selectors in order, looks up soundly and writes back a text that reads to itself.
#include <cstdio>
#include <cstdlib>

#include "fuzz/CSSSheetFuzzEntry.h"
#include "vyk/htmlcss/CSSModule.h"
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
  const std::string fault = fuzz::CSSSheetForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "Style sheet invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
