// The raster canvas: its place as the default canvas, scenes and their targets,
// states, snapping, clips, the drawing objects kept in step with their graphics
// objects, and shapes as pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Paint.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvasGDIP/BrushGP.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htcanvasGDIP/FontGP.h"
#include "vyk/htcanvasGDIP/GPFontCollection.h"
#include "vyk/htcanvasGDIP/PathGP.h"
#include "vyk/htcanvasGDIP/PenGP.h"
#include "vyk/htdirect2d.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"

namespace vyk {
namespace {

using platform::graphics::TAffine;
using platform::graphics::TGraphics;
using platform::graphics::TPaintKind;
using platform::graphics::TSmoothing;
using platform::graphics::TSurface;
using tests::AlphaRow;
using tests::StraightPixel;
using tests::TGPScene;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

TEST(THtCanvasGP, IsTheDefaultCanvasEvenWhereDirectXIsSupported) {
  // The accelerated canvas can be set up here; making it the default is its start-up's
  // decision, not this canvas's.
  EXPECT_EQ(HtDefaultCanvasClass, &THtCanvasGP::ClassInfo);
  EXPECT_TRUE(IsDirectXSupported());
  EXPECT_NE(HtDirect2DEntryPoints().D3D11CreateDevice, nullptr);
  EXPECT_NE(HtDirect2DEntryPoints().D2D1CreateFactory, nullptr);
  EXPECT_NE(D2DHelper(), nullptr);
  const THtCanvasClass c = &THtCanvasGP::ClassInfo;
  EXPECT_EQ(c->BrushClass(), &THtBrushGP::ClassInfo);
  EXPECT_EQ(c->PenClass(), &THtPenGP::ClassInfo);
  EXPECT_EQ(c->FontClass(), &THtFontGP::ClassInfo);
  EXPECT_EQ(c->PathClass(), &THtPathGP::ClassInfo);
  EXPECT_EQ(c->GetFlags(), THtCanvasFlags({hcfNeedBuffer, hcfCacheTextWidth, hcfScaleCanvasDrawing,
                                           hcfSupportsSimpleLayouts, hcfFullRepaint}));
  EXPECT_EQ(c->SharedFontCollection(), c->SharedFontCollection());
  EXPECT_TRUE(c->SharedFontCollection()->Shared);
  std::unique_ptr<THtFontCollection> own(c->CreateFontCollection());
  EXPECT_NE(dynamic_cast<THtGPFontCollection*>(own.get()), nullptr);
  EXPECT_FALSE(own->Shared);
  EXPECT_TRUE(c->HasFont(u"Arial"));
  EXPECT_TRUE(c->HasFont(u"Liberation Serif"));
}

TEST(THtCanvasGP, SceneTargets) {
  THtCanvasGP canvas;
  THtCanvasScene scene;
  scene.Init({0, 0, 10, 10}, nullptr);
  EXPECT_THROW(
      {
        try {
          canvas.BeginScene(scene);
        } catch (const platform::Exception& e) {
          EXPECT_EQ(e.Message(), u"No canvas handle provided");
          throw;
        }
      },
      platform::Exception);
  // A caller's graphics object keeps its own state after the scene.
  TSurface surface(10, 10);
  TGraphics mine(surface);
  mine.SetTransform(TAffine::Translation(1, 2));
  scene.Init({0, 0, 10, 10}, static_cast<platform::graphics::TPaintTarget*>(&mine));
  scene.OffsetX = 3;
  scene.Scale = 2;
  canvas.BeginScene(scene);
  EXPECT_EQ(canvas.GPGraphics(), &mine);
  const TAffine& t = mine.Transform();
  EXPECT_FLOAT_EQ(static_cast<float>(t.A11), 2);
  EXPECT_FLOAT_EQ(static_cast<float>(t.Dx), 6);  // the offset at the scene's scale
  canvas.SaveState();
  canvas.TranslateTransform(5, 5);
  canvas.RestoreState();
  EXPECT_FLOAT_EQ(static_cast<float>(mine.Transform().Dx), 6);
  canvas.EndScene();
  EXPECT_EQ(mine.Transform().Dx, 1);
  EXPECT_EQ(mine.Transform().Dy, 2);
  // The next scene without a target paints on the last one.
  scene.Canvas = nullptr;
  canvas.BeginScene(scene);
  EXPECT_EQ(canvas.GPGraphics(), &mine);
  canvas.EndScene();
}

TEST(THtCanvasGP, RestoreWithoutSaveRaises) {
  TGPScene s(4, 4);
  try {
    s.Canvas.RestoreState();
    FAIL() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"Restore from empty GDI+ state stack");
  }
}

TEST(THtCanvasGP, SceneTransformAndSmoothingLevels) {
  TGPScene plain(4, 4);
  EXPECT_TRUE(plain.Canvas.GPGraphics()->Transform().IsIdentity());
  plain.Canvas.SetSmoothingLevel(0);
  EXPECT_EQ(plain.Canvas.GPGraphics()->Smoothing(), TSmoothing::None);
  plain.Canvas.SetSmoothingLevel(7);
  EXPECT_EQ(plain.Canvas.GPGraphics()->Smoothing(), TSmoothing::None);
  plain.Canvas.SetSmoothingLevel(3);
  EXPECT_EQ(plain.Canvas.GPGraphics()->Smoothing(), TSmoothing::AntiAlias8x8);
  plain.Canvas.SetSmoothingLevel(2);
  EXPECT_EQ(plain.Canvas.GPGraphics()->Smoothing(), TSmoothing::AntiAlias);
}

struct TSnapCase {
  float Scale;
  float In;
  float Value, PenWidth, TextEven, TextOdd;
};

class THtCanvasGPSnap : public testing::TestWithParam<TSnapCase> {};

TEST_P(THtCanvasGPSnap, SnapsToDevicePixels) {
  const TSnapCase& c = GetParam();
  TGPScene s(4, 4, c.Scale);
  EXPECT_FLOAT_EQ(s.Canvas.SnapValue(c.In), c.Value);
  EXPECT_FLOAT_EQ(s.Canvas.SnapPenWidth(c.In), c.PenWidth);
  EXPECT_FLOAT_EQ(s.Canvas.SnapTextX(c.In, false), c.TextEven);
  EXPECT_FLOAT_EQ(s.Canvas.SnapTextX(c.In, true), c.TextOdd);
}

INSTANTIATE_TEST_SUITE_P(Table, THtCanvasGPSnap,
                         testing::Values(
                             // Scale 1 is an identity: text stays where it is.
                             TSnapCase{1, 1.25f, 1, 1, 1.25f, 1.25f},
                             TSnapCase{2, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f},
                             TSnapCase{2, 0.1f, 0, 0.5f, 0, -0.25f},
                             TSnapCase{2, 1.3f, 1.5f, 1, 1.5f, 1.25f},
                             // Halves go away from zero.
                             TSnapCase{2, 0.75f, 1, 0.5f, 1, 0.75f},
                             TSnapCase{2, 0, 0, 0, 0, -0.25f},
                             // A plain scale of 9 or more leaves text alone.
                             TSnapCase{10, 0.123f, 0.1f, 0.1f, 0.123f, 0.123f}));

TEST(THtCanvasGP, UpdateRectanglesLimitPainting) {
  TSurface surface(10, 2);
  THtCanvasGP canvas;
  THtCanvasScene scene;
  scene.Init({0, 0, 10, 2}, static_cast<platform::graphics::TPaintTarget*>(&surface));
  scene.UpdateRects = {{1, 0, 3, 2}, {6, 0, 8, 2}};
  canvas.BeginScene(scene);
  canvas.SetClip({0, 0, 10, 2});  // a scene's clip never reaches beyond its update rectangles
  canvas.Clear(kRed);
  canvas.EndScene();
  EXPECT_EQ(AlphaRow(surface, 1), ".##...##..");
  // On a caller's graphics object the rectangle is intersected with its clip.
  TSurface other(10, 1);
  {
    TGraphics mine(other);
    scene.Init({0, 0, 10, 1}, static_cast<platform::graphics::TPaintTarget*>(&mine));
    scene.UpdateRects = {{2, 0, 5, 1}};
    canvas.BeginScene(scene);
    canvas.Clear(kBlue);
    canvas.EndScene();
    mine.Clear(0xFF00FF00);  // the scene's clip went with it
  }
  EXPECT_EQ(other.Pixel(0, 0), 0xFF00FF00u);
}

TEST(THtPathGP, RectanglesMoveHalfAUnitSoTheirOutlinesCoverWholePixels) {
  TGPScene s(20, 20);
  std::unique_ptr<THtPath> path(THtCanvasGP::ClassInfo.PathClass()->Create(false));
  path->AddRectangle(10, 10, 5, 5);
  s.Canvas.DrawPath(s.Canvas.GetPen(kBlue, 1), path.get());
  s.Canvas.TranslateTransform(0, 6);
  s.Canvas.FillPath(s.Canvas.GetBrush(kRed), path.get());
  s.End();
  // The outline of 9.5 to 14.5: whole columns 9 and 14.
  EXPECT_EQ(AlphaRow(s.Surface, 12, 255), ".........#....#.....");
  // Filled, the half units half cover the pixels at the ends.
  EXPECT_EQ(AlphaRow(s.Surface, 18, 1), ".........######.....");
  EXPECT_EQ(AlphaRow(s.Surface, 18, 255), "..........####......");
  TRectF b;
  path->GetBounds(b, nullptr);
  EXPECT_FLOAT_EQ(b.Left, 9.5f);
  EXPECT_FLOAT_EQ(b.Right, 14.5f);
  // The record path keeps the rectangle as asked.
  THtCustomPath record(false);
  record.AddRectangle(10, 10, 5, 5);
  EXPECT_EQ(path->AsString(), record.AsString());
  EXPECT_TRUE(path->CustomPath()->IsRect());
}

// The record path follows every operation, so the path text is the one a record path
// built the same way writes.
TEST(THtPathGP, RecordPathInStep) {
  THtPathGP gp(false);
  THtCustomPath record(false);
  for (THtPath* p : {static_cast<THtPath*>(&gp), static_cast<THtPath*>(&record)}) {
    p->Parse(u"M10 10 L40 10 Q50 20 40 30 C30 40 20 40 10 30 Z M60 60 h10 v10");
    p->AddArc(0, 0, 20, 10, 0, 90, 1);
  }
  EXPECT_EQ(gp.AsString(), record.AsString());
  std::unique_ptr<THtPath> clone(gp.Clone());
  EXPECT_EQ(clone->AsString(), gp.AsString());
  THtMatrixData m;
  m.Init(2, 0, 0, 2, 5, 5);
  gp.Transform(m);
  record.Transform(m);
  EXPECT_EQ(gp.AsString(), record.AsString());
  gp.Clear();
  EXPECT_TRUE(gp.CustomPath()->Empty());
}

// Paths of other classes draw through their record form.
TEST(THtCanvasGP, DrawsRecordPathsOfOtherClasses) {
  TGPScene s(20, 4);
  THtCustomPath record(false);
  record.AddRectangle(3, 0, 4, 4);
  s.Canvas.FillPath(s.Canvas.GetBrush(kRed), &record);
  s.End();
  EXPECT_EQ(AlphaRow(s.Surface, 1), "...####.............");
}

TEST(THtPathGP, FiguresJoinAndMovesWait) {
  THtPathGP path(false);
  path.MoveTo(0, 0);
  path.LineTo(10, 0);
  path.LineTo(10, 10);
  EXPECT_EQ(path.Path.Figures().size(), 1u);
  // Equal ends: a move to them, kept until the next line.
  path.AddLine(20, 20, 20, 20);
  EXPECT_TRUE(path.LastIsMoveTo);
  EXPECT_EQ(path.Path.Figures().size(), 1u);
  path.LineTo(30, 20);
  ASSERT_EQ(path.Path.Figures().size(), 2u);
  EXPECT_EQ(path.Path.Figures()[1].Points[0].X, 20);
  // A line added to an open figure joins it from its last point.
  path.AddLine(40, 40, 50, 40);
  EXPECT_EQ(path.Path.Figures()[1].Points.size(), 4u);
  const TPointF bez[] = {{60, 40}, {70, 50}, {80, 40}};
  path.AddBeziers(bez);
  EXPECT_EQ(path.Path.Figures()[1].Points.size(), 7u);
  path.CloseFigure();
  EXPECT_TRUE(path.Path.Figures()[1].Closed);
  std::unique_ptr<THtPath> clone(path.Clone());
  TRectF a, b;
  path.GetBounds(a, nullptr);
  clone->GetBounds(b, nullptr);
  EXPECT_EQ(a.Right, b.Right);
  EXPECT_FALSE(clone->ForClip());
  THtPathGP other(false);
  other.AddRectangle(0, 0, 4, 4);
  EXPECT_THROW(path.AddPath(nullptr), EInvalidCast);
}

TEST(THtPathGP, HitTestKeepsTheFirstRegion) {
  THtPathGP path(false);
  path.AddRectangle(0, 0, 10, 10);
  EXPECT_TRUE(THtCanvasGP::ClassInfo.PointInPath(5, 5, &path));
  EXPECT_FALSE(THtCanvasGP::ClassInfo.PointInPath(15, 5, &path));
  path.AddRectangle(10, 0, 10, 10);
  EXPECT_FALSE(THtCanvasGP::ClassInfo.PointInPath(15, 5, &path));
  THtPathGP fresh(false);
  fresh.AddRectangle(0, 0, 20, 10);
  EXPECT_TRUE(THtCanvasGP::ClassInfo.PointInPath(15, 5, &fresh));
}

TEST(THtPenGP, DashesAreCopiedOneWidthLonger) {
  THtPenGP pen(kRed, 1);
  const float dashes[] = {3, 2};
  pen.SetDashes(dashes);
  EXPECT_EQ(pen.Pen.DashPattern, (std::vector<double>{4, 2}));
  EXPECT_EQ(pen.Pen.StartCap, platform::graphics::TLineCap::Square);
  EXPECT_EQ(pen.Pen.DashStyle, platform::graphics::TDashStyle::Custom);
  // The pen's own pattern and the caller's array stay as they were.
  EXPECT_EQ(pen.Dashes, (TSingleArray{3, 2}));
  EXPECT_EQ(dashes[0], 3);
  EXPECT_EQ(pen.AbsoluteDashes(), (TSingleArray{3, 2}));
  pen.SetDashes({});
  EXPECT_TRUE(pen.Pen.Dashes().empty());
  pen.SetStyle(hpsDot);
  EXPECT_EQ(pen.Pen.Dashes(), (std::vector<double>{1, 1}));
  pen.SetStyle(hpsClear);
  EXPECT_EQ(pen.Pen.DashStyle, platform::graphics::TDashStyle::Custom);
  pen.SetLineJoin(ljRound);
  pen.SetLineCap(lcRound);
  EXPECT_EQ(pen.Pen.Join, platform::graphics::TLineJoin::Round);
  EXPECT_EQ(pen.Pen.EndCap, platform::graphics::TLineCap::Round);
  EXPECT_EQ(pen.Pen.DashCap, platform::graphics::TLineCap::Flat);
  EXPECT_EQ(pen.Pen.MiterLimit, 5);
}

// Dashes handed over relative to the width, as a replayed page gives them, dash the
// stroke style as absolute ones do.
TEST(THtPenGP, RelativeDashesDashTheStrokeToo) {
  THtPenGP given(kRed, 2), assigned(kRed, 2);
  const float absolute[] = {6, 4}, relative[] = {3, 2};
  given.SetDashes(absolute);
  assigned.AssignDashes(relative);
  for (const THtPenGP* pen : {&given, &assigned}) {
    EXPECT_EQ(pen->Dashes, (TSingleArray{3, 2}));
    EXPECT_EQ(pen->Pen.DashPattern, (std::vector<double>{4, 2}));
    EXPECT_EQ(pen->Pen.DashStyle, platform::graphics::TDashStyle::Custom);
    EXPECT_EQ(pen->Pen.EndCap, platform::graphics::TLineCap::Square);
  }
  assigned.SetStyle(hpsDash);
  assigned.AssignDashes({});
  EXPECT_EQ(assigned.Pen.DashStyle, platform::graphics::TDashStyle::Dash);
  EXPECT_TRUE(assigned.Pen.DashPattern.empty());
}

// An arc lies on its ellipse, where the base's arc path puts it, whatever the pen width.
TEST(THtCanvasGP, ArcsLieOnTheBasesArcPath) {
  struct TCase {
    float Width, Start, Sweep;
  };
  for (const TCase& c : {TCase{1, 0, 360}, TCase{3, 30, 240}, TCase{6, -45, 135}}) {
    SCOPED_TRACE(c.Width);
    TGPScene own(60, 40), base(60, 40);
    THtPenGP pen(kRed, c.Width);
    own.Canvas.DrawArc(&pen, 10, 8, 40, 24, c.Start, c.Sweep);
    base.Canvas.THtCanvas::DrawArc(&pen, 10, 8, 40, 24, c.Start, c.Sweep);
    own.End();
    base.End();
    for (int y = 0; y < 40; ++y) EXPECT_EQ(AlphaRow(own.Surface, y, 1), AlphaRow(base.Surface, y, 1)) << y;
  }
  // The full ellipse's stroke is centred on its box: 9 to 11 across at the left, 7 to
  // 9 down at the top.
  TGPScene s(60, 40);
  THtPenGP pen(kRed, 2);
  s.Canvas.DrawArc(&pen, 10, 8, 40, 24, 0, 360);
  s.End();
  EXPECT_EQ(AlphaRow(s.Surface, 20, 128).substr(8, 4), ".##.");
  EXPECT_EQ(AlphaRow(s.Surface, 20, 32).substr(8, 4), ".##.");
  for (const auto& [y, opaque] : {std::pair{6, false}, {7, true}, {8, true}, {9, false}})
    EXPECT_EQ(StraightPixel(s.Surface, 30, y) >> 24 > 128, opaque) << y;
}

TEST(THtCanvasGP, LinesKeepTheCallersPen) {
  TGPScene s(20, 20, 2);
  THtPenGP pen(kRed, 0.1f);
  pen.SetLineCap(lcRound);
  s.Canvas.DrawLine(&pen, 5, 1, 5, 9);
  EXPECT_EQ(s.Canvas.GPGraphics()->Smoothing(), TSmoothing::AntiAlias);
  s.End();
  // One device pixel wide (0.1 snapped up to half a unit at scale 2), on column 10.
  EXPECT_EQ(AlphaRow(s.Surface, 8, 1), "..........#.........");
  EXPECT_FLOAT_EQ(pen.Width(), 0.1f);
  EXPECT_EQ(pen.LineCap(), lcRound);
  EXPECT_EQ(pen.Pen.Width, 0.1f);
}

TEST(THtCanvasGP, LongDashedRectanglesAreOutlinedSolid) {
  TGPScene s(1300, 8);
  THtPenGP pen(kRed, 1);
  const float dashes[] = {2, 2};
  pen.SetDashes(dashes);
  s.Canvas.DrawRectangle(&pen, 2, 2, 1200, 4);
  s.End();
  const std::string row = AlphaRow(s.Surface, 2, 200);
  EXPECT_EQ(row.substr(2, 40), std::string(40, '#'));
  EXPECT_FALSE(pen.Dashes.empty());
  EXPECT_FALSE(pen.GetAlignInset());
  TGPScene small(40, 8);
  small.Canvas.DrawRectangle(&pen, 2, 2, 30, 4);
  small.End();
  EXPECT_NE(AlphaRow(small.Surface, 2, 200).substr(2, 30), std::string(30, '#'));
}

TEST(THtBrushGP, MatrixRotationTurnsLinearGradients) {
  THtBrushGP brush(TRectF{0, 0, 10, 10}, kRed, kBlue, 90, TRectF{0, 0, 10, 10});
  THtMatrixData rotation;
  rotation.Reset();
  rotation.Rotate(30);
  brush.SetMatrix(rotation);
  EXPECT_NEAR(brush.Angle, 60, 1e-4);
  EXPECT_NEAR(brush.Brush->Transform().A12, std::sin(30 * M_PI / 180), 1e-6);
  THtBrushGP other(TRectF{0, 0, 10, 10}, kRed, kBlue, 90, TRectF{0, 0, 10, 10});
  THtMatrixData scale;
  scale.Init(3, 0, 0, 2, 0, 0);
  other.SetMatrix(scale);
  EXPECT_FLOAT_EQ(other.Angle, 90);
  EXPECT_TRUE(other.Brush->Transform().IsIdentity());
  THtBrushGP solid(kRed);
  solid.SetColor(kBlue);
  EXPECT_EQ(solid.Brush->Color(), kBlue);
  THtBrushGP radial(0, 0, 5, 5, 5, 5, 5, HtIdentityMatrix());
  EXPECT_EQ(radial.Brush, nullptr);
}

TEST(THtCanvasGP, RadialFillsCarryTheLastColourOutside) {
  for (bool viaPath : {false, true}) {
    TGPScene s(40, 40);
    std::unique_ptr<THtBrush> brush(
        THtCanvasGP::ClassInfo.BrushClass()->CreateRadialGradient(0, 0, 20, 20, 20, 20, 10, HtIdentityMatrix()));
    brush->SetGradientColors({0, 1}, {kRed, kBlue});
    if (viaPath) {
      std::unique_ptr<THtPath> path(THtCanvasGP::ClassInfo.PathClass()->Create(false));
      path->AddRectangle(0, 0, 40, 40);
      s.Canvas.FillPath(brush.get(), path.get());
    } else {
      s.Canvas.FillRectangle(brush.get(), 0, 0, 40, 40);
    }
    s.End();
    EXPECT_EQ(s.Surface.Pixel(1, 1), kBlue) << viaPath;
    EXPECT_GT((s.Surface.Pixel(20, 20) >> 16) & 0xFF, 230u) << viaPath;
    EXPECT_EQ(dynamic_cast<THtBrushGP*>(brush.get())->Brush->Kind(), TPaintKind::Radial);
  }
  // Without colours a radial brush fills nothing.
  TGPScene s(4, 4);
  THtBrushGP bare(0, 0, 2, 2, 2, 2, 2, HtIdentityMatrix());
  s.Canvas.FillRectangle(&bare, 0, 0, 4, 4);
  s.End();
  EXPECT_EQ(s.Surface.Pixel(2, 2), 0u);
}

TEST(THtCanvasGP, ClipPaths) {
  TGPScene s(20, 4);
  std::unique_ptr<THtPath> ellipse(THtCanvasGP::ClassInfo.PathClass()->Create(true));
  ellipse->AddEllipse(0, 0, 8, 4);
  s.Canvas.SaveState();
  s.Canvas.IntersectClip(ellipse.get());
  s.Canvas.Clear(kRed);
  s.Canvas.RestoreState();
  std::unique_ptr<THtPath> rect(THtCanvasGP::ClassInfo.PathClass()->Create(true));
  rect->AddRectangle(12, 0, 4, 4);
  s.Canvas.IntersectClip(rect.get());
  s.Canvas.Clear(kBlue);
  s.End();
  EXPECT_EQ(AlphaRow(s.Surface, 2), "########....####....");
  // Whole pixels whose centres lie inside: the ellipse spans 0.54 to 7.46 at y = 1.
  EXPECT_EQ(AlphaRow(s.Surface, 1), ".#######....####....");
  EXPECT_EQ(s.Surface.Pixel(13, 0), kBlue);
}


// Stripes 10 pixels wide, blue and yellow, over the whole scene.
void Stripes(THtCanvasGP& C, int Width, int Height) {
  for (int x = 0; x < Width; x += 10)
    C.FillRectangle(C.GetBrush(x % 20 ? 0xFFFFFF00 : 0xFF0000FF), static_cast<float>(x), 0, 10,
                    static_cast<float>(Height));
}

// A blur over a rectangle far larger than the device blurs the device's pixels alone,
// as a blur of the device's own rectangle does, under the canvas's transform too.
TEST(THtCanvasGP, BlurStaysWithinTheDevice) {
  TGPScene whole(100, 60);
  Stripes(whole.Canvas, 100, 60);
  whole.Canvas.BlurRect({0, 0, 100, 60}, nullptr, 4);
  whole.End();
  const struct {
    const char* Name;
    TRectF R;
    float Scale;
  } cases[] = {{"huge", {-1e6f, -1e6f, 1e6f, 1e6f}, 1}, {"huge, scaled", {-1e6f, -1e6f, 1e6f, 1e6f}, 2}};
  for (const auto& c : cases) {
    TGPScene big(100, 60);
    Stripes(big.Canvas, 100, 60);
    big.Canvas.ScaleTransform(c.Scale, c.Scale);
    big.Canvas.BlurRect(c.R, nullptr, 4);
    big.End();
    EXPECT_EQ(tests::Outliers(whole.Surface, big.Surface, 0), 0) << c.Name;
  }
  // Blurred: the stripes' edges mix.
  const uint32_t edge = StraightPixel(whole.Surface, 10, 30);
  EXPECT_NE(edge, 0xFF0000FFu);
  EXPECT_NE(edge, 0xFFFFFF00u);
}

}  // namespace
}  // namespace vyk
