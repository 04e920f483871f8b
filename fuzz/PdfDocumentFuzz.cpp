// libFuzzer target of the PDF reader's whole document: structure, page tree, outline and each page's HTML (fuzz/PdfDocumentFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/PdfDocumentFuzzEntry.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htutils/HtUtilsModule.h"

// The process-wide tables the document reads are loaded before the first input and freed
// at the end (the operator table is built by the first page drawn), so that the leak
// checks count none of them. The markup unit is started too: a free-text annotation's
// rich text is read by the HTML parser, whose character classes it fills.
// Fonts of the pages read installed fonts: fontconfig keeps its configuration to the end
// of the process, which is not a leak of the reader's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  vyk::InitializeMarkup();
  vyk::InitPdfCharClasses();
  vyk::EnsureGlyphTables();
  std::atexit([] {
    vyk::FreePdfCommands();
    vyk::FreeGlyphTables();
    vyk::FinalizeMarkup();
    vyk::FinalizeHtUtils();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::PdfDocumentForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
