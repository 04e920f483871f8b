// The parser's encoding work: a charset declared in a "meta" tag, the switch to
// UTF-8, and the guesses made from the bytes of a file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/Charsets.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/StringParser.h"

namespace vyk {

namespace {

// How much of a file GetFileEncoding looks at.
constexpr size_t kEncodingProbeBytes = 4096;
// HtSniffMetaCharset, and a meta in raw text met while parsing: a meta element must
// start within this many bytes (code units), as HTML's prescan may stop after 1024 bytes.
constexpr size_t kSniffReach = 1024;

// The code units of bytes 0x80..0x9F in the ANSI code page (the others are the same
// number as the byte), sorted by code unit with their bytes, for a binary search.
struct TAnsiHighControls {
  std::array<std::pair<char16_t, uint8_t>, 32> ByUnit{};

  TAnsiHighControls() {
    std::string bytes;
    for (int b = 0x80; b < 0xA0; ++b) bytes += static_cast<char>(b);
    const String decoded = platform::AnsiToString(bytes);
    for (size_t i = 0; i < ByUnit.size(); ++i)
      ByUnit[i] = {i < decoded.size() ? decoded[i] : char16_t(0), static_cast<uint8_t>(0x80 + i)};
    // Equal units keep byte order, so the first byte of a unit is found, as a scan in
    // byte order finds it.
    std::stable_sort(ByUnit.begin(), ByUnit.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  }
};

const TAnsiHighControls& AnsiHighControls() {
  static const TAnsiHighControls table;
  return table;
}

// The ANSI byte of a code unit above 0x7F outside 0xA0..0xFF; false when the code page
// has none.
bool AnsiHighByte(char16_t C, uint8_t& Byte) {
  const auto& high = AnsiHighControls().ByUnit;
  const auto at = std::lower_bound(high.begin(), high.end(), C, [](const auto& E, char16_t U) { return E.first < U; });
  if (at == high.end() || at->first != C) return false;
  Byte = at->second;
  return true;
}

// The ANSI byte of a code unit; false when the code page has none.
inline bool AnsiByte(char16_t C, uint8_t& Byte) {
  if (C < 0x80 || (C >= 0xA0 && C <= 0xFF)) {
    Byte = static_cast<uint8_t>(C);
    return true;
  }
  return AnsiHighByte(C, Byte);
}

// The ANSI bytes of Text into Out (room for Text.size()); false when a code unit has none.
bool AnsiBytesInto(std::u16string_view Text, char* out) {
  const char16_t* in = Text.data();
  const size_t n = Text.size();
  size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    // Sixteen units at a time while they are ASCII, as most of a page is.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), zero)) != 0xFFFF) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
#endif
    // One unit at a time up to the next block, or to the end.
    const size_t stop = std::min(n, i + 16);
    for (; i < stop; ++i) {
      uint8_t b;
      if (!AnsiByte(in[i], b)) return false;
      out[i] = static_cast<char>(b);
    }
  }
  return true;
}

// The text as ANSI bytes; false when a code unit has no byte, that is when the text
// did not come from 8-bit bytes and turning it back would lose characters.
bool AnsiBytesOf(std::u16string_view Text, std::string& Bytes) {
  // A piece at a time into a small buffer, appended: the bytes are written once, not
  // zero-filled first.
  Bytes.clear();
  Bytes.reserve(Text.size());
  char piece[2048];
  for (size_t at = 0; at < Text.size(); at += std::size(piece)) {
    const std::u16string_view part = Text.substr(at, std::size(piece));
    if (!AnsiBytesInto(part, piece)) return false;
    Bytes.append(piece, part.size());
  }
  return true;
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
  // holds characters the 8-bit code page lacks did not come from 8-bit bytes. Once
  // it does, the guess reads the test's own bytes (up to a zero, where the text ends).
  auto looksLikeUTF8 = [&] {
    std::string_view b = std::string_view(bytes).substr(static_cast<size_t>(test.data() - rest.data()));
    b = b.substr(0, b.find('\0'));
    return HtLooksLikeUTF8(reinterpret_cast<const uint8_t*>(b.data()),
                           static_cast<int32_t>(std::min<size_t>(b.size(), INT32_MAX)));
  };
  if (AnsiBytesOf(rest, bytes) && looksLikeUTF8()) {
    // Well-formed bytes, as most are, decode in one pass of ASCII blocks.
    String text;
    if (!HtDecodeWellFormedUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text)) {
      // The attempt's room goes before the general decoder takes its own.
      text.clear();
      text.shrink_to_fit();
      text = platform::Utf8ToString(bytes);
    }
    ReplaceRest(std::move(text));
    Encoding = heUTF8;
    RecodeReadText(heUTF8, 0);
  } else {
    Encoding = heUTF8;
  }
}

void THtmlParser::RecodeReadText(THtmlEncoding NewEncoding, uint32_t NewCodePage) {
  if (!Root) return;
  if (!FragmentContext) {
    Root->Recode(NewEncoding, NewCodePage);
    return;
  }
  // A fragment's element was not read from this text: only what the text built is.
  for (int32_t i = 0; i < Root->Count(); ++i)
    if (THtNode* child = Root->GetNode(i); HtIsHtmlNode(child)) static_cast<THtmlNode*>(child)->Recode(NewEncoding, NewCodePage);
}

void THtmlParser::MetaCharset() {
  if (FEncodingProcessed || !Attributes || Attributes->Count() == 0) return;
  // The tag as the standard's prescan reads a meta, from its text: a label cut short by
  // a quote ("charset=x\"") names nothing, and a label that names no encoding leaves
  // the choice to a later meta.
  TStringParser& sp = Tokenizer->Parser();
  const char16_t* end = sp.PTail();
  if (!FTagStart || FTagStart < sp.Text().data() || FTagStart >= end) return;
  ActOnMetaLabel(HtMetaTagCharset(std::u16string_view(FTagStart, static_cast<size_t>(end - FTagStart))));
}

void THtmlParser::MetaCharsetInRawText(int32_t Start, int32_t End) {
  const std::u16string_view text = Tokenizer->Parser().Text();
  if (Start < 0 || End < Start || static_cast<size_t>(End) > text.size() || static_cast<size_t>(Start) >= kSniffReach)
    return;
  const std::u16string_view raw = text.substr(static_cast<size_t>(Start), static_cast<size_t>(End - Start));
  ActOnMetaLabel(HtPrescanTextMetaCharset(raw, kSniffReach - static_cast<size_t>(Start)));
}

void THtmlParser::ActOnMetaLabel(const std::string& Label) {
  TStringParser& sp = Tokenizer->Parser();
  const THtCharsetEncoding* encoding = Label.empty() ? nullptr : HtMetaEncoding(String(Label.begin(), Label.end()));
  if (!encoding) return;
  FEncodingProcessed = true;
  if (encoding->CodePage == 65001) {
    ChangeEncoding(heUTF8, 0);
    return;
  }
  const uint32_t codePage = encoding->CodePage;
  // A code page without a converter is treated as no code page: re-decoding with it
  // would wipe the text.
  if (!HtCanDecodeCodePage(codePage) || Encoding != heDefault) return;
  const std::u16string_view rest(sp.PTail(), sp.Text().size() - static_cast<size_t>(sp.Pos() - 1));
  std::string bytes;
  // Deliberately "has an ANSI byte" rather than "below 256": the text came from the
  // ANSI code page, whose bytes 0x80..0x9F are mostly characters above U+00FF.
  if (AnsiBytesOf(rest, bytes)) {
    String decoded;
    if (HtDecodeCodePage(codePage, bytes, decoded) && !decoded.empty()) ReplaceRest(std::move(decoded));
  }
  Encoding = heANSI;
  Codepage = codePage;
  RecodeReadText(heANSI, codePage);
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
  // The charset a meta element anywhere in the bytes read declares, found as HTML's
  // prescan finds it.
  const std::string label = HtPrescanMetaCharset(b, got, got);
  const THtCharsetEncoding* encoding = label.empty() ? nullptr : HtMetaEncoding(String(label.begin(), label.end()));
  ACodePage = encoding ? encoding->CodePage : 0;
  return heDefault;
}

uint32_t THtmlParser::CharsettoCodepage(std::u16string_view ACharset) {
  // A content-type value names its charset after "charset="; anything else is a label.
  if (const std::u16string_view named = HtCharsetFromContentType(ACharset); !named.empty()) ACharset = named;
  const THtCharsetEncoding* encoding = HtEncodingForLabel(ACharset);
  return encoding ? encoding->CodePage : 0;
}

uint32_t HtSniffMetaCharset(const uint8_t* Bytes, int32_t Count) {
  if (!Bytes || Count <= 0) return 0;
  const std::string label = HtPrescanMetaCharset(Bytes, static_cast<size_t>(Count), kSniffReach);
  if (label.empty()) return 0;
  const THtCharsetEncoding* encoding = HtMetaEncoding(String(label.begin(), label.end()));
  return encoding ? encoding->CodePage : 0;
}

namespace {

// The UTF-8 guess over Count bytes that ByteAt(i) answers; PastAscii(i) is where the
// run of ASCII bytes from i ends (i itself when it does not know).
template <class ByteAt, class AsciiEnd>
bool LooksLikeUTF8(ByteAt&& Byte, AsciiEnd&& PastAscii, int32_t Count) {
  bool answer = false;
  int32_t i = 0;
  auto cont = [&](int32_t k) { return k < Count && IsContinuation(Byte(k)); };
  auto in = [&](int32_t k, uint8_t lo, uint8_t hi) { return k < Count && Byte(k) >= lo && Byte(k) <= hi; };
  while (i < Count) {
    const uint8_t b = Byte(i);
    if (b < 0x80) {
      i = PastAscii(i + 1);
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
  // ASCII is skipped eight bytes at a time.
  auto pastAscii = [Bytes, Count](int32_t i) {
    while (i + 8 <= Count) {
      uint64_t word;
      std::memcpy(&word, Bytes + i, sizeof word);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    return i;
  };
  return LooksLikeUTF8([Bytes](int32_t i) { return Bytes[i]; }, pastAscii, Count);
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
      [](int32_t i) { return i; }, count);
}

}  // namespace vyk
