// libFuzzer target for whole scripts: any text parses, compiles and runs within its
// step budget, or fails with the engine's or the platform's error.
#include <cstdio>
#include <cstdlib>

#include "fuzz/ScriptProgramFuzzEntry.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeHtScriptParse();
  // The global parser is made on first use; it goes before the leak check at exit.
  std::atexit([] { vyk::FinalizeHtScriptParse(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::ScriptProgramForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "script program rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
