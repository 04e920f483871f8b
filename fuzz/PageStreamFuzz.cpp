// libFuzzer target for the recorded page stream's reader: any bytes read into records
// or raise the reader's own error, and what was read writes out, reads back and
// writes out the same bytes again.
#include <cstdio>
#include <cstdlib>

#include "fuzz/PageStreamFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PageStreamForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
