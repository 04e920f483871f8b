/*
 * Splits RTF bytes into tokens, one per call of Next, and decodes text on the way. ReadToken picks
 * the reader by the first byte and overwrites the shared FToken; Next drops suppressed regions and
 * passes what remains to Bookkeep, which tracks header, footer and shape text groups, sections and
 * whether body content has begun. Decoding uses the code page and symbol font in force when a
 * token is read, so a change has to be made before the next call. After a \bin word the caller has
 * to use SkipBinary before reading on, as it works from the current token and position.
 */
#include "vyk/htoffice/rtf/RTFTokenizer.h"

#include <limits>

#include "platform/rtl/CodePage.h"
#include "vyk/htoffice/SymbolFonts.h"

namespace vyk {

namespace {

constexpr int32_t kSymbolCodePage = 2;
// Unknown code pages decode as the ANSI page rather than failing the conversion.
constexpr int32_t kFallbackCodePage = 1252;

bool IsLetter(uint8_t B) { return (B >= 'a' && B <= 'z') || (B >= 'A' && B <= 'Z'); }
bool IsDigit(uint8_t B) { return B >= '0' && B <= '9'; }

int32_t HexValue(uint8_t B) {
  if (B >= '0' && B <= '9') return B - '0';
  if (B >= 'a' && B <= 'f') return B - 'a' + 10;
  if (B >= 'A' && B <= 'F') return B - 'A' + 10;
  return -1;
}

}  // namespace

TRTFTokenizer::TRTFTokenizer(std::vector<uint8_t> Data) : FData(std::move(Data)) {
  FEnd = FData.size();
  FHexBuffer.reserve(64);
}

TRTFTokenizer::~TRTFTokenizer() = default;

bool TRTFTokenizer::Next() {
  if (!ReadToken()) {
    FEof = true;
    return false;
  }
  // A \htmlrtf without a number has Param -1 and so starts a region too. The closing \htmlrtf0 is
  // not dropped: it becomes the token the caller sees.
  if (FToken.Kind == rtkControlWord && FToken.Text == u"htmlrtf" && FToken.Param != 0) {
    FSawHtmlRtf = true;
    // A suppressed region: everything up to \htmlrtf0 is dropped, braces included.
    for (;;) {
      if (!ReadToken()) {
        FEof = true;
        return false;
      }
      if (FToken.Kind != rtkControlWord) continue;
      if (FToken.Text == u"htmlrtf" && FToken.Param == 0) break;
      // Raw data could contain bytes that look like braces or like \htmlrtf0, so it is jumped
      // over.
      if (FToken.Text == u"bin" && FToken.Param > 0) SkipBinary();
    }
  }
  Bookkeep();
  return true;
}

void TRTFTokenizer::Bookkeep() {
  const TRTFToken& t = FToken;
  if (t.Kind == rtkGroupClose) {
    // ReadToken has already lowered FDepth. For a \header at depth 2, inner groups close back to 2
    // and change nothing; its own brace leads to 1 and ends the region.
    if (FDepth < FHFDepth) FHFDepth = 0;
    return;
  }
  if (t.Kind != rtkControlWord) {
    // Text counts as body only at the outer level, so the contents of tables such as the font
    // table, which sit in deeper groups, do not.
    if (!FBodySeen && FHFDepth == 0 && FDepth <= 1 && (t.Kind == rtkChar || (t.Kind == rtkText && !t.Text.empty())))
      FBodySeen = true;
    return;
  }
  const std::u16string_view w = t.Text;
  // Most words are none of these: filter by length and first letter first.
  switch (w.size()) {
    // A word compared further down has to pass this switch as well: shptxt gets through by length
    // 6 and its s, dptxbxtext by length 10 and its d.
    case 3:
      if (w[0] != u'p' && w[0] != u't') return;
      break;
    case 4:
      if (w[0] != u's' && w[0] != u'p') return;
      break;
    case 5:
      if (w[0] != u's') return;
      break;
    case 6:
      if (w[0] != u'f' && w[0] != u'h' && w[0] != u's') return;
      break;
    case 7:
      if (w[0] != u'f' && w[0] != u'h' && w[0] != u't') return;
      break;
    case 10:
      if (w[0] != u'd') return;
      break;
    default:
      return;
  }
  if (w == u"sect") {
    ++FSectionCount;
    const size_t index = static_cast<size_t>(FSectionCount - 1);
    if (index >= FSectTitlePage.size()) FSectTitlePage.resize(FSectTitlePage.size() * 2 + 16, false);
    // Stores the flag for the section that ends here. FTitlePage itself is kept, so the next
    // section inherits it until a \sectd or \titlepg changes it.
    FSectTitlePage[index] = FTitlePage;
    if (FHFDepth == 0) FBodySeen = true;
    return;
  }
  // Inside a header, footer or shape text the words below are ignored: a \par there is no body
  // content, and a nested region does not replace the depth of the outer one.
  if (FHFDepth != 0) return;
  if (w == u"header" || w == u"headerl" || w == u"headerr" || w == u"headerf" || w == u"footer" ||
      w == u"footerl" || w == u"footerr" || w == u"footerf" || w == u"shptxt" || w == u"dptxbxtext")
    FHFDepth = FDepth;
  else if (w == u"facingp") {
    if (!FBodySeen) FFacingPages = t.Param != 0;
  } else if (w == u"par" || w == u"page" || w == u"tab")
    FBodySeen = true;
  else if (w == u"titlepg")
    FTitlePage = t.Param != 0;
  else if (w == u"sectd")
    FTitlePage = false;
}

// N counts from 0. A section whose \sect has not been read yet gets the current flag.
bool TRTFTokenizer::SectionTitlePage(int32_t N) const {
  if (N >= 0 && N < FSectionCount && static_cast<size_t>(N) < FSectTitlePage.size())
    return FSectTitlePage[static_cast<size_t>(N)];
  return FTitlePage;
}

bool TRTFTokenizer::ReadToken() {
  if (FCur >= FEnd) return false;
  const uint8_t b = FData[FCur];
  // Brace and semicolon tokens set Kind alone; Text and Param still hold values of an earlier
  // token. A semicolon is a token of its own only in first place: "Arial;" comes out as one text.
  switch (b) {
    case ';':
      FToken.Kind = rtkSemicolon;
      ++FCur;
      return true;
    case '{':
      FToken.Kind = rtkGroupOpen;
      ++FDepth;
      ++FCur;
      while (FCur < FEnd && (FData[FCur] == '\r' || FData[FCur] == '\n')) ++FCur;
      return true;
    case '}':
      FToken.Kind = rtkGroupClose;
      --FDepth;
      ++FCur;
      return true;
    case '\\':
      if (FCur + 1 < FEnd) {
        const uint8_t n = FData[FCur + 1];
        // Only these four escapes start a text. A \~ directly after a control word therefore
        // arrives as a control symbol, while one within running text becomes U+00A0 in ReadText.
        if (n == '\'' || n == '\\' || n == '{' || n == '}') {
          ReadText();
          return true;
        }
      }
      ReadControlWord();
      return true;
    default:
      ReadText();
      return true;
  }
}

void TRTFTokenizer::ReadControlWord() {
  ++FCur;
  const size_t start = FCur;
  while (FCur < FEnd && IsLetter(FData[FCur])) ++FCur;
  FToken.Param = -1;
  if (FCur == start) {
    FToken.Kind = rtkControlSymbol;
    FToken.Text.clear();
    if (FCur < FEnd) {
      FToken.Text.push_back(static_cast<char16_t>(FData[FCur]));
      ++FCur;
      if (FCur < FEnd && FData[FCur] == ' ') ++FCur;
    }
    return;
  }
  FToken.Kind = rtkControlWord;
  FToken.Text.assign(FData.begin() + static_cast<ptrdiff_t>(start), FData.begin() + static_cast<ptrdiff_t>(FCur));
  bool hasParam = false;
  if (FCur < FEnd && FData[FCur] == ' ') {
    ++FCur;
  } else if (FCur < FEnd && (IsDigit(FData[FCur]) ||
                              (FData[FCur] == '-' && FCur + 1 < FEnd && IsDigit(FData[FCur + 1])))) {
    // A sign without digits is no number: it stays for the text that follows.
    FToken.Param = ReadNumber();
    hasParam = true;
    if (FCur < FEnd && FData[FCur] == ' ') ++FCur;
  }
  // Deliberately, a \u without a number is no character (U+FFFF is not one), and
  // neither is \u0, which would put a NUL into the text.
  int64_t code = FToken.Param % 65536;
  if (code < 0) code += 65536;
  if (FToken.Text == u"u" && hasParam && code != 0 && FCur < FEnd) {
    FToken.Kind = rtkChar;
    // A symbol font's private-use code shows its meaning, as its byte form does.
    if (code >= 0xF020 && code <= 0xF0FF && (FSymbolFont || EffectiveCodePage() == kSymbolCodePage))
      code = SymbolToUnicode(static_cast<char16_t>(code));
    FToken.Text.assign(1, static_cast<char16_t>(code));
    SkipUnicodeFallback();
  }
}

// The format's parameters are signed 32-bit numbers: longer digit runs clamp there
// instead of overflowing.
int64_t TRTFTokenizer::ReadNumber() {
  bool negative = false;
  if (FCur < FEnd && (FData[FCur] == '-' || FData[FCur] == '+')) {
    negative = FData[FCur] == '-';
    ++FCur;
  }
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  while (FCur < FEnd && IsDigit(FData[FCur])) {
    // Digits past the limit are consumed but not added, so value cannot overflow: 2147483648
    // returns 2147483647, and -9999999999 returns -2147483648.
    if (value < kLimit) value = value * 10 + (FData[FCur] - '0');
    ++FCur;
  }
  if (negative) return value > kLimit ? -kLimit : -value;
  return value > kLimit - 1 ? kLimit - 1 : value;
}

// The fallback of a \u character. A "\'" escape counts as one, and so does a whole
// control word or symbol (the format's rule, rather than its backslash alone).
// Deliberately, a brace ends the fallback: passing it would unbalance the groups.
void TRTFTokenizer::SkipUnicodeFallback() {
  for (int32_t n = FUcSkip; n > 0 && FCur < FEnd; --n) {
    const uint8_t b = FData[FCur];
    if (b == '{' || b == '}') return;
    // A plain byte counts as one fallback character.
    if (b != '\\' || FCur + 1 >= FEnd) {
      ++FCur;
      continue;
    }
    const uint8_t next = FData[FCur + 1];
    if (next == '\'') {
      // Backslash, quote and two digits; the minimum keeps the position inside data that ends
      // within the escape.
      FCur = std::min(FEnd, FCur + 4);
    } else if (IsLetter(next)) {
      FCur += 1;
      while (FCur < FEnd && IsLetter(FData[FCur])) ++FCur;
      if (FCur < FEnd && (FData[FCur] == '-' || IsDigit(FData[FCur]))) {
        ++FCur;
        while (FCur < FEnd && IsDigit(FData[FCur])) ++FCur;
      }
      // The space that delimits a control word is part of it and does not count separately.
      if (FCur < FEnd && FData[FCur] == ' ') ++FCur;
    } else if (next == '{' || next == '}' || next == '\\') {
      FCur += 2;
    } else {
      FCur += 2;
    }
  }
}

void TRTFTokenizer::ReadText() {
  FToken.Kind = rtkText;
  FToken.Text.clear();
  // The bytes from run to FCur are still undecoded. They have to be flushed before FCur passes an
  // escape or line break, or the output would lose its order or take in the escape's own bytes.
  size_t run = FCur;
  auto flush = [&] {
    if (FCur > run) AppendDecoded(FData.data() + run, FCur - run, false);
  };
  while (FCur < FEnd) {
    const uint8_t b = FData[FCur];
    if (b == 0 || b == '{' || b == '}') break;
    if (b == '\r' || b == '\n') {
      flush();
      ++FCur;
      run = FCur;
      continue;
    }
    if (b == '\\') {
      if (FEnd - FCur < 2) break;
      const uint8_t n = FData[FCur + 1];
      char16_t ch = 0;
      switch (n) {
        case '\'':
          flush();
          FCur += 2;
          DecodeHexRun();
          // One hex escape makes the whole token rtkChar, including plain text before and after
          // it.
          FToken.Kind = rtkChar;
          run = FCur;
          continue;
        case '-':
        case '_':
          ch = u'-';
          break;
        case '~':
          ch = u'\u00A0';
          break;
        case '*':
        case ':':
        case '\\':
        case '{':
        case '|':
        case '}':
          ch = n;
          break;
        default:
          break;
      }
      // A control word or another symbol follows: the token ends in front of the backslash, where
      // ReadToken picks up.
      if (ch == 0) break;
      flush();
      FToken.Text.push_back(ch);
      FCur += 2;
      run = FCur;
      continue;
    }
    ++FCur;
  }
  flush();
  // Steps over the NUL that ended the text; otherwise the next read would stop at the same byte
  // again without getting ahead.
  if (FCur < FEnd && FData[FCur] == 0) ++FCur;
}

// Gathers adjacent escapes before decoding, because a character may take two of them: \'82\'a0 is
// a single character in code page 932. Entered with FCur just behind the quote. If no two hex
// digits follow, they stay in place and are read as plain text.
void TRTFTokenizer::DecodeHexRun() {
  FHexBuffer.clear();
  while (FEnd - FCur >= 2) {
    const int32_t high = HexValue(FData[FCur]);
    const int32_t low = HexValue(FData[FCur + 1]);
    if (high < 0 || low < 0) break;
    FHexBuffer.push_back(static_cast<uint8_t>(high * 16 + low));
    FCur += 2;
    if (FCur < FEnd && FData[FCur] == ' ') {
      FHexBuffer.push_back(' ');
      ++FCur;
    }
    if (FEnd - FCur >= 3 && FData[FCur] == '\\' && FData[FCur + 1] == '\'') {
      FCur += 2;
      continue;
    }
    break;
  }
  AppendDecoded(FHexBuffer.data(), FHexBuffer.size(), true);
}

void TRTFTokenizer::AppendDecoded(const uint8_t* Bytes, size_t Count, bool FromEscapes) {
  if (Count == 0) return;
  int32_t page = EffectiveCodePage();
  if (page == 0) {
    // With no code page set, plain bytes become the characters of the same number, while escapes
    // are read in the ANSI page.
    if (!FromEscapes) {
      FToken.Text.append(Bytes, Bytes + Count);
      return;
    }
    page = platform::kAnsiCodePage;
  }
  if (page == kSymbolCodePage || (FSymbolFont && FromEscapes)) {
    for (size_t i = 0; i < Count; ++i) FToken.Text.push_back(SymbolToUnicode(Bytes[i]));
    return;
  }
  if (page != FDecoderPage) {
    FDecoder = platform::TCodePageDecoder::Open(page);
    if (!FDecoder) FDecoder = platform::TCodePageDecoder::Open(kFallbackCodePage);
    // Remembers the page asked for even when the fallback was opened, so an unknown page is not
    // tried again for the next run.
    FDecoderPage = page;
  }
  FToken.Text += FDecoder->Decode(std::string_view(reinterpret_cast<const char*>(Bytes), Count));
}

// Returns false and leaves the position alone when the length in Param does not fit the data; a
// \bin without a number, Param -1, ends up here too.
bool TRTFTokenizer::SkipBinary() {
  const int64_t n = FToken.Param;
  if (n < 0) return false;
  const int64_t available = FCur < FEnd ? static_cast<int64_t>(FEnd - FCur) : 0;
  if (n <= available) {
    // The length is accepted only if the data is followed, after blanks, by a backslash, a brace
    // or the end of the input.
    size_t p = FCur + static_cast<size_t>(n);
    while (p < FEnd && (FData[p] == '\t' || FData[p] == '\r' || FData[p] == '\n' || FData[p] == ' ')) ++p;
    if (p < FEnd && FData[p] != '\\' && FData[p] != '{' && FData[p] != '}') return false;
    FCur += static_cast<size_t>(n);
    return true;
  }
  // The length exceeds what is left. If the input, trailing blanks and NULs aside, still ends in a
  // closing brace, the length is taken as wrong; otherwise the data counts as cut off and the rest
  // is skipped.
  size_t last = FEnd;
  while (last > FCur) {
    const uint8_t b = FData[last - 1];
    if (b != 0 && b != '\t' && b != '\n' && b != '\r' && b != 0x1A && b != ' ') break;
    --last;
  }
  if (last > FCur && FData[last - 1] == '}') return false;
  FCur = FEnd;
  return true;
}

}  // namespace vyk
