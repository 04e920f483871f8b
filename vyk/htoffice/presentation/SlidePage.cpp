/*
 * One range test on both sides decides the page rule and the break style, so the two cannot
 * disagree: 960 x 720 gets its own page, 0 x 720 the landscape sheet with slides kept whole.
 */
#include "vyk/htoffice/presentation/SlidePage.h"

#include "vyk/htoffice/OfficeDocument.h"

namespace vyk {

bool SlidePageFits(int64_t WidthPx, int64_t HeightPx) {
  const auto fits = [](int64_t Px) { return Px >= kMinSlidePagePx && Px <= kMaxSlidePagePx; };
  return fits(WidthPx) && fits(HeightPx);
}

String SlidePageCss(int64_t WidthPx, int64_t HeightPx) {
  if (!SlidePageFits(WidthPx, HeightPx)) return u"@page {size: landscape}";
  return u"@page {size: " + PageSizeCss(float(WidthPx), float(HeightPx)) + u"; margin: 0}";
}

String SlideBreakInsideCss(int64_t WidthPx, int64_t HeightPx) {
  return SlidePageFits(WidthPx, HeightPx) ? String() : String(u"page-break-inside: avoid; ");
}

}  // namespace vyk
