// libFuzzer target for the token helpers and the text-to-value conversions: any text
// and delimiter set must keep the token rules, and the store's own forms read back.
#include <cstdio>
#include <cstdlib>

#include "fuzz/TokensFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::TokensForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "token rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
