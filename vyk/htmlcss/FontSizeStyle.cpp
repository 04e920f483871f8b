// TBaseElementStyle: the font size with keyword and monospace sizing, and the line
// height, as layout asks for them before anything else.
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/KeywordValues.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"

namespace vyk {

namespace {

// Monospace text is drawn at 13/16 of the proportional size.
constexpr float kMonospaceRatio = 0.8125f;
constexpr float kNormalLineHeight = 1.2f;

TBaseElementStyle* ParentOf(const TBaseElementStyle* S) {
  TStyledHTMLNode* p = S->FElement ? S->FElement->StyledParent() : nullptr;
  return p ? p->BaseStyle() : nullptr;
}

void SetPxMeasure(TMeasure& M, float Px) {
  M.Flags = {mfNotAuto};
  M.Calc = nullptr;
  M.FMUnit = muPX;
  M.FValue = Px;
}

bool IsContainerUnit(TMeasureUnit U) { return U == muCQW || U == muCQH || U == muCQMIN || U == muCQMAX; }

bool UsesContainerUnits(const TMeasure& M) {
  if (IsContainerUnit(M.FMUnit)) return true;
  if (!M.Calc) return false;
  for (const TCSSToken& t : *M.Calc)
    if (t.CType == ctDimension && IsContainerUnit(t.MUnit)) return true;
  return false;
}

bool IsVar(const TCSSValue& V) {
  return !V.Tokens.empty() && V.Tokens[0].CType == ctFunction && KeywordEquals(V.Tokens[0].Name, u"var");
}

}  // namespace

void TBaseElementStyle::DeclaredFontSize(TMeasure& M) {
  M = TMeasure();
  M.Flags = {mfInitial};
  TBaseElementStyle* parent = ParentOf(this);
  auto base = [&](TMeasure& m) {
    if (parent) {
      m.Style = parent;
      m.Parent = &parent->IntFontSize;
    } else {
      FRootFontBase = FElement ? FElement->DefaultFontSize() : 16;
      m.Style = this;
      m.Parent = &FRootFontBase;
    }
  };
  if (PropertySet.Contains(cspFontSize) || PropertySet.Contains(cspFont)) {
    for (const PCSSValue v : FProps) {
      if (!v || !v->Prop) continue;
      if (v->Prop->ID == cspFont) {
        for (size_t i = 0; i < v->Tokens.size(); ++i) {
          const TCSSToken& t = v->Tokens[i];
          if (t.CType == ctSlash || (t.CType == ctDelimiter && t.Name == u"/")) break;
          if (t.CType != ctNumber && t.CType != ctPercentage && t.CType != ctDimension) continue;
          TCSSTokenSequence ts;
          ts.Init(&v->Tokens);
          ts.Next(static_cast<int32_t>(i));
          M.Decode(ts);
          base(M);
          return;
        }
      } else if (v->Prop->ID == cspFontSize) {
        if (v->IsInherit && parent) {
          M = parent->FontSize();
          return;
        }
        M = v->Measure;
        base(M);
        if (!IsVar(*v)) return;
        TCSSTokenSequence ts;
        ts.Init(&v->Tokens);
        ResolveVars(ts);
        if (!ts.Eof) {
          M.Decode(ts);
          base(M);
        }
        if (!M.Flags.Empty() && M.FValue != 0) return;
        break;
      }
    }
  }
  M = TMeasure();
  M.Style = this;
  M.Flags = {mfNotAuto};
  M.FMUnit = muPX;
  M.FValue = parent ? parent->IntFontSize : IntFontSize;
}

void TBaseElementStyle::FontSize(TMeasure& M) {
  // Most elements declare neither a size nor a family: the parent's size and keyword
  // state, as the steps below give them then.
  static constexpr TCSSproperties kOwnFontProps{cspFont, cspFontSize, cspFontFamily};
  if (!PropertySet.Intersects(kOwnFontProps)) {
    const TBaseElementStyle* up = ParentOf(this);
    M = TMeasure();
    M.Style = this;
    M.Flags = {mfNotAuto};
    M.FMUnit = muPX;
    M.FValue = up ? up->IntFontSize : IntFontSize;
    int32_t index = 4;
    bool fixed = false, mono = false;
    DecodeFontState(up ? up->FFontState : 0, index, fixed, mono);
    FFontState = static_cast<uint8_t>(128 + (fixed ? 64 : 0) + (mono ? 32 : 0) + index);
    return;
  }
  DeclaredFontSize(M);
  TBaseElementStyle* parent = ParentOf(this);
  if (UsesContainerUnits(M)) {
    if (parent) ++parent->FCQChild;
    const float px = M.PxF();
    if (parent) --parent->FCQChild;
    SetPxMeasure(M, px);
  }
  int32_t parentIndex = 4;
  bool parentFixed = false, parentMono = false;
  DecodeFontState(parent ? parent->FFontState : 0, parentIndex, parentFixed, parentMono);
  bool mono = parentMono;
  if (PropertySet.Contains(cspFontFamily))
    if (const PCSSValue family = LocalProp(cspFontFamily)) {
      const int32_t kind = IsMonospaceFamily(*family);
      if (kind != 2) mono = kind == 1;
    }
  const bool quirks = FElement && FElement->IsQuirks();
  auto rescale = [&]() { SetPxMeasure(M, mono ? M.PxF() * kMonospaceRatio : M.PxF() / kMonospaceRatio); };
  int32_t index = 0;
  bool fixed = false;
  static constexpr TCSSproperties kSizeProps{cspFont, cspFontSize};
  if (const PCSSValue v = FirstPropOf(kSizeProps)) {
    const int32_t k = v->Prop && v->Prop->ID == cspFontSize && !v->Tokens.empty() && v->Tokens[0].CType == ctIdent
                          ? FontSizeKeywordIndex(v->Tokens[0].Name)
                          : 0;
    if (k == 0) {
      const bool relative =
          !M.Calc && (M.FMUnit == muPercent || M.FMUnit == muEM || M.FMUnit == muEX || M.FMUnit == muCH);
      fixed = relative ? parentFixed : true;
      if (mono != parentMono && !fixed) rescale();
    } else {
      index = k;
      if (mono) SetPxMeasure(M, FontSizeKeywordPx(k, true, quirks));
    }
  } else {
    index = parentIndex;
    fixed = parentFixed;
    if (mono != parentMono && !fixed) {
      if (parentIndex > 0) SetPxMeasure(M, FontSizeKeywordPx(parentIndex, mono, quirks));
      else rescale();
    }
  }
  FFontState = static_cast<uint8_t>(128 + (fixed ? 64 : 0) + (mono ? 32 : 0) + index);
}

void TBaseElementStyle::CalcLineHeight(TMeasure& M, bool Lift) {
  M = TMeasure();
  M.Flags = {mfInitial};
  const bool quirks = FElement && FElement->IsQuirks();
  const bool inlineElement = FDisplay == dsInline;
  auto own = [&](TMeasure& m) {
    m.Style = this;
    m.Parent = &IntFontSize;
  };
  auto unitless = [](const TMeasure& m) { return !m.Calc && m.FMUnit == muNone; };
  for (TStyledHTMLNode* n = FElement; n;) {
    TBaseElementStyle* s = n->BaseStyle();
    if (s && (s->PropertySet.Contains(cspLineHeight) || s->PropertySet.Contains(cspFont))) {
      for (const PCSSValue v : s->FProps) {
        if (!v || !v->Prop) continue;
        if (v->Prop->ID == cspLineHeight) {
          if (v->Measure.Flags.Contains(mfInherit)) continue;
          M = v->Measure;
          own(M);
          if (M.Calc) M.DecodeCalc();
          if (IsVar(*v)) {
            TCSSTokenSequence ts;
            ts.Init(&v->Tokens);
            ResolveVars(ts);
            if (!ts.Eof) {
              M.Decode(ts);
              if (ts.T && ts.T->CType != ctPercentage && ts.T->CType != ctDimension) M.FMUnit = muNone;
              own(M);
              if (M.Calc) M.DecodeCalc();
            }
            if (M.Flags.Empty() || (unitless(M) && M.FValue == 0)) M.Flags = {mfNotAuto, mfInitial};
          }
          if (M.Flags.Contains(mfInitial)) {
            M.FMUnit = muNone;
            M.FValue = kNormalLineHeight;
            M.Calc = nullptr;
          }
          if (Lift && !quirks && inlineElement && unitless(M) && M.FValue < kNormalLineHeight)
            M.FValue = kNormalLineHeight;
          return;
        }
        if (v->Prop->ID == cspFont) {
          size_t slash = 0;
          while (slash < v->Tokens.size() && v->Tokens[slash].CType != ctSlash &&
                 !(v->Tokens[slash].CType == ctDelimiter && v->Tokens[slash].Name == u"/"))
            ++slash;
          if (slash + 1 >= v->Tokens.size()) continue;
          TCSSTokenSequence ts;
          ts.Init(&v->Tokens);
          ts.Next(static_cast<int32_t>(slash + 1));
          M.Decode(ts);
          own(M);
          const TCSSTokenType type = v->Tokens[slash + 1].CType;
          if (type != ctPercentage && type != ctDimension && !M.Flags.Contains(mfInherit)) M.FMUnit = muNone;
          if (M.Flags.Contains(mfInherit) && !n->StyledParent()) M.Flags.Include(mfInitial);
          if (M.Calc) M.DecodeCalc();
          if (Lift && !quirks && unitless(M) && M.FValue < kNormalLineHeight) M.FValue = kNormalLineHeight;
          return;
        }
      }
    }
    TStyledHTMLNode* up = n->StyledParent();
    if (!up) break;
    if (quirks && inlineElement && !(s && s->FDisplay == dsInline)) break;
    n = up;
  }
  M = TMeasure();
  M.Flags = {mfNotAuto};
  M.FMUnit = muNone;
  M.FValue = kNormalLineHeight;
  own(M);
}

}  // namespace vyk
