// TPageBreakElement: the "doc-section" element, which starts a section of pages with its
// own first page, page numbering, sheet size and running headers and footers. Sections link to the
// one current before them the first time they are drawn; headers and footers a section
// lacks come from that chain.
#pragma once

#include <cstdint>

#include "vyk/htmldraw/element/Element.h"

namespace vyk {

class TPageBreakElement : public TElement {
  HT_NODE_CLASS(TPageBreakElement)

 public:
  // The section current when this one was first drawn; not owned.
  TPageBreakElement* FPrevSection = nullptr;
  // Has been the document's current section: only such a section can be on a chain of
  // previous sections.
  bool FChained = false;
  // The document's first section (set when paging starts).
  bool FIsFirstSection = false;
  bool FHasPageNumber = false;
  // Added to (page index + 1) to give the printed number while this section is current.
  int32_t FPageNumberShift = 0;
  // The section's first page index (0-based, as the document's Page).
  int32_t FirstPage = 0;
  // The counter style its page numbers print in ("page-number-style": "upper-roman",
  // "arabic-abjad" ...); empty for decimal.
  String FPageNumberStyle;
  // Odd and even bands count the section's pages from its first, whatever their numbers
  // ("band-pages" "section"); else by the printed number once the section numbers them.
  bool FBandsBySectionPage = false;

  // Paging reaches the section: it becomes current, links to the one before, starts
  // its first page and numbering, and a "size" sets the sheet of the following pages.
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override;
  // The numbering from "page-number" and "page-side", its style from "page-number-style".
  void UpdatePageNumbering();
  // The running element the section's (or an earlier section's) "header" or "footer"
  // child names by "ref" for the document's page; nil when none.
  TElement* Header();
  TElement* Footer();

 private:
  TElement* Band(std::u16string_view Tag);
  // Whether the band child Child applies to the document's page, judged with this
  // section's numbering.
  bool BandApplies(TElement* Child, int32_t First);
};

// The steps of the section chain walks on this thread: what a document of many sections
// costs there.
extern thread_local constinit int64_t HtSectionChainSteps;

}  // namespace vyk
