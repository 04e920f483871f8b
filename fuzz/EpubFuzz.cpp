// libFuzzer target of the Epub reader: the book as text and as HTML (fuzz/EbookFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/EbookFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::EpubForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
