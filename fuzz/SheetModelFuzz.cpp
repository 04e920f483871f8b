// libFuzzer target of the sheet model: any stream of operations keeps the grid's bounds, makes no more rows and cells than it names, and writes well-formed HTML and text (fuzz/SheetModelFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/SheetModelFuzzEntry.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

// Sheets measure their run-on and filled texts in installed fonts: fontconfig keeps its
// configuration to the end of the process, as it does in the tests.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeMarkup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::SheetModelForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
