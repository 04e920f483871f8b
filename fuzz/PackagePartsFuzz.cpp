// libFuzzer target of package parts: load every entry of any zip as a tree with standard prefixes (fuzz/PackagePartsFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PackagePartsFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PackagePartsForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
