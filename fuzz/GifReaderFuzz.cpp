// libFuzzer target for the GIF reader: any input loads, draws and composes within the
// codec's limits, and what it writes back loads to the same frames.
#include <cstdio>
#include <cstdlib>

#include "fuzz/GifFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::GifReaderForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
