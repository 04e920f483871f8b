// The element's setters of content, parent and style state. Each clears what makes the
// style engine and layout redo their work and tells the document to recalculate and
// repaint; document-order keys go stale when markup brings in new elements.
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/Flow.h"

namespace vyk {

namespace {

void MarkForLayout(THtDocument* D, bool IndexesStale) {
  if (!D) return;
  D->NeedRecalc = true;
  D->NeedRepaint = true;
  if (IndexesStale) D->FIndexesStale = true;
}

}  // namespace

void TElement::SetInnerHTML(const String& S) {
  SetFlag(efSelfStyleProcessed, false);
  TStyledHTMLNode::SetInnerHTML(S);
  if (SelfFlow) SelfFlow->Reset();
  // The document styles itself once its tree is normalised.
  if (this != Document) RecalcStyle();
  MarkForLayout(Document, true);
}

void TElement::SetInnerText(const String& S) {
  TStyledHTMLNode::SetInnerText(S);
  MarkForLayout(Document, false);
}

void TElement::SetOuterHTML(const String& S) {
  SetFlag(efSelfStyleProcessed, false);
  SelfFlow.reset();
  if (TBaseElementStyle* s = BaseStyle()) {
    s->FProps.clear();
    s->FLastProps.clear();
    s->PropertySet = TCSSproperties();
  }
  TStyledHTMLNode::SetOuterHTML(S);
  StyleChanged(true);
  MarkForLayout(Document, true);
}

void TElement::SetSelfStyle(const String& S) {
  TStyledHTMLNode::SetSelfStyle(S);
  SetFlag(efSelfStyleProcessed, false);
}

void TElement::SetPseudoClass(TCSSPseudoClass PClass, bool Add, bool Recursive) {
  if (TBaseElementStyle* s = BaseStyle()) s->ApplyPseudoClass(PClass, Add);
  if (!Recursive) return;
  // Depth first without recursion: documents can be deeper than the stack.
  std::vector<THtNode*> stack;
  for (int32_t i = Count() - 1; i >= 0; --i) stack.push_back(ChildNodes(i));
  while (!stack.empty()) {
    THtNode* n = stack.back();
    stack.pop_back();
    if (TStyledHTMLNode* e = HtAsStyledNode(n); e && e->BaseStyle()) e->BaseStyle()->ApplyPseudoClass(PClass, Add);
    for (int32_t i = n->Count() - 1; i >= 0; --i) stack.push_back(n->ChildNodes(i));
  }
}

void TElement::AssignIndexes() {
  if (!Document) return;
  THtNode* stop = Last()->NextNode();
  for (THtNode* n = this; n && n != stop; n = n->NextNode()) {
    if (TStyledHTMLNode* s = HtAsStyledNode(n)) s->Index = Document->GenIndex();
  }
}

void TElement::ScriptEvent(TObject* Func) {
  if (THtScriptAdapter* adapter = Document ? Document->GetScriptAdapter() : nullptr) adapter->RunFunction(this, Func);
}

int32_t TElement::ScriptEventParam(TObject* Func, THtNode* Param) {
  THtScriptAdapter* adapter = Document ? Document->GetScriptAdapter() : nullptr;
  if (!adapter) return 0;
  return int32_t(adapter->RunFunctionWith(this, Func, int64_t(reinterpret_cast<intptr_t>(this)),
                                          int64_t(reinterpret_cast<intptr_t>(Param))));
}

}  // namespace vyk
