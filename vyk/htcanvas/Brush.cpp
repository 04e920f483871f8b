#include "vyk/htcanvas/Brush.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "vyk/htcanvas/CanvasMath.h"

namespace vyk {

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// Takes whole turns off an angle many turns away, before the callers step it into
// range by 360 at a time. Deliberately so: stepping alone would never end for a huge
// or infinite angle (an infinite one becomes NaN, which the steps leave alone).
float ReduceFarAngle(float Angle) {
  if (std::fabs(Angle) > 3600) Angle = std::fmod(Angle, 360.0f);
  return Angle;
}

int32_t Channel(uint32_t Color, int Shift) { return static_cast<int32_t>((Color >> Shift) & 0xFF); }

}  // namespace

constinit const THtBrushClassOf<THtBrush> THtBrush::ClassInfo{"THtBrush", nullptr};

THtBrush::THtBrush(uint32_t AColor) : FColor(AColor) { FMatrix.Reset(); }

THtBrush::THtBrush(const TRectF& R, uint32_t, uint32_t, float AAngle, const TRectF& AFillRect)
    : Kind(hbGradient), GradientRect(R), FillRect(AFillRect) {
  float a = ReduceFarAngle(AAngle);
  while (a < 0) a += 360;
  while (a > 360) a -= 360;
  Angle = a;
  FMatrix.Reset();
}

THtBrush::THtBrush(float AOffsetX, float AOffsetY, float ACx, float ACy, float AFX, float AFY, float ARadius,
                   const THtMatrixData& AMatrix)
    : Kind(hbRadial), OffsetX(AOffsetX), OffsetY(AOffsetY), CX(ACx), CY(ACy), FX(AFX), FY(AFY), Radius(ARadius) {
  // The base's SetMatrix only stores; a derived brush mirrors it in its own constructor.
  FMatrix = AMatrix;
}

void THtBrush::SetGradientColors(const TSingleArray& Positions, const TCardinalArray& Colors) {
  GradientPositions = Positions;
  GradientColors = Colors;
  // The caller passes equal lengths; a shorter colour list is padded so that every
  // stop has a colour.
  if (GradientColors.size() < GradientPositions.size()) GradientColors.resize(GradientPositions.size(), 0);
  if (GradientPositions.empty()) return;
  if (!HtNearlyEqual(GradientPositions.back(), 1)) {
    const size_t last = GradientPositions.size() - 1;
    GradientPositions.push_back(1);
    GradientColors.insert(GradientColors.begin() + static_cast<std::ptrdiff_t>(last + 1), GradientColors[last]);
  }
  if (!HtNearlyEqual(GradientPositions.front(), 0)) {
    GradientPositions.insert(GradientPositions.begin(), 0);
    GradientColors.insert(GradientColors.begin(), GradientColors.front());
  }
}

THtBrush* THtBrush::Clone() const {
  THtBrush* b;
  switch (Kind) {
    case hbGradient:
      b = ClassType()->CreateGradient(GradientRect, 0, 0, Angle, FillRect);
      break;
    case hbRadial:
      b = ClassType()->CreateRadialGradient(OffsetX, OffsetY, CX, CY, FX, FY, Radius, FMatrix);
      break;
    default:
      b = ClassType()->Create(GetColor());
      break;
  }
  b->Kind = Kind;
  b->OffsetX = OffsetX;
  b->OffsetY = OffsetY;
  b->CX = CX;
  b->CY = CY;
  b->FX = FX;
  b->FY = FY;
  b->Radius = Radius;
  b->SetMatrix(FMatrix);
  b->Angle = Angle;
  b->GradientRect = GradientRect;
  b->ExactGeometry = ExactGeometry;
  if (!GradientColors.empty()) b->SetGradientColors(GradientPositions, GradientColors);
  return b;
}

TRectF THtBrush::CalcGradientRect() const {
  if (ExactGeometry) return GradientRect;
  const TRectF& f = FillRect;
  const double cx = (static_cast<double>(f.Left) + f.Right) / 2;
  const double cy = (static_cast<double>(f.Top) + f.Bottom) / 2;
  const double w = static_cast<double>(f.Right) - f.Left;
  const double h = static_cast<double>(f.Bottom) - f.Top;
  const double d = std::hypot(w, h);
  double a = ReduceFarAngle(Angle) + 270.0;
  while (a >= 360) a -= 360;
  double g = std::atan2(h, w) * kRadToDeg;
  if (g < 0) g += 360;
  double delta;
  if (a <= 90)
    delta = std::fabs(a - g);
  else if (a <= 180)
    delta = std::fabs(a - (180 - g));
  else if (a <= 270)
    delta = std::fabs(a - (g + 180));
  else
    delta = std::fabs(a - (360 - g));
  const double r = d / 2 * std::fabs(std::cos(delta * kDegToRad));
  auto at = [&](double phi) {
    return TPointF{static_cast<float>(cx + r * std::cos(phi * kDegToRad)),
                   static_cast<float>(cy + r * std::sin(phi * kDegToRad))};
  };
  const TPointF start = at(a + 180), end = at(a);
  return {start.X, start.Y, end.X, end.Y};
}

uint32_t THtBrush::CalcGradientColor(float X, float Y) {
  if (GradientColors.empty()) return GetColor();
  if (GradientColors.size() == 1) return GradientColors[0];
  const size_t n = std::min(GradientColors.size(), GradientPositions.size());
  if (n == 0) return GradientColors[0];
  const TRectF& f = FillRect;
  Angle = ReduceFarAngle(Angle);
  while (Angle < 0) Angle += 360;
  float x, y;
  if (Angle <= 90) {
    x = X - f.Left;
    y = f.Bottom - Y;
  } else if (Angle <= 180) {
    x = X - f.Left;
    y = Y - f.Top;
  } else if (Angle <= 270) {
    x = f.Right - X;
    y = Y - f.Top;
  } else {
    x = f.Right - X;
    y = f.Bottom - Y;
  }
  // (x, y) runs from the corner where the gradient starts into the box, so the
  // distance along the gradient's direction is x |sin| + y |cos| of its angle.
  // Deliberately over the gradient line's own length (the box seen along the angle),
  // not the box's width: a vertical or slanted gradient in a box that is not square
  // reaches its last colour at the far corner too.
  const double turn = static_cast<double>(Angle) * kDegToRad;
  const double along = std::fabs(std::sin(turn)), across = std::fabs(std::cos(turn));
  const double distance = x * along + y * across;
  const double length = std::fabs(static_cast<double>(f.Right) - f.Left) * along +
                        std::fabs(static_cast<double>(f.Bottom) - f.Top) * across;
  const float t = !(length > 1e-6) ? 0 : static_cast<float>(std::fabs(distance) / length);
  if (t <= GradientPositions[0]) return GradientColors[0];
  size_t i = 0;
  while (i + 1 < n && !(t < GradientPositions[i + 1])) ++i;
  if (i + 1 >= n) return GradientColors[n - 1];
  const float p1 = GradientPositions[i], p2 = GradientPositions[i + 1];
  const uint32_t c1 = GradientColors[i], c2 = GradientColors[i + 1];
  if (HtNearlyEqual(p1, p2)) return c1;
  const float fraction = (t - p1) / (p2 - p1);
  uint32_t out = 0;
  for (int shift : {24, 16, 8, 0}) {
    const int32_t a = Channel(c1, shift), b = Channel(c2, shift);
    const int32_t v = static_cast<int32_t>(std::nearbyint(fraction * static_cast<float>(b - a))) + a;
    out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
  }
  return out;
}

}  // namespace vyk
