#include "tests/vyk/htprinters/PrintSupport.h"

#include <cups/cups.h>

#include <cstdio>
#include <string_view>

#include "platform/print/Printer.h"
#include "tests/support/TestSupport.h"

namespace tests {

platform::print::TPrinterCapabilities PrinterCapabilities(std::vector<const char*> Media,
                                                          std::vector<const char*> Sources) {
  ipp_t* ipp = ippNew();
  ippAddStrings(ipp, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-supported", static_cast<int>(Media.size()), nullptr,
                Media.data());
  if (!Sources.empty())
    ippAddStrings(ipp, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-source-supported", static_cast<int>(Sources.size()),
                  nullptr, Sources.data());
  auto caps = platform::print::CapabilitiesFromAttributes(ipp);
  ippDelete(ipp);
  return caps;
}

void UseOfficePrinter() {
  platform::print::TPrinter::Current().Use(
      "office", PrinterCapabilities({"iso_a4_210x297mm", "na_letter_8.5x11in", "iso_a5_148x210mm",
                                     "custom_min_76.2x127mm", "custom_max_215.9x355.6mm"},
                                    {"auto", "manual"}));
}

TJobSink::TJobSink() {
  platform::print::SetJobSink([this](const platform::print::TPrintJob& Job) {
    Jobs.push_back(Job);
    return static_cast<int32_t>(Jobs.size());
  });
}

TJobSink::~TJobSink() { platform::print::SetJobSink(nullptr); }

std::vector<std::string> PageTexts(const platform::print::TPrintJob& Job) {
  TempDir dir;
  const std::string file = (dir / "job.pdf").string();
  WriteFileText(file, std::string_view(reinterpret_cast<const char*>(Job.Document.data()), Job.Document.size()));
  std::vector<std::string> pages;
  const std::string info = CommandOutput("pdfinfo " + file);
  const size_t at = info.find("Pages:");
  const int count = at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
  for (int p = 1; p <= count; ++p) {
    std::string text = CommandOutput("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " " + file + " -");
    std::erase_if(text, [](char c) { return c == '\n' || c == '\f'; });
    pages.push_back(text);
  }
  return pages;
}

}  // namespace tests
