#include "vyk/htcanvasDX/DXGeometry.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvasDX/DXTarget.h"

namespace vyk {

using platform::graphics::TAffine;
using platform::graphics::TGraphicsPath;
using platform::graphics::TPointD;
using platform::graphics::TRectD;

namespace {

// The extremes of a cubic curve along one axis: its ends and where its derivative
// vanishes inside (0, 1).
void CubicRange(double P0, double P1, double P2, double P3, double& Lo, double& Hi) {
  Lo = std::min({Lo, P0, P3});
  Hi = std::max({Hi, P0, P3});
  const double a = 3 * (-P0 + 3 * P1 - 3 * P2 + P3);
  const double b = 6 * (P0 - 2 * P1 + P2);
  const double c = 3 * (P1 - P0);
  const auto at = [&](double t) {
    if (!(t > 0 && t < 1)) return;
    const double u = 1 - t;
    const double v = u * u * u * P0 + 3 * u * u * t * P1 + 3 * u * t * t * P2 + t * t * t * P3;
    Lo = std::min(Lo, v);
    Hi = std::max(Hi, v);
  };
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) at(-c / b);
    return;
  }
  const double d = b * b - 4 * a * c;
  if (d < 0) return;
  const double r = std::sqrt(d);
  at((-b + r) / (2 * a));
  at((-b - r) / (2 * a));
}

// A scratch context for hit tests, on a recording surface that keeps no pixels.
class TScratch {
 public:
  TScratch() : FSurface(cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr)), FContext(cairo_create(FSurface)) {}
  ~TScratch() {
    cairo_destroy(FContext);
    cairo_surface_destroy(FSurface);
  }
  cairo_t* operator*() const { return FContext; }

 private:
  cairo_surface_t* FSurface;
  cairo_t* FContext;
};

}  // namespace

TDXGeometry::TDXGeometry() = default;

std::shared_ptr<TDXGeometry> TDXGeometry::RoundedRectangle(const TRectD& R, double RadiusX, double RadiusY) {
  auto g = std::make_shared<TDXGeometry>();
  const double rx = std::clamp(RadiusX, 0.0, std::fabs(R.Width) / 2), ry = std::clamp(RadiusY, 0.0, std::fabs(R.Height) / 2);
  const double l = R.X, t = R.Y, r = R.Right(), b = R.Bottom();
  // A quarter of an ellipse as one cubic curve.
  constexpr double k = 0.5522847498307936;
  g->BeginFigure({l + rx, t});
  g->AddLine({r - rx, t});
  g->AddBezier({r - rx + k * rx, t}, {r, t + ry - k * ry}, {r, t + ry});
  g->AddLine({r, b - ry});
  g->AddBezier({r, b - ry + k * ry}, {r - rx + k * rx, b}, {r - rx, b});
  g->AddLine({l + rx, b});
  g->AddBezier({l + rx - k * rx, b}, {l, b - ry + k * ry}, {l, b - ry});
  g->AddLine({l, t + ry});
  g->AddBezier({l, t + ry - k * ry}, {l + rx - k * rx, t}, {l + rx, t});
  g->EndFigure(true);
  g->Close();
  return g;
}

void TDXGeometry::SetFillMode(bool Winding) {
  if (FClosed) {
    FError = true;
    return;
  }
  FPath.SetWinding(Winding);
}

void TDXGeometry::BeginFigure(TPointD P) {
  if (FClosed || FInFigure) {
    FError = true;
    return;
  }
  FPath.StartFigure();
  FPath.AddLines(std::span(&P, 1));
  FCurrent = P;
  FInFigure = true;
}

void TDXGeometry::AddLine(TPointD P) {
  if (FClosed || !FInFigure) {
    FError = true;
    return;
  }
  const TPointD line[] = {FCurrent, P};
  FPath.AddLines(line);
  FCurrent = P;
}

void TDXGeometry::AddBezier(TPointD C1, TPointD C2, TPointD End) {
  if (FClosed || !FInFigure) {
    FError = true;
    return;
  }
  const TPointD curve[] = {FCurrent, C1, C2, End};
  FPath.AddBeziers(curve);
  FCurrent = End;
}

void TDXGeometry::AddArc(TPointD End, double RadiusX, double RadiusY, double Rotation, bool Clockwise, bool LargeArc) {
  if (FClosed || !FInFigure) {
    FError = true;
    return;
  }
  TPointFArray points;
  switch (THtPath::SvgArcToBeziers(FCurrent.X, FCurrent.Y, End.X, End.Y, RadiusX, RadiusY, Rotation, LargeArc,
                                   Clockwise, points)) {
    case sakNone: return;
    case sakLine: AddLine(End); return;
    case sakCurves: break;
  }
  for (size_t i = 0; i + 2 < points.size(); i += 3)
    AddBezier({points[i].X, points[i].Y}, {points[i + 1].X, points[i + 1].Y}, {points[i + 2].X, points[i + 2].Y});
  // The curves end on the arc's end point as written, not on its single-precision copy.
  FCurrent = End;
}

void TDXGeometry::EndFigure(bool Closed) {
  if (FClosed || !FInFigure) {
    FError = true;
    return;
  }
  if (Closed)
    FPath.CloseFigure();
  else
    FPath.StartFigure();
  FInFigure = false;
}

HRESULT TDXGeometry::Close() {
  if (FClosed) return kDXWrongState;
  FClosed = true;
  // A figure left open by the caller is an error of the sink; it is kept as drawn.
  if (FInFigure) {
    FPath.StartFigure();
    FInFigure = false;
    FError = true;
  }
  return FError ? kDXWrongState : platform::com::S_OK;
}

TRectD TDXGeometry::Bounds(const TAffine* M) const {
  double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
  for (const TGraphicsPath::TFigure& f : FPath.Figures()) {
    const auto map = [&](size_t i) { return M ? M->Map(f.Points[i]) : f.Points[i]; };
    for (size_t i = 0; i < f.Points.size(); ++i) {
      if (f.Kinds[i] == TGraphicsPath::TPointKind::Bezier && i > 0 && i + 2 < f.Points.size()) {
        const TPointD p0 = map(i - 1), p1 = map(i), p2 = map(i + 1), p3 = map(i + 2);
        CubicRange(p0.X, p1.X, p2.X, p3.X, l, r);
        CubicRange(p0.Y, p1.Y, p2.Y, p3.Y, t, b);
        i += 2;
        continue;
      }
      const TPointD p = map(i);
      l = std::min(l, p.X);
      r = std::max(r, p.X);
      t = std::min(t, p.Y);
      b = std::max(b, p.Y);
    }
  }
  if (l > r) return {};
  return {l, t, r - l, b - t};
}

void TDXGeometry::Emit(_cairo* Context) const { FPath.Emit(Context); }

bool TDXGeometry::FillContainsPoint(TPointD P, double Tolerance) const {
  const TScratch cr;
  cairo_set_tolerance(*cr, Tolerance);
  Emit(*cr);
  return cairo_in_fill(*cr, P.X, P.Y) != 0;
}

bool TDXGeometry::StrokeContainsPoint(TPointD P, double Width, double Tolerance) const {
  if (!(Width > 0)) return false;
  const TScratch cr;
  cairo_set_tolerance(*cr, Tolerance);
  cairo_set_line_width(*cr, Width);
  Emit(*cr);
  return cairo_in_stroke(*cr, P.X, P.Y) != 0;
}

}  // namespace vyk
