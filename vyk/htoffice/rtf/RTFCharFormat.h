// Line heights of RTF text runs, from the paragraph's \sl and \slmult values.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace vyk {

// 0 normal, 1 exact, 2 at least, 3 a multiple of single spacing.
int32_t LineRuleKind(int32_t Sl, int32_t SlMult);
// Points; Natural is the font's single line height in points.
double LineHeightPoints(int32_t Kind, int32_t Sl, double Natural);
// X rounded to two decimals (halves to even) with "pt".
platform::String PointsCss(double X);
// Limited to -400000..400000.
int32_t ClampTwips(int64_t Value);

}  // namespace vyk
