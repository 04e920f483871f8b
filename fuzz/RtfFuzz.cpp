// libFuzzer target of the RTF reader core (fuzz/RtfFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/RtfFuzzEntry.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

// Line heights read the metrics of installed fonts: fontconfig keeps its configuration to
// the end of the process, which is not a leak of the reader's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  // The HTML parser of the embedded-HTML filter reads the markup module's tables.
  vyk::InitializeMarkup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::RtfForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
