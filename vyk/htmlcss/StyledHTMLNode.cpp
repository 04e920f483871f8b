#include "vyk/htmlcss/StyledHTMLNode.h"

#include "vyk/htmlcss/BaseElementStyle.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TStyledHTMLNode, THtmlNode);

TStyledHTMLNode* HtAsStyledNode(THtNode* Node) {
  return Node && Node->ClassType()->InheritsFrom(&TStyledHTMLNode::ClassInfo) ? static_cast<TStyledHTMLNode*>(Node)
                                                                               : nullptr;
}

TStyledHTMLNode::TStyledHTMLNode() = default;

TStyledHTMLNode::~TStyledHTMLNode() = default;

TStyledHTMLNode* TStyledHTMLNode::StyledParent() const { return HtAsStyledNode(FParent); }

const TRectF* TStyledHTMLNode::ViewportRect() { return &OuterRect; }

void TStyledHTMLNode::CreateStyle() {
  FStyle = std::make_unique<TBaseElementStyle>();
  FStyle->FElement = this;
}

TStyledHTMLNode* TStyledHTMLNode::HtmlRoot() {
  TStyledHTMLNode* top = this;
  for (TStyledHTMLNode* n = StyledParent(); n; n = n->StyledParent()) {
    if (n->Tag() == u"html") return n;
    top = n;
  }
  return top;
}

float TStyledHTMLNode::ScaleFactor() { return 1; }

void TStyledHTMLNode::NoteContainerRead(TStyledHTMLNode*, bool, float) {}

}  // namespace vyk
