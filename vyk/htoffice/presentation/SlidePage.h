// The sheet a presentation is printed on: one slide a page, the page the slide's size.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// Slide sizes a page is made for, in pixels (1 to 56 inches); a size outside them, such
// as the 0 x 0 of a deck without slides or a damaged document atom, keeps the landscape
// sheet of the paper in use.
inline constexpr int64_t kMinSlidePagePx = 96;
inline constexpr int64_t kMaxSlidePagePx = 5376;

// Whether slides of WidthPx x HeightPx get pages of their own size.
bool SlidePageFits(int64_t WidthPx, int64_t HeightPx);

// The @page rule for slides of WidthPx x HeightPx: that size with no margins, so that a
// slide fills its page and the next slide starts the next one.
String SlidePageCss(int64_t WidthPx, int64_t HeightPx);

// "page-break-inside: avoid; " for slides printed on the landscape sheet, which may be
// smaller than they are; none on a page of the slide's own size, where the slide cannot
// be broken anyway and keeping it whole would give a page to what it clips.
String SlideBreakInsideCss(int64_t WidthPx, int64_t HeightPx);

}  // namespace vyk
