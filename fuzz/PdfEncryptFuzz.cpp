// libFuzzer target of the PDF standard security handler: an Encrypt dictionary, a
// password and data chosen by the input's bytes (fuzz/PdfEncryptFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PdfEncryptFuzzEntry.h"

// The tokenizer's character classes are set up before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitPdfCharClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PdfEncryptionForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
