// The page-image program: one PDF file to page images in a process of its own, as
// the conversion services write them inside the program. It is linked with only what
// that road uses (bench/CMakeLists.txt), so its start-up time and memory are the
// road's own, comparable with the outside tools the page-image benchmark runs.
//
// Usage: page_image_program SOURCE.pdf TARGET [DPI]   (DPI 150 when not given)
// The target's extension chooses the format, as Convert_PDF_to_Image does.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "base/Units.h"
#include "conversion/Units.h"
#include "conversion/xPDF7.h"
#include "platform/rtl/Startup.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s SOURCE.pdf TARGET [DPI]\n", argv[0]);
    return 2;
  }
  const int dpi = argc == 4 ? std::atoi(argv[3]) : 150;
  platform::StartupList startup;
  startup.Add(conversion::StartupUnits());
  startup.Add(base::StartupUnits());
  bool ok = false;
  try {
    startup.Initialize();
    ok = conversion::Convert_PDF_to_Image(platform::Utf8ToString(argv[1]), platform::Utf8ToString(argv[2]), false, 0,
                                          dpi);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "page_image_program: %s\n", e.what());
  }
  startup.Finalize();
  return ok ? 0 : 1;
}
