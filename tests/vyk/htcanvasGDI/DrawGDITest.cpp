// The reference canvas's drawing on a surface: snapped lines, pens at a scale, the
// rectangle outline's two roads, gradients by bands and by meshes, fills with alpha,
// the state stack and clips, transforms and the shadow clip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Surface.h"
#include "platform/rtl/Exception.h"
#include "tests/vyk/htcanvasGDI/GDISupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/Shadows.h"
#include "vyk/htcanvasGDI/GradientsGDI.h"
#include "vyk/htcanvasGDI/PathGDI.h"
#include "vyk/htcanvasGDI/PenGDI.h"

namespace tests {
namespace {

using namespace vyk;
using TGDIScene = TGPSceneOf<THtCanvasGDI>;

std::unique_ptr<THtPen> Pen(THtCanvas& C, uint32_t Color, float Width) {
  return std::unique_ptr<THtPen>(C.ClassType()->PenClass()->Create(Color, Width));
}

std::unique_ptr<THtPath> Path(THtCanvas& C) { return std::unique_ptr<THtPath>(C.ClassType()->PathClass()->Create(false)); }

// The pixels of a row (or of a column, Down) whose alpha is at least half, as
// "first-last" ranges.
std::string CoveredLine(const platform::graphics::TSurface& S, int32_t At, bool Down) {
  const int32_t n = Down ? S.Height() : S.Width();
  const auto on = [&](int32_t i) { return (Down ? S.Pixel(At, i) : S.Pixel(i, At)) >> 24 >= 128; };
  std::string out;
  for (int32_t i = 0; i < n;) {
    if (!on(i)) {
      ++i;
      continue;
    }
    const int32_t first = i;
    while (i < n && on(i)) ++i;
    if (!out.empty()) out += ' ';
    out += std::to_string(first) + "-" + std::to_string(i - 1);
  }
  return out;
}

std::string Covered(const platform::graphics::TSurface& S, int32_t Y) { return CoveredLine(S, Y, false); }
std::string CoveredColumn(const platform::graphics::TSurface& S, int32_t X) { return CoveredLine(S, X, true); }

TEST(THtCanvasGDIDraw, SnapsLinesToWholePixels) {
  TGDIScene s(40, 40);
  EXPECT_EQ(s.Canvas.SnapStart(5.6f), 5);
  EXPECT_EQ(s.Canvas.SnapStart(10.2f), 10);
  EXPECT_EQ(s.Canvas.SnapEnd(20.7f), 21);
  auto pen = Pen(s.Canvas, 0xFF000000, 1);
  s.Canvas.DrawLine(pen.get(), 5.6f, 10.2f, 5.6f, 20.7f);
  s.Canvas.DrawLine(pen.get(), 10.2f, 5.6f, 20.7f, 5.6f);
  s.End();
  // (5, 10) to (5, 21) and (10, 5) to (21, 5): the last pixel is not drawn.
  EXPECT_EQ(CoveredColumn(s.Surface, 5), "10-20");
  EXPECT_EQ(Covered(s.Surface, 5), "10-20");
}

TEST(THtCanvasGDIDraw, DiagonalLinesSnapBothEnds) {
  TGDIScene s(40, 40);
  auto pen = Pen(s.Canvas, 0xFF000000, 1);
  s.Canvas.DrawLine(pen.get(), 10.2f, 10.2f, 20.7f, 20.7f);
  s.End();
  // (10, 10) to (20, 20): one pixel a row from the first to the one before the last.
  EXPECT_EQ(Covered(s.Surface, 9), "");
  EXPECT_EQ(Covered(s.Surface, 10), "10-10");
  EXPECT_EQ(Covered(s.Surface, 19), "19-19");
  EXPECT_EQ(Covered(s.Surface, 20), "");
}

TEST(THtCanvasGDIDraw, PenWidthsAtScaleTwo) {
  // At scale 2 a pen of 1 is two device pixels, one of 3 is six; one that rounds to 0
  // draws a single device pixel.
  TGDIScene s(60, 40, 2);
  auto one = Pen(s.Canvas, 0xFF000000, 1), three = Pen(s.Canvas, 0xFF000000, 3), thin = Pen(s.Canvas, 0xFF000000, 0.4f);
  s.Canvas.DrawLine(one.get(), 5, 2, 5, 15);
  s.Canvas.DrawLine(three.get(), 12, 2, 12, 15);
  s.Canvas.DrawLine(thin.get(), 20, 2, 20, 15);
  s.End();
  EXPECT_EQ(Covered(s.Surface, 10), "9-10 21-26 40-40");
}

TEST(THtCanvasGDIDraw, RectangleOutlines) {
  TGDIScene s(60, 60);
  auto opaque = Pen(s.Canvas, 0xFF000000, 2);
  opaque->SetLineCap(lcRound);
  opaque->SetLineJoin(ljRound);
  s.Canvas.DrawRectangle(opaque.get(), 10, 10, 20, 20);
  // The caller's pen keeps its own caps and joins.
  EXPECT_EQ(opaque->LineCap(), lcRound);
  EXPECT_EQ(opaque->LineJoin(), ljRound);
  // A translucent pen narrower than half a pixel draws nothing; with no height only
  // the top and bottom edges are blended.
  auto thin = Pen(s.Canvas, 0x80000000, 0.4f);
  s.Canvas.DrawRectangle(thin.get(), 40, 5, 10, 10);
  auto flat = Pen(s.Canvas, 0x80FF0000, 2);
  s.Canvas.DrawRectangle(flat.get(), 40, 40, 15, 0);
  s.End();
  // The outline runs inset by half the pen's width: centred on 11 and 29.
  EXPECT_EQ(Covered(s.Surface, 20), "10-11 28-29");
  EXPECT_EQ(Covered(s.Surface, 10), "10-29");
  for (int y = 5; y < 16; ++y) EXPECT_EQ(s.Surface.Pixel(45, y), 0u) << y;
  EXPECT_EQ(StraightPixel(s.Surface, 47, 40) >> 24, 0x80u);
  EXPECT_EQ(StraightPixel(s.Surface, 47, 38) >> 24, 0x80u);
  EXPECT_EQ(s.Surface.Pixel(47, 42), 0u);
}

TEST(THtCanvasGDIDraw, SolidFillsAndAlpha) {
  TGDIScene s(40, 20);
  s.Canvas.FillRectangle(s.Canvas.GetBrush(0x00FF0000), 0, 0, 40, 20);
  s.Canvas.FillRectangle(s.Canvas.GetBrush(0xFF0000FF), 2.4f, 2.6f, 10, 10);
  s.Canvas.FillRectangle(s.Canvas.GetBrush(0x8000FF00), 20, 2, 10, 10);
  s.End();
  // Alpha 0 paints nothing; the opaque rectangle covers rounded edges 2 to 12, 3 to 13.
  EXPECT_EQ(s.Surface.Pixel(1, 1), 0u);
  EXPECT_EQ(Covered(s.Surface, 5), "2-11 20-29");
  EXPECT_EQ(CoveredColumn(s.Surface, 5), "3-12");
  EXPECT_EQ(StraightPixel(s.Surface, 25, 5) >> 24, 0x80u);
}

std::unique_ptr<THtBrush> Linear(THtCanvas& C, const TRectF& R, float Angle, TCardinalArray Colors) {
  std::unique_ptr<THtBrush> brush(C.ClassType()->BrushClass()->CreateGradient(R, 0, 0, Angle, R));
  TSingleArray positions;
  for (size_t i = 0; i < Colors.size(); ++i) positions.push_back(static_cast<float>(i) / (Colors.size() - 1));
  brush->SetGradientColors(positions, Colors);
  return brush;
}

TEST(THtCanvasGDIDraw, AxisGradientsInBands) {
  TGDIScene s(100, 100);
  const TRectF r{0, 0, 100, 50};
  auto across = Linear(s.Canvas, r, 90, {0xFFFF0000, 0xFF0000FF});
  EXPECT_FALSE(IsObliqueGradient(*across));
  s.Canvas.FillRectangle(across.get(), 0, 0, 100, 50);
  const TRectF r2{0, 50, 100, 100};
  auto down = Linear(s.Canvas, r2, 180, {0xFF00FF00, 0xFF000000});
  s.Canvas.FillRectangle(down.get(), 0, 50, 100, 50);
  s.End();
  // Left to right: red at the left, blue at the right, the same colour down a column.
  const uint32_t left = StraightPixel(s.Surface, 0, 20), right = StraightPixel(s.Surface, 99, 20);
  EXPECT_GT((left >> 16) & 0xFF, 240u);
  EXPECT_GT(right & 0xFF, 230u);
  EXPECT_EQ(StraightPixel(s.Surface, 50, 5), StraightPixel(s.Surface, 50, 45));
  // Top to bottom: green fading to black, the same colour along a row.
  EXPECT_GT((StraightPixel(s.Surface, 50, 50) >> 8) & 0xFF, 240u);
  EXPECT_LT((StraightPixel(s.Surface, 50, 99) >> 8) & 0xFF, 20u);
  EXPECT_EQ(StraightPixel(s.Surface, 10, 75), StraightPixel(s.Surface, 90, 75));
}

TEST(THtCanvasGDIDraw, ObliqueGradientsAsMeshes) {
  TGDIScene s(100, 100);
  const TRectF r{0, 0, 100, 100};
  auto brush = Linear(s.Canvas, r, 135, {0xFFFF0000, 0xFF0000FF});
  EXPECT_TRUE(IsObliqueGradient(*brush));
  s.Canvas.FillRectangle(brush.get(), 0, 0, 100, 100);
  s.End();
  // Along a diagonal the colour changes; across it, it stays.
  const uint32_t a = StraightPixel(s.Surface, 10, 10), b = StraightPixel(s.Surface, 90, 90);
  EXPECT_NE(a, b);
  EXPECT_EQ(a >> 24, 0xFFu);
  const uint32_t c = StraightPixel(s.Surface, 70, 30), d = StraightPixel(s.Surface, 30, 70);
  for (int shift : {16, 8, 0}) EXPECT_NEAR(static_cast<int>((c >> shift) & 0xFF), static_cast<int>((d >> shift) & 0xFF), 8);
}

TEST(THtCanvasGDIDraw, ObliqueMeshSlicesAndColours) {
  platform::graphics::TSurface surface(60, 60);
  platform::graphics::TGraphics g(surface);
  THtBrush brush(TRectF{0, 0, 60, 60}, 0, 0, 45, TRectF{0, 0, 60, 60});
  brush.SetGradientColors({0, 0.5f, 1}, {0xFF000000, 0xFF000000, 0xFFFFFFFF});
  EXPECT_TRUE(FillObliqueGradient(g, brush, {0, 0, 60, 60}));
  // Fewer than two colours, or too few positions: no mesh.
  THtBrush lone(TRectF{0, 0, 60, 60}, 0, 0, 45, TRectF{0, 0, 60, 60});
  lone.GradientColors = {0xFF000000};
  lone.GradientPositions = {0};
  EXPECT_FALSE(FillObliqueGradient(g, lone, {0, 0, 60, 60}));
}

TEST(THtCanvasGDIDraw, GradientWithTransparentStopBlends) {
  TGDIScene s(100, 20);
  const TRectF r{0, 0, 100, 20};
  auto brush = Linear(s.Canvas, r, 90, {0xFFFF0000, 0x00FF0000});
  brush->SetColor(0x00000000);  // the brush's own colour has alpha 0: the gradient still paints
  EXPECT_TRUE(HasTranslucentStops(*brush));
  s.Canvas.FillRectangle(brush.get(), 0, 0, 100, 20);
  s.End();
  EXPECT_GT(StraightPixel(s.Surface, 1, 10) >> 24, 240u);
  EXPECT_LT(StraightPixel(s.Surface, 98, 10) >> 24, 15u);
  EXPECT_NEAR(static_cast<int>(StraightPixel(s.Surface, 50, 10) >> 24), 128, 8);
}

TEST(THtCanvasGDIDraw, RadialGradientAsEllipses) {
  TGDIScene s(100, 100);
  std::unique_ptr<THtBrush> brush(
      s.Canvas.ClassType()->BrushClass()->CreateRadialGradient(0, 0, 50, 50, 50, 50, 50, THtMatrixData{}));
  brush->SetGradientColors({0, 1}, {0xFFFFFFFF, 0xFF000000});
  s.Canvas.FillRectangle(brush.get(), 0, 0, 100, 100);
  s.End();
  // The innermost band is the colour at 0.5 / 48, the corners the colour at 1.
  EXPECT_GT(StraightPixel(s.Surface, 50, 50) & 0xFF, 240u);
  EXPECT_EQ(StraightPixel(s.Surface, 1, 1), 0xFF000000u);
  EXPECT_EQ(RadialBandColor(*brush, 1), 0xFF000000u);
  EXPECT_EQ(RadialBandColor(*brush, 0.5 / 48) & 0xFF, 252u);
}

TEST(THtCanvasGDIDraw, FocalGradientOnItsCircle) {
  // The focal point on the circle: A = 0, pixels with g <= 0 stay transparent.
  TGDIScene s(100, 100);
  THtMatrixData m;
  m.Reset();
  std::unique_ptr<THtBrush> brush(s.Canvas.ClassType()->BrushClass()->CreateRadialGradient(0, 0, 50, 50, 90, 50, 40, m));
  brush->ExactGeometry = true;
  brush->SetGradientColors({0, 1}, {0xFFFF0000, 0xFF0000FF});
  EXPECT_TRUE(FocalOutsideCircle(*brush));
  s.Canvas.FillRectangle(brush.get(), 0, 0, 100, 100);
  s.End();
  EXPECT_EQ(s.Surface.Pixel(95, 50), 0u);
  EXPECT_NE(s.Surface.Pixel(40, 50), 0u);
}

TEST(THtCanvasGDIDraw, SwitchesTurnGradientRoadsOff) {
  // The switches are read once per process: each case runs in a fresh process, which
  // ends with _Exit so that the leak check does not see the unfinalised module tables.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto gradientAlpha = [] {
    setenv("ZV_NO_VYKGRADALPHA", "1", 1);
    TGDIScene s(100, 20);
    auto brush = Linear(s.Canvas, {0, 0, 100, 20}, 90, {0xFFFF0000, 0x80FF0000});
    s.Canvas.FillRectangle(brush.get(), 0, 0, 100, 20);
    s.End();
    std::_Exit((StraightPixel(s.Surface, 98, 10) >> 24) == 0xFF ? 0 : 1);
  };
  EXPECT_EXIT(gradientAlpha(), testing::ExitedWithCode(0), "");
  const auto radial = [] {
    setenv("ZV_NO_RADIALGRAD", "1", 1);
    TGDIScene s(60, 60);
    std::unique_ptr<THtBrush> brush(
        s.Canvas.ClassType()->BrushClass()->CreateRadialGradient(0, 0, 30, 30, 30, 30, 30, THtMatrixData{}));
    brush->SetGradientColors({0, 1}, {0xFFFFFFFF, 0xFF000000});
    brush->SetColor(0xFF00FF00);
    s.Canvas.FillRectangle(brush.get(), 0, 0, 60, 60);
    s.End();
    std::_Exit(StraightPixel(s.Surface, 30, 30) == 0xFF00FF00 ? 0 : 1);
  };
  EXPECT_EXIT(radial(), testing::ExitedWithCode(0), "");
  // Any other value leaves the road on.
  const auto other = [] {
    setenv("ZV_NO_RADIALGRAD", "1 ", 1);
    TGDIScene s(60, 60);
    std::unique_ptr<THtBrush> brush(
        s.Canvas.ClassType()->BrushClass()->CreateRadialGradient(0, 0, 30, 30, 30, 30, 30, THtMatrixData{}));
    brush->SetGradientColors({0, 1}, {0xFFFFFFFF, 0xFF000000});
    brush->SetColor(0xFF00FF00);
    s.Canvas.FillRectangle(brush.get(), 0, 0, 60, 60);
    s.End();
    std::_Exit(StraightPixel(s.Surface, 30, 30) != 0xFF00FF00 ? 0 : 1);
  };
  EXPECT_EXIT(other(), testing::ExitedWithCode(0), "");
}

TEST(THtCanvasGDIDraw, StateStackAndClips) {
  TGDIScene s(60, 60);
  EXPECT_THROW(
      {
        try {
          s.Canvas.RestoreState();
        } catch (const platform::Exception& e) {
          EXPECT_STREQ(e.what(), "Restore from empty GDI state stack");
          throw;
        }
      },
      platform::Exception);
  s.Canvas.SaveState();
  s.Canvas.IntersectClip(TRectF{10, 10, 30, 30});
  // A two-point path, and a path that lies wholly outside, leave the clip alone.
  auto two = Path(s.Canvas);
  two->MoveTo(0, 0);
  two->LineTo(50, 50);
  s.Canvas.IntersectClip(two.get());
  auto outside = Path(s.Canvas);
  outside->MoveTo(40, 40);
  outside->LineTo(55, 40);
  outside->LineTo(55, 55);
  outside->CloseFigure();
  s.Canvas.IntersectClip(outside.get());
  s.Canvas.FillRectangle(s.Canvas.GetBrush(0xFF000000), 0, 0, 60, 60);
  s.Canvas.RestoreState();
  s.Canvas.FillRectangle(s.Canvas.GetBrush(0xFFFF0000), 0, 50, 60, 10);
  s.End();
  EXPECT_EQ(Covered(s.Surface, 20), "10-29");
  EXPECT_EQ(Covered(s.Surface, 5), "");
  EXPECT_EQ(Covered(s.Surface, 55), "0-59");
}

TEST(THtCanvasGDIDraw, PathClipsAndLossyTransfers) {
  TGDIScene s(60, 60);
  auto triangle = Path(s.Canvas);
  triangle->MoveTo(0, 0);
  triangle->LineTo(60, 0);
  triangle->LineTo(0, 60);
  triangle->CloseFigure();
  s.Canvas.SaveState();
  s.Canvas.IntersectClip(triangle.get());
  s.Canvas.FillRectangle(s.Canvas.GetBrush(0xFF000000), 0, 0, 60, 60);
  s.Canvas.RestoreState();
  // A clip path whose transfer lost records is not applied.
  auto lossy = Path(s.Canvas);
  lossy->MoveTo(0, 0);
  lossy->LineTo(5, 0);
  lossy->LineTo(5, 5);
  lossy->CloseFigure();
  lossy->SetClipTransferLossy(true);
  s.Canvas.SaveState();
  s.Canvas.IntersectClip(lossy.get());
  s.Canvas.FillRectangle(s.Canvas.GetBrush(0xFFFF0000), 50, 50, 10, 10);
  s.Canvas.RestoreState();
  s.End();
  // Pixel centres on the edge count as inside.
  EXPECT_EQ(Covered(s.Surface, 10), "0-50");
  EXPECT_EQ(Covered(s.Surface, 55), "0-5 50-59");
}

TEST(THtCanvasGDIDraw, DegenerateTransformsStayInvertible) {
  TGDIScene s(20, 20);
  THtMatrixData zero;
  zero.Init(0, 0, 0, 0, 5, 5);
  zero.UpdateFlags();
  s.Canvas.MatrixTransform(zero, false);
  EXPECT_FLOAT_EQ(s.Canvas.CurrentMatrix()->a11(), 1e-6f);
  EXPECT_FLOAT_EQ(s.Canvas.CurrentMatrix()->a22(), 1e-6f);
  EXPECT_FLOAT_EQ(s.Canvas.CurrentMatrix()->a31(), 5);
}

TEST(THtCanvasGDIDraw, ShadowsStayOutsideTheirBox) {
  TGDIScene s(80, 80);
  THtShadowProps props;
  MakeShadowProps(props, {20, 20, 60, 60}, 0, true, 4, 4, 2, 0xFF000000, 255, false);
  s.Canvas.DrawShadow(nullptr, props);
  s.End();
  EXPECT_EQ(s.Surface.Pixel(40, 40), 0u);
  EXPECT_GT(s.Surface.Pixel(62, 50) >> 24, 0u);
}

TEST(THtCanvasGDIDraw, ClassSlots) {
  const auto& info = THtCanvasGDI::ClassInfo;
  EXPECT_EQ(info.GetFlags().Bits(), 311u);
  EXPECT_EQ(info.PenClass(), &THtPenGDI::ClassInfo);
  EXPECT_EQ(info.PathClass(), &THtPathGDI::ClassInfo);
  EXPECT_EQ(info.SharedFontCollection(), info.SharedFontCollection());
  String family = u"FONT AWESOME 5 free";
  info.DecodeFontFamily(family);
  EXPECT_EQ(family, u"Font Awesome 5 Free Solid");
  family = u"Font Awesome 5 Free Solid";
  info.DecodeFontFamily(family);
  EXPECT_EQ(family, u"Font Awesome 5 Free Solid");
  TGDIScene s(10, 10);
  EXPECT_FALSE(s.Canvas.Print(nullptr, u"x"));
  auto box = Path(s.Canvas);
  box->AddRectangle(2, 2, 5, 5);
  EXPECT_TRUE(info.PointInPath(4.4f, 4.4f, box.get()));
  EXPECT_FALSE(info.PointInPath(8, 8, box.get()));
}

TEST(THtCanvasGDIDraw, DashedPensRebuildForTheScale) {
  TGDIScene s(80, 20, 2);
  auto pen = Pen(s.Canvas, 0xFF000000, 1);
  const float dashes[] = {3, 3};
  pen->SetDashes(dashes);
  s.Canvas.DrawLine(pen.get(), 1, 5, 39, 5);
  EXPECT_FLOAT_EQ(static_cast<THtPenGDI*>(pen.get())->FScale, 2);
  s.End();
  // Dashes of 3 units are 6 device pixels, their gaps as long.
  EXPECT_EQ(Covered(s.Surface, 10).substr(0, 11), "2-7 14-19 2");
}


// A radial gradient is centred on its own centre in every fill of both canvases,
// whatever offset the brush carries: white at (60, 50), the last colour far from it.
template <class TCanvas>
void CheckRadialCentre(const char* CanvasName) {
  enum TFill { fRectangle, fPath, fEllipse };
  for (TFill fill : {fRectangle, fPath, fEllipse}) {
    for (float offset : {0.0f, 30.0f}) {
      TGPSceneOf<TCanvas> s(120, 100);
      std::unique_ptr<THtBrush> b(
          s.Canvas.ClassType()->BrushClass()->CreateRadialGradient(offset, offset, 60, 50, 60, 50, 30, HtIdentityMatrix()));
      b->SetGradientColors({0, 1}, {0xFFFFFFFF, 0xFF000080});
      std::unique_ptr<THtPath> path(s.Canvas.ClassType()->PathClass()->Create(false));
      path->AddRectangle(10, 10, 100, 80);
      if (fill == fRectangle) s.Canvas.FillRectangle(b.get(), 10, 10, 100, 80);
      if (fill == fPath) s.Canvas.FillPath(b.get(), path.get());
      if (fill == fEllipse) s.Canvas.FillEllipse(b.get(), 10, 10, 100, 80);
      s.End();
      const uint32_t centre = StraightPixel(s.Surface, 60, 50);
      EXPECT_GE(centre & 0xFF, 0xF0u) << CanvasName << " fill " << fill << " offset " << offset;
      EXPECT_GE((centre >> 16) & 0xFF, 0xF0u) << CanvasName << " fill " << fill << " offset " << offset;
      const uint32_t out = StraightPixel(s.Surface, 60, 88);
      EXPECT_LE((out >> 16) & 0xFF, 0x10u) << CanvasName << " fill " << fill << " offset " << offset;
    }
  }
}

TEST(RadialGradients, CentredOnTheBrushesCentreInEveryFill) {
  CheckRadialCentre<THtCanvasGP>("raster");
  CheckRadialCentre<THtCanvasGDI>("reference");
}

}  // namespace
}  // namespace tests
