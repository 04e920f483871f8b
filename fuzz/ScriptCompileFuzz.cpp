// libFuzzer target for the script tokenizer and the expression compiler: any text cuts
// into tokens inside the text and compiles, strictly or tolerantly, into lists within
// their limits, or fails with the engine's positioned error.
#include <cstdio>
#include <cstdlib>

#include "fuzz/ScriptCompileFuzzEntry.h"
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
  const std::string fault = fuzz::ScriptCompileForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "script compiler rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
