// The geometric drawing of THtCanvasDX: lines, arcs, ellipses, rectangles, rounded
// rectangles and paths stroked with a pen or filled with a brush, the pixel snapping
// under plain scales, the pens' stroke styles and the brushes' cached counterparts.
#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvasDX/BrushDX.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/DXGeometry.h"
#include "vyk/htcanvasDX/DXTarget.h"
#include "vyk/htcanvasDX/ImageDX.h"
#include "vyk/htcanvasDX/PathDX.h"
#include "vyk/htcanvasGDIP/PathGP.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

using platform::graphics::TAffine;
using platform::graphics::TGradientStop;
using platform::graphics::TPointD;
using platform::graphics::TRectD;

namespace {

constexpr double kDegToRad = 0.017453292519943295;

float Snap(double X) { return static_cast<float>(HtRound(X)); }

TDXCap CapOf(THtLineCap C) {
  switch (C) {
    case lcSquare: return TDXCap::Square;
    case lcRound: return TDXCap::Round;
    case lcFlat: break;
  }
  return TDXCap::Flat;
}

TDXJoin JoinOf(THtLineJoin J) {
  switch (J) {
    case ljBevel: return TDXJoin::Bevel;
    case ljRound: return TDXJoin::Round;
    case ljMiter: break;
  }
  return TDXJoin::Miter;
}

std::vector<TGradientStop> StopsOf(const THtBrush& Brush) {
  std::vector<TGradientStop> stops;
  const size_t n = std::min(Brush.GradientColors.size(), Brush.GradientPositions.size());
  for (size_t i = 0; i < n; ++i) stops.push_back({Brush.GradientPositions[i], Brush.GradientColors[i]});
  return stops;
}

}  // namespace

// --- snapping ---

float THtCanvasDX::SnapLength(float X) const {
  const float m11 = FCurrentMatrix.a11();
  switch (FCurrentMatrix.Flags) {
    case mfIdentity:
    case mfTranslation: return Snap(X);
    case mfScale:
    case mfNegativeScale: return m11 != 0 ? Snap(static_cast<double>(X) * m11) / m11 : X;
    case mfRotation: break;
  }
  return X;
}

float THtCanvasDX::SnapCoord(float X, bool Half) const {
  const THtMatrixFlag kind = FCurrentMatrix.Flags;
  const float m11 = FCurrentMatrix.a11();
  if ((kind != mfScale && kind != mfNegativeScale) || m11 == 0 || !(m11 < 9)) return X;
  if (Half) return Snap((static_cast<double>(X) - 0.5) * m11) / m11 + 0.5f / m11;
  return Snap(static_cast<double>(X) * m11) / m11;
}

float THtCanvasDX::SnapWidth(float X) const {
  if (X == 0) return 0;
  const float m11 = FCurrentMatrix.a11();
  if (m11 > 0 && FCurrentMatrix.a12() == 0) return std::max(1.0f, Snap(static_cast<double>(X) * m11)) / m11;
  return X;
}

// --- pens and brushes ---

std::shared_ptr<const TDXStrokeStyle> THtCanvasDX::GetStrokeStyle(const THtPen& Pen) const {
  if (Pen.Style() == hpsSolid && Pen.LineJoin() == ljMiter && Pen.LineCap() == lcFlat && Pen.Dashes.empty())
    return FPenStyle;
  auto style = std::make_shared<TDXStrokeStyle>();
  style->StartCap = CapOf(Pen.LineCap());
  style->LineJoin = JoinOf(Pen.LineJoin());
  style->MiterLimit = 0;
  switch (Pen.Style()) {
    case hpsDash: style->DashStyle = TDXDashStyle::Dash; break;
    case hpsDot: style->DashStyle = TDXDashStyle::Dot; break;
    case hpsDashDot: style->DashStyle = TDXDashStyle::DashDot; break;
    case hpsDashDotDot: style->DashStyle = TDXDashStyle::DashDotDot; break;
    case hpsSolid:
    case hpsClear: break;
  }
  if (style->DashStyle != TDXDashStyle::Solid) style->DashCap = style->StartCap = TDXCap::Square;
  if (!Pen.Dashes.empty()) {
    style->DashStyle = TDXDashStyle::Custom;
    style->Dashes.assign(Pen.Dashes.begin(), Pen.Dashes.end());
    style->DashCap = style->StartCap = TDXCap::Flat;
  }
  style->EndCap = style->StartCap;
  if (Pen.Width() > 0) style->DashOffset = Pen.DashOffset() / Pen.Width();
  return style;
}

TDXBrush& THtCanvasDX::SetSolidColor(uint32_t Color) {
  if (!FDXSolidBrush) {
    FDXSolidBrush = TDXBrush::Solid(Color);
    FLastSolidColor = Color;
  } else if (Color != FLastSolidColor) {
    FDXSolidBrush->SetColor(Color);
    FLastSolidColor = Color;
  }
  return *FDXSolidBrush;
}

std::shared_ptr<TDXBrush> THtCanvasDX::GetDXBrush(THtBrush* Brush) {
  if (Brush->Kind == hbSolid) {
    SetSolidColor(Brush->Color());
    return FDXSolidBrush;
  }
  auto* dx = dynamic_cast<THtBrushDX*>(Brush);
  if (dx && dx->FDXBrush) return dx->FDXBrush;
  std::shared_ptr<TDXBrush> made;
  switch (Brush->Kind) {
    case hbGradient: made = CreateLinearBrush(*Brush); break;
    case hbRadial: made = CreateRadialBrush(*Brush); break;
    case hbImage: made = CreateImageBrush(*Brush); break;
    case hbSolid: break;
  }
  if (!made) {
    // An image brush that cannot be built draws nothing.
    SetSolidColor(0);
    return FDXSolidBrush;
  }
  if (dx) dx->FDXBrush = made;
  return made;
}

std::shared_ptr<TDXBrush> THtCanvasDX::CreateLinearBrush(THtBrush& Brush) {
  const TRectF& gr = Brush.GradientRect;
  const double w = static_cast<double>(gr.Right) - gr.Left, h = static_cast<double>(gr.Bottom) - gr.Top;
  const double a = h == 0 ? 100 : w / h;
  float angle = Brush.Angle;
  if (std::fabs(angle) > 3600) angle = std::fmod(angle, 360.0f);
  while (angle < 0) angle += 360;
  while (angle > 360) angle -= 360;
  Brush.Angle = angle;
  const double t = angle;
  const auto rad = [](double Degrees) { return Degrees * kDegToRad; };
  TPointD s, e;
  if (t <= 90) {
    s = {gr.Left, gr.Bottom};
    if (t > 89 || std::tan(rad(t)) >= a)
      e = {gr.Right, gr.Bottom - w * std::cos(rad(t))};
    else
      e = {gr.Left + h * std::sin(rad(t)), gr.Top};
  } else if (t <= 180) {
    s = {gr.Left, gr.Top};
    if (t > 179 || a >= std::tan(rad(180 - t)))
      e = {gr.Left + h * std::sin(rad(180 - t)), gr.Bottom};
    else
      e = {gr.Right, gr.Top + w * std::cos(rad(180 - t))};
  } else if (t <= 270) {
    s = {gr.Right, gr.Top};
    if (t > 269 || std::tan(rad(t - 180)) >= a)
      e = {gr.Left, gr.Top + w * std::cos(rad(t - 180))};
    else
      e = {gr.Right - h * std::sin(rad(t - 180)), gr.Bottom};
  } else {
    s = {gr.Right, gr.Bottom};
    if (t > 359 || std::tan(rad(t - 270)) >= a)
      e = {gr.Right - h * std::cos(rad(t - 270)), gr.Top};
    else
      e = {gr.Left, gr.Bottom - w * std::sin(rad(t - 270))};
  }
  if (Brush.GradientColors.empty()) {
    Brush.GradientColors = {0};
    Brush.GradientPositions = {0};
  }
  return TDXBrush::Linear(s, e, StopsOf(Brush), TDXExtend::Clamp, HtAffine(Brush.Matrix()));
}

std::shared_ptr<TDXBrush> THtCanvasDX::CreateRadialBrush(THtBrush& Brush) {
  // Deliberately no brush (nothing drawn) without colours, where the interface refuses
  // to make one and the drawing would raise.
  if (Brush.GradientColors.empty()) return nullptr;
  const TAffine transform = Brush.Matrix().Flags != mfIdentity ? HtAffine(Brush.Matrix()) : TAffine{};
  return TDXBrush::Radial({Brush.CX, Brush.CY}, {static_cast<double>(Brush.FX) - Brush.CX, static_cast<double>(Brush.FY) - Brush.CY},
                          Brush.Radius, Brush.Radius, StopsOf(Brush), TDXExtend::Mirror, transform);
}

std::shared_ptr<TDXBrush> THtCanvasDX::CreateImageBrush(THtBrush& Brush) {
  auto* image = dynamic_cast<THtImageDX*>(Brush.Image);
  if (!image || !(image->Source || image->IsLoaded())) return nullptr;
  RealizeImage(*image, image->Width, image->Height);
  if (!image->D2DBitmap || image->Width <= 0) return nullptr;
  const double scale = (static_cast<double>(Brush.FillRect.Right) - Brush.FillRect.Left) / image->Width;
  const TAffine transform = TAffine::Scaling(scale, scale).Then(TAffine::Translation(Brush.FillRect.Left, Brush.FillRect.Top));
  return TDXBrush::BitmapBrush(image->D2DBitmap, TDXExtend::Wrap, TDXExtend::Wrap, TDXInterpolation::Linear, 1,
                               transform);
}

// --- drawing ---

void THtCanvasDX::DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) {
  if (!FContext || !Pen) return;
  TDXBrush& brush = SetSolidColor(Pen->Color());
  FContext->DrawLine({x1, y1}, {x2, y2}, brush, SnapWidth(Pen->Width()), *GetStrokeStyle(*Pen));
}

void THtCanvasDX::DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle, float SweepAngle) {
  if (!FContext || !Pen) return;
  THtPathDX path(false);
  path.AddArc(SnapCoord(X, true), SnapCoord(Y, true), SnapLength(w), SnapLength(h), StartAngle, SweepAngle,
              SnapWidth(Pen->Width()));
  DrawPath(Pen, &path);
}

void THtCanvasDX::DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) {
  if (!FContext || !Pen) return;
  TDXBrush& brush = SetSolidColor(Pen->Color());
  FContext->SetAntialiasMode(TDXAntialias::PerPrimitive);
  FContext->DrawEllipse({X + w / 2.0, Y + h / 2.0}, w / 2.0, h / 2.0, brush, Pen->Width(), *GetStrokeStyle(*Pen));
}

void THtCanvasDX::FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) {
  if (!FContext || !Brush) return;
  FContext->FillEllipse({X + w / 2.0, Y + h / 2.0}, w / 2.0, h / 2.0, *GetDXBrush(Brush));
}

void THtCanvasDX::DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) {
  if (!FContext || !Pen) return;
  TDXBrush& brush = SetSolidColor(Pen->Color());
  SetSmoothingMode(false);
  const double p = Pen->Width();
  FContext->DrawRectangle({X + p / 2, Y + p / 2, w - p, h - p}, brush, SnapWidth(Pen->Width()), *GetStrokeStyle(*Pen));
  SetSmoothingMode(true);
}

void THtCanvasDX::FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) {
  if (!FContext || !Brush) return;
  if (Brush->Kind == hbSolid && Brush->Color() < 0x01000000) return;
  FContext->FillRectangle({X, Y, w, h}, *GetDXBrush(Brush));
}

void THtCanvasDX::RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) {
  if (!FContext || !Pen) return;
  TDXBrush& brush = SetSolidColor(Pen->Color());
  const float p = Pen->Width();
  const TRectD r{R.Left + p / 2.0, R.Top + p / 2.0, static_cast<double>(R.Right) - R.Left - p,
                 static_cast<double>(R.Bottom) - R.Top - p};
  FContext->DrawRoundedRectangle(r, std::max(0.0f, RadiusX - p / 2), std::max(0.0f, RadiusY - p / 2), brush, p,
                                 *GetStrokeStyle(*Pen));
}

void THtCanvasDX::FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY) {
  if (!FContext || !Brush) return;
  const TRectD r{R.Left, R.Top, static_cast<double>(R.Right) - R.Left, static_cast<double>(R.Bottom) - R.Top};
  FContext->FillRoundedRectangle(r, RadiusX, RadiusY, *GetDXBrush(Brush));
}

void THtCanvasDX::DrawPath(THtPen* Pen, THtPath* Path) {
  if (!FContext || !Pen) return;
  std::unique_ptr<THtPathDX> scratch;
  const THtPathDX* path = GeometryPath(Path, scratch);
  if (!path) return;
  TDXBrush& brush = SetSolidColor(Pen->Color());
  FContext->DrawGeometry(*path->Geometry(), brush, Pen->Width(), *GetStrokeStyle(*Pen));
}

void THtCanvasDX::FillPath(THtBrush* Brush, THtPath* Path) {
  if (!FContext || !Brush) return;
  std::unique_ptr<THtPathDX> scratch;
  const THtPathDX* path = GeometryPath(Path, scratch);
  if (!path) return;
  if (Brush->Kind == hbSolid && Brush->Color() <= 0x00FFFFFF) return;
  FContext->FillGeometry(*path->Geometry(), *GetDXBrush(Brush));
}

}  // namespace vyk
