// A small tree of styled nodes for the CSS engine's tests: a document node holding
// html > body > div, each with a style, and helpers to declare values on a style.
#pragma once

#include <memory>
#include <vector>

#include "tests/vyk/htmlcss/CSSDump.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmlpars/NodeList.h"

namespace vyk::tests {

// A styled node that keeps what container units read from it.
class TRecordingNode : public TStyledHTMLNode {
 public:
  struct Read {
    TStyledHTMLNode* Container;
    bool Horizontal;
    float Value;
  };
  std::vector<Read> Reads;
  void NoteContainerRead(TStyledHTMLNode* AContainer, bool Horizontal, float Value) override {
    Reads.push_back({AContainer, Horizontal, Value});
  }
};

class TStyleTree {
 public:
  TStyleTree() {
    Doc = std::make_unique<TStyledHTMLNode>();
    Doc->CreateStyle();
    Html = Child(Doc.get(), u"html");
    Body = Child(Html, u"body");
    Div = new TRecordingNode();
    Attach(Body, Div, u"div");
    Html->BaseStyle()->IntFontSize = 20;
    Body->BaseStyle()->IntFontSize = 18;
    Div->BaseStyle()->IntFontSize = 16;
    Div->OuterRect = TRectF{0, 0, 800, 600};
  }
  ~TStyleTree() {
    for (TCSSValue* v : FValues) delete v;
  }

  // Declares Property: Value on Node's style, caching the keyword ordinal in the first
  // token as the declaration preparation does.
  void Declare(TStyledHTMLNode* Node, std::u16string_view Property, const String& Value) {
    auto* v = new TCSSValue();
    FValues.push_back(v);
    v->Name = String(Property);
    v->Prop = FindPropRec(Property);
    v->Tokens = CSSValueTokens(Value);
    int32_t ordinal = -1;
    if (v->Prop && !v->Tokens.empty() && CSSKeywordToEnum(*v->Prop, v->Tokens[0].Name, ordinal))
      v->Tokens[0].Color = static_cast<uint32_t>(ordinal);
    TBaseElementStyle* style = Node->BaseStyle();
    style->FProps.push_back(v);
    if (v->Prop) style->PropertySet.Include(v->Prop->ID);
  }

  std::unique_ptr<TStyledHTMLNode> Doc;
  TStyledHTMLNode* Html;
  TStyledHTMLNode* Body;
  TRecordingNode* Div;

 private:
  static void Attach(TStyledHTMLNode* Parent, TStyledHTMLNode* Node, std::u16string_view Tag) {
    Node->SetTag(String(Tag));
    Node->SetParent(Parent);
    Parent->Nodes()->Add(Node);
    Node->CreateStyle();
  }
  static TStyledHTMLNode* Child(TStyledHTMLNode* Parent, std::u16string_view Tag) {
    auto* node = new TStyledHTMLNode();
    Attach(Parent, node, Tag);
    return node;
  }
  std::vector<TCSSValue*> FValues;
};

// A measure of Style decoded from the first token of Text; Tokens must outlive it.
inline TMeasure DecodedMeasure(const TCSSTokens& Tokens, TBaseElementStyle* Style, const float* Parent = nullptr) {
  TMeasure m;
  m.Init(Style);
  m.Parent = Parent;
  TCSSTokenSequence ts;
  ts.Init(&Tokens);
  m.Decode(ts);
  return m;
}

}  // namespace vyk::tests
