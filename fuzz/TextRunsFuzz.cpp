// libFuzzer target for the text elements' box pass: any text under any white-space and
// text-transform value becomes sound line blocks in one sound chain.
#include <cstdio>
#include <cstdlib>

#include "fuzz/TextRunsFuzzEntry.h"
#include "vyk/htcanvas/CanvasModule.h"
#include "vyk/htmlcss/CSSModule.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeCanvas();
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
  const std::string fault = fuzz::TextRunsForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "Text runs invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
