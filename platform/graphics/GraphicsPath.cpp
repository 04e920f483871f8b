#include "platform/graphics/GraphicsPath.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::graphics {

namespace {

constexpr double kDegToRad = M_PI / 180;

// The parametric angle of the point of the ellipse that lies at the geometric angle
// Angle (radians) from its centre, on the same turn: both angles lie in the same
// quadrant, so the nearest value to Angle is the one.
double ParametricAngle(double Angle, double Rx, double Ry) {
  if (Rx <= 0 || Ry <= 0) return Angle;
  const double t = std::atan2(std::sin(Angle) * Rx, std::cos(Angle) * Ry);
  return t + 2 * M_PI * std::nearbyint((Angle - t) / (2 * M_PI));
}

bool SamePoint(TPointD A, TPointD B) { return A.X == B.X && A.Y == B.Y; }

}  // namespace

void TGraphicsPath::Reset() {
  FFigures.clear();
  FNewFigure = true;
}

void TGraphicsPath::StartFigure() { FNewFigure = true; }

void TGraphicsPath::CloseFigure() {
  if (!FFigures.empty() && !FNewFigure) FFigures.back().Closed = true;
  FNewFigure = true;
}

TGraphicsPath::TFigure& TGraphicsPath::Open() {
  if (FNewFigure) {
    FFigures.emplace_back();
    FNewFigure = false;
  }
  return FFigures.back();
}

void TGraphicsPath::JoinAt(TPointD P) {
  TFigure& f = Open();
  if (f.Points.empty()) {
    f.Points.push_back(P);
    f.Kinds.push_back(TPointKind::Start);
  } else if (!SamePoint(f.Points.back(), P)) {
    f.Points.push_back(P);
    f.Kinds.push_back(TPointKind::Line);
  }
}

void TGraphicsPath::AddLine(TPointD From, TPointD To) {
  JoinAt(From);
  TFigure& f = FFigures.back();
  f.Points.push_back(To);
  f.Kinds.push_back(TPointKind::Line);
}

void TGraphicsPath::AddLines(std::span<const TPointD> Points) {
  if (Points.empty()) return;
  JoinAt(Points[0]);
  TFigure& f = FFigures.back();
  for (size_t i = 1; i < Points.size(); ++i) {
    f.Points.push_back(Points[i]);
    f.Kinds.push_back(TPointKind::Line);
  }
}

void TGraphicsPath::AddArc(const TRectD& Box, double StartAngle, double SweepAngle) {
  if (!std::isfinite(StartAngle) || !std::isfinite(SweepAngle)) return;
  const double rx = Box.Width / 2, ry = Box.Height / 2;
  const double cx = Box.X + rx, cy = Box.Y + ry;
  SweepAngle = std::clamp(SweepAngle, -360.0, 360.0);
  const double a0 = StartAngle * kDegToRad;
  double t0 = ParametricAngle(a0, rx, ry);
  double t1;
  if (std::fabs(SweepAngle) >= 360) {
    t1 = t0 + (SweepAngle > 0 ? 2 * M_PI : -2 * M_PI);
  } else {
    t1 = ParametricAngle(a0 + SweepAngle * kDegToRad, rx, ry);
    // The end follows the sweep's direction from the start, never more than a turn.
    while (SweepAngle > 0 && t1 < t0) t1 += 2 * M_PI;
    while (SweepAngle < 0 && t1 > t0) t1 -= 2 * M_PI;
  }
  const auto at = [&](double t) { return TPointD{cx + rx * std::cos(t), cy + ry * std::sin(t)}; };
  JoinAt(at(t0));
  TFigure& f = FFigures.back();
  const double sweep = t1 - t0;
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
  const double step = sweep / pieces;
  // Each piece of at most a quarter turn as one cubic curve.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < pieces; ++i) {
    const double a = t0 + step * i, b = a + step;
    const TPointD p0 = at(a), p3 = at(b);
    const TPointD c1{p0.X - k * rx * std::sin(a), p0.Y + k * ry * std::cos(a)};
    const TPointD c2{p3.X + k * rx * std::sin(b), p3.Y - k * ry * std::cos(b)};
    f.Points.insert(f.Points.end(), {c1, c2, p3});
    f.Kinds.insert(f.Kinds.end(), {TPointKind::Bezier, TPointKind::Bezier, TPointKind::Bezier});
  }
}

void TGraphicsPath::AddBeziers(std::span<const TPointD> Points) {
  if (Points.size() < 4) return;
  JoinAt(Points[0]);
  TFigure& f = FFigures.back();
  for (size_t i = 1; i + 2 < Points.size(); i += 3) {
    f.Points.insert(f.Points.end(), {Points[i], Points[i + 1], Points[i + 2]});
    f.Kinds.insert(f.Kinds.end(), {TPointKind::Bezier, TPointKind::Bezier, TPointKind::Bezier});
  }
}

void TGraphicsPath::AddRectangle(const TRectD& R) {
  if (!(R.Width != 0 && R.Height != 0)) return;
  StartFigure();
  const TPointD corners[] = {{R.X, R.Y}, {R.Right(), R.Y}, {R.Right(), R.Bottom()}, {R.X, R.Bottom()}};
  AddLines(corners);
  CloseFigure();
}

void TGraphicsPath::AddEllipse(const TRectD& Box) {
  if (!(Box.Width != 0 && Box.Height != 0)) return;
  StartFigure();
  AddArc(Box, 0, 360);
  CloseFigure();
}

void TGraphicsPath::AddPath(const TGraphicsPath& Other, bool Connect) {
  const std::vector<TFigure> figures = Other.FFigures;  // Other may be this path
  for (size_t i = 0; i < figures.size(); ++i) {
    const TFigure& src = figures[i];
    if (src.Points.empty()) continue;
    if (i == 0 && Connect && FigureOpen()) {
      JoinAt(src.Points[0]);
      TFigure& f = FFigures.back();
      f.Points.insert(f.Points.end(), src.Points.begin() + 1, src.Points.end());
      f.Kinds.insert(f.Kinds.end(), src.Kinds.begin() + 1, src.Kinds.end());
      f.Closed = src.Closed;
    } else {
      FFigures.push_back(src);
    }
    FNewFigure = src.Closed;
  }
  if (!figures.empty() && !Other.FigureOpen()) FNewFigure = true;
}

void TGraphicsPath::AddCairoPath(const void* CairoPath) {
  const auto* path = static_cast<const cairo_path_t*>(CairoPath);
  if (!path || path->status != CAIRO_STATUS_SUCCESS) return;
  TPointD current{};
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        StartFigure();
        current = {d[1].point.x, d[1].point.y};
        JoinAt(current);
        break;
      case CAIRO_PATH_LINE_TO:
        current = {d[1].point.x, d[1].point.y};
        JoinAt(current);
        break;
      case CAIRO_PATH_CURVE_TO: {
        const TPointD pts[] = {current, {d[1].point.x, d[1].point.y}, {d[2].point.x, d[2].point.y},
                               {d[3].point.x, d[3].point.y}};
        AddBeziers(pts);
        current = pts[3];
        break;
      }
      case CAIRO_PATH_CLOSE_PATH:
        CloseFigure();
        break;
    }
  }
}

void TGraphicsPath::Transform(const TAffine& M) {
  for (TFigure& f : FFigures)
    for (TPointD& p : f.Points) p = M.Map(p);
}

TRectD TGraphicsPath::Bounds(const TAffine* M) const {
  double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
  for (const TFigure& f : FFigures)
    for (const TPointD& p0 : f.Points) {
      const TPointD p = M ? M->Map(p0) : p0;
      l = std::min(l, p.X);
      t = std::min(t, p.Y);
      r = std::max(r, p.X);
      b = std::max(b, p.Y);
    }
  if (l > r) return {};
  return {l, t, r - l, b - t};
}

bool TGraphicsPath::Empty() const {
  for (const TFigure& f : FFigures)
    if (!f.Points.empty()) return false;
  return true;
}

TPointD TGraphicsPath::LastPoint() const {
  for (auto f = FFigures.rbegin(); f != FFigures.rend(); ++f)
    if (!f->Points.empty()) return f->Points.back();
  return {};
}

bool TGraphicsPath::Contains(TPointD P) const {
  if (Empty()) return false;
  cairo_surface_t* scratch = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
  cairo_t* cr = cairo_create(scratch);
  Emit(cr);
  const bool inside = cairo_in_fill(cr, P.X, P.Y) != 0;
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  return inside;
}

void TGraphicsPath::Emit(_cairo* Context) const {
  cairo_t* cr = Context;
  cairo_new_path(cr);
  for (const TFigure& f : FFigures) {
    if (f.Points.empty()) continue;
    cairo_move_to(cr, f.Points[0].X, f.Points[0].Y);
    for (size_t i = 1; i < f.Points.size(); ++i) {
      if (f.Kinds[i] == TPointKind::Bezier && i + 2 < f.Points.size()) {
        cairo_curve_to(cr, f.Points[i].X, f.Points[i].Y, f.Points[i + 1].X, f.Points[i + 1].Y, f.Points[i + 2].X,
                       f.Points[i + 2].Y);
        i += 2;
      } else {
        cairo_line_to(cr, f.Points[i].X, f.Points[i].Y);
      }
    }
    if (f.Closed) cairo_close_path(cr);
  }
  cairo_set_fill_rule(cr, FWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
}

}  // namespace platform::graphics
