#include "vyk/htpdf/PDFAnnotation.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htpdf/PDFWriter.h"

namespace vyk {

namespace {

// Schemes a link annotation may open. Everything else (javascript:, vbscript:, data:,
// file: ...) could run code or reach local files from a document.
constexpr std::array<std::u16string_view, 6> kAllowedSchemes = {u"http", u"https", u"ftp", u"mailto", u"tel", u"news"};

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The address without tabs and line breaks, leading C0 controls and spaces cut off
// (WHATWG URL, basic URL parser, first steps).
String Cleaned(std::u16string_view Href) {
  String s;
  s.reserve(Href.size());
  for (char16_t c : Href)
    if (c != u'\t' && c != u'\n' && c != u'\r') s += c;
  size_t start = 0;
  while (start < s.size() && s[start] <= u' ') ++start;
  return s.substr(start);
}

// ISO 32000-1, 12.6.4.7: a URI is 7-bit ASCII. The address as UTF-8 with bytes outside
// the printable range percent-encoded.
std::string UriBytes(std::u16string_view Href) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string utf8 = platform::StringToUtf8(Href);
  std::string out;
  out.reserve(utf8.size());
  for (unsigned char c : utf8) {
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

TPDFLinkAction THtPDFAnnotaion::ActionOf(std::u16string_view Href) {
  const String s = Cleaned(Href);
  if (s.empty()) return plaNone;
  if (s[0] == u'#') return s.size() > 1 ? plaGoTo : plaNone;
  // RFC 3986, 3.1: a scheme is a letter followed by letters, digits, "+", "-" or ".",
  // ending at the first ":"; an address without one is relative.
  size_t i = 0;
  if (IsAsciiLetter(s[0])) {
    i = 1;
    while (i < s.size() && (IsAsciiLetter(s[i]) || (s[i] >= u'0' && s[i] <= u'9') || s[i] == u'+' ||
                            s[i] == u'-' || s[i] == u'.'))
      ++i;
  }
  if (i == 0 || i >= s.size() || s[i] != u':') return plaURI;
  String scheme = s.substr(0, i);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; });
  return std::find(kAllowedSchemes.begin(), kAllowedSchemes.end(), scheme) != kAllowedSchemes.end() ? plaURI
                                                                                                     : plaNone;
}

bool THtPDFAnnotaion::WriteAction(THtPDFWriter& Writer) const {
  switch (Action()) {
    case plaURI: {
      const std::string uri = UriBytes(Cleaned(Destination));
      Writer.Name("<</Type /Action /S /URI /URI ")
          .LiteralString(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(uri.data()), uri.size()))
          .Name(">> ");
      return true;
    }
    case plaGoTo: {
      const std::string name = platform::StringToUtf8(Cleaned(Destination).substr(1));
      Writer.Name("<</Type /Action /S /GoTo /D ")
          .LiteralString(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(name.data()), name.size()))
          .Name(">> ");
      return true;
    }
    case plaNone:
      break;
  }
  return false;
}

}  // namespace vyk
