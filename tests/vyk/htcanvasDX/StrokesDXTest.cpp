// The second family's strokes, fills and brushes: pixel snapping, stroke styles of
// pens, linear gradients' start and end points, the brush caches and the hit tests.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/graphics/Surface.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvasDX/BrushDX.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/DXTarget.h"
#include "vyk/htcanvasDX/PathDX.h"

namespace vyk {
namespace {

using tests::AlphaRow;
using tests::StraightPixel;
using TDXScene = tests::TGPSceneOf<THtCanvasDX>;

THtMatrixData Matrix(float A11, float A12, float A21, float A22) {
  THtMatrixData m;
  m.Init(A11, A12, A21, A22, 0, 0);
  return m;
}

const THtMatrixData kRotation = Matrix(0.866f, 0.5f, -0.5f, 0.866f);

enum TSnap { Length, Coord, CoordHalf, Width };

struct TSnapCase {
  const char* Name;
  THtMatrixData M;
  TSnap Kind;
  float In;
  float Out;
};

class TSnapTable : public testing::TestWithParam<TSnapCase> {};

TEST_P(TSnapTable, Snaps) {
  const TSnapCase& c = GetParam();
  TDXScene s(4, 4);
  s.Canvas.MatrixTransform(c.M, false);
  float out = 0;
  switch (c.Kind) {
    case Length: out = s.Canvas.SnapLength(c.In); break;
    case Coord: out = s.Canvas.SnapCoord(c.In, false); break;
    case CoordHalf: out = s.Canvas.SnapCoord(c.In, true); break;
    case Width: out = s.Canvas.SnapWidth(c.In); break;
  }
  EXPECT_FLOAT_EQ(out, c.Out);
}

INSTANTIATE_TEST_SUITE_P(
    Matrices, TSnapTable,
    testing::Values(
        // 1 x 1.5 rounds half away from zero: two device pixels.
        TSnapCase{"OnePixelPenAtScale1_5", Matrix(1.5f, 0, 0, 1.5f), Width, 1, 2 / 1.5f},
        TSnapCase{"PenBelowHalfAPixelMore", Matrix(1.5f, 0, 0, 1.5f), Width, 0.9f, 1 / 1.5f},
        TSnapCase{"ThinPenIsOneDevicePixel", Matrix(1, 0, 0, 1), Width, 0.3f, 1},
        TSnapCase{"PenInWholeDevicePixels", Matrix(2, 0, 0, 2), Width, 1.3f, 1.5f},
        TSnapCase{"PenUnderRotationUnchanged", kRotation, Width, 1, 1},
        TSnapCase{"NoPen", Matrix(2, 0, 0, 2), Width, 0, 0},
        TSnapCase{"CoordUnderIdentityUnchanged", Matrix(1, 0, 0, 1), CoordHalf, 3.3f, 3.3f},
        TSnapCase{"CoordAtScale9Unchanged", Matrix(9, 0, 0, 9), CoordHalf, 3.3f, 3.3f},
        TSnapCase{"CoordOnPixelCentre", Matrix(2, 0, 0, 2), CoordHalf, 3.3f, 3.25f},
        TSnapCase{"CoordOnPixelEdge", Matrix(2, 0, 0, 2), Coord, 3.3f, 3.5f},
        TSnapCase{"LengthHalfAwayFromZero", Matrix(1, 0, 0, 1), Length, -2.5f, -3},
        TSnapCase{"LengthAtScale", Matrix(2, 0, 0, 2), Length, 3.3f, 3.5f},
        TSnapCase{"LengthUnderRotationUnchanged", kRotation, Length, 3.3f, 3.3f}),
    [](const testing::TestParamInfo<TSnapCase>& Info) { return std::string(Info.param.Name); });

TEST(THtCanvasDXStrokes, AOnePixelPenAtScale1_5CoversWholeDeviceRows) {
  TDXScene s(30, 30, 1.5f);
  s.Canvas.DrawLine(s.Canvas.GetPen(0xFF000000, 1), 2, 10, 18, 10);
  s.End();
  const std::string line = std::string(3, '.') + std::string(24, '#') + std::string(3, '.');
  EXPECT_EQ(AlphaRow(s.Surface, 13, 1), std::string(30, '.'));
  EXPECT_EQ(AlphaRow(s.Surface, 14), line);
  EXPECT_EQ(AlphaRow(s.Surface, 15), line);
  EXPECT_EQ(AlphaRow(s.Surface, 16, 1), std::string(30, '.'));
}

struct TStyleCase {
  const char* Name;
  THtPenStyle Style;
  THtLineCap Cap;
  THtLineJoin Join;
  std::vector<float> Dashes;  // absolute
  TDXDashStyle DashStyle;
  TDXCap StartCap;
  TDXCap DashCap;
  TDXJoin LineJoin;
};

class TStrokeStyleTable : public testing::TestWithParam<TStyleCase> {};

TEST_P(TStrokeStyleTable, Maps) {
  const TStyleCase& c = GetParam();
  THtCanvasDX canvas;
  THtPen pen(0xFF000000, 2);
  pen.SetStyle(c.Style);
  pen.SetLineCap(c.Cap);
  pen.SetLineJoin(c.Join);
  pen.SetDashes(c.Dashes);
  pen.SetDashOffset(4);
  const auto style = canvas.GetStrokeStyle(pen);
  EXPECT_EQ(style->DashStyle, c.DashStyle);
  EXPECT_EQ(style->StartCap, c.StartCap);
  EXPECT_EQ(style->EndCap, c.StartCap);
  EXPECT_EQ(style->DashCap, c.DashCap);
  EXPECT_EQ(style->LineJoin, c.LineJoin);
  EXPECT_FLOAT_EQ(style->MiterLimit, 0);
  EXPECT_FLOAT_EQ(style->DashOffset, 2);  // in widths
  if (!c.Dashes.empty()) {
    EXPECT_EQ(style->Dashes, std::vector<float>({3, 1}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pens, TStrokeStyleTable,
    testing::Values(
        TStyleCase{"DashesGetSquareCaps", hpsDash, lcRound, ljMiter, {}, TDXDashStyle::Dash, TDXCap::Square,
                   TDXCap::Square, TDXJoin::Miter},
        TStyleCase{"DotsToo", hpsDot, lcFlat, ljBevel, {}, TDXDashStyle::Dot, TDXCap::Square, TDXCap::Square,
                   TDXJoin::Bevel},
        TStyleCase{"SolidKeepsItsCap", hpsSolid, lcRound, ljRound, {}, TDXDashStyle::Solid, TDXCap::Round,
                   TDXCap::Flat, TDXJoin::Round},
        TStyleCase{"OwnDashesEndFlat", hpsDashDot, lcSquare, ljMiter, {6, 2}, TDXDashStyle::Custom, TDXCap::Flat,
                   TDXCap::Flat, TDXJoin::Miter}),
    [](const testing::TestParamInfo<TStyleCase>& Info) { return std::string(Info.param.Name); });

TEST(THtCanvasDXStrokes, APlainPenTakesTheCanvassOwnStyle) {
  THtCanvasDX canvas;
  const THtPen pen(0xFF000000, 3);
  const auto style = canvas.GetStrokeStyle(pen);
  EXPECT_EQ(style, canvas.GetStrokeStyle(pen));
  EXPECT_EQ(style->DashStyle, TDXDashStyle::Solid);
  EXPECT_EQ(style->StartCap, TDXCap::Flat);
  EXPECT_FLOAT_EQ(style->MiterLimit, 4);
}

TEST(THtCanvasDXStrokes, NamedDashesEndSquareAndOwnDashesFlat) {
  TDXScene s(45, 25);
  THtPen dashed(0xFF000000, 2);
  dashed.SetStyle(hpsDash);
  dashed.SetLineCap(lcRound);
  s.Canvas.DrawLine(&dashed, 10, 5, 40, 5);
  THtPen own(0xFF000000, 2);
  const float pattern[] = {6, 2};
  own.SetDashes(pattern);
  s.Canvas.DrawLine(&own, 10, 15, 40, 15);
  s.End();
  EXPECT_EQ(AlphaRow(s.Surface, 4), ".........######..######..######..######......");
  EXPECT_EQ(AlphaRow(s.Surface, 14), "..........######..######..######..######.....");
}

struct TGradientCase {
  const char* Name;
  float Angle;
  float Stored;
  TPointF Start, End;
};

class TLinearGradientTable : public testing::TestWithParam<TGradientCase> {};

TEST_P(TLinearGradientTable, RunsBetween) {
  const TGradientCase& c = GetParam();
  THtCanvasDX canvas;
  const TRectF r{0, 0, 100, 50};
  THtBrushDX brush(r, 0, 0, 0, r);
  brush.Angle = c.Angle;
  brush.SetGradientColors({0, 1}, {0xFFFF0000, 0xFF0000FF});
  const auto dx = canvas.CreateLinearBrush(brush);
  EXPECT_FLOAT_EQ(brush.Angle, c.Stored);
  EXPECT_NEAR(dx->Start().X, c.Start.X, 0.01);
  EXPECT_NEAR(dx->Start().Y, c.Start.Y, 0.01);
  EXPECT_NEAR(dx->End().X, c.End.X, 0.01);
  EXPECT_NEAR(dx->End().Y, c.End.Y, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, TLinearGradientTable,
    testing::Values(TGradientCase{"Minus90IsStoredAs270", -90, 270, {100, 0}, {0, 0}},
                    TGradientCase{"Right", 90, 90, {0, 50}, {100, 50}},
                    TGradientCase{"Up", 0, 0, {0, 50}, {0, 0}},
                    TGradientCase{"Down", 180, 180, {0, 0}, {0, 50}},
                    TGradientCase{"SteeperThanTheBox", 45, 45, {0, 50}, {35.355f, 0}},
                    TGradientCase{"Over720", 810, 90, {0, 50}, {100, 50}}),
    [](const testing::TestParamInfo<TGradientCase>& Info) { return std::string(Info.param.Name); });

TEST(THtCanvasDXStrokes, AGradientAtMinus90RunsFromTheRightToTheLeft) {
  TDXScene s(100, 10);
  const TRectF r{0, 0, 100, 10};
  THtBrushDX brush(r, 0, 0, 0, r);
  brush.Angle = -90;
  brush.SetGradientColors({0, 1}, {0xFFFF0000, 0xFF0000FF});
  s.Canvas.FillRectangle(&brush, r);
  s.End();
  EXPECT_GT((StraightPixel(s.Surface, 99, 5) >> 16) & 0xFF, 240u);  // red on the right
  EXPECT_GT(StraightPixel(s.Surface, 0, 5) & 0xFF, 240u);           // blue on the left
}

TEST(THtCanvasDXStrokes, BrushesAreMadeOnceAndKept) {
  TDXScene s(10, 10);
  const TRectF r{0, 0, 10, 10};
  THtBrushDX gradient(r, 0, 0, 90, r);
  gradient.SetGradientColors({0, 1}, {0xFFFF0000, 0xFF0000FF});
  const auto first = s.Canvas.GetDXBrush(&gradient);
  gradient.SetGradientColors({0, 1}, {0xFF00FF00, 0xFF00FF00});
  EXPECT_EQ(s.Canvas.GetDXBrush(&gradient), first);
  // One solid brush serves every colour.
  THtBrushDX red(0xFFFF0000), blue(0xFF0000FF);
  const auto solid = s.Canvas.GetDXBrush(&red);
  EXPECT_EQ(s.Canvas.GetDXBrush(&blue), solid);
  EXPECT_EQ(solid->Color(), 0xFF0000FFu);
  // An image brush without a picture, a radial one without colours: nothing drawn.
  THtBrushDX image(0xFFFF0000);
  image.Kind = hbImage;
  EXPECT_EQ(s.Canvas.GetDXBrush(&image)->Color(), 0u);
  THtBrushDX radial(0, 0, 5, 5, 5, 5, 5, HtIdentityMatrix());
  s.Canvas.FillEllipse(&radial, 0, 0, 10, 10);
  s.End();
  EXPECT_EQ(AlphaRow(s.Surface, 5, 1), "..........");
}

TEST(THtCanvasDXStrokes, ATransparentSolidFillDrawsNothingAndAGradientAlways) {
  TDXScene s(10, 2);
  s.Canvas.Clear(0xFFFFFFFF);
  s.Canvas.FillRectangle(s.Canvas.GetBrush(0x00000000), 0, 0, 5, 2);
  const TRectF r{5, 0, 10, 2};
  THtBrushDX gradient(r, 0, 0, 90, r);  // its own colour is transparent
  gradient.SetGradientColors({0, 1}, {0xFF000000, 0xFF000000});
  s.Canvas.FillRectangle(&gradient, r);
  s.End();
  EXPECT_EQ(StraightPixel(s.Surface, 2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(StraightPixel(s.Surface, 7, 1), 0xFF000000u);
}

TEST(THtCanvasDXStrokes, HitTestsOnThePathsGeometry) {
  THtPathDX path(false);
  path.AddRectangle(10, 10, 20, 20);
  const THtCanvasClass c = &THtCanvasDX::ClassInfo;
  EXPECT_TRUE(c->PointInPath(15, 15, &path));
  EXPECT_FALSE(c->PointInPath(5, 5, &path));
  EXPECT_TRUE(c->PointOnPath(10.5f, 20, &path, 2));
  EXPECT_FALSE(c->PointOnPath(15, 15, &path, 2));
}

}  // namespace
}  // namespace vyk
