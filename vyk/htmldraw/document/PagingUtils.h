// Helpers the document's paging units share.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmldraw/forward.h"

namespace vyk {

using platform::String;
class THtNode;

class THtDocument;

// Pixels of the document's canvas (its DPI and scale factor) per millimetre.
float PagingPixelsPerMM(const THtDocument* D);
// The running elements that make this page's bands, from the last listed: the first
// "footer" and the first of any other name, each only when its page rule applies.
std::vector<TElement*> ChosenRunningBands(THtDocument* D);
// While the object lives the page has no bottom: running bands are laid out and painted
// whole. A footer band sits below the text's page bottom, where a table inside it would
// find no room for a single row. With ABand, the band's container also spans the sheet
// for that time, so that the band's percentages take the sheet's width, as when the
// sheet was settled, and not the text's, and the band starts wholly drawn (MarkBandWhole).
class TWholeBandLayout {
 public:
  explicit TWholeBandLayout(THtDocument* D, TElement* ABand = nullptr);
  ~TWholeBandLayout();
  TWholeBandLayout(const TWholeBandLayout&) = delete;
  TWholeBandLayout& operator=(const TWholeBandLayout&) = delete;

 private:
  THtDocument* FDoc;
  float FSaved;
  TElement* FContainer = nullptr;
  float FSavedRight = 0;
};
// The band and everything in it marked wholly drawn before it is laid out: a table left
// with its mark cleared (before the first page, or by an earlier page) reads as cut off at
// the page foot and places its first row alone, so a tall header band measured one row.
void MarkBandWhole(TElement* ABand);
// The leading integer of S (optional sign); Default when S holds none.
int32_t PagingIntDef(std::u16string_view S, int32_t Default);

// The next (AForward) or previous element sibling of Node; text nodes are passed over.
TElement* NextElementSibling(THtNode* Node, bool AForward);
// The gaps of a "data-vyk-wrap-pin" value "left,right", each 0 to 200; 0 and 0 without a comma.
void WrapPinGaps(TElement* E, float& DL, float& DR);
// E or an element below it forces a page break, floats as a footnote, or (ATables) is a table.
bool BreaksPaging(TElement* E, bool AFirst, bool ATables);
// X rounded to hundredths as CSS pixels: "12px", "12.05px", "-3.50px".
String CssPxText(float X);

}  // namespace vyk
