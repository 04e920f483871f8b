#include "vyk/htmlcss/CSSTokenizer.h"

#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vyk/htmlcss/CSSChars.h"

namespace vyk {

namespace {

inline bool IsAlnum(char16_t c) { return CSSIsDigit(c) || CSSIsLetter(c); }

// CSSIsNameChar of the code units below U+0080, for the loop over a name's characters.
constexpr auto kAsciiNameChars = [] {
  std::array<bool, 0x80> table{};
  for (char16_t c = 0; c < 0x80; ++c) table[c] = CSSIsNameChar(c);
  return table;
}();

int HexValue(char16_t c) {
  if (CSSIsDigit(c)) return c - u'0';
  return CSSLower(c) - u'a' + 10;
}

void AppendCodePoint(String& s, uint32_t cp) {
  if (cp > 0xFFFF) {
    cp -= 0x10000;
    s.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    s.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    s.push_back(static_cast<char16_t>(cp));
  }
}

// Numbers this large are not kept: a single cannot hold them.
constexpr double kMaxNumber = 1e38;

constexpr char16_t kReplacementChar = 0xFFFD;

// A number's fraction digits that count, as TStringParser reads them.
constexpr int kFractionDigits = 7;
constexpr double kPow10[kFractionDigits + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

bool IsNewline(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\f'; }

// Whether the text holds U+0000.
bool HoldsNul(std::u16string_view Text) {
  const char16_t* q = Text.data();
  const char16_t* end = q + Text.size();
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const auto zeros = [zero](const char16_t* at) {
    return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), zero);
  };
  for (; end - q >= 32; q += 32) {
    const __m128i any = _mm_or_si128(_mm_or_si128(zeros(q), zeros(q + 8)), _mm_or_si128(zeros(q + 16), zeros(q + 24)));
    if (_mm_movemask_epi8(any) != 0) return true;
  }
  for (; end - q >= 8; q += 8)
    if (_mm_movemask_epi8(zeros(q)) != 0) return true;
#endif
  for (; q < end; ++q)
    if (*q == 0) return true;
  return false;
}

// https://www.w3.org/TR/css-syntax-3/#consume-escaped-code-point, with Q after the
// backslash and not at the end: up to six hexadecimal digits and one white-space code
// unit after them (U+0000, surrogates and values past U+10FFFF give U+FFFD), or the code
// unit itself.
uint32_t ConsumeEscape(const char16_t*& Q) {
  if (!CSSIsHexDigit(*Q)) return *Q++;
  uint32_t cp = 0;
  for (int i = 0; i < 6 && CSSIsHexDigit(*Q); ++i) cp = cp * 16 + static_cast<uint32_t>(HexValue(*Q++));
  const char16_t w = *Q;
  if (w == u'\t' || w == u'\n' || w == u'\f' || w == u' ') {
    ++Q;
  } else if (w == u'\r') {
    ++Q;
    if (*Q == u'\n') ++Q;
  }
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementChar;
  return cp;
}

}  // namespace

TMeasureUnit CSSViewportUnit(std::u16string_view Letters) {
  if (CSSSwitches().NoDVHUnits) return muNone;
  if (Letters.size() < 2 || Letters.size() > 5) return muNone;
  char16_t buf[5];
  size_t n = Letters.size();
  for (size_t i = 0; i < n; ++i) buf[i] = CSSLower(Letters[i]);
  std::u16string_view u(buf, n);
  // dvh, lvw, svmin ...: the prefix names a viewport state this engine does not tell apart.
  if ((n == 3 || n == 5) && (u[0] == u'd' || u[0] == u'l' || u[0] == u's') && u[1] == u'v') u = u.substr(1);
  if (u == u"vw" || u == u"vi") return muVW;
  if (u == u"vh" || u == u"vb") return muVH;
  if (u == u"vmin") return muVMIN;
  if (u == u"vmax") return muVMAX;
  return muNone;
}

TMeasureUnit CSSContainerUnit(std::u16string_view Letters) {
  if (Letters.size() < 3 || Letters.size() > 5) return muNone;
  char16_t buf[5];
  for (size_t i = 0; i < Letters.size(); ++i) buf[i] = CSSLower(Letters[i]);
  const std::u16string_view u(buf, Letters.size());
  if (u == u"cqw" || u == u"cqi") return muCQW;
  if (u == u"cqh" || u == u"cqb") return muCQH;
  if (u == u"cqmin") return muCQMIN;
  if (u == u"cqmax") return muCQMAX;
  return muNone;
}

TCSSTokenizer::TCSSTokenizer(const String& Text, bool AReadValues, TCSSArena* Store)
    : ReadValues(AReadValues), FSwitches(CSSSwitches()), FStore(Store) {
  // https://www.w3.org/TR/css-syntax-3/#input-preprocessing: U+0000 reads as U+FFFD, so
  // nothing after it is lost and only the true end ends the text.
  if (HoldsNul(Text)) {
    String text(Text);
    for (char16_t& c : text)
      if (c == 0) c = kReplacementChar;
    if (FStore) Parser.Borrow(FStore->KeepString(std::move(text)));
    else Parser.Adopt(std::move(text));
  } else if (FStore) {
    Parser.Borrow(Text);
  } else {
    Parser.Init(Text);
  }
  FBase = Parser.PTail();
  FEnd = FBase + Text.size();
  if (Parser.Current() == 0xFEFF) Parser.Skip(1);
  Parser.SkipBlanks();
}

void TCSSTokenizer::SetScratchText() {
  if (FStore) Token.Name = TCSSText::Refer(FStore->Keep(FScratch));
  else Token.Name = FScratch;
}

bool TCSSTokenizer::Next() {
  const char16_t* p = Parser.PTail();
  const char16_t c = At(p);
  if (c == 0) {
    Eof = true;
    return false;
  }
  TCSSToken& t = Token;
  t.StartPos = static_cast<int32_t>(p - FBase) + 1;
  t.Flags = 0;
  t.AsFloat = 0;
  t.MUnit = muNone;
  bool more = true;
  auto single = [&](TCSSTokenType Kind) {
    t.CType = Kind;
    SetSourceText(p, p + 1);
    ++p;
  };
  switch (c) {
    case u'\t':
    case u'\n':
    case u'\r':
    case u' ': {
      // The run takes every code unit up to U+0020, NULs included, to the true end.
      const char16_t* from = p;
      while (p < FEnd && *p <= u' ') ++p;
      t.CType = ctSpace;
      SetSourceText(from, p);
      more = p < FEnd;
      break;
    }
    case u'"':
    case u'\'':
      ReadString(p, c);
      break;
    case u'#':
      ++p;
      ReadName(p);
      t.CType = ctHash;
      break;
    case u'(': single(ctOpenPar); break;
    case u')': single(ctClosePar); break;
    case u',': single(ctComma); break;
    case u':': single(ctColon); break;
    case u';': single(ctSemicolon); break;
    case u'[': single(ctOpenBr); break;
    case u']': single(ctCloseBr); break;
    case u'{':
      single(ctBlockStart);
      ++BlockDepth;
      break;
    case u'}':
      single(ctBlockEnd);
      if (BlockDepth > 0) --BlockDepth;
      break;
    case u'+':
      // CSS Syntax: a sign starts a number when a digit, or "." and a digit, follows.
      if (CSSIsDigit(At(p + 1)) || (At(p + 1) == u'.' && CSSIsDigit(At(p + 2))))
        ReadNumber(p);
      else
        single(ctDelimiter);
      break;
    case u'-': {
      const char16_t n = At(p + 1);
      if (CSSIsDigit(n) || (n == u'.' && CSSIsDigit(At(p + 2)))) {
        ReadNumber(p);
      } else if (n == u'-' && At(p + 2) == u'>') {
        t.CType = ctCDC;
        SetSourceText(p, p + 3);
        p += 3;
      } else {
        ReadName(p);
      }
      break;
    }
    case u'.':
      if (CSSIsDigit(At(p + 1)))
        ReadNumber(p);
      else
        single(ctDelimiter);
      break;
    case u'/':
      if (At(p + 1) == u'*')
        ReadComment(p);
      else
        single(ctSlash);
      break;
    case u'<':
      if (At(p + 1) == u'!' && At(p + 2) == u'-' && At(p + 3) == u'-') {
        t.CType = ctCDO;
        SetSourceText(p, p + 4);
        p += 4;
      } else {
        single(ctDelimiter);
      }
      break;
    case u'@': {
      const char16_t* at = p;
      ++p;
      ReadName(p);
      t.CType = ctAtKeyword;
      // A name read straight from the source takes its "@" along.
      if (FAsWritten) {
        SetSourceText(at, p);
      } else {
        FScratch.assign(1, u'@');
        FScratch += t.Name.view();
        SetScratchText();
      }
      break;
    }
    default:
      if (CSSIsDigit(c))
        ReadNumber(p);
      else if (CSSIsLetter(c) || c == u'_' || c == u'\\' || c >= 0x80)
        ReadName(p);
      else
        single(ctDelimiter);
      break;
  }
  t.EndPos = static_cast<int32_t>(p - FBase);
  Parser.Skip(static_cast<int32_t>(p - Parser.PTail()));
  return more;
}

void TCSSTokenizer::ReadName(const char16_t*& p) {
  TCSSToken& t = Token;
  t.AsFloat = 0;
  const char16_t* start = p;
  const char16_t* run = p;
  bool decoded = false;
  for (;;) {
    const char16_t c = At(p);
    if (c >= 0x80 || kAsciiNameChars[c]) {
      ++p;
      continue;
    }
    if (c != u'\\') break;
    const char16_t n = At(p + 1);
    if (n == u'\n' || n == u'\r' || n == u'\f') {
      // Not an escape: the backslash ends the name as an ordinary character.
      ++p;
      break;
    }
    if (!decoded) FScratch.clear();
    decoded = true;
    FScratch.append(run, p);
    ++p;
    if (n == 0) FScratch.push_back(kReplacementChar);
    else AppendCodePoint(FScratch, ConsumeEscape(p));
    run = p;
  }
  if (decoded) FScratch.append(run, p);
  const std::u16string_view name = decoded ? std::u16string_view(FScratch) : std::u16string_view(start, p - start);
  t.CType = name.empty() ? ctSpace : ctIdent;
  FAsWritten = false;
  if (At(p) == u'(' && name.size() == 3 && CSSLower(name[0]) == u'u' && CSSLower(name[1]) == u'r' &&
      CSSLower(name[2]) == u'l') {
    ReadURL(p);
    t.CType = ctURI;
    return;
  }
  bool upper = false;
  if (At(p) == u'(') {
    t.CType = ctFunction;
    for (char16_t ch : name) upper = upper || (ch >= u'A' && ch <= u'Z');
  }
  if (upper) {
    if (!decoded) FScratch.assign(start, p);
    for (char16_t& ch : FScratch) ch = CSSLower(ch);
    decoded = true;
  }
  FAsWritten = !decoded;
  if (decoded) SetScratchText();
  else SetSourceText(start, p);
}

void TCSSTokenizer::ReadURL(const char16_t*& p) {
  ++p;  // "("
  while (p < FEnd && *p <= u' ') ++p;
  const char16_t q = At(p);
  if (q == u'"' || q == u'\'') {
    // Quoted: a string, the other quote and ")" ordinary in it; anything up to the ")" after it is passed over.
    ++p;
    ReadStringBody(p, q);
    while (At(p) != 0 && *p != u')') ++p;
    if (At(p) == u')') ++p;
  } else if (q != u')') {
    // https://www.w3.org/TR/css-syntax-3/#consume-url-token, kept tolerant: the address
    // runs to an unescaped ")" with escapes decoded, white space at either end dropped.
    const char16_t* from = p;
    const char16_t* keptEnd = p;
    bool decoded = false;
    size_t kept = 0;
    for (char16_t c = At(p); c != 0 && c != u')'; c = At(p)) {
      if (c == u'\\' && At(p + 1) != 0 && !IsNewline(At(p + 1))) {
        if (!decoded) FScratch.assign(from, p);
        decoded = true;
        ++p;
        AppendCodePoint(FScratch, ConsumeEscape(p));
        kept = FScratch.size();
        continue;
      }
      if (decoded) FScratch.push_back(c);
      ++p;
      if (c > u' ') {
        keptEnd = p;
        if (decoded) kept = FScratch.size();
      }
    }
    if (decoded) {
      FScratch.resize(kept);
      SetScratchText();
    } else {
      SetSourceText(from, keptEnd);
    }
    if (At(p) == u')') ++p;
  } else {
    // Deliberately an empty address with its ")" consumed, as CSS Syntax reads url().
    Token.Name.clear();
    ++p;
  }
}

void TCSSTokenizer::ReadString(const char16_t*& p, char16_t Quote) {
  Token.CType = ctString;
  ++p;
  ReadStringBody(p, Quote);
}

// https://www.w3.org/TR/css-syntax-3/#consume-string-token, except that only an
// unescaped carriage return ends a string early.
void TCSSTokenizer::ReadStringBody(const char16_t*& p, char16_t Quote) {
  const char16_t* start = p;
  const char16_t* run = p;
  bool decoded = false;
  for (;;) {
    const char16_t c = At(p);
    if (c == 0 || c == Quote || c == u'\r') break;
    if (c != u'\\') {
      ++p;
      continue;
    }
    if (!decoded) FScratch.clear();
    decoded = true;
    FScratch.append(run, p);
    const char16_t n = At(p + 1);
    if (n == 0) {
      ++p;  // the backslash; the string ends with the text
      run = p;
      break;
    }
    ++p;
    if (IsNewline(n)) {
      // An escaped line break continues the string and adds nothing.
      ++p;
      if (n == u'\r' && At(p) == u'\n') ++p;
    } else {
      AppendCodePoint(FScratch, ConsumeEscape(p));
    }
    run = p;
  }
  if (decoded) {
    FScratch.append(run, p);
    SetScratchText();
  } else {
    SetSourceText(start, p);
  }
  // The closing quote, or the carriage return that ended an unterminated string.
  if (At(p) != 0) ++p;
}

void TCSSTokenizer::ReadNumber(const char16_t*& p) {
  TCSSToken& t = Token;
  const char16_t* start = p;
  t.CType = ctNumber;
  if (ReadValues) {
    // CSS Syntax, "consume a number": a "." belongs to the number only before a digit, so
    // "3." is the number 3 and a full stop. The value as TStringParser::ReadNumEx gives
    // it, which reads the rare exponent.
    const char16_t* q = *p == u'+' || *p == u'-' ? p + 1 : p;
    double v = 0;
    for (; CSSIsDigit(At(q)); ++q) v = v * 10 + (*q - u'0');
    if (At(q) == u'.' && CSSIsDigit(At(q + 1))) {
      ++q;
      int64_t fraction = 0;
      int counted = 0;
      for (; CSSIsDigit(At(q)); ++q)
        if (counted < kFractionDigits) {
          fraction = fraction * 10 + (*q - u'0');
          ++counted;
        }
      v += static_cast<double>(fraction) / kPow10[counted];
    }
    const char16_t e = At(q);
    if ((e == u'e' || e == u'E') && (At(q + 1) == u'+' || At(q + 1) == u'-' || CSSIsDigit(At(q + 1)))) {
      Parser.Skip(static_cast<int32_t>(p - Parser.PTail()));
      v = Parser.ReadNumEx();
      q = Parser.PTail();
    } else if (*p == u'-') {
      v = -v;
    }
    p = q;
    t.AsFloat = std::fabs(v) < kMaxNumber ? static_cast<float>(v) : 0.0f;
  } else {
    ++p;
    for (char16_t c = At(p); CSSIsDigit(c) || c == u'+' || c == u'-' || (c == u'.' && CSSIsDigit(At(p + 1)));
         c = At(p))
      ++p;
  }
  if (At(p) == u'%') {
    t.CType = ctPercentage;
    t.MUnit = muPercent;
    ++p;
  } else if (At(p + 1) == u'%') {
    t.CType = ctPercentage;
    t.MUnit = muPercent;
    p += 2;
  } else if (CSSIsLetter(At(p))) {
    t.CType = ctDimension;
    ReadUnit(start, p);
  }
  SetSourceText(start, p);
}

void TCSSTokenizer::ReadUnit(const char16_t* Start, const char16_t*& p) {
  TCSSToken& t = Token;
  const char16_t u1 = CSSLower(At(p));
  const char16_t u2 = CSSLower(At(p + 1));
  const char16_t u3 = At(p + 2);
  const char16_t* runEnd = p;
  while (CSSIsLetter(At(runEnd))) ++runEnd;
  const std::u16string_view letters(p, static_cast<size_t>(runEnd - p));
  TMeasureUnit unit = muNone;
  if (u1 == u'd' || u1 == u'l' || u1 == u's' || u1 == u'v') {
    unit = CSSViewportUnit(letters);
  } else if (u1 == u'c' && u2 == u'q') {
    unit = CSSContainerUnit(letters);
  }
  if (unit == muNone) {
    switch (u1) {
      case u'c':
        if (u2 == u'm' && !IsAlnum(u3)) unit = muCM;
        else if (u2 == u'h' && !IsAlnum(u3)) unit = muCH;
        break;
      case u'd':
        if (u2 == u'e' && u3 == u'g') unit = muDeg;
        break;
      case u'e':
        if (u2 == u'm' && !IsAlnum(u3)) unit = muEM;
        else if (u2 == u'x') unit = muEX;
        break;
      case u'i':
        if (u2 == u'n' && !IsAlnum(u3)) unit = muIN;
        break;
      case u'm':
        if (u2 == u'm') unit = muMM;
        else if (u2 == u's') unit = muMS;
        break;
      case u'p':
        if (u2 == u'c') unit = muPC;
        else if (u2 == u't') unit = muPt;
        else if (u2 == u'x') unit = muPX;
        break;
      case u'r':
        if (u2 == u'e' && u3 == u'm') unit = muREM;
        break;
      case u's':
        unit = muS;
        break;
      case u'v':
        if (u2 == u'w') unit = muVW;
        else if (u2 == u'h' || FSwitches.NoDVHUnits) unit = muVH;
        break;
      default:
        break;
    }
  }
  t.MUnit = unit;
  if (unit != muNone) {
    p = runEnd;
    return;
  }
  // A number with an unknown unit that reads as a hexadecimal colour (123abc, 00ff00)
  // is a word.
  const char16_t* h = Start;
  while (CSSIsHexDigit(At(h))) ++h;
  const auto hexDigits = h - Start;
  const bool colourLike =
      (hexDigits == 3 || hexDigits == 4 || hexDigits == 6 || hexDigits == 8) && !IsAlnum(At(h));
  if (colourLike || FSwitches.NoUnitDrop) {
    t.CType = ctIdent;
    t.AsFloat = 0;
    while (CSSIsHexDigit(At(p))) ++p;
  } else {
    p = runEnd;
  }
}

void TCSSTokenizer::ReadComment(const char16_t*& p) {
  TCSSToken& t = Token;
  t.CType = ctComment;
  p += 2;
  const char16_t* from = p;
  while (At(p) != 0 && !(*p == u'*' && At(p + 1) == u'/')) ++p;
  SetSourceText(from, p);
  if (At(p) != 0) p += 2;
}

}  // namespace vyk
