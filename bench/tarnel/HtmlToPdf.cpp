// Converts one HTML file to a PDF file through the published HTML-to-PDF entry, as the
// conversion services do; the whole-process benchmark runs it beside other converters.
//   bench_HtmlToPdf <source.html> <destination.pdf>
// Exit code 0 when a usable PDF was delivered, 1 when not (the reason on standard
// error), 2 on wrong arguments. Notices about the result (parts left out) go to
// standard error too.
#include <cstdio>
#include <exception>
#include <string>

#include "base/Units.h"
#include "conversion/Units.h"
#include "conversion/xWeb.h"
#include "conversion/xWebNotices.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/String.h"
#include "tarnel/Units.h"
#include "tarnel/xVyk.h"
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
  conversion::SetNoticeSink([](std::u16string_view Text, std::u16string_view) {
    std::fprintf(stderr, "%s\n", platform::StringToUtf8(Text).c_str());
  });
  bool delivered = false;
  std::string reason;
  try {
    startup.Initialize();
    delivered = conversion::HtmlToPdfProc &&
                conversion::HtmlToPdfProc(platform::Utf8ToString(argv[1]), platform::Utf8ToString(argv[2]));
    if (!delivered) reason = platform::StringToUtf8(tarnel::HtmlToPdfFailure());
  } catch (const std::exception& e) {
    reason = e.what();
  }
  startup.Finalize();
  if (!delivered) std::fprintf(stderr, "%s was not converted: %s\n", argv[1], reason.empty() ? "no converter" : reason.c_str());
  return delivered ? 0 : 1;
}
