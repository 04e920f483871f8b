/*
 * Turns an embedded object into HTML by passing the node and its document to ObjectPictureHTML.
 */
#include "vyk/htoffice/docx/DOCXShapeNode.h"

#include "vyk/htoffice/docx/DOCXObject.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXShapeNode, TDOCXNode);

void TDOCXShapeNode::AsHTML(TFastString& Out) { ObjectPictureHTML(OwnerDocument(), this, Out); }

}  // namespace vyk
