// libFuzzer target for mixed-direction lines: any mix of directions, dir elements,
// isolates, overrides, marks, brackets and boxes resolves, reorders and places soundly.
#include <cstdio>
#include <cstdlib>

#include "fuzz/BidiLineFuzzEntry.h"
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
  const std::string fault = fuzz::BidiLineForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "Bidi line invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
