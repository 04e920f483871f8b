// TDOCXCommentNode: w:commentRangeStart and w:commentRangeEnd (ECMA-376 Part 1,
// 17.13.4). A start makes its comment's text the document's open comment, which the
// runs show as a tooltip; an end closes it. Ranges do not nest: the first end closes.
#pragma once

#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

class TDOCXCommentNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXCommentNode)

 public:
  TDOCXCommentNode() = default;
  // Writes nothing.
  void AsHTML(TFastString& Out) override;
  // The text of the comment of the part's comments whose w:id is the node's; empty
  // when there is none.
  String Text();
};

}  // namespace vyk
