// libFuzzer target for the shape geometry engine: any custom or preset geometry, with
// any document adjust values, is refused as damaged or renders to one well-formed svg
// element of a size in proportion to the input.
#include <cstdio>
#include <cstdlib>

#include "fuzz/ShapeGeometryFuzzEntry.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  // The adjust lists are read by the markup tokenizer, which loops without its tables.
  vyk::InitializeMarkup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::ShapeGeometryForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
