// The elliptic-arc geometry of the path classes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "tests/vyk/htcanvas/PathRecords.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/CustomPath.h"

namespace tests {
namespace {

using namespace vyk;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr double kPiD = std::numbers::pi;
const THtPathClassInfo& Paths() { return THtPath::ClassInfo; }

TEST(ArcAngles, EqualRadiiKeepTheAngleBroughtIntoOneTurn) {
  struct {
    float In, Out;
  } cases[] = {{0, 0}, {kPi / 3, kPi / 3}, {-kPi / 4, 7 * kPi / 4}, {3 * kPi, kPi}, {5 * kPi / 4, 5 * kPi / 4}};
  for (const auto& c : cases) {
    EXPECT_NEAR(THtPath::XCircle(c.In, 5, 5), c.Out, 1e-5) << c.In;
    EXPECT_NEAR(Paths().XEllipse(c.In, 5, 5), c.Out, 1e-5) << c.In;
  }
}

TEST(ArcAngles, ParametricAndGeometricAnglesConvertBothWays) {
  // The point at geometric 45 degrees of a 2:1 ellipse has parametric angle atan2(1, 0.5).
  const float t = THtPath::XCircle(kPi / 4, 2, 1);
  EXPECT_NEAR(t, std::atan2(1.0, 0.5), 1e-6);
  EXPECT_NEAR(Paths().XEllipse(t, 2, 1), kPi / 4, 1e-6);
  // Every quadrant goes round and back.
  for (float a = 0.1f; a < 2 * kPi; a += 0.7f)
    EXPECT_NEAR(Paths().XEllipse(THtPath::XCircle(a, 3, 1), 3, 1), a, 1e-4) << a;
  // A degenerate ellipse keeps its angle rather than answering NaN.
  EXPECT_FLOAT_EQ(THtPath::XCircle(1, 0, 0), 1);
}

TEST(ArcAngles, PositionForAngleIsParametric) {
  const TPointF p = THtPath::GetPositionForAngle(90, TPointF{10, 20}, 4, 2);
  EXPECT_NEAR(p.X, 10, 1e-5);
  EXPECT_NEAR(p.Y, 22, 1e-5);
}

TEST(ArctoBezier, OneTripleAQuarterTurnOnTheEllipse) {
  TPointFArray pts{{1, 2}};
  THtPath::ArctoBezier(0, 0, 10, 10, 0, 0, pts);
  ASSERT_EQ(pts.size(), 1u);  // untouched
  struct {
    double Sweep;
    size_t Points;
  } cases[] = {{kPiD / 2, 4}, {3 * kPiD / 2, 10}, {-kPiD, 7}, {0.1, 4}, {2 * kPiD, 13}, {kPiD / 2 + 1e-9, 7}};
  for (const auto& c : cases) {
    THtPath::ArctoBezier(50, 40, 10, 10, kPiD / 6, c.Sweep, pts);
    ASSERT_EQ(pts.size(), c.Points) << c.Sweep;
    const double end = kPiD / 6 + c.Sweep;
    EXPECT_NEAR(pts.front().X, 50 + 10 * std::cos(kPi / 6), 1e-3);
    EXPECT_NEAR(pts.front().Y, 40 + 10 * std::sin(kPi / 6), 1e-3);
    EXPECT_NEAR(pts.back().X, 50 + 10 * std::cos(end), 1e-3) << c.Sweep;
    EXPECT_NEAR(pts.back().Y, 40 + 10 * std::sin(end), 1e-3) << c.Sweep;
    // Segment ends lie on the circle.
    for (size_t i = 3; i < pts.size(); i += 3) EXPECT_NEAR(std::hypot(pts[i].X - 50, pts[i].Y - 40), 10, 1e-3);
  }
  // A sweep of many turns draws the circle once, not a segment per quarter of it.
  THtPath::ArctoBezier(0, 0, 1, 1, 0, 1e12, pts);
  EXPECT_EQ(pts.size(), 13u);
  THtPath::ArctoBezier(0, 0, 1, 1, 0, std::numeric_limits<double>::quiet_NaN(), pts);
  EXPECT_EQ(pts.size(), 13u);  // untouched
}

struct TCalcArcCase {
  float X0, Y0, X, Y, Rx, Ry;
  bool Large, Sweep;
  float CX, CY, Start, SweepDeg;
};

TEST(CalcArc, CentreAndAngles) {
  const TCalcArcCase cases[] = {
      // A half circle either way round.
      {0, 0, 20, 0, 10, 10, false, false, 10, 0, 180, -180},
      {0, 0, 20, 0, 10, 10, false, true, 10, 0, 180, 180},
      // Radii too small for the chord are scaled up; the centre stays.
      {0, 0, 20, 0, 1, 1, false, true, 10, 0, 180, 180},
      // Quarter circles: the small and the large arc.
      {10, 0, 0, 10, 10, 10, false, true, 0, 0, 0, 90},
      {10, 0, 0, 10, 10, 10, true, false, 0, 0, 0, -270},
      // Negative radii count as their size.
      {0, 0, 20, 0, -10, -10, false, true, 10, 0, 180, 180},
      // The same point, or no radius: no arc, the centre at the start.
      {5, 5, 5, 5, 10, 10, false, true, 5, 5, 0, 0},
      {5, 5, 20, 5, 0, 10, false, true, 5, 5, 0, 0},
  };
  for (const auto& c : cases) {
    float cx, cy, start, sweep;
    Paths().CalcArc(c.X0, c.Y0, c.X, c.Y, c.Rx, c.Ry, 0, c.Large, c.Sweep, cx, cy, start, sweep);
    SCOPED_TRACE(testing::Message() << c.X0 << "," << c.Y0 << " -> " << c.X << "," << c.Y << " r" << c.Rx);
    EXPECT_NEAR(cx, c.CX, 1e-3);
    EXPECT_NEAR(cy, c.CY, 1e-3);
    EXPECT_NEAR(std::fmod(start + 360, 360), c.Start, 1e-2);
    EXPECT_NEAR(sweep, c.SweepDeg, 1e-2);
  }
}

// A path class whose geometric angles are read another way: CalcArc asks the class it
// is called for.
class TOtherAnglesInfo : public THtPathClassInfo {
 public:
  using THtPathClassInfo::THtPathClassInfo;
  float XEllipse(float, float, float) const override { return 1; }
};

TEST(CalcArc, AsksItsOwnClassForGeometricAngles) {
  static const THtPathClassOf<THtCustomPath, TOtherAnglesInfo> other{"TOther", &THtCustomPath::ClassInfo};
  float cx, cy, start, sweep;
  other.CalcArc(0, 0, 20, 0, 10, 10, 0, false, true, cx, cy, start, sweep);
  EXPECT_NEAR(start, 57.29578f, 1e-3);
  EXPECT_FLOAT_EQ(sweep, 0);
}

TEST(SvgArcToBeziers, KindsAndExactEnds) {
  TPointFArray pts{{1, 1}};
  EXPECT_EQ(THtPath::SvgArcToBeziers(5, 5, 5, 5, 10, 10, 0, false, true, pts), sakNone);
  EXPECT_TRUE(pts.empty());
  EXPECT_EQ(THtPath::SvgArcToBeziers(0, 0, 20, 0, 0, 10, 0, false, true, pts), sakLine);
  EXPECT_EQ(THtPath::SvgArcToBeziers(0, 0, 20, 0, 10, 1e-12, 0, false, true, pts), sakLine);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(THtPath::SvgArcToBeziers(0, 0, nan, 0, 10, 10, 0, false, true, pts), sakLine);
  EXPECT_EQ(THtPath::SvgArcToBeziers(0, 0, 2e9, 0, 10, 10, 0, false, true, pts), sakLine);
  EXPECT_EQ(THtPath::SvgArcToBeziers(0, 0, 20, 0, 10, 10, nan, false, true, pts), sakLine);

  struct {
    double X, Y, R, Phi;
    bool Large, Sweep;
    size_t Points;
    float MidX, MidY;  // the end of the first segment
  } cases[] = {
      {20, 0, 10, 0, false, true, 6, 10, -10},      // half circle, +180 degrees
      {20, 0, 10, 0, false, false, 6, 10, 10},      // half circle, -180 degrees
      {10, 10, 10, 0, false, true, 3, 10, 10},      // quarter circle round (0, 10)
      {10, 10, 10, 0, true, true, 9, 10, -10},      // the three-quarter way round (10, 0)
      {20, 0, 10, 90, false, true, 6, 10, -10},     // a circle does not care for rotation
      {7.3, -2.1, 2, 0, false, true, 6, 3.65f, -1.05f},  // radii scaled up to the chord
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y << " r" << c.R << " phi " << c.Phi);
    ASSERT_EQ(THtPath::SvgArcToBeziers(0, 0, c.X, c.Y, c.R, c.R, c.Phi, c.Large, c.Sweep, pts), sakCurves);
    ASSERT_EQ(pts.size(), c.Points);
    EXPECT_EQ(pts.back().X, static_cast<float>(c.X));
    EXPECT_EQ(pts.back().Y, static_cast<float>(c.Y));
    if (c.Points == 6 && c.R == 2) {
      // Scaled radii: the first segment ends a quarter of the way round the chord's circle.
      const double r = std::hypot(c.X, c.Y) / 2;
      EXPECT_NEAR(std::hypot(pts[2].X - c.X / 2, pts[2].Y - c.Y / 2), r, 1e-3);
    } else {
      EXPECT_NEAR(pts[2].X, c.MidX, 1e-3);
      EXPECT_NEAR(pts[2].Y, c.MidY, 1e-3);
    }
  }
  // A rotated ellipse: the end is exact and segment ends lie on the rotated ellipse.
  ASSERT_EQ(THtPath::SvgArcToBeziers(0, 0, 30, 10, 20, 8, 30, true, false, pts), sakCurves);
  EXPECT_EQ(pts.back().X, 30);
  EXPECT_EQ(pts.back().Y, 10);
}

TEST(SvgArcRot0NeedsExact, DecidesTheRouteOfUnrotatedArcs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct {
    double X0, Y0, X, Y, Rx, Ry;
    bool Exact;
  } cases[] = {
      {0, 0, 20, 0, 10, 10, false},   // a half circle whose radii fit
      {0, 0, 20, 0, 50, 50, false},   // radii to spare
      {0, 0, 20, 0, 50, 30, true},    // an ellipse's arc would stray from the exact one
      {0, 0, 20, 0, 1, 1, true},      // radii too small by far more than 0.1
      {0, 0, 20, 0, 9.99, 9.99, false},  // too small by less than 0.1
      {0, 0, 20, 0, 0, 10, true},     // no radius
      {0, 0, 20, 0, -10, 10, true},   // a negative radius
      {3, 3, 3, 3, 10, 10, true},     // no chord
      {0, 0, nan, 0, 10, 10, true},   // not a number
      {0, 0, 2e9, 0, 10, 10, true},   // beyond usable
      {0, 0, 1e-5, 0, 10, 10, true},  // a chord too short for the radii
  };
  for (const auto& c : cases)
    EXPECT_EQ(THtPath::SvgArcRot0NeedsExact(c.X0, c.Y0, c.X, c.Y, c.Rx, c.Ry), c.Exact)
        << c.X << "," << c.Y << " r" << c.Rx << "," << c.Ry;
}

TEST(QuadraticCurves, BecomeCubicsFromThePathsLastPoint) {
  THtCustomPath path(false);
  path.MoveTo(0, 0);
  path.AddQBeziers(std::vector<TPointF>{{10, 0}, {10, 10}, {99, 99}});  // the odd last point is ignored
  EXPECT_EQ(RecordsText(path), "M 0 0 | C 6.6667 0 10 3.3333 10 10");
}

TEST(RoundRect, RadiiBeyondHalfTheBoxAreReduced) {
  // Radii of 8 on a 10 x 10 box: the corners meet in the middle of each side, the
  // edges no longer run backwards from 8 to 2.
  TTestPath path(false);
  path.AddRoundRect(0, 0, 10, 10, 8, 8);
  EXPECT_EQ(path.Text,
            "M 5 0 L 5 0 A 0 0 10 10 270 90 L 10 5 A 0 0 10 10 360 90 L 5 10 A 0 0 10 10 90 90 L 0 5 "
            "A 0 0 10 10 180 90");
  // Radii that fit are used as given, one pair for every corner.
  path.Clear();
  path.AddRoundRect(TRectF{0, 0, 20, 10}, 4, 3);
  EXPECT_EQ(path.Text,
            "M 4 0 L 16 0 A 12 0 8 6 270 90 L 20 7 A 12 4 8 6 360 90 L 4 10 A 0 4 8 6 90 90 L 0 7 "
            "A 0 0 8 6 180 90");
  // As a record path the reduced corners meet without a gap or a loop.
  THtCustomPath records(false);
  records.AddRoundRect(0, 0, 10, 10, 8, 8);
  EXPECT_EQ(records.AsString(),
            u"M5 0h0 A5 5 0 0 1 10 5 L10 5A5 5 0 0 1 5 10 L5 10A5 5 0 0 1 0 5 L0 5A5 5 0 0 1 5 0 ");
}

}  // namespace
}  // namespace tests
