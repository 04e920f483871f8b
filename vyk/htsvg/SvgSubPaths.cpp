/*
 * Splits a path into sub-paths and reports for each its box after the matrix and which way it
 * turns. AnalyseSubPaths feeds the records to a TSubPathScan, which turns curves and arcs into
 * points and keeps running sums per sub-path. FinishSubPath judges those sums, writes one entry to
 * the caller's array and clears the state for the next sub-path. At the end the boxes are compared
 * to see whether the sub-paths lie apart. Coordinates or point counts beyond the limits stop the
 * scan.
 */
#include "vyk/htsvg/SvgSubPaths.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "vyk/htcanvas/CustomPath.h"

namespace vyk {

namespace {

// Holds for every mapped point, while the points of a cubic must also keep to the lower limit
// below.
constexpr double kMaxCoordinate = 10000000;
constexpr double kMaxCurveCoordinate = 20000;
// Counted over the whole path, whereas the limit on stored points applies to each sub-path.
constexpr int32_t kMaxPoints = 8000;
constexpr size_t kMaxStoredPoints = 512;

struct TPt {
  double X = 0, Y = 0;
};

TPt Minus(TPt A, TPt B) { return {A.X - B.X, A.Y - B.Y}; }
// Positive when B points clockwise of A with y down: (1, 0) and (0, 1) give 1.
double Cross(TPt A, TPt B) { return A.X * B.Y - A.Y * B.X; }
double Dot(TPt A, TPt B) { return A.X * B.X + A.Y * B.Y; }

struct TBox {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  void Start(TPt P) { Left = Right = P.X, Top = Bottom = P.Y; }
  void Widen(TPt P) {
    Left = std::min(Left, P.X), Right = std::max(Right, P.X);
    Top = std::min(Top, P.Y), Bottom = std::max(Bottom, P.Y);
  }
};

// Boxes that merely touch don't overlap: one ending at 10 and one starting at 10 stay apart.
bool OverlapStrictly(const TRectF& A, const TRectF& B) {
  return A.Right > B.Left && B.Right > A.Left && A.Bottom > B.Top && B.Bottom > A.Top;
}

// Both ends of segment R1-R2 lie strictly on one side of the line P-Q.
bool OneSide(TPt P, TPt Q, TPt R1, TPt R2, double T) {
  const TPt d = Minus(Q, P);
  // The cross products below are distances from the line times the length of d, so scaling T by
  // that length makes it a plain distance. A point within T of the line is on neither side.
  const double limit = T * std::hypot(d.X, d.Y);
  const double a = Cross(d, Minus(R1, P)), b = Cross(d, Minus(R2, P));
  return (a > limit && b > limit) || (a < -limit && b < -limit);
}

struct TSubPathScan {
  TSubPathScan(const THtMatrixData& AM, TSvgSubPathBox* ABoxes) : M(AM), Boxes(ABoxes) {}

  // Matrix and array are borrowed and must outlive the scan; the array needs room for
  // kSvgMaxSubPathBoxes entries.
  const THtMatrixData& M;
  TSvgSubPathBox* Boxes;
  int32_t Stored = 0;
  // The whole path.
  bool Seen = false;
  TBox Bounds;
  bool OutOfRange = false;
  bool TooManySubPaths = false;
  int32_t PointCount = 0;
  // The current sub-path.
  bool HasBox = false;
  TBox Box;
  bool HasPoints = false;
  TPt First, Last;
  bool HasEdge = false;
  TPt FirstEdge, LastEdge;
  double SignedSum = 0, AbsSum = 0, Turning = 0;
  bool LeftTurn = false, RightTurn = false;
  std::vector<TPt> Points;
  bool TooManyPoints = false;

  TPt Map(float X, float Y) const {
    return {double(X) * M.a11() + double(Y) * M.a21() + M.a31(), double(X) * M.a12() + double(Y) * M.a22() + M.a32()};
  }

  void AddPathPoint(float X, float Y) {
    const TPt p = Map(X, Y);
    TrackBounds(p);
    StorePoint(p);
  }

  void TrackBounds(TPt P) {
    // Written as a negated "within range" so that a NaN coordinate fails it too.
    if (!(std::fabs(P.X) <= kMaxCoordinate && std::fabs(P.Y) <= kMaxCoordinate)) OutOfRange = true;
    if (!Seen) Bounds.Start(P);
    else Bounds.Widen(P);
    Seen = true;
    if (!HasBox) Box.Start(P);
    else Box.Widen(P);
    HasBox = true;
  }

  void StorePoint(TPt P) {
    if (++PointCount > kMaxPoints) OutOfRange = true;
    // Past the cap the sums go on but the points are dropped, and TooManyPoints records that the
    // crossing test can't be relied on.
    if (Points.size() < kMaxStoredPoints) Points.push_back(P);
    else TooManyPoints = true;
    if (HasPoints) {
      // Adds up triangles fanned out from the first point, giving twice the signed area. The
      // square (0,0), (10,0), (10,10), (0,10) yields 0 + 100 + 100 = 200.
      const double c = Cross(Minus(Last, First), Minus(P, First));
      SignedSum += c;
      AbsSum += std::fabs(c);
      AddEdge(Minus(P, Last));
    } else {
      First = P;
      HasPoints = true;
    }
    Last = P;
  }

  void AddEdge(TPt V) {
    // A zero-length edge has no direction, so it is skipped and the next turn is measured from the
    // last real edge.
    if (std::fabs(V.X) <= 1e-9 && std::fabs(V.Y) <= 1e-9) return;
    if (HasEdge) AccumulateTurn(LastEdge, V);
    else FirstEdge = V;
    HasEdge = true;
    LastEdge = V;
  }

  void AccumulateTurn(TPt A, TPt B) {
    const double cross = Cross(A, B), dot = Dot(A, B);
    // The signed angle between two edges. Over a simple closed outline these add up to a full
    // turn, plus or minus 2 pi.
    Turning += std::atan2(cross, dot);
    // Scaled by both edge lengths, so joints that are straight to within about 1e-7 radians count
    // as neither turn.
    const double tolerance = 1e-7 * std::sqrt(Dot(A, A) * Dot(B, B));
    if (cross > tolerance) LeftTurn = true;
    else if (cross < -tolerance) RightTurn = true;
  }

  void AddCubic(TPointF C1, TPointF C2, TPointF E) {
    const TPt c1 = Map(C1.X, C1.Y), c2 = Map(C2.X, C2.Y), e = Map(E.X, E.Y);
    for (const TPt& p : {c1, c2, e})
      if (!(std::fabs(p.X) <= kMaxCurveCoordinate && std::fabs(p.Y) <= kMaxCurveCoordinate)) OutOfRange = true;
    // The control points widen the box, which may therefore exceed the curve itself. Tracking
    // comes before the return so that Seen is set and the result is "out of range", not "empty".
    for (const TPt& p : {c1, c2, e}) TrackBounds(p);
    if (OutOfRange) return;
    if (!HasPoints) {
      StorePoint(c1);
      StorePoint(c2);
    } else {
      const TPt s = Last;
      // Seven inner points and the end make eight chords; at i = 4 the weights are 1/8, 3/8, 3/8
      // and 1/8.
      for (int32_t i = 1; i <= 7; ++i) {
        const double t = i / 8.0, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        StorePoint({a * s.X + b * c1.X + c * c2.X + d * e.X, a * s.Y + b * c1.Y + c * c2.Y + d * e.Y});
      }
    }
    StorePoint(e);
  }

  void AddArcPoints(float X, float Y, float W, float H, float Start, float Sweep) {
    // Steps of at most 5 degrees and at least two of them: a sweep of 360 gives 72 steps, one of
    // 12 gives 3.
    const int32_t n = std::max(2, int32_t(std::ceil(std::fabs(double(Sweep)) / 5)));
    for (int32_t l = 0; l <= n && !OutOfRange; ++l) {
      const double angle = (Start + double(Sweep) * l / n) * std::numbers::pi / 180;
      AddPathPoint(float(X + W / 2.0 + W / 2.0 * std::cos(angle)), float(Y + H / 2.0 + H / 2.0 * std::sin(angle)));
    }
  }

  bool SelfIntersects() const {
    const double t = 1e-7 * std::hypot(Box.Right - Box.Left, Box.Bottom - Box.Top);
    const auto near = [t](TPt A, TPt B) { return std::fabs(A.X - B.X) < t && std::fabs(A.Y - B.Y) < t; };
    std::vector<TPt> p;
    p.reserve(Points.size());
    // Near-equal neighbours are merged first, as their tiny edges would look like crossings.
    for (const TPt& q : Points)
      if (p.empty() || !near(p.back(), q)) p.push_back(q);
    while (p.size() > 1 && near(p.back(), p.front())) p.pop_back();
    const size_t n = p.size();
    if (n < 3) return false;
    for (size_t j = 0; j < n; ++j)
      for (size_t k = j + 2; k < n; ++k) {
        // The first and last edges meet at the starting point, so they are neighbours and not a
        // crossing.
        if (j == 0 && k == n - 1) continue;
        const TPt a1 = p[j], a2 = p[j + 1], b1 = p[k], b2 = p[(k + 1) % n];
        const bool apart = std::max(a1.X, a2.X) < std::min(b1.X, b2.X) ||
                           std::max(b1.X, b2.X) < std::min(a1.X, a2.X) ||
                           std::max(a1.Y, a2.Y) < std::min(b1.Y, b2.Y) || std::max(b1.Y, b2.Y) < std::min(a1.Y, a2.Y);
        if (apart) continue;
        // Segments meet when neither lies wholly to one side of the other; a mere touch counts as
        // meeting.
        if (!OneSide(a1, a2, b1, b2, t) && !OneSide(b1, b2, a1, a2, t)) return true;
      }
    return false;
  }

  void FinishSubPath() {
    if (HasPoints) {
      // An open sub-path is judged as if closed: the edge back to the start comes first, then the
      // turn from it into the first edge.
      AddEdge(Minus(First, Last));
      if (HasEdge) AccumulateTurn(LastEdge, FirstEdge);
    }
    if (HasBox) {
      if (Stored == kSvgMaxSubPathBoxes) {
        TooManySubPaths = true;
      } else {
        const double w = Box.Right - Box.Left, h = Box.Bottom - Box.Top;
        const double t = (w * w + h * h + 1e-9) * 1e-7;
        // 0 means no area, 1 and -1 a simple outline by direction, 2 one that can't be reduced to
        // a direction. The bow-tie (0,0), (10,10), (10,0), (0,10) has sums of -100 and 100 that
        // cancel, so it gets 2. The crossing test is needed just for outlines that turn both ways,
        // as one full turn in a single direction is convex.
        int32_t kind = 0;
        if (AbsSum > t) {
          kind = SignedSum > 0 ? 1 : -1;
          if (t >= std::fabs(SignedSum) || std::fabs(Turning - kind * 2 * std::numbers::pi) >= 0.5 ||
              (LeftTurn && RightTurn && !OutOfRange && (TooManyPoints || SelfIntersects())))
            kind = 2;
        }
        Boxes[Stored++] = {TRectF{float(Box.Left), float(Box.Top), float(Box.Right), float(Box.Bottom)}, kind};
      }
    }
    // Whole-path values such as Bounds and PointCount survive. With HasBox cleared, a second call
    // in a row stores nothing.
    HasBox = HasPoints = HasEdge = LeftTurn = RightTurn = TooManyPoints = false;
    SignedSum = AbsSum = Turning = 0;
    Points.clear();
  }
};

}  // namespace

// Returns 1 when analysed, 2 when the path has no points and 0 when a limit was exceeded; in the
// last two cases Bounds stays empty and Count 0.
int32_t AnalyseSubPaths(const THtCustomPath& Path, const THtMatrixData& Matrix, TRectF& Bounds,
                        TSvgSubPathBox (&Boxes)[kSvgMaxSubPathBoxes], int32_t& Count, bool& Separate) {
  TSubPathScan s(Matrix, Boxes);
  Bounds = {};
  Count = 0;
  Separate = false;
  for (int32_t i = 0; i < Path.Count() && !s.OutOfRange; ++i) {
    const THtPathRec& r = *Path.GetRec(i);
    const TPointFArray& pts = r.Points;
    switch (r.Kind) {
      case prMoveTo:
        s.FinishSubPath();
        s.AddPathPoint(r.Point.X, r.Point.Y);
        break;
      case prLineTo:
        s.AddPathPoint(r.Point.X, r.Point.Y);
        break;
      case prCurveTo: {
        size_t k = 0;
        // Takes points three at a time as cubics; one or two left over are added as line points.
        for (; k + 3 <= pts.size() && !s.OutOfRange; k += 3) s.AddCubic(pts[k], pts[k + 1], pts[k + 2]);
        for (; k < pts.size() && !s.OutOfRange; ++k) s.AddPathPoint(pts[k].X, pts[k].Y);
        break;
      }
      case prArc:
        if (pts.size() >= 3) s.AddArcPoints(pts[0].X, pts[0].Y, pts[1].X, pts[1].Y, pts[2].X, pts[2].Y);
        break;
      case prStartFigure:
      case prCloseFigure:
        s.FinishSubPath();
        break;
      case prEllipse:
        if (pts.size() >= 2) {
          // An ellipse is a sub-path of its own, so whatever came before is finished first.
          s.FinishSubPath();
          s.AddArcPoints(pts[0].X, pts[0].Y, pts[1].X, pts[1].Y, 0, 360);
          s.FinishSubPath();
        }
        break;
      case prQCurveto:
      case prPolyline:
        for (const TPointF& p : pts) s.AddPathPoint(p.X, p.Y);
        break;
      default:
        break;
    }
  }
  // The last sub-path may have no closing record.
  s.FinishSubPath();
  if (!s.Seen) return 2;
  if (s.OutOfRange) return 0;
  Bounds = {float(s.Bounds.Left), float(s.Bounds.Top), float(s.Bounds.Right), float(s.Bounds.Bottom)};
  Separate = !s.TooManySubPaths;
  // Sub-paths without area are passed over, since they can't cover another.
  for (int32_t i = 0; i < s.Stored && Separate; ++i)
    for (int32_t j = i + 1; j < s.Stored && Separate; ++j)
      if (Boxes[i].Kind != 0 && Boxes[j].Kind != 0 && OverlapStrictly(Boxes[i].Box, Boxes[j].Box)) Separate = false;
  Count = s.Stored;
  // When the array was too small, one box of kind 2 around the whole path replaces the entries.
  if (s.TooManySubPaths) {
    Boxes[0] = {Bounds, 2};
    Count = 1;
  }
  return 1;
}

}  // namespace vyk
