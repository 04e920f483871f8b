/*
 * Turns the text of a media query list into the node trees of a THtMediaQuery. The constructor
 * normalises the text into FS, Tokenize cuts it into FT, ReadComponentValues nests the tokens by
 * brackets, and ParseQuery with the methods it calls builds nodes from those values. Two kinds of
 * failure are kept apart: a null node spoils its whole comma-separated query, while an nkUnknown
 * node stays in the tree and evaluates to unknown. Nodes point to each other with raw pointers and
 * are owned by FPool, so HandOver has to follow Build.
 */
#include "vyk/htcssmedia/MqParser.h"

#include <cmath>
#include <cstdint>

namespace vyk {

namespace {

constexpr double kMaxValue = 3.4028235e38;

// ---- character classes (CSS Syntax 4.2)

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
// Each code unit from 0x80 up counts as a name character, so the two halves of a surrogate pair
// pass through a name one by one.
bool IsNameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80; }
bool IsNameChar(char16_t c) { return IsNameStart(c) || IsDigit(c) || c == u'-'; }
bool IsWhite(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' '; }
bool IsNonPrintable(char16_t c) { return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F; }
// Folds ASCII letters only, as CSS matches its keywords, whatever the locale.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

String LowerAscii(String S) {
  for (char16_t& c : S) c = Lower(c);
  return S;
}

// NaN fails both comparisons below and would come out unchanged, so it is turned into 0 first.
double Limit(double V) {
  if (std::isnan(V)) return 0;
  return V > kMaxValue ? kMaxValue : (V < -kMaxValue ? -kMaxValue : V);
}

// ---- features

enum class TValueForm : uint8_t { None, Length, Ratio, Resolution, Number, Integer, Fixed01, FixedInt, Keyword };

// The row of a feature, found by using its TMqFeat as the index. Form selects the value syntax
// that MakeFeature accepts. Names and keywords are compared with lower-cased tokens, so they have
// to be written in lower case.
struct TFeatureRow {
  std::u16string_view Name;
  TValueForm Form;
  // Keyword features: the keywords, space separated, in index order.
  std::u16string_view Keywords;
};

// In TMqFeat order.
constexpr TFeatureRow kFeatures[MqFeatureCount] = {
    {u"", TValueForm::None, u""},
    {u"width", TValueForm::Length, u""},
    {u"height", TValueForm::Length, u""},
    {u"device-width", TValueForm::Length, u""},
    {u"device-height", TValueForm::Length, u""},
    {u"aspect-ratio", TValueForm::Ratio, u""},
    {u"device-aspect-ratio", TValueForm::Ratio, u""},
    {u"resolution", TValueForm::Resolution, u""},
    {u"-webkit-device-pixel-ratio", TValueForm::Number, u""},
    {u"color", TValueForm::Integer, u""},
    {u"color-index", TValueForm::Integer, u""},
    {u"monochrome", TValueForm::Integer, u""},
    {u"grid", TValueForm::Fixed01, u""},
    {u"horizontal-viewport-segments", TValueForm::FixedInt, u""},
    {u"vertical-viewport-segments", TValueForm::FixedInt, u""},
    {u"-webkit-transform-3d", TValueForm::Fixed01, u""},
    {u"orientation", TValueForm::Keyword, u"portrait landscape"},
    {u"hover", TValueForm::Keyword, u"none hover"},
    {u"any-hover", TValueForm::Keyword, u"none hover"},
    {u"pointer", TValueForm::Keyword, u"none coarse fine"},
    {u"any-pointer", TValueForm::Keyword, u"none coarse fine"},
    {u"update", TValueForm::Keyword, u"none slow fast"},
    {u"overflow-block", TValueForm::Keyword, u"none scroll paged"},
    {u"overflow-inline", TValueForm::Keyword, u"none scroll"},
    {u"scan", TValueForm::Keyword, u"interlace progressive"},
    {u"scripting", TValueForm::Keyword, u"none initial-only enabled"},
    {u"color-gamut", TValueForm::Keyword, u"srgb p3 rec2020"},
    {u"dynamic-range", TValueForm::Keyword, u"standard high"},
    {u"forced-colors", TValueForm::Keyword, u"none active"},
    {u"prefers-color-scheme", TValueForm::Keyword, u"light dark"},
    {u"prefers-contrast", TValueForm::Keyword, u"no-preference more less custom"},
    {u"prefers-reduced-motion", TValueForm::Keyword, u"no-preference reduce"},
    {u"prefers-reduced-transparency", TValueForm::Keyword, u"no-preference reduce"},
    {u"display-mode", TValueForm::Keyword,
     u"fullscreen standalone minimal-ui browser picture-in-picture window-controls-overlay tabbed"},
    {u"device-posture", TValueForm::Keyword, u"continuous folded"},
};

// Row 0 only holds the place of mfUnknown, so the search starts at 1. Name must already be in
// lower case.
TMqFeat FeatureByName(std::u16string_view Name) {
  for (int32_t f = 1; f < MqFeatureCount; ++f)
    if (kFeatures[f].Name == Name) return static_cast<TMqFeat>(f);
  return mfUnknown;
}

// Relies on the range features standing next to each other in TMqFeat.
bool IsRangeFeature(TMqFeat F) { return F >= mfWidth && F <= mfMonochrome; }

// The position of Word in a space-separated list, -1 when absent.
int32_t KeywordIndex(std::u16string_view List, std::u16string_view Word) {
  // For "fine" in "none coarse fine" the items start at 0, 5 and 12, and the third one answers 2.
  int32_t index = 0;
  size_t from = 0;
  for (;;) {
    const size_t cut = List.find(u' ', from);
    // For the last item cut is npos, which as a length takes the rest of the list.
    const std::u16string_view item = List.substr(from, cut == std::u16string_view::npos ? cut : cut - from);
    if (item == Word) return index;
    if (cut == std::u16string_view::npos) return -1;
    from = cut + 1;
    ++index;
  }
}

// ---- units

bool AbsoluteUnitPx(std::u16string_view U, double& Px) {
  struct TUnit {
    std::u16string_view Name;
    double Px;
  };
  // Pixels per unit, from 96 px to the inch: 1 cm is 96 / 2.54, about 37.8 px, and q is a quarter
  // of a millimetre. em and rem are fixed at 16 px, so a query does not depend on any element's
  // font size.
  static constexpr TUnit kUnits[] = {{u"px", 1},         {u"pt", 96.0 / 72},       {u"pc", 16},
                                     {u"in", 96},        {u"cm", 96 / 2.54},       {u"mm", 96 / 25.4},
                                     {u"q", 96 / 101.6}, {u"em", 16},              {u"rem", 16}};
  for (const TUnit& u : kUnits)
    if (u.Name == U) {
      Px = u.Px;
      return true;
    }
  // Px is left untouched for a unit that is not in the table.
  return false;
}

// 0 width, 1 height, 2 the smaller, 3 the larger; -1 for no view unit. Container units
// mean the viewport here; dvh, lvw, svmin ... are read without their first letter.
int32_t ViewUnitIndex(std::u16string_view U) {
  // "dvh" becomes "vh" and "svmin" becomes "vmin". The test for "v" in second place keeps other
  // units whole.
  if (U.size() > 2 && (U[0] == u'd' || U[0] == u'l' || U[0] == u's') && U[1] == u'v') U.remove_prefix(1);
  if (U == u"vw" || U == u"vi" || U == u"cqw" || U == u"cqi") return 0;
  if (U == u"vh" || U == u"vb" || U == u"cqh" || U == u"cqb") return 1;
  if (U == u"vmin" || U == u"cqmin") return 2;
  if (U == u"vmax" || U == u"cqmax") return 3;
  return -1;
}

// ---- value lists

bool IsTok(const TMqCV* V, TTokKind Kind) { return V && V->Kind == cvTok && V->Tok.Kind == Kind; }
// L holds lower-cased text, so Name must be in lower case. Like the other tests here it answers
// false for null, which lets the calc readers look past the end of their items.
bool IsIdent(const TMqCV* V, std::u16string_view Name) { return IsTok(V, tkIdent) && V->Tok.L == Name; }
bool IsDelim(const TMqCV* V, std::u16string_view Text) { return IsTok(V, tkDelim) && V->Tok.L == Text; }
bool IsWs(const TMqCV* V) { return IsTok(V, tkWs); }

// Drops white space at this level only. The items inside blocks keep theirs, because calc() needs
// it around "+" and "-".
TMqCVArray WithoutWhitespace(const TMqCVArray& Values) {
  TMqCVArray out;
  out.reserve(Values.size());
  for (TMqCV* v : Values)
    if (!IsWs(v)) out.push_back(v);
  return out;
}

// A bad string or url, or a closing bracket without its opener, anywhere inside.
bool HoldsBadToken(const TMqCVArray& Values) {
  for (const TMqCV* v : Values) {
    if (v->Kind == cvTok) {
      const TTokKind k = v->Tok.Kind;
      // A closer gets here only when it did not match the block it stands in, as "]" in "(a]"; a
      // matching one is consumed by ReadComponentValues. A block left open at the end of the text
      // is not bad.
      if (k == tkBad || k == tkRPar || k == tkRBr || k == tkRCur) return true;
    } else if (HoldsBadToken(v->Items)) {
      return true;
    }
  }
  return false;
}

// Mirrors the operator for swapped sides and does not negate it: "600px <= width" becomes width >=
// 600px.
TMqOp Flip(TMqOp Op) {
  switch (Op) {
    case moLt: return moGt;
    case moLe: return moGe;
    case moGt: return moLt;
    case moGe: return moLe;
    default: return moEq;
  }
}

}  // namespace

// ---------------------------------------------------------------- text and tokens

TMqParser::TMqParser(const String& Text) {
  // Line breaks become a single "\n" and a null character becomes U+FFFD. Token positions
  // therefore count in this normalised text and can differ from those in Text.
  FS.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    if (c == u'\r') {
      if (i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
      FS.push_back(u'\n');
    } else if (c == u'\f') {
      FS.push_back(u'\n');
    } else if (c == 0) {
      FS.push_back(0xFFFD);
    } else {
      FS.push_back(c);
    }
  }
  FN = static_cast<int32_t>(FS.size());
}

TMqParser::~TMqParser() = default;

// A backslash that ends the text is a valid escape, which ConsumeEscape reads as U+FFFD. Before a
// line break it is not one.
bool TMqParser::ValidEscape(int32_t P) const { return At(P) == u'\\' && (P + 1 >= FN || At(P + 1) != u'\n'); }

bool TMqParser::IdentStarts(int32_t P) const {
  if (P >= FN) return false;
  const char16_t c = At(P);
  if (IsNameStart(c) || ValidEscape(P)) return true;
  // A leading "-" needs a name start, a second "-" or an escape after it: "-x" and "--" start a
  // name, "-5" does not.
  if (c != u'-' || P + 1 >= FN) return false;
  const char16_t n = At(P + 1);
  return IsNameStart(n) || n == u'-' || ValidEscape(P + 1);
}

bool TMqParser::NumberStarts(int32_t P) const {
  char16_t c = At(P);
  // P is a copy, so stepping over the sign does not move the caller.
  if (P < FN && (c == u'+' || c == u'-')) c = At(++P);
  if (P >= FN) return false;
  if (IsDigit(c)) return true;
  // A point needs a digit after it: "+.5" starts a number, "+." does not.
  return c == u'.' && P + 1 < FN && IsDigit(At(P + 1));
}

// https://www.w3.org/TR/css-syntax-3/#consume-escaped-code-point; P is after the
// backslash. Answers the first code unit appended.
char16_t TMqParser::ConsumeEscape(int32_t& P, String& Out) const {
  if (P >= FN) {
    Out.push_back(0xFFFD);
    return 0xFFFD;
  }
  // Anything but a hex digit stands for itself, so an escaped bracket becomes part of a name.
  if (!IsHexDigit(At(P))) {
    Out.push_back(At(P++));
    return Out.back();
  }
  uint32_t cp = 0;
  for (int i = 0; i < 6 && P < FN && IsHexDigit(At(P)); ++i) {
    const char16_t h = At(P++);
    cp = cp * 16 + static_cast<uint32_t>(IsDigit(h) ? h - u'0' : Lower(h) - u'a' + 10);
  }
  // One white space after the digits belongs to the escape: "\31 0" reads as "10". If it stayed,
  // it would end the name.
  if (P < FN && IsWhite(At(P))) ++P;
  // Zero, surrogates and values past the Unicode range have no character of their own and become
  // U+FFFD.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp > 0xFFFF) {
    // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give 0xD83D
    // and whose lower ten give 0xDE00.
    cp -= 0x10000;
    Out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    Out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    Out.push_back(static_cast<char16_t>(cp));
  }
  return Out.back();
}

// Reads name characters and escapes from P and leaves P at the first character that is neither. It
// does not check how the name starts, so callers test IdentStarts first where that matters.
String TMqParser::ConsumeName(int32_t& P) const {
  String name;
  while (P < FN) {
    if (IsNameChar(At(P))) {
      name.push_back(At(P++));
    } else if (ValidEscape(P)) {
      ++P;
      ConsumeEscape(P, name);
    } else {
      break;
    }
  }
  return name;
}

// The first 18 significant digits are kept as an integer mantissa; the value is built
// from it and a decimal exponent, so that it does not depend on the locale or the
// platform's parser.
void TMqParser::ConsumeNumber(int32_t& P, TMqTok& T) const {
  bool negative = false;
  if (At(P) == u'+' || At(P) == u'-') negative = At(P++) == u'-';
  uint64_t mantissa = 0;
  int32_t significant = 0;
  int64_t exponent = 0;
  T.IsInt = true;
  while (P < FN && IsDigit(At(P))) {
    const uint32_t d = At(P++) - u'0';
    // Leading zeros do not use up any of the 18 digits.
    if (mantissa == 0 && d == 0) continue;
    if (significant < 18) {
      mantissa = mantissa * 10 + d;
      ++significant;
    } else {
      // An integer digit beyond the 18th is dropped, but it still makes the number ten times
      // larger.
      ++exponent;
    }
  }
  if (At(P) == u'.' && P + 1 < FN && IsDigit(At(P + 1))) {
    ++P;
    T.IsInt = false;
    while (P < FN && IsDigit(At(P))) {
      const uint32_t d = At(P++) - u'0';
      // Fraction digits beyond the 18th change neither the mantissa nor the exponent.
      if (significant >= 18) continue;
      if (mantissa != 0 || d != 0) {
        mantissa = mantissa * 10 + d;
        ++significant;
      }
      // Zeros right after the point count here even though they are not significant: "0.05" ends
      // with mantissa 5 and exponent -2.
      --exponent;
    }
  }
  const char16_t e = At(P);
  // "e" starts an exponent only when a digit follows, with or without a sign. "1e3" is 1000, while
  // "1em" is the number 1 and leaves "em" to be read as its unit.
  if ((e == u'e' || e == u'E') && P + 1 < FN &&
      (IsDigit(At(P + 1)) || ((At(P + 1) == u'+' || At(P + 1) == u'-') && P + 2 < FN && IsDigit(At(P + 2))))) {
    ++P;
    bool expNegative = false;
    if (At(P) == u'+' || At(P) == u'-') expNegative = At(P++) == u'-';
    int64_t value = 0;
    while (P < FN && IsDigit(At(P))) {
      const int32_t d = At(P++) - u'0';
      // The value stops growing at four digits, so a long exponent cannot overflow; the limits
      // below settle such numbers anyway.
      if (value < 1000) value = value * 10 + d;
    }
    // "1e0" is not an integer although its value is, so integer features turn it down.
    T.IsInt = false;
    exponent += expNegative ? -value : value;
  }
  double v;
  if (mantissa == 0) {
    v = 0;
  } else if (exponent > 60) {
    v = kMaxValue;
  } else if (exponent < -80) {
    v = 0;
  } else {
    v = static_cast<double>(mantissa);
    const double power = std::pow(10.0, static_cast<double>(exponent < 0 ? -exponent : exponent));
    // Dividing by a positive power keeps short decimals exact to the nearest double, because
    // powers of ten up to 1e22 are exact while 0.1 is not.
    v = exponent < 0 ? v / power : v * power;
    v = Limit(v);
  }
  T.N = negative ? -v : v;
}

// P is at the opening quote. The content is thrown away, since no media feature takes a string;
// only its extent and whether it is well formed matter. A string still open at the end of the text
// is accepted.
void TMqParser::ConsumeString(int32_t& P, TMqTok& T) const {
  const char16_t quote = At(P++);
  T.Kind = tkStr;
  String ignored;
  while (P < FN) {
    const char16_t c = At(P);
    if (c == quote) {
      ++P;
      return;
    }
    // The line break is not consumed and becomes white space of its own after the bad token.
    if (c == u'\n') {
      T.Kind = tkBad;
      return;
    }
    if (c == u'\\') {
      if (P + 1 >= FN) {
        ++P;
        return;
      }
      // An escaped line break continues the string on the next line.
      if (At(P + 1) == u'\n') {
        P += 2;
        continue;
      }
      ++P;
      ConsumeEscape(P, ignored);
      continue;
    }
    ++P;
  }
}

// https://www.w3.org/TR/css-syntax-3/#consume-url-token; P is after "url(" and its
// white space.
void TMqParser::ConsumeUrl(int32_t& P, TMqTok& T) const {
  T.Kind = tkStr;
  String ignored;
  while (P < FN) {
    const char16_t c = At(P);
    if (c == u')') {
      ++P;
      return;
    }
    if (IsWhite(c)) {
      while (P < FN && IsWhite(At(P))) ++P;
      if (P >= FN) return;
      if (At(P) == u')') {
        ++P;
        return;
      }
      // White space is allowed only before the closing ")". With more text after it the url is bad
      // and the rest is skipped below.
      T.Kind = tkBad;
    } else if (c == u'"' || c == u'\'' || c == u'(' || IsNonPrintable(c)) {
      T.Kind = tkBad;
    } else if (c == u'\\') {
      if (!ValidEscape(P)) {
        T.Kind = tkBad;
      } else {
        ++P;
        ConsumeEscape(P, ignored);
        // The branches that continue are the good ones; leaving the if chain means the url is bad.
        continue;
      }
    } else {
      ++P;
      continue;
    }
    // The remnants of a bad url, up to the next ")".
    while (P < FN && At(P) != u')') {
      // An escaped ")" must not end the skipping, so escapes are consumed whole.
      if (ValidEscape(P)) {
        ++P;
        ConsumeEscape(P, ignored);
      } else {
        ++P;
      }
    }
    if (P < FN) ++P;
    return;
  }
}

// P is at the start of a name. A "(" directly after it makes a function token and is consumed with
// it, so ReadComponentValues starts a block there without looking for another bracket.
void TMqParser::ConsumeIdentLike(int32_t& P, TMqTok& T, bool AllowUrl) const {
  T.L = LowerAscii(ConsumeName(P));
  if (At(P) != u'(' || P >= FN) {
    T.Kind = tkIdent;
    return;
  }
  ++P;
  if (AllowUrl && T.L == u"url") {
    // Looks ahead with a copy of P. When a quote follows, P stays right after "(" and "url("
    // becomes an ordinary function whose string is a token of its own.
    int32_t q = P;
    while (q < FN && IsWhite(At(q))) ++q;
    if (At(q) != u'"' && At(q) != u'\'') {
      P = q;
      ConsumeUrl(P, T);
      T.L.clear();
      return;
    }
  }
  T.Kind = tkFunc;
}

void TMqParser::Tokenize() {
  int32_t p = 0;
  while (p < FN) {
    const char16_t c = At(p);
    // A comment leaves no token, not even white space; an unclosed one runs to the end of the
    // text.
    if (c == u'/' && At(p + 1) == u'*' && p + 1 < FN) {
      const size_t end = FS.find(u"*/", static_cast<size_t>(p) + 2);
      p = end == String::npos ? FN : static_cast<int32_t>(end) + 2;
      continue;
    }
    TMqTok t;
    // Counted from one, which is also the index just after a one-character token. ParseRange uses
    // it that way.
    t.Pos = p + 1;
    auto delim = [&](int32_t Length) {
      t.Kind = tkDelim;
      t.L = FS.substr(static_cast<size_t>(p), static_cast<size_t>(Length));
      p += Length;
    };
    auto number = [&]() {
      ConsumeNumber(p, t);
      // A unit has to follow the digits directly: "10px" is one token, "10 px" is a number, white
      // space and a name.
      if (IdentStarts(p)) {
        t.Kind = tkDim;
        t.U = LowerAscii(ConsumeName(p));
      } else if (At(p) == u'%' && p < FN) {
        t.Kind = tkPct;
        ++p;
      } else {
        t.Kind = tkNum;
      }
    };
    if (IsWhite(c)) {
      while (p < FN && IsWhite(At(p))) ++p;
      t.Kind = tkWs;
    } else if (c == u'"' || c == u'\'') {
      ConsumeString(p, t);
    } else if (c == u'#') {
      if (p + 1 < FN && (IsNameChar(At(p + 1)) || ValidEscape(p + 1))) {
        ++p;
        ConsumeName(p);
        t.Kind = tkHash;
      } else {
        delim(1);
      }
    } else if (c == u'(' || c == u')' || c == u'[' || c == u']' || c == u'{' || c == u'}' || c == u',' ||
               c == u':' || c == u';') {
      switch (c) {
        case u'(': t.Kind = tkLPar; break;
        case u')': t.Kind = tkRPar; break;
        case u'[': t.Kind = tkLBr; break;
        case u']': t.Kind = tkRBr; break;
        case u'{': t.Kind = tkLCur; break;
        case u'}': t.Kind = tkRCur; break;
        case u',': t.Kind = tkComma; break;
        case u':': t.Kind = tkColon; break;
        default: t.Kind = tkSemi; break;
      }
      ++p;
    } else if (c == u'+' || c == u'.') {
      if (NumberStarts(p))
        number();
      else
        delim(1);
    } else if (c == u'-') {
      if (NumberStarts(p)) {
        number();
      } else if (At(p + 1) == u'-' && At(p + 2) == u'>' && p + 2 < FN) {
        // This test has to come before the one for a name, since "--" could start one.
        delim(3);
      } else if (IdentStarts(p)) {
        ConsumeIdentLike(p, t, false);
      } else {
        delim(1);
      }
    } else if (IsDigit(c)) {
      number();
    } else if (c == u'<') {
      // "<!--" becomes a single delimiter, so ParseRange does not take its "<" for a comparison.
      if (p + 3 < FN && At(p + 1) == u'!' && At(p + 2) == u'-' && At(p + 3) == u'-')
        delim(4);
      else
        delim(1);
    } else if (c == u'@') {
      if (IdentStarts(p + 1)) {
        ++p;
        t.Kind = tkAt;
        t.L = LowerAscii(ConsumeName(p));
      } else {
        delim(1);
      }
    } else if (c == u'\\') {
      if (ValidEscape(p))
        ConsumeIdentLike(p, t, true);
      else
        delim(1);
    } else if (IsNameStart(c)) {
      ConsumeIdentLike(p, t, true);
    } else {
      // Characters such as "/", "*", "<", "=" and ">" end up here and are later recognised by
      // their text.
      delim(1);
    }
    FT.push_back(std::move(t));
  }
}

// ---------------------------------------------------------------- component values

TMqCV* TMqParser::NewCV(TMqCVKind Kind) {
  // Each value is allocated on its own, so pointers to it stay valid while FCVs grows.
  FCVs.push_back(std::make_unique<TMqCV>());
  FCVs.back()->Kind = Kind;
  return FCVs.back().get();
}

void TMqParser::ReadComponentValues(size_t& I, TTokKind Closer, int32_t Depth, TMqCVArray& Out) {
  while (I < FT.size() && !FTooDeep) {
    const TMqTok& t = FT[I];
    // The outermost call has no closer: Depth 0 switches the test off, so the tkWs that Build
    // passes ends nothing.
    if (Depth > 0 && t.Kind == Closer) {
      ++I;
      return;
    }
    TMqCVKind kind = cvTok;
    // Functions and plain parentheses both end with ")", so only brackets and braces change this.
    TTokKind closer = tkRPar;
    switch (t.Kind) {
      case tkFunc: kind = cvFunc; break;
      case tkLPar: kind = cvParen; break;
      case tkLBr: kind = cvBracket; closer = tkRBr; break;
      case tkLCur: kind = cvCurly; closer = tkRCur; break;
      default: break;
    }
    if (kind == cvTok) {
      TMqCV* v = NewCV(cvTok);
      v->Tok = t;
      Out.push_back(v);
      ++I;
      continue;
    }
    // The limit also bounds the recursion of the later methods, which descend through these
    // blocks. FTooDeep stops the loops of all outer calls as well.
    if (Depth >= MqMaxNesting) {
      FTooDeep = true;
      return;
    }
    TMqCV* block = NewCV(kind);
    if (kind == cvFunc) block->Name = t.L;
    ++I;
    ReadComponentValues(I, closer, Depth + 1, block->Items);
    Out.push_back(block);
  }
}

// ---------------------------------------------------------------- the list

void TMqParser::Build(THtMediaQuery& Query) {
  Tokenize();
  TMqCVArray top;
  size_t i = 0;
  ReadComponentValues(i, tkWs, 0, top);
  // No query is added and the list is not marked as empty, so it matches nothing.
  if (FTooDeep) return;
  std::vector<TMqCVArray> segments(1);
  for (TMqCV* v : top) {
    // Only commas outside blocks separate queries; those inside a function stay in its items.
    if (IsTok(v, tkComma))
      segments.emplace_back();
    else
      segments.back().push_back(v);
  }
  if (segments.size() == 1 && WithoutWhitespace(segments[0]).empty()) {
    Query.FEmptyList = true;
    return;
  }
  // A query that fails leaves a null in its place and the others still count. An empty one, as
  // between the commas of "screen,,print", fails in ParseQuery.
  for (const TMqCVArray& segment : segments)
    Query.FQueries.push_back(HoldsBadToken(segment) ? nullptr : ParseQuery(WithoutWhitespace(segment)));
}

// Only the owning pointers move, not the objects, so FQueries, Kids and Len stay valid. FUsesSize
// is known only after Build.
void TMqParser::HandOver(THtMediaQuery& Query) {
  for (auto& object : FPool) Query.FPool.push_back(std::move(object));
  FPool.clear();
  Query.FUsesSize = FUsesSize;
}

TMqNode* TMqParser::NewNode(TMqNodeKind Kind) {
  // The pool owns the node from the start. A parse method that gives up just drops its pointer,
  // and the node lives on unused with the query.
  auto node = std::make_unique<TMqNode>();
  node->Kind = Kind;
  TMqNode* result = node.get();
  FPool.push_back(std::move(node));
  return result;
}

TMqCalc* TMqParser::NewCalc(TMqCalcKind Kind, bool IsLen) {
  // Answers null when the current length has used up its nodes, so callers have to test the
  // result. ReadLength restarts the count.
  if (++FCalcNodes > MqMaxCalcNodes) return nullptr;
  auto calc = std::make_unique<TMqCalc>();
  calc->Kind = Kind;
  calc->IsLen = IsLen;
  TMqCalc* result = calc.get();
  FPool.push_back(std::move(calc));
  return result;
}

// Media Queries 5, 3: [not | only] type [and condition-without-or] | condition.
TMqNode* TMqParser::ParseQuery(const TMqCVArray& Values) {
  if (Values.empty()) return nullptr;
  bool negated = false;
  size_t typeAt = 0;
  // "not" belongs to a media type only when a name follows; "not (color)" is a condition and is
  // read further down.
  if (IsIdent(Values[0], u"not") && Values.size() > 1 && IsTok(Values[1], tkIdent)) {
    negated = true;
    typeAt = 1;
  } else if (IsIdent(Values[0], u"only")) {
    if (Values.size() < 2 || !IsTok(Values[1], tkIdent)) return nullptr;
    typeAt = 1;
  } else if (!IsTok(Values[0], tkIdent) || IsIdent(Values[0], u"not")) {
    return ParseCondition(Values, 0, true);
  }
  const String& type = Values[typeAt]->Tok.L;
  // These words cannot name a media type, so "and (color)" fails instead of becoming an unknown
  // type.
  if (type == u"only" || type == u"not" || type == u"and" || type == u"or" || type == u"layer") return nullptr;
  TMqNode* result = NewNode(nkType);
  result->TypeName = type;
  if (Values.size() > typeAt + 1) {
    // For "screen and (color)" typeAt is 0, "and" is value 1 and the condition starts at 2.
    // "screen and" alone is too short and fails.
    if (!IsIdent(Values[typeAt + 1], u"and") || Values.size() < typeAt + 3) return nullptr;
    // "or" is not allowed after a type: "screen and (color) or (grid)" fails as a whole.
    TMqNode* condition = ParseCondition(Values, typeAt + 2, false);
    if (!condition) return nullptr;
    TMqNode* both = NewNode(nkAnd);
    both->Kids = {result, condition};
    result = both;
  }
  // The negation covers type and condition together: "not screen and (color)" means not (screen
  // and color).
  if (negated) {
    TMqNode* n = NewNode(nkNot);
    n->Kids = {result};
    result = n;
  }
  return result;
}

// Reads the values from Start to the end as one condition. Anything left over makes it fail, so a
// caller never has to look for a rest.
TMqNode* TMqParser::ParseCondition(const TMqCVArray& Values, size_t Start, bool AllowOr) {
  if (Start >= Values.size()) return nullptr;
  if (IsIdent(Values[Start], u"not")) {
    // "not" takes exactly one operand and cannot be followed by "and" or "or".
    if (Values.size() != Start + 2) return nullptr;
    TMqNode* operand = ParseInParens(Values[Start + 1]);
    if (!operand) return nullptr;
    TMqNode* n = NewNode(nkNot);
    n->Kids = {operand};
    return n;
  }
  TMqNode* first = ParseInParens(Values[Start]);
  // Also passes on a null first operand.
  if (!first || Values.size() == Start + 1) return first;
  const TMqCV* keyword = Values[Start + 1];
  TMqNodeKind kind;
  std::u16string_view word;
  if (IsIdent(keyword, u"and")) {
    kind = nkAnd;
    word = u"and";
  } else if (AllowOr && IsIdent(keyword, u"or")) {
    kind = nkOr;
    word = u"or";
  } else {
    return nullptr;
  }
  TMqNode* result = NewNode(kind);
  result->Kids.push_back(first);
  // Starts at the first keyword again and steps over pairs of keyword and operand. The word has to
  // stay the same, so "and" and "or" mix only inside parentheses of their own.
  for (size_t i = Start + 1; i < Values.size(); i += 2) {
    if (!IsIdent(Values[i], word) || i + 1 >= Values.size()) return nullptr;
    TMqNode* operand = ParseInParens(Values[i + 1]);
    if (!operand) return nullptr;
    result->Kids.push_back(operand);
  }
  return result;
}

TMqNode* TMqParser::ParseInParens(const TMqCV* Value) {
  // A function in this place is valid syntax without a known meaning, so the query survives with
  // an unknown part.
  if (Value->Kind == cvFunc) return NewNode(nkUnknown);
  if (Value->Kind != cvParen) return nullptr;
  const TMqCVArray inner = WithoutWhitespace(Value->Items);
  if (inner.empty()) return NewNode(nkUnknown);
  // A nested condition is tried first. "(calc(1px) < width)" also starts with a block, fails as a
  // condition at "<" and is then read as a feature.
  if (IsIdent(inner[0], u"not") || inner[0]->Kind != cvTok) {
    if (TMqNode* condition = ParseCondition(inner, 0, true)) return condition;
  }
  if (TMqNode* feature = ParseFeature(inner)) return feature;
  // Parentheses whose content fits nothing are unknown rather than an error, so "(foo bar) or
  // (color)" can still match.
  return NewNode(nkUnknown);
}

TMqNode* TMqParser::ParseFeature(const TMqCVArray& Values) {
  if (Values.size() == 1 && IsTok(Values[0], tkIdent)) return MakeFeature(Values[0]->Tok.L, moEq, false, {}, true);
  // A value is required after the colon. "(width:)" has only two values, goes on to ParseRange,
  // finds no operator there and ends as unknown.
  if (Values.size() > 2 && IsTok(Values[0], tkIdent) && IsTok(Values[1], tkColon))
    return MakeFeature(Values[0]->Tok.L, moEq, false, TMqCVArray(Values.begin() + 2, Values.end()), false);
  return ParseRange(Values);
}

// From and To are indexes into FS, To exclusive; an empty stretch counts as true. It reads the
// text because comments leave no token behind.
bool TMqParser::OnlyCommentsBetween(int32_t From, int32_t To) const {
  int32_t p = From;
  while (p < To) {
    if (At(p) != u'/' || At(p + 1) != u'*') return false;
    const size_t end = FS.find(u"*/", static_cast<size_t>(p) + 2);
    if (end == String::npos) return false;
    p = static_cast<int32_t>(end) + 2;
  }
  return p == To;
}

// Media Queries 4, 2.4.3: name op value, value op name, value op name op value.
TMqNode* TMqParser::ParseRange(const TMqCVArray& Values) {
  std::vector<TMqOp> ops;
  std::vector<TMqCVArray> segments(1);
  for (size_t k = 0; k < Values.size(); ++k) {
    const TMqCV* v = Values[k];
    const bool lt = IsDelim(v, u"<"), gt = IsDelim(v, u">"), eq = IsDelim(v, u"=");
    if (!lt && !gt && !eq) {
      segments.back().push_back(Values[k]);
      continue;
    }
    TMqOp op = eq ? moEq : (lt ? moLt : moGt);
    // "<=" and ">=": the two characters may stand apart only by comments.
    if (!eq && k + 1 < Values.size() && IsDelim(Values[k + 1], u"=") &&
        OnlyCommentsBetween(v->Tok.Pos, Values[k + 1]->Tok.Pos - 1)) {
      // In "a<=b" the "<" has Pos 2 and the "=" has Pos 3, so the stretch from 2 to 2 is empty and
      // they join. "< =" stays two operators with nothing between them and is turned down below.
      op = lt ? moLe : moGe;
      ++k;
    }
    ops.push_back(op);
    segments.emplace_back();
  }
  if (ops.empty() || ops.size() > 2) return nullptr;
  for (const TMqCVArray& s : segments)
    if (s.empty()) return nullptr;
  auto singleIdent = [](const TMqCVArray& S) { return S.size() == 1 && IsTok(S[0], tkIdent); };
  if (ops.size() == 1) {
    const TMqCVArray& a = segments[0];
    const TMqCVArray& b = segments[1];
    // The left name is taken as the feature when both sides are single names.
    if (singleIdent(a)) return MakeFeature(a[0]->Tok.L, ops[0], true, b, false);
    // The feature stands on the right, so the operator is mirrored to read from its side.
    if (singleIdent(b)) return MakeFeature(b[0]->Tok.L, Flip(ops[0]), true, a, false);
    return nullptr;
  }
  const TMqCVArray& a = segments[0];
  const TMqCVArray& n = segments[1];
  const TMqCVArray& b = segments[2];
  if (!singleIdent(n) || singleIdent(a) || singleIdent(b)) return nullptr;
  if (ops[0] == moEq || ops[1] == moEq) return nullptr;
  const bool up0 = ops[0] == moLt || ops[0] == moLe;
  const bool up1 = ops[1] == moLt || ops[1] == moLe;
  // Both operators have to point the same way: "400px < width > 200px" is not a range.
  if (up0 != up1) return nullptr;
  // "400px <= width < 800px" becomes width >= 400px and width < 800px. MakeFeature never answers
  // null, so both results can be used directly.
  TMqNode* low = MakeFeature(n[0]->Tok.L, Flip(ops[0]), true, a, false);
  TMqNode* high = MakeFeature(n[0]->Tok.L, ops[1], true, b, false);
  // One unknown half makes the whole range unknown. Under nkAnd a false other half would give
  // false, which "not" would turn into a match.
  if (low->Kind == nkUnknown || high->Kind == nkUnknown) return NewNode(nkUnknown);
  TMqNode* both = NewNode(nkAnd);
  both->Kids = {low, high};
  return both;
}

// Builds the node of one feature from its name and value. Whatever does not fit gives an nkUnknown
// node, never null. Op counts only with RangeSyntax; otherwise the min- or max- prefix decides the
// operator.
TMqNode* TMqParser::MakeFeature(std::u16string_view Name, TMqOp Op, bool RangeSyntax, const TMqCVArray& Value,
                                bool IsBool) {
  enum { kNone, kMin, kMax } prefix = kNone;
  TMqFeat feat;
  // Here "min" and "max" stand inside the name, so the general prefix test below would not find
  // them.
  if (Name == u"-webkit-min-device-pixel-ratio") {
    feat = mfDevicePixelRatio;
    prefix = kMin;
  } else if (Name == u"-webkit-max-device-pixel-ratio") {
    feat = mfDevicePixelRatio;
    prefix = kMax;
  } else if (Name.starts_with(u"min-") || Name.starts_with(u"max-")) {
    prefix = Name[1] == u'i' ? kMin : kMax;
    feat = FeatureByName(Name.substr(4));
    // Only range features take the prefix: "min-hover" is unknown. The pixel ratio is excluded
    // because its prefixed spellings are handled above.
    if (!IsRangeFeature(feat) || feat == mfDevicePixelRatio) return NewNode(nkUnknown);
  } else {
    feat = FeatureByName(Name);
  }
  // A prefix is itself a comparison and cannot be combined with an operator, as in "(min-width >
  // 600px)".
  if (feat == mfUnknown || (prefix != kNone && RangeSyntax)) return NewNode(nkUnknown);
  const TFeatureRow& row = kFeatures[feat];
  TMqNode* node = NewNode(nkFeature);
  node->Feat = feat;
  node->IsBool = IsBool;
  if (IsRangeFeature(feat)) {
    // "(min-width)" without a value has no meaning.
    if (prefix != kNone && IsBool) return NewNode(nkUnknown);
    node->Op = RangeSyntax ? Op : (prefix == kMin ? moGe : (prefix == kMax ? moLe : moEq));
    // Relies on the size and ratio features coming first in TMqFeat. It is set before the value is
    // read, so it can be true although the feature turns out unknown.
    if (feat <= mfDeviceAspectRatio) FUsesSize = true;
    if (IsBool) return node;
    const TMqCVArray v = WithoutWhitespace(Value);
    switch (row.Form) {
      case TValueForm::Length:
        if (!ReadLength(v, node)) return NewNode(nkUnknown);
        break;
      case TValueForm::Ratio:
        // A single number is a ratio to 1: "1.5" means 1.5/1.
        if (v.size() == 1 && IsTok(v[0], tkNum)) {
          node->A = v[0]->Tok.N;
          node->B = 1;
        } else if (v.size() == 3 && IsTok(v[0], tkNum) && IsDelim(v[1], u"/") && IsTok(v[2], tkNum)) {
          node->A = v[0]->Tok.N;
          node->B = v[2]->Tok.N;
        } else {
          return NewNode(nkUnknown);
        }
        if (node->A < 0 || node->B < 0) return NewNode(nkUnknown);
        break;
      case TValueForm::Resolution: {
        if (v.size() != 1 || !IsTok(v[0], tkDim) || v[0]->Tok.N < 0) return NewNode(nkUnknown);
        const TMqTok& t = v[0]->Tok;
        // Everything is converted to dots per pixel: 192dpi gives 2. dpcm is first rounded to
        // whole dpi: 118dpcm is 299.72, becomes 300 and gives 3.125.
        if (t.U == u"dpi")
          node->A = t.N / 96;
        else if (t.U == u"dpcm")
          node->A = std::trunc(t.N * 2.54 + 0.5) / 96;
        else if (t.U == u"dppx" || t.U == u"x")
          node->A = t.N;
        else
          return NewNode(nkUnknown);
        break;
      }
      case TValueForm::Number:
        if (v.size() != 1 || !IsTok(v[0], tkNum)) return NewNode(nkUnknown);
        node->A = v[0]->Tok.N;
        break;
      default:  // integer
        // IsInt comes from the spelling, so "8.0" is turned down although its value is whole.
        if (v.size() != 1 || !IsTok(v[0], tkNum) || !v[0]->Tok.IsInt) return NewNode(nkUnknown);
        node->A = v[0]->Tok.N;
        break;
    }
    return node;
  }
  if (row.Form == TValueForm::Keyword) {
    // Orientation is derived from width and height, so it depends on the size even in its boolean
    // form.
    if (feat == mfOrientation) FUsesSize = true;
    if (IsBool) return node;
    const TMqCVArray v = WithoutWhitespace(Value);
    if (RangeSyntax || v.size() != 1 || !IsTok(v[0], tkIdent)) return NewNode(nkUnknown);
    node->KwIdx = KeywordIndex(row.Keywords, v[0]->Tok.L);
    // A keyword outside the list makes the feature unknown, not false, so "not" does not turn it
    // into a match.
    if (node->KwIdx < 0) return NewNode(nkUnknown);
    return node;
  }
  // The fixed features: grid, the viewport segments, -webkit-transform-3d.
  node->Op = moEq;
  if (IsBool) return node;
  const TMqCVArray v = WithoutWhitespace(Value);
  if (RangeSyntax || v.size() != 1 || !IsTok(v[0], tkNum) || !v[0]->Tok.IsInt) return NewNode(nkUnknown);
  node->A = v[0]->Tok.N;
  // The segment features accept any integer here; the others only 0 or 1.
  if (row.Form == TValueForm::Fixed01 && node->A != 0 && node->A != 1) return NewNode(nkUnknown);
  return node;
}

// ---------------------------------------------------------------- lengths

TMqCalc* TMqParser::DimensionLength(const TMqTok& T) {
  // Answers null for a unit that is not known and when the node limit is reached. 37.5em becomes
  // the constant 37.5 * 16 = 600.
  double px;
  if (AbsoluteUnitPx(T.U, px)) {
    TMqCalc* c = NewCalc(ckConst, true);
    if (c) c->V = Limit(T.N * px);
    return c;
  }
  const int32_t view = ViewUnitIndex(T.U);
  if (view < 0) return nullptr;
  TMqCalc* c = NewCalc(ckView, true);
  if (!c) return nullptr;
  // A viewport unit cannot be resolved while parsing, so the number is kept and TMqCalc::Eval
  // multiplies it by the viewport side.
  c->V = T.N;
  c->ViewUnit = view;
  FUsesSize = true;
  return c;
}

bool TMqParser::ReadLength(const TMqCVArray& Value, TMqNode* Node) {
  // The node limit holds for each length value on its own.
  FCalcNodes = 0;
  if (Value.size() != 1) return false;
  const TMqCV* v = Value[0];
  TMqCalc* len = nullptr;
  if (v->Kind == cvFunc) {
    len = ReadCalcFunction(v);
    if (len && !len->IsLen) {
      // A calculation that yields a plain number is a length only if it is 0. The default
      // environment is enough to find out, since plain numbers contain no viewport unit.
      if (len->Eval(THtMediaEnv{}) != 0) return false;
      len = NewCalc(ckConst, true);
    }
  } else if (IsTok(v, tkNum)) {
    // 0 is the only number allowed without a unit. The new node's V is already 0.
    if (v->Tok.N == 0) len = NewCalc(ckConst, true);
  } else if (IsTok(v, tkDim)) {
    len = DimensionLength(v->Tok);
  }
  Node->Len = len;
  return len != nullptr;
}

TMqCalc* TMqParser::ReadCompleteSum(const TMqCVArray& Items) {
  // Each block gets a context with its own position, so a nested sum cannot run into the items of
  // the outer one.
  TMqCalcCtx ctx{Items, 0};
  TMqCalc* sum = ReadSum(ctx);
  while (ctx.I < static_cast<int32_t>(ctx.Items.size()) && IsWs(ctx.Items[static_cast<size_t>(ctx.I)])) ++ctx.I;
  // Values behind the sum make it fail: "calc(1px 2px)" stops after 1px and is turned down here.
  return sum && ctx.I == static_cast<int32_t>(ctx.Items.size()) ? sum : nullptr;
}

// CSS Values 4, 10.1: calc(), min(), max(), clamp().
TMqCalc* TMqParser::ReadCalcFunction(const TMqCV* Func) {
  const String& name = Func->Name;
  if (name == u"calc" || name == u"-webkit-calc") return ReadCompleteSum(Func->Items);
  TMqCalcKind kind;
  if (name == u"min")
    kind = ckMin;
  else if (name == u"max")
    kind = ckMax;
  else if (name == u"clamp")
    kind = ckClamp;
  else
    return nullptr;
  std::vector<TMqCVArray> args(1);
  for (TMqCV* v : Func->Items) {
    if (IsTok(v, tkComma))
      args.emplace_back();
    else
      args.back().push_back(v);
  }
  // min() and max() take one argument or more, clamp() exactly three.
  if (kind == ckClamp && args.size() != 3) return nullptr;
  TMqCalcArray kids;
  for (const TMqCVArray& arg : args) {
    TMqCalc* k = ReadCompleteSum(arg);
    // Lengths and plain numbers do not mix: min(10px, 5) fails. An empty argument has no operand
    // and fails as well, so kids is never empty after the loop.
    if (!k || (!kids.empty() && k->IsLen != kids[0]->IsLen)) return nullptr;
    kids.push_back(k);
  }
  TMqCalc* node = NewCalc(kind, kids[0]->IsLen);
  if (node) node->Kids = std::move(kids);
  return node;
}

// White space is required around "+" and "-".
TMqCalc* TMqParser::ReadSum(TMqCalcCtx& Ctx) {
  // Builds the tree from the left: 10px - 4px - 3px becomes (10 - 4) - 3 = 3. Products are read
  // first and so bind tighter.
  TMqCalc* left = ReadProduct(Ctx);
  if (!left) return nullptr;
  const auto count = static_cast<int32_t>(Ctx.Items.size());
  auto at = [&](int32_t I) { return I < count ? Ctx.Items[static_cast<size_t>(I)] : nullptr; };
  for (;;) {
    int32_t k = Ctx.I;
    if (!IsWs(at(k))) return left;
    while (IsWs(at(k))) ++k;
    const bool plus = IsDelim(at(k), u"+");
    // Ctx.I still stands before the white space here. ReadCompleteSum skips it and then checks
    // whether anything follows.
    if (!plus && !IsDelim(at(k), u"-")) return left;
    ++k;
    // "1px +(2px)" fails here. In "1px +2px" the sign is already part of the number token, so no
    // operator is found above.
    if (!IsWs(at(k))) return nullptr;
    Ctx.I = k;
    TMqCalc* right = ReadProduct(Ctx);
    if (!right || right->IsLen != left->IsLen) return nullptr;
    TMqCalc* node = NewCalc(plus ? ckAdd : ckSub, left->IsLen);
    if (!node) return nullptr;
    node->Kids = {left, right};
    left = node;
  }
}

TMqCalc* TMqParser::ReadProduct(TMqCalcCtx& Ctx) {
  TMqCalc* left = ReadOperand(Ctx);
  if (!left) return nullptr;
  const auto count = static_cast<int32_t>(Ctx.Items.size());
  auto at = [&](int32_t I) { return I < count ? Ctx.Items[static_cast<size_t>(I)] : nullptr; };
  for (;;) {
    int32_t k = Ctx.I;
    while (IsWs(at(k))) ++k;
    const bool times = IsDelim(at(k), u"*");
    if (!times && !IsDelim(at(k), u"/")) return left;
    // The position moves only once an operator is found. White space skipped in vain stays for
    // ReadSum, which needs to see it before "+" or "-".
    Ctx.I = k + 1;
    TMqCalc* right = ReadOperand(Ctx);
    if (!right) return nullptr;
    // A product may hold one length at most, and a divisor has to be a plain number other than 0.
    // Plain numbers do not depend on the environment, so the default one settles that test for
    // good.
    if (times) {
      if (left->IsLen && right->IsLen) return nullptr;
    } else if (right->IsLen || right->Eval(THtMediaEnv{}) == 0) {
      return nullptr;
    }
    // 2 * 10px and 10px / 2 are lengths, 2 * 3 is a number.
    TMqCalc* node = NewCalc(times ? ckMul : ckDiv, left->IsLen || right->IsLen);
    if (!node) return nullptr;
    node->Kids = {left, right};
    left = node;
  }
}

TMqCalc* TMqParser::ReadOperand(TMqCalcCtx& Ctx) {
  const auto count = static_cast<int32_t>(Ctx.Items.size());
  while (Ctx.I < count && IsWs(Ctx.Items[static_cast<size_t>(Ctx.I)])) ++Ctx.I;
  if (Ctx.I >= count) return nullptr;
  const TMqCV* v = Ctx.Items[static_cast<size_t>(Ctx.I++)];
  // Parentheses have to hold one complete sum, as if they were a calc() of their own.
  if (v->Kind == cvParen) return ReadCompleteSum(v->Items);
  if (v->Kind == cvFunc) return ReadCalcFunction(v);
  if (IsTok(v, tkNum)) {
    TMqCalc* c = NewCalc(ckConst, false);
    if (c) c->V = v->Tok.N;
    return c;
  }
  if (IsTok(v, tkDim)) return DimensionLength(v->Tok);
  // Names, percentages and other tokens are not operands and make the whole length fail.
  return nullptr;
}

}  // namespace vyk
