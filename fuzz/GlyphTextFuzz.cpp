// libFuzzer target for the PDF writer's glyph logical text.
#include <cstdio>
#include <cstdlib>

#include "fuzz/GlyphTextFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::GlyphTextForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
