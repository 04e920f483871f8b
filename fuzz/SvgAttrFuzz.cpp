// libFuzzer target for the SVG attribute readers: any text reads as a length, a user
// length, a number list, a transform list, an aspect ratio, a url reference and a dash
// list within their ranges, without raising.
#include <cstdio>
#include <cstdlib>

#include "fuzz/SvgAttrFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::SvgAttrForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
