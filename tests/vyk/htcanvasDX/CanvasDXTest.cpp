// The second family's canvas: its binding, scenes on a device's pixels and on windows
// (reuse, resize, scrolling, presentation, a lost target), the state stack with clips
// and layers, transforms with the bind matrix, and Clear.
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <string>

#include "platform/com/ComError.h"
#include "platform/graphics/Surface.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvasDX/BitmapDX.h"
#include "vyk/htcanvasDX/BrushDX.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/DXSwapChain.h"
#include "vyk/htcanvasDX/DXTarget.h"
#include "vyk/htcanvasDX/ImageDX.h"
#include "vyk/htcanvasDX/PathDX.h"
#include "vyk/htdirect2d.h"

namespace vyk {
namespace {

using platform::graphics::TSurface;
using tests::AlphaRow;
using tests::StraightPixel;
using TDXScene = tests::TGPSceneOf<THtCanvasDX>;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

void Fill(THtCanvasDX& C, uint32_t Color, float X, float Y, float W, float H) {
  C.FillRectangle(C.GetBrush(Color), X, Y, W, H);
}

TEST(THtCanvasDX, CanBeSetUpHereWithItsOwnClasses) {
  EXPECT_TRUE(THtCanvasDX::IsDirectXSupported());
  EXPECT_NE(HtDirect2DEntryPoints().D3D11CreateDevice, nullptr);
  EXPECT_NE(HtDirect2DEntryPoints().DWriteCreateFactory, nullptr);
  EXPECT_NE(HtDirect2DEntryPoints().D2D1CreateFactory, nullptr);
  const THtCanvasClass c = &THtCanvasDX::ClassInfo;
  EXPECT_EQ(c->BrushClass(), &THtBrushDX::ClassInfo);
  EXPECT_EQ(c->PathClass(), &THtPathDX::ClassInfo);
  EXPECT_EQ(c->ImageClass(), &THtImageDX::ClassInfo);
  EXPECT_EQ(c->BitmapClass(), &THtBitmapDX::ClassInfo);
  EXPECT_EQ(c->GetFlags(), THtCanvasFlags({hcfCacheTextWidth, hcfScaleCanvasDrawing, hcfSupportsTextLayouts,
                                           hcfSupportsSimpleLayouts, hcfFullRepaint}));
  THtCanvasDX canvas;
  EXPECT_THROW(
      {
        try {
          canvas.Print(nullptr, u"x");
        } catch (const platform::Exception& e) {
          EXPECT_EQ(e.Message(), u"Use HtDefaultCanvasClass.PrintCanvasClass for creating print documents");
          throw;
        }
      },
      platform::Exception);
}

TEST(THtCanvasDX, WithoutItsEntryPointsTheHelperCannotBeMade) {
  FinalizeDirect2D();
  UnbindDirect2D();
  EXPECT_EQ(HtDirect2DEntryPoints().D3D11CreateDevice, nullptr);
  EXPECT_THROW(D2DHelper(), platform::com::EOleSysError);
  BindDirect2D();
  EXPECT_NE(D2DHelper(), nullptr);
}

TEST(THtCanvasDX, ADeviceContextSceneNeedsPixels) {
  THtCanvasDX canvas;
  THtCanvasScene scene;
  scene.Init({0, 0, 10, 10}, nullptr);
  EXPECT_THROW(canvas.BeginScene(scene), platform::com::EOleSysError);
}

// Clear on transparent pixels: a colour without alpha clears opaque.
struct TClearCase {
  uint32_t Color;
  uint32_t Pixel;  // premultiplied
};

class TClearTable : public testing::TestWithParam<TClearCase> {};

TEST_P(TClearTable, ClearsWith) {
  TDXScene s(4, 4);
  s.Canvas.Clear(GetParam().Color);
  s.End();
  EXPECT_EQ(s.Surface.Pixel(1, 1), GetParam().Pixel);
}

INSTANTIATE_TEST_SUITE_P(Colors, TClearTable,
                         testing::Values(TClearCase{0x00FF0000, 0xFFFF0000}, TClearCase{0x0000FF00, 0xFF00FF00},
                                         TClearCase{0x80FF0000, 0x80800000}, TClearCase{0xFF0000FF, 0xFF0000FF}));

TEST(THtCanvasDX, AnEmptyClipHidesEverythingUntilRestored) {
  TDXScene s(10, 4);
  s.Canvas.SaveState();
  s.Canvas.IntersectClip(TRectF{5, 0, 5, 4});
  Fill(s.Canvas, kRed, 0, 0, 10, 4);
  s.Canvas.RestoreState();
  Fill(s.Canvas, kBlue, 0, 0, 4, 4);
  s.End();
  EXPECT_EQ(AlphaRow(s.Surface, 1), "####......");
  EXPECT_EQ(StraightPixel(s.Surface, 0, 0), kBlue);
}

TEST(THtCanvasDX, ClipsNarrowAndRectanglesKeepWholePixels) {
  TDXScene s(12, 3);
  s.Canvas.SaveState();
  s.Canvas.IntersectClip(TRectF{1.4f, 0, 9.6f, 3});
  s.Canvas.SetClip(TRectF{3, 0, 20, 3});
  Fill(s.Canvas, kRed, 0, 0, 12, 3);
  s.Canvas.RestoreState();
  s.End();
  // Aliased: a pixel is kept when its centre lies inside; SetClip does not widen.
  EXPECT_EQ(AlphaRow(s.Surface, 1), "...#######..");
}

// What IntersectClip(path) pushes.
struct TPathClipCase {
  const char* Name;
  TRectF Box;
  bool Ellipse;
  bool Layer;
};

class TPathClipTable : public testing::TestWithParam<TPathClipCase> {};

TEST_P(TPathClipTable, Pushes) {
  const TPathClipCase& c = GetParam();
  TDXScene s(40, 40);
  THtPathDX path(true);
  if (c.Ellipse)
    path.AddEllipse(c.Box.Left, c.Box.Top, c.Box.Right - c.Box.Left, c.Box.Bottom - c.Box.Top);
  else
    path.AddRectangle(c.Box);
  s.Canvas.SaveState();
  const size_t before = s.Canvas.Context()->PushedCount();
  s.Canvas.IntersectClip(&path);
  EXPECT_EQ(s.Canvas.Context()->PushedCount(), before + 1);
  EXPECT_EQ(s.Canvas.Context()->TopIsLayer(), c.Layer);
  s.Canvas.RestoreState();
  EXPECT_EQ(s.Canvas.Context()->PushedCount(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, TPathClipTable,
    testing::Values(TPathClipCase{"EllipseInView", {5, 5, 30, 30}, true, true},
                    TPathClipCase{"EllipseOutsideTheScene", {100, 100, 140, 140}, true, false},
                    TPathClipCase{"Rectangle", {5, 5, 30, 30}, false, false}),
    [](const testing::TestParamInfo<TPathClipCase>& Info) { return std::string(Info.param.Name); });

TEST(THtCanvasDX, AnOutsidePathClipClipsToItsBounds) {
  TDXScene s(40, 40);
  THtPathDX path(true);
  path.AddEllipse(30, 30, 40, 40);
  s.Canvas.TranslateTransform(20, 20);  // the path's box lies beyond the scene
  s.Canvas.IntersectClip(&path);
  s.Canvas.TranslateTransform(-20, -20);
  Fill(s.Canvas, kRed, 0, 0, 40, 40);
  s.End();
  // The bounds (30, 30, 70, 70) under the matrix at the clip: nothing inside the scene.
  EXPECT_EQ(AlphaRow(s.Surface, 39), std::string(40, '.'));
}

TEST(THtCanvasDX, ALayerPushedAfterAClipInOneStateIsPoppedFirst) {
  TDXScene s(20, 20);
  THtPathDX circle(true);
  circle.AddEllipse(0, 0, 20, 20);
  s.Canvas.SaveState();
  s.Canvas.IntersectClip(TRectF{0, 0, 10, 20});
  s.Canvas.IntersectClip(&circle);
  Fill(s.Canvas, kRed, 0, 0, 20, 20);
  s.Canvas.RestoreState();
  EXPECT_EQ(s.Canvas.Context()->PushedCount(), 0u);
  Fill(s.Canvas, kBlue, 15, 0, 5, 20);
  EXPECT_NO_THROW(s.End());
  EXPECT_EQ(StraightPixel(s.Surface, 5, 10), kRed);
  EXPECT_EQ(StraightPixel(s.Surface, 0, 0), 0u);  // outside the circle
  EXPECT_EQ(StraightPixel(s.Surface, 17, 0), kBlue);
}

TEST(THtCanvasDX, TheBindMatrixFollowsTheMatrixAlsoAfterARestore) {
  // A scene on part of the pixels, zoomed: the bound rectangle starts at (10, 10).
  TSurface surface(60, 60);
  THtCanvasDX canvas;
  THtCanvasScene scene;
  scene.Init({10, 10, 50, 50}, static_cast<platform::graphics::TPaintTarget*>(&surface));
  scene.Scale = 2;
  canvas.BeginScene(scene);
  canvas.SaveState();
  canvas.TranslateTransform(3, 3);
  canvas.RestoreState();
  Fill(canvas, kRed, 0, 0, 5, 5);
  canvas.EndScene();
  EXPECT_EQ(StraightPixel(surface, 15, 15), kRed);
  EXPECT_EQ(StraightPixel(surface, 21, 21), 0u);
  EXPECT_EQ(StraightPixel(surface, 5, 5), 0u);
}

TEST(THtCanvasDX, AfterBeforeEndSceneTheMatrixStaysAndTheUpdateClipGoes) {
  TSurface surface(20, 20);
  THtCanvasDX canvas;
  THtCanvasScene scene;
  scene.Init({0, 0, 20, 20}, static_cast<platform::graphics::TPaintTarget*>(&surface));
  scene.UpdateRects = {{0, 0, 5, 5}, {10, 10, 12, 12}};
  scene.OffsetX = 2;
  canvas.BeginScene(scene);
  EXPECT_TRUE(canvas.Context()->TopIsLayer());  // the update rectangles
  Fill(canvas, kRed, -2, 0, 20, 20);
  EXPECT_FLOAT_EQ(canvas.CurrentMatrix()->a31(), 2);
  canvas.BeforeEndScene();
  EXPECT_FLOAT_EQ(canvas.CurrentMatrix()->a31(), 2);
  EXPECT_EQ(canvas.Context()->PushedCount(), 0u);
  Fill(canvas, kBlue, 13, 0, 5, 20);
  canvas.EndScene();
  EXPECT_EQ(AlphaRow(surface, 1), "#####..........#####");
  EXPECT_EQ(AlphaRow(surface, 11), "..........##...#####");
}

TEST(THtCanvasDX, ScenesStartSmoothAndRectangleOutlinesLeaveSmoothingOn) {
  TDXScene s(10, 10);
  EXPECT_TRUE(s.Canvas.Smoothing());
  EXPECT_EQ(s.Canvas.Context()->AntialiasMode(), TDXAntialias::PerPrimitive);
  s.Canvas.DrawRectangle(s.Canvas.GetPen(kRed, 1), 1, 1, 8, 8);
  EXPECT_TRUE(s.Canvas.Smoothing());
  EXPECT_EQ(s.Canvas.Context()->AntialiasMode(), TDXAntialias::PerPrimitive);
  s.Canvas.SetSmoothingMode(false);
  EXPECT_EQ(s.Canvas.Context()->AntialiasMode(), TDXAntialias::Aliased);
  s.End();
  // The one-pixel outline on whole pixels.
  EXPECT_EQ(AlphaRow(s.Surface, 1), ".########.");
  EXPECT_EQ(AlphaRow(s.Surface, 4), ".#......#.");
}

// --- windows ---

uint64_t WindowOf(TSurface& Pixels) { return reinterpret_cast<uintptr_t>(&Pixels); }

THtCanvasScene WindowScene(TSurface& Window, int32_t W, int32_t H) {
  THtCanvasScene scene;
  scene.Init({0, 0, W, H}, nullptr);
  scene.Window = WindowOf(Window);
  return scene;
}

// Paints the top half red and the bottom half blue.
void PaintHalves(THtCanvasDX& C, int32_t W, int32_t H) {
  Fill(C, kRed, 0, 0, static_cast<float>(W), H / 2.0f);
  Fill(C, kBlue, 0, H / 2.0f, static_cast<float>(W), H / 2.0f);
}

TEST(THtCanvasDX, AWindowKeepsItsChainAndScrollsThroughThePresentation) {
  TSurface window(40, 30);
  THtCanvasDX canvas;
  THtCanvasScene scene = WindowScene(window, 40, 30);
  canvas.BeginScene(scene);
  TDXSwapChain* chain = canvas.SwapChain();
  ASSERT_NE(chain, nullptr);
  EXPECT_TRUE(chain->FlipModel());
  const uint64_t version = canvas.ContextVersion();
  PaintHalves(canvas, 40, 30);
  canvas.EndScene();
  EXPECT_EQ(StraightPixel(window, 5, 5), kRed);
  EXPECT_EQ(StraightPixel(window, 5, 25), kBlue);

  // The content moves up by 5: the presentation moves the old frame, the new strip
  // at the bottom is painted.
  scene.ScrollY = 5;
  canvas.BeginScene(scene);
  EXPECT_EQ(canvas.SwapChain(), chain);
  EXPECT_EQ(canvas.ContextVersion(), version);
  ASSERT_EQ(canvas.Scene.UpdateRects.size(), 1u);
  EXPECT_EQ(canvas.Scene.UpdateRects[0].Top, 24);
  Fill(canvas, kGreen, 0, 0, 40, 30);
  canvas.EndScene();
  const TDXPresentParameters& p = chain->LastPresent();
  EXPECT_TRUE(p.HasScroll);
  EXPECT_EQ(p.ScrollY, -5);
  EXPECT_EQ(p.ScrollRect.Top, 0);
  EXPECT_EQ(p.ScrollRect.Bottom, 25);
  EXPECT_EQ(StraightPixel(window, 5, 5), kRed);      // was row 10
  EXPECT_EQ(StraightPixel(window, 5, 12), kBlue);    // was row 17
  EXPECT_EQ(StraightPixel(window, 5, 27), kGreen);   // the new strip
}

// A scene right after the chain's buffers were made, or a scroll by a whole viewport,
// presents everything without scroll information.
struct TNoScrollCase {
  const char* Name;
  int32_t Width;
  float ScrollY;
};

class TNoScrollTable : public testing::TestWithParam<TNoScrollCase> {};

TEST_P(TNoScrollTable, PresentsWithoutScrolling) {
  const TNoScrollCase& c = GetParam();
  TSurface window(50, 30);
  THtCanvasDX canvas;
  THtCanvasScene scene = WindowScene(window, 40, 30);
  canvas.BeginScene(scene);
  PaintHalves(canvas, 40, 30);
  canvas.EndScene();
  scene = WindowScene(window, c.Width, 30);
  scene.ScrollY = c.ScrollY;
  canvas.BeginScene(scene);
  Fill(canvas, kGreen, 0, 0, static_cast<float>(c.Width), 30);
  canvas.EndScene();
  EXPECT_FALSE(canvas.SwapChain()->LastPresent().HasScroll);
  EXPECT_EQ(canvas.SwapChain()->PresentCount(), 2);
  EXPECT_EQ(StraightPixel(window, 5, 5), kGreen);
}

INSTANTIATE_TEST_SUITE_P(Scenes, TNoScrollTable,
                         testing::Values(TNoScrollCase{"Resized", 50, 5}, TNoScrollCase{"ScrolledAWholeViewport", 40, 30},
                                         TNoScrollCase{"ScrolledFurther", 40, -45}),
                         [](const testing::TestParamInfo<TNoScrollCase>& Info) { return std::string(Info.param.Name); });

TEST(THtCanvasDX, ALegacyChainScrollsItsFrameCopyAndPaintsOnlyTheUpdates) {
  TSurface window(40, 30);
  THtCanvasDX canvas;
  THtCanvasScene scene = WindowScene(window, 40, 30);
  scene.EditorMode = true;
  canvas.BeginScene(scene);
  EXPECT_FALSE(canvas.SwapChain()->FlipModel());
  PaintHalves(canvas, 40, 30);
  canvas.EndScene();
  ASSERT_NE(canvas.FrameCopy(), nullptr);
  scene.ScrollY = 5;
  canvas.BeginScene(scene);
  Fill(canvas, kGreen, 0, 0, 40, 30);
  canvas.EndScene();
  EXPECT_EQ(StraightPixel(window, 5, 5), kRed);
  EXPECT_EQ(StraightPixel(window, 5, 12), kBlue);
  EXPECT_EQ(StraightPixel(window, 5, 27), kGreen);
}

TEST(THtCanvasDX, AnotherWindowGetsAChainOfItsOwn) {
  TSurface first(20, 20), second(20, 20);
  THtCanvasDX canvas;
  THtCanvasScene scene = WindowScene(first, 20, 20);
  scene.EditorMode = true;
  canvas.BeginScene(scene);
  canvas.EndScene();
  scene = WindowScene(second, 20, 20);
  scene.EditorMode = true;
  canvas.BeginScene(scene);
  Fill(canvas, kRed, 0, 0, 20, 20);
  canvas.EndScene();
  EXPECT_EQ(canvas.SwapChain()->Window(), &second);
  EXPECT_EQ(StraightPixel(second, 5, 5), kRed);
  EXPECT_EQ(StraightPixel(first, 5, 5), 0u);
}

TEST(THtCanvasDX, ALostBackBufferIsMadeAgainByTheNextScene) {
  TSurface window(20, 20);
  THtCanvasDX canvas;
  THtCanvasScene scene = WindowScene(window, 20, 20);
  canvas.BeginScene(scene);
  TDXSwapChain* chain = canvas.SwapChain();
  cairo_surface_finish(chain->BackBuffer()->Handle());
  Fill(canvas, kRed, 0, 0, 20, 20);
  EXPECT_NO_THROW(canvas.EndScene());
  EXPECT_EQ(canvas.Context(), nullptr);
  EXPECT_EQ(StraightPixel(window, 5, 5), 0u);  // the frame is lost
  const uint64_t version = canvas.ContextVersion();
  canvas.BeginScene(scene);
  EXPECT_NE(canvas.ContextVersion(), version);
  Fill(canvas, kBlue, 0, 0, 20, 20);
  canvas.EndScene();
  EXPECT_EQ(StraightPixel(window, 5, 5), kBlue);
}

TEST(THtCanvasDX, LostPixelsOfADeviceContextSceneAreNoError) {
  TSurface gone(10, 10), fresh(10, 10);
  THtCanvasDX canvas;
  THtCanvasScene scene;
  scene.Init({0, 0, 10, 10}, static_cast<platform::graphics::TPaintTarget*>(&gone));
  canvas.BeginScene(scene);
  cairo_surface_finish(gone.Handle());
  Fill(canvas, kRed, 0, 0, 10, 10);
  EXPECT_NO_THROW(canvas.EndScene());
  EXPECT_EQ(canvas.Context(), nullptr);
  scene.Init({0, 0, 10, 10}, static_cast<platform::graphics::TPaintTarget*>(&fresh));
  canvas.BeginScene(scene);
  Fill(canvas, kRed, 0, 0, 10, 10);
  canvas.EndScene();
  EXPECT_EQ(StraightPixel(fresh, 5, 5), kRed);
}

TEST(THtCanvasDX, AnImageClipMasksByItsAlpha) {
  THtImageDX mask;
  auto pixels = std::make_shared<TSurface>(8, 2);
  pixels->Flush();
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x)
      reinterpret_cast<uint32_t*>(pixels->Rows() + y * pixels->Stride())[x] = 0xFF000000;
  pixels->MarkDirty();
  mask.Source = pixels;
  mask.Width = 8;
  mask.Height = 2;
  mask.Loaded = true;
  TDXScene s(8, 2);
  s.Canvas.SaveState();
  s.Canvas.IntersectClip(static_cast<THtImage*>(&mask));
  Fill(s.Canvas, kRed, 0, 0, 8, 2);
  s.Canvas.RestoreState();
  s.End();
  EXPECT_EQ(AlphaRow(s.Surface, 0), "####....");
}

}  // namespace
}  // namespace vyk
