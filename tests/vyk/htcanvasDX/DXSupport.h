// Helpers of the second canvas family's tests: a canvas of any class with its text
// operations left out, so that two families compare on what both draw until this
// family draws text.
#pragma once

#include <span>

#include "vyk/htcanvas/Canvas.h"

namespace tests {

template <class TCanvas>
class TWithoutText : public TCanvas {
 public:
  void DrawString(const vyk::String&, const vyk::TRectF&, vyk::THtFont*, const vyk::THtTextStyle&, int32_t,
                  int32_t) override {}
  void DrawStringEx(const vyk::String&, const vyk::TRectF&, vyk::THtFont*, const vyk::THtTextStyle&,
                    std::span<const float>, vyk::THtBrush*, vyk::THtPen*, int32_t, int32_t) override {}
  void DrawTextShadow(const vyk::String&, const vyk::TRectF&, const vyk::THtTextStyle&, vyk::THtFont*, float, float,
                      float, uint32_t) override {}
};

}  // namespace tests
