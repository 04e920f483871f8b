// libFuzzer target for the built-in routines that read script text: each gives a value
// in its range or the platform's conversion error.
#include <cstdio>
#include <cstdlib>

#include "fuzz/ScriptTextReadersFuzzEntry.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::ScriptTextReadersForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "script text reader rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
