// TDOCXAlternateNode: mc:AlternateContent writes one of its renderings: the choice
// when it asks only for word-processing shapes or groups, which the reader draws, and
// the fallback (usually VML) otherwise.
#pragma once

#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

class TDOCXAlternateNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXAlternateNode)

 public:
  TDOCXAlternateNode() = default;
  void AsHTML(TFastString& Out) override;

  // The first mc:Choice / mc:Fallback child; none without one.
  TDOCXNode* Choice() const;
  TDOCXNode* Fallback() const;
  // The node that writes: the fallback when it is wanted and exists, else the choice,
  // else this node itself. The walks over stories enter the same branch.
  TDOCXNode* WrittenBranch();
};

}  // namespace vyk
