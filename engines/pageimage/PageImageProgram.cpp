// The page-image program: the pages of one PDF file to image files, in a process of
// its own, for the conversion that starts it (conversion/xPDF7PageImageProcess.cpp
// describes the arguments and the report).
#include <cstdio>
#include <exception>

#include "base/Units.h"
#include "conversion/Units.h"
#include "conversion/xPDF7.h"
#include "platform/rtl/Startup.h"

int main(int argc, char** argv) {
  platform::StartupList startup;
  startup.Add(conversion::StartupUnits());
  startup.Add(base::StartupUnits());
  int code = 1;
  try {
    startup.Initialize();
    code = conversion::PageImageProgramMain(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
  }
  startup.Finalize();
  return code;
}
