// libFuzzer target of the Outlook message reader: compound-file bytes in, the page, its styles and text out (fuzz/MessageFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/MessageFuzzEntry.h"
#include "vyk/htoffice/OfficeModule.h"

// The readers of attachments are registered once, as the start-up list would.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::RegisterOfficeConverters();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::MessageForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
