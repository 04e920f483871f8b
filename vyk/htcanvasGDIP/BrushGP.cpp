#include "vyk/htcanvasGDIP/BrushGP.h"

#include <cmath>

namespace vyk {

using platform::graphics::TAffine;
using platform::graphics::TGradientStop;
using platform::graphics::TPaint;
using platform::graphics::TPaintKind;

HT_BRUSH_CLASS_IMPL(THtBrushGP, THtBrush);

std::vector<TGradientStop> HtGradientStops(const THtBrush& Brush) {
  std::vector<TGradientStop> stops;
  const size_t n = std::min(Brush.GradientColors.size(), Brush.GradientPositions.size());
  stops.reserve(n);
  for (size_t i = 0; i < n; ++i) stops.push_back({Brush.GradientPositions[i], Brush.GradientColors[i]});
  return stops;
}

THtBrushGP::THtBrushGP(uint32_t AColor) : THtBrush(AColor), Brush(std::make_unique<TPaint>(AColor)) {}

THtBrushGP::THtBrushGP(const TRectF& R, uint32_t StartColor, uint32_t EndColor, float AAngle,
                       const TRectF& AFillRect)
    : THtBrush(R, StartColor, EndColor, AAngle, AFillRect) {
  const double width = std::max(1.0, static_cast<double>(AFillRect.Right) - AFillRect.Left);
  const double height = std::max(1.0, static_cast<double>(AFillRect.Bottom) - AFillRect.Top);
  Brush = std::make_unique<TPaint>(
      TPaint::LinearInRect({AFillRect.Left, AFillRect.Top, width, height}, Angle - 90.0, StartColor, EndColor));
}

THtBrushGP::THtBrushGP(float AOffsetX, float AOffsetY, float ACx, float ACy, float AFX, float AFY, float ARadius,
                       const THtMatrixData& AMatrix)
    : THtBrush(AOffsetX, AOffsetY, ACx, ACy, AFX, AFY, ARadius, AMatrix) {}

void THtBrushGP::SetColor(uint32_t Value) {
  THtBrush::SetColor(Value);
  if (Kind == hbSolid && Brush) Brush->SetColor(Value);
}

void THtBrushGP::SetMatrix(const THtMatrixData& Value) {
  THtBrush::SetMatrix(Value);
  double a = Value.a11(), b = Value.a12();
  const double length = std::hypot(a, b);
  if (length != 0) {
    a /= length;
    b /= length;
  }
  double theta = std::atan2(b, a) * 180 / M_PI;
  if (theta < 0) theta += 360;
  Angle = static_cast<float>(90 - theta);
  if (Brush && (Brush->Kind() == TPaintKind::Linear || Brush->Kind() == TPaintKind::Texture))
    Brush->SetTransform(TAffine::Rotation(theta));
}

void THtBrushGP::SetGradientColors(const TSingleArray& Positions, const TCardinalArray& Colors) {
  THtBrush::SetGradientColors(Positions, Colors);
  if (Brush && Brush->Kind() == TPaintKind::Linear) Brush->SetStops(HtGradientStops(*this));
}

}  // namespace vyk
