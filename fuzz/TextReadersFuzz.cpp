// libFuzzer target of the text and CSV readers: any bytes convert, the same in small
// pieces as in one (fuzz/TextReadersFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/TextReadersFuzzEntry.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeMarkup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::TextReadersForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
