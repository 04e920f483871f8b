#include "vyk/htmlcss/CSSSheetDecoding.h"

#include <string>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/String.h"
#include "vyk/htmlpars/Charsets.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

namespace {

constexpr uint32_t kUtf8CodePage = 65001;
// The @charset rule is looked for in the first bytes only.
constexpr size_t kCharsetReach = 1024;

// https://www.w3.org/TR/css-syntax-3/#determine-the-fallback-encoding, step 2: the
// bytes start exactly with '@charset "', the label runs to '";'.
uint32_t CharsetRuleCodePage(std::string_view Bytes) {
  constexpr std::string_view kStart = "@charset \"";
  if (!Bytes.starts_with(kStart)) return 0;
  const std::string_view head = Bytes.substr(0, kCharsetReach);
  const size_t end = head.find("\";", kStart.size());
  if (end == std::string_view::npos) return 0;
  const std::string_view label = head.substr(kStart.size(), end - kStart.size());
  const THtCharsetEncoding* e = HtEncodingForLabel(String(label.begin(), label.end()));
  if (!e) return 0;
  // A sheet read as bytes that says UTF-16 is UTF-8.
  if (e->Name == u"UTF-16BE" || e->Name == u"UTF-16LE" || e->CodePage == 1200 || e->CodePage == 1201)
    return kUtf8CodePage;
  return e->CodePage;
}

String DecodeIn(uint32_t CodePage, std::string_view Bytes) {
  if (CodePage == kUtf8CodePage || CodePage == 0) return platform::Utf8ToString(Bytes);
  String text;
  if (HtDecodeCodePage(CodePage, Bytes, text)) return text;
  return platform::Utf8ToString(Bytes);
}

}  // namespace

String CSSDecodeSheetBytes(std::string_view Bytes, THtmlEncoding DocumentEncoding, uint32_t DocumentCodePage) {
  // The byte order marks decide over everything.
  if (Bytes.starts_with("\xEF\xBB\xBF")) return platform::Utf8ToString(Bytes.substr(3));
  if (Bytes.starts_with("\xFE\xFF") || Bytes.starts_with("\xFF\xFE")) {
    const bool little = Bytes[0] == '\xFF';
    String text;
    text.reserve(Bytes.size() / 2);
    for (size_t i = 2; i + 1 < Bytes.size(); i += 2) {
      const auto a = static_cast<uint8_t>(Bytes[i]), b = static_cast<uint8_t>(Bytes[i + 1]);
      text += static_cast<char16_t>(little ? a | b << 8 : a << 8 | b);
    }
    return text;
  }
  if (const uint32_t declared = CharsetRuleCodePage(Bytes)) return DecodeIn(declared, Bytes);
  switch (DocumentEncoding) {
    case heUTF8:
    case heUTF16:
      return platform::Utf8ToString(Bytes);
    case heANSI:
      if (DocumentCodePage != 0) return DecodeIn(DocumentCodePage, Bytes);
      break;
    default:
      break;
  }
  // Deliberately lenient where nothing settled the document's encoding: bytes that are
  // not UTF-8 are taken in the ANSI code page, as the document itself was.
  String text;
  if (HtDecodeWellFormedUtf8(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(), text)) return text;
  return platform::AnsiToString(Bytes);
}

}  // namespace vyk
