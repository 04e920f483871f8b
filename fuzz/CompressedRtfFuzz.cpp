// libFuzzer target of the compressed-RTF decoder of Outlook message bodies (fuzz/MessageFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/MessageFuzzEntry.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::CompressedRtfForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
