// Converts one HTML file to a PDF file through the published HTML-to-PDF entry, as the
// conversion services do; the whole-process benchmark runs it beside other converters.
//   bench_HtmlToPdf <source.html> <destination.pdf>
// Exit code 0 when a usable PDF was delivered, 1 when not, 2 on wrong arguments.
#include <cstdio>
#include <exception>

#include "base/Units.h"
#include "conversion/Units.h"
#include "conversion/xWeb.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/String.h"
#include "tarnel/Units.h"
#include "vyk/Units.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <source.html> <destination.pdf>\n", argv[0]);
    return 2;
  }
  platform::StartupList startup;
  startup.Add(conversion::StartupUnits());
  startup.Add(vyk::StartupUnits());
  startup.Add(tarnel::StartupUnits());
  startup.Add(base::StartupUnits());
  bool delivered = false;
  try {
    startup.Initialize();
    delivered = conversion::HtmlToPdfProc &&
                conversion::HtmlToPdfProc(platform::Utf8ToString(argv[1]), platform::Utf8ToString(argv[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  startup.Finalize();
  if (!delivered) std::fprintf(stderr, "%s was not converted\n", argv[1]);
  return delivered ? 0 : 1;
}
