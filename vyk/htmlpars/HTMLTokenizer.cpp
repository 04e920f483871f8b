#include "vyk/htmlpars/HTMLTokenizer.h"

#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vyk/htdictionary.h"
#include "vyk/htmlpars/Entities.h"
#include "vyk/htmlpars/NameCache.h"
#include "vyk/htmlpars/StringParser.h"
#include "vyk/htmlpars/StringRec.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

uint8_t HtCharClassTable[2][256];

namespace {

// WHATWG HTML, "numeric character reference end state": code points 0x80..0x9F
// read as Windows-1252; 0 marks the five that stay as they are.
constexpr char16_t kC1Replacements[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The longest reference name looked at: offsets 0..25 after the '&'.
constexpr int32_t kEntityScanLimit = 26;

uint8_t ClassOf(char16_t C, bool AInTag) {
  return C < 256 ? HtCharClassTable[AInTag ? 1 : 0][C] : uint8_t(ccOther);
}

bool IsAsciiUpper(char16_t C) { return C >= u'A' && C <= u'Z'; }

char16_t AsciiLower(char16_t C) { return IsAsciiUpper(C) ? char16_t(C + 32) : C; }

// Whether the text begins with Lower, reading ASCII capitals as lower case.
bool StartsWithNoCase(std::u16string_view Text, std::u16string_view Lower) {
  if (Text.size() < Lower.size()) return false;
  for (size_t i = 0; i < Lower.size(); ++i)
    if (AsciiLower(Text[i]) != Lower[i]) return false;
  return true;
}

bool IsLineOrParagraphSeparator(char16_t C) { return (C | 1) == 0x2029; }

// The end of a run of text: the first '<' or '&' from Q on (End when none), noting
// whether the run holds U+2028 or U+2029.
const char16_t* TextRunEnd(const char16_t* Q, const char16_t* End, bool& Separators) {
#if defined(__SSE2__)
  const __m128i less = _mm_set1_epi16(u'<');
  const __m128i amp = _mm_set1_epi16(u'&');
  const __m128i one = _mm_set1_epi16(1);
  const __m128i separator = _mm_set1_epi16(static_cast<short>(0x2029));
  for (; End - Q >= 8; Q += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Q));
    const int stop = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, less), _mm_cmpeq_epi16(v, amp)));
    const int separators = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(v, one), separator));
    if (stop != 0) {
      const int at = __builtin_ctz(static_cast<unsigned>(stop));
      if (separators & ((1 << at) - 1)) Separators = true;
      return Q + at / 2;
    }
    if (separators != 0) Separators = true;
  }
#endif
  for (; Q < End; ++Q) {
    const char16_t c = *Q;
    if (c == u'<' || c == u'&') break;
    if (IsLineOrParagraphSeparator(c)) Separators = true;
  }
  return Q;
}

// The first Quote or '&' from Q on; End when none.
const char16_t* QuotedRunEnd(const char16_t* Q, const char16_t* End, char16_t Quote) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi16(static_cast<short>(Quote));
  const __m128i amp = _mm_set1_epi16(u'&');
  for (; End - Q >= 8; Q += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Q));
    const int stop = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, amp)));
    if (stop != 0) return Q + __builtin_ctz(static_cast<unsigned>(stop)) / 2;
  }
#endif
  while (Q < End && *Q != Quote && *Q != u'&') ++Q;
  return Q;
}

void AppendCodePoint(String& S, int64_t Cp) {
  if (Cp < 0 || Cp > 0x10FFFF) {
    S += u"  ";
  } else if (Cp > 0xFFFF) {
    const uint32_t v = static_cast<uint32_t>(Cp) - 0x10000;
    S += static_cast<char16_t>(0xD800 + (v >> 10));
    S += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
  } else {
    // U+0000 and lone surrogates are kept as written in the reference.
    S += static_cast<char16_t>(Cp);
  }
}

}  // namespace

std::u16string_view HtTrimScriptText(std::u16string_view Raw) {
  auto trim = [](std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    return s.substr(b, e - b);
  };
  Raw = trim(Raw);
  // A script hidden from old browsers in a comment; a body that only begins like one
  // keeps the rest of its text.
  if (!Raw.starts_with(u"<!--")) return Raw;
  Raw.remove_prefix(4);
  if (Raw.ends_with(u"-->")) Raw.remove_suffix(3);
  return trim(Raw);
}

String HtTrimStyleText(std::u16string_view Raw) {
  String text(Raw);
  for (size_t open; (open = text.find(u"<!--")) != String::npos;) {
    text.erase(open, 4);
    const size_t close = text.find(u"-->");
    if (close != String::npos) text.erase(close, 3);
  }
  return text;
}

void HtFillCharClassTable() {
  for (auto& row : HtCharClassTable)
    for (auto& c : row) c = ccOther;
  uint8_t* in = HtCharClassTable[1];
  for (unsigned char c : {'#', '%', '-', '.', ':', '@', '_'}) in[c] = ccName;
  for (unsigned c = '0'; c <= '9'; ++c) in[c] = ccName;
  for (unsigned c = 'A'; c <= 'Z'; ++c) in[c] = ccName;
  for (unsigned c = 'a'; c <= 'z'; ++c) in[c] = ccName;
  for (unsigned char c : {'\t', '\n', '\r', ' '}) in[c] = ccBlank;
  in[u8'"'] = ccQuote;
  in[u8'\''] = ccQuote;
  in[u8'<'] = ccLess;
  in[u8'>'] = ccGreater;
  in[u8'/'] = ccSlash;
  in[u8'='] = ccEq;
  HtCharClassTable[0][u8'<'] = ccLess;
}

THTMLTokenizer::THTMLTokenizer(const String& AText, bool ACaseSensitive)
    : CaseSensitive(ACaseSensitive),
      FParser(std::make_unique<TStringParser>(AText)),
      FTagNames(std::make_unique<THtNameCache>()) {
  FParser->SkipBlanks();
}

THTMLTokenizer::THTMLTokenizer(String&& AText, bool ACaseSensitive)
    : CaseSensitive(ACaseSensitive), FParser(std::make_unique<TStringParser>()), FTagNames(std::make_unique<THtNameCache>()) {
  FParser->Adopt(std::move(AText));
  FParser->SkipBlanks();
}

THTMLTokenizer::THTMLTokenizer(THtBorrowedText AText, bool ACaseSensitive)
    : CaseSensitive(ACaseSensitive), FParser(std::make_unique<TStringParser>()), FTagNames(std::make_unique<THtNameCache>()) {
  FParser->Borrow(AText.Text);
  FParser->SkipBlanks();
}

THTMLTokenizer::~THTMLTokenizer() = default;

inline int32_t THTMLTokenizer::Offset() const { return FParser->Pos() - 1; }

char16_t THTMLTokenizer::Peek(int32_t I) const {
  const char16_t* at = FParser->PTail() + I;
  return at < FParser->PEnd() ? *at : u'\0';
}

bool THTMLTokenizer::NextToken(bool AllowString) {
  TStringParser& sp = *FParser;
  if (sp.Empty()) {
    AtEnd = true;
    return false;
  }
  Token.StartPos = Offset();
  Token.Name.clear();
  bool answer = true;

  if (!AllowString && InTag)
    while (sp.Current() == u'"' || sp.Current() == u'\'') sp.Next();
  const char16_t c = sp.Current();

  if (sp.Empty()) {
    // Only quotes were left: they count as a blank run that reaches the end.
    Token.CType = htSpace;
    answer = false;
  } else {
    switch (ClassOf(c, InTag)) {
      case ccOther:
        if (InTag) ReadIdent();
        else ReadText(false);
        break;
      case ccName:
        if (Token.CType == htTagStart) ReadTagName();
        else ReadIdent();
        break;
      case ccBlank:
        Token.CType = htSpace;
        sp.SkipBlanks();
        answer = !sp.Empty();
        break;
      case ccQuote:
        ReadString();
        break;
      case ccLess: {
        const char16_t n = Peek(1);
        if (n == u'!' && Peek(2) == u'-') {
          ReadComment();
        } else if (n == u'!' && Peek(2) == u'[' && Peek(3) == u'C' && Peek(4) == u'D' && Peek(5) == u'A') {
          ReadCData();
        } else if (n == u'!') {
          ReadDeclaration();
        } else if (n == u'?') {
          ReadProcessingInstruction();
        } else if (n < 0x80 && !(n == u'-' || n == u'.' || n == u'/' || n == u':' || n == u'_' ||
                                 IsAsciiUpper(n) || (n >= u'a' && n <= u'z'))) {
          if (XMLMode) {
            // At the end of the text there is no code unit to show.
            const String shown = Offset() + 1 < static_cast<int32_t>(sp.Text().size()) ? String(1, n) : String();
            throw EHtmlParserException(platform::FormatString(
                u"Invalid tag name %s. Line %s position %s",
                {shown, platform::AsciiToString(std::to_string(sp.Line())),
                 platform::AsciiToString(std::to_string(sp.Pos()))}));
          }
          // Not a tag: the '<' stays character data.
          sp.Skip(1);
          ReadText(true);
        } else {
          Token.CType = htTagStart;
          sp.Skip(1);
          InTag = true;
        }
        break;
      }
      case ccGreater:
        Token.CType = htTagEnd;
        sp.Skip(1);
        InTag = false;
        if (!XMLMode) {
          if (LastTag.size() == 6 && StartsWithNoCase(LastTag, u"script"))
            ReadRaw(htScript, u"</script>");
          else if (LastTag.size() == 5 && StartsWithNoCase(LastTag, u"style"))
            ReadRaw(htStyle, u"</style>");
        }
        break;
      case ccSlash:
        Token.CType = htTagClose;
        sp.Skip(1);
        LastTag.clear();
        break;
      case ccEq:
        Token.CType = htEq;
        sp.Skip(1);
        break;
    }
  }
  Token.EndPos = Offset();
  return answer;
}

void THTMLTokenizer::ReadIdent() {
  TStringParser& sp = *FParser;
  const char16_t* start = sp.PTail();
  const char16_t* end = sp.PEnd();
  const char16_t* q = start + 1;
  for (; q < end; ++q) {
    const char16_t c = *q;
    if (c == u'/') {
      if (q + 1 < end && q[1] == u'>') break;
    } else if (c == 0 || (c < 256 && ClassOf(c, true) > ccName)) {
      break;
    }
  }
  sp.MoveTo(q);
  Token.CType = htIdent;
  Token.Name.assign(start, q);
}

void THTMLTokenizer::ReadTagName() {
  TStringParser& sp = *FParser;
  const char16_t* start = sp.PTail();
  const char16_t* end = sp.PEnd();
  const char16_t* q = start + 1;
  for (; q < end; ++q) {
    const char16_t c = *q;
    const bool more = c >= u'A' || (c >= u'0' && c <= u'9') || c == u'#' || c == u'%' || c == u'-' ||
                      c == u'.' || c == u':' || c == u'@' || (c == u'/' && !(q + 1 < end && q[1] == u'>'));
    if (!more) break;
  }
  sp.MoveTo(q);
  Token.CType = htIdent;
  std::u16string_view name(start, static_cast<size_t>(q - start));
  // Slashes at the end of a name ("<a/ >") are stepped over, not kept: written back
  // before a '>' they would read as a self-closing mark.
  while (name.size() > 1 && name.back() == u'/') name.remove_suffix(1);
  String lowered;
  if (!CaseSensitive) {
    for (char16_t c : name)
      if (IsAsciiUpper(c)) {
        lowered.assign(name);
        for (char16_t& l : lowered) l = AsciiLower(l);
        name = lowered;
        break;
      }
  }
  if (TagList) {
    Token.Name = FTagNames->Intern(*TagList, name);
  } else {
    Token.Name.assign(name);
  }
  LastTag = Token.Name;
}

void THTMLTokenizer::ReadString() {
  Token.CType = htString;
  ReadQuotedTo(Token.Name);
}

void THTMLTokenizer::ReadQuotedTo(String& Out) {
  TStringParser& sp = *FParser;
  const char16_t quote = sp.Current();
  sp.Skip(1);
  for (;;) {
    const char16_t* run = sp.PTail();
    const char16_t* end = sp.PEnd();
    const char16_t* q = QuotedRunEnd(run, end, quote);
    Out.append(run, q);
    if (q >= end) {
      sp.MoveTo(q);
      return;
    }
    sp.MoveTo(q + 1);
    if (*q == quote) return;
    AppendEntity(Out);
  }
}

bool THTMLTokenizer::ReadPlainTagStart(bool& EndTag) {
  TStringParser& sp = *FParser;
  const char16_t* p = sp.PTail();
  const char16_t* end = sp.PEnd();
  if (InTag || end - p < 2 || p[0] != u'<') return false;
  EndTag = p[1] == u'/';
  const char16_t* name = p + (EndTag ? 2 : 1);
  if (name >= end || !((*name >= u'a' && *name <= u'z') || IsAsciiUpper(*name))) return false;
  InTag = true;
  // After a '/' the name is an identifier; right after the '<' it is a tag name.
  if (EndTag) LastTag.clear();
  sp.MoveTo(name);
  Token.StartPos = Offset();
  Token.Name.clear();
  if (EndTag)
    ReadIdent();
  else
    ReadTagName();
  Token.EndPos = Offset();
  return true;
}

bool THTMLTokenizer::RawTextFollows() const {
  return !XMLMode && ((LastTag.size() == 6 && StartsWithNoCase(LastTag, u"script")) ||
                      (LastTag.size() == 5 && StartsWithNoCase(LastTag, u"style")));
}

void THTMLTokenizer::ReadText(bool LeadingLess) {
  TStringParser& sp = *FParser;
  Token.CType = htString;
  String& out = Token.Name;
  if (LeadingLess) out += u'<';
  bool separators = false;
  for (;;) {
    const char16_t* run = sp.PTail();
    const char16_t* end = sp.PEnd();
    const char16_t* q = TextRunEnd(run, end, separators);
    out.append(run, q);
    sp.MoveTo(q);
    if (q >= end || *q == u'<') break;
    sp.Skip(1);
    const size_t before = out.size();
    AppendEntity(out);
    if (out.size() == before + 1 && (out.back() | 1) == 0x2029) separators = true;
  }
  if (!XMLMode && separators)
    for (char16_t& c : out)
      if ((c | 1) == 0x2029) c = u' ';
}

void THTMLTokenizer::AppendEntity(String& S) { AppendCodePoint(S, ReadEntity()); }

int64_t THTMLTokenizer::ReadEntity() {
  TStringParser& sp = *FParser;
  const char16_t first = Peek(0);
  if (first == u'#') return ReadNumericEntity();
  // Short forms for the common references; quot, amp and nbsp may go without their
  // ';', as the standard's table allows for them, but only as whole names.
  if (first == u'l' && Peek(1) == u't' && Peek(2) == u';') {
    sp.Skip(3);
    return u'<';
  }
  if (first == u'g' && Peek(1) == u't' && Peek(2) == u';') {
    sp.Skip(3);
    return u'>';
  }
  struct TShortForm {
    std::u16string_view Name;
    char16_t Value;
  };
  static constexpr TShortForm kShortForms[] = {{u"quot", u'"'}, {u"amp", u'&'}, {u"nbsp", 0xA0}};
  for (const TShortForm& f : kShortForms) {
    if (first != f.Name[0]) continue;
    int32_t n = 1;
    while (n < static_cast<int32_t>(f.Name.size()) && Peek(n) == f.Name[static_cast<size_t>(n)]) ++n;
    if (n < static_cast<int32_t>(f.Name.size())) break;
    sp.Skip(Peek(n) == u';' ? n + 1 : n);
    return f.Value;
  }
  int32_t semicolon = -1;
  for (int32_t i = 0; i < kEntityScanLimit; ++i) {
    const char16_t c = Peek(i);
    if (c == 0 || c == u' ') break;
    if (c == u';') {
      semicolon = i;
      break;
    }
  }
  // Not a reference: the '&' stays and the rest reads as text.
  if (semicolon < 0) return u'&';
  const uint32_t cp = HtEntities ? HtEntities->FindEntity(sp.PTail(), semicolon) : 0;
  if (cp == 0) return u'&';
  sp.Skip(semicolon + 1);
  return cp;
}

// WHATWG HTML, "numeric character reference" states: the digits run to the first
// code unit that is not one, and a ';' right after them belongs to the reference.
int64_t THTMLTokenizer::ReadNumericEntity() {
  int32_t i = 1;
  uint32_t base = 10;
  const char16_t x = Peek(1);
  if (x == u'x' || (BrowserMode && x == u'X')) {
    base = 16;
    i = 2;
  }
  const int32_t digitsStart = i;
  uint32_t value = 0;
  bool overflow = false;
  for (;; ++i) {
    const char16_t c = Peek(i);
    uint32_t d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else break;
    // Every digit is consumed; past the last code point the value no longer matters.
    if (!overflow) {
      value = value * base + d;
      overflow = value > 0x10FFFF;
    }
  }
  // "&#", "&#x" and "&#;" are no references: the text stays as written.
  if (i == digitsStart) return u'&';
  if (Peek(i) == u';') ++i;
  FParser->Skip(i);
  if (overflow || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
  if (BrowserMode && value >= 0x80 && value <= 0x9F && kC1Replacements[value - 0x80])
    return kC1Replacements[value - 0x80];
  return value;
}

void THTMLTokenizer::ReadComment() {
  TStringParser& sp = *FParser;
  Token.CType = htComment;
  // "<!-" followed by anything but '-' opens a comment too, without losing that code
  // unit; "<!->" and "<!-!>" are empty, as "<!-->" and "<!--!>" are.
  const char16_t fourth = Peek(3);
  if (fourth == u'>' || (fourth == u'!' && Peek(4) == u'>')) {
    sp.Skip(fourth == u'>' ? 4 : 5);
    return;
  }
  sp.Skip(fourth == u'-' ? 4 : 3);
  const std::u16string_view text = sp.Text();
  const size_t start = static_cast<size_t>(Offset());
  // The closing "--" may share its dashes with the opening, so "<!-->" is empty; as in
  // browsers, "--!>" closes a comment too.
  for (size_t q = start; q < text.size(); ++q) {
    if (text[q] != u'>') continue;
    size_t close = q;
    if (text[q - 1] == u'-' && text[q - 2] == u'-') close = q - 2;
    else if (text[q - 1] == u'!' && text[q - 2] == u'-' && text[q - 3] == u'-') close = q - 3;
    if (close == q) continue;
    if (close > start) Token.Name.assign(text.substr(start, close - start));
    sp.Skip(static_cast<int32_t>(q + 1 - start));
    return;
  }
  Token.Name.assign(text.substr(start));
  sp.Skip(static_cast<int32_t>(text.size() - start));
}

void THTMLTokenizer::ReadCData() {
  TStringParser& sp = *FParser;
  Token.CType = htCData;
  sp.Skip(9);
  const std::u16string_view text = sp.Text();
  const size_t start = static_cast<size_t>(Offset());
  const size_t close = text.find(u"]]>", start);
  if (close == std::u16string_view::npos) {
    Token.Name.assign(text.substr(start));
    sp.Skip(static_cast<int32_t>(text.size() - start));
  } else {
    Token.Name.assign(text.substr(start, close - start));
    sp.Skip(static_cast<int32_t>(close + 3 - start));
  }
}

void THTMLTokenizer::ReadDeclaration() {
  TStringParser& sp = *FParser;
  Token.CType = htCustom;
  sp.Skip(2);
  const std::u16string_view text = sp.Text();
  const size_t start = static_cast<size_t>(Offset());
  bool quoted = false;
  bool bracketed = false;
  for (size_t q = start; q < text.size(); ++q) {
    const char16_t c = text[q];
    if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted && c == u'[') {
      bracketed = true;
    } else if (!quoted && c == u']') {
      bracketed = false;
    } else if (c == u'>' && !bracketed) {
      // Deliberately unprotected by quotes, as in the old DOCTYPE readers.
      Token.Name.assign(text.substr(start, q - start));
      sp.Skip(static_cast<int32_t>(q + 1 - start));
      return;
    }
  }
  Token.Name.assign(text.substr(start));
  sp.Skip(static_cast<int32_t>(text.size() - start));
}

void THTMLTokenizer::ReadProcessingInstruction() {
  TStringParser& sp = *FParser;
  Token.CType = htDirective;
  sp.Skip(2);
  const std::u16string_view text = sp.Text();
  const size_t start = static_cast<size_t>(Offset());
  for (size_t q = start; q < text.size(); ++q) {
    if (text[q] == u'>') {
      const size_t nameEnd = q > start && text[q - 1] == u'?' ? q - 1 : q;
      Token.Name.assign(text.substr(start, nameEnd - start));
      sp.Skip(static_cast<int32_t>(q + 1 - start));
      return;
    }
  }
  Token.Name.assign(text.substr(start));
  sp.Skip(static_cast<int32_t>(text.size() - start));
}

void THTMLTokenizer::ReadRaw(THTMLTokenType AType, std::u16string_view EndTag) {
  TStringParser& sp = *FParser;
  Token.CType = AType;
  const std::u16string_view text = sp.Text();
  const size_t start = static_cast<size_t>(Offset());
  size_t q = start;
  for (;;) {
    q = text.find(u'<', q);
    // No end tag: nothing is raw, the rest reads as ordinary tokens.
    if (q == std::u16string_view::npos) return;
    if (StartsWithNoCase(text.substr(q), EndTag)) break;
    ++q;
  }
  String raw(text.substr(start, q - start));
  sp.Skip(static_cast<int32_t>(q - start));
  if (AType == htScript) {
    raw = String(HtTrimScriptText(raw));
  } else {
    raw = HtTrimStyleText(raw);
  }
  Token.Name = std::move(raw);
}

}  // namespace vyk
