// libFuzzer target for the metafile converter: any bytes, taken as EMF or WMF, convert
// to nothing or to one well-formed svg element of a size in proportion to the input.
#include <cstdio>
#include <cstdlib>

#include "fuzz/MetafileFuzzEntry.h"
#include "vyk/htoffice/metafile/MetafileGlyphs.h"
#include "vyk/htutils/HtUtilsModule.h"

// Glyph indices open installed fonts: fontconfig keeps its configuration to the end of
// the process, as it does in the tests (tests/support/TestMain.cpp).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeMetafiles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::MetafileForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
