// The cascade's fuzz entry, shared by the libFuzzer target and the test that replays the
// corpus; header-only. The input is an HTML document whose <style> elements and style
// attributes are the author's: the document parses and styles it, and every element must
// get a sound computed style.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/BaseFuzzInput.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/ElementBackground.h"
#include "vyk/htmlcss/ElementShadow.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmlcss/Transform.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmlpars/TokenType.h"

namespace fuzz {

// The on-demand readers of the computed style: backgrounds, transforms, shadows, borders.
inline std::string CSSAccessorPass(vyk::TStyledHTMLNode* E) {
  using namespace vyk;
  TBaseElementStyle* s = E->BaseStyle();
  if (s->Background())
    for (const TGradientStop& stop : s->Background()->Gradient.Stops)
      if (!std::isfinite(stop.Position.FValue)) return "a gradient stop at no position";
  TTransform t;
  s->GetTransform(t, true);
  for (const TTransformItem& item : t.Items)
    if (item.Kind > ttMatrix) return "a transform item no painter draws";
  s->BackfaceHidden();
  const TElementShadow box = s->BoxShadow();
  const TElementShadow text = s->TextShadow();
  if (box.Opacity != 0 && box.Opacity != 1) return "a shadow opacity other than 0 or 1";
  if (text.Opacity != 0 && text.Opacity != 1) return "a shadow opacity other than 0 or 1";
  THtCornerRadii radii{};
  s->BorderCornerRadii(100, 50, radii);
  for (int32_t side = 0; side < 4; ++side)
    if (!std::isfinite(s->BorderWidthPxOf(side))) return "a border width that is no number";
  s->TextAlign();
  s->VerticalAlign();
  s->OutlineVisible();
  if (!std::isfinite(s->AspectRatio())) return "an aspect ratio that is no number";
  TMeasure size;
  s->Width(size);
  s->Height(size);
  s->MaxHeight(size);
  s->BorderSpacingY(size);
  if (!std::isfinite(s->ColumnRule().Width.PxF())) return "a column rule width that is no number";
  return {};
}

// Elements with a computed style of their own: not text, comments or declarations.
inline bool CascadeStyledElement(vyk::THtNode* N) {
  using namespace vyk;
  const THTMLTokenType t = N->TagType;
  return !HtAsTextElement(N) && t != htComment && t != htDirective && t != htCData && HtAsStyledNode(N)->BaseStyle();
}

inline std::string CSSCascadePass(const platform::String& Html) {
  using namespace vyk;
  auto doc = std::make_unique<THtDocument>();
  doc->Parse(Html);
  for (THtNode* n = doc.get(); n; n = n->NextNode()) {
    TStyledHTMLNode* e = HtAsStyledNode(n);
    if (!e) return "an element that is no styled node";
    if (!CascadeStyledElement(n)) continue;
    if (!e->HasFlag(efStyleCalculated)) return "an element the style pass left out";
    const TBaseElementStyle* s = e->BaseStyle();
    if (!std::isfinite(s->IntFontSize) || s->IntFontSize < 0) return "a font size that is no size";
    TCSSproperties ids;
    for (const PCSSValue v : s->FProps) {
      if (!v) return "a nil value in the store";
      if (!v->Prop || v->Prop->ID == cspUnknown) continue;
      if (ids.Contains(v->Prop->ID)) return "a property stored twice";
      ids.Include(v->Prop->ID);
      if (v->HasVar) return "a value with var() left in the store";
    }
    for (const TCSSCustomProp& c : s->CustomProps())
      if (c.Tokens && c.Tokens->size() > CSSMaxVarTokens * 4) return "a custom property past the size limit";
    if (std::string err = CSSAccessorPass(e); !err.empty()) return err;
  }
  // Styling again gives the same stores.
  std::vector<size_t> sizes;
  for (THtNode* n = doc.get(); n; n = n->NextNode())
    if (CascadeStyledElement(n)) sizes.push_back(HtAsStyledNode(n)->BaseStyle()->FProps.size());
  doc->RecalcStyles();
  size_t i = 0;
  for (THtNode* n = doc.get(); n; n = n->NextNode())
    if (CascadeStyledElement(n))
      if (i >= sizes.size() || sizes[i++] != HtAsStyledNode(n)->BaseStyle()->FProps.size())
        return "a second styling differs";
  if (i != sizes.size()) return "a second styling differs";
  return {};
}

inline std::string CSSCascadeForFuzzing(const uint8_t* Data, size_t Size) {
  return CSSCascadePass(FuzzDocumentText(Data, Size));
}

}  // namespace fuzz
