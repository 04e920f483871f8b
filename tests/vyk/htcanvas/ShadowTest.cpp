// Shadows on the logging test canvas: the calls of the drawing canvas, and what the
// second canvas drew into the off-screen bitmap (its log, kept per bitmap scene).
#include "vyk/htcanvas/Shadows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/Bitmap.h"
#include "vyk/htcanvas/CanvasErrors.h"

namespace vyk {
namespace {

// What happened to bitmaps and on the canvases that painted into them.
std::string BitmapLog;

class TLogBitmap : public THtBitmap {
  HT_BITMAP_CLASS(TLogBitmap)
 public:
  TLogBitmap(int32_t AWidth, int32_t AHeight, bool DIB) : THtBitmap(AWidth, AHeight, DIB), FW(AWidth), FH(AHeight) {
    BitmapLog += "bitmap " + std::to_string(AWidth) + "x" + std::to_string(AHeight) + (DIB ? " dib\n" : "\n");
  }
  ~TLogBitmap() override { BitmapLog += "bitmap freed\n"; }
  int32_t GetWidth() override { return FW; }
  int32_t GetHeight() override { return FH; }
  void* GetCanvas() override { return this; }
  void FillRect(const TRect& R, uint32_t Color) override {
    BitmapLog += "bitmap fill " + tests::RectText(R) + " " + std::to_string(Color) + "\n";
  }
  void SetSize(int32_t W, int32_t H) override {
    FW = W;
    FH = H;
    BitmapLog += "bitmap size " + std::to_string(W) + "x" + std::to_string(H) + "\n";
  }
  void DrawOnCanvas(void*, const TRectF&, uint8_t, bool) override {}

 private:
  int32_t FW, FH;
};

HT_BITMAP_CLASS_IMPL(TLogBitmap, THtBitmap);

class TShadowCanvasClass : public tests::TTestCanvasClass {
 public:
  using TTestCanvasClass::TTestCanvasClass;
  THtBitmapClass BitmapClass() const override { return &TLogBitmap::ClassInfo; }
};

// A test canvas with the logging bitmap; a canvas painting into a bitmap hands its
// log over at the end of its scene.
class TShadowCanvas : public tests::TTestCanvas {
  HT_CANVAS_CLASS(TShadowCanvas, TShadowCanvasClass)
 public:
  void EndScene() override {
    TTestCanvas::EndScene();
    if (!Scene.Bitmap) return;
    BitmapLog += "scene on " + std::to_string(Scene.ViewPort.Right) + "x" + std::to_string(Scene.ViewPort.Bottom) +
                 ":\n" + TakeLog();
  }
};

HT_CANVAS_CLASS_IMPL(TShadowCanvas, tests::TTestCanvas, TShadowCanvasClass);

class TShadows : public ::testing::Test {
 protected:
  void SetUp() override {
    THtCanvasScene scene;
    scene.Init({0, 0, 2000, 2000}, nullptr);
    C.BeginScene(scene);
    C.TakeLog();
    BitmapLog.clear();
  }

  THtShadowProps Props(const TRectF& R, float Blur, float HOffset, float VOffset, float Radius = 0) {
    THtShadowProps p;
    MakeShadowProps(p, R, Radius, true, HOffset, VOffset, Blur, 0xFF000000, 255, false);
    return p;
  }

  std::string Draw(const THtShadowProps& P, THtPath* Path = nullptr) {
    C.DrawShadow(Path, P);
    return C.TakeLog();
  }

  TShadowCanvas C;
};

TEST_F(TShadows, SmallBoxIsDrawnWholeWithItsHole) {
  THtShadowProps p = Props({50, 40, 150, 140}, 4, 2, 2);
  p.Opacity = 128;
  p.HasBackground = true;
  p.BackgroundColor = 0x80FFFFFF;
  EXPECT_EQ(Draw(p), R"(DrawShadow(none)
  DrawBitmap(bitmap, (40,30,164,154), (0,0,124,124), .502)
)");
  EXPECT_EQ(BitmapLog, R"(bitmap 124x124 dib
bitmap fill (0,0,124,124) 0
scene on 124x124:
BeginScene(viewport (0,0,124,124) offset 0 0 scale 1 scroll 0 0 updates none)
SaveState
TranslateTransform(-38 -28)
  MatrixTransform((1,0,0,1,-38,-28), add)
GetBrush(#fe000000)
SetSmoothingMode(false)
FillRectangle(brush #fe000000, 50 40 100 100)
  FillPath(brush #fe000000, [M 50 40 L 150 40 L 150 140 L 50 140 L 50 40])
RestoreState
BlurRect((0,0,124,124), none, 2)
TranslateTransform(-40 -30)
  MatrixTransform((1,0,0,1,-40,-30), add)
SetCompositingMode(copy)
GetBrush(#00ffffff)
SetSmoothingMode(false)
FillRectangle(brush #00ffffff, 50 40 100 100)
  FillPath(brush #00ffffff, [M 50 40 L 150 40 L 150 140 L 50 140 L 50 40])
EndScene
bitmap freed
)");
}

TEST_F(TShadows, OpaqueBackgroundKeepsTheShadowUnderTheBox) {
  THtShadowProps p = Props({50, 40, 150, 140}, 4, 2, 2, 6);
  p.HasBackground = true;
  p.BackgroundColor = 0xFFFFFFFF;
  Draw(p);
  EXPECT_EQ(BitmapLog.find("#00ffffff"), std::string::npos);
  EXPECT_NE(BitmapLog.find("FillRoundRect(brush #fe000000, (50,40,150,140), 6 6)"), std::string::npos);
  // A path is filled as it is.
  BitmapLog.clear();
  tests::TTestPath path(false);
  path.AddEllipse(50, 40, 100, 100);
  Draw(p, &path);
  EXPECT_NE(BitmapLog.find("FillPath(brush #fe000000, [A 50 40 100 100 0 360])"), std::string::npos)
      << BitmapLog;
}

TEST_F(TShadows, WholeOrSliced) {
  const struct {
    const char* Name;
    TRectF R;
    float Blur;
    bool Sliced;
  } cases[] = {
      {"100 x 100", {0, 0, 100, 100}, 4, false},
      {"300 x 300", {0, 0, 300, 300}, 4, true},
      // b = 60 makes 125 the least sliced side; the outer area is 576800.
      {"4000 x 20", {0, 0, 4000, 20}, 20, false},
      // The outer area passes 8000000 although the box is thin.
      {"100000 x 50", {0, 0, 100000, 50}, 20, true},
  };
  for (const auto& c : cases) {
    TShadowCanvas canvas;
    THtCanvasScene scene;
    scene.Init({0, 0, 200000, 2000}, nullptr);
    canvas.BeginScene(scene);
    BitmapLog.clear();
    canvas.DrawShadow(nullptr, Props(c.R, c.Blur, c.Name[0] == '3' ? 2 : 0, c.Name[0] == '3' ? 2 : 0));
    const std::string log = canvas.TakeLog();
    EXPECT_EQ(log.find("DrawBitmap") != log.rfind("DrawBitmap"), c.Sliced) << c.Name << "\n" << log;
  }
  BitmapLog.clear();
  EXPECT_EQ(Draw(Props({0, 0, 0, 100}, 4, 2, 2)), "DrawShadow(none)\n");
  EXPECT_EQ(BitmapLog, "");
}

// Whatever the blur and the box, the bitmap a shadow is blurred in stays within the
// area of a whole shadow: past it the shadow is drawn at a lower resolution and
// stretched over its outer box.
TEST_F(TShadows, CostIsBounded) {
  const struct {
    const char* Name;
    TRectF R;
    float Blur;
    const char* Dest;  // where the one bitmap is drawn: the outer box
    float Radius;      // of the blur in the bitmap
  } cases[] = {
      {"blur 2000 on 40 x 40", {0, 0, 40, 40}, 2000, "(-6000,-6000,6040,6040)", 234.9192f},
      {"blur 1e9: cut to 16384", {0, 0, 40, 40}, 1e9f, "(-49152,-49152,49192,49192)", 235.6064f},
      {"blur 2000 on a large box: its tile would be larger", {0, 0, 3000, 3000}, 2000, "(-6000,-6000,9000,9000)",
       188.5618f},
      {"infinite blur: none", {0, 0, 40, 40}, INFINITY, "(0,0,40,40)", 0},
      {"NaN blur: none", {0, 0, 40, 40}, NAN, "(0,0,40,40)", 0},
      {"negative blur: none", {0, 0, 40, 40}, -5, "(0,0,40,40)", 0},
  };
  for (const auto& c : cases) {
    BitmapLog.clear();
    const std::string log = Draw(Props(c.R, c.Blur, 0, 0));
    EXPECT_EQ(log.find("DrawBitmap"), log.rfind("DrawBitmap")) << c.Name << "\n" << log;
    EXPECT_NE(log.find(std::string("DrawBitmap(bitmap, ") + c.Dest), std::string::npos) << c.Name << "\n" << log;
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(BitmapLog.c_str(), "bitmap %dx%d", &w, &h), 2) << c.Name;
    EXPECT_LE(int64_t{w} * h, static_cast<int64_t>(HtShadowMaxWholeArea)) << c.Name;
    char radius[32];
    std::snprintf(radius, sizeof radius, "%.4f", c.Radius);
    const size_t blur = BitmapLog.find("BlurRect(");
    ASSERT_NE(blur, std::string::npos) << c.Name;
    const std::string line = BitmapLog.substr(blur, BitmapLog.find('\n', blur) - blur);
    EXPECT_NEAR(std::stof(line.substr(line.rfind(' ') + 1)), c.Radius, 1e-3) << c.Name << ": " << line;
  }
}

TEST_F(TShadows, SlicedFromOneCachedTile) {
  const THtShadowProps p = Props({100, 100, 400, 400}, 4, 2, 2);
  const std::string first = Draw(p);
  // The tile: 4 x 12 + 0 + 2 + 5 = 55 pixels, the box at b = 12, its hole 2 up-left.
  EXPECT_EQ(BitmapLog, R"(bitmap 55x55 dib
bitmap fill (0,0,55,55) 0
scene on 55x55:
BeginScene(viewport (0,0,55,55) offset 0 0 scale 1 scroll 0 0 updates none)
GetBrush(#fe000000)
SetSmoothingMode(false)
FillRectangle(brush #fe000000, 12 12 31 31)
  FillPath(brush #fe000000, [M 12 12 L 43 12 L 43 43 L 12 43 L 12 12])
BlurRect((0,0,55,55), none, 2)
SetCompositingMode(copy)
GetBrush(#00ffffff)
FillRectangle(brush #00ffffff, 10 10 31 31)
  FillPath(brush #00ffffff, [M 10 10 L 41 10 L 41 41 L 10 41 L 10 10])
EndScene
)");
  // c = round(45 / 2) = 22, halves to even; the outer rectangle is (90,90,414,414).
  EXPECT_EQ(first, R"(DrawShadow(none)
  CurrentMatrix
  SaveState
  MatrixTransform((1,0,0,1,0,0), set)
  CurrentMatrix
  DrawBitmap(bitmap, (90,90,112,112), (0,0,22,22), 1)
  CurrentMatrix
  DrawBitmap(bitmap, (392,90,414,112), (33,0,55,22), 1)
  CurrentMatrix
  DrawBitmap(bitmap, (90,392,112,414), (0,33,22,55), 1)
  CurrentMatrix
  DrawBitmap(bitmap, (392,392,414,414), (33,33,55,55), 1)
  CurrentMatrix
  DrawBitmap(bitmap, (112,90,392,110), (22,0,23,20), 1)
  CurrentMatrix
  DrawBitmap(bitmap, (112,390,392,414), (22,31,23,55), 1)
  CurrentMatrix
  DrawBitmap(bitmap, (90,112,110,392), (0,22,20,23), 1)
  CurrentMatrix
  DrawBitmap(bitmap, (390,112,414,392), (31,22,55,23), 1)
  RestoreState
)");
  // The same look blurs no more; another colour blurs again into the same bitmap.
  BitmapLog.clear();
  EXPECT_EQ(Draw(Props({0, 0, 1000, 600}, 4, 2, 2)).find("BlurRect"), std::string::npos);
  EXPECT_EQ(BitmapLog, "");
  THtShadowProps red = p;
  red.Color = 0xFFFF0000;
  Draw(red);
  EXPECT_EQ(BitmapLog.find("bitmap 55x55"), std::string::npos);
  EXPECT_NE(BitmapLog.find("BlurRect((0,0,55,55), none, 2)"), std::string::npos);
  // A box with a background needs a tile without the hole.
  BitmapLog.clear();
  red.HasBackground = true;
  Draw(red);
  EXPECT_NE(BitmapLog.find("BlurRect"), std::string::npos);
  EXPECT_EQ(BitmapLog.find("#00ffffff"), std::string::npos);
}

TEST_F(TShadows, SlicesOnlyWhereInView) {
  C.Scene.ClipRect = {0, 0, 200, 200};
  const std::string log = Draw(Props({100, 100, 400, 400}, 4, 2, 2));
  // Only the top-left corner and the starts of the top and left edges reach the view.
  size_t pieces = 0;
  for (size_t at = log.find("DrawBitmap"); at != std::string::npos; at = log.find("DrawBitmap", at + 1)) ++pieces;
  EXPECT_EQ(pieces, 3u);
}

TEST_F(TShadows, DevicePixelsUnderAScaleAndThroughTheMatrixUnderARotation) {
  C.ScaleTransform(2, 2);
  C.TakeLog();
  const std::string scaled = Draw(Props({100, 100, 400, 400}, 4, 2, 2));
  // 22 device pixels become 44; the outer rectangle doubles.
  EXPECT_NE(scaled.find("DrawBitmap(bitmap, (180,180,224,224), (0,0,22,22), 1)"), std::string::npos) << scaled;
  EXPECT_NE(scaled.find("DrawBitmap(bitmap, (224,180,784,220), (22,0,23,20), 1)"), std::string::npos) << scaled;
  TShadowCanvas rotated;
  THtCanvasScene scene;
  scene.Init({-2000, -2000, 2000, 2000}, nullptr);
  rotated.BeginScene(scene);
  rotated.RotateTransform(30);
  rotated.TakeLog();
  rotated.DrawShadow(nullptr, Props({100, 100, 400, 400}, 4, 2, 2));
  const std::string log = rotated.TakeLog();
  EXPECT_EQ(log.find("SaveState"), std::string::npos);
  EXPECT_NE(log.find("DrawBitmap(bitmap, (90,90,112,112), (0,0,22,22), 1)"), std::string::npos) << log;
}

TEST(ShadowsBitmap, BaseBitmap) {
  THtBitmap bitmap(4, 4, true);
  EXPECT_EQ(bitmap.VerticalInverted, 1);
  EXPECT_THROW(bitmap.Width(), EAbstractError);
  try {
    bitmap.Buffer();
    ADD_FAILURE();
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "HtBitmap buffer not implemented");
  }
}

}  // namespace
}  // namespace vyk
