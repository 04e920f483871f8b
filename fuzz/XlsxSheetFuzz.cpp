// libFuzzer target of the XLSX workbook reader (fuzz/XlsxFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/XlsxFuzzEntry.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

// Sheets measure their run-on and filled texts in installed fonts: fontconfig keeps its
// configuration to the end of the process, as it does in the tests.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  // The parts are read by the markup tokenizer, which loops without its tables.
  vyk::InitializeMarkup();
  // Loads outside text mode need an image converter, as the start-up list registers.
  vyk::InitializeImageConverter();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::XlsxSheetForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
