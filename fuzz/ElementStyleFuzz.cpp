// libFuzzer target for the element style pass: any document gets sound element styles,
// generated boxes and quirks mode, and styling it again changes nothing.
#include <cstdio>
#include <cstdlib>

#include "fuzz/ElementStyleFuzzEntry.h"
#include "vyk/htmlcss/CSSModule.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeMarkup();
  vyk::InitializeCSS();
  vyk::InitializeHtmlDraw();
  std::atexit([] {
    vyk::FinalizeHtmlDraw();
    vyk::FinalizeCSS();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::ElementStyleForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "Element style invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
