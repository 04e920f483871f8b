// Selectors for the CSS engine's tests: reading a prelude into a section, a readable dump
// of a selector's compounds, and documents parsed by the HTML parser into styled nodes
// whose quirks mode the test sets.
#pragma once

#include <memory>
#include <string>

#include "fuzz/CSSSelectorFuzzEntry.h"
#include "tests/vyk/htmlcss/CSSDump.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmlcss/StyledHTMLNode.h"

namespace vyk::tests {

inline std::string U8(std::u16string_view s) { return platform::StringToUtf8(s); }

// The selectors of Text (a rule prelude) in a section of their own.
struct TReadSelectors {
  explicit TReadSelectors(const String& Text, bool UserAgent = false)
      : Invalid(fuzz::ReadSelectorPrelude(Text, UserAgent, Section)) {}
  int32_t Count() const { return Section.Selectors.Count(); }
  const TCSSSelector* First() const { return Count() ? Section.Selectors.Items(0) : nullptr; }

  TCSSSection Section;
  bool Invalid;
};

inline std::string DumpPseudo(TCSSPseudo P) {
  std::string out;
  for (int32_t m = 0; m < TCSSPseudoClassInfo.Count(); ++m)
    if (P & (TCSSPseudo(1) << m)) out += (out.empty() ? "" : ",") + U8(TCSSPseudoClassInfo.MemberName(m).substr(2));
  return out;
}

// One line per compound, rightmost first: combinator to the next, type, id, classes
// (lower case/as written), conditions, pseudo-classes with An+B, negations.
inline std::string DumpSelector(const TCSSSelector* S, int Depth = 0) {
  std::string out;
  for (const TCSSSelector* c = S; c; c = c->Next.get()) {
    out.append(static_cast<size_t>(Depth) * 2, ' ');
    out += "[" + std::to_string(c->Combinator) + "]";
    if (!c->Tag.empty()) out += " tag=" + U8(c->Tag);
    if (!c->Id.empty()) out += " id=" + U8(c->Id);
    for (const TCSSSelectorClass& k : c->Classes) out += " ." + U8(k.s) + "/" + U8(k.o);
    if (!c->Classes.empty()) out += " classes=" + std::to_string(c->ClassCount);
    for (const TCSSCondition& k : c->Conditions) {
      out += " {" + CSSDumpText(k.Name) + " op" + std::to_string(k.Op) + " \"" + CSSDumpText(k.Value) + "\"";
      if (k.IgnoreCase) out += " i";
      if (k.HtmlCase) out += " html";
      if (k.Invalid) out += " invalid";
      out += "}";
    }
    if (c->Pseudo) out += " :" + DumpPseudo(c->Pseudo) + "/" + std::to_string(c->PseudoCount);
    if (c->HasPseudo(pcNthChild) || c->HasPseudo(pcNthOfType))
      out += " an+b=" + std::to_string(c->NthA) + "," + std::to_string(c->NthB);
    out += "\n";
    for (const auto& n : c->Negations) out += DumpSelector(n.get(), Depth + 1);
  }
  return out;
}

// A styled node whose document is in quirks mode when the root says so.
class TFixtureNode : public TStyledHTMLNode {
  HT_NODE_CLASS(TFixtureNode)

 public:
  bool Quirks = false;
  bool ClassNamesIgnoreCase() override {
    THtNode* root = Root();
    return root->ClassType() == &TFixtureNode::ClassInfo && static_cast<TFixtureNode*>(root)->Quirks;
  }
};

// A document parsed by the HTML parser into TFixtureNodes, with class lists.
class TStyledDocument {
 public:
  explicit TStyledDocument(const String& Html, bool Quirks = false) {
    Root.Quirks = Quirks;
    Root.Parse(Html, false);
    fuzz::ParseTreeClasses(&Root);
  }

  // The element whose id attribute is Id; fails the test when there is none.
  TStyledHTMLNode* ById(std::u16string_view Id) {
    for (THtNode* n = &Root; n; n = n->NextNode())
      if (n->Attributes() && n->GetAttribute(u"id") == Id) return HtAsStyledNode(n);
    ADD_FAILURE() << "no element with id " << U8(Id);
    return nullptr;
  }
  // Gives the element a style with these dynamic and structural pseudo-classes.
  void SetState(std::u16string_view Id, TCSSPseudo State) {
    TStyledHTMLNode* n = ById(Id);
    if (!n->BaseStyle()) n->CreateStyle();
    n->BaseStyle()->CurrentPC = State;
  }
  // Whether the first selector of Text matches the element, styling the pseudo-elements
  // in Pseudo.
  bool Matches(const String& Text, std::u16string_view Id, TCSSPseudo Pseudo = 0) {
    TReadSelectors read(Text);
    TStyledHTMLNode* n = ById(Id);
    return read.First() && n && CSSTestElement(n, read.First(), Pseudo);
  }

  TFixtureNode Root;
};

}  // namespace vyk::tests
