/*
 * Turns the text of a container prelude into condition trees and evaluates them against measured
 * sizes. The text is tokenised once, white space tokens are dropped, and each comma-separated part
 * is parsed by recursive descent into nodes, with calc() stored in postfix order. While parsing,
 * the condition gathers which axes it reads and whether it holds style tests or unknown parts, so
 * a caller can prepare only what is needed. Evaluation then walks the tree with sizes and fonts
 * from the context and hands style tests to a callback.
 */
#include "vyk/htmlcss/ContainerQuery.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSTokenizer.h"
#include "vyk/htmlcss/StyledHTMLNode.h"

namespace vyk {

namespace {

using namespace std::string_view_literals;

// Parentheses and calc() nest at most this deep.
constexpr int32_t kCQMaxDepth = 64;
// Each calc level leaves at most two operands waiting, the left side of a sum and of a product, so
// 64 levels need at most 2 * 64 + 1 = 129 places.
constexpr size_t kCQCalcStack = 131;
// Far enough below the largest double (about 1.8e308) that multiplying by a unit factor such as 96
// stays finite.
constexpr double kCQHuge = 1e290;

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
bool IsLetter(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
bool IsNameStart(char16_t C) { return IsLetter(C) || C == u'_' || C >= 0x80 || C == u'\\'; }
bool IsNameChar(char16_t C) { return IsNameStart(C) || IsDigit(C) || C == u'-'; }

String Lower(std::u16string_view S) { return CSSLowerText(S); }

// ---------------------------------------------------------------- tokenizer

class TCQTokenizer {
 public:
  explicit TCQTokenizer(const String& AText) : S(AText) {}

  // Ends for any input, because Next() consumes at least one character per call.
  TCQToks Run() {
    TCQToks out;
    while (P < S.size()) out.push_back(Next());
    return out;
  }

 private:
  const String& S;
  size_t P = 0;

  // Reads past the end give 0, which is no digit, letter or sign, so the look-ahead tests need no
  // bounds checks.
  char16_t At(size_t I) const { return I < S.size() ? S[I] : char16_t(0); }

  bool IdentStartAt(size_t I) const {
    const char16_t c = At(I);
    if (IsNameStart(c)) return true;
    return c == u'-' && (IsNameStart(At(I + 1)) || At(I + 1) == u'-');
  }

  bool NumberStartAt(size_t I) const {
    char16_t c = At(I);
    if (c == u'+' || c == u'-') c = At(++I);
    return IsDigit(c) || (c == u'.' && IsDigit(At(I + 1)));
  }

  String ReadName() {
    String name;
    while (P < S.size() && IsNameChar(S[P])) {
      // Escapes are copied undecoded together with the character they protect, so an escaped
      // parenthesis does not end the name.
      if (S[P] == u'\\') {
        name += S[P++];
        if (P < S.size()) name += S[P++];
      } else {
        name += S[P++];
      }
    }
    return name;
  }

  // The first 18 significant digits form the mantissa; the exponent is applied by
  // steps with the result held at 1e290.
  double ReadNumber() {
    bool negative = false;
    if (S[P] == u'+' || S[P] == u'-') negative = S[P++] == u'-';
    uint64_t mantissa = 0;
    int32_t digits = 0, exponent = 0;
    while (IsDigit(At(P))) {
      // Eighteen digits fit in 64 bits. Leading zeros do not count towards them, and further
      // integer digits only raise the exponent.
      if (digits < 18) {
        mantissa = mantissa * 10 + (S[P] - u'0');
        if (mantissa) ++digits;
      } else {
        ++exponent;
      }
      ++P;
    }
    if (At(P) == u'.' && IsDigit(At(P + 1))) {
      ++P;
      while (IsDigit(At(P))) {
        if (digits < 18) {
          mantissa = mantissa * 10 + (S[P] - u'0');
          if (mantissa) ++digits;
          // Only digits taken into the mantissa lower the exponent: "0.050" gives mantissa 50 and
          // exponent -3, so 0.05.
          --exponent;
        }
        ++P;
      }
    }
    // An "e" starts an exponent only if a digit follows, directly or after a sign. So "2e3" is
    // 2000, while "2em" leaves "em" to be read as the unit.
    if ((At(P) == u'e' || At(P) == u'E') &&
        (IsDigit(At(P + 1)) || ((At(P + 1) == u'+' || At(P + 1) == u'-') && IsDigit(At(P + 2))))) {
      ++P;
      bool expNegative = false;
      if (S[P] == u'+' || S[P] == u'-') expNegative = S[P++] == u'-';
      int32_t e = 0;
      while (IsDigit(At(P))) {
        // Stops growing at four digits, so a long exponent cannot overflow; the remaining digits
        // are still consumed.
        if (e < 1000) e = e * 10 + (S[P] - u'0');
        ++P;
      }
      exponent += expNegative ? -e : e;
    }
    double value = static_cast<double>(mantissa);
    if (exponent < 0) {
      double divisor = 1;
      for (; exponent < 0 && divisor < 1e300; ++exponent) divisor *= 10;
      value /= divisor;
    } else if (exponent > 0) {
      double factor = 1;
      for (; exponent > 0 && factor < 1e300; --exponent) factor *= 10;
      // An exponent left over means the factor alone already reached 1e300, as with "1e400", so
      // the result is held at the limit. Zero stays zero whatever the exponent.
      if (value != 0) value = exponent > 0 || value > kCQHuge / factor ? kCQHuge : value * factor;
    }
    return negative ? -value : value;
  }

  TCQTok Next() {
    TCQTok t;
    t.P0 = static_cast<int32_t>(P);
    const char16_t c = S[P];
    if (c <= 0x20) {
      while (P < S.size() && S[P] <= 0x20) ++P;
      t.Kind = tkWs;
    } else if (c == u'/' && At(P + 1) == u'*') {
      const size_t end = S.find(u"*/", P + 2);
      P = end == String::npos ? S.size() : end + 2;
      t.Kind = tkWs;
    } else if (NumberStartAt(P)) {
      t.Num = ReadNumber();
      if (At(P) == u'%') {
        ++P;
        t.Kind = tkPct;
      } else if (IdentStartAt(P)) {
        t.Kind = tkDim;
        t.Text = ReadName();
      } else {
        t.Kind = tkNum;
      }
    } else if (IdentStartAt(P)) {
      t.Text = ReadName();
      t.Kind = tkIdent;
      // The parenthesis belongs to the function token, so whatever counts nesting must treat
      // tkFunc as an opener as well as tkOpen.
      if (At(P) == u'(') {
        ++P;
        t.Kind = tkFunc;
      }
    } else if (c == u'"' || c == u'\'') {
      ++P;
      while (P < S.size() && S[P] != c) P += S[P] == u'\\' ? 2 : 1;
      // Skipping an escape can step past the end, and an unclosed string has no quote to skip; the
      // clamp covers both.
      P = std::min(P + 1, S.size());
      t.Kind = tkStr;
    } else {
      ++P;
      switch (c) {
        case u'(': t.Kind = tkOpen; break;
        case u')': t.Kind = tkClose; break;
        case u',': t.Kind = tkComma; break;
        case u'/': t.Kind = tkSlash; break;
        case u':': t.Kind = tkColon; break;
        case u'=': t.Kind = tkEq; break;
        case u'<':
        case u'>':
          if (At(P) == u'=') {
            ++P;
            t.Kind = c == u'<' ? tkLe : tkGe;
          } else {
            t.Kind = c == u'<' ? tkLt : tkGt;
          }
          break;
        default:
          t.Kind = tkDelim;
          t.Text = String(1, c);
          break;
      }
    }
    // P1 is the index of the token's last character, so two tokens touch when one's P1 + 1 equals
    // the next one's P0.
    t.P1 = static_cast<int32_t>(P) - 1;
    return t;
  }
};

constexpr std::u16string_view kLengthUnits[] = {
    u"ch",  u"cm",  u"dvb", u"dvh", u"dvi", u"dvmax", u"dvmin", u"dvw", u"em",  u"ex",    u"in",    u"lvb",
    u"lvh", u"lvi", u"lvmax", u"lvmin", u"lvw", u"mm", u"pc",  u"pt",  u"px",  u"q",     u"rem",   u"svb",
    u"svh", u"svi", u"svmax", u"svmin", u"svw", u"vb", u"vh",  u"vi",  u"vmax", u"vmin", u"vw",
};

bool IsLengthUnit(const String& LowerUnit) {
  return std::find(std::begin(kLengthUnits), std::end(kLengthUnits), LowerUnit) != std::end(kLengthUnits);
}

bool FeatureByName(const String& LowerName, THtCQFeature& F) {
  static constexpr std::pair<std::u16string_view, THtCQFeature> names[] = {
      {u"width", cqfWidth},           {u"height", cqfHeight},           {u"inline-size", cqfInlineSize},
      {u"block-size", cqfBlockSize}, {u"aspect-ratio", cqfAspectRatio}, {u"orientation", cqfOrientation},
  };
  for (const auto& [name, feature] : names)
    if (LowerName == name) {
      F = feature;
      return true;
    }
  return false;
}

bool IsComparison(TCQTokKind K) { return K == tkLt || K == tkLe || K == tkGt || K == tkGe || K == tkEq; }

uint8_t ComparisonCode(TCQTokKind K) {
  switch (K) {
    case tkLt: return cqoLess;
    case tkLe: return cqoLessEqual;
    case tkGt: return cqoGreater;
    case tkGe: return cqoGreaterEqual;
    default: return cqoEqual;
  }
}

// Turns "value op feature" into "feature op value": 400px < width is stored as width > 400px.
uint8_t Flipped(uint8_t Op) {
  switch (Op) {
    case cqoLess: return cqoGreater;
    case cqoLessEqual: return cqoGreaterEqual;
    case cqoGreater: return cqoLess;
    case cqoGreaterEqual: return cqoLessEqual;
    default: return Op;
  }
}

bool IsLess(uint8_t Op) { return Op == cqoLess || Op == cqoLessEqual; }
bool IsGreater(uint8_t Op) { return Op == cqoGreater || Op == cqoGreaterEqual; }

// Aspect ratio and orientation compare both sizes, so they need both axes; width shares the inline
// axis and height the block axis.
THtCQAxes FeatureAxes(THtCQFeature F) {
  switch (F) {
    case cqfWidth:
    case cqfInlineSize: return CQAxisBit(cqaInline);
    case cqfHeight:
    case cqfBlockSize: return CQAxisBit(cqaBlock);
    default: return CQAxisBit(cqaInline) | CQAxisBit(cqaBlock);
  }
}

}  // namespace

// ---------------------------------------------------------------- parser

class TCQParser {
 public:
  // The source and token list are held by reference and must outlive the parser. Token positions
  // index into S, so it has to be the very text that was tokenised.
  const String& S;
  const TCQToks& T;
  THtCQCondition* Cond;
  // Shared by nested parentheses and calc(), so both draw on the same limit.
  int32_t Depth = 0;

  TCQParser(const String& AS, const TCQToks& AT, THtCQCondition* ACond) : S(AS), T(AT), Cond(ACond) {}

  bool IsWord(int32_t I, std::u16string_view Word) const {
    return I >= 0 && I < static_cast<int32_t>(T.size()) && T[I].Kind == tkIdent && Lower(T[I].Text) == Word;
  }

  // T[I] must itself be an opener. For "( a ( b ) )" starting at 0 the result is 5; without a
  // partner before B it is -1.
  int32_t MatchClose(int32_t I, int32_t B) const {
    int32_t depth = 0;
    for (int32_t k = I; k < B; ++k) {
      const TCQTokKind kind = T[k].Kind;
      if (kind == tkOpen || kind == tkFunc) ++depth;
      else if (kind == tkClose && --depth == 0) return k;
    }
    return -1;
  }

  std::unique_ptr<THtCQNode> ParseQuery(int32_t& I, int32_t B) {
    if (I >= B) return nullptr;
    if (IsWord(I, u"not")) {
      ++I;
      // "not" takes a single operand: in "not (a) and (b)" the rest stays unread, and the caller's
      // end check refuses it.
      auto kid = ParseInParens(I, B);
      if (!kid) return nullptr;
      auto node = std::make_unique<THtCQNode>();
      node->Kind = cqkNot;
      node->Kids.push_back(std::move(kid));
      return node;
    }
    auto first = ParseInParens(I, B);
    if (!first) return nullptr;
    const bool isAnd = IsWord(I, u"and");
    if (I >= B || (!isAnd && !IsWord(I, u"or"))) return first;
    const std::u16string_view same = isAnd ? u"and" : u"or", other = isAnd ? u"or" : u"and";
    auto node = std::make_unique<THtCQNode>();
    node->Kind = isAnd ? cqkAnd : cqkOr;
    node->Kids.push_back(std::move(first));
    while (I < B && IsWord(I, same)) {
      ++I;
      auto next = ParseInParens(I, B);
      if (!next) return nullptr;
      node->Kids.push_back(std::move(next));
    }
    // "and" and "or" do not mix at one level.
    if (I < B && IsWord(I, other)) return nullptr;
    return node;
  }

  // Null means broken syntax, which makes the condition invalid. Balanced parentheses with
  // contents that are not understood give an unknown node instead, so parsing goes on behind them.
  std::unique_ptr<THtCQNode> ParseInParens(int32_t& I, int32_t B) {
    if (I >= B || (T[I].Kind != tkOpen && T[I].Kind != tkFunc)) return nullptr;
    const int32_t close = MatchClose(I, B);
    if (close < 0) return nullptr;
    std::unique_ptr<THtCQNode> node;
    // Contents nested too deeply are not parsed but become unknown, which also ends the recursion.
    if (++Depth <= kCQMaxDepth) {
      if (T[I].Kind == tkOpen) {
        if (close > I + 1) {
          const TCQTok& first = T[I + 1];
          // An opener or "not" starts a nested query. calc( is the exception, since it can be the
          // left value of a range such as (calc(1em + 2px) < width).
          if (first.Kind == tkOpen || (first.Kind == tkFunc && Lower(first.Text) != u"calc") || IsWord(I + 1, u"not")) {
            int32_t j = I + 1;
            node = ParseQuery(j, close);
            if (j != close) node.reset();
          } else {
            node = ParseSizeFeature(I + 1, close);
          }
        }
      } else if (Lower(T[I].Text) == u"style") {
        node = ParseStyle(I, close);
      }
    }
    --Depth;
    if (!node) {
      node = std::make_unique<THtCQNode>();
      node->Kind = cqkUnknown;
      Cond->HasUnknown = true;
    }
    // Parsing resumes after the matching parenthesis, whatever happened inside.
    I = close + 1;
    return node;
  }

  // Accepts a bare feature, "feature: value", "feature op value" and "value op feature", the last
  // with an optional second bound. Null makes the enclosing parentheses unknown.
  std::unique_ptr<THtCQNode> ParseSizeFeature(int32_t A, int32_t B) {
    auto node = std::make_unique<THtCQNode>();
    node->Kind = cqkSize;
    if (T[A].Kind == tkIdent) {
      String name = Lower(T[A].Text);
      int prefix = 0;  // 1 min-, 2 max-
      if (name.starts_with(u"min-"sv)) prefix = 1;
      else if (name.starts_with(u"max-"sv)) prefix = 2;
      if (prefix) name.erase(0, 4);
      if (!FeatureByName(name, node->Feature)) return nullptr;
      if (prefix && node->Feature == cqfOrientation) return nullptr;
      if (A + 1 == B) {
        // min- and max- are bounds and mean nothing without a value, so (min-width) is refused.
        if (prefix) return nullptr;
        node->OpCount = 0;
      } else if (T[A + 1].Kind == tkColon) {
        if (!ParseValue(A + 2, B, node->Feature, node->Vals[0])) return nullptr;
        node->OpCount = 1;
        // The prefixes become inclusive comparisons: min-width: 400px is stored as width >= 400px.
        node->Ops[0] = prefix == 1 ? cqoGreaterEqual : prefix == 2 ? cqoLessEqual : cqoEqual;
      } else if (IsComparison(T[A + 1].Kind) && !prefix && node->Feature != cqfOrientation) {
        if (!ParseValue(A + 2, B, node->Feature, node->Vals[0])) return nullptr;
        node->OpCount = 1;
        node->Ops[0] = ComparisonCode(T[A + 1].Kind);
      } else {
        return nullptr;
      }
    } else {
      // With the value first, it may span several tokens, as calc() does, so the first comparison
      // marks where it ends.
      int32_t k = A;
      while (k < B && !IsComparison(T[k].Kind)) ++k;
      if (k >= B || k + 1 >= B || T[k + 1].Kind != tkIdent) return nullptr;
      if (!FeatureByName(Lower(T[k + 1].Text), node->Feature) || node->Feature == cqfOrientation) return nullptr;
      if (!ParseValue(A, k, node->Feature, node->Vals[0])) return nullptr;
      node->Ops[0] = Flipped(ComparisonCode(T[k].Kind));
      node->OpCount = 1;
      if (k + 2 < B) {
        if (!IsComparison(T[k + 2].Kind)) return nullptr;
        const uint8_t first = ComparisonCode(T[k].Kind), second = ComparisonCode(T[k + 2].Kind);
        // Both signs must point the same way, and "=" is not allowed in a double range. 400px <
        // width <= 800px is stored as width > 400px and width <= 800px.
        if (!((IsLess(first) && IsLess(second)) || (IsGreater(first) && IsGreater(second)))) return nullptr;
        if (!ParseValue(k + 3, B, node->Feature, node->Vals[1])) return nullptr;
        node->Ops[1] = second;
        node->OpCount = 2;
      }
    }
    // Reached only by a feature that parsed completely, so refused ones add no axes.
    Cond->Axes |= FeatureAxes(node->Feature);
    return node;
  }

  std::unique_ptr<THtCQNode> ParseStyle(int32_t I, int32_t Close) {
    const int32_t n = I + 1;
    // Needs the two dashes and at least one more character; the name is stored without the dashes.
    if (n >= Close || T[n].Kind != tkIdent || T[n].Text.size() < 3 || !T[n].Text.starts_with(u"--"sv)) return nullptr;
    auto node = std::make_unique<THtCQNode>();
    node->Kind = cqkStyle;
    node->StyleName = Lower(std::u16string_view(T[n].Text).substr(2));
    if (n + 1 == Close) {
      node->StyleHasValue = false;
    } else if (T[n + 1].Kind == tkColon && n + 2 < Close) {
      // The value is cut from the source rather than rebuilt from tokens, because the token list
      // has lost its white space and string tokens carry no text. "style(--x:  a b )" gives "a b".
      const auto from = static_cast<size_t>(T[n + 2].P0);
      const auto to = static_cast<size_t>(T[Close].P0);
      String value = S.substr(from, to - from);
      while (!value.empty() && value.back() <= 0x20) value.pop_back();
      node->StyleValue = std::move(value);
      node->StyleHasValue = true;
    } else {
      return nullptr;
    }
    Cond->HasStyle = true;
    return node;
  }

  bool ParseValue(int32_t A, int32_t B, THtCQFeature Feature, THtCQValue& V) {
    V = THtCQValue();
    if (A >= B) return false;
    // The ratio is kept as two numbers, 16/9 as 16 and 9, so evaluation can cross-multiply. A zero
    // denominator is refused here.
    if (Feature == cqfAspectRatio) {
      if (T[A].Kind != tkNum) return false;
      V.Num = T[A].Num;
      if (A + 1 < B) {
        if (T[A + 1].Kind != tkSlash || A + 3 != B || T[A + 2].Kind != tkNum) return false;
        V.Den = T[A + 2].Num;
      }
      return V.Num >= 0 && V.Den > 0;
    }
    if (Feature == cqfOrientation) {
      if (A + 1 != B || T[A].Kind != tkIdent) return false;
      const String word = Lower(T[A].Text);
      // These codes, 1 for portrait and 2 for landscape, are what EvalCQSize tests.
      if (word == u"portrait") V.Num = 1;
      else if (word == u"landscape") V.Num = 2;
      else return false;
      return true;
    }
    if (A + 1 == B) {
      // A number without a unit is a length only when it is zero.
      if (T[A].Kind == tkNum) return T[A].Num == 0;
      if (T[A].Kind != tkDim) return false;
      V.Num = T[A].Num;
      V.UnitName = Lower(T[A].Text);
      return IsLengthUnit(V.UnitName);
    }
    // The calc() must end exactly at B - 1, so nothing may follow it within the value.
    if (T[A].Kind != tkFunc || Lower(T[A].Text) != u"calc" || MatchClose(A, B) != B - 1) return false;
    bool isLength = false;
    // A result without a unit, such as calc(5), is refused even though its syntax is fine.
    return ParseCalc(A, B, V, isLength) && isLength;
  }

  bool ParseCalc(int32_t A, int32_t B, THtCQValue& V, bool& IsLength) {
    int32_t i = A;
    return ParseCalcUnit(i, B, V, IsLength) && i == B;
  }

  // Appends the operand to V.Calc and reports through IsLength whether it is a length or a plain
  // number. Operands go out before their operator, so calc(100px + 2 * 1em) becomes 100px, 2, 1em,
  // *, +.
  bool ParseCalcUnit(int32_t& I, int32_t B, THtCQValue& V, bool& IsLength) {
    if (I >= B) return false;
    const TCQTok& t = T[I];
    if ((t.Kind == tkFunc && Lower(t.Text) == u"calc") || t.Kind == tkOpen) {
      const int32_t close = MatchClose(I, B);
      if (close < 0) return false;
      if (++Depth > kCQMaxDepth) {
        --Depth;
        return false;
      }
      int32_t j = I + 1;
      const bool ok = ParseCalcSum(j, close, V, IsLength) && j == close;
      --Depth;
      if (!ok) return false;
      I = close + 1;
      return true;
    }
    if (t.Kind == tkNum) {
      EmitCalc(V, 0, t.Num, {});
      IsLength = false;
    } else if (t.Kind == tkDim && IsLengthUnit(Lower(t.Text))) {
      EmitCalc(V, 0, t.Num, Lower(t.Text));
      IsLength = true;
    } else {
      return false;
    }
    ++I;
    return true;
  }

  bool ParseCalcProduct(int32_t& I, int32_t B, THtCQValue& V, bool& IsLength) {
    if (!ParseCalcUnit(I, B, V, IsLength)) return false;
    while (I < B && (T[I].Kind == tkSlash || (T[I].Kind == tkDelim && T[I].Text == u"*"))) {
      const char16_t op = T[I].Kind == tkSlash ? u'/' : u'*';
      ++I;
      bool right = false;
      if (!ParseCalcUnit(I, B, V, right)) return false;
      if (op == u'*') {
        // A length times a length would be an area, so at most one factor may have a unit;
        // dividing by a length is refused below for the same sort of reason.
        if (IsLength && right) return false;
        IsLength = IsLength || right;
      } else if (right) {
        return false;
      }
      EmitCalc(V, op, 0, {});
    }
    return true;
  }

  bool ParseCalcSum(int32_t& I, int32_t B, THtCQValue& V, bool& IsLength) {
    if (!ParseCalcProduct(I, B, V, IsLength)) return false;
    while (I < B && T[I].Kind == tkDelim && (T[I].Text == u"+" || T[I].Text == u"-")) {
      // "+" and "-" need white space (or a comment) on both sides.
      if (I + 1 >= B || T[I - 1].P1 + 1 >= T[I].P0 || T[I].P1 + 1 >= T[I + 1].P0) return false;
      const char16_t op = T[I].Text[0];
      ++I;
      bool right = false;
      // Both sides must be lengths or both plain numbers; 1px + 2 is refused.
      if (!ParseCalcProduct(I, B, V, right) || right != IsLength) return false;
      EmitCalc(V, op, 0, {});
    }
    return true;
  }

  static void EmitCalc(THtCQValue& V, char16_t Op, double Num, const String& Unit) {
    V.Calc.push_back({Op, Num, Unit});
  }
};

TCQToks CQTokenize(const String& Text) { return TCQTokenizer(Text).Run(); }

namespace {

std::unique_ptr<THtCQCondition> ParseContainerCondition(const String& Text, const TCQToks& T, int32_t A, int32_t B) {
  auto cond = std::make_unique<THtCQCondition>();
  // An empty part, as left by a stray comma, stays invalid, and one invalid part rejects the whole
  // prelude.
  if (A >= B) return cond;
  TCQParser parser(Text, T, cond.get());
  int32_t i = A;
  // A leading identifier is the container's name unless it is one of the query words. "style(" is
  // a function token and so is not mistaken for a name.
  if (T[i].Kind == tkIdent && !parser.IsWord(i, u"not") && !parser.IsWord(i, u"and") && !parser.IsWord(i, u"or")) {
    static constexpr std::u16string_view reserved[] = {u"none",  u"initial", u"inherit",     u"unset",
                                                       u"default", u"revert", u"revert-layer"};
    const String lower = Lower(T[i].Text);
    for (std::u16string_view r : reserved)
      if (lower == r) return cond;
    cond->Name = T[i].Text;
    if (++i == B) {
      // A name alone is a full condition; its null Root later evaluates to true once a container
      // has been found.
      cond->Valid = true;
      return cond;
    }
  }
  auto root = parser.ParseQuery(i, B);
  if (root && i == B) {
    cond->Root = std::move(root);
    cond->Valid = true;
  }
  return cond;
}

}  // namespace

std::unique_ptr<THtContainerPrelude> ParseContainerPrelude(const String& Text) {
  TCQToks all = CQTokenize(Text);
  TCQToks t;
  t.reserve(all.size());
  for (TCQTok& k : all)
    if (k.Kind != tkWs) t.push_back(std::move(k));
  auto prelude = std::make_unique<THtContainerPrelude>();
  prelude->Text = Text;
  int32_t level = 0, start = 0;
  const auto n = static_cast<int32_t>(t.size());
  for (int32_t i = 0; i <= n; ++i) {
    // The end of the list acts as a last comma, so the final part is parsed by the same branch.
    // Commas inside parentheses do not split.
    if (i == n || (t[i].Kind == tkComma && level == 0)) {
      prelude->Conditions.push_back(ParseContainerCondition(Text, t, start, i));
      start = i + 1;
      // Needed for i == n as well, where t[i] below would be out of range.
      continue;
    }
    if (t[i].Kind == tkFunc || t[i].Kind == tkOpen) ++level;
    else if (t[i].Kind == tkClose && level > 0) --level;
  }
  bool usable = false;
  for (const auto& c : prelude->Conditions) {
    if (!c->Valid) return nullptr;
    // Unknown parts are tolerated as long as one condition in the list can still match.
    if (!c->HasUnknown) usable = true;
  }
  if (!usable) return nullptr;
  return prelude;
}

// ---------------------------------------------------------------- evaluation

namespace {

// Sizes snap to 1/64 px so that small float errors do not decide a comparison: 299.999 * 64 is
// 19199.936, which rounds to 19200 and gives exactly 300.
double CQNormalizeSize(double X) {
  if (std::isnan(X)) return 0;
  X = std::clamp(X, -1e15, 1e15);
  return std::nearbyint(X * 64) / 64;
}

double CQLengthToPx(double X, std::u16string_view Unit, const THtCQContext& C) {
  if (Unit.empty() || Unit == u"px") return X;
  if (Unit == u"em") return X * C.FontSize;
  if (Unit == u"rem") return X * C.RootFontSize;
  if (Unit == u"ex" || Unit == u"ch") return X * C.FontSize * 0.5;
  if (Unit == u"in") return X * 96;
  if (Unit == u"cm") return X * 96 / 2.54;
  if (Unit == u"mm") return X * 96 / 25.4;
  if (Unit == u"q") return X * 96 / 101.6;
  if (Unit == u"pt") return X * 96 / 72;
  if (Unit == u"pc") return X * 16;
  // Strips the prefix of the dynamic, large and small viewport units, so dvw, lvw and svw all read
  // the same viewport as vw. The length check leaves two-letter units alone.
  if (Unit.size() > 2 && (Unit[0] == u'd' || Unit[0] == u'l' || Unit[0] == u's')) Unit.remove_prefix(1);
  if (Unit == u"vw" || Unit == u"vi") return X * C.ViewportWidth / 100;
  if (Unit == u"vh" || Unit == u"vb") return X * C.ViewportHeight / 100;
  if (Unit == u"vmin") return X * std::min(C.ViewportWidth, C.ViewportHeight) / 100;
  if (Unit == u"vmax") return X * std::max(C.ViewportWidth, C.ViewportHeight) / 100;
  return X;
}

// Stands in for a result too large to hold and keeps its sign, positive when both operands have
// the same sign.
double Limited(double A, double B) { return (A < 0) != (B < 0) ? -kCQHuge : kCQHuge; }

// Runs the postfix items on a small stack. False means there is no usable value, and the size test
// that needed it does not hold.
bool EvalCQValue(const THtCQValue& V, const THtCQContext& C, double& Out) {
  if (V.Calc.empty()) {
    Out = CQLengthToPx(V.Num, V.UnitName, C);
    return true;
  }
  double stack[kCQCalcStack];
  size_t top = 0;
  for (const THtCQCalcItem& item : V.Calc) {
    if (item.Op == 0) {
      if (top == kCQCalcStack) return false;
      stack[top++] = CQLengthToPx(item.Num, item.UnitName, C);
      continue;
    }
    if (top < 2) return false;
    // The right operand is popped and the left one is overwritten by the result, so 10px, 4px, "-"
    // leaves 6.
    const double b = stack[--top], a = stack[top - 1];
    double r = 0;
    switch (item.Op) {
      case u'+': r = a + b; break;
      case u'-': r = a - b; break;
      case u'*':
        // The limit is tested by division before multiplying, so the product itself cannot
        // overflow. The check for a above 1 comes first and keeps that division from overflowing
        // or dividing by zero.
        r = std::fabs(a) > 1 && std::fabs(b) > kCQHuge / std::fabs(a) ? Limited(a, b) : a * b;
        break;
      default:
        if (b == 0) return false;
        // Only a divisor below 1 can enlarge the result, and then multiplying it by the limit
        // stays in range.
        r = std::fabs(b) < 1 && std::fabs(a) > std::fabs(b) * kCQHuge ? Limited(a, b) : a / b;
        break;
    }
    stack[top - 1] = r;
  }
  if (top != 1) return false;
  Out = stack[0];
  return true;
}

bool Compare(double L, double R, uint8_t Op) {
  switch (Op) {
    case cqoLess: return L < R;
    case cqoLessEqual: return L <= R;
    case cqoGreater: return L > R;
    case cqoGreaterEqual: return L >= R;
    default: return L == R;
  }
}

bool EvalCQSize(const THtCQNode& N, const THtCQContext& C) {
  // An axis the condition does not read may be unset here; only the sizes its feature needs take
  // part in the result.
  const double w = CQNormalizeSize(C.InlineSize), h = CQNormalizeSize(C.BlockSize);
  const double size = N.Feature == cqfHeight || N.Feature == cqfBlockSize ? h : w;
  if (N.OpCount == 0) {
    if (N.Feature == cqfAspectRatio) return w != 0 && h != 0;
    if (N.Feature == cqfOrientation) return true;
    // A bare feature asks whether the size is anything but zero.
    return size != 0;
  }
  for (int32_t k = 0; k < N.OpCount && k < 2; ++k) {
    const THtCQValue& v = N.Vals[k];
    bool holds = false;
    if (N.Feature == cqfAspectRatio) {
      // Cross-multiplying avoids a division by a zero height and the rounding of a quotient. At
      // 800 by 450 against 16/9 both sides are 7200, so "=" holds.
      holds = Compare(w * v.Den, h * v.Num, N.Ops[k]);
    } else if (N.Feature == cqfOrientation) {
      // A square counts as portrait.
      holds = v.Num == 1 ? w <= h : h < w;
    } else {
      double px = 0;
      holds = EvalCQValue(v, C, px) && Compare(size, px, N.Ops[k]);
    }
    if (!holds) return false;
  }
  return true;
}

// "and" and "or" stop at the first child that decides them, so later style tests may not run at
// all.
bool EvalCQNode(const THtCQNode& N, const THtCQContext& C, TCQStyleTest StyleTest, TStyledHTMLNode* Container) {
  switch (N.Kind) {
    case cqkAnd:
      for (const auto& k : N.Kids)
        if (!EvalCQNode(*k, C, StyleTest, Container)) return false;
      return true;
    case cqkOr:
      for (const auto& k : N.Kids)
        if (EvalCQNode(*k, C, StyleTest, Container)) return true;
      return false;
    case cqkNot: return N.Kids.size() == 1 && !EvalCQNode(*N.Kids[0], C, StyleTest, Container);
    case cqkSize: return EvalCQSize(N, C);
    // Without a callback style tests are false, so a "not" around one is true.
    case cqkStyle: return StyleTest && StyleTest(Container, N.StyleName, N.StyleValue, N.StyleHasValue);
    default: return false;
  }
}

}  // namespace

bool EvalCQCondition(const THtCQCondition* Condition, const THtCQContext& Context, TCQStyleTest StyleTest,
                     TStyledHTMLNode* Container) {
  // One unknown part makes the whole condition false, even beneath "or" or "not"; other conditions
  // in the comma list can still match.
  if (!Condition || !Condition->Valid || Condition->HasUnknown) return false;
  if (!Condition->Root) return true;
  return EvalCQNode(*Condition->Root, Context, StyleTest, Container);
}

}  // namespace vyk
