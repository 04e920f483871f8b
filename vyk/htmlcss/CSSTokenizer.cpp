#include "vyk/htmlcss/CSSTokenizer.h"

#include <cmath>

#include "vyk/htmlcss/CSSChars.h"

namespace vyk {

namespace {

inline bool IsAlnum(char16_t c) { return CSSIsDigit(c) || CSSIsLetter(c); }
// A backslash belongs to a name too: it starts an escape.
inline bool IsNameChar(char16_t c) { return CSSIsNameChar(c) || c == u'\\'; }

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

TCSSTokenizer::TCSSTokenizer(const String& Text, bool AReadValues)
    : Parser(Text), ReadValues(AReadValues), FSwitches(CSSSwitches()) {
  FBase = Parser.PTail();
  FEnd = FBase + Text.size();
  if (Parser.Current() == 0xFEFF) Parser.Skip(1);
  Parser.SkipBlanks();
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
    // Most tokens are one character long: the text is rewritten in place.
    if (t.Name.size() == 1) t.Name[0] = c;
    else t.Name.assign(1, c);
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
      if (p - from == 1 && t.Name.size() == 1) t.Name[0] = *from;
      else t.Name.assign(from, p);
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
    case u'-': {
      const char16_t n = At(p + 1);
      if (CSSIsDigit(n) || n == u'.') {
        ReadNumber(p);
      } else if (n == u'-' && At(p + 2) == u'>') {
        t.CType = ctCDC;
        t.Name = u"-->";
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
        t.Name = u"<!--";
        p += 4;
      } else {
        single(ctDelimiter);
      }
      break;
    case u'@':
      ++p;
      ReadName(p);
      t.CType = ctAtKeyword;
      t.Name.insert(t.Name.begin(), u'@');
      break;
    default:
      if (CSSIsDigit(c))
        ReadNumber(p);
      else if (CSSIsLetter(c) || c == u'_' || c == u'\\' || c > 0xFF)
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
  t.Name.clear();
  t.AsFloat = 0;
  const char16_t* run = p;
  for (;;) {
    const char16_t c = At(p);
    if (!IsNameChar(c)) break;
    if (c != u'\\') {
      ++p;
      continue;
    }
    const char16_t n = At(p + 1);
    if (n == u'\n' || n == u'\r' || n == u'\f') {
      // Not an escape: the backslash ends the name as an ordinary character.
      ++p;
      break;
    }
    t.Name.append(run, p);
    ++p;
    if (n == 0) {
      t.Name.push_back(0xFFFD);
    } else if (!CSSIsHexDigit(n)) {
      t.Name.push_back(n);
      ++p;
    } else {
      // https://www.w3.org/TR/css-syntax-3/#consume-escaped-code-point
      uint32_t cp = 0;
      for (int i = 0; i < 6 && CSSIsHexDigit(At(p)); ++i) cp = cp * 16 + static_cast<uint32_t>(HexValue(*p++));
      const char16_t w = At(p);
      if (w == u'\t' || w == u'\n' || w == u'\f' || w == u' ') {
        ++p;
      } else if (w == u'\r') {
        ++p;
        if (At(p) == u'\n') ++p;
      }
      if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
      AppendCodePoint(t.Name, cp);
    }
    run = p;
  }
  t.Name.append(run, p);
  t.CType = t.Name.empty() ? ctSpace : ctIdent;
  if (At(p) != u'(') return;
  const String& name = t.Name;
  if (name.size() == 3 && CSSLower(name[0]) == u'u' && CSSLower(name[1]) == u'r' && CSSLower(name[2]) == u'l') {
    ReadURL(p);
    t.CType = ctURI;
  } else {
    t.CType = ctFunction;
    for (char16_t& ch : t.Name) ch = CSSLower(ch);
  }
}

void TCSSTokenizer::ReadURL(const char16_t*& p) {
  TCSSToken& t = Token;
  ++p;  // "("
  while (p < FEnd && *p <= u' ') ++p;
  const char16_t q = At(p);
  if (q == u'"' || q == u'\'') {
    // Quoted: no escapes; the other quote and ")" are ordinary here.
    const char16_t* from = ++p;
    while (At(p) != 0 && *p != q) ++p;
    t.Name.assign(from, p);
    if (At(p) == q) ++p;
    while (At(p) != 0 && *p != u')') ++p;
    if (At(p) == u')') ++p;
  } else if (q != u')') {
    Parser.Skip(static_cast<int32_t>(p - Parser.PTail()));
    Parser.ReadtoChar(u')', t.Name, true);
    p = Parser.PTail();
  } else {
    // Deliberately an empty address with its ")" consumed, as CSS Syntax reads url().
    t.Name.clear();
    ++p;
  }
}

void TCSSTokenizer::ReadString(const char16_t*& p, char16_t Quote) {
  TCSSToken& t = Token;
  t.CType = ctString;
  t.Name.clear();
  const char16_t* run = ++p;
  for (;;) {
    const char16_t c = At(p);
    if (c == 0 || c == Quote || c == u'\r') break;
    if (c != u'\\') {
      ++p;
      continue;
    }
    t.Name.append(run, p);
    const char16_t n = At(p + 1);
    if (n == 0) {
      ++p;  // the backslash; the string ends with the text
      run = p;
      break;
    }
    p += 2;
    if (n == u'\r') {
      if (At(p) == u'\n') ++p;  // a line continuation
    } else if (CSSIsHexDigit(n)) {
      uint32_t cp = static_cast<uint32_t>(HexValue(n));
      for (int i = 1; i < 6 && CSSIsHexDigit(At(p)); ++i) cp = cp * 16 + static_cast<uint32_t>(HexValue(*p++));
      if (At(p) == u' ') ++p;
      // Zero and surrogate values stay as written; only what UTF-16 cannot hold is replaced.
      if (cp > 0x10FFFF) cp = 0xFFFD;
      AppendCodePoint(t.Name, cp);
    } else {
      t.Name.push_back(n);
    }
    run = p;
  }
  t.Name.append(run, p);
  // The closing quote, or the carriage return that ended an unterminated string.
  if (At(p) != 0) ++p;
}

void TCSSTokenizer::ReadNumber(const char16_t*& p) {
  TCSSToken& t = Token;
  const char16_t* start = p;
  t.CType = ctNumber;
  if (ReadValues) {
    Parser.Skip(static_cast<int32_t>(p - Parser.PTail()));
    const double v = Parser.ReadNumEx();
    p = Parser.PTail();
    t.AsFloat = std::fabs(v) < kMaxNumber ? static_cast<float>(v) : 0.0f;
  } else {
    ++p;
    for (char16_t c = At(p); CSSIsDigit(c) || c == u'+' || c == u'-' || c == u'.'; c = At(p)) ++p;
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
  t.Name.assign(start, p);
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
  t.Name.assign(from, p);
  if (At(p) != 0) p += 2;
}

}  // namespace vyk
