// The second family's paths: figures through the geometry's sink beside the record
// path, arcs from where their rays meet the ellipse, the winding of a first rectangle,
// rounded rectangles, bounds, transforms and replay.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/com/ComError.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/DXGeometry.h"
#include "vyk/htcanvasDX/PathDX.h"

namespace vyk {
namespace {

using platform::graphics::TGraphicsPath;
using platform::graphics::TPointD;
using tests::AlphaRow;
using TDXScene = tests::TGPSceneOf<THtCanvasDX>;

const TGraphicsPath& Figures(const THtPathDX& P) { return P.Geometry()->Figures(); }

struct TArcCase {
  const char* Name;
  float X, Y, W, H, Start, Sweep;
  TPointD From, To;
};

class TArcTable : public testing::TestWithParam<TArcCase> {};

TEST_P(TArcTable, RunsBetween) {
  const TArcCase& c = GetParam();
  THtPathDX path(false);
  path.AddArc(c.X, c.Y, c.W, c.H, c.Start, c.Sweep, 1);
  path.EndPath();
  const auto& f = Figures(path).Figures();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NEAR(f[0].Points.front().X, c.From.X, 0.001);
  EXPECT_NEAR(f[0].Points.front().Y, c.From.Y, 0.001);
  EXPECT_NEAR(f[0].Points.back().X, c.To.X, 0.001);
  EXPECT_NEAR(f[0].Points.back().Y, c.To.Y, 0.001);
  EXPECT_FALSE(f[0].Closed);
  // Recorded as one arc.
  ASSERT_EQ(path.CustomPath()->Count(), 1);
  EXPECT_EQ(path.CustomPath()->GetRec(0)->Kind, prArc);
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, TArcTable,
    testing::Values(TArcCase{"QuarterOn100x50", 0, 0, 100, 50, 0, 90, {100, 25}, {50, 50}},
                    TArcCase{"Backwards", 0, 0, 100, 50, 90, -90, {50, 50}, {100, 25}},
                    TArcCase{"RayNotParameter", 10, 10, 40, 20, 45, 45, {30 + 20 / std::sqrt(5.0), 20 + 20 / std::sqrt(5.0)}, {30, 30}},
                    TArcCase{"LargeArc", 0, 0, 40, 40, 180, 270, {0, 20}, {20, 40}},
                    TArcCase{"WholeTurnClosesOnItsStart", 0, 0, 40, 20, 0, 360, {40, 10}, {40, 10}}),
    [](const testing::TestParamInfo<TArcCase>& Info) { return std::string(Info.param.Name); });

TEST(THtPathDX, AWholeTurnDrawsTheWholeEllipse) {
  THtPathDX path(false);
  path.AddEllipse(0, 0, 40, 20);
  TRectF bounds;
  path.GetBounds(bounds, nullptr);
  EXPECT_NEAR(bounds.Left, 0, 0.01);
  EXPECT_NEAR(bounds.Top, 0, 0.01);
  EXPECT_NEAR(bounds.Right, 40, 0.01);
  EXPECT_NEAR(bounds.Bottom, 20, 0.01);
  EXPECT_TRUE(path.Geometry()->FillContainsPoint({20, 10}, 0.1));
  EXPECT_TRUE(path.Geometry()->FillContainsPoint({2, 10}, 0.1));
}

TEST(THtPathDX, AnArcWithoutHeightIsALineToItsCorner) {
  THtPathDX path(false);
  path.MoveTo(5, 5);
  path.AddArc(20, 30, 10, 0, 0, 90, 1);
  path.EndPath();
  const auto& f = Figures(path).Figures();
  ASSERT_EQ(f.size(), 1u);
  ASSERT_EQ(f[0].Points.size(), 2u);
  EXPECT_DOUBLE_EQ(f[0].Points[1].X, 20);
  EXPECT_DOUBLE_EQ(f[0].Points[1].Y, 30);
}

TEST(THtPathDX, MovesAndLinesMakeOpenFiguresAndAFirstLineOnlyStartsOne) {
  THtPathDX path(false);
  path.LineTo(1, 1);  // starts the figure, draws nothing
  path.LineTo(9, 1);
  path.LineTo(9, 9);
  path.MoveTo(20, 20);
  path.LineTo(30, 20);
  path.EndPath();
  const auto& f = Figures(path).Figures();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].Points.size(), 3u);
  EXPECT_FALSE(f[0].Closed);
  EXPECT_FALSE(f[1].Closed);
  // An open figure fills as a polygon.
  EXPECT_TRUE(path.Geometry()->FillContainsPoint({8, 3}, 0.1));
}

TEST(THtPathDX, AFirstRectangleFillsWindingAndIsClosed) {
  THtPathDX path(false);
  path.AddRectangle(0, 0, 10, 10);
  path.AddRectangle(2, 2, 6, 6);
  EXPECT_FALSE(path.GetFillModeWinding());  // the property keeps its own value
  path.EndPath();
  EXPECT_TRUE(path.Geometry()->Winding());
  EXPECT_TRUE(path.Geometry()->FillContainsPoint({5, 5}, 0.1));
  EXPECT_TRUE(Figures(path).Figures()[0].Closed);
  THtPathDX after(false);
  after.MoveTo(0, 0);
  after.AddRectangle(2, 2, 6, 6);
  after.EndPath();
  EXPECT_FALSE(after.Geometry()->Winding());
}

TEST(THtPathDX, TheFillModeCanChangeAfterFiguresWereAdded) {
  // A star whose fill mode is set after its figure: no error, and no hole when winding.
  THtPathDX star(false);
  static constexpr float kPoints[5][2] = {{0, -40}, {23.5f, 32.4f}, {-38, -12.4f}, {38, -12.4f}, {-23.5f, 32.4f}};
  star.MoveTo(50 + kPoints[0][0], 50 + kPoints[0][1]);
  for (int i = 1; i < 5; ++i) star.LineTo(50 + kPoints[i][0], 50 + kPoints[i][1]);
  star.CloseFigure();
  star.SetFillModeWinding(true);
  EXPECT_NO_THROW(star.EndPath());
  EXPECT_TRUE(star.Geometry()->FillContainsPoint({50, 50}, 0.1));
}

TEST(THtPathDX, BoundsAreTightAndZeroForAnEmptyPath) {
  THtPathDX empty(false);
  TRectF r{1, 1, 1, 1};
  empty.GetBounds(r, nullptr);
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Right, 0);
  THtPathDX curve(false);
  curve.MoveTo(0, 0);
  const TPointF controls[] = {{0, 40}, {40, 40}, {40, 0}};
  curve.AddBeziers(controls);
  THtMatrixData twice;
  twice.Init(2, 0, 0, 2, 0, 0);
  curve.GetBounds(r, &twice);
  EXPECT_NEAR(r.Bottom, 60, 0.001);  // the curve's lowest point, not its control points'
  EXPECT_NEAR(r.Right, 80, 0.001);
}

TEST(THtPathDX, ARoundedRectangleReplacesTheGeometry) {
  THtPathDX path(false);
  path.MoveTo(0, 15);
  path.LineTo(29, 15);
  path.AddRoundRect(0, 0, 20, 10, 3, 3);
  path.LineTo(29, 29);
  TRectF r;
  path.GetBounds(r, nullptr);
  EXPECT_NEAR(r.Right, 20, 0.001);
  EXPECT_NEAR(r.Bottom, 10, 0.001);
  TDXScene s(30, 30);
  s.Canvas.FillPath(s.Canvas.GetBrush(0xFF000000), &path);
  s.End();
  EXPECT_EQ(AlphaRow(s.Surface, 5), "####################..........");
  EXPECT_EQ(AlphaRow(s.Surface, 25, 1), std::string(30, '.'));
}

TEST(THtPathDX, TransformMovesOnlyTheRecordPath) {
  THtPathDX path(false);
  path.AddRectangle(0, 0, 10, 10);
  THtMatrixData move;
  move.Init(1, 0, 0, 1, 100, 0);
  path.Transform(move);
  TRectF recorded;
  path.CustomPath()->GetBounds(recorded, nullptr);
  EXPECT_FLOAT_EQ(recorded.Left, 100);
  TRectF drawn;
  path.GetBounds(drawn, nullptr);
  EXPECT_FLOAT_EQ(drawn.Left, 0);
}

TEST(THtPathDX, AddPathReplaysTheRecordsAndCloneSharesTheGeometry) {
  THtCustomPath source(false);
  source.MoveTo(0, 0);
  source.LineTo(10, 0);
  const TPointF curve[] = {{10, 5}, {5, 10}, {0, 10}};
  source.AddBeziers(curve);
  source.CloseFigure();
  source.AddArc(20, 0, 10, 10, 0, 180, 1);
  THtPathDX path(false);
  path.AddPath(&source);
  path.EndPath();
  const auto& f = Figures(path).Figures();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_TRUE(f[0].Closed);
  EXPECT_EQ(path.CustomPath()->Count(), source.Count());
  std::unique_ptr<THtPath> copy(path.Clone());
  auto* dx = dynamic_cast<THtPathDX*>(copy.get());
  ASSERT_NE(dx, nullptr);
  EXPECT_EQ(dx->Geometry(), path.Geometry());
  EXPECT_EQ(dx->CustomPath()->AsString(), path.CustomPath()->AsString());
}

TEST(THtPathDX, ClearStartsAfresh) {
  THtPathDX path(false);
  path.AddRectangle(0, 0, 10, 10);
  path.EndPath();
  path.Clear();
  EXPECT_TRUE(path.Empty());
  path.MoveTo(1, 1);
  path.LineTo(5, 1);
  path.EndPath();
  EXPECT_EQ(Figures(path).Figures().size(), 1u);
  EXPECT_EQ(path.CustomPath()->Count(), 2);
}

}  // namespace
}  // namespace vyk
