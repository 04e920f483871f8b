// libFuzzer target for the table model: any markup inside a table builds a bounded,
// consistent grid of rows, cells and spans.
#include <cstdio>
#include <cstdlib>

#include "fuzz/TableGridFuzzEntry.h"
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
  const std::string fault = fuzz::TableGridForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "Table grid invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
