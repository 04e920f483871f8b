// Page geometry of an RTF section, and the doc-section markup written where a later
// section changes the page.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

// Raw section values in twips (a Width or Height of 0 and a margin of -1: not given),
// or computed geometry in CSS pixels (a Width of 0: no page size).
struct TRTFSecGeom {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Left = 0;
  int32_t Right = 0;
  int32_t Top = 0;
  int32_t Bottom = 0;
};

inline constexpr std::u16string_view kDocSectionOpen = u"<doc-section";
inline constexpr std::u16string_view kPageNumberContinue = u" page-number=\"continue\"";
inline constexpr std::u16string_view kPageBreakDiv = u"<div style=\"page-break-after:always\"></div>";

// S begins with "<doc-section" followed by a blank or ">".
bool IsDocSectionTag(std::u16string_view S);
// " size=\"...\"" of the geometry's page.
platform::String SectionSizeAttr(const TRTFSecGeom& G);
// " margins=\"Tpx Rpx Bpx Lpx\"".
platform::String SectionMarginsAttr(const TRTFSecGeom& G);

}  // namespace vyk
