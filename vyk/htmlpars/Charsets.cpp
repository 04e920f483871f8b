/*
 * Settles which encoding a run of HTML bytes is in and decodes it to UTF-16. HtDecodeHtmlBytes
 * tries byte order marks, then a meta charset, then well-formed UTF-8, then a guess, and stops at
 * the first that holds. A label found by the prescan goes through HtMetaEncoding to a row of the
 * encoding table, and that row's code page leads to the ICU converter. One cursor template does
 * the prescan for raw bytes, decoded text and a single tag. No state is kept between calls.
 */
#include "vyk/htmlpars/Charsets.h"

#include <climits>

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>

#include "platform/rtl/CodePage.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/TextFiles.h"

namespace vyk {

namespace {

// How far into the bytes a meta element may start, as HTML's prescan may stop after
// 1024 bytes.
constexpr size_t kMetaPrescanReach = 1024;

// ICU counts in 32-bit units, and the result may be twice the bytes.
constexpr size_t kMaxDecodeBytes = 0x3FFFFFF0;

bool IsAsciiWhitespace(char16_t C) { return C == u'\t' || C == u'\n' || C == u'\f' || C == u'\r' || C == u' '; }

char16_t AsciiLower(char16_t C) { return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C; }

const THtCharsetEncoding* EncodingNamed(std::u16string_view Name) {
  for (size_t i = 0; i < HtCharsetEncodingCount; ++i)
    if (HtCharsetEncodings[i].Name == Name) return &HtCharsetEncodings[i];
  return nullptr;
}

// The first row with the code page and a converter name wins. Zero is refused up front, since it
// marks rows without a code page and would match them.
const THtCharsetEncoding* EncodingForCodePage(uint32_t CodePage) {
  if (CodePage == 0) return nullptr;
  for (size_t i = 0; i < HtCharsetEncodingCount; ++i)
    if (HtCharsetEncodings[i].CodePage == CodePage && *HtCharsetEncodings[i].IcuName) return &HtCharsetEncodings[i];
  return nullptr;
}

// Each byte becomes the code unit of the same value. The cast to uint8_t keeps a negative char
// from being sign-extended: byte 0xE9 gives U+00E9, not U+FFE9.
String BytesAsText(std::string_view Bytes) {
  String text(Bytes.size(), u'\0');
  for (size_t i = 0; i < Bytes.size(); ++i) text[i] = static_cast<uint8_t>(Bytes[i]);
  return text;
}

// Lets the unique_ptr in HtDecodeCodePage close the converter on each return path.
struct ConverterCloser {
  void operator()(UConverter* C) const { ucnv_close(C); }
};

}  // namespace

// WHATWG Encoding, 4.2 "get an encoding".
const THtCharsetEncoding* HtEncodingForLabel(std::u16string_view Label) {
  while (!Label.empty() && IsAsciiWhitespace(Label.front())) Label.remove_prefix(1);
  while (!Label.empty() && IsAsciiWhitespace(Label.back())) Label.remove_suffix(1);
  // The longest label has 19 code units.
  if (Label.empty() || Label.size() > 32) return nullptr;
  char16_t buffer[32];
  for (size_t i = 0; i < Label.size(); ++i) buffer[i] = AsciiLower(Label[i]);
  const std::u16string_view key(buffer, Label.size());
  const THtCharsetLabel* end = HtCharsetLabels + HtCharsetLabelCount;
  // The binary search needs the labels sorted by code unit and stored in lower case. It yields the
  // first label not below the key, which may be a different one, hence the equality test after it.
  const THtCharsetLabel* hit =
      std::lower_bound(HtCharsetLabels, end, key, [](const THtCharsetLabel& L, std::u16string_view K) { return L.Label < K; });
  return hit != end && hit->Label == key ? &HtCharsetEncodings[hit->Encoding] : nullptr;
}

// WHATWG HTML, "prescan a byte stream", the last steps: what a meta charset means.
const THtCharsetEncoding* HtMetaEncoding(std::u16string_view Label) {
  const THtCharsetEncoding* e = HtEncodingForLabel(Label);
  if (!e) return nullptr;
  // A meta element that could be read byte by byte cannot stand in UTF-16 text, so that
  // declaration is taken as UTF-8.
  if (e->Name == u"UTF-16BE" || e->Name == u"UTF-16LE") return EncodingNamed(u"UTF-8");
  if (e->Name == u"x-user-defined") return EncodingNamed(u"windows-1252");
  return e;
}

// WHATWG HTML, "algorithm for extracting a character encoding from a meta element".
std::u16string_view HtCharsetFromContentType(std::u16string_view Value) {
  size_t position = 0;
  for (;;) {
    size_t found = std::u16string_view::npos;
    // Adding 7 to i, rather than taking 7 from the size, keeps a value shorter than the word from
    // wrapping round.
    for (size_t i = position; i + 7 <= Value.size(); ++i) {
      size_t k = 0;
      while (k < 7 && AsciiLower(Value[i + k]) == u"charset"[k]) ++k;
      if (k == 7) {
        found = i;
        break;
      }
    }
    if (found == std::u16string_view::npos) return {};
    position = found + 7;
    while (position < Value.size() && IsAsciiWhitespace(Value[position])) ++position;
    // The word without '=' is no declaration, and the search resumes after it: in "charset;
    // charset=koi8-r" the first hit stops at ';', the second starts at 9 and gives "koi8-r".
    if (position >= Value.size() || Value[position] != u'=') continue;
    ++position;
    while (position < Value.size() && IsAsciiWhitespace(Value[position])) ++position;
    if (position >= Value.size()) return {};
    const char16_t first = Value[position];
    if (first == u'"' || first == u'\'') {
      const size_t close = Value.find(first, position + 1);
      // A quote that is never closed gives no charset, rather than the rest of the value.
      if (close == std::u16string_view::npos) return {};
      // The result is a view into Value, so it lives no longer than the text the caller passed.
      return Value.substr(position + 1, close - position - 1);
    }
    size_t end = position;
    while (end < Value.size() && !IsAsciiWhitespace(Value[end]) && Value[end] != u';') ++end;
    return Value.substr(position, end - position);
  }
}

namespace {

// WHATWG HTML, "prescan a byte stream to determine its encoding" and its "get an
// attribute", over bytes (or the code units of text decoded already) with a cursor.
template <class TUnit>
class TPrescan {
 public:
  TPrescan(const TUnit* Bytes, size_t Count) : FBytes(Bytes), FCount(Count) {}

  // Reach limits only where a construct may start; one that starts before it is read on to FCount.
  // A meta element without a usable charset does not end the scan.
  std::string Run(size_t Reach) {
    while (FPos < FCount && FPos < Reach) {
      if (StartsWith("<!--")) {
        // The closing dashes may be those of the opening.
        size_t q = FPos + 2;
        while (q + 2 < FCount && !(FBytes[q] == '-' && FBytes[q + 1] == '-' && FBytes[q + 2] == '>')) ++q;
        // A comment that never closes hides the rest of the bytes.
        if (q + 2 >= FCount) return {};
        FPos = q + 3;
      } else if (StartsWithNoCase("<meta") && FPos + 5 < FCount && (IsSpace(FBytes[FPos + 5]) || FBytes[FPos + 5] == '/')) {
        // Leaves the cursor on the blank or '/', which Attribute skips first.
        FPos += 5;
        std::string charset = Meta();
        if (!charset.empty()) return charset;
        ++FPos;
      } else if (FPos + 1 < FCount && FBytes[FPos] == '<' &&
                 (IsLetter(FBytes[FPos + 1]) || (FBytes[FPos + 1] == '/' && FPos + 2 < FCount && IsLetter(FBytes[FPos + 2])))) {
        while (FPos < FCount && !IsSpace(FBytes[FPos]) && FBytes[FPos] != '>') ++FPos;
        // Attributes of other tags are parsed and dropped so that quoted text is not taken for
        // markup: the "<meta" inside <a title="<meta charset=x>"> is passed over as part of a
        // value.
        std::string name, value;
        while (Attribute(name, value)) {
        }
        ++FPos;
      } else if (StartsWith("<!") || StartsWith("</") || StartsWith("<?")) {
        while (FPos < FCount && FBytes[FPos] != '>') ++FPos;
        ++FPos;
      } else {
        ++FPos;
      }
    }
    return {};
  }

 private:
  static bool IsSpace(TUnit B) { return B == 0x09 || B == 0x0A || B == 0x0C || B == 0x0D || B == 0x20; }
  static bool IsLetter(TUnit B) { return (B >= 'A' && B <= 'Z') || (B >= 'a' && B <= 'z'); }
  // ASCII lower-cased, as one byte of a name or value; a code unit past 0xFF (text
  // only) can be part of no name or label.
  static char Lower(TUnit B) {
    if (B >= 'A' && B <= 'Z') return static_cast<char>(B + 32);
    return B <= 0xFF ? static_cast<char>(B) : '?';
  }

  bool StartsWith(const char* S) const {
    for (size_t k = 0; S[k]; ++k)
      if (FPos + k >= FCount || FBytes[FPos + k] != static_cast<TUnit>(static_cast<uint8_t>(S[k]))) return false;
    return true;
  }
  // S must be in lower case, because only the scanned text is folded.
  bool StartsWithNoCase(const char* S) const {
    for (size_t k = 0; S[k]; ++k)
      if (FPos + k >= FCount || Lower(FBytes[FPos + k]) != S[k]) return false;
    return true;
  }

  // The attributes of a meta element; the charset label it declares, or empty.
 public:
  // Expects the cursor just past "<meta" and leaves it on '>' or at the end.
  std::string Meta() {
    bool gotPragma = false, needPragma = false, haveCharset = false;
    // Names are kept between line feeds, so "charset" does not match inside "xcharset". No name
    // can hold a line feed itself, as Attribute ends names at white space.
    std::string charset, name, value, seen = "\n";
    while (Attribute(name, value)) {
      // Repeated names are passed over.
      if (seen.find("\n" + name + "\n") != std::string::npos) continue;
      seen += name + "\n";
      if (name == "http-equiv") {
        // The value arrives lower-cased, so "Content-Type" matches here too.
        gotPragma = gotPragma || value == "content-type";
      } else if (name == "content" && !haveCharset) {
        const String v = BytesAsText(value);
        const std::u16string_view c = HtCharsetFromContentType(v);
        if (!c.empty()) {
          charset = platform::StringToUtf8(c);
          // A charset from content counts only together with http-equiv. That is checked after the
          // loop, so the two attributes may come in either order.
          haveCharset = needPragma = true;
        }
      } else if (name == "charset") {
        // The charset attribute replaces one taken from content and lifts the need for http-equiv.
        charset = value;
        haveCharset = true;
        needPragma = false;
      }
    }
    if (!haveCharset || (needPragma && !gotPragma)) return {};
    // An unknown or empty label counts as none, which lets Run go on to a later meta element.
    if (!HtMetaEncoding(BytesAsText(charset))) return {};
    return charset;
  }

  // Reads one attribute; false when the tag ends (at '>' or the end of the bytes).
 private:
  bool Attribute(std::string& Name, std::string& Value) {
    Name.clear();
    Value.clear();
    while (FPos < FCount && (IsSpace(FBytes[FPos]) || FBytes[FPos] == '/')) ++FPos;
    if (FPos >= FCount || FBytes[FPos] == '>') return false;
    for (;; ++FPos) {
      if (FPos >= FCount) return false;
      const TUnit b = FBytes[FPos];
      // An '=' at the very start belongs to the name: "=x=1" reads as name "=x" and value "1".
      if (b == '=' && !Name.empty()) {
        ++FPos;
        return AttributeValue(Value);
      }
      if (IsSpace(b)) break;
      // The cursor stays on the '/' or '>', so the next call skips the one or ends the tag at the
      // other.
      if (b == '/' || b == '>') return true;
      Name += Lower(b);
    }
    while (FPos < FCount && IsSpace(FBytes[FPos])) ++FPos;
    // A name with no '=' after it is an attribute with an empty value, and the cursor already
    // stands at what follows.
    if (FPos >= FCount || FBytes[FPos] != '=') return FPos < FCount;
    ++FPos;
    return AttributeValue(Value);
  }

  bool AttributeValue(std::string& Value) {
    while (FPos < FCount && IsSpace(FBytes[FPos])) ++FPos;
    if (FPos >= FCount) return false;
    const TUnit first = FBytes[FPos];
    if (first == '"' || first == '\'') {
      for (++FPos; FPos < FCount; ++FPos) {
        if (FBytes[FPos] == first) {
          ++FPos;
          return true;
        }
        Value += Lower(FBytes[FPos]);
      }
      // A value cut off by the end of the bytes drops the whole attribute, so half a label is
      // never reported.
      return false;
    }
    if (first == '>') return true;
    for (; FPos < FCount; ++FPos) {
      const TUnit b = FBytes[FPos];
      if (IsSpace(b) || b == '>') return true;
      Value += Lower(b);
    }
    return false;
  }

  const TUnit* FBytes;
  size_t FCount;
  // Moves only forward and may come to rest one past FCount, so reads test it against FCount
  // first.
  size_t FPos = 0;
};

}  // namespace

std::string HtPrescanMetaCharset(const uint8_t* Bytes, size_t Count, size_t Reach) {
  if (!Bytes) return {};
  return TPrescan<uint8_t>(Bytes, Count).Run(Reach);
}

std::string HtPrescanTextMetaCharset(std::u16string_view Text, size_t Reach) {
  return TPrescan<char16_t>(Text.data(), Text.size()).Run(Reach);
}

std::string HtMetaTagCharset(std::u16string_view TagText) {
  // "<meta" and the blank or '/' after it.
  if (TagText.size() < 6) return {};
  for (size_t k = 0; k < 5; ++k)
    if (AsciiLower(TagText[k]) != u"<meta"[k]) return {};
  const char16_t after = TagText[5];
  if (!(IsAsciiWhitespace(after) || after == u'/')) return {};
  // The text should include its '>': an unquoted last value that runs into the end of the text is
  // dropped by AttributeValue.
  return TPrescan<char16_t>(TagText.data() + 6, TagText.size() - 6).Meta();
}

bool HtDecodeCodePage(uint32_t CodePage, std::string_view Bytes, String& Text) {
  const THtCharsetEncoding* e = EncodingForCodePage(CodePage);
  // At the limit the buffer below has 2 * 0x3FFFFFF0 + 4 = 0x7FFFFFE4 units, which still fits the
  // int32_t that ICU takes.
  if (!e || Bytes.size() > kMaxDecodeBytes) return false;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open(e->IcuName, &status));
  if (U_FAILURE(status) || !conv) return false;
  // Malformed bytes become substitution characters instead of stopping the conversion.
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
  // One byte never gives more than two UTF-16 code units.
  Text.assign(Bytes.size() * 2 + 4, u'\0');
  status = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(conv.get(), Text.data(), static_cast<int32_t>(Text.size()), Bytes.data(),
                                  static_cast<int32_t>(Bytes.size()), &status);
  if (U_FAILURE(status)) {
    Text.clear();
    return false;
  }
  Text.resize(static_cast<size_t>(n));
  return true;
}

String HtDecodeHtmlBytes(std::string_view Bytes) {
  THtmlEncoding encoding;
  uint32_t codePage;
  return HtDecodeHtmlBytes(Bytes, encoding, codePage);
}

String HtDecodeHtmlBytes(std::string_view Bytes, THtmlEncoding& Encoding, uint32_t& Codepage) {
  const auto* b = reinterpret_cast<const uint8_t*>(Bytes.data());
  const size_t n = Bytes.size();
  Encoding = heDefault;
  Codepage = 0;
  const bool utf8Mark = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
  // Marks and UTF-16 are the text loader's: it decodes them alike.
  if (utf8Mark || (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF) || b[1] == 0))) {
    // A zero second byte counts as UTF-16 without a mark: '<' in little-endian order is 3C 00.
    Encoding = utf8Mark ? heUTF8 : heUTF16;
    return HtDecodeTextBytes(Bytes);
  }
  const std::string label = HtPrescanMetaCharset(b, n, kMetaPrescanReach);
  const THtCharsetEncoding* declared = label.empty() ? nullptr : HtMetaEncoding(BytesAsText(label));
  String text;
  // A UTF-8 declaration is left to the check below. A code page with no converter, or a failed
  // conversion, also falls through to it.
  if (declared && declared->CodePage != 65001 && HtDecodeCodePage(declared->CodePage, Bytes, text)) {
    Encoding = heANSI;
    Codepage = declared->CodePage;
    return text;
  }
  // ASCII reads the same in either decoding, and well-formed UTF-8 is UTF-8: only
  // other bytes need the guess.
  if (HtDecodeWellFormedUtf8(b, n, text)) {
    // ASCII alone settles nothing unless the meta said UTF-8.
    if (text.size() < n || (declared && declared->CodePage == 65001)) Encoding = heUTF8;
    // A multi-byte sequence gives fewer code units than bytes (C3 A9 gives one, a four-byte
    // sequence two), so equal sizes mean the bytes were all ASCII.
    return text;
  }
  size_t ascii = 0;
  while (ascii < n && b[ascii] < 0x80) ++ascii;
  // Only the guess is limited to INT32_MAX bytes; the decoding takes all of the rest.
  const int32_t count = static_cast<int32_t>(std::min<size_t>(n - ascii, INT32_MAX));
  const std::string_view rest = Bytes.substr(ascii);
  const bool utf8 = HtLooksLikeUTF8(b + ascii, count);
  String decoded = utf8 ? platform::Utf8ToString(rest) : platform::AnsiToString(rest);
  if (utf8) Encoding = heUTF8;
  // Each position is written afterwards, so nothing an earlier attempt left in text remains.
  text.resize(ascii + decoded.size());
  for (size_t i = 0; i < ascii; ++i) text[i] = b[i];
  std::copy(decoded.begin(), decoded.end(), text.begin() + static_cast<ptrdiff_t>(ascii));
  return text;
}

// Opens a converter as a trial, so the answer depends on what the ICU in use can open and not on
// the table alone.
bool HtCanDecodeCodePage(uint32_t CodePage) {
  const THtCharsetEncoding* e = EncodingForCodePage(CodePage);
  if (!e) return false;
  UErrorCode status = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(e->IcuName, &status);
  if (conv) ucnv_close(conv);
  return U_SUCCESS(status) && conv;
}

}  // namespace vyk
