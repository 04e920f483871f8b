// TDOCXSectionNode: w:sectPr, the properties of one section. Its parse counts the
// sections read (the one-page limit stops the body after the first). The section
// markup it writes (page geometry, doc-section markers, running bands) comes with
// the sections stage; until then it writes nothing, as its children hold no text.
#pragma once

#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

class TDOCXSectionNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXSectionNode)

 public:
  TDOCXSectionNode() = default;
  void Parse(THtmlParser* P) override;
  void AsHTML(TFastString& Out) override;

  // Set while the document writes the first section before the body.
  bool FFirstSection = false;
};

}  // namespace vyk
