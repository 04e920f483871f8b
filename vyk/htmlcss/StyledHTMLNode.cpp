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

void TStyledHTMLNode::StyleChanged(bool) { SetFlag(efStyleCalculated, false); }

void TStyledHTMLNode::ParseClassNames() {
  FClassHashes.clear();
  if (!FAttributes) return;
  String text = GetAttribute(u"class");
  size_t from = 0, to = text.size();
  while (from < to && text[from] <= u' ') ++from;
  while (to > from && text[to - 1] <= u' ') --to;
  text = text.substr(from, to - from);
  if (text.empty()) return;
  for (char16_t& c : text) {
    if (c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r') {
      c = u' ';
      SetFlag(efMultiClass, true);
    }
  }
  if (!HasFlag(efMultiClass)) {
    FClassHashes.push_back(MakeCSSClassRec(text));
    return;
  }
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == u' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != u' ') ++i;
    if (i > start) FClassHashes.push_back(MakeCSSClassRec(std::u16string_view(text).substr(start, i - start)));
  }
}

void TStyledHTMLNode::SetStyleClass(const String& Value) {
  THtmlNode::SetStyleClass(Value);
  SetFlag(efMultiClass, Value.find(u' ') != String::npos);
  ParseClassNames();
  StyleChanged(true);
}

}  // namespace vyk
