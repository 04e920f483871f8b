/*
 * Writes one branch of an alternate-content node: the first choice when its Requires is exactly
 * wps or wpg, otherwise the fallback. Without a fallback any other choice is still written, and
 * with neither branch the node's own children are.
 */
#include "vyk/htoffice/docx/DOCXAlternateNode.h"

#include "vyk/htutils/FastString.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXAlternateNode, TDOCXNode);

namespace {

TDOCXNode* FirstChildTagged(const THtNode* Node, std::u16string_view Tag) {
  for (int32_t i = 0; i < Node->Count(); ++i)
    if (THtNode* child = Node->GetNode(i); child->Tag() == Tag) return dynamic_cast<TDOCXNode*>(child);
  return nullptr;
}

}  // namespace

TDOCXNode* TDOCXAlternateNode::Choice() const { return FirstChildTagged(this, u"mc:Choice"); }

TDOCXNode* TDOCXAlternateNode::Fallback() const { return FirstChildTagged(this, u"mc:Fallback"); }

TDOCXNode* TDOCXAlternateNode::WrittenBranch() {
  TDOCXNode* choice = Choice();
  TDOCXNode* fallback = Fallback();
  // Only a choice that needs nothing but shapes or groups is drawn by this reader.
  const bool wantFallback =
      !choice || (choice->GetAttribute(u"Requires") != u"wps" && choice->GetAttribute(u"Requires") != u"wpg");
  if (wantFallback && fallback) return fallback;
  if (choice) return choice;
  return this;
}

void TDOCXAlternateNode::AsHTML(TFastString& Out) {
  TDOCXNode* branch = WrittenBranch();
  // The node itself stands for having no branch; calling AsHTML on it here would recurse without
  // end.
  if (branch == this)
    ChildrenAsHTML(Out);
  else
    branch->AsHTML(Out);
}

}  // namespace vyk
