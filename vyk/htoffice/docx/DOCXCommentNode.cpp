/*
 * Keeps the document's open comment current while nodes are written: a range start stores the text
 * found in the comments part by id, and the other tag clears it.
 */
#include "vyk/htoffice/docx/DOCXCommentNode.h"

#include "platform/rtl/String.h"
#include "vyk/htoffice/docx/DOCXDocument.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXCommentNode, TDOCXNode);

void TDOCXCommentNode::AsHTML(TFastString&) {
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return;
  if (platform::SameText(Tag(), u"w:commentRangeStart"))
    doc->FCurrentComment = Text();
  else
    doc->FCurrentComment.clear();
}

String TDOCXCommentNode::Text() {
  TDOCXDocument* doc = OwnerDocument();
  if (!doc || !doc->FCommentsPart) return {};
  const String id = GetAttribute(u"w:id");
  THtXMLNode* comments = doc->FCommentsPart.get();
  for (int32_t i = 0; i < comments->Count(); ++i) {
    THtNode* comment = comments->GetNode(i);
    // The first match wins when ids repeat; without one, the start stores an empty text.
    if (!comment->Tag().empty() && comment->GetAttribute(u"w:id") == id) return comment->TextContent();
  }
  return {};
}

}  // namespace vyk
