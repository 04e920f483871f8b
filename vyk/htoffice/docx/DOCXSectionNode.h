// TDOCXSectionNode: w:sectPr, the properties of one section. Its parse counts the
// sections read (the one-page limit stops the body after the first). It writes its
// header and footer references as running bands, then a doc-section marker with the
// page size and margins of the section that starts after it (or of itself, for the
// first section written before the body), and keeps the document's current section.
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
