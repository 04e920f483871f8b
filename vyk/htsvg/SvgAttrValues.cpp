/*
 * Turns SVG attribute text into lengths, numbers, matrices, ids and dash lists, without needing
 * the SVG style class. SvgParseLengthAttr keeps the unit so that a length can be resolved against
 * a style later, while SvgParseUserLength converts to px at once. That reader and SvgReadNumberAt
 * share the helpers ScanPlainNumber and ReadShortExponent. Transforms have two routes:
 * SvgTransformTextToMatrix goes through the CSS parser, and SvgParseScaleTranslate scans the text
 * itself and accepts what comes down to a scale and an offset. The functions share no mutable
 * state, and bad input is reported through return values, flags or an empty string.
 */
#include "vyk/htsvg/SvgAttrValues.h"

#include <algorithm>
#include <cmath>

#include "vyk/htmlcss/CSSParser.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/Transform.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Blanks of a length attribute: tab, line feed, form feed, carriage return and space.
bool IsLengthBlank(char16_t C) { return C == u'\t' || C == u'\n' || C == u'\f' || C == u'\r' || C == u' '; }
// Blanks of lists and transform text.
bool IsListBlank(char16_t C) { return C == u'\t' || C == u'\n' || C == u'\r' || C == u' '; }
bool IsListSeparator(char16_t C) { return IsListBlank(C) || C == u','; }
bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
bool IsAsciiLetter(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
// Letters outside A to Z stay as they are, so comparisons do not depend on a locale.
char16_t LowerAscii(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C; }

bool SameAscii(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (LowerAscii(A[i]) != LowerAscii(B[i])) return false;
  return true;
}

// The result is a view into S, so the text behind S must outlive it.
template <class Pred>
std::u16string_view StripBy(std::u16string_view S, Pred IsBlank) {
  while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
  return S;
}

std::u16string_view StripView(std::u16string_view S) {
  // Takes in control characters and the space, a wider set than the length and list blanks above.
  return StripBy(S, [](char16_t C) { return C <= 32; });
}

// The exponent part "e"/"E", sign, digits at S[Pos] (accumulated while below 100); Pos
// stays at the letter when no digit follows. False for an exponent above 30.
bool ReadShortExponent(std::u16string_view S, size_t& Pos, int32_t& Exponent) {
  Exponent = 0;
  if (Pos >= S.size() || (S[Pos] != u'e' && S[Pos] != u'E')) return true;
  size_t p = Pos + 1;
  bool negative = false;
  if (p < S.size() && (S[p] == u'+' || S[p] == u'-')) negative = S[p++] == u'-';
  // Leaving Pos at the letter is what lets "2em" work: "e" is followed by "m", not a digit, so the
  // caller still sees "em" as the unit.
  if (p >= S.size() || !IsDigit(S[p])) return true;
  int32_t e = 0;
  for (; p < S.size() && IsDigit(S[p]); ++p)
    if (e < 100) e = e * 10 + (S[p] - u'0');
  Pos = p;
  Exponent = negative ? -e : e;
  // Just the upper side is limited. A large negative exponent passes and drives the value towards
  // 0.
  return Exponent <= 30;
}

// Sign, digits, "." and digits from Pos; Pos after them. False without a digit.
bool ScanPlainNumber(std::u16string_view S, size_t& Pos) {
  size_t p = Pos;
  if (p < S.size() && (S[p] == u'+' || S[p] == u'-')) ++p;
  bool digit = false;
  for (; p < S.size() && IsDigit(S[p]); ++p) digit = true;
  if (p < S.size() && S[p] == u'.') {
    ++p;
    for (; p < S.size() && IsDigit(S[p]); ++p) digit = true;
  }
  // Pos moves even when the result is false, so callers scan with a local copy. "5." and ".5" both
  // pass; a lone "." or sign does not.
  Pos = p;
  return digit;
}

struct TLengthUnit {
  std::u16string_view Name;
  TMeasureUnit Unit;
};
// The units a radius length may carry (ASCII case ignored), besides "%" and "q".
constexpr TLengthUnit kLengthUnits[] = {
    {u"px", muPX}, {u"pt", muPt},   {u"pc", muPC}, {u"mm", muMM}, {u"cm", muCM}, {u"in", muIN},     {u"em", muEM},
    {u"ex", muEX}, {u"rem", muREM}, {u"ch", muCH}, {u"vw", muVW}, {u"vh", muVH}, {u"vmin", muVMIN}, {u"vmax", muVMAX},
};

// 3x2 affine matrix, x' = a x + c y + e, y' = b x + d y + f.
struct TAffine {
  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;
  // This after F: F acts on points first.
  void Then(const TAffine& N) {
    // The old values are copied first because later lines need A to D after they have been
    // overwritten. For a translation by 10 followed by Then with a scale of 2, A becomes 2 and E
    // stays 10, so x = 1 maps to 12.
    const TAffine o = *this;
    A = o.A * N.A + o.C * N.B;
    B = o.B * N.A + o.D * N.B;
    C = o.A * N.C + o.C * N.D;
    D = o.B * N.C + o.D * N.D;
    E = o.A * N.E + o.C * N.F + o.E;
    F = o.B * N.E + o.D * N.F + o.F;
  }
  bool Bounded() const {
    for (double v : {A, B, C, D, E, F})
      if (!(std::fabs(v) <= 1e15)) return false;
    return true;
  }
};

}  // namespace

String SvgStrip(std::u16string_view Text) { return String(StripView(Text)); }

bool SvgIsCalcCall(std::u16string_view Text, size_t First, size_t Last) {
  // Last is inclusive. The test keeps the substr and the length arithmetic below within the text.
  if (Text.empty() || First > Last || Last >= Text.size()) return false;
  const std::u16string_view range = Text.substr(First, Last - First + 1);
  const size_t open = range.find(u'(');
  if (open == std::u16string_view::npos) return false;
  const std::u16string_view name = range.substr(0, open);
  // The name must start the range and touch the parenthesis, so "-calc(1px)" and "calc (1px)" are
  // both refused.
  if (!SameAscii(name, u"calc") && !SameAscii(name, u"min") && !SameAscii(name, u"max") &&
      !SameAscii(name, u"clamp") && !SameAscii(name, u"var"))
    return false;
  int32_t depth = 0;
  bool closed = false;
  for (size_t i = open; i < range.size(); ++i) {
    const char16_t c = range[i];
    // Nothing may follow the closing parenthesis of the call: "calc(1px) 2" fails at the blank.
    if (closed) return false;
    // In CSS these characters start a string or block, end a declaration or mark priority, so they
    // have no place inside a single value.
    if (c == u'!' || c == u'"' || c == u'\'' || c == u';' || c == u'{' || c == u'}') return false;
    if (c == u'(') {
      if (++depth > 100) return false;
    } else if (c == u')') {
      if (depth == 1) closed = true;
      if (depth > 0) --depth;
    }
  }
  // An unclosed call such as "calc(1px" also reaches this point and is accepted; SvgBalanceParens
  // can add what is missing.
  return true;
}

TSvgLengthAttr SvgParseLengthAttr(std::u16string_view Text) {
  TSvgLengthAttr r;
  // Each early return below leaves Valid false unless it was set, which SvgResolveRadius reads as
  // a radius of 0.
  r.Present = true;
  const std::u16string_view s = StripBy(Text, IsLengthBlank);
  if (s.empty()) return r;
  if (s.find(u'(') != std::u16string_view::npos) {
    // A good call sets Invalid together with Valid, because no number is stored in Value;
    // SvgResolveRadius then reports no radius. A bad call clears the three flags and counts as
    // unreadable text.
    r.Valid = r.Invalid = r.IsCalc = SvgIsCalcCall(s, 0, s.size() - 1);
    return r;
  }
  size_t p = 0;
  bool minus = false;
  if (s[p] == u'+' || s[p] == u'-') minus = s[p++] == u'-';
  double mantissa = 0;
  int32_t exponent = 0;
  bool digit = false;
  for (; p < s.size() && IsDigit(s[p]); ++p) {
    digit = true;
    // Past 1e15 further digits are dropped and counted in the exponent, which keeps the magnitude.
    // The 20 digits 12345678901234567890 become mantissa 1234567890123456 with exponent 4.
    if (mantissa < 1e15)
      mantissa = mantissa * 10 + (s[p] - u'0');
    else
      ++exponent;
  }
  if (p < s.size() && s[p] == u'.') {
    ++p;
    // A point needs a digit after it here, so "5." is unreadable, although ScanPlainNumber accepts
    // it.
    if (p >= s.size() || !IsDigit(s[p])) return r;
    double weight = 0.1;
    for (; p < s.size() && IsDigit(s[p]); ++p) {
      digit = true;
      mantissa += (s[p] - u'0') * weight;
      weight /= 10;
    }
  }
  if (!digit) return r;
  if (p < s.size() && (s[p] == u'e' || s[p] == u'E')) {
    // Looks ahead with its own index: "1e2px" consumes the exponent and gives 100 px, while "2em"
    // leaves p at the "e" for the unit.
    size_t q = p + 1;
    bool negative = false;
    if (q < s.size() && (s[q] == u'+' || s[q] == u'-')) negative = s[q++] == u'-';
    if (q < s.size() && IsDigit(s[q])) {
      int32_t e = 0;
      for (; q < s.size() && IsDigit(s[q]); ++q)
        if (e < 10000) e = e * 10 + (s[q] - u'0');
      exponent += negative ? -e : e;
      p = q;
    }
  }
  const std::u16string_view unit = s.substr(p);
  bool unsupported = false;
  if (unit.empty() || unit == u"%") {
    r.Unit = unit.empty() ? muPX : muPercent;
  } else if (SameAscii(unit, u"q")) {
    r.Unit = muMM;
    mantissa /= 4;  // a quarter millimetre
  } else if (SameAscii(unit, u"lh") || SameAscii(unit, u"rlh") || SameAscii(unit, u"cap") || SameAscii(unit, u"ic")) {
    // Marked Valid and Invalid at once, so SvgResolveRadius reports no radius instead of the 0 it
    // gives for unreadable text.
    unsupported = true;  // known, but not resolved here
  } else {
    const auto known = std::find_if(std::begin(kLengthUnits), std::end(kLengthUnits),
                                    [&](const TLengthUnit& U) { return SameAscii(unit, U.Name); });
    if (known == std::end(kLengthUnits)) return r;
    r.Unit = known->Unit;
  }
  // The digit count and the written exponent are both in here; clamping the sum keeps pow and the
  // product finite.
  exponent = std::clamp(exponent, -30, 30);
  const double value = std::min(mantissa * std::pow(10.0, exponent), static_cast<double>(kSvgMaxLength));
  r.Valid = true;
  r.Value = static_cast<float>(value);
  // Value holds the magnitude without its sign, and a negative length is told by this flag. "-0"
  // stays valid because its value is not above 0.
  r.Invalid = unsupported || (minus && value > 0);
  return r;
}

String SvgBalanceParens(std::u16string_view Text) {
  int64_t open = 0;
  // Counts the net surplus of opening parentheses, whatever their order: "min(1px,max(2px" gains
  // two closing ones, and ")(" gains none.
  for (char16_t c : Text) open += c == u'(' ? 1 : (c == u')' ? -1 : 0);
  String s(Text);
  if (open > 0) s.append(static_cast<size_t>(open), u')');
  return s;
}

bool SvgNotNegative(std::u16string_view Text) {
  const std::u16string_view s = StripView(Text);
  // Looks at the first character alone, so "-0" is refused, while empty text and "calc(-1px)"
  // pass.
  return s.empty() || s.front() != u'-';
}

float SvgParseNumberAttr(std::u16string_view Text) {
  size_t p = 0;
  while (p < Text.size() && Text[p] == u' ') ++p;
  if (p < Text.size() && (Text[p] == u'+' || Text[p] == u'-')) ++p;
  size_t digits = 0;
  while (p + digits < Text.size() && IsDigit(Text[p + digits])) ++digits;
  // Counts the digits before any point, leading zeros included, and refuses more than 30 before
  // the conversion runs.
  if (digits > 30) return 0;
  // Compared in single precision: a double just below 1e30 rounds up to it.
  const float v = static_cast<float>(HtStrToFloat(Text));
  if (!(std::fabs(v) < 1e30f)) return 0;  // NaN too
  return v;
}

// M is changed in place when its stored value is too long, so the caller's measure keeps the
// limited value afterwards.
float SvgMeasurePxClamped(TMeasure& M) {
  // Length arithmetic may overflow; without trapping floating point only the result
  // needs holding.
  if (!M.Calc && std::fabs(M.FValue) > kSvgMaxLength) M.SetValue(M.FValue > 0 ? kSvgMaxLength : -kSvgMaxLength);
  const float px = M.PxF();
  if (std::isnan(px)) return 0;
  // Limited at the top alone; a negative length passes through, which lets SvgStyleRadius
  // recognise and reject it.
  return std::min(px, kSvgMaxLength);
}

String SvgLowerAscii(std::u16string_view Text) {
  String out(Text);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return out;
}

bool SvgSameText(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    char16_t a = A[i], b = B[i];
    if (a >= u'A' && a <= u'Z') a = char16_t(a + 32);
    if (b >= u'A' && b <= u'Z') b = char16_t(b + 32);
    if (a != b) return false;
  }
  return true;
}

THtMatrixData SvgTransformTextToMatrix(TBaseElementStyle* Style, std::u16string_view Text) {
  THtMatrixData out;
  out.Reset();
  const String text(Text);
  TCSSParser parser(text, true);
  TCSSTokens tokens;
  parser.ReadTokens(tokens);
  // Blanks and comments go before the sequence is set up on the list, so parsing starts on a
  // meaningful token.
  std::erase_if(tokens, [](const TCSSToken& T) { return T.CType == ctSpace || T.CType == ctComment; });
  TTransform transform;
  transform.Style = Style;
  TCSSTokenSequence ts;
  ts.Init(&tokens);
  transform.Parse(ts);
  // Plain numbers are user units (px).
  auto px = [](TMeasure& M) { return M.FMUnit == muNone ? M.FValue : SvgMeasurePxClamped(M); };
  auto value = [](std::vector<TMeasure>& V, size_t I, float Default) { return I < V.size() ? V[I].FValue : Default; };
  // Taken from last to first, since in SVG the rightmost function acts on points first.
  for (auto it = transform.Items.rbegin(); it != transform.Items.rend(); ++it) {
    std::vector<TMeasure>& v = it->Values;
    switch (it->Kind) {
      case ttTranslate:
      case ttTranslate3d:
        // A missing second value means no vertical shift.
        if (!v.empty()) out.Translate(px(v[0]), v.size() > 1 ? px(v[1]) : 0);
        break;
      case ttTranslateX:
        if (!v.empty()) out.Translate(px(v[0]), 0);
        break;
      case ttTranslateY:
        if (!v.empty()) out.Translate(0, px(v[0]));
        break;
      case ttRotate:
        if (const float a = value(v, 0, 0); a != 0) out.Rotate(a);
        break;
      case ttScale: {
        // A missing second factor repeats the first: "scale(2)" gives 2 and 2, while an empty list
        // gives 1 and 1 and is skipped.
        const float sx = value(v, 0, 1), sy = value(v, 1, sx);
        if (sx != 1 || sy != 1) out.Scale(sx, sy);
        break;
      }
      case ttScaleX:
        if (const float sx = value(v, 0, 1); sx != 1) out.Scale(sx, 1);
        break;
      case ttScaleY:
        if (const float sy = value(v, 0, 1); sy != 1) out.Scale(1, sy);
        break;
      case ttMatrix:
        if (v.size() >= 6) out.Init(v[0].FValue, v[1].FValue, v[2].FValue, v[3].FValue, v[4].FValue, v[5].FValue);
        break;
      default:
        break;
    }
  }
  return out;
}

// Fraction selects what is accepted: with it a plain number or a percentage, without it a plain
// number or an absolute unit. V is 0 whenever the result is false.
bool SvgParseUserLength(std::u16string_view Text, bool Fraction, float& V) {
  V = 0;
  const std::u16string_view s = StripBy(Text, IsLengthBlank);
  if (s.empty()) return false;
  size_t p = 0;
  // The sign, digits and point together may take at most 39 characters.
  if (!ScanPlainNumber(s, p) || p > 39) return false;
  double value = HtStrToFloat(s.substr(0, p));
  int32_t exponent = 0;
  if (!ReadShortExponent(s, p, exponent)) return false;
  value *= std::pow(10.0, exponent);
  // The negated test turns away NaN along with values beyond 1e9.
  if (!(std::fabs(value) <= 1e9)) return false;
  // Blanks between number and unit are dropped, so "10 px" reads like "10px".
  String unit(StripView(s.substr(p)));
  for (char16_t& c : unit) c = LowerAscii(c);
  if (unit.empty()) {
    V = static_cast<float>(value);
    return true;
  }
  if (unit == u"%") {
    if (!Fraction) return false;
    // "50%" gives 0.5, the same as the plain number 0.5.
    V = static_cast<float>(value / 100);
    return true;
  }
  if (Fraction) return false;
  if (unit == u"px")
    ;
  else if (unit == u"pt")
    value = value * 96 / 72;
  else if (unit == u"pc")
    value *= 16;
  else if (unit == u"mm")
    value = value * 96 / 25.4;
  else if (unit == u"cm")
    value = value * 96 / 2.54;
  else if (unit == u"in")
    value *= 96;
  else
    return false;
  // Absolute units are converted at 96 px to the inch: "72pt" and "25.4mm" both give 96. Relative
  // units such as em were refused above, as there is no style here to resolve them.
  V = static_cast<float>(value);
  return true;
}

bool SvgParseUserLengthOpt(std::u16string_view Text, bool Fraction, float& V) {
  // Lets a caller treat a missing or blank attribute as 0 and still get false for text that cannot
  // be read.
  if (StripBy(Text, IsLengthBlank).empty()) {
    V = 0;
    return true;
  }
  return SvgParseUserLength(Text, Fraction, V);
}

bool SvgReadNumberAt(std::u16string_view Text, size_t& Pos, double& V) {
  V = 0;
  size_t p = Pos;
  while (p < Text.size() && IsListSeparator(Text[p])) ++p;
  const size_t start = p;
  // A second sign or point ends a number, so "10-5" reads as 10 and then -5, and "1.5.5" as 1.5
  // and then .5.
  if (!ScanPlainNumber(Text, p) || p - start > 40) return false;
  double value = HtStrToFloat(Text.substr(start, p - start));
  int32_t exponent = 0;
  if (!ReadShortExponent(Text, p, exponent)) return false;
  value *= std::pow(10.0, exponent);
  if (!(std::fabs(value) <= 1e9)) return false;
  V = value;
  // Pos moves on success alone; after a failure the caller still stands where it began.
  Pos = p;
  return true;
}

// Returns 0 for a positive scale with an offset, 1 when a scale is 0, and 2 when the text is
// unreadable or needs more than that. Check the result before using the outputs: refused text
// leaves them at scale 1 and offset 0, but a negative scale returns 2 with them already written.
int32_t SvgParseScaleTranslate(std::u16string_view Text, double& ScaleX, double& ScaleY, double& OffsetX,
                               double& OffsetY) {
  ScaleX = ScaleY = 1;
  OffsetX = OffsetY = 0;
  constexpr int32_t kMaxFunctions = 16;
  TAffine m;
  size_t p = 0;
  int32_t functions = 0;
  for (;;) {
    while (p < Text.size() && IsListSeparator(Text[p])) ++p;
    if (p >= Text.size()) break;
    if (++functions > kMaxFunctions) return 2;
    const size_t nameStart = p;
    while (p < Text.size() && IsAsciiLetter(Text[p])) ++p;
    String name(Text.substr(nameStart, p - nameStart));
    for (char16_t& c : name) c = LowerAscii(c);
    while (p < Text.size() && IsListBlank(Text[p])) ++p;
    // Blanks may stand between the name and its parenthesis, but a name without one is refused.
    if (name.empty() || p >= Text.size() || Text[p] != u'(') return 2;
    ++p;
    double args[6];
    int32_t count = 0;
    for (;;) {
      while (p < Text.size() && IsListSeparator(Text[p])) ++p;
      if (p >= Text.size()) return 2;
      if (Text[p] == u')') {
        ++p;
        break;
      }
      // The count is tested first, so a seventh argument is refused before anything is written
      // past the end of args.
      if (count == 6 || !SvgReadNumberAt(Text, p, args[count])) return 2;
      ++count;
    }
    TAffine f;
    if (name == u"matrix" && count == 6) {
      f = {args[0], args[1], args[2], args[3], args[4], args[5]};
    } else if (name == u"translate" && (count == 1 || count == 2)) {
      f.E = args[0];
      f.F = count == 2 ? args[1] : 0;
    } else if (name == u"scale" && (count == 1 || count == 2)) {
      f.A = args[0];
      f.D = count == 2 ? args[1] : args[0];
    } else {
      // Rotation and skew names end here even with an angle of 0, as does a known name with the
      // wrong number of arguments.
      return 2;
    }
    // Functions are joined in text order, the newest acting first. "translate(10,0) scale(2)"
    // gives an offset of 10, while "scale(2) translate(10,0)" gives 20.
    m.Then(f);
    if (!m.Bounded()) return 2;
  }
  // Judged on the finished product, so matrices whose skews cancel exactly are still accepted.
  if (m.B != 0 || m.C != 0) return 2;
  ScaleX = m.A;
  ScaleY = m.D;
  OffsetX = m.E;
  OffsetY = m.F;
  if (m.A == 0 || m.D == 0) return 1;
  if (m.A < 0 || m.D < 0) return 2;
  return 0;
}

bool SvgParseAspectRatio(std::u16string_view Text, float& AlignX, float& AlignY, bool& Slice) {
  // Centred alignment without slicing is what the caller gets whenever the result is false.
  AlignX = AlignY = 0.5f;
  Slice = false;
  String s(StripView(Text));
  if (s.empty()) return false;
  for (char16_t& c : s) {
    c = LowerAscii(c);
    // Tabs and line breaks become spaces so that the "defer " prefix and the search for a space
    // need to know one blank.
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  }
  std::u16string_view v = s;
  if (v.starts_with(u"defer ")) v = StripView(v.substr(6));
  const size_t space = v.find(u' ');
  const std::u16string_view align = v.substr(0, space);
  const std::u16string_view rest = space == std::u16string_view::npos ? std::u16string_view() : StripView(v.substr(space));
  // The text is lower case by now: "xMidYMin" is "xmidymin", with "x" at 0 and "y" at 4. "none" is
  // too short and returns false.
  if (align.size() != 8 || align[0] != u'x' || align[4] != u'y') return false;
  auto fraction = [](std::u16string_view W, float& F) {
    if (W == u"min")
      F = 0;
    else if (W == u"mid")
      F = 0.5f;
    else if (W == u"max")
      F = 1;
    else
      return false;
    return true;
  };
  float x, y;
  // Both halves are read into locals first, so an unknown second half leaves the centred defaults
  // intact. "xMaxYMin" gives 1 and 0.
  if (!fraction(align.substr(1, 3), x) || !fraction(align.substr(5, 3), y)) return false;
  AlignX = x;
  AlignY = y;
  // An absent word, "meet" or an unknown word all mean no slicing, and none of them makes the text
  // fail.
  Slice = rest == u"slice";
  return true;
}

String SvgUrlId(std::u16string_view Text) {
  std::u16string_view s = StripView(Text);
  // Refused text gives an empty string, which cannot be mistaken for an id because an empty id is
  // refused as well.
  if (s.size() < 4 || !SameAscii(s.substr(0, 4), u"url(")) return {};
  size_t p = 4;
  // Blanks inside are those an id may not hold, so that every id read writes back.
  while (p < s.size() && IsListBlank(s[p])) ++p;
  char16_t quote = 0;
  if (p < s.size() && (s[p] == u'"' || s[p] == u'\'')) quote = s[p++];
  // A reference must begin with "#", so a url that names another document is refused.
  if (p >= s.size() || s[p] != u'#') return {};
  ++p;
  std::u16string_view id;
  size_t after;  // the position of the closing parenthesis
  if (quote) {
    // The id runs to the matching quote, and after it just blanks may come before the parenthesis.
    // Without quotes it runs to the first closing parenthesis and is trimmed.
    const size_t end = s.find(quote, p);
    if (end == std::u16string_view::npos) return {};
    id = s.substr(p, end - p);
    after = end + 1;
    while (after < s.size() && IsListBlank(s[after])) ++after;
    if (after >= s.size() || s[after] != u')') return {};
  } else {
    after = s.find(u')', p);
    if (after == std::u16string_view::npos) return {};
    id = StripBy(s.substr(p, after - p), IsListBlank);
  }
  // Anything but blanks after the url refuses the whole text, so "url(#a) red" gives no id.
  for (size_t i = after + 1; i < s.size(); ++i)
    if (!IsListBlank(s[i])) return {};
  if (id.empty()) return {};
  for (char16_t c : id)
    if (IsListBlank(c) || c == u'"' || c == u'\'' || c == u'(' || c == u')') return {};
  return String(id);
}

String SvgTrimAroundCommas(std::u16string_view Text) {
  String out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    // Blanks already written before the comma are taken back, then those after it are skipped: "1
    // , 2" becomes "1,2".
    if (c == u',') {
      while (!out.empty() && IsListBlank(out.back())) out.pop_back();
      out += c;
      while (i + 1 < Text.size() && IsListBlank(Text[i + 1])) ++i;
    } else {
      out += c;
    }
  }
  return out;
}

String SvgCompactTransformText(std::u16string_view Text) {
  String out;
  out.reserve(Text.size());
  bool afterParen = false;
  for (char16_t c : Text) {
    // Skipping leaves afterParen set, so a whole run of separators goes: "translate(1) , scale(2)"
    // becomes "translate(1)scale(2)".
    if (afterParen && IsListSeparator(c)) continue;
    afterParen = c == u')';
    out += c;
  }
  return SvgTrimAroundCommas(out);
}

bool SvgClipPathUnitsIsBBox(const THtNode* Node) {
  if (!Node) return false;
  String units = Node->GetAttribute(u"clippathunits");
  // The mixed-case spelling is tried when the lower-case one gives nothing. With neither present
  // the text is empty and the answer is false.
  if (units.empty()) units = Node->GetAttribute(u"clipPathUnits");
  return SameAscii(StripView(units), u"objectBoundingBox");
}

bool SvgDashTokenPx(const TCSSToken& Token, float& Px) {
  if (Token.CType == ctNumber) {
    Px = Token.AsFloat;
    return true;
  }
  // Percentages and other token types are refused, and Px is then left as it was.
  if (Token.CType != ctDimension) return false;
  const float v = Token.AsFloat;
  switch (Token.MUnit) {
    case muPX:
    case muNone:
      Px = v;
      return true;
    case muIN:
      Px = v * 96;
      return true;
    case muMM:
      Px = v * 96 / 25.4f;
      return true;
    case muPt:
      Px = v * 96 / 72;
      return true;
    case muCM:
      Px = v * 96 / 2.54f;
      return true;
    case muPC:
      Px = v * 16;
      return true;
    // Font and viewport units end here, because there is no style or viewport to resolve them
    // against.
    default:
      return false;
  }
}

bool SvgReadDashArray(const TCSSTokens& Tokens, size_t Start, std::vector<float>& Dashes) {
  Dashes.clear();
  // The comparison guards the unsigned subtraction, which would wrap to a huge size if Start lay
  // beyond the end.
  Dashes.reserve(Tokens.size() > Start ? Tokens.size() - Start : 0);
  for (size_t i = Start; i < Tokens.size(); ++i) {
    if (Tokens[i].CType == ctComma || Tokens[i].CType == ctSpace) continue;
    float px = 0;
    if (!SvgDashTokenPx(Tokens[i], px)) {
      // One unreadable token drops the whole list, so a partly read pattern is not drawn. "5,3 2"
      // gives 5, 3 and 2, and an odd count is kept as it is.
      Dashes.clear();
      return false;
    }
    Dashes.push_back(px);
  }
  return true;
}

int32_t SvgCountSubpaths(std::u16string_view Text) {
  // Counts the moveto letters of path data: "M0 0L5 5m1 1" gives 2. The rest of the text is not
  // checked.
  return static_cast<int32_t>(std::count_if(Text.begin(), Text.end(), [](char16_t C) { return C == u'M' || C == u'm'; }));
}

}  // namespace vyk
