// libFuzzer target for the cascade: any document with any author style, styled by the
// document, gets a sound computed style on every element, and styling it again gives the
// same stores.
#include <cstdio>
#include <cstdlib>

#include "fuzz/CSSCascadeFuzzEntry.h"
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
  const std::string fault = fuzz::CSSCascadeForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "Cascade invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
