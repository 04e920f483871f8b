// libFuzzer target of the presentation reader: open any bytes as a presentation (fuzz/PPTXDocumentFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PPTXDocumentFuzzEntry.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htoffice/OfficeModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  // The parts are read by the markup tokenizer, which loops without its tables; the
  // office module makes the preset shapes' lock and the line-end model.
  vyk::InitializeMarkup();
  vyk::InitializeOffice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PPTXDocumentForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
