// libFuzzer target of the PDF reader's pictures: the fax decoder and inline images
// (fuzz/PdfImageFuzzEntry.h).
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "fuzz/PdfImageFuzzEntry.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"

// The image converter encodes the pictures, as it does in the program; the operator
// table and the glyph tables the documents load are freed at the end, so that the leak
// checks count none of them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitPdfCharClasses();
  vyk::InitializeImageConverter();
  std::atexit([] {
    vyk::FreePdfCommands();
    vyk::FreeGlyphTables();
    vyk::FinalizeImageConverter();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PdfImagesForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
