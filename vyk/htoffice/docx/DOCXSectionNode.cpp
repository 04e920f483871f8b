#include "vyk/htoffice/docx/DOCXSectionNode.h"

#include "vyk/htoffice/docx/DOCXDocument.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXSectionNode, TDOCXNode);

void TDOCXSectionNode::Parse(THtmlParser* P) {
  TDOCXNode::Parse(P);
  if (TDOCXDocument* doc = OwnerDocument()) ++doc->FSectPrCount;
}

void TDOCXSectionNode::AsHTML(TFastString&) {}

}  // namespace vyk
