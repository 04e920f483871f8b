// libFuzzer target of the DOCX property converters: one property container's XML through
// both routes (fuzz/DocxPropsFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/DocxPropsFuzzEntry.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  // The XML is read by the markup tokenizer, and named colours need its tables.
  vyk::InitializeMarkup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::DocxPropsForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
