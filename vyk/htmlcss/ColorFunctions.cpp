#include "vyk/htmlcss/ColorFunctions.h"

#include <cmath>

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSSwitches.h"
#include "vyk/htmlcss/CSSSyntax.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

bool IsSlash(const TCSSToken& T) { return T.CType == ctSlash || (T.CType == ctDelimiter && T.Name == u"/"); }

// h reduced into 0..360 by the integer part of h / 360.
double ReduceHueDegrees(double H) {
  double r = H - 360 * std::trunc(H / 360);
  if (r < 0) r += 360;
  return r;
}

double Clip(double X, double Low, double High) { return X < Low ? Low : X > High ? High : X; }

// A hue component: a number or an angle, in degrees; none is 0.
bool HueOf(const TCSSColorArg& A, double& H) {
  switch (A.Kind) {
    case cakNone: H = 0; return true;
    case cakNumber:
    case cakAngle: H = ReduceHueDegrees(A.Value); return true;
    default: return false;
  }
}

// Any other component: a number as it is, a percentage times Scale; none is 0.
bool PlainOf(const TCSSColorArg& A, double Scale, double& V) {
  switch (A.Kind) {
    case cakNone: V = 0; return true;
    case cakNumber: V = A.Value; return true;
    case cakPercentage: V = A.Value * Scale; return true;
    default: return false;
  }
}

}  // namespace

uint32_t ClampByte(float X) {
  if (!(X > 0)) return 0;
  if (X > 255) return 255;
  return static_cast<uint32_t>(HtRoundHalfEven(X));
}

bool HueMethodFromName(std::u16string_view Name, TCSSHueMethod& Method) {
  static constexpr std::pair<std::u16string_view, TCSSHueMethod> kMethods[] = {
      {u"shorter", hmShorter}, {u"longer", hmLonger}, {u"increasing", hmIncreasing}, {u"decreasing", hmDecreasing}};
  for (const auto& [name, method] : kMethods)
    if (CSSKeywordIs(Name, name)) {
      Method = method;
      return true;
    }
  return false;
}

bool TCSSTokenSequence::ReadColor(uint32_t& Color) {
  if (!T) return false;
  TCSSToken* t = MutableT();
  switch (t->CType) {
    case ctIdent: {
      uint32_t c = t->Color;
      if (c == 0 || t->Flags == 1) {
        // System colours are looked up again each time: they follow the current theme.
        if (c == 0 && t->Name == u"inherit") return false;
        bool system = false;
        // CSS Color 4, 6.4: currentcolor, any case; CSS keywords, "transparent" and
        // "none" among them, are ASCII case-insensitive (before: those two exactly).
        if (CSSKeywordIs(t->Name, u"currentcolor")) c = HtColorCurrent;
        else if (CSSKeywordIs(t->Name, u"transparent")) c = HtColorTransparent;
        else if (CSSKeywordIs(t->Name, u"none")) c = HtColorNone;
        else c = HtParseColorEx(t->Name, system);
        t->Color = c;
        if (system) t->Flags = 1;
      }
      if (c == 1) return CSSSwitches().NoColorIdentDrop;
      Color = c;
      return true;
    }
    case ctHash:
      // 0 is the cache of "no colour", except for the digits that spell transparent black.
      if (t->Color == 0 && t->Name != u"0000" && t->Name != u"00000000") return false;
      Color = t->Color;
      return true;
    case ctNumber: {
      // Digits without "#" are not a colour, but callers that ignore the answer get one.
      const uint32_t c = HtParseColor(u"#" + t->Name);
      if (c != 1) Color = c;
      return false;
    }
    case ctFunction:
      if (HtStartsWith(t->Name, u"rgb")) return ReadLegacyRGB(Color);
      // light-dark() answers its first colour; currentColor there is known only where
      // the value applies, and its marker stands for it as it does alone.
      if (ColorFunctionKind(t->Name) == 9 && LightDarkOfCurrentColor()) {
        Color = HtColorCurrent;
        return true;
      }
      if (IsColorFunction(t->Name)) {
        TCSSColorValue value;
        if (!ReadColorFunction(value, 0)) return false;
        Color = ColorToARGB(value);
        return true;
      }
      // var() is substituted later; its colour is not known here.
      return HtStartsWith(t->Name, u"var");
    default:
      return false;
  }
}

bool TCSSTokenSequence::ReadLegacyRGB(uint32_t& Color) {
  // A function token standing alone carries the colour read from its call before.
  if (Count == 1 && Index == 0) {
    Color = T->Color;
    return true;
  }
  uint32_t value = 0;
  int32_t components = 0;
  bool colourFirst = false;
  int32_t depth = 0;
  // CSS Color 4, 4.1: the comma-separated form takes three numbers or three
  // percentages, never a mix ("rgb(10%, 50%, 0)" is invalid, so the declaration before
  // it stands); the space-separated form may mix them.
  bool commas = false, numbers = false, percentages = false;
  // Deliberately up to the parenthesis that closes this call, not the first one met, so
  // that the sequence ends on the call's own end.
  while (Next()) {
    const TCSSToken& t = *T;
    if (t.CType == ctOpenPar) {
      ++depth;
    } else if (t.CType == ctClosePar) {
      if (--depth <= 0) break;
    } else if (t.CType == ctComma) {
      commas = true;
    } else if ((t.CType == ctIdent || t.CType == ctHash) && t.Color != 0) {
      value = t.Color;
      colourFirst = true;
    } else if (t.CType == ctNumber || t.CType == ctPercentage) {
      if (components < 3 && !colourFirst) (t.CType == ctNumber ? numbers : percentages) = true;
      const float byteValue = t.CType == ctNumber ? t.AsFloat : t.AsFloat * 255.0f / 100.0f;
      if (components == 3 || colourFirst) {
        const float alpha = t.CType == ctNumber ? t.AsFloat * 255.0f : byteValue;
        value = (value & 0x00FFFFFFu) | ClampByte(alpha) << 24;
      } else {
        value = (value << 8) + ClampByte(byteValue);
      }
      ++components;
    }
  }
  if (components == 3) value |= 0xFF000000u;
  if (components == 0 && !colourFirst) return false;
  if (commas && numbers && percentages) return false;
  Color = value;
  return true;
}

bool TCSSTokenSequence::LightDarkOfCurrentColor() {
  const int32_t start = Index;
  if (NextNonSpace() && T->CType == ctOpenPar && NextNonSpace() && T->CType == ctIdent &&
      CSSKeywordIs(T->Name, u"currentcolor")) {
    SkipFunction(start);
    if (T) return true;
  }
  Index = start;
  Point();
  return false;
}

bool TCSSTokenSequence::ReadColorValue(TCSSColorValue& Value, int32_t Depth) {
  if (Depth > kMaxColorNesting || !T) return false;
  if (T->CType == ctFunction && IsColorFunction(T->Name)) return ReadColorFunction(Value, Depth);
  if ((T->CType == ctFunction && HtStartsWith(T->Name, u"rgb")) || T->CType == ctIdent || T->CType == ctHash) {
    uint32_t color = 0;
    if (!ReadColor(color)) return false;
    // currentColor's marker is no colour: an exact value of it is not known here
    // (before: the marker mixed as transparent black).
    if (color == HtColorCurrent) return false;
    Value = ColorFromARGB(color);
    return true;
  }
  return false;
}

bool TCSSTokenSequence::ReadColorFunction(TCSSColorValue& Value, int32_t Depth) {
  if (!T) return false;
  const int32_t start = Index;
  const int32_t kind = ColorFunctionKind(T->Name);
  bool ok = false;
  if (kind >= 1 && kind <= 7) ok = ReadColorArguments(kind, Depth == 0, Value);
  else if (kind == 8) ok = ReadColorMix(Value, Depth);
  else if (kind == 9) ok = ReadLightDark(Value, Depth);
  if (!ok) SkipFunction(start);
  return ok;
}

void TCSSTokenSequence::SkipFunction(int32_t Start) {
  Index = Start;
  Point();
  int32_t depth = 0;
  while (Next()) {
    if (T->CType == ctOpenPar) ++depth;
    else if (T->CType == ctClosePar && --depth <= 0) return;
  }
}

bool TCSSTokenSequence::ReadColorComponents(TCSSColorArgs& Args, bool SpaceName) {
  Args = TCSSColorArgs();
  if (!NextNonSpace() || T->CType != ctOpenPar) return false;
  bool valid = true;
  int32_t depth = 0;
  auto add = [&](TCSSColorArgKind Kind, double Value) {
    if (Args.Count == static_cast<int32_t>(Args.Items.size())) {
      valid = false;
      return;
    }
    Args.Items[static_cast<size_t>(Args.Count++)] = {Kind, Value};
  };
  while (NextNonSpace()) {
    const TCSSToken& t = *T;
    if (t.CType == ctOpenPar) {
      valid = false;
      ++depth;
      continue;
    }
    if (t.CType == ctClosePar) {
      if (depth == 0) return valid;
      --depth;
      continue;
    }
    if (depth > 0) continue;
    switch (t.CType) {
      case ctIdent:
        if (CSSKeywordIs(t.Name, u"none")) add(cakNone, 0);
        else if (SpaceName && Args.Count == 0 && Args.SpaceName.empty()) Args.SpaceName = t.Name;
        else valid = false;
        break;
      case ctNumber:
        add(cakNumber, t.AsFloat);
        break;
      case ctPercentage:
        add(cakPercentage, t.AsFloat);
        break;
      case ctDimension: {
        double degrees = 0;
        if (AngleToDegrees(DimensionUnit(t.Name), t.AsFloat, degrees)) add(cakAngle, degrees);
        else valid = false;
        break;
      }
      case ctComma:
        ++Args.Commas;
        break;
      default:
        if (IsSlash(t) && Args.BeforeSlash < 0) Args.BeforeSlash = Args.Count;
        else valid = false;  // a second slash, a function (calc() too), anything else
        break;
    }
  }
  return false;
}

bool TCSSTokenSequence::ReadColorArguments(int32_t Kind, bool Clamp, TCSSColorValue& Value) {
  TCSSColorArgs args;
  if (!ReadColorComponents(args, Kind == 7)) return false;
  const auto& item = args.Items;
  if (args.Commas > 0) {
    // The legacy comma form exists for hsl() only.
    if (Kind != 1 || args.BeforeSlash >= 0 || (args.Count != 3 && args.Count != 4) || args.Commas != args.Count - 1)
      return false;
    if ((item[0].Kind != cakNumber && item[0].Kind != cakAngle) || item[1].Kind != cakPercentage ||
        item[2].Kind != cakPercentage)
      return false;
  } else if (args.BeforeSlash >= 0) {
    if (args.BeforeSlash != 3 || args.Count != 4) return false;
  } else if (args.Count != 3) {
    return false;
  }
  double alpha = 1;
  if (args.Count == 4 && !PlainOf(item[3], 0.01, alpha)) return false;
  alpha = Clip(alpha, 0, 1);

  TCSSColorValue v;
  v.Alpha = alpha;
  double c0 = 0, c1 = 0, c2 = 0;
  switch (Kind) {
    case 1:  // hsl
      if (!HueOf(item[0], c0) || !PlainOf(item[1], 1, c1) || !PlainOf(item[2], 1, c2)) return false;
      if (Clamp && item[1].Kind == cakPercentage && item[2].Kind == cakPercentage) {
        c1 = Clip(c1, 0, 100);
        c2 = Clip(c2, 0, 100);
      } else {
        c1 = std::max(c1, 0.0);
      }
      v.Space = csHSL;
      break;
    case 2:  // hwb
      if (!HueOf(item[0], c0) || !PlainOf(item[1], 1, c1) || !PlainOf(item[2], 1, c2)) return false;
      c1 = std::max(c1, 0.0);
      c2 = std::max(c2, 0.0);
      v.Space = csHWB;
      break;
    case 3:  // lab
      if (!PlainOf(item[0], 1, c0) || !PlainOf(item[1], 1.25, c1) || !PlainOf(item[2], 1.25, c2)) return false;
      c0 = Clip(c0, 0, 100);
      v.Space = csLab;
      break;
    case 4:  // lch
      if (!PlainOf(item[0], 1, c0) || !PlainOf(item[1], 1.5, c1) || !HueOf(item[2], c2)) return false;
      c0 = Clip(c0, 0, 100);
      c1 = std::max(c1, 0.0);
      v.Space = csLCH;
      break;
    case 5:  // oklab
      if (!PlainOf(item[0], 0.01, c0) || !PlainOf(item[1], 0.004, c1) || !PlainOf(item[2], 0.004, c2)) return false;
      c0 = Clip(c0, 0, 1);
      v.Space = csOklab;
      break;
    case 6:  // oklch
      if (!PlainOf(item[0], 0.01, c0) || !PlainOf(item[1], 0.004, c1) || !HueOf(item[2], c2)) return false;
      c0 = Clip(c0, 0, 1);
      c1 = std::max(c1, 0.0);
      v.Space = csOklch;
      break;
    case 7: {  // color(space c1 c2 c3): the RGB and XYZ spaces only
      TCSSColorSpace space;
      if (!ColorSpaceFromName(args.SpaceName, space) || space >= csHSL) return false;
      if (!PlainOf(item[0], 0.01, c0) || !PlainOf(item[1], 0.01, c1) || !PlainOf(item[2], 0.01, c2)) return false;
      v.Space = space;
      break;
    }
    default:
      return false;
  }
  v.C = {c0, c1, c2};
  Value = v;
  return true;
}

bool TCSSTokenSequence::ReadLightDark(TCSSColorValue& Value, int32_t Depth) {
  const int32_t start = Index;
  if (!NextNonSpace() || T->CType != ctOpenPar) return false;
  // Only the light colour counts: documents are drawn on a light background.
  if (!NextNonSpace() || !ReadColorValue(Value, Depth + 1)) return false;
  SkipFunction(start);
  return T != nullptr;
}

bool TCSSTokenSequence::ReadMixComponent(TCSSColorValue& Value, double& Percent, int32_t Depth) {
  Percent = -1;
  auto takePercent = [&]() {
    if (Percent >= 0 || !(T->AsFloat >= 0 && T->AsFloat <= 100)) return false;
    Percent = T->AsFloat;
    return true;
  };
  if (T->CType == ctPercentage) {
    if (!takePercent() || !NextNonSpace()) return false;
  }
  if (!ReadColorValue(Value, Depth + 1)) return false;
  const int32_t after = Index;
  if (NextNonSpace() && T->CType == ctPercentage) return takePercent();
  Index = after;
  Point();
  return true;
}

// CSS Color 5, "Mixing Colors: the color-mix() Function"
// (https://www.w3.org/TR/css-color-5/#color-mix), percentages normalised as its
// "Percentage Normalization" section says.
bool TCSSTokenSequence::ReadColorMix(TCSSColorValue& Value, int32_t Depth) {
  if (!NextNonSpace() || T->CType != ctOpenPar) return false;
  if (!NextNonSpace() || T->CType != ctIdent || !CSSKeywordIs(T->Name, u"in")) return false;
  TCSSColorSpace space;
  if (!NextNonSpace() || T->CType != ctIdent || !ColorSpaceFromName(T->Name, space)) return false;
  TCSSHueMethod method = hmShorter;
  if (!NextNonSpace()) return false;
  if (T->CType == ctIdent) {
    if (!IsPolarSpace(space) || !HueMethodFromName(T->Name, method)) return false;
    if (!NextNonSpace() || T->CType != ctIdent || !CSSKeywordIs(T->Name, u"hue")) return false;
    if (!NextNonSpace()) return false;
  }
  if (T->CType != ctComma || !NextNonSpace()) return false;
  TCSSColorValue first, second;
  double p1 = -1, p2 = -1;
  if (!ReadMixComponent(first, p1, Depth)) return false;
  if (!NextNonSpace() || T->CType != ctComma || !NextNonSpace()) return false;
  if (!ReadMixComponent(second, p2, Depth)) return false;
  if (!NextNonSpace() || T->CType != ctClosePar) return false;
  if (p1 < 0 && p2 < 0) {
    p1 = p2 = 50;
  } else if (p1 < 0) {
    p1 = 100 - p2;
  } else if (p2 < 0) {
    p2 = 100 - p1;
  } else if (p1 + p2 == 0) {
    return false;
  }
  const double sum = p1 + p2;
  Value = MixColors(first, second, space, method, p2 / sum, sum < 100 ? sum / 100 : 1);
  return true;
}

}  // namespace vyk
