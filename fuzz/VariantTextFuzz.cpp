// libFuzzer target for the Variant's text conversions: any text converts to each kind or
// fails with the Variant's error, and what converts reads back.
#include <cstdio>
#include <cstdlib>

#include "fuzz/VariantTextFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::VariantTextForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "variant text rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
