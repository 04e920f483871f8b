#include "vyk/htmlcss/JQueryProcessor.h"

#include <vector>

#include "vyk/htmlcss/CSSParser.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmlpars/NodeList.h"

namespace vyk {

TJQueryProcessor::TJQueryProcessor(const String& Query) {
  TCSSParser parser(Query + u"{}", true);
  if (parser.ReadRule() && parser.Section && parser.Section->Selectors.Count() > 0) {
    Section.reset(parser.Section);
    parser.Section = nullptr;
  }
}

TJQueryProcessor::~TJQueryProcessor() = default;

bool TJQueryProcessor::Matches(THtNode* Node) const {
  TStyledHTMLNode* e = HtAsStyledNode(Node);
  if (!e || !e->BaseStyle() || !Section) return false;
  for (int32_t i = 0; i < Section->Selectors.Count(); ++i)
    if (CSSTestElement(e, Section->Selectors.Items(i), 0)) return true;
  return false;
}

namespace {

// Pre-order over the descendants of Root, without recursion; Visit answers false to stop.
template <class Visit>
void WalkDescendants(THtNode* Root, Visit&& V) {
  std::vector<THtNode*> stack;
  for (int32_t i = Root->Count() - 1; i >= 0; --i) stack.push_back(Root->ChildNodes(i));
  while (!stack.empty()) {
    THtNode* n = stack.back();
    stack.pop_back();
    if (!V(n)) return;
    for (int32_t i = n->Count() - 1; i >= 0; --i) stack.push_back(n->ChildNodes(i));
  }
}

}  // namespace

void TJQueryProcessor::FindMatches(THtNode* Root, THtNodeList& Result, bool FirstOnly) const {
  if (!Root || !Section) return;
  WalkDescendants(Root, [&](THtNode* n) {
    if (!Matches(n)) return true;
    Result.Add(n);
    return !FirstOnly;
  });
}

bool TJQueryProcessor::ForEachMatch(THtNode* Root, const THtNodeProcRef& Proc) const {
  if (!Root || !Section) return true;
  bool goOn = true;
  WalkDescendants(Root, [&](THtNode* n) {
    if (Matches(n)) Proc(n, goOn);
    return goOn;
  });
  return goOn;
}

}  // namespace vyk
