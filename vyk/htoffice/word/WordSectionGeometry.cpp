// The first section's doc-section element: its page size, page numbering, even-page
// margins and the running boxes that serve its pages; later sections' elements come
// from the body conversion at each section change.
#include <string>

#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace vyk {

void TWordDocument::WriteSectionGeometry() {
  if (FSections.empty() || !FNode) return;
  const TWordSection& first = FSections.front();
  THtmlNode* section = AddChild(u"doc-section");
  section->SetAttr(u"size", platform::AsciiToString(std::to_string(first.PageWidthPx)) + u"px " +
                                platform::AsciiToString(std::to_string(first.PageHeightPx)) + u"px");
  WritePageNumbering(section, 0);
  WriteEvenMargins(section, 0);
  if (!FSectionSlots.empty())
    WriteSectionSlots(section, 0);
  else
    WriteHeaderFooterRefs(section, 0);
  FColumnState = 0;
  WriteColumnMarkers(-1, 0);
}

}  // namespace vyk
