// libFuzzer target of the Word binary reader (fuzz/WordDocFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/WordDocFuzzEntry.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htoffice/OfficeModule.h"
#include "vyk/htutils/HtUtilsModule.h"

// Line heights and fonts read installed fonts: fontconfig keeps its configuration to the
// end of the process, which is not a leak of the reader's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  // The markup module's tables, as the start-up list fills them before any reader runs.
  vyk::InitializeMarkup();
  // Loads outside text mode need an image converter, as the start-up list registers.
  vyk::InitializeImageConverter();
  // The office module's locks, the preset-shape library's among them: a shape drawn from
  // a preset geometry (ob_is.doc) otherwise met an unstarted library and aborted.
  vyk::InitializeOffice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::WordDocForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
