// libFuzzer target of the XLSX workbook reader (fuzz/XlsxFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/XlsxFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::XlsxForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
