// Arcs, pies and chords as Bézier commands: the segment count, the framing commands of
// each kind and how close the curves stay to the ellipse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tarnel/EllipticArc.h"

namespace tarnel::tests {
namespace {

std::string Kinds(const teaDrawArray& Commands) {
  std::string text;
  for (const teaDrawtype& c : Commands) text += "MLCP"[c.res];
  return text;
}

int Curves(const teaDrawArray& Commands) {
  int n = 0;
  for (const teaDrawtype& c : Commands) n += c.res == caCurve;
  return n;
}

vyk::TPointF CurveStart(const teaDrawArray& Commands, size_t Index) {
  for (size_t i = Index; i-- > 0;)
    if (Commands[i].res == caCurve) return Commands[i].pts[2];
  return Commands[Index - 1].pts[0];
}

// The largest distance from the ellipse of the curves' points at a few parameters, as
// the ratio of the point's distance to the radius along its ray.
double WorstError(const teaDrawArray& Commands, double Cx, double Cy, double Rx, double Ry) {
  double worst = 0;
  for (size_t i = 0; i < Commands.size(); ++i) {
    if (Commands[i].res != caCurve) continue;
    const vyk::TPointF p0 = CurveStart(Commands, i);
    const auto& [p1, p2, p3] = Commands[i].pts;
    for (double t = 0; t <= 1.0; t += 0.125) {
      const double u = 1 - t;
      const double x = u * u * u * p0.X + 3 * u * u * t * p1.X + 3 * u * t * t * p2.X + t * t * t * p3.X;
      const double y = u * u * u * p0.Y + 3 * u * u * t * p1.Y + 3 * u * t * t * p2.Y + t * t * t * p3.Y;
      const double dx = (x - Cx) / Rx, dy = (y - Cy) / Ry;
      const double r = std::sqrt(dx * dx + dy * dy);
      // Distance along the ray, in units of the larger radius at most.
      worst = std::max(worst, std::fabs(r - 1) * std::max(Rx, Ry));
    }
  }
  return worst;
}

TEST(EllipticArc, FullEllipseIsAClosedCurveOfAtLeastEightSegments) {
  teaDrawArray commands;
  ASSERT_TRUE(BuildEllipticArc(100, 100, 201, 101, 200, 100, 200, 100, true, eakArc, commands));
  EXPECT_EQ(commands[0].res, caMoveto);
  EXPECT_GE(Curves(commands), 8);
  const vyk::TPointF start = commands[0].pts[0], end = commands.back().pts[2];
  EXPECT_NEAR(start.X, end.X, 1e-3);
  EXPECT_NEAR(start.Y, end.Y, 1e-3);
  EXPECT_NEAR(start.X, 200, 1e-4);
  EXPECT_LE(WorstError(commands, 100, 100, 100, 50), 0.5);
}

TEST(EllipticArc, QuarterOfACircleIsAMoveAndAFewCurves) {
  teaDrawArray commands;
  ASSERT_TRUE(BuildEllipticArc(50, 50, 101, 101, 100, 50, 50, 100, true, eakArc, commands));
  EXPECT_EQ(Kinds(commands), "MCCCC");
  EXPECT_NEAR(commands[0].pts[0].X, 100, 1e-4);
  EXPECT_NEAR(commands.back().pts[2].X, 50, 1e-4);
  EXPECT_NEAR(commands.back().pts[2].Y, 100, 1e-4);
  EXPECT_LE(WorstError(commands, 50, 50, 50, 50), 0.05);
}

struct TKindCase {
  int32_t Kind;
  bool Clockwise;
  const char* Commands;
};

class EllipticArcKind : public ::testing::TestWithParam<TKindCase> {};

TEST_P(EllipticArcKind, FramingCommandsAroundTheCurves) {
  const TKindCase& c = GetParam();
  teaDrawArray commands;
  BuildEllipticArc(50, 50, 101, 101, 100, 50, 50, 100, c.Clockwise, c.Kind, commands);
  EXPECT_EQ(Kinds(commands), c.Commands);
  const vyk::TPointF a{100, 50}, b{50, 100}, centre{50, 50};
  // Counter-clockwise the arc runs the other way round, from the end point.
  const vyk::TPointF p1 = c.Clockwise ? a : b, p2 = c.Clockwise ? b : a;
  auto same = [](vyk::TPointF p, vyk::TPointF q) { return std::fabs(p.X - q.X) < 1e-3 && std::fabs(p.Y - q.Y) < 1e-3; };
  switch (c.Kind) {
    case eakArcTo:
      EXPECT_TRUE(same(commands[0].pts[0], c.Clockwise ? p1 : p2));
      EXPECT_TRUE(same(commands[1].pts[0], p1));
      EXPECT_TRUE(same(commands.back().pts[0], c.Clockwise ? p2 : p1));
      break;
    case eakPie:
      EXPECT_TRUE(same(commands[0].pts[0], centre));
      EXPECT_TRUE(same(commands[1].pts[0], p1));
      EXPECT_TRUE(same(commands.back().pts[0], centre));
      break;
    case eakChord:
      EXPECT_TRUE(same(commands[0].pts[0], p1));
      EXPECT_TRUE(same(commands.back().pts[0], p1));
      break;
    default:
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EllipticArcKind,
                         ::testing::Values(TKindCase{eakArc, true, "MCCCC"}, TKindCase{eakArcTo, true, "LMCCCCP"},
                                           TKindCase{eakArcTo, false, "LMCCCCCCCCP"},
                                           TKindCase{eakPie, true, "MLCCCCL"}, TKindCase{eakChord, true, "MCCCCL"},
                                           TKindCase{5, true, "CCCC"}, TKindCase{2, true, "CCCC"}));

TEST(EllipticArc, FlatEllipsesStayWithinHalfAUnit) {
  teaDrawArray commands;
  for (double height : {11.0, 41.0, 201.0, 1001.0}) {
    BuildEllipticArc(500, 500, 1001, height, 1000, 400, 0, 400, true, eakArc, commands);
    EXPECT_LE(WorstError(commands, 500, 500, 500, (height - 1) / 2), 0.5) << height;
  }
}

TEST(EllipticArc, TheSmallestArcHasTwoCurvesAndBadNumbersStayBounded) {
  teaDrawArray commands;
  // The count found is doubled, so even a tiny arc comes out in two curves.
  EXPECT_TRUE(BuildEllipticArc(0, 0, 3, 3, 1, 0, 1, 1, true, 5, commands));
  EXPECT_EQ(Kinds(commands), "CC");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  BuildEllipticArc(nan, 0, 100, 100, 1, 0, 0, 1, true, eakPie, commands);
  EXPECT_LE(commands.size(), 1024u + 3);
  BuildEllipticArc(0, 0, 1, 1, 1, 0, 0, 1, true, eakArc, commands);
  EXPECT_LE(commands.size(), 1024u + 1);
}

}  // namespace
}  // namespace tarnel::tests
