// libFuzzer target for the HTTP client's responses: any content type gives a trimmed,
// lower-case charset of its own text, and any body decodes by it without raising, the
// ANSI code page keeping every byte.
#include <cstdio>
#include <cstdlib>

#include "fuzz/InetResponseFuzzEntry.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::InetResponseForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "response reading rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
