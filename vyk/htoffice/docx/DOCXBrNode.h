// TDOCXBrNode: w:br and w:cr. A line or column break is a line break; a page break is a
// page-break div, unless the paragraph after it only ends a section whose next section
// starts on a new page anyway.
#pragma once

#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

class TDOCXBrNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXBrNode)

 public:
  TDOCXBrNode() = default;
  void AsHTML(TFastString& Out) override;

  // The break ends a body paragraph, the next paragraph holds nothing but the mark of a
  // section end, and the section after it starts on a new page.
  bool SectionBreakFollows();
};

// Nothing that shows: an empty w:t, run properties, bookmarks, proofing marks, or a
// run of such nodes.
bool DocxIsBreakNeutral(const THtNode* Node);

}  // namespace vyk
