// libFuzzer target of the Outlook message reader: compound-file bytes in, the page, its styles and text out (fuzz/MessageFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/MessageFuzzEntry.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htoffice/OfficeModule.h"
#include "vyk/htutils/HtUtilsModule.h"

// The readers of attachments are registered once, as the start-up list would.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  // Bodies and attachments are read by the markup tokenizer, which loops without its tables.
  vyk::InitializeMarkup();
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
