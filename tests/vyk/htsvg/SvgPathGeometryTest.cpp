/*
 * Checks the path helpers on small hand-built paths whose expected numbers can be worked out on
 * paper. Paths are built with the path class's own calls or parsed from path data, handed to a
 * helper, and then read back record by record or as the short text of Dump. The later tests need
 * no path: they pass bare points, or a brush and a pen, to a predicate. Each test builds its own
 * objects, so none depends on the order in which they run.
 */
#include "vyk/htsvg/SvgPathGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htcanvas/Pen.h"

namespace vyk {
namespace {

// The records as short text: kind letter and rounded points.
std::string Dump(const THtCustomPath& P) {
  // Indexed by the numeric record kind, so the letters must stay in the order of the kind
  // enumeration.
  static const char* kKinds = "MLCASZEQP";
  std::string s;
  for (int32_t i = 0; i < P.Count(); ++i) {
    const THtPathRec& r = *P.GetRec(i);
    if (!s.empty()) s += ' ';
    s += kKinds[r.Kind];
    // Rounding hides fractions: a sweep of 359.9 prints as 360, which is why the ellipse test
    // reads that value from the record itself.
    auto add = [&](const TPointF& p) { s += ' ' + std::to_string(std::lround(p.X)) + ',' + std::to_string(std::lround(p.Y)); };
    if (r.Kind == prMoveTo || r.Kind == prLineTo) add(r.Point);
    for (const TPointF& p : r.Points) add(p);
  }
  return s;
}

TEST(SvgPathGeometry, RoundRectAndEllipseOutlines) {
  THtCustomPath p(false);
  SvgAddRoundRectPath(p, {0, 0, 100, 50}, 10, 5);
  // Each arc prints as corner, size, then start and sweep angle. With radii 10 and 5 the arc box
  // is 20 x 10, so the top right one sits at 100 - 20 = 80.
  EXPECT_EQ(Dump(p),
            "M 10,0 L 90,0 A 80,0 20,10 270,90 L 100,45 A 80,40 20,10 0,90 L 10,50 A 0,40 20,10 90,90 "
            "L 0,5 A 0,0 20,10 180,90 Z");
  THtCustomPath e(false);
  SvgAddEllipsePath(e, {10, 20, 60, 50});  // left, top, right, bottom
  ASSERT_EQ(e.Count(), 3);
  EXPECT_EQ(Dump(e).substr(0, 16), "M 60,35 A 10,20 ");
  EXPECT_FLOAT_EQ(e.GetRec(1)->Points[2].Y, 359.9f);  // not a full turn
  EXPECT_EQ(e.GetRec(2)->Kind, prCloseFigure);
}

TEST(SvgPathGeometry, SimplePathsHoldNoQuadraticsOrPolylines) {
  THtCustomPath p(false);
  p.MoveTo(0, 0);
  p.AddEllipse(0, 0, 10, 10);
  p.AddArc(0, 0, 10, 10, 0, 90, 1);
  p.StartFigure();
  EXPECT_TRUE(SvgPathIsSimple(p));
  for (THtPathRecKind kind : {prQCurveto, prPolyline}) {
    THtCustomPath q(false);
    q.MoveTo(0, 0);
    q.LineTo(1, 1);
    // Only the kind of a finished line record changes, so the refusal comes from the kind and not
    // from the points.
    q.GetRec(1)->Kind = kind;
    EXPECT_FALSE(SvgPathIsSimple(q));
  }
}

TEST(SvgPathGeometry, ReplayMapsPointsAndTurnsArcsIntoCurves) {
  THtCustomPath src(false);
  src.MoveTo(1, 2);
  src.LineTo(3, 4);
  src.CloseFigure();
  src.AddEllipse(0, 0, 20, 10);
  THtMatrixData m;
  // Doubles both axes and then moves x by 10: (1, 2) becomes (12, 4) and (3, 4) becomes (16, 8).
  m.Init(2, 0, 0, 2, 10, 0);
  THtCustomPath out(false);
  SvgReplayPath(out, src, m);
  const std::string d = Dump(out);
  EXPECT_EQ(d.substr(0, 18), "M 12,4 L 16,8 Z M ");
  // The ellipse starts on its right-hand middle (20, 5), mapped to (50, 10), is made of
  // curves and is closed.
  EXPECT_EQ(d.substr(18, 5), "50,10");
  EXPECT_EQ(out.GetRec(out.Count() - 1)->Kind, prCloseFigure);
  // Records 0 to 2 are the mapped line figure and 3 is the move that starts the ellipse, so its
  // curves begin at 4 and end before the closing record.
  for (int32_t i = 4; i + 1 < out.Count(); ++i) EXPECT_EQ(out.GetRec(i)->Kind, prCurveTo) << d;
}

TEST(SvgPathGeometry, ReplayOfAnEmptyArcAddsNothing) {
  THtCustomPath src(false);
  src.AddArc(0, 0, 10, 10, 45, 0, 1);  // no sweep: no Bezier points
  THtMatrixData m;
  m.Reset();
  THtCustomPath out(false);
  SvgReplayPath(out, src, m);
  EXPECT_EQ(out.Count(), 0);
  // An open figure reaches an arc with a line.
  THtCustomPath src2(false);
  src2.MoveTo(0, 0);
  src2.AddArc(0, 0, 10, 10, 0, 90, 1);
  // The first replay left out empty, so its text now holds this path alone. The arc starts at (10,
  // 5), and a line leads there from the open figure's (0, 0).
  SvgReplayPath(out, src2, m);
  EXPECT_EQ(Dump(out).substr(0, 11), "M 0,0 L 10,");
}

TEST(SvgPathGeometry, TightBoundsOfACubic) {
  THtCustomPath p(false);
  p.MoveTo(0, 0);
  const TPointF c[3] = {{0, 100}, {100, 100}, {100, 0}};
  p.AddBeziers(c);
  // The height follows 300t(1 - t), which peaks at 75 for t = 0.5. Bounds taken from the control
  // points would give 100.
  const TRectF b = SvgPathTightBounds(&p, {-1, -1, -1, -1});
  EXPECT_FLOAT_EQ(b.Left, 0);
  EXPECT_FLOAT_EQ(b.Top, 0);
  EXPECT_FLOAT_EQ(b.Right, 100);
  EXPECT_NEAR(b.Bottom, 75, 1e-4);
  THtCustomPath lines(false);
  lines.MoveTo(0, 0);
  lines.LineTo(5, 5);
  const TRectF src{1, 2, 3, 4};
  // Without curves the rectangle passed in comes back unchanged, even though these lines reach to
  // (5, 5). A null path is answered the same way.
  const TRectF same = SvgPathTightBounds(&lines, src);
  EXPECT_EQ(same.Left, 1);
  EXPECT_EQ(same.Bottom, 4);
  EXPECT_EQ(SvgPathTightBounds(nullptr, src).Right, 3);
}

TEST(SvgPathGeometry, TightBoundsOfAQuarterArc) {
  THtCustomPath p(false);
  // The arc's box is the full circle, 0 to 100, but the quarter drawn fills only its lower right
  // part, 50 to 100 on both axes.
  p.AddArc(0, 0, 100, 100, 0, 90, 1);  // from (100, 50) to (50, 100)
  const TRectF b = SvgPathTightBounds(&p, {});
  EXPECT_NEAR(b.Left, 50, 1e-3);
  EXPECT_NEAR(b.Top, 50, 1e-3);
  EXPECT_NEAR(b.Right, 100, 1e-3);
  EXPECT_NEAR(b.Bottom, 100, 1e-3);
}

struct TDegenerateCase {
  // Becomes the suffix of the test name, so it must be unique and made of letters, digits or
  // underscores.
  const char* Name;
  const char* Data;
  bool Expected;
};

class SvgDegenerate : public ::testing::TestWithParam<TDegenerateCase> {};

TEST_P(SvgDegenerate, Table) {
  THtCustomPath p(false);
  const std::string d = GetParam().Data;
  p.Parse(platform::String(d.begin(), d.end()));
  EXPECT_EQ(SvgPathIsDegenerate(p), GetParam().Expected) << GetParam().Data;
}

TEST(SvgPathGeometry, ArcsAndEllipsesAreNeverDegenerate) {
  THtCustomPath arc(false);
  arc.MoveTo(0, 0);
  arc.LineTo(10, 0);
  // The arc's box has no height, so the drawing is as flat as a line, yet the answer is still
  // false.
  arc.AddArc(0, 0, 10, 0, 0, 90, 1);
  EXPECT_FALSE(SvgPathIsDegenerate(arc));
  THtCustomPath ellipse(false);
  ellipse.MoveTo(0, 0);
  ellipse.AddEllipse(0, 0, 10, 0);
  EXPECT_FALSE(SvgPathIsDegenerate(ellipse));
  THtCustomPath noMove(false);
  noMove.LineTo(5, 5);
  // Makes sure that the path really begins with a line record, whatever kind LineTo stored without
  // a move before it.
  noMove.GetRec(0)->Kind = prLineTo;
  EXPECT_FALSE(SvgPathIsDegenerate(noMove));
}

// Each figure is judged by itself: TwoLines holds points at y = 0 and y = 5, but either figure is
// straight, so the path is degenerate. A lone move is not. Control points count too, which
// separates FlatCurve from BentCurve.
INSTANTIATE_TEST_SUITE_P(
    Paths, SvgDegenerate,
    ::testing::Values(TDegenerateCase{"Diagonal", "M0 0 L10 10 L20 20", true},
                      TDegenerateCase{"Corner", "M0 0 L10 0 L10 10", false},
                      TDegenerateCase{"LoneMove", "M0 0", false},
                      TDegenerateCase{"Arc", "M0 0 A5 5 0 0 1 10 0", false},
                      TDegenerateCase{"TwoLines", "M0 0 L10 0 M0 5 L10 5", true},
                      TDegenerateCase{"ClosedLine", "M0 0 L10 0 Z", true},
                      TDegenerateCase{"FlatCurve", "M0 0 C5 0 10 0 20 0", true},
                      TDegenerateCase{"BentCurve", "M0 0 C5 5 10 0 20 0", false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(SvgPathGeometry, CollinearTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct TCase {
    std::vector<TPointF> Points;
    bool Expected;
  } cases[] = {
      {{{3, 3}, {3, 3}, {3, 3}}, true},
      {{{0, 0}, {1e6f, 0}, {5e5f, 0.1f}}, true},   // 100 allowed off the line there
      {{{0, 0}, {1e6f, 0}, {5e5f, 200}}, false},
      {{{0, 0}, {nan, 1}}, false},
      {{{0, 0}, {1, inf}, {2, 2}}, false},
      {{{0, 0}, {1, 1}}, true},
      {{}, true},
      {{{0, 0}, {10, 0}, {10, 10}}, false},
      {{{5, 5}, {0, 0}, {10, 10}, {2.5f, 2.5f}}, true},
  };
  // The tolerance grows with the extent of the points, so 0.1 passes over a length of 1e6 while 10
  // fails over a length of 10. A point that is not finite gives false even where two finite points
  // would give true, and the order of the points does not matter.
  for (const TCase& c : cases)
    EXPECT_EQ(SvgPointsCollinear(c.Points.data(), static_cast<int32_t>(c.Points.size())), c.Expected)
        << c.Points.size() << " points";
}

TEST(SvgPathGeometry, PointNearSegment) {
  // A horizontal segment: its box is widened to D and only the box decides.
  EXPECT_TRUE(SvgPointNearSegment(0, 0, 100, 0, 50, 1.5f, 4));
  // D is the whole width: 1.5 away lies within half of 4, but 3 does not.
  EXPECT_FALSE(SvgPointNearSegment(0, 0, 100, 0, 50, 3, 4));
  // The box is not lengthened along the segment, so a point 1 past its end is outside although
  // half of D is 2.
  EXPECT_FALSE(SvgPointNearSegment(0, 0, 100, 0, 101, 0, 4));
  // A diagonal wider and taller than D: the distance to the line decides.
  EXPECT_TRUE(SvgPointNearSegment(0, 0, 100, 100, 50, 52, 4));   // 1.41 away
  EXPECT_FALSE(SvgPointNearSegment(0, 0, 100, 100, 10, 90, 4));  // inside the box, far away
  // On the endless line through the segment, but beyond its end, so the box refuses it.
  EXPECT_FALSE(SvgPointNearSegment(0, 0, 100, 100, 150, 150, 4));
  // Huge widths end.
  EXPECT_TRUE(SvgPointNearSegment(0, 0, 0, 0, 1e30f, 0, 3e30f));
}

TEST(SvgPathGeometry, SameSolidStroke) {
  THtBrush brush(0xFF112233);
  THtPen opaque(0xFF112233, 2);
  THtPen half(0x80112233, 2);
  THtBrush halfBrush(0x80112233);
  THtPen halfThin(0x80112233, 0);
  THtPen other(0xFF000000, 2);
  EXPECT_TRUE(SameSolidStroke(&brush, opaque));
  EXPECT_FALSE(SameSolidStroke(&brush, half));  // colours differ in alpha
  // A translucent stroke with a width covers part of the fill, where the two colours blend twice.
  // A pen of width 0 is accepted in the same colour, the 2 wide one below is not.
  EXPECT_TRUE(SameSolidStroke(&halfBrush, halfThin));
  EXPECT_FALSE(SameSolidStroke(&halfBrush, half));
  EXPECT_FALSE(SameSolidStroke(&brush, other));
  EXPECT_FALSE(SameSolidStroke(nullptr, opaque));
  // The colour still equals the pen's, so only the brush kind can change the answer.
  brush.Kind = hbGradient;
  EXPECT_FALSE(SameSolidStroke(&brush, opaque));
}

}  // namespace
}  // namespace vyk
