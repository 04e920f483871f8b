// Reading and writing values of a THtXMLNode tree by path.
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htmlpars/XPath.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

String THtXMLNode::Node(const String& Name) { return XPathValue(Name, nullptr); }

void THtXMLNode::XPathSet(const String& APath, const String& AValue) {
  TXPathProcessor processor(APath);
  if (processor.Nodes.empty()) return;
  XPathSetStep(processor, &processor.Nodes[0], AValue);
}

// Answers true when a value was set on the first match of a step without "//",
// which ends the whole operation.
bool THtXMLNode::XPathSetStep(TXPathProcessor& Processor, const TXPathNode* S, const String& AValue) {
  switch (S->Kind) {
    case xkAttr:
      SetAttr(S->Tag, AValue);
      return false;
    case xkParent:
    case xkCurrent: {
      THtXMLNode* target = S->Kind == xkParent ? XMLParent() : dynamic_cast<THtXMLNode*>(Processor.Current);
      if (!target) return false;
      if (!S->Next) {
        target->SetValue(AValue);
        return false;
      }
      return target->XPathSetStep(Processor, S->Next, AValue);
    }
    case xkTag:
    case xkAsterisk:
      break;
  }
  bool found = false;
  // Children made by deeper steps are not visited.
  const int32_t count = Count();
  for (int32_t i = 0; i < count; ++i) {
    auto* child = static_cast<THtXMLNode*>(FNodes->GetNode(i));
    if (S->All && child->XPathSetStep(Processor, S, AValue)) return true;
    const bool match = (S->Kind == xkAsterisk || child->FTag == S->Tag) &&
                       (S->Conditions.empty() || Processor.MatchConditions(child, *S));
    if (!match) continue;
    found = true;
    if (S->Next) {
      if (child->XPathSetStep(Processor, S->Next, AValue)) return true;
    } else {
      child->SetValue(AValue);
      if (!S->All) return true;
    }
  }
  if (!found && S->Conditions.empty() && S->Kind == xkTag) {
    THtXMLNode* child = Add(S->Tag);
    if (S->Next) return child->XPathSetStep(Processor, S->Next, AValue);
    child->SetValue(AValue);
  }
  return false;
}

}  // namespace vyk
