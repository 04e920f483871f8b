// libFuzzer target for the PDF writer's picture readers: JPEG header scan, JPEG data
// embedded as it is or compressed anew, PNG pictures and metafile sizes.
#include <cstdio>
#include <cstdlib>

#include "fuzz/PdfPictureFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PdfPicturesForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
