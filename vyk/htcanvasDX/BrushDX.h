// THtBrushDX: the brush of the second canvas family: the device-independent brush and
// the drawing interface's brush made for it on first use (gradients and images), kept
// until the brush is freed.
#pragma once

#include <memory>

#include "vyk/htcanvas/Brush.h"

namespace vyk {

class TDXBrush;

class THtBrushDX : public THtBrush {
  HT_BRUSH_CLASS(THtBrushDX)
 public:
  explicit THtBrushDX(uint32_t AColor);
  THtBrushDX(const TRectF& R, uint32_t StartColor, uint32_t EndColor, float AAngle, const TRectF& AFillRect);
  THtBrushDX(float AOffsetX, float AOffsetY, float ACx, float ACy, float AFX, float AFY, float ARadius,
             const THtMatrixData& AMatrix);
  ~THtBrushDX() override;

  // Made by the canvas for a gradient, radial or image brush; not rebuilt when the
  // brush changes afterwards.
  std::shared_ptr<TDXBrush> FDXBrush;
};

}  // namespace vyk
