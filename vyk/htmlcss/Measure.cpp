#include "vyk/htmlcss/Measure.h"

#include <cmath>
#include <limits>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmlcss/CSSTokenizer.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmlpars/TagHash.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

constexpr std::u16string_view kUnitTexts[] = {u"px",  u"%",    u"in",   u"mm",  u"pt",  u"cm",    u"em",    u"ex",
                                              u"pc",  u"ms",   u"s",    u"rem", u"vw",  u"vh",    u"deg",   u"ch",
                                              u"vmin", u"vmax", u"cqw", u"cqh", u"cqmin", u"cqmax", u""};
static_assert(std::size(kUnitTexts) == std::size(TMeasureUnitNames));

// The font size em, ch and rem fall back to without a style.
constexpr float kDefaultEmBase = 16;
// Values a single cannot hold are not kept (as the tokenizer does).
constexpr double kMaxMeasure = 1e38;

std::u16string_view LetterRun(std::u16string_view S) {
  size_t n = 0;
  while (n < S.size() && CSSIsLetter(S[n])) ++n;
  return S.substr(0, n);
}

// Whole pixels of a conversion: halves away from zero, within 32 bits.
int32_t RoundPx(double X) {
  if (std::isnan(X)) return 0;
  const int64_t r = HtRound(X);
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

int32_t RoundPxHalfEven(double X) { return RoundPx(HtRoundHalfEven(X)); }

TStyledHTMLNode* OwnerElement(const TMeasure& M) { return M.Style ? M.Style->FElement : nullptr; }

// The viewport's width and height in CSS px (the scale divided out); nil without an owner.
bool ViewportSize(const TMeasure& M, float& Width, float& Height) {
  TStyledHTMLNode* e = OwnerElement(M);
  const TRectF* r = e ? e->ViewportRect() : nullptr;
  if (!r) return false;
  Width = r->Right - r->Left;
  Height = r->Bottom - r->Top;
  return true;
}

float ViewportPx(const TMeasure& M, float Zoom) {
  float w = 0, h = 0;
  if (!ViewportSize(M, w, h)) return 0;
  const float scale = OwnerElement(M)->ScaleFactor();
  float base = 0;
  switch (M.FMUnit) {
    case muVW: base = w; break;
    case muVH: base = h; break;
    case muVMIN: base = std::min(w, h); break;
    default: base = std::max(w, h); break;
  }
  return M.FValue * base / 100 / scale * Zoom;
}

// The root element of N's tree: the html element at or above N, else the topmost styled
// node at or above N (a fragment's, or the document node above the html element).
TStyledHTMLNode* RootElementOf(TStyledHTMLNode* N) {
  TStyledHTMLNode* top = N;
  // The kept tag hash rules out most nodes before the tag itself is compared.
  constexpr auto kHtml = static_cast<int32_t>(HtTagHash(u"html"));
  for (TStyledHTMLNode* n = N; n; n = n->StyledParent()) {
    if (n->TagHash() == kHtml && n->Tag() == u"html") return n;
    if (n->BaseStyle()) top = n;
  }
  return top;
}

// The root element's font size, converted with PxF (Whole: with Px). On the root
// element's own font-size, rem counts against the initial font size
// (https://www.w3.org/TR/css-values-4/#rem).
float RootFontSize(const TMeasure& M, bool Whole) {
  TStyledHTMLNode* e = OwnerElement(M);
  // A measure read outside any document (a style set's 2rem) has no root to ask: it
  // counts against the default font size, as em and ch do there.
  if (!e) return kDefaultEmBase;
  TStyledHTMLNode* root = RootElementOf(e);
  TBaseElementStyle* style = root->BaseStyle();
  // A root font size that reaches rem again by another way (var(), calc()) gets the
  // initial size too, instead of asking without end.
  static thread_local bool inside = false;
  if (!style || inside || (M.Style == style && M.Parent == &style->FRootFontBase)) return root->DefaultFontSize();
  inside = true;
  TMeasure size = style->FontSize();
  const float px = Whole ? static_cast<float>(size.Px()) : size.PxF();
  inside = false;
  return px;
}

float EmBase(const TMeasure& M) { return M.Style ? M.Style->IntFontSize : kDefaultEmBase; }

// The default rule: a factor of Parent, or the plain number.
float DefaultRule(const TMeasure& M) { return M.Parent ? *M.Parent * M.FValue : M.FValue; }

// Style-declared container type: the keyword cached in the own declared value.
uint32_t DeclaredContainerType(TStyledHTMLNode* Node) {
  TBaseElementStyle* style = Node->BaseStyle();
  const PCSSValue v = style ? style->LocalProp(cspContainerType) : nullptr;
  return v && !v->Tokens.empty() ? v->Tokens[0].Color : uint32_t(cctNormal);
}

// Value times 10 to the power of Digits read as an integer (0 when they are none).
float ScaledByExponent(float Value, std::u16string_view Digits) {
  const bool negative = !Digits.empty() && Digits[0] == u'-';
  const std::u16string_view magnitude = Digits.substr(negative ? 1 : 0);
  int64_t e = 0;
  for (char16_t c : magnitude) {
    if (!CSSIsDigit(c)) return Value;
    if (e < 100000) e = e * 10 + (c - u'0');
  }
  if (magnitude.empty()) return Value;
  const double scaled = static_cast<double>(Value) * std::pow(10.0, static_cast<double>(negative ? -e : e));
  return std::isfinite(scaled) && std::fabs(scaled) < kMaxMeasure ? static_cast<float>(scaled) : 0.0f;
}

// The unit table's conversion of the number (no zoom, Calc already evaluated).
float TablePx(TMeasure& M) {
  const float v = M.FValue;
  switch (M.FMUnit) {
    case muPX: return v;
    case muPercent: return M.Parent ? *M.Parent * v / 100 : 0;
    case muIN: return v * 96;
    case muMM: return static_cast<float>(static_cast<double>(v * 96) / 25.4);
    case muPt: return v * 96 / 72;
    case muCM: return static_cast<float>(static_cast<double>(v * 96) / 2.54);
    case muEM: return v * EmBase(M);
    case muEX: return v * StyleExHeight(M.Style);
    case muPC: return v * 96 / 6;
    case muREM: return v * RootFontSize(M, false);
    case muVW:
    case muVH:
    case muVMIN:
    case muVMAX: return ViewportPx(M, 1);
    case muCH: return static_cast<float>(static_cast<double>(v * EmBase(M)) * 0.5);
    case muCQW:
    case muCQH:
    case muCQMIN:
    case muCQMAX: return ContainerPx(M, 1);
    default: return DefaultRule(M);
  }
}

}  // namespace

std::u16string_view MeasureUnitText(TMeasureUnit Unit) {
  return Unit < std::size(kUnitTexts) ? kUnitTexts[Unit] : std::u16string_view();
}

bool IsMathFunctionName(std::u16string_view Name) {
  return CSSKeywordIs(Name, u"calc") || CSSKeywordIs(Name, u"clamp") || CSSKeywordIs(Name, u"min") ||
         CSSKeywordIs(Name, u"max");
}

float StyleExHeight(TBaseElementStyle* Style) {
  if (!Style || !(Style->IntFontSize > 0)) return 11;
  return Style->IntFontSize * Style->ExHeightRatio();
}

float ContainerPx(const TMeasure& M, float Factor) {
  TStyledHTMLNode* e = OwnerElement(M);
  if (!e) return 0;
  TStyledHTMLNode* start = M.Style->FCQChild < 1 ? e->StyledParent() : e;
  float vw = 0, vh = 0;
  ViewportSize(M, vw, vh);
  const float scale = e->ScaleFactor();
  float width = 0, height = 0;
  if (M.FMUnit != muCQH) {
    TStyledHTMLNode* c = start;
    while (c) {
      const uint32_t type = DeclaredContainerType(c);
      if (type == cctSize || type == cctInlineSize) break;
      c = c->StyledParent();
    }
    width = c && c->InnerWidth > 0 ? c->InnerWidth : Factor * vw / scale;
    if (c) e->NoteContainerRead(c, true, width);
  }
  if (M.FMUnit != muCQW) {
    TStyledHTMLNode* c = start;
    while (c && DeclaredContainerType(c) != cctSize) c = c->StyledParent();
    height = c && c->InnerHeight > 0 ? c->InnerHeight : Factor * vh / scale;
    if (c) e->NoteContainerRead(c, false, height);
  }
  float base = 0;
  switch (M.FMUnit) {
    case muCQW: base = width; break;
    case muCQH: base = height; break;
    case muCQMIN: base = std::min(width, height); break;
    default: base = std::max(width, height); break;
  }
  return M.FValue * base / 100;
}

void TMeasure::SetAuto(bool Value) {
  if (Value) {
    Flags.Exclude(mfNotAuto);
    Calc = nullptr;
  } else {
    Flags.Include(mfNotAuto);
  }
}

void TMeasure::SetValue(float AValue) {
  if (AValue == FValue) return;  // NaN on either side compares unequal
  Flags.Include(mfNotAuto);
  FValue = AValue;
  if (AValue == 0)
    Flags.Include(mfZero);
  else
    Flags.Exclude(mfZero);
  Flags.Exclude(mfInitial);
  Calc = nullptr;
}

void TMeasure::SetPx(float AValue) {
  SetValue(AValue);
  Flags.Include(mfNotAuto);
  FMUnit = muPX;
}

void TMeasure::SetPxInt(int32_t AValue) { SetPx(static_cast<float>(AValue)); }

bool TMeasure::Relative() const { return FMUnit == muPercent || GetAuto() || Calc; }

void TMeasure::Assign(const TMeasure& AValue) {
  FValue = AValue.FValue;
  FMUnit = AValue.FMUnit;
  Flags = AValue.Flags;
  Calc = AValue.Calc;
  Parent = AValue.Parent;
}

String TMeasure::AsString() const {
  if (GetAuto()) return u"auto";
  if (Flags.Contains(mfZero)) return u"0";
  String s = HtFormatFloat(u"0.###", FValue);
  s += MeasureUnitText(FMUnit);
  return s;
}

void TMeasure::Parse(std::u16string_view s) {
  const bool wasAuto = GetAuto();
  const float oldValue = FValue;
  if (s.empty()) return;
  if (s == u"auto") {
    SetAuto(true);
    FValue = 0;
    return;
  }
  SetAuto(false);
  if (s == u"inherit") {
    Flags.Include(mfInherit);
    return;
  }
  Flags.Exclude(mfInherit);
  size_t n = 0;
  while (n < s.size() && (s[n] == u'-' || s[n] == u'.' || CSSIsDigit(s[n]))) ++n;
  if (n == 0) {
    if (wasAuto) SetAuto(true);
    else FValue = oldValue;
    return;
  }
  if (n + 1 < s.size() && (s[n] == u'e' || s[n] == u'E') && CSSIsDigit(s[n + 1])) {
    ++n;
    while (n < s.size() && (s[n] == u'-' || CSSIsDigit(s[n]))) ++n;
  }
  FMUnit = muNone;
  SetValue(static_cast<float>(HtStrToFloat(s.substr(0, n))));
  const std::u16string_view rest = s.substr(n);
  if (rest.empty()) return;
  const char16_t c = rest[0];
  const char16_t lc = CSSLower(c);
  if (lc == u'd' || lc == u'l' || lc == u's' || lc == u'v') {
    FMUnit = CSSViewportUnit(LetterRun(rest));
    if (FMUnit != muNone) return;
  } else if (lc == u'c' && rest.size() > 1 && CSSLower(rest[1]) == u'q') {
    FMUnit = CSSContainerUnit(LetterRun(rest));
    if (FMUnit != muNone) return;
  }
  const char16_t c2 = rest.size() > 1 ? rest[1] : char16_t(0);
  switch (c) {
    case u'%': FMUnit = muPercent; break;
    case u'c':
      if (c2 == u'm') FMUnit = muCM;
      else if (c2 == u'h') FMUnit = muCH;
      break;
    case u'e':
      if (c2 == u'm') {
        FMUnit = muEM;
      } else if (c2 == u'x') {
        FMUnit = muEX;
      } else if (c2 == u'-' || CSSIsDigit(c2)) {
        // A second exponent form: "1e-3" scales the number; whatever follows is ignored.
        size_t k = 1;
        while (k < rest.size() && (rest[k] == u'-' || CSSIsDigit(rest[k]))) ++k;
        SetValue(ScaledByExponent(FValue, rest.substr(1, k - 1)));
      }
      break;
    case u'i':
      if (c2 == u'n') FMUnit = muIN;
      break;
    case u'm':
      if (c2 == u'm') FMUnit = muMM;
      break;
    case u'p':
      if (c2 == u'x') FMUnit = muPX;
      else if (c2 == u't') FMUnit = muPt;
      else if (c2 == u'c') FMUnit = muPC;
      break;
    case u'r': FMUnit = muREM; break;
    case u's': FMUnit = muS; break;
    case u'v':
      if (c2 == u'w') FMUnit = muVW;
      else if (c2 == u'h') FMUnit = muVH;
      break;
    default: break;
  }
}

void TMeasure::Decode(const TCSSTokenSequence& TS) {
  Flags = {mfNotAuto};
  Calc = nullptr;
  if (TS.Eof || !TS.T) return;
  const TCSSToken& t = *TS.T;
  switch (t.CType) {
    case ctNumber:
      SetValue(t.AsFloat);
      FMUnit = muPX;  // a bare number reads as pixels
      break;
    case ctPercentage:
      SetValue(t.AsFloat);
      FMUnit = muPercent;
      break;
    case ctDimension:
      SetValue(t.AsFloat);
      FMUnit = t.MUnit;
      break;
    case ctFunction:
      Flags = {};
      if (IsMathFunctionName(t.Name)) {
        Calc = TS.FPTokens;
        Flags.Include(mfNotAuto);
      }
      break;
    case ctIdent: {
      const std::u16string_view k = t.Name;
      auto percent = [&](float v, TMeasureFlag mark, bool marked) {
        FMUnit = muPercent;
        SetValue(v);
        if (marked) Flags.Include(mark);
      };
      auto px = [&](float v) {
        FMUnit = muPX;
        SetValue(v);
      };
      if (CSSKeywordIs(k, u"auto") || CSSKeywordIs(k, u"fit-content") || CSSKeywordIs(k, u"min-content") ||
          CSSKeywordIs(k, u"max-content")) {
        FValue = 0;
        SetAuto(true);
      } else if (CSSKeywordIs(k, u"inherit")) {
        Flags.Include(mfInherit);
      } else if (CSSKeywordIs(k, u"initial")) {
        Flags.Include(mfInitial);
        Flags.Exclude(mfNotAuto);
      } else if (CSSKeywordIs(k, u"normal")) {
        Flags = {mfNotAuto, mfInitial};
        FMUnit = muNone;
        FValue = 0;
      } else if (k == u"none") {  // exact: only the lower-case keyword
        Flags = {};
      } else if (CSSKeywordIs(k, u"left")) {
        percent(0, mfLeft, true);
      } else if (CSSKeywordIs(k, u"top")) {
        percent(0, mfTop, true);
      } else if (CSSKeywordIs(k, u"center")) {
        percent(50, mfCenter, true);
      } else if (CSSKeywordIs(k, u"right")) {
        percent(100, mfRight, true);
      } else if (CSSKeywordIs(k, u"bottom")) {
        percent(100, mfBottom, true);
      } else if (CSSKeywordIs(k, u"larger")) {
        percent(120, mfNotAuto, false);
      } else if (CSSKeywordIs(k, u"smaller")) {
        percent(80, mfNotAuto, false);
      } else if (CSSKeywordIs(k, u"thin")) {
        px(1);
      } else if (CSSKeywordIs(k, u"medium")) {
        px(2);
      } else if (CSSKeywordIs(k, u"thick")) {
        px(3);
      } else if (CSSKeywordIs(k, u"xx-small")) {
        px(9);
      } else if (CSSKeywordIs(k, u"x-small")) {
        px(10);
      } else if (CSSKeywordIs(k, u"small")) {
        px(14);
      } else if (CSSKeywordIs(k, u"large")) {
        px(22);
      } else if (CSSKeywordIs(k, u"x-large")) {
        px(24);
      } else if (CSSKeywordIs(k, u"xx-large")) {
        px(26);
      }
      break;
    }
    default:
      break;
  }
}

float TMeasure::PxF() {
  if (GetAuto()) return 0;
  if (Calc) DecodeCalc();
  else if (Flags.Contains(mfZero)) return 0;
  return TablePx(*this);
}

int32_t TMeasure::Px() {
  if (GetAuto()) return 0;
  if (Calc) DecodeCalc();
  else if (Flags.Contains(mfZero)) return 0;
  const float z = Style ? Style->Zoom : 1.0f;
  const float v = FValue;
  if (z == 1) {
    switch (FMUnit) {
      case muEM: return RoundPxHalfEven(v * EmBase(*this));
      case muREM: return RoundPx(v * RootFontSize(*this, true));
      default: return RoundPx(TablePx(*this));
    }
  }
  switch (FMUnit) {
    case muPX: return RoundPx(v * z);
    case muPercent: return RoundPx(Parent ? *Parent * v / 100 : 0);
    case muIN: return RoundPx(v * 96 * z);
    case muMM: return RoundPx(static_cast<float>(static_cast<double>(v * 96) / 25.4) * z);
    case muPt: return RoundPx(v * 96 / 72 * z);
    case muCM: return RoundPx(static_cast<float>(static_cast<double>(v * 96) / 2.54) * z);
    case muEM: return RoundPx(v * EmBase(*this) * z);
    case muEX: return RoundPx(v * StyleExHeight(Style) * z);
    case muPC: return RoundPx(v * 96 / 6 * z);
    case muREM: return RoundPx(v * RootFontSize(*this, true) * z);
    case muVW:
    case muVH:
    case muVMIN:
    case muVMAX: return RoundPx(ViewportPx(*this, z));
    case muCH: return RoundPx(static_cast<float>(static_cast<double>(v * EmBase(*this)) * 0.5) * z);
    case muCQW:
    case muCQH:
    case muCQMIN:
    case muCQMAX: return RoundPx(ContainerPx(*this, z));
    default: return RoundPx(DefaultRule(*this));
  }
}

// https://www.w3.org/TR/css-backgrounds-3/#corner-overlap
void NormalizeCornerRadii(float Width, float Height, THtCornerRadii& R) {
  for (auto& c : R) {
    if (c.Rx < 0) c.Rx = 0;
    if (c.Ry < 0) c.Ry = 0;
  }
  float f = 1;
  auto limit = [&f](float Length, float Sum) {
    if (Sum > Length && Sum > 0) f = std::min(f, Length / Sum);
  };
  limit(Width, R[0].Rx + R[1].Rx);
  limit(Height, R[1].Ry + R[2].Ry);
  limit(Width, R[3].Rx + R[2].Rx);
  limit(Height, R[0].Ry + R[3].Ry);
  if (f < 1) {
    if (f < 0) f = 0;
    for (auto& c : R) {
      c.Rx *= f;
      c.Ry *= f;
    }
  }
  for (auto& c : R)
    if (!(c.Rx > 0) || !(c.Ry > 0)) c.Rx = c.Ry = 0;
}

bool CornerRadiiElliptic(const THtCornerRadii& R) {
  for (const auto& c : R)
    if (c.Rx > 0 && c.Ry > 0 && std::fabs(c.Rx - c.Ry) > 0.1f) return true;
  return false;
}

bool CornerRadiiUniform(const THtCornerRadii& R) {
  for (size_t i = 1; i < R.size(); ++i)
    if (std::fabs(R[i].Rx - R[0].Rx) > 0.1f || std::fabs(R[i].Ry - R[0].Ry) > 0.1f) return false;
  return true;
}

}  // namespace vyk
