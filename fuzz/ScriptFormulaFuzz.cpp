// libFuzzer target for document formulas: any text compiles under the document profile
// into a list of what the profile allows, or is refused with a positioned message, and
// evaluates with a few cell values without leaving the run stack raised.
#include <cstdio>
#include <cstdlib>

#include "fuzz/ScriptFormulaFuzzEntry.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeHtScriptParse();
  std::atexit([] { vyk::FinalizeHtScriptParse(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::ScriptFormulaForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "document formula rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
