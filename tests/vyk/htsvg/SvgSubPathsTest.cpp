// The sub-path analysis: kinds by orientation, flat and complex sub-paths, separation,
// the limits on sub-paths, points and coordinates.
#include <gtest/gtest.h>

#include <initializer_list>

#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htsvg/SvgSubPaths.h"

namespace vyk::tests {
namespace {

// Each call begins with a MoveTo, so calling it again on the same path adds another sub-path.
// CloseFigure draws the last edge, so the first point is not repeated in the list.
void Polygon(THtCustomPath& P, std::initializer_list<TPointF> Points) {
  bool first = true;
  for (const TPointF& p : Points) {
    if (first) P.MoveTo(p.X, p.Y);
    else P.LineTo(p.X, p.Y);
    first = false;
  }
  P.CloseFigure();
}

struct TResult {
  int32_t Code = 0;
  TRectF Bounds;
  // Only the first Count entries are filled in by the analysis.
  TSvgSubPathBox Boxes[kSvgMaxSubPathBoxes];
  int32_t Count = 0;
  bool Separate = false;
};

TResult Analyse(const THtCustomPath& P, const THtMatrixData& M = HtIdentityMatrix()) {
  TResult r;
  r.Code = AnalyseSubPaths(P, M, r.Bounds, r.Boxes, r.Count, r.Separate);
  return r;
}

// With y growing downwards, a clockwise outline has a positive signed area and kind 1, and the
// reverse has -1. The figure-eight's two halves cancel to an area of zero, yet it must be reported
// as 2 and not as flat like the line.
TEST(SvgSubPaths, KindsByOrientation) {
  THtCustomPath cw(false), ccw(false), eight(false), line(false);
  Polygon(cw, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  Polygon(ccw, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  Polygon(eight, {{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  line.MoveTo(0, 5);
  line.LineTo(10, 5);
  const struct {
    const char* Name;
    const THtCustomPath& Path;
    int32_t Kind;
  } cases[] = {{"clockwise", cw, 1}, {"counter-clockwise", ccw, -1}, {"figure-eight", eight, 2}, {"line", line, 0}};
  for (const auto& c : cases) {
    const TResult r = Analyse(c.Path);
    ASSERT_EQ(r.Code, 1) << c.Name;
    ASSERT_EQ(r.Count, 1) << c.Name;
    EXPECT_EQ(r.Boxes[0].Kind, c.Kind) << c.Name;
  }
  // A mirroring matrix turns the orientation round.
  THtMatrixData mirror;
  mirror.Init(-1, 0, 0, 1, 0, 0);
  EXPECT_EQ(Analyse(cw, mirror).Boxes[0].Kind, -1);
  const TResult moved = Analyse(cw, [] {
    THtMatrixData m;
    // Bounds are taken after the mapping: the left edge is 0 * 2 + 5 = 5 and the bottom 10 * 2 + 7
    // = 27.
    m.Init(2, 0, 0, 2, 5, 7);
    return m;
  }());
  EXPECT_FLOAT_EQ(moved.Bounds.Left, 5);
  EXPECT_FLOAT_EQ(moved.Bounds.Bottom, 27);
}

TEST(SvgSubPaths, Separation) {
  THtCustomPath apart(false), nested(false), crossed(false);
  Polygon(apart, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  Polygon(apart, {{20, 0}, {30, 0}, {30, 10}, {20, 10}});
  // The inner square's edges touch nothing, but its box lies within the outer one, which is enough
  // to deny separation.
  Polygon(nested, {{0, 0}, {30, 0}, {30, 30}, {0, 30}});
  Polygon(nested, {{10, 10}, {20, 10}, {20, 20}, {10, 20}});
  // A flat line through a square overlaps nothing.
  Polygon(crossed, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  crossed.MoveTo(-5, 5);
  crossed.LineTo(15, 5);
  const TResult a = Analyse(apart), n = Analyse(nested), c = Analyse(crossed);
  EXPECT_EQ(a.Count, 2);
  EXPECT_TRUE(a.Separate);
  EXPECT_EQ(n.Count, 2);
  EXPECT_FALSE(n.Separate);
  EXPECT_EQ(c.Count, 2);
  EXPECT_EQ(c.Boxes[1].Kind, 0);
  EXPECT_TRUE(c.Separate);
}

TEST(SvgSubPaths, Limits) {
  THtCustomPath many(false);
  // The 65 unit squares stand 3 apart in 13 columns, so none overlap and the last ends at 12 * 3 +
  // 1 = 37. Being too many to list, they are merged into one complex box over the whole bounds,
  // and Separate is false for that reason alone.
  for (int i = 0; i < 65; ++i) {
    const float x = float(i % 13) * 3, y = float(i / 13) * 3;
    Polygon(many, {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}});
  }
  const TResult m = Analyse(many);
  ASSERT_EQ(m.Code, 1);
  EXPECT_EQ(m.Count, 1);
  EXPECT_EQ(m.Boxes[0].Kind, 2);
  EXPECT_FLOAT_EQ(m.Boxes[0].Box.Right, m.Bounds.Right);
  EXPECT_FLOAT_EQ(m.Bounds.Right, 37);
  EXPECT_FALSE(m.Separate);

  THtCustomPath far(false), edge(false), empty(false);
  Polygon(far, {{0, 0}, {20000001.f, 0}, {0, 10}});
  Polygon(edge, {{0, 0}, {10000000.f, 0}, {0, 10}});
  EXPECT_EQ(Analyse(far).Code, 0);
  EXPECT_EQ(Analyse(edge).Code, 1);
  // An empty path has its own code, 2, distinct from the 0 of a path beyond the limits.
  EXPECT_EQ(Analyse(empty).Code, 2);

  // Curve points count against a tighter bound.
  THtCustomPath curve(false);
  // A single curve point at 30000 is enough for a refusal, though a polygon may reach ten million.
  curve.MoveTo(0, 0);
  const TPointF pts[] = {{0, 30000}, {10, 10}, {20, 0}};
  curve.AddBeziers(pts);
  EXPECT_EQ(Analyse(curve).Code, 0);
}

TEST(SvgSubPaths, FullTurnsAreSampledEveryFiveDegrees) {
  // Each full ellipse gives 73 points, so 109 of them stay within 8000 points and 110 do not.
  THtCustomPath fits(false), over(false);
  // 109 * 73 is 7957 and 110 * 73 is 8030. Both paths hold far more sub-paths than the 65 merged
  // above, so that number alone does not cause a refusal.
  for (int i = 0; i < 110; ++i) {
    if (i < 109) fits.AddEllipse(float(i) * 20, 0, 10, 10);
    over.AddEllipse(float(i) * 20, 0, 10, 10);
  }
  const TResult f = Analyse(fits);
  EXPECT_EQ(f.Code, 1);
  EXPECT_EQ(Analyse(over).Code, 0);
  THtCustomPath one(false);
  one.AddEllipse(0, 0, 20, 10);
  const TResult e = Analyse(one);
  ASSERT_EQ(e.Count, 1);
  EXPECT_EQ(e.Boxes[0].Kind, 1);
  // Steps of five degrees land on 0, 90, 180 and 270, so the samples reach the true extremes and
  // only rounding has to be tolerated.
  EXPECT_NEAR(e.Bounds.Right, 20, 1e-4);
  EXPECT_NEAR(e.Bounds.Bottom, 10, 1e-4);
}

}  // namespace
}  // namespace vyk::tests
