// The element style pass's fuzz entry, shared by the libFuzzer target and the test that
// replays the corpus; header-only. The input is an HTML document with its own styles:
// the document parses (deciding quirks mode from its DOCTYPE), every element gets a sound
// style with its generated boxes, styling settles, and the markup of a selection over the
// whole body can be written.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/BaseFuzzInput.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/DoctypeSniffing.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace fuzz {

// What a pass leaves on each element and box, in document order.
inline std::string ElementStyleFingerprint(vyk::THtDocument* Doc) {
  using namespace vyk;
  std::string out;
  const auto add = [&](TElement* E) {
    if (TBaseElementStyle* s = E->BaseStyle())
      out += std::to_string(s->Display()) + ":" + std::to_string(s->ZIndex) + ":" + std::to_string(E->Flags & 0xFFFFF) +
             ":" + platform::StringToUtf8(E->Content()) + ";";
  };
  for (vyk::THtNode* n = Doc; n; n = n->NextNode())
    if (TElement* e = TElement::From(n)) {
      add(e);
      for (TStyledHTMLNode* box : {e->Before, e->After})
        if (TElement* b = TElement::From(box)) add(b);
    }
  return out;
}

inline std::string ElementStyleCheck(vyk::TElement* E, vyk::THtDocument* Doc) {
  using namespace vyk;
  if (E->Document != Doc) return "an element of another document";
  TBaseElementStyle* s = E->BaseStyle();
  if (!s) return HtAsTextElement(E) ? std::string() : "an element without a style";
  if (!std::isfinite(s->IntFontSize) || s->IntFontSize < 0) return "a font size that is no size";
  if (!std::isfinite(s->CalculatedOpacity) || s->CalculatedOpacity < 0 || s->CalculatedOpacity > 1)
    return "an opacity outside 0 to 1";
  if (!std::is_sorted(E->FZLayers.begin(), E->FZLayers.end()) ||
      std::adjacent_find(E->FZLayers.begin(), E->FZLayers.end()) != E->FZLayers.end())
    return "z layers out of order or repeated";
  if (E->HasFlag(efStackingContext) && std::find(E->FZLayers.begin(), E->FZLayers.end(), 0) == E->FZLayers.end())
    return "a stacking context without its own layer";
  for (TStyledHTMLNode* box : {E->Before, E->After})
    if (box && box->Parent() != E) return "a generated box of another element";
  return {};
}

inline std::string ElementStylePass(const platform::String& Html) {
  using namespace vyk;
  auto doc = std::make_unique<THtDocument>();
  doc->Parse(Html);
  if (doc->FQuirksMode && !doc->LineBoxQuirks) return "quirks parsing in a standards document";
  if (IsQuirksDocument(Html) != doc->LineBoxQuirks) return "line-box quirks differ from the DOCTYPE";
  TElement* firstText = nullptr;
  TElement* lastText = nullptr;
  for (THtNode* n = doc.get(); n; n = n->NextNode()) {
    TElement* e = TElement::From(n);
    if (!e) return "a node that is no element";
    if (std::string err = ElementStyleCheck(e, doc.get()); !err.empty()) return err;
    for (TStyledHTMLNode* box : {e->Before, e->After})
      if (TElement* b = TElement::From(box))
        if (std::string err = ElementStyleCheck(b, doc.get()); !err.empty()) return err;
    if (HtAsTextElement(e) && e->HasAsParent(doc->BodyElement)) {
      if (!firstText) firstText = e;
      lastText = e;
    }
  }
  // Classes a pass adds (footnotes) reach the rules on the next pass; after that a full
  // pass changes nothing.
  const auto fullPass = [&]() {
    doc->SetFlag(efStyleCalculated, false, false, true, nullptr);
    doc->CalcStyle(doc->Styles.get());
    return ElementStyleFingerprint(doc.get());
  };
  if (fullPass() != fullPass()) return "a full pass after the second differs";
  if (firstText) {
    doc->Selection->StartElement = firstText;
    doc->Selection->StartPos = 1;
    doc->Selection->EndElement = lastText;
    doc->Selection->EndPos = 1 << 20;
    doc->GetSelectedHTML();
  }
  return {};
}

inline std::string ElementStyleForFuzzing(const uint8_t* Data, size_t Size) {
  return ElementStylePass(FuzzDocumentText(Data, Size));
}

}  // namespace fuzz
