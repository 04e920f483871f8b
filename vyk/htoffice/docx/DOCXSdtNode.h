// Content controls and alternative-format chunks of a WordprocessingML body:
// TDOCXSDTNode (w:sdt, ECMA-376 Part 1, 17.5.2) writes its content in a div that keeps
// the control's id and tag; TDOCXAltChunkNode (w:altChunk) hands its part to the host's
// converter (DOCXAltChunk.h) and writes what it answers.
#pragma once

#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

class TOORelations;

class TDOCXSDTNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXSDTNode)

 public:
  TDOCXSDTNode() = default;
  void AsHTML(TFastString& Out) override;
  // w:sdtPr/w:id/@w:val; empty when absent.
  String SdtId() const;
  // w:sdtPr/w:tag/@w:val; empty when absent.
  String SdtTag() const;
};

class TDOCXAltChunkNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXAltChunkNode)

 public:
  TDOCXAltChunkNode() = default;
  void AsHTML(TFastString& Out) override;

 private:
  // The relationships of the part the chunk stands in: its header's or footer's, else
  // the main part's; none outside a document.
  TOORelations* PartRelations();
};

// The class of the element-class table named Name among these two; none for another.
THtNodeClass DocxSdtClass(std::string_view Name);

}  // namespace vyk
