// THtBrushGP: the raster canvas's brush. It keeps the device-independent brush and
// mirrors every change into the paint the canvas fills with.
#pragma once

#include <memory>

#include "platform/graphics/Paint.h"
#include "vyk/htcanvas/Brush.h"

namespace vyk {

class THtBrushGP : public THtBrush {
  HT_BRUSH_CLASS(THtBrushGP)
 public:
  explicit THtBrushGP(uint32_t AColor);
  // A linear gradient over AFillRect (at least one unit each way) at Angle - 90
  // degrees, the angle kept whatever the rectangle's proportions.
  THtBrushGP(const TRectF& R, uint32_t StartColor, uint32_t EndColor, float AAngle, const TRectF& AFillRect);
  // No paint until a radial fill makes one.
  THtBrushGP(float AOffsetX, float AOffsetY, float ACx, float ACy, float AFX, float AFY, float ARadius,
             const THtMatrixData& AMatrix);

  void SetColor(uint32_t Value) override;
  // Angle becomes 90 minus the matrix's rotation; a linear or tiled paint turns by that
  // rotation about the origin. Scale and shear stay out of the paint.
  void SetMatrix(const THtMatrixData& Value) override;
  void SetGradientColors(const TSingleArray& Positions, const TCardinalArray& Colors) override;

  // The paint; none for a radial brush before its first fill.
  std::unique_ptr<platform::graphics::TPaint> Brush;
};

// The brush's stops as paint stops.
std::vector<platform::graphics::TGradientStop> HtGradientStops(const THtBrush& Brush);

}  // namespace vyk
