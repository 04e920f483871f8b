// libFuzzer target for the command-line splitter: no argument holds a NUL, and quoted
// arguments split back to themselves.
#include <cstdio>
#include <cstdlib>

#include "fuzz/CommandLineFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::CommandLineForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "command-line rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
