/*
 * Builds, replays and measures the paths of SVG shapes. Shape outlines are written as path
 * records, and SvgReplayPath walks such records again to copy a path through a matrix, turning
 * arcs and ellipses into cubic curves, because a transformed arc no longer fits an upright box.
 * The remaining functions answer questions about geometry without drawing: tight bounds by
 * sampling curves, whether a path is flat enough to enclose no area, whether a point lies near a
 * segment, and whether a stroke would look the same as the fill.
 */
#include "vyk/htsvg/SvgPathGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htcanvas/Pen.h"

namespace vyk {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180;
// Samples per cubic curve and per arc when bounds are measured.
constexpr int32_t kBoundsSamples = 64;

// Data holds the x and y factors in pairs, then the shift. With {2, 0, 0, 3, 10, 20} the point (1,
// 1) maps to (12, 23).
TPointF MapPoint(const THtMatrixData& M, const TPointF& P) {
  return {M.Data[0] * P.X + M.Data[2] * P.Y + M.Data[4], M.Data[1] * P.X + M.Data[3] * P.Y + M.Data[5]};
}

// The first point replaces the empty box rather than extending it; otherwise the origin would be
// counted into the bounds of shapes that lie far from it.
struct TBoundsWalk {
  bool Any = false;
  TRectF R;
  void Add(const TPointF& P) {
    if (!Any) {
      R = {P.X, P.Y, P.X, P.Y};
      Any = true;
      return;
    }
    R.Left = std::min(R.Left, P.X);
    R.Top = std::min(R.Top, P.Y);
    R.Right = std::max(R.Right, P.X);
    R.Bottom = std::max(R.Bottom, P.Y);
  }
};

// At T = 0.5 the four points weigh 1/8, 3/8, 3/8 and 1/8. The sums run in double and are rounded
// once at the end.
TPointF CubicAt(const TPointF& P0, const TPointF& P1, const TPointF& P2, const TPointF& P3, double T) {
  const double u = 1 - T;
  const double a = u * u * u, b = 3 * u * u * T, c = 3 * u * T * T, d = T * T * T;
  return {static_cast<float>(a * P0.X + b * P1.X + c * P2.X + d * P3.X),
          static_cast<float>(a * P0.Y + b * P1.Y + c * P2.Y + d * P3.Y)};
}

// The centre and radii of the box that arc and ellipse records keep in their first two
// points.
void BoxEllipse(const THtPathRec& R, TPointF& Centre, float& Rx, float& Ry) {
  const TPointF& at = R.Points[0];
  const TPointF& size = R.Points[1];
  Centre = {at.X + size.X / 2, at.Y + size.Y / 2};
  Rx = size.X / 2;
  Ry = size.Y / 2;
}

}  // namespace

// Runs clockwise from the top edge, with each corner a quarter arc in a box of 2*Rx by 2*Ry;
// angles start at the right and grow downwards, so 270 is the top. The radii must not exceed half
// the sides, as RectRadii ensures, or the edge lines would run backwards.
void SvgAddRoundRectPath(THtPath& Path, const TRectF& R, float Rx, float Ry) {
  Path.MoveTo(R.Left + Rx, R.Top);
  Path.LineTo(R.Right - Rx, R.Top);
  Path.AddArc(R.Right - 2 * Rx, R.Top, 2 * Rx, 2 * Ry, 270, 90, 1);
  Path.LineTo(R.Right, R.Bottom - Ry);
  Path.AddArc(R.Right - 2 * Rx, R.Bottom - 2 * Ry, 2 * Rx, 2 * Ry, 0, 90, 1);
  Path.LineTo(R.Left + Rx, R.Bottom);
  Path.AddArc(R.Left, R.Bottom - 2 * Ry, 2 * Rx, 2 * Ry, 90, 90, 1);
  Path.LineTo(R.Left, R.Top + Ry);
  Path.AddArc(R.Left, R.Top, 2 * Rx, 2 * Ry, 180, 90, 1);
  Path.CloseFigure();
}

// The sweep stops just short of a full turn so that its start and end stay distinct points;
// closing the figure bridges the last 0.1 degree.
void SvgAddEllipsePath(THtPath& Path, const TRectF& R) {
  const float w = R.Right - R.Left, h = R.Bottom - R.Top;
  Path.MoveTo(R.Right, R.Top + h / 2);
  Path.AddArc(R.Left, R.Top, w, h, 0, 359.9f, 1);
  Path.CloseFigure();
}

// Relies on the order of the record kinds: those after prEllipse are the ones SvgReplayPath does
// not handle. An empty path counts as simple.
bool SvgPathIsSimple(const THtCustomPath& P) {
  for (int32_t i = 0; i < P.Count(); ++i)
    if (P.GetRec(i)->Kind > prEllipse) return false;
  return true;
}

// FigureOpen is both read and set: an open figure is joined to the arc by a line, otherwise the
// arc starts a new one. If no curve results, nothing is added and the flag stays as it was.
void SvgArcToPath(THtPath& Target, const THtMatrixData& M, bool& FigureOpen, const TPointF& Centre, float Rx,
                  float Ry, float StartAngle, float SweepAngle) {
  TPointFArray pts;
  THtPath::ArctoBezier(Centre.X, Centre.Y, Rx, Ry, StartAngle * kDegToRad, SweepAngle * kDegToRad, pts);
  if (pts.size() < 4) return;
  for (TPointF& p : pts) p = MapPoint(M, p);
  if (FigureOpen)
    Target.LineTo(pts[0].X, pts[0].Y);
  else
    Target.MoveTo(pts[0].X, pts[0].Y);
  // The first point is the start, already reached by the line or move above, so only the groups of
  // three after it are passed on.
  Target.AddBeziers(std::span<const TPointF>(pts).subspan(1));
  FigureOpen = true;
}

namespace {

// An arc or ellipse record's ellipse from Start through Sweep degrees.
void ReplayEllipseArc(THtPath& Target, const THtMatrixData& M, bool& FigureOpen, const THtPathRec& R, float Start,
                      float Sweep) {
  TPointF centre;
  float rx, ry;
  BoxEllipse(R, centre, rx, ry);
  SvgArcToPath(Target, M, FigureOpen, centre, rx, ry, Start, Sweep);
}

}  // namespace

// Appends to Target. The open flag follows whether a figure is under way, so that a close without
// one is dropped and an arc knows whether to join or to move.
void SvgReplayPath(THtPath& Target, const THtCustomPath& Source, const THtMatrixData& M) {
  bool open = false;
  for (int32_t i = 0; i < Source.Count(); ++i) {
    const THtPathRec& r = *Source.GetRec(i);
    switch (r.Kind) {
      case prMoveTo: {
        const TPointF p = MapPoint(M, r.Point);
        Target.MoveTo(p.X, p.Y);
        open = true;
        break;
      }
      case prLineTo: {
        const TPointF p = MapPoint(M, r.Point);
        Target.LineTo(p.X, p.Y);
        open = true;
        break;
      }
      case prCurveTo:
        if (r.Points.size() >= 3) {
          TPointFArray pts(r.Points);
          for (TPointF& p : pts) p = MapPoint(M, p);
          Target.AddBeziers(pts);
          open = true;
        }
        break;
      case prArc:
        // The third point of an arc record is no position: X holds the start angle and Y the
        // sweep, in degrees.
        if (r.Points.size() >= 3) ReplayEllipseArc(Target, M, open, r, r.Points[2].X, r.Points[2].Y);
        break;
      case prStartFigure:
        Target.StartFigure();
        open = false;
        break;
      case prCloseFigure:
        if (open) Target.CloseFigure();
        open = false;
        break;
      case prEllipse:
        if (r.Points.size() >= 2) ReplayEllipseArc(Target, M, open, r, 0, 360);
        if (open) Target.CloseFigure();
        open = false;
        break;
      default:
        break;  // callers replay simple paths only
    }
  }
}

// Src is returned unchanged for a path that is missing, has no curves or yields no points. Curves
// are sampled, so the box follows the curve itself and not its control points, which may lie far
// outside it.
TRectF SvgPathTightBounds(const THtPath* Shape, const TRectF& Src) {
  const THtCustomPath* path = Shape ? Shape->CustomPath() : nullptr;
  if (!path || !path->HasCurves()) return Src;
  TBoundsWalk walk;
  TPointF current, start;
  for (int32_t i = 0; i < path->Count(); ++i) {
    const THtPathRec& r = *path->GetRec(i);
    switch (r.Kind) {
      case prMoveTo:
        start = current = r.Point;
        walk.Add(current);
        break;
      case prLineTo:
        current = r.Point;
        walk.Add(current);
        break;
      case prCurveTo:
        for (size_t k = 0; k + 3 <= r.Points.size(); k += 3) {
          // Starts at 1 because the curve's start is the current point, which an earlier record
          // has already added.
          for (int32_t j = 1; j <= kBoundsSamples; ++j)
            walk.Add(CubicAt(current, r.Points[k], r.Points[k + 1], r.Points[k + 2],
                             static_cast<double>(j) / kBoundsSamples));
          current = r.Points[k + 2];
        }
        break;
      case prArc:
        if (r.Points.size() >= 3) {
          TPointF centre;
          float rx, ry;
          BoxEllipse(r, centre, rx, ry);
          const double startAngle = r.Points[2].X, sweep = r.Points[2].Y;
          for (int32_t k = 0; k <= kBoundsSamples; ++k) {
            current = THtPath::GetPositionForAngle(startAngle + sweep * k / kBoundsSamples, centre, rx, ry);
            walk.Add(current);
          }
        }
        break;
      case prCloseFigure:
        // Closing returns to the figure's start, from where a curve that follows must be measured.
        current = start;
        break;
      case prEllipse:
        if (r.Points.size() >= 2) {
          // An ellipse touches all four sides of its box, so two opposite corners give exact
          // bounds without sampling.
          walk.Add(r.Points[0]);
          walk.Add({r.Points[0].X + r.Points[1].X, r.Points[0].Y + r.Points[1].Y});
        }
        break;
      case prPolyline:
        for (const TPointF& p : r.Points) {
          current = p;
          walk.Add(p);
        }
        break;
      default:
        break;  // figure starts and quadratic records add nothing
    }
  }
  return walk.Any ? walk.R : Src;
}

// True when the path has at least one segment and the points of each figure lie on one line.
// Control points are enough for the test, since a curve stays within their hull. A move to (0, 0)
// with lines to (10, 0) and (5, 0) is degenerate; a further line to (10, 10) makes it false. Moves
// alone give false.
bool SvgPathIsDegenerate(const THtPath& Path) {
  const THtCustomPath* path = Path.CustomPath();
  if (!path) return false;
  bool anySegment = false;
  std::vector<TPointF> points;
  int32_t i = 0;
  const int32_t n = path->Count();
  while (i < n) {
    while (i < n && path->GetRec(i)->Kind == prStartFigure) ++i;
    if (i >= n) break;
    // Without a leading move the figure's start is unknown, so the path is not called flat.
    if (path->GetRec(i)->Kind != prMoveTo) return false;
    points.assign(1, path->GetRec(i)->Point);
    bool segment = false;
    for (++i; i < n; ++i) {
      const THtPathRec& r = *path->GetRec(i);
      if (r.Kind == prMoveTo || r.Kind == prStartFigure) break;
      switch (r.Kind) {
        case prLineTo:
          points.push_back(r.Point);
          segment = true;
          break;
        case prCurveTo:
        case prQCurveto:
        case prPolyline:
          points.insert(points.end(), r.Points.begin(), r.Points.end());
          segment = true;
          break;
        case prArc:
        case prEllipse:
          return false;
        default:
          break;  // a close adds no point
      }
    }
    if (!SvgPointsCollinear(points.data(), static_cast<int32_t>(points.size()))) return false;
    anySegment = anySegment || segment;
  }
  return anySegment;
}

// Takes the point farthest from the first, then the point farthest from that one, as a long and
// steady baseline, and measures every point against it. Fewer than three points, or all points
// equal, count as collinear; a coordinate that is not finite gives false.
bool SvgPointsCollinear(const TPointF* Points, int32_t N) {
  for (int32_t i = 0; i < N; ++i)
    if (!std::isfinite(Points[i].X) || !std::isfinite(Points[i].Y)) return false;
  if (N <= 2) return true;
  auto dist2 = [](const TPointF& P, const TPointF& Q) {
    const double dx = static_cast<double>(P.X) - Q.X, dy = static_cast<double>(P.Y) - Q.Y;
    return dx * dx + dy * dy;
  };
  int32_t a = 0;
  double best = 0;
  for (int32_t i = 1; i < N; ++i)
    if (const double d = dist2(Points[i], Points[0]); d > best) {
      best = d;
      a = i;
    }
  if (a == 0) return true;
  const TPointF& A = Points[a];
  int32_t b = a;
  best = 0;
  double magnitude = 0;
  for (int32_t i = 0; i < N; ++i) {
    if (const double d = dist2(Points[i], A); d > best) {
      best = d;
      b = i;
    }
    magnitude = std::max({magnitude, std::fabs(static_cast<double>(Points[i].X)),
                          std::fabs(static_cast<double>(Points[i].Y))});
  }
  const TPointF& B = Points[b];
  const double length = std::sqrt(best);
  // Relative to single precision at the largest coordinate, or to the spread.
  const double tolerance = std::max(magnitude * 4.7683716e-7, length * 1e-4) * length;
  const double ux = static_cast<double>(B.X) - A.X, uy = static_cast<double>(B.Y) - A.Y;
  for (int32_t i = 0; i < N; ++i) {
    const double vx = static_cast<double>(Points[i].X) - A.X, vy = static_cast<double>(Points[i].Y) - A.Y;
    if (std::fabs(ux * vy - uy * vx) > tolerance) return false;
  }
  return true;
}

// Tests the segment's box first, and for a slanted segment the distance to its line as well; the
// box keeps points beyond the ends out.
bool SvgPointNearSegment(float X1, float Y1, float X2, float Y2, float PX, float PY, float D) {
  TRectF r{std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
  // Taken before the box is widened: it tells whether the segment extends more than D both ways.
  // If not, the box alone decides.
  const bool wide = D < r.Right - r.Left && D < r.Bottom - r.Top;
  // Widening stops where a float no longer moves (huge coordinates) or D is not a number.
  if (std::isfinite(D)) {
    const float w = r.Right - r.Left, h = r.Bottom - r.Top;
    if (w < D) {
      // A level segment from (0, 0) to (10, 0) with D = 3 grows by 2 above and below.
      const float grow = std::ceil((D - w) / 2);
      r.Left -= grow;
      r.Right += grow;
    }
    if (h < D) {
      const float grow = std::ceil((D - h) / 2);
      r.Top -= grow;
      r.Bottom += grow;
    }
  }
  const bool inside = HtRectFHasPointF(r, {PX, PY});
  if (!(wide && inside)) return inside;
  const double dx = static_cast<double>(X2) - X1, dy = static_cast<double>(Y2) - Y1;
  const double length = std::sqrt(dx * dx + dy * dy);
  // From (0, 0) to (10, 10) with D = 2, the point (5, 6) is about 0.71 away and hits; (2, 8) is
  // about 4.24 away and misses.
  const double distance = std::fabs(dy * (static_cast<double>(PX) - X1) - dx * (static_cast<double>(PY) - Y1)) / length;
  return distance < D;
}

// Equal colours alone are not enough: a translucent stroke blends with the fill beneath it and
// shows as a band, so the pen must be opaque or have no width.
bool SameSolidStroke(const THtBrush* Brush, const THtPen& Pen) {
  if (!Brush || Brush->Kind != hbSolid || Brush->Color() != Pen.Color()) return false;
  return (Pen.Color() >> 24) == 0xFF || Pen.Width() <= 0;
}

}  // namespace vyk
