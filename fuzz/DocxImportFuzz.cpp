// libFuzzer target of the DOCX reader's HTML import: bytes as an HTML document, laid
// out, imported into an empty package's body and written back (fuzz/DocxImportFuzzEntry.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/DocxImportFuzzEntry.h"
#include "platform/rtl/Startup.h"
#include "vyk/Units.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The layout, the image converter and the DOCX element classes: the whole start-up
  // list of the library, as the program runs it.
  // Deliberately never finalised: at exit the statics the run made are gone before
  // an exit handler could run, and the process takes the modules with it.
  static platform::StartupList* modules = new platform::StartupList;
  modules->Add(vyk::StartupUnits());
  modules->Initialize();
  return 0;
}

// What the start-up list registers lives as long as the process (above); leaks inside
// system libraries are not ours to fix, as in the tests.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:platform::StartupList::Initialize\nleak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::DocxImportForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
