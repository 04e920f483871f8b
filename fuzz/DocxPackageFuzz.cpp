// libFuzzer target of the DOCX reader: package bytes to text mode and HTML mode
// (fuzz/DocxPackageFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/DocxPackageFuzzEntry.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htmlcss/CSSModule.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htoffice/OfficeModule.h"
#include "vyk/htutils/HtUtilsModule.h"

// Line heights and fonts read installed fonts: fontconfig keeps its configuration to the
// end of the process, which is not a leak of the reader's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyk::InitializeHtUtils();
  // The parts are read by the markup tokenizer, which loops without its tables; the
  // office module builds the DOCX element classes.
  vyk::InitializeMarkup();
  vyk::InitializeOffice();
  // Loads outside text mode need an image converter, as the start-up list registers.
  vyk::InitializeImageConverter();
  // The VML elements read their style text with the CSS parser.
  vyk::InitializeCSS();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::DocxPackageForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
