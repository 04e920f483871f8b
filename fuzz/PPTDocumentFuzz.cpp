// libFuzzer target of the PowerPoint 97-2003 reader: open any bytes as a presentation
// (fuzz/PPTDocumentFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PPTDocumentFuzzEntry.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htoffice/OfficeModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  // Preset geometries are read by the markup tokenizer, which loops without its tables.
  vyk::InitializeMarkup();
  vyk::InitializeOffice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PPTDocumentForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
