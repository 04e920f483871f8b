// libFuzzer target of the compound-file container: open any bytes and read every stream (fuzz/CompoundFileFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/CompoundFileFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::CompoundFileForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
