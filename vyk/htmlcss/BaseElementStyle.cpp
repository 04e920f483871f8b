#include "vyk/htmlcss/BaseElementStyle.h"

#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"

namespace vyk {

float TBaseElementStyle::ExHeightRatio() { return 0.5f; }

void TBaseElementStyle::ApplyValue(TCSSValue*, TCSSTokenSequence&) {}

PCSSValue TBaseElementStyle::LocalProp(TCSSProperty PropID) const {
  for (PCSSValue v : FProps)
    if (v && v->Prop && v->Prop->ID == PropID) return v;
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

TMeasure TBaseElementStyle::FontSize() {
  TMeasure m;
  m.Init(this);
  m.SetPx(IntFontSize);
  return m;
}

TFloat TBaseElementStyle::Float() const {
  if (!PropertySet.Contains(cspFloat)) return fNone;
  const PCSSValue v = LocalProp(cspFloat);
  if (!v || v->Tokens.empty()) return fNone;
  const uint32_t ordinal = v->Tokens[0].Color;
  return ordinal < static_cast<uint32_t>(TFloatInfo.Count()) ? static_cast<TFloat>(ordinal) : fNone;
}

}  // namespace vyk
