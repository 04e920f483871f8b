// The element style pass's fuzz entry, shared by the libFuzzer target and the test that
// replays the corpus; header-only. The input is an HTML document with its own styles:
// the document parses (deciding quirks mode from its DOCTYPE), every element gets a sound
// style with its generated boxes, styling settles, boxes build into sound flows and
// settle from the second build, and the markup of a selection over the whole body can be written.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/BaseFuzzInput.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/DoctypeSniffing.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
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
      for (TStyledHTMLNode* box : {e->Before(), e->After()})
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
  const std::vector<int32_t>& zLayers = E->ElementRareData().FZLayers;
  if (!std::is_sorted(zLayers.begin(), zLayers.end()) ||
      std::adjacent_find(zLayers.begin(), zLayers.end()) != zLayers.end())
    return "z layers out of order or repeated";
  if (E->HasFlag(efStackingContext) && std::find(zLayers.begin(), zLayers.end(), 0) == zLayers.end())
    return "a stacking context without its own layer";
  for (TStyledHTMLNode* box : {E->Before(), E->After()})
    if (box && box->Parent() != E) return "a generated box of another element";
  return {};
}

// Boxes built from a root 800 px wide: every flow's chain runs from its first to its last
// run with links both ways, holds no run of a display-none element, and every size is a
// number. Answers the chains' text, or an error after "!".
inline std::string BoxBuildingPass(vyk::THtDocument* Doc) {
  using namespace vyk;
  Doc->InnerWidth = 800;
  Doc->OuterRect = TRectF{0, 0, 800, 600};
  Doc->CalcBoxes(nullptr);
  std::string out;
  const auto hidden = [](TElement* E) {
    for (TElement* p = E; p; p = p->GetParent())
      if (p->BaseStyle() && !p->IsText() && p->BaseStyle()->Display() == dsNone) return true;
    return false;
  };
  // Every element, generated boxes and their content included.
  std::vector<TElement*> owners;
  std::vector<TElement*> stack{Doc};
  while (!stack.empty()) {
    TElement* e = stack.back();
    stack.pop_back();
    owners.push_back(e);
    for (TStyledHTMLNode* box : {e->Before(), e->After()})
      if (TElement* b = TElement::From(box)) stack.push_back(b);
    for (int32_t i = e->Count() - 1; i >= 0; --i)
      if (TElement* c = TElement::From(e->ChildNodes(i))) stack.push_back(c);
  }
  size_t runs = 0;
  for (TElement* e : owners)
    runs += size_t(e->LineBlocks.Count());
  for (TElement* e : owners) {
    TFlow* f = e->SelfFlow.get();
    if (!f) continue;
    if (!std::isfinite(f->MinWidth) || !std::isfinite(f->MaxContentWidth)) return "!a flow width that is no number";
    size_t steps = 0;
    const THtLineBlock* last = nullptr;
    for (const THtLineBlock* b = f->FirstBlock; b; last = b, b = b->NextBlock()) {
      if (++steps > runs) return "!a flow chain that loops";
      if (b->PreviousBlock() != last) return "!a chain link one way only";
      if (!b->E || hidden(b->E)) return "!a run of an element not shown";
      if (!std::isfinite(b->LogicalWidth) || !std::isfinite(b->LogicalHeight) || !std::isfinite(b->Ascent))
        return "!a run size that is no number";
      out += std::to_string(b->Flags.Bits()) + "/" + std::to_string(b->LogicalWidth) + ";";
    }
    if (last != f->LastBlock) return "!a flow whose chain does not end at its last run";
    out += "|";
  }
  return out;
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
    for (TStyledHTMLNode* box : {e->Before(), e->After()})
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
  // Runs made by a build take the used size on the next one; from then on builds agree.
  std::string boxes;
  for (int32_t pass = 0; pass < 2; ++pass) {
    boxes = BoxBuildingPass(doc.get());
    if (!boxes.empty() && boxes[0] == '!') return boxes.substr(1);
  }
  if (BoxBuildingPass(doc.get()) != boxes) return "box builds do not settle";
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
