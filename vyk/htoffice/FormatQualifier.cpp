#include "vyk/htoffice/FormatQualifier.h"

#include <array>
#include <exception>
#include <string_view>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htoffice/CDFContainer.h"

namespace vyk {

namespace {

// The bytes read from the stream: only the first Count are the stream's.
struct TProbe {
  std::array<uint8_t, THtFormatQualifier::kProbeBytes> Bytes{};
  size_t Count = 0;

  bool StartsWith(std::string_view Signature) const {
    if (Count < Signature.size()) return false;
    for (size_t i = 0; i < Signature.size(); ++i)
      if (Bytes[i] != static_cast<uint8_t>(Signature[i])) return false;
    return true;
  }
  // The bytes at At read as ASCII with capitals made small equal Text (small already).
  bool LowerAt(size_t At, std::string_view Text) const {
    if (At + Text.size() > Count) return false;
    for (size_t i = 0; i < Text.size(); ++i) {
      uint8_t c = Bytes[At + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
      if (c != static_cast<uint8_t>(Text[i])) return false;
    }
    return true;
  }
  // The first byte from At that is not backspace, tab, line feed, carriage return or
  // space; Count when there is none.
  size_t SkipWhite(size_t At) const {
    while (At < Count) {
      const uint8_t c = Bytes[At];
      if (c != 0x08 && c != 0x09 && c != 0x0A && c != 0x0D && c != 0x20) break;
      ++At;
    }
    return At;
  }
  bool IsWhiteAt(size_t At) const { return At < Count && SkipWhite(At) != At; }
};

String MarkedText(const TProbe& P, size_t From) {
  const size_t at = P.SkipWhite(From);
  if (at >= P.Count) return {};
  return P.Bytes[at] == '<' ? u"HTML" : u"TXT";
}

// <!DOCTYPE html ...>, the declaration that starts an HTML document.
bool DoctypeHtmlAt(const TProbe& P, size_t At) {
  if (!P.LowerAt(At, "<!doctype") || !P.IsWhiteAt(At + 9)) return false;
  const size_t name = P.SkipWhite(At + 9);
  if (!P.LowerAt(name, "html")) return false;
  return name + 4 == P.Count || P.IsWhiteAt(name + 4) || P.Bytes[name + 4] == '>';
}

String CompoundFormat(platform::TStream& S) {
  const TCDFContainer cdf(&S);
  if (cdf.IndexOf(u"WordDocument") >= 0) return u"DOC";
  if (cdf.IndexOf(u"Workbook") >= 0 || cdf.IndexOf(u"Book") >= 0) return u"XLS";
  if (cdf.IndexOf(u"PowerPoint Document") >= 0) return u"PPT";
  if (cdf.IndexOf(u"__properties_version1.0") >= 0) return u"MSG";
  return {};
}

String PackageFormat(platform::TStream& S) {
  const platform::TZipArchive zip(S);
  static constexpr std::pair<std::string_view, std::u16string_view> kParts[] = {
      {"xl/workbook.xml", u"XLSX"},
      {"ppt/presentation.xml", u"PPTX"},
      {"word/document.xml", u"DOCX"},
      {"OEBPS/content.opf", u"EPUB"},
      {"content.xml", u"SXC"}};
  for (const auto& [part, format] : kParts)
    if (zip.IndexOf(part) >= 0) return String(format);
  // Deliberately a book whose package lies elsewhere is named too, by its mimetype entry
  // (EPUB OCF 3.3, 4.2.2): EPUB 3 books seldom keep OEBPS/content.opf.
  if (const int64_t mimetype = zip.IndexOf("mimetype"); mimetype >= 0) {
    const std::vector<uint8_t> type = zip.Read(mimetype, 64);
    std::string_view text(reinterpret_cast<const char*>(type.data()), type.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    if (text == "application/epub+zip") return u"EPUB";
  }
  return {};
}

// Formats known by their first bytes alone that the design's list leaves out, so that a
// file without its extension finds its reader (such files loaded as a page, printing
// mojibake): help files ("ITSF"), TIFF pictures, enhanced metafiles ([MS-EMF] 2.3.4.2:
// a header record of type 1 with " EMF" at offset 40) and Windows metafiles ([MS-WMF]
// 2.3.2: the placeable key, or a header of type 1 or 2, 9 words, version 1 or 3).
String SignatureFormat(const TProbe& P) {
  const auto at = [&](size_t Offset, std::string_view Bytes) {
    if (Offset + Bytes.size() > P.Count) return false;
    for (size_t i = 0; i < Bytes.size(); ++i)
      if (P.Bytes[Offset + i] != static_cast<uint8_t>(Bytes[i])) return false;
    return true;
  };
  using namespace std::string_view_literals;
  if (P.StartsWith("ITSF")) return u"CHM";
  if (P.StartsWith("II*\0"sv) || P.StartsWith("MM\0*"sv)) return u"TIFF";
  if (P.StartsWith("\x01\0\0\0"sv) && at(40, " EMF")) return u"EMF";
  if (P.StartsWith("\xD7\xCD\xC6\x9A")) return u"WMF";
  if ((at(0, "\x01\0\x09\0"sv) || at(0, "\x02\0\x09\0"sv)) && (at(4, "\0\x01"sv) || at(4, "\0\x03"sv))) return u"WMF";
  return {};
}

String Qualify(platform::TStream& S, int64_t Start, const TProbe& P) {
  if (P.StartsWith("\xD0\xCF\x11")) {
    S.Seek(Start, platform::SeekOrigin::Beginning);
    // A compound file without one of the four streams is nothing the tests below could name.
    return CompoundFormat(S);
  }
  if (P.StartsWith("{\\rt")) return u"RTF";
  if (P.StartsWith("\x09\x08")) return u"XLS";
  if (P.StartsWith("PK\x03")) {
    S.Seek(Start, platform::SeekOrigin::Beginning);
    String format;
    try {
      format = PackageFormat(S);
    } catch (const std::exception&) {
      // An archive that does not open names nothing; the tests go on.
    }
    if (!format.empty()) return format;
  }
  if (P.StartsWith("%PDF")) return u"PDF";
  if (String format = SignatureFormat(P); !format.empty()) return format;
  if (P.StartsWith("\xEF\xBB\xBF")) return MarkedText(P, 3);
  if (P.StartsWith("\xFE\xFF") || P.StartsWith("\xFF\xFE")) return MarkedText(P, 2);
  const size_t at = P.SkipWhite(0);
  if (at >= 504 || at >= P.Count) return {};
  if (P.Bytes[at] == '<' && P.LowerAt(at + 1, "htm")) return u"HTML";
  // Deliberately: a page that starts with its DOCTYPE declaration is HTML too.
  if (DoctypeHtmlAt(P, at)) return u"HTML";
  if (at + 5 <= P.Count && std::string_view(reinterpret_cast<const char*>(&P.Bytes[at]), 5) == "From:") return u"EML";
  return {};
}

}  // namespace

// The answer is reached under a catch-all: a damaged container or archive, or a stream
// that fails, answers what was found so far (empty), and the stream goes back to where
// it stood.
String THtFormatQualifier::GetFormat(platform::TStream& ADocument) {
  int64_t start = 0;
  try {
    start = ADocument.Position();
  } catch (const std::exception&) {
    return {};
  }
  String format;
  try {
    TProbe probe;
    // Deliberately unlike the format's rule, a stream shorter than the probe is tested
    // on the bytes it has: the zero fill never makes a signature.
    while (probe.Count < probe.Bytes.size()) {
      const size_t n = ADocument.Read(probe.Bytes.data() + probe.Count, probe.Bytes.size() - probe.Count);
      if (n == 0) break;
      probe.Count += n;
    }
    format = Qualify(ADocument, start, probe);
  } catch (const std::exception&) {
    format.clear();
  }
  try {
    ADocument.Seek(start, platform::SeekOrigin::Beginning);
  } catch (const std::exception&) {
    // A stream that cannot seek back has lost its place either way.
  }
  return format;
}

}  // namespace vyk
