#include "vyk/htmlcss/BaseElementStyle.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSAnimation.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmlcss/ElementBackground.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/FastStringList.h"

namespace vyk {

using namespace std::string_view_literals;

namespace {

TBaseElementStyle* ParentStyle(const TBaseElementStyle* S) {
  TStyledHTMLNode* e = S->FElement;
  TStyledHTMLNode* p = e ? e->StyledParent() : nullptr;
  return p ? p->BaseStyle() : nullptr;
}

}  // namespace

// Every element has a style of its own: keep it from growing unnoticed.
static_assert(sizeof(void*) != 8 || sizeof(TBaseElementStyle) <= 168, "TBaseElementStyle grew");

TStyleRareData::TStyleRareData() = default;
TStyleRareData::~TStyleRareData() = default;

TBaseElementStyle::TBaseElementStyle() = default;
TBaseElementStyle::~TBaseElementStyle() = default;

TStyleRareData& TBaseElementStyle::EnsureStyleRareData() {
  if (!FRare) FRare = std::make_unique<TStyleRareData>();
  return *FRare;
}

float TBaseElementStyle::ExHeightRatio() { return 0.5f; }

void TBaseElementStyle::ResolveVars(TCSSTokenSequence&) {}

String TBaseElementStyle::FontFamily() {
  const PCSSValue v = FindProp(cspFontFamily, true);
  const String fallback = FElement ? FElement->DefaultFontName() : String(u"Arial");
  if (!v || v->Tokens.empty() || v->IsInherit || CSSKeywordIs(v->Tokens[0].Name, u"inherit") ||
      (v->Tokens[0].CType == ctIdent && CSSKeywordIs(v->Tokens[0].Name, u"initial")))
    return fallback;
  // The first family only: its words joined by single blanks.
  String name;
  for (const TCSSToken& t : v->Tokens) {
    if (t.CType == ctComma) break;
    if (t.CType == ctSpace || t.Name.empty()) continue;
    if (!name.empty()) name.push_back(u' ');
    name += t.Name;
  }
  while (!name.empty() && name.back() == u' ') name.pop_back();
  return name.empty() ? fallback : name;
}

const std::vector<TCSSCustomProp>& TBaseElementStyle::CustomProps() const {
  static const std::vector<TCSSCustomProp> none;
  return Custom() ? Custom()->Props : none;
}

const TCSSCustomProp* TBaseElementStyle::FindCustomProp(std::u16string_view Name) const {
  if (!Custom()) return nullptr;
  const std::vector<TCSSCustomProp>& props = Custom()->Props;
  const std::vector<uint32_t>& order = Custom()->Order;
  if (order.empty()) {
    for (const TCSSCustomProp& c : props)
      if (c.Name == Name) return &c;
    return nullptr;
  }
  const auto at = std::lower_bound(order.begin(), order.end(), Name,
                                   [&props](uint32_t I, std::u16string_view N) { return props[I].Name < N; });
  return at != order.end() && props[*at].Name == Name ? &props[*at] : nullptr;
}

bool TBaseElementStyle::FindVariable(std::u16string_view Name, const TCSSTokens*& Tokens, const TCSSPropReg*& Reg) {
  Tokens = nullptr;
  Reg = nullptr;
  for (const TBaseElementStyle* s = this; s; s = ParentStyle(s))
    if (s->FRegistry) {
      Reg = s->FRegistry->FindPropReg(Name);
      break;
    }
  const bool inherits = !Reg || Reg->InheritsFlag;
  for (const TBaseElementStyle* s = this; s; s = inherits ? ParentStyle(s) : nullptr)
    if (const TCSSCustomProp* c = s->FindCustomProp(Name)) {
      Tokens = c->Tokens;
      if (!Tokens && Reg && Reg->HasInitialValue) Tokens = &Reg->InitialTokens;
      return Tokens != nullptr;
    }
  if (Reg && Reg->HasInitialValue) Tokens = &Reg->InitialTokens;
  return Tokens != nullptr;
}

void TBaseElementStyle::Inherit(TBaseElementStyle* Parent) {
  if (!Parent) return;
  if (Parent->Zoom != 1.0f) Zoom = Parent->Zoom;
  // Quirks-mode tables do not inherit text properties.
  if (FElement && FElement->Tag() == u"table"sv && FElement->IsQuirks()) {
    CalculatedDirection = Parent->CalculatedDirection;
    return;
  }
  WhiteSpace = Parent->WhiteSpace;
  CalculatedWordBreak = Parent->CalculatedWordBreak;
  CalculatedKeepAll = Parent->CalculatedKeepAll;
  CalculatedWbWord = Parent->CalculatedWbWord;
  CalculatedOw = Parent->CalculatedOw;
  CalculatedTextStyle = Parent->CalculatedTextStyle;
  CalculatedDirection = Parent->CalculatedDirection;
}

void TBaseElementStyle::Reset(bool ClearLastProps) {
  if (ClearLastProps) FLastProps.clear();
  FDisplay = dsInline;
  FPosition = epStatic;
  ZIndex = 0;
  Clear = 0;
  CalculatedTextStyle = THtFontStyles();
  WhiteSpace = wsNormal;
  CalculatedWordBreak = wbNormal;
  CalculatedKeepAll = false;
  CalculatedWbWord = false;
  CalculatedOw = wwNormal;
  CalculatedDirection = cdLTR;
  CalculatedOpacity = 0;
  Visibility = cvVisible;
  Zoom = 1.0f;
  FExRatio = 0;
  PropertySet = TCSSproperties();
  FProps.clear();
  if (Custom()) {
    Custom()->Props.clear();
    Custom()->Order.clear();
    Custom()->Tokens.clear();
  }
  if (Background()) Background()->Clear();
  if (Animation()) Animation()->Active = false;
}

TElementBackground* TBaseElementStyle::GetBackground() {
  if (!Background()) {
    std::unique_ptr<TElementBackground>& made = EnsureStyleRareData().FBackground;
    made = std::make_unique<TElementBackground>();
    TElementBackground& b = *made;
    b.OnResolveVars = [this](TCSSTokenSequence& TS) { ResolveVars(TS); };
    b.OnCurrentColor = [this] { return TextColor(); };
    for (TMeasure* m : {&b.SizeX, &b.SizeY, &b.PositionX, &b.PositionY, &b.Gradient.CenterX, &b.Gradient.CenterY})
      m->Style = this;
    if (FElement) {
      b.SizeX.Parent = &FElement->InnerWidth;
      b.PositionX.Parent = &FElement->InnerWidth;
      b.SizeY.Parent = &FElement->InnerHeight;
      b.PositionY.Parent = &FElement->InnerHeight;
    }
  }
  return Background();
}

PCSSValue TBaseElementStyle::LocalProp(TCSSProperty PropID) const {
  for (PCSSValue v : FProps)
    if (v && v->Prop && v->Prop->ID == PropID) return v;
  return nullptr;
}

PCSSValue TBaseElementStyle::FindHeldProp(TCSSProperty PropID, bool AInherited) const {
  for (const TBaseElementStyle* s = this; s; s = AInherited ? ParentStyle(s) : nullptr)
    if (s->PropertySet.Contains(PropID))
      if (PCSSValue v = s->LocalProp(PropID)) return v;
  return nullptr;
}

PCSSValue TBaseElementStyle::FindPropOwner(TCSSProperty PropID, TStyledHTMLNode*& Owner) const {
  Owner = nullptr;
  if (!TCSSproperties::EverHeld(PropID)) return nullptr;
  for (const TBaseElementStyle* s = this; s; s = ParentStyle(s))
    if (s->PropertySet.Contains(PropID))
      if (PCSSValue v = s->LocalProp(PropID)) {
        Owner = s->FElement;
        return v;
      }
  return nullptr;
}

PCSSValue TBaseElementStyle::FirstPropOf(const TCSSproperties& Props) const {
  // The first value of Props, once some value of Props is also in the property set.
  if (!PropertySet.Intersects(Props)) return nullptr;
  PCSSValue first = nullptr;
  for (PCSSValue v : FProps)
    if (v && v->Prop && Props.Contains(v->Prop->ID)) {
      if (!first) first = v;
      if (PropertySet.Contains(v->Prop->ID)) return first;
    }
  return nullptr;
}

const float* TBaseElementStyle::GetPropParent(const TCSSPropRec* Prop) const {
  if (!Prop) return nullptr;
  switch (Prop->ParentKind) {
    case 0: return FElement ? &FElement->InnerWidth : nullptr;
    case 1: return FElement ? &FElement->InnerHeight : nullptr;
    case 2: return &IntFontSize;
    case 3: return FElement && FElement->Container ? &FElement->Container->InnerWidth : nullptr;
    case 4: return FElement && FElement->Container ? &FElement->Container->InnerHeight : nullptr;
    default: return nullptr;
  }
}

void TBaseElementStyle::ReadMeasureProp(TCSSProperty PropID, TMeasure& M, const float* AParent, bool AInherit) {
  M.Init(this);
  M.FMUnit = muPX;
  M.Flags = TMeasureFlags{mfInitial};
  M.Parent = AParent;
  PCSSValue v = nullptr;
  if (AInherit) {
    TStyledHTMLNode* owner = nullptr;
    v = FindPropOwner(PropID, owner);
    const bool fontRelativeProp = PropID == cspTextIndent || PropID == cspLetterSpacing || PropID == cspWordSpacing;
    if (v && fontRelativeProp && owner && owner != FElement && owner->BaseStyle()) {
      const TMeasureUnit u = v->Measure.FMUnit;
      const bool fontUnit = u == muEM || u == muEX || u == muCH;
      const bool rootRem = !owner->StyledParent() && v->Measure.Calc && HasRemUnit(v->Measure.Calc);
      if ((fontUnit || v->Measure.Calc) && !rootRem) M.Style = owner->BaseStyle();
    }
  } else {
    v = LocalProp(PropID);
  }
  if (!v) return;
  M.FValue = v->Measure.FValue;
  M.FMUnit = v->Measure.FMUnit;
  M.Flags = v->Measure.Flags;
  M.Calc = v->Measure.Calc;
}

float TBaseElementStyle::LocalPx(TCSSProperty PropID) {
  const PCSSValue v = LocalProp(PropID);
  if (!v) return 0;
  const float* base = FElement && FElement->Container ? &FElement->Container->InnerWidth : nullptr;
  if (FElement && FPosition == epFixed)
    if (const float* fixed = FElement->FixedParentSize(false)) base = fixed;
  TMeasure m = v->Measure;
  m.Style = this;
  m.Parent = base;
  if (!v->Tokens.empty() && v->Tokens[0].CType == ctFunction && v->Tokens[0].Name == u"var") {
    TCSSTokenSequence ts;
    ts.Init(&v->Tokens);
    ResolveVars(ts);
    m.Init(this);
    m.Parent = base;
    if (ts.T) m.Decode(ts);
    return m.PxF();
  }
  if (m.Calc) return m.PxF();
  const float x = m.FValue;
  switch (m.FMUnit) {
    case muPX:
    case muNone: return x;
    case muIN: return x * 96;
    case muMM: return x * 96 / 25.4f;
    case muPt: return x * 96 / 72;
    case muCM: return x * 96 / 2.54f;
    case muPC: return x * 96 / 6;
    case muEM: return x * IntFontSize;
    case muEX: return IntFontSize > 0 ? x * IntFontSize * ExHeightRatio() : x * 11;
    default: return x == 0 ? 0 : m.PxF();
  }
}

bool TBaseElementStyle::ReadNumberProp(TCSSProperty PropID, float& Res, bool AInherit) const {
  if (!TCSSproperties::EverHeld(PropID)) return false;
  for (const TBaseElementStyle* s = this; s; s = AInherit ? ParentStyle(s) : nullptr)
    if (s->PropertySet.Contains(PropID)) {
      const PCSSValue v = s->LocalProp(PropID);
      if (v && !v->Tokens.empty()) {
        Res = v->Tokens[0].AsFloat;
        return true;
      }
    }
  return false;
}

bool TBaseElementStyle::ReadColorProp(TCSSProperty PropID, uint32_t& Res, bool AInherit) {
  // A colour no style holds is the default one.
  const bool held = TCSSproperties::EverHeld(PropID);
  for (TBaseElementStyle* s = held ? this : nullptr; s; s = ParentStyle(s)) {
    bool goOn = AInherit;
    const PCSSValue v = s->PropertySet.Contains(PropID) ? s->LocalProp(PropID) : nullptr;
    if (v && !v->Tokens.empty()) {
      uint32_t c = 0;
      bool found = false;
      if (v->IsInherit) {
        goOn = true;
      } else if (!(v->Tokens[0].CType == ctFunction && v->Tokens[0].Name == u"var")) {
        c = v->Tokens[0].Color;
        found = true;
      } else {
        TCSSTokenSequence ts;
        ts.Init(&v->Tokens);
        s->ResolveVars(ts);
        found = ts.T && ts.T->CType != ctFunction && ts.ReadColor(c);
      }
      if (found && c == HtColorCurrent) {
        // currentColor: for color itself the parent's colour, else this element's.
        if (PropID != cspColor) {
          Res = TextColor();
          return true;
        }
        found = false;
        goOn = true;
      }
      if (found) {
        Res = c;
        return true;
      }
    }
    if (!goOn) return false;
  }
  if (PropID == cspColor && FElement) {
    Res = FElement->DefaultTextColor();
    return true;
  }
  return false;
}

TMeasure TBaseElementStyle::FontSize() {
  TMeasure m;
  m.Init(this);
  m.SetPx(IntFontSize);
  return m;
}

TFloat TBaseElementStyle::DeclaredFloat() const {
  const PCSSValue v = LocalProp(cspFloat);
  if (!v || v->Tokens.empty()) return fNone;
  const uint32_t ordinal = v->Tokens[0].Color;
  return ordinal < static_cast<uint32_t>(TFloatInfo.Count()) ? static_cast<TFloat>(ordinal) : fNone;
}

TCSSWritingMode TBaseElementStyle::WritingMode() const {
  if (!TCSSproperties::EverHeld(cspWritingMode)) return wmHorizontalTB;
  for (const TBaseElementStyle* s = this; s; s = ParentStyle(s)) {
    const PCSSValue v = s->PropertySet.Contains(cspWritingMode) ? s->LocalProp(cspWritingMode) : nullptr;
    if (v && !v->IsInherit && !v->Tokens.empty() && v->Tokens[0].Color < uint32_t(TCSSWritingModeInfo.Count()))
      return static_cast<TCSSWritingMode>(v->Tokens[0].Color);
  }
  return wmHorizontalTB;
}

TCSSDirection TBaseElementStyle::Direction() const { return CalculatedDirection; }

void TBaseElementStyle::DeleteProps(const TCSSproperties& Props) {
  std::erase_if(FProps, [&](PCSSValue v) { return v && v->Prop && Props.Contains(v->Prop->ID); });
  PropertySet.ExcludeAll(Props);
}

void TBaseElementStyle::SaveLastProps() {
  FLastProps.assign(FProps.size(), TCSSPropValueRec());
  for (size_t i = 0; i < FProps.size(); ++i) {
    TCSSPropValueRec& r = FLastProps[i];
    const PCSSValue v = FProps[i];
    r.Value = v;
    r.Prop = v ? v->Prop : nullptr;
    if (!v || !v->Prop || v->Prop->ID == cspUnknown) continue;
    switch (v->Prop->PropType) {
      case cptLength: {
        TMeasure m = v->Measure;
        m.Style = this;
        m.Parent = GetPropParent(v->Prop);
        r.Num = v->Tokens.empty() ? 0 : m.PxF();
        r.Raw = v->Tokens.empty() ? 0 : m.FValue;
        break;
      }
      case cptNumber:
        if (!v->Tokens.empty()) r.Num = v->Tokens[0].AsFloat;
        break;
      case cptColor:
      case cptEnum:
        if (!v->Tokens.empty()) r.NumBits = v->Tokens[0].Color;
        break;
      case cptComplex:
        r.NumBits = v->Hash();
        break;
      default:
        break;
    }
  }
}

namespace {

bool NearlyEqual(float A, float B) {
  const float tolerance = std::fmax(std::fmin(std::fabs(A), std::fabs(B)) * 0.0001f, 0.0001f);
  return std::fabs(A - B) <= tolerance;
}

bool IsVarFunction(const TCSSToken& T) { return T.CType == ctFunction && T.Name == u"var"; }

}  // namespace

bool TBaseElementStyle::StyleChanged(bool& NeedRecalc, bool& NeedRepaint) {
  if (FProps.empty()) {
    if (FLastProps.empty()) return false;
    NeedRepaint = true;
    for (const TCSSPropValueRec& r : FLastProps)
      if (r.Prop && r.Prop->NeedsRecalc) {
        NeedRecalc = true;
        return true;
      }
    return false;
  }
  bool result = false;
  TCSSproperties met;
  for (const PCSSValue v : FProps) {
    if (!v || !v->Prop || v->Prop->ID == cspUnknown || met.Contains(v->Prop->ID)) continue;
    met.Include(v->Prop->ID);
    const TCSSPropValueRec* last = nullptr;
    for (const TCSSPropValueRec& r : FLastProps)
      if (r.Prop == v->Prop) {
        last = &r;
        break;
      }
    bool changed = !last;
    if (last) {
      switch (v->Prop->PropType) {
        case cptLength:
          if (!v->Tokens.empty() && IsVarFunction(v->Tokens[0]) && v->Tokens.size() > 2) {
            changed = !last->Value || last->Value->Tokens.size() != v->Tokens.size() ||
                      (last->Value->Tokens.size() > 2 && last->Value->Tokens[2].Name != v->Tokens[2].Name);
          } else if (!v->Measure.Calc) {
            changed = !NearlyEqual(v->Measure.FValue, last->Raw);
          }
          break;
        case cptNumber:
          changed = !v->Tokens.empty() && !NearlyEqual(v->Tokens[0].AsFloat, last->Num);
          break;
        case cptColor:
        case cptEnum:
          changed = !v->Tokens.empty() && v->Tokens[0].Color != last->NumBits;
          break;
        case cptComplex:
          changed = !(last->Value == v && last->NumBits == v->Hash());
          break;
        default:
          break;
      }
    }
    if (!changed) continue;
    NeedRepaint = true;
    result = true;
    if (v->Prop->NeedsRecalc) {
      NeedRecalc = true;
      return true;
    }
  }
  for (const TCSSPropValueRec& r : FLastProps) {
    if (!r.Prop || r.Prop->ID == cspUnknown || met.Contains(r.Prop->ID)) continue;
    met.Include(r.Prop->ID);
    NeedRepaint = true;
    result = true;
    if (r.Prop->NeedsRecalc) {
      NeedRecalc = true;
      break;
    }
  }
  return result;
}

bool TBaseElementStyle::SameAsLast(const TBaseElementStyle*, bool Force) const {
  if (Force) return true;
  // Background layers are not kept yet, so the counts decide.
  return FProps.size() == FLastProps.size();
}

bool TBaseElementStyle::ApplyPseudoClass(TCSSPseudoClass PClass, bool Add) {
  if (PClass >= 32) return false;
  const bool has = (CurrentPC & CSSPseudoBit(PClass)) != 0;
  if (has == Add) return false;
  CurrentPC = Add ? CurrentPC | CSSPseudoBit(PClass) : CurrentPC & ~CSSPseudoBit(PClass);
  if (FElement) {
    if (TStyledHTMLNode* p = FElement->StyledParent()) p->StyleChanged(false);
    FElement->StyleChanged(false);
  }
  return true;
}

TCSSTokens CSSTokenRange(const TCSSTokens& Tokens, size_t Start, size_t End) {
  if (End > Tokens.size()) End = Tokens.size();
  if (Start >= End) return {};
  return TCSSTokens(Tokens.begin() + long(Start), Tokens.begin() + long(End));
}

}  // namespace vyk
