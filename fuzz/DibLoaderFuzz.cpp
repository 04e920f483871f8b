// libFuzzer target for the pixel buffer's DIB reader: any input loads within the
// buffer's limits or is refused with the reader's own error, and what loads keeps the
// buffer's layout through cropping, resizing and conversion.
#include <cstdio>
#include <cstdlib>

#include "fuzz/DibFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::DibLoaderForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
