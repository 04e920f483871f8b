// libFuzzer target of the VML element classes: one VML element's attributes and children in a
// fixed one-shape document (fuzz/DocxVmlFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/DocxVmlFuzzEntry.h"
#include "vyk/htmlcss/CSSModule.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  // The XML is read by the markup tokenizer, and named colours need its tables; the
  // style text is read by the CSS parser.
  vyk::InitializeMarkup();
  vyk::InitializeCSS();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::DocxVmlForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
