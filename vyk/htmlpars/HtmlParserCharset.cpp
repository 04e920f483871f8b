// The parser's encoding work: a charset declared in a "meta" tag, the switch to
// UTF-8, and the guesses made from the bytes of a file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cerrno>
#include <string>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htmlpars/StringParser.h"

namespace vyk {

namespace {

// How much of a file GetFileEncoding looks at.
constexpr size_t kEncodingProbeBytes = 4096;
// HtSniffMetaCharset: the margin kept at the end of the buffer and the reach.
constexpr int32_t kSniffMargin = 20;
constexpr int32_t kSniffReach = 1000;

char16_t AsciiLower(char16_t C) { return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C; }

String AsciiLowerCase(std::u16string_view S) {
  String result(S);
  for (char16_t& c : result) c = AsciiLower(c);
  return result;
}

// The code units of bytes 0x80..0x9F in the ANSI code page (the others are the same
// number as the byte).
const std::array<char16_t, 32>& AnsiHighControls() {
  static const std::array<char16_t, 32> table = [] {
    std::array<char16_t, 32> t{};
    std::string bytes;
    for (int b = 0x80; b < 0xA0; ++b) bytes += static_cast<char>(b);
    const String decoded = platform::AnsiToString(bytes);
    for (size_t i = 0; i < t.size() && i < decoded.size(); ++i) t[i] = decoded[i];
    return t;
  }();
  return table;
}

// The ANSI byte of a code unit; false when the code page has none.
bool AnsiByte(char16_t C, uint8_t& Byte) {
  if (C < 0x80 || (C >= 0xA0 && C <= 0xFF)) {
    Byte = static_cast<uint8_t>(C);
    return true;
  }
  const auto& high = AnsiHighControls();
  for (size_t i = 0; i < high.size(); ++i)
    if (high[i] == C) {
      Byte = static_cast<uint8_t>(0x80 + i);
      return true;
    }
  return false;
}

// The text as ANSI bytes; false when a code unit has no byte, that is when the text
// did not come from 8-bit bytes and turning it back would lose characters.
bool AnsiBytesOf(std::u16string_view Text, std::string& Bytes) {
  Bytes.resize(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    uint8_t b;
    if (!AnsiByte(Text[i], b)) return false;
    Bytes[i] = static_cast<char>(b);
  }
  return true;
}

// Bytes decoded in a code page; empty when the code page is not known here.
String DecodeOrEmpty(uint32_t CodePage, std::string_view Bytes) {
  try {
    return platform::DecodeCodePage(static_cast<int>(CodePage), Bytes);
  } catch (const platform::Exception&) {
    return String();
  }
}

bool CodePageKnown(uint32_t CodePage) {
  if (CodePage == 0 || CodePage > 65535) return false;
  try {
    platform::DecodeCodePage(static_cast<int>(CodePage), "a");
    return true;
  } catch (const platform::Exception&) {
    return false;
  }
}

bool IsContinuation(uint8_t B) { return B >= 0x80 && B <= 0xBF; }

}  // namespace

// --- the switch to UTF-8 and the meta charset ---

void THtmlParser::ChangeEncoding(THtmlEncoding NewEncoding, uint32_t /*NewCodePage*/) {
  if (NewEncoding != heUTF8 || NewEncoding == Encoding) return;
  TStringParser& sp = Tokenizer->Parser();
  const std::u16string_view rest(sp.PTail(), sp.Text().size() - static_cast<size_t>(sp.Pos() - 1));
  std::u16string_view test = rest;
  // The head is mostly markup; the body tells more about the bytes.
  if (const size_t head = rest.find(u"</head>"); head != std::u16string_view::npos) test = rest.substr(head);
  std::string bytes;
  // Deliberately only for text that turns back into bytes without loss: text that
  // holds characters the 8-bit code page lacks did not come from 8-bit bytes.
  if (HtLooksLikeUTF8Text(test) && AnsiBytesOf(rest, bytes)) {
    ReplaceRest(platform::Utf8ToString(bytes));
    Encoding = heUTF8;
    if (Root) Root->Recode(heUTF8, 0);
  } else {
    Encoding = heUTF8;
  }
}

void THtmlParser::MetaCharset() {
  if (FEncodingProcessed || !Attributes || Attributes->Count() == 0) return;
  String charset;
  if (AsciiLowerCase(Attributes->GetAttribute(u"http-equiv")) == u"content-type")
    charset = AsciiLowerCase(Attributes->GetAttribute(u"content"));
  if (charset.empty()) charset = AsciiLowerCase(Attributes->GetAttribute(u"charset"));
  if (charset.empty()) return;
  FEncodingProcessed = true;
  if (charset.find(u"utf-8") != String::npos) {
    ChangeEncoding(heUTF8, 0);
    return;
  }
  const uint32_t codePage = CharsettoCodepage(charset);
  // A code page the platform cannot decode is treated as no code page: re-decoding
  // with it would wipe the text.
  if (!CodePageKnown(codePage) || Encoding != heDefault) return;
  TStringParser& sp = Tokenizer->Parser();
  const std::u16string_view rest(sp.PTail(), sp.Text().size() - static_cast<size_t>(sp.Pos() - 1));
  std::string bytes;
  // Deliberately "has an ANSI byte" rather than "below 256": the text came from the
  // ANSI code page, whose bytes 0x80..0x9F are mostly characters above U+00FF.
  if (AnsiBytesOf(rest, bytes)) {
    const String decoded = DecodeOrEmpty(codePage, bytes);
    if (!decoded.empty()) ReplaceRest(decoded);
  }
  Encoding = heANSI;
  Codepage = codePage;
  if (Root) Root->Recode(heANSI, codePage);
}

// --- guesses from bytes ---

THtmlEncoding THtmlParser::GetFileEncoding(std::u16string_view AFileName, uint32_t& ACodePage) {
  ACodePage = 0;
  const std::string name = platform::StringToUtf8(AFileName);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) platform::RaiseFileOpenError(name, errno);
  std::string bytes(kEncodingProbeBytes, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  if (bytes.empty()) return heDefault;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  if (got >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return heUTF8;
  if (got >= 2 && b[0] == 0xFF && b[1] == 0xFE) return heUTF16;
  const String text = platform::AnsiToString(bytes);
  if (text.find(std::u16string_view(u"\0<", 2)) != String::npos) return heUTF16;
  if (HtLooksLikeUTF8(b, static_cast<int32_t>(got))) return heUTF8;
  const String lower = AsciiLowerCase(text);
  const size_t charset = lower.find(u"charset");
  if (charset == String::npos) return heDefault;
  size_t at = lower.find(u'=', charset);
  if (at == String::npos) return heDefault;
  ++at;
  while (at < lower.size() && (lower[at] == u' ' || lower[at] == u'"')) ++at;
  if (at >= lower.size()) return heDefault;
  size_t end = at + 1;
  while (end < lower.size() && lower[end] != 0 && lower[end] != u'"' && lower[end] != u'>') ++end;
  ACodePage = CharsettoCodepage(std::u16string_view(lower).substr(at, end - at));
  return heDefault;
}

uint32_t THtmlParser::CharsettoCodepage(std::u16string_view ACharset) {
  struct Entry {
    std::u16string_view Name;
    uint32_t CodePage;
  };
  static constexpr Entry kBefore[] = {
      {u"iso-8859-1", 1252},  {u"iso-8859-2", 28592}, {u"iso-8859-5", 28595}, {u"iso-8859-6", 28596},
      {u"iso-8859-7", 28597}, {u"iso-8859-9", 1254},  {u"iso-8859-8", 1255},  {u"koi8", 20866},
  };
  static constexpr Entry kAfter[] = {{u"gb2312", 936}, {u"utf-8", 65001}, {u"big5", 950}};
  for (const Entry& e : kBefore)
    if (ACharset.find(e.Name) != std::u16string_view::npos) return e.CodePage;
  if (const size_t w = ACharset.find(u"windows-"); w != std::u16string_view::npos) {
    int32_t value = 0;
    const std::u16string_view digits = ACharset.substr(w + 8, 4);
    return HtTryStrToInt(digits, value) && value > 0 ? static_cast<uint32_t>(value) : 0;
  }
  for (const Entry& e : kAfter)
    if (ACharset.find(e.Name) != std::u16string_view::npos) return e.CodePage;
  return 0;
}

uint32_t HtSniffMetaCharset(const uint8_t* Bytes, int32_t Count) {
  if (!Bytes || Count < kSniffMargin) return 0;
  const int32_t limit = std::min(Count - kSniffMargin, kSniffReach);
  auto at = [&](int32_t i, const char* s) {
    for (int32_t k = 0; s[k]; ++k)
      if (i + k >= Count || Bytes[i + k] != static_cast<uint8_t>(s[k])) return false;
    return true;
  };
  for (int32_t i = 0; i < limit; ++i) {
    if (!at(i, "<met") && !at(i, "<MET")) continue;
    int32_t j = i + 5;
    // Look for "char" up to the tag's end.
    while (j < limit && Bytes[j] != '>' && !at(j, "char")) ++j;
    if (j >= limit) return 0;
    if (Bytes[j] == '>') {
      i = j;
      continue;
    }
    j += 7;
    while (j < limit && Bytes[j] != '=') ++j;
    if (j >= limit) return 0;
    ++j;
    while (j < limit && Bytes[j] == ' ') ++j;
    if (j < limit && (Bytes[j] == '"' || Bytes[j] == '\'')) ++j;
    String name;
    for (; j < limit; ++j) {
      const uint8_t c = Bytes[j];
      if (c == ' ' || c == '"' || c == '\'' || c == '>') break;
      name += AsciiLower(static_cast<char16_t>(c));
    }
    return THtmlParser::CharsettoCodepage(name);
  }
  return 0;
}

namespace {

// The UTF-8 guess over Count bytes that ByteAt(i) answers.
template <class ByteAt>
bool LooksLikeUTF8(ByteAt&& Byte, int32_t Count) {
  bool answer = false;
  int32_t i = 0;
  auto cont = [&](int32_t k) { return k < Count && IsContinuation(Byte(k)); };
  auto in = [&](int32_t k, uint8_t lo, uint8_t hi) { return k < Count && Byte(k) >= lo && Byte(k) <= hi; };
  while (i < Count) {
    const uint8_t b = Byte(i);
    if (b < 0x80) {
      ++i;
    } else if (b == 0xC0 || b == 0xC1) {
      return false;
    } else if (b >= 0xC2 && b <= 0xDF) {
      if (!cont(i + 1)) return false;
      answer = true;
      i += 2;
    } else if ((b == 0xE0 && in(i + 1, 0xA0, 0xBF) && cont(i + 2)) ||
               (b == 0xED && in(i + 1, 0x80, 0x9F) && cont(i + 2)) ||
               (((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) && cont(i + 1) && cont(i + 2))) {
      answer = true;
      i += 3;
    } else {
      // A stray continuation byte, a four-byte lead or a bad three-byte sequence.
      return answer;
    }
  }
  return answer;
}

}  // namespace

bool HtLooksLikeUTF8(const uint8_t* Bytes, int32_t Count) {
  return LooksLikeUTF8([Bytes](int32_t i) { return Bytes[i]; }, Count);
}

bool HtLooksLikeUTF8Text(std::u16string_view Text) {
  // The string ends at its first zero.
  const size_t zero = Text.find(u'\0');
  if (zero != std::u16string_view::npos) Text = Text.substr(0, zero);
  const int32_t count = static_cast<int32_t>(std::min<size_t>(Text.size(), INT32_MAX));
  return LooksLikeUTF8(
      [Text](int32_t i) {
        const char16_t c = Text[static_cast<size_t>(i)];
        if (c < 0x80) return static_cast<uint8_t>(c);
        uint8_t b;
        // A character the code page lacks reads as "?", as the 8-bit conversion writes it.
        return AnsiByte(c, b) ? b : uint8_t('?');
      },
      count);
}

}  // namespace vyk
