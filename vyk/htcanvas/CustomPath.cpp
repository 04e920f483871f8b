#include "vyk/htcanvas/CustomPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/SVGWriter.h"

namespace vyk {

HT_PATH_CLASS_IMPL(THtCustomPath, THtPath);

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// A flattened arc is cut into at most this many chords, whatever its size and the
// tolerance asked for.
constexpr int kMaxFlattenArcSteps = 4096;

bool HasPoint(THtPathRecKind Kind) { return Kind == prMoveTo || Kind == prLineTo; }

TPointF Box(const THtPathRec& R) { return R.Points.size() > 0 ? R.Points[0] : TPointF{}; }
TPointF BoxSize(const THtPathRec& R) { return R.Points.size() > 1 ? R.Points[1] : TPointF{}; }
TPointF ArcAngles(const THtPathRec& R) { return R.Points.size() > 2 ? R.Points[2] : TPointF{}; }

// Where the figure stands after the record, as path text draws it; the current point
// of a figure that was closed or not yet started is none.
struct TPenPosition {
  bool Valid = false;
  TPointF Point;

  void After(const THtPathRec& R) {
    switch (R.Kind) {
      case prMoveTo:
      case prLineTo:
        Valid = true;
        Point = R.Point;
        break;
      case prCurveTo:
      case prQCurveto:
      case prPolyline:
        if (!R.Points.empty()) {
          Valid = true;
          Point = R.Points.back();
        }
        break;
      case prArc:
        Valid = true;
        Point = HtArcGeometry(R).EndPoint;
        break;
      case prStartFigure:
      case prCloseFigure:
        Valid = false;
        break;
      case prEllipse:
        break;
    }
  }
};

}  // namespace

THtArcGeometry HtArcGeometry(const THtPathRec& Arc) {
  THtArcGeometry g;
  const TPointF box = Box(Arc), size = BoxSize(Arc), angles = ArcAngles(Arc);
  g.RadiusX = size.X / 2;
  g.RadiusY = size.Y / 2;
  g.Center = {box.X + g.RadiusX, box.Y + g.RadiusY};
  const double toRad = kPi / 180;
  const double t1 = THtPath::XCircle(static_cast<float>(angles.X * toRad), g.RadiusX, g.RadiusY);
  const double t2 = THtPath::XCircle(static_cast<float>((angles.X + angles.Y) * toRad), g.RadiusX, g.RadiusY);
  auto at = [&](double t) {
    return TPointF{static_cast<float>(g.Center.X + g.RadiusX * std::cos(t)),
                   static_cast<float>(g.Center.Y + g.RadiusY * std::sin(t))};
  };
  g.StartPoint = at(t1);
  g.EndPoint = at(t2);
  g.StartAngle = t1;
  const float sweep = angles.Y;
  if (std::fabs(sweep) >= 359.99f) {
    g.SweepAngle = sweep >= 0 ? kTwoPi : -kTwoPi;
  } else {
    double d = t2 - t1;
    // The parametric sweep turns the way the geometric one does; a difference of
    // rounding size against it is no sweep at all, not a full turn.
    if (sweep > 0 && d < 0) d = d < -1e-4 ? d + kTwoPi : 0;
    if (sweep < 0 && d > 0) d = d > 1e-4 ? d - kTwoPi : 0;
    if (sweep == 0) d = 0;
    g.SweepAngle = d;
  }
  return g;
}

THtCustomPath::THtCustomPath(bool AForClip) : THtPath(AForClip) { FCustomPath = this; }

THtPathRec& THtCustomPath::Append(THtPathRecKind Kind) {
  THtPathRec& r = *Add();
  r.Kind = Kind;
  return r;
}

THtPathRec* THtCustomPath::Add() {
  FRecs.emplace_back();
  return &FRecs.back();
}

bool THtCustomPath::SamePoint(const TPointF& A, const TPointF& B) const {
  return std::fabs(A.X - B.X) <= Tolerance && std::fabs(A.Y - B.Y) <= Tolerance;
}

// Deliberately with the clip use and the fill mode: a copy fills and clips as the
// path itself does.
THtPath* THtCustomPath::Clone() const {
  THtPath* copy = ClassType()->Create(FForClip);
  static_cast<THtCustomPath*>(copy)->Assign(*this);
  CopyUseAndFillMode(*copy);
  return copy;
}

void THtCustomPath::StartFigure() { Append(prStartFigure); }

void THtCustomPath::CloseFigure() { Append(prCloseFigure); }

void THtCustomPath::AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle, float) {
  Append(prArc).Points = {{X, Y}, {w, h}, {StartAngle, SweepAngle}};
}

void THtCustomPath::AddEllipse(float X, float Y, float w, float h) { Append(prEllipse).Points = {{X, Y}, {w, h}}; }

void THtCustomPath::AddRectangle(float X, float Y, float w, float h) {
  Append(prMoveTo).Point = {X, Y};
  Append(prLineTo).Point = {X + w, Y};
  Append(prLineTo).Point = {X + w, Y + h};
  Append(prLineTo).Point = {X, Y + h};
  Append(prCloseFigure);
}

void THtCustomPath::AddBeziers(std::span<const TPointF> APoints) {
  if (APoints.size() < 3) return;
  TPointF start = LastPoint();
  for (size_t i = 0; i + 3 <= APoints.size(); i += 3) {
    const TPointF& p1 = APoints[i];
    const TPointF& p2 = APoints[i + 1];
    const TPointF& p3 = APoints[i + 2];
    if (SamePoint(p1, start) && SamePoint(p2, start) && SamePoint(p3, start))
      LineTo(p3.X, p3.Y);
    else
      Append(prCurveTo).Points = {p1, p2, p3};
    start = p3;
  }
}

void THtCustomPath::AddPath(THtPath* APath) {
  auto* source = dynamic_cast<THtCustomPath*>(APath);
  if (!source) throw EInvalidCast();
  // A copy first: the path may be added to itself.
  const std::vector<THtPathRec> recs = source->FRecs;
  FRecs.insert(FRecs.end(), recs.begin(), recs.end());
}

void THtCustomPath::MoveTo(float CX, float CY) {
  if (!FRecs.empty() && FRecs.back().Kind == prMoveTo) {
    FRecs.back().Point = {CX, CY};
    return;
  }
  if (!FRecs.empty() && FRecs.back().Kind != prCloseFigure) {
    const TPointF end = FRecs.back().Kind == prLineTo ? FRecs.back().Point : LastPoint();
    if (HtNearlyEqual(CX, end.X) && HtNearlyEqual(CY, end.Y)) return;
  }
  Append(prMoveTo).Point = {CX, CY};
}

void THtCustomPath::KeepMoveTo(float CX, float CY) {
  if (!FRecs.empty() && FRecs.back().Kind == prMoveTo) return;
  Append(prMoveTo).Point = {CX, CY};
}

void THtCustomPath::LineTo(float X, float Y) {
  const size_t n = FRecs.size();
  if (n >= 2 && FRecs[n - 1].Kind == prLineTo && HasPoint(FRecs[n - 2].Kind)) {
    const TPointF a = FRecs[n - 2].Point;
    TPointF& b = FRecs[n - 1].Point;
    if (SamePoint(TPointF{X, Y}, b)) return;
    auto same = [&](float u, float v) { return std::fabs(u - v) <= Tolerance; };
    if (same(X, b.X) && same(X, a.X) && (b.Y - a.Y) * (Y - b.Y) >= 0) {
      b.Y = Y;
      return;
    }
    if (same(Y, b.Y) && same(Y, a.Y) && (b.X - a.X) * (X - b.X) >= 0) {
      b.X = X;
      return;
    }
  }
  const bool afterClose = n > 0 && FRecs[n - 1].Kind == prCloseFigure;
  Append(afterClose ? prMoveTo : prLineTo).Point = {X, Y};
}

TPointF THtCustomPath::LastPoint() const {
  auto it = FRecs.rbegin();
  while (it != FRecs.rend() && (it->Kind == prStartFigure || it->Kind == prCloseFigure)) ++it;
  if (it == FRecs.rend()) return {};
  switch (it->Kind) {
    case prMoveTo:
    case prLineTo:
      return it->Point;
    case prCurveTo:
    case prPolyline:
      return it->Points.empty() ? TPointF{} : it->Points.back();
    case prArc:
      // Deliberately the end that path text draws: the record's angles are geometric.
      return HtArcGeometry(*it).EndPoint;
    default:
      return {};
  }
}

void THtCustomPath::GetBounds(TRectF& R, const THtMatrixData* M) {
  if (FRecs.empty()) {
    R = {};
    return;
  }
  constexpr float kStart = 2147483648.0f;
  R = {kStart, kStart, -kStart, -kStart};
  auto take = [&](const TPointF& p) {
    R.Left = std::min(R.Left, p.X);
    R.Top = std::min(R.Top, p.Y);
    R.Right = std::max(R.Right, p.X);
    R.Bottom = std::max(R.Bottom, p.Y);
  };
  for (const THtPathRec& r : FRecs) {
    switch (r.Kind) {
      case prMoveTo:
      case prLineTo:
        take(r.Point);
        break;
      case prArc:
      case prEllipse: {
        const TPointF box = Box(r), size = BoxSize(r);
        take(box);
        take({box.X + size.X, box.Y + size.Y});
        break;
      }
      case prCurveTo:
      case prQCurveto:
      case prPolyline:
        for (const TPointF& p : r.Points) take(p);
        break;
      default:
        break;
    }
  }
  if (R.Left == kStart) R.Left = 0;
  if (R.Top == kStart) R.Top = 0;
  if (R.Right == -kStart) R.Right = 0;
  if (R.Bottom == -kStart) R.Bottom = 0;
  if (M) R = M->TransformRect(R);
}

void THtCustomPath::Transform(const THtMatrixData& M) {
  const bool translation = M.Flags == mfIdentity || M.Flags == mfTranslation;
  std::vector<THtPathRec> out;
  out.reserve(FRecs.size());
  TPenPosition pen;
  auto add = [&](THtPathRecKind Kind) -> THtPathRec& {
    out.emplace_back();
    out.back().Kind = Kind;
    return out.back();
  };
  for (const THtPathRec& r : FRecs) {
    switch (r.Kind) {
      case prMoveTo:
      case prLineTo:
        add(r.Kind).Point = M.TransformPoint(r.Point);
        break;
      case prCurveTo:
      case prQCurveto:
      case prPolyline: {
        THtPathRec& t = add(r.Kind);
        for (const TPointF& p : r.Points) t.Points.push_back(M.TransformPoint(p));
        break;
      }
      case prArc: {
        const THtArcGeometry g = HtArcGeometry(r);
        // Path text draws a line to an arc's start (or moves there); curves start where
        // the record before ends, so that part becomes a record of its own.
        if (!pen.Valid)
          add(prMoveTo).Point = M.TransformPoint(g.StartPoint);
        else if (std::fabs(g.StartPoint.X - pen.Point.X) > 0.01f || std::fabs(g.StartPoint.Y - pen.Point.Y) > 0.01f)
          add(prLineTo).Point = M.TransformPoint(g.StartPoint);
        TPointFArray pts;
        ArctoBezier(g.Center.X, g.Center.Y, g.RadiusX, g.RadiusY, g.StartAngle, g.SweepAngle, pts);
        if (pts.size() > 1) {
          THtPathRec& t = add(prCurveTo);
          for (size_t i = 1; i < pts.size(); ++i) t.Points.push_back(M.TransformPoint(pts[i]));
        }
        break;
      }
      case prEllipse: {
        const TPointF box = Box(r), size = BoxSize(r);
        if (translation) {
          add(prEllipse).Points = {M.TransformPoint(box), size};
          break;
        }
        // Under scaling, rotation or shear an ellipse record cannot follow; its outline
        // as curves can.
        TPointFArray pts;
        ArctoBezier(box.X + size.X / 2, box.Y + size.Y / 2, size.X / 2, size.Y / 2, 0, kTwoPi, pts);
        add(prMoveTo).Point = M.TransformPoint(pts[0]);
        THtPathRec& t = add(prCurveTo);
        for (size_t i = 1; i < pts.size(); ++i) t.Points.push_back(M.TransformPoint(pts[i]));
        add(prCloseFigure);
        break;
      }
      case prStartFigure:
      case prCloseFigure:
        add(r.Kind);
        break;
    }
    pen.After(r);
  }
  FRecs = std::move(out);
}

bool THtCustomPath::IsRect() const {
  if (FRecs.size() > 7) return false;
  // The corners in drawing order: the first point, then each line's end.
  TPointF corners[6];
  int count = 0;
  for (size_t i = 0; i < FRecs.size(); ++i) {
    const THtPathRec& r = FRecs[i];
    switch (r.Kind) {
      case prMoveTo:
        if (i > 0) return false;
        [[fallthrough]];
      case prLineTo:
        if (count == 6) return false;
        corners[count++] = r.Point;
        break;
      case prStartFigure:
      case prCloseFigure:
      case prPolyline:
        // Without a first point the outline's start is unknown.
        if (i == 0) return false;
        break;
      default:
        return false;
    }
  }
  const int lines = count - 1;
  if (lines != 3 && lines != 4) return false;
  if (count == 5) {
    if (!HtNearlyEqual(corners[4].X, corners[0].X) || !HtNearlyEqual(corners[4].Y, corners[0].Y)) return false;
    count = 4;
  }
  if (count != 4) return false;
  // Deliberately the whole outline is checked, the closing side included: four sides
  // turning between horizontal and vertical, so a staircase or an L-shaped figure of
  // three or four straight lines is not taken for its bounding rectangle.
  bool horizontal[4];
  for (int k = 0; k < 4; ++k) {
    const TPointF& a = corners[k];
    const TPointF& b = corners[(k + 1) % 4];
    const bool h = HtNearlyEqual(a.Y, b.Y), v = HtNearlyEqual(a.X, b.X);
    if (h == v) return false;
    horizontal[k] = h;
  }
  return horizontal[0] != horizontal[1] && horizontal[1] != horizontal[2] && horizontal[2] != horizontal[3];
}

bool THtCustomPath::HasCurves() const {
  return std::any_of(FRecs.begin(), FRecs.end(), [](const THtPathRec& r) {
    return r.Kind == prCurveTo || r.Kind == prArc || r.Kind == prEllipse || r.Kind == prQCurveto;
  });
}

bool THtCustomPath::HasLossyRecords() const {
  return std::any_of(FRecs.begin(), FRecs.end(), [](const THtPathRec& r) {
    if (r.Kind == prEllipse) return true;
    if (r.Kind != prArc) return false;
    const TPointF size = BoxSize(r);
    return size.X < 0.0001f || size.Y < 0.0001f;
  });
}

void THtCustomPath::Translate(float dx, float dy) {
  for (THtPathRec& r : FRecs) {
    switch (r.Kind) {
      case prMoveTo:
      case prLineTo:
        r.Point.X += dx;
        r.Point.Y += dy;
        break;
      case prCurveTo:
      case prQCurveto:
      case prPolyline:
        for (TPointF& p : r.Points) {
          p.X += dx;
          p.Y += dy;
        }
        break;
      case prArc:
      case prEllipse:
        if (!r.Points.empty()) {
          r.Points[0].X += dx;
          r.Points[0].Y += dy;
        }
        break;
      default:
        break;
    }
  }
}

bool THtCustomPath::ContainsPoint(float x, float y) {
  if (FRecs.size() < 2) return false;
  int crossings = 0;
  TPointF start, previous;
  // Deliberately half-open in y: an edge counts when exactly one of its ends lies
  // below the point, so a vertex at the point's height is crossed once, not twice.
  auto edge = [&](const TPointF& P, const TPointF& Q) {
    if ((P.Y > y) != (Q.Y > y) && (x >= P.X || x >= Q.X) && x >= P.X + (y - P.Y) * (Q.X - P.X) / (Q.Y - P.Y))
      ++crossings;
    previous = Q;
  };
  for (const THtPathRec& r : FRecs) {
    switch (r.Kind) {
      case prMoveTo:
        // A figure left open is filled as if closed.
        edge(previous, start);
        if (crossings % 2 == 1) return true;
        crossings = 0;
        start = previous = r.Point;
        break;
      case prLineTo:
        edge(previous, r.Point);
        break;
      case prCurveTo:
        for (const TPointF& p : r.Points) edge(previous, p);
        break;
      case prCloseFigure:
        edge(previous, start);
        if (crossings % 2 == 1) return true;
        break;
      default:
        break;
    }
  }
  edge(previous, start);
  return crossings % 2 == 1;
}

void THtCustomPath::Flatten(float Tolerance, THtCustomPath& Res) const {
  Res.FRecs.clear();
  auto lastOutput = [&]() -> TPointF* {
    if (Res.FRecs.empty() || !HasPoint(Res.FRecs.back().Kind)) return nullptr;
    return &Res.FRecs.back().Point;
  };
  TPointF end;  // where the source stands after the record before
  for (size_t i = 0; i < FRecs.size(); ++i) {
    const THtPathRec& r = FRecs[i];
    switch (r.Kind) {
      case prMoveTo:
        Res.Append(prMoveTo).Point = r.Point;
        end = r.Point;
        break;
      case prCloseFigure:
        Res.Append(prCloseFigure);
        break;
      case prLineTo: {
        TPointF* last = lastOutput();
        const float dx = last ? r.Point.X - last->X : 0, dy = last ? r.Point.Y - last->Y : 0;
        if (i > 0 && last && dx * dx + dy * dy < Tolerance * Tolerance / 16)
          *last = r.Point;
        else
          Res.Append(prLineTo).Point = r.Point;
        end = r.Point;
        break;
      }
      case prCurveTo:
        for (size_t k = 0; k + 3 <= r.Points.size(); k += 3) {
          const TPointF p0 = end, p1 = r.Points[k], p2 = r.Points[k + 1], p3 = r.Points[k + 2];
          const double cx = 3.0 * (p1.X - p0.X), cy = 3.0 * (p1.Y - p0.Y);
          const double bx = 3.0 * (p2.X - p1.X) - cx, by = 3.0 * (p2.Y - p1.Y) - cy;
          const double ax = p3.X - p0.X - cx - bx, ay = p3.Y - p0.Y - cy - by;
          const double length = std::hypot(p3.X - p0.X, p3.Y - p0.Y);
          const double steps = std::nearbyint(length * 0.2 / std::max(0.001f, Tolerance));
          const int n = static_cast<int>(std::clamp(std::isnan(steps) ? 6.0 : steps, 6.0, 12.0));
          for (int j = 1; j <= n; ++j) {
            const double t = static_cast<double>(j) / n;
            const TPointF p{static_cast<float>(((ax * t + bx) * t + cx) * t + p0.X),
                            static_cast<float>(((ay * t + by) * t + cy) * t + p0.Y)};
            const TPointF* last = lastOutput();
            if (!last || !HtNearlyEqual(p.X, last->X) || !HtNearlyEqual(p.Y, last->Y))
              Res.Append(prLineTo).Point = p;
          }
          end = p3;
        }
        break;
      case prArc: {
        const THtArcGeometry g = HtArcGeometry(r);
        const TPointF size = BoxSize(r);
        const double sweep = g.SweepAngle * 180 / kPi;
        double step = 360.0 / (std::max(size.X, size.Y) * static_cast<double>(Tolerance));
        if (!(step > 0) || step > 10) step = 10;
        // Deliberately the angle runs the way the sweep turns: a negative sweep is an
        // arc drawn the other way round, not a chord.
        step = std::max(step, std::fabs(sweep) / kMaxFlattenArcSteps);
        const double startDeg = g.StartAngle * 180 / kPi;
        const double endDeg = startDeg + sweep;
        const double direction = sweep < 0 ? -1 : 1;
        auto point = [&](double deg) { return GetPositionForAngle(deg, g.Center, g.RadiusX, g.RadiusY); };
        const TPointF first = point(startDeg);
        if (i == 0)
          Res.MoveTo(first.X, first.Y);
        else
          Res.LineTo(first.X, first.Y);
        if (std::isfinite(sweep)) {
          double a = startDeg;
          while ((endDeg - a) * direction > 0) {
            a = direction > 0 ? std::min(a + step, endDeg) : std::max(a - step, endDeg);
            const TPointF p = point(a);
            Res.LineTo(p.X, p.Y);
          }
        }
        end = g.EndPoint;
        break;
      }
      case prQCurveto:
      case prPolyline:
        if (!r.Points.empty()) end = r.Points.back();
        break;
      default:
        break;
    }
  }
}

void THtCustomPath::DrawPath(THtCanvas* Canvas, THtPen* Pen) const {
  TPointF position;
  for (const THtPathRec& r : FRecs) {
    switch (r.Kind) {
      case prMoveTo:
        position = r.Point;
        break;
      case prLineTo:
        Canvas->DrawLine(Pen, position.X, position.Y, r.Point.X, r.Point.Y);
        position = r.Point;
        break;
      case prArc: {
        const TPointF box = Box(r), size = BoxSize(r), angles = ArcAngles(r);
        Canvas->DrawArc(Pen, box.X, box.Y, size.X, size.Y, angles.X, angles.Y);
        position = HtArcGeometry(r).EndPoint;
        break;
      }
      case prEllipse: {
        const TPointF box = Box(r), size = BoxSize(r);
        Canvas->DrawEllipse(Pen, box.X, box.Y, size.X, size.Y);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace vyk

// --- path text ---

namespace vyk {

namespace {

// Path text writes curve coordinates with at most three decimals, the others with four.
constexpr double kCurveScale = 1000;
constexpr double kScale = 10000;

void AddCurveNumber(THtSVGWriter& W, double Value) { W.Add(Value, 3, false); }

// V as the text has it, Scale being 10 to the power of its decimals.
double Written(double V, double Scale) { return std::nearbyint(V * Scale) / Scale; }

// Where a reader of the text stands: its current point, which it keeps in double
// precision after lines and as the single of a curve's end after curves (Parse).
struct TReaderPoint {
  double X = 0, Y = 0;
  void Set(double AX, double AY) {
    X = AX;
    Y = AY;
  }
  void SetSingle(double AX, double AY) { Set(static_cast<float>(AX), static_cast<float>(AY)); }
};

// The delta from the reader's From to Target, in Scale's decimals. A reader adds it to
// From and keeps the sum as a single; the delta is chosen among its neighbours so that
// this single gives the same delta again, and text read and written again stays the
// same.
double StableDelta(double From, float Target, double Scale) {
  const double want = std::nearbyint((static_cast<double>(Target) - From) * Scale);
  for (double step : {0.0, 1.0, -1.0, 2.0, -2.0}) {
    const double units = want + step;
    const auto landed = static_cast<float>(From + units / Scale);
    if (std::nearbyint((static_cast<double>(landed) - From) * Scale) == units) return units / Scale;
  }
  return want / Scale;
}

}  // namespace

String THtCustomPath::AsString() const {
  if (FRecs.empty()) return String();
  THtSVGWriter w(4096);
  TPenPosition pen;
  TPointF figureStart;
  bool hasFigureStart = false;
  // Whether the figure so far lies on one straight line; a straight figure that
  // returns to its start is not closed, so that it is not filled as an area.
  bool straight = false;
  bool hasDirection = false;
  TPointF direction;
  // Relative coordinates are written from where a reader stands, not from the record's
  // own point: read back, the text leaves the reader where this writer expects it.
  TReaderPoint reader;
  for (size_t i = 0; i < FRecs.size(); ++i) {
    const THtPathRec& r = FRecs[i];
    const THtPathRec* before = i > 0 ? &FRecs[i - 1] : nullptr;
    const bool relative = before && (HasPoint(before->Kind) || before->Kind == prCurveTo);
    switch (r.Kind) {
      case prMoveTo:
        straight = true;
        hasDirection = false;
        break;
      case prLineTo:
        if (straight && hasFigureStart) {
          if (!hasDirection) {
            if (!HtNearlyEqual(r.Point.X, figureStart.X) || !HtNearlyEqual(r.Point.Y, figureStart.Y)) {
              direction = r.Point;
              hasDirection = true;
            }
          } else {
            const double d1x = static_cast<double>(direction.X) - figureStart.X;
            const double d1y = static_cast<double>(direction.Y) - figureStart.Y;
            const double d2x = static_cast<double>(r.Point.X) - figureStart.X;
            const double d2y = static_cast<double>(r.Point.Y) - figureStart.Y;
            if ((std::fabs(d1x) + std::fabs(d1y)) * 0.00001 * (std::fabs(d2x) + std::fabs(d2y)) <
                std::fabs(d1x * d2y - d1y * d2x))
              straight = false;
          }
        }
        break;
      case prStartFigure:
      case prCloseFigure:
        break;
      default:
        straight = false;
        break;
    }
    // Path data must begin with a move: a figure that starts without one starts at
    // the origin, where the record path takes it to start.
    if (w.Empty() && !pen.Valid && r.Kind != prMoveTo && r.Kind != prArc && r.Kind != prStartFigure &&
        r.Kind != prEllipse) {
      w.Move(0, 0);
      reader.Set(0, 0);
    }
    switch (r.Kind) {
      case prMoveTo:
        w.Move(r.Point.X, r.Point.Y);
        figureStart = r.Point;
        hasFigureStart = true;
        reader.Set(Written(r.Point.X, kScale), Written(r.Point.Y, kScale));
        break;
      case prLineTo:
        if (hasFigureStart && i + 1 == FRecs.size() && !straight && HtNearlyEqual(r.Point.X, figureStart.X) &&
            HtNearlyEqual(r.Point.Y, figureStart.Y)) {
          w.Com(u'z');
        } else if (relative) {
          const double dx = StableDelta(reader.X, r.Point.X, kScale), dy = StableDelta(reader.Y, r.Point.Y, kScale);
          w.LineRel(dx, dy);
          reader.Set(reader.X + dx, reader.Y + dy);
        } else {
          w.LineTo(r.Point.X, r.Point.Y);
          reader.Set(Written(r.Point.X, kScale), Written(r.Point.Y, kScale));
        }
        break;
      case prCurveTo: {
        if (r.Points.size() < 3) break;
        const size_t n = r.Points.size() / 3 * 3;
        if (relative) {
          w.Com(u'c');
          for (size_t k = 0; k < n; k += 3) {
            double dx = 0, dy = 0;
            for (size_t j = k; j < k + 3; ++j) {
              dx = StableDelta(reader.X, r.Points[j].X, kCurveScale);
              dy = StableDelta(reader.Y, r.Points[j].Y, kCurveScale);
              AddCurveNumber(w, dx);
              w.AddChar(u' ');
              AddCurveNumber(w, dy);
              w.AddChar(u',');
            }
            // The next triple starts from this one's end.
            reader.SetSingle(reader.X + dx, reader.Y + dy);
          }
          w.DeletefromEnd(1);
        } else {
          w.Com(u'C');
          for (size_t j = 0; j < n; ++j) {
            AddCurveNumber(w, r.Points[j].X);
            w.AddChar(u' ');
            AddCurveNumber(w, r.Points[j].Y);
            w.AddChar(j + 1 < n ? u',' : u' ');
          }
          reader.SetSingle(Written(r.Points[n - 1].X, kCurveScale), Written(r.Points[n - 1].Y, kCurveScale));
        }
        break;
      }
      case prArc: {
        const THtArcGeometry g = HtArcGeometry(r);
        const float sweep = ArcAngles(r).Y;
        if (!pen.Valid)
          w.Move(g.StartPoint.X, g.StartPoint.Y);
        else if (std::fabs(g.StartPoint.X - pen.Point.X) > 0.01f || std::fabs(g.StartPoint.Y - pen.Point.Y) > 0.01f)
          w.LineTo(g.StartPoint.X, g.StartPoint.Y);
        const int32_t sweepFlag = sweep >= 0 ? 1 : 0;
        if (std::fabs(sweep) >= 359.99f) {
          const TPointF opposite{static_cast<float>(g.Center.X + g.RadiusX * std::cos(g.StartAngle + kPi)),
                                 static_cast<float>(g.Center.Y + g.RadiusY * std::sin(g.StartAngle + kPi))};
          w.Arc(g.RadiusX, g.RadiusY, 0, 0, sweepFlag, opposite.X, opposite.Y);
          w.Arc(g.RadiusX, g.RadiusY, 0, 0, sweepFlag, g.EndPoint.X, g.EndPoint.Y);
        } else {
          w.Arc(g.RadiusX, g.RadiusY, 0, std::fabs(sweep) > 180 ? 1 : 0, sweepFlag, g.EndPoint.X, g.EndPoint.Y);
        }
        reader.Set(Written(g.EndPoint.X, kScale), Written(g.EndPoint.Y, kScale));
        break;
      }
      case prCloseFigure:
        w.Z();
        reader.SetSingle(Written(figureStart.X, kScale), Written(figureStart.Y, kScale));
        break;
      case prQCurveto:
        if (r.Points.empty()) break;
        w.Com(u'Q');
        for (const TPointF& p : r.Points) w.FS(p.X).FS(p.Y);
        reader.SetSingle(Written(r.Points.back().X, kScale), Written(r.Points.back().Y, kScale));
        break;
      case prPolyline:
        for (size_t k = 0; k < r.Points.size(); ++k) {
          if (k == 0) {
            w.LineTo(r.Points[0].X, r.Points[0].Y);
            reader.Set(Written(r.Points[0].X, kScale), Written(r.Points[0].Y, kScale));
          } else {
            const double dx = StableDelta(reader.X, r.Points[k].X, kScale);
            const double dy = StableDelta(reader.Y, r.Points[k].Y, kScale);
            w.LineRel(dx, dy);
            reader.Set(reader.X + dx, reader.Y + dy);
          }
        }
        break;
      case prStartFigure:
      case prEllipse:
        break;
    }
    pen.After(r);
  }
  return w.AsString();
}

}  // namespace vyk
