#include "vyk/htoffice/docx/DOCXShapeNode.h"

#include "vyk/htutils/FastString.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXShapeNode, TDOCXNode);

void TDOCXShapeNode::AsHTML(TFastString& Out) { Out.Add(ObjectPictureHTML()); }

}  // namespace vyk
