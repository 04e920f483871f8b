// TDOCXShapeNode: w:object, an embedded OLE object. It writes the object's picture
// (DOCXObject.h); its VML shape and OLE element are not written.
#pragma once

#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

class TDOCXShapeNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXShapeNode)

 public:
  TDOCXShapeNode() = default;
  void AsHTML(TFastString& Out) override;
};

}  // namespace vyk
