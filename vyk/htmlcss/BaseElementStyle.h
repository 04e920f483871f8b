// TBaseElementStyle: the computed style of one element. This is its ground floor: the
// fields and lookups that measures and keyword values read (font size, zoom, the owner
// element, the declared values); the cascade and the accessors build on it.
#pragma once

#include <cstdint>

#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmlcss/CSSProperties.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/forward.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class TBaseElementStyle : public TObject {
 public:
  TBaseElementStyle() = default;

  // The owning node.
  TStyledHTMLNode* FElement = nullptr;
  // The computed font size in px, written by the element after the cascade.
  float IntFontSize = 0;
  // Font-size keyword state: bit 7 valid, bit 6 not from a keyword, bit 5 monospace,
  // bits 0..3 the keyword index.
  uint8_t FFontState = 0;
  // Cache of the real font's x-height ratio (0: not known yet).
  float FExRatio = 0;
  float FRootFontBase = 0;
  // Raised while a child resolves a container-relative font size against this style.
  int32_t FCQChild = 0;
  // The winning declared value of each declared property, highest priority first; not owned.
  TCSSValuePtrs FProps;
  float Zoom = 1.0f;
  // The element's dynamic and structural pseudo-classes, kept by the element layer.
  TCSSPseudo CurrentPC = 0;
  // Properties counted as declared here.
  TCSSproperties PropertySet;

  TStyledHTMLNode* Element() const { return FElement; }

  // The x-height to font-size ratio; element styles answer their real font's.
  virtual float ExHeightRatio();
  // The per-property effects of one applied value, reached through the general apply
  // procedure; the ground floor has none.
  virtual void ApplyValue(TCSSValue* Value, TCSSTokenSequence& TS);

  // This style's own declared value of PropID (no set test, no ancestors).
  PCSSValue LocalProp(TCSSProperty PropID) const;
  // What a percentage of the property refers to, as a reference into the live field
  // (so a measure keeps following it); nil when that field has no owner.
  const float* GetPropParent(const TCSSPropRec* Prop) const;
  // The computed font size. Until the font-size cascade exists, the size the element
  // wrote into IntFontSize, in px.
  TMeasure FontSize();
  // The computed float: the keyword cached in the own declared value, else fNone.
  TFloat Float() const;
};

}  // namespace vyk
