// TDOCXShapeNode: w:object, an embedded OLE object. It writes the object's picture (the
// embedded-objects stage supplies it); its VML shape and OLE element are not written.
#pragma once

#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

class TDOCXShapeNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXShapeNode)

 public:
  TDOCXShapeNode() = default;
  void AsHTML(TFastString& Out) override;

 private:
  // The object's picture markup; nothing until the embedded-objects stage.
  String ObjectPictureHTML() { return {}; }
};

}  // namespace vyk
