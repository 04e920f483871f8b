// libFuzzer target of the PDF tokenizer and object reader: any bytes tokenized to their end and read as objects (fuzz/PdfObjectFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PdfObjectFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PdfObjectsForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
