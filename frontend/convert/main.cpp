// The conversion program: converts one document to a PDF file through the published
// HTML-to-PDF entry, as the conversion services do, or to an HTML or text file through
// its reader; the whole-process benchmarks run it beside other converters. The source is
// any file a reader is registered for (HTML, TIFF, PICT ...), named by its extension or
// by its first bytes.
//   tessivo-convert [--resource-root=<folder>] <source> <destination.pdf | destination.html | destination.txt>
// An HTML source reads its local files (pictures, style sheets, fonts) inside its own
// folder only; --resource-root names a wider folder, such as the one a manual's pages
// share with their pictures and styles.
// Exit code 0 when a usable result was delivered, 1 when not (the reason on standard
// error), 2 on wrong arguments (a destination of another type among them), 3 when a PDF
// was delivered cut short (the document needs more pages than paging makes: the first
// ones are written). Notices about the result (parts left out) go to standard error too. A .txt destination takes the reader's plain text (its text mode
// where it has one) as UTF-8.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/Units.h"
#include "conversion/Units.h"
#include "conversion/xWeb.h"
#include "conversion/xWebNotices.h"
#include "platform/rtl/BufferedFileStream.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/String.h"
#include "tarnel/Units.h"
#include "tarnel/xVyk.h"
#include "vyk/Units.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/docx/DOCXAltChunk.h"

namespace {

// The reader's text of Source into Destination; false when no reader is registered for it.
bool ConvertDocumentToText(const std::string& Source, const std::string& Destination) {
  const std::filesystem::path source(Source);
  std::string ext = source.extension().string();
  std::shared_ptr<vyk::IHtDocumentConverter> converter =
      ext.empty() ? nullptr : vyk::THtDocumentConverter::GetConverter(platform::Utf8ToString(ext));
  if (!converter) {
    const std::u16string format = vyk::THtDocumentConverter::GetFileFormat(platform::Utf8ToString(Source));
    if (!format.empty()) converter = vyk::THtDocumentConverter::GetConverter(format);
  }
  if (!converter) return false;
  platform::TBufferedFileStream stream(source, platform::FileMode::OpenRead, 32768);
  const std::string text = platform::StringToUtf8(converter->StreamtoText(stream, nullptr, nullptr));
  std::ofstream out(Destination, std::ios::binary);
  out.write(text.data(), std::streamsize(text.size()));
  return bool(out.flush());
}

enum class TDestination { Unknown, Pdf, Html, Text };

// By the destination's extension, in any letter case.
TDestination DestinationKind(std::string_view Destination) {
  const std::string ext = std::filesystem::path(Destination).extension().string();
  std::string lower;
  for (char c : ext) lower += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (lower == ".pdf") return TDestination::Pdf;
  if (lower == ".html" || lower == ".htm") return TDestination::Html;
  if (lower == ".txt") return TDestination::Text;
  return TDestination::Unknown;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view kRootOption = "--resource-root=";
  std::string root;
  if (argc == 4 && std::string_view(argv[1]).starts_with(kRootOption)) {
    root = std::string(argv[1] + kRootOption.size());
    ++argv;
    --argc;
  }
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: %s [--resource-root=<folder>] <source> <destination.pdf | destination.html | destination.txt>\n",
                 argv[0]);
    return 2;
  }
  const TDestination kind = DestinationKind(argv[2]);
  if (kind == TDestination::Unknown) {
    std::fprintf(stderr, "%s: the destination's type is not known; it must end in .pdf, .html, .htm or .txt\n",
                 argv[2]);
    return 2;
  }
  // The zip reader turns each entry's DOS time into a time_t through mktime, and with TZ
  // unset the C library looks at /etc/localtime again on every call (a stat per entry of
  // a package). The same zone named once is read once.
  if (!std::getenv("TZ")) setenv("TZ", ":/etc/localtime", 0);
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
    // A document's alternative-format chunks are read with the system's readers.
    vyk::InstallDocxAltChunkConverter();
    tarnel::SetHtmlResourceRoot(platform::Utf8ToString(root));
    const bool toHtml = kind == TDestination::Html;
    const bool toText = kind == TDestination::Text;
    delivered = toText ? ConvertDocumentToText(argv[1], argv[2])
                : toHtml ? tarnel::ConvertDocumentToHTML(platform::Utf8ToString(argv[1]), platform::Utf8ToString(argv[2]))
                       : conversion::HtmlToPdfProc &&
                             conversion::HtmlToPdfProc(platform::Utf8ToString(argv[1]), platform::Utf8ToString(argv[2]));
    if (!delivered && !toText) reason = platform::StringToUtf8(tarnel::HtmlToPdfFailure());
  } catch (const std::exception& e) {
    reason = e.what();
  }
  // A result cut short is delivered, but not as asked: the caller sees it by the code.
  const bool cutShort = delivered && kind == TDestination::Pdf && !tarnel::HtmlToPdfCutShort().empty();
  startup.Finalize();
  if (!delivered) std::fprintf(stderr, "%s was not converted: %s\n", argv[1], reason.empty() ? "no converter" : reason.c_str());
  return !delivered ? 1 : cutShort ? 3 : 0;
}
