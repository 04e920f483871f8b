// The raster canvas's pictures and off-screen bitmaps: bottom-up bitmaps as scene
// targets and back buffers (fills, scrolling, blur, rescaling), decoded pictures with
// animation frames, and drawing them with opacity, colour matrices and tiles.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Surface.h"
#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/ImageDecoding.h"
#include "vyk/htcanvasGDIP/BitmapGP.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htcanvasGDIP/ImageGP.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"

namespace vyk {
namespace {

using platform::graphics::TPaintTarget;
using platform::graphics::TSmoothing;
using platform::graphics::TSurface;
using tests::AlphaRow;
using tests::TGPScene;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

THtBytes Fixture(const std::string& Name) {
  std::ifstream in(tests::DataDir() / "images" / Name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A GIF of two 1 x 1 frames (palette red, blue) with the given delays.
THtBytes TwoFrameGif(uint8_t FirstDelay, uint8_t SecondDelay) {
  THtBytes b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF};
  const uint8_t codes[2][2] = {{0x44, 0x01}, {0x4C, 0x01}};  // clear, index 0 or 1, end
  const uint8_t delays[2] = {FirstDelay, SecondDelay};
  for (int f = 0; f < 2; ++f) {
    b.insert(b.end(), {0x21, 0xF9, 4, 0, delays[f], 0, 0, 0});
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, codes[f][0], codes[f][1], 0});
  }
  b.push_back(0x3B);
  return b;
}

std::unique_ptr<THtImageGP> Picture(const THtBytes& Bytes) {
  auto image = std::make_unique<THtImageGP>();
  image->LoadFromBytes(Bytes);
  return image;
}

// A scene painting into a bitmap of the canvas's bitmap class.
struct TBitmapScene {
  std::unique_ptr<THtBitmap> Bitmap;
  THtCanvasGP Canvas;
  TBitmapScene(int32_t W, int32_t H, THtCanvasScene Scene = {}) : Bitmap(THtCanvasGP::ClassInfo.BitmapClass()->Create(W, H, true)) {
    if (Scene.Scale == 0) Scene.Init({0, 0, W, H}, nullptr);
    Scene.Canvas = Bitmap->Canvas();
    Scene.Bitmap = Bitmap.get();
    Canvas.BeginScene(Scene);
  }
  THtBitmapGP& GP() { return static_cast<THtBitmapGP&>(*Bitmap); }
  // The pixel of picture row Y, read from the bottom-up buffer.
  uint32_t BufferPixel(int32_t X, int32_t Y) {
    GP().Handle()->Flush();
    const auto* p = static_cast<const uint32_t*>(GP().GetBuffer());
    return p[static_cast<size_t>(GP().Height() - 1 - Y) * static_cast<size_t>(GP().Width()) + static_cast<size_t>(X)];
  }
};

TEST(THtBitmapGP, BottomUpRowsSizesAndFills) {
  TBitmapScene s(10, 4);
  EXPECT_EQ(s.Bitmap->VerticalInverted, 1);
  EXPECT_EQ(s.Bitmap->Canvas(), static_cast<void*>(static_cast<TPaintTarget*>(&s.GP())));
  // The scene's top row is the buffer's last.
  s.Canvas.FillRectangle(s.Canvas.GetBrush(kRed), 0, 0, 10, 1);
  s.Canvas.EndScene();
  EXPECT_TRUE(s.GP().Valid);
  EXPECT_EQ(s.BufferPixel(3, 0), kRed);
  EXPECT_EQ(static_cast<const uint32_t*>(s.GP().GetBuffer())[40 - 1], kRed);
  s.Bitmap->FillRect({0, 3, 2, 4}, 0x80FF0000);
  EXPECT_EQ(s.BufferPixel(1, 3), 0x80800000u);  // premultiplied
  s.Bitmap->SetSize(12, 5);  // grows, keeping the content at the top left
  EXPECT_EQ(s.BufferPixel(9, 0), kRed);
  EXPECT_EQ(s.BufferPixel(11, 0), 0u);
  s.Bitmap->SetSize(0, 0);
  EXPECT_EQ(s.Bitmap->GetBuffer(), nullptr);
  EXPECT_EQ(s.GP().Handle(), nullptr);
  s.Bitmap->SetSize(10, 10);
  EXPECT_EQ(s.BufferPixel(5, 5), 0u);
  EXPECT_THROW(s.Bitmap->SetSize(1 << 20, 1 << 20), platform::EInOutError);
}

TEST(THtBitmapGP, DrawnOntoTargetsAndRescaled) {
  THtBitmapGP b(4, 2, true);
  b.FillRect({0, 0, 4, 2}, kRed);
  b.FillRect({2, 0, 4, 2}, 0x80000000 | (kBlue & 0xFFFFFF));
  TSurface target(8, 4);
  b.DrawOnCanvas(static_cast<TPaintTarget*>(&target), {1, 1, 5, 3}, 255, false);
  EXPECT_EQ(target.Pixel(1, 1), kRed);
  EXPECT_EQ(target.Pixel(4, 2), 0x80000080u);  // set as it is, not blended
  EXPECT_EQ(target.Pixel(0, 0), 0u);
  TSurface blended(8, 4);
  b.DrawOnCanvas(static_cast<TPaintTarget*>(&blended), {0, 0, 8, 4}, 128, true);
  EXPECT_NEAR(static_cast<int>(blended.Pixel(0, 0) >> 24), 128, 1);  // stretched, half opaque
  // The whole content into the left half.
  b.ScaleIntoRect({0, 0, 2, 2});
  const auto* p = static_cast<const uint32_t*>(b.GetBuffer());
  EXPECT_EQ(p[0], kRed);
  EXPECT_EQ(p[1] >> 24, 0x80u);
}

TEST(THtCanvasGP, BackBufferScrollClearAndBlur) {
  THtCanvasScene scene;
  scene.Init({0, 0, 20, 10}, nullptr);
  {
    TBitmapScene s(20, 10, scene);
    s.Canvas.FillRectangle(s.Canvas.GetBrush(kRed), 0, 0, 20, 2);
    s.Canvas.EndScene();
    // Three update rectangles: Clear fills exactly those.
    THtCanvasScene next = scene;
    next.Canvas = s.Bitmap->Canvas();
    next.Bitmap = s.Bitmap.get();
    next.UpdateRects = {{0, 5, 2, 6}, {5, 5, 6, 7}, {10, 9, 20, 10}};
    s.Canvas.BeginScene(next);
    s.Canvas.Clear(kBlue);
    s.Canvas.EndScene();
    EXPECT_EQ(s.BufferPixel(1, 5), kBlue);
    EXPECT_EQ(s.BufferPixel(5, 6), kBlue);
    EXPECT_EQ(s.BufferPixel(15, 9), kBlue);
    EXPECT_EQ(s.BufferPixel(3, 5), 0u);
    // Scrolling down by 3 moves the red band and adds the uncovered strip.
    next.UpdateRects.clear();
    next.ScrollY = -3;
    s.Canvas.BeginScene(next);
    EXPECT_FALSE(s.Canvas.Scene.UpdateRects.empty());
    s.Canvas.EndScene();
    EXPECT_EQ(s.BufferPixel(4, 3), kRed);
    EXPECT_EQ(s.BufferPixel(4, 4), kRed);
    // A blur of the back buffer in place spreads the band's edge.
    next.ScrollY = 0;
    s.Canvas.BeginScene(next);
    s.Canvas.BlurRect({0, 0, 20, 10}, nullptr, 2);
    s.Canvas.EndScene();
    EXPECT_LT(s.BufferPixel(10, 3) >> 24, 255u);
    EXPECT_GT(s.BufferPixel(10, 6) >> 24, 0u);
  }
  // Without a back buffer the blur goes through a copy drawn back over the pixels.
  TGPScene plain(20, 10);
  plain.Canvas.Clear(0xFFFFFFFF);
  plain.Canvas.FillRectangle(plain.Canvas.GetBrush(kRed), 0, 0, 10, 10);
  plain.Canvas.BlurRect({0, 0, 20, 10}, nullptr, 3);
  plain.End();
  EXPECT_GT((plain.Surface.Pixel(9, 5) >> 8) & 0xFF, 0u);     // red takes some white
  EXPECT_LT((plain.Surface.Pixel(11, 5) >> 8) & 0xFF, 255u);  // white takes some red
  EXPECT_EQ(plain.Surface.Pixel(0, 5), kRed);
}

TEST(THtImageGP, DecodesOnceAndKeepsTheBytes) {
  auto png = Picture(Fixture("rgba.png"));
  ASSERT_TRUE(png->Loaded);
  EXPECT_EQ(png->Width, 4);
  EXPECT_EQ(png->Height, 2);
  ASSERT_TRUE(png->GPImage);
  auto decoded = DecodeBitmapData(Fixture("rgba.png"));
  ASSERT_TRUE(decoded);
  // The same pixel, premultiplied.
  const uint32_t straight = decoded->GetPixel(1, 1), mine = png->GPImage->Pixel(1, 1);
  const uint32_t a = straight >> 24;
  EXPECT_EQ(mine >> 24, a);
  EXPECT_NEAR(static_cast<int>((mine >> 16) & 0xFF), static_cast<int>(((straight >> 16) & 0xFF) * a / 255), 1);
  EXPECT_EQ(png->AsBytes(), Fixture("rgba.png"));
  for (const char* name : {"rgb.jpg", "rgb24.bmp", "rgba.gif", "rgba.tif"}) {
    auto p = Picture(Fixture(name));
    EXPECT_TRUE(p->Loaded) << name;
    EXPECT_FALSE(p->Animated) << name;
  }
  auto svg = Picture(HtStrToBytes(u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>"));
  EXPECT_FALSE(svg->Loaded);
  EXPECT_EQ(svg->ImageFormat, ifSVG);
  EXPECT_NE(svg->GetStream(), nullptr);
  EXPECT_FALSE(Picture({})->Loaded);
  EXPECT_EQ(Picture({})->GetStream(), nullptr);
}

// Every pixel of Got is the straight pixel of Decoded with its colour multiplied by its
// alpha, (channel x alpha + 127) / 255.
void ExpectPremultiplied(const THtBitmapData& Decoded, const TSurface& Got, const std::string& Name) {
  ASSERT_EQ(Got.Width(), Decoded.Width()) << Name;
  ASSERT_EQ(Got.Height(), Decoded.Height()) << Name;
  int32_t wrong = 0;
  for (int32_t y = 0; y < Got.Height(); ++y)
    for (int32_t x = 0; x < Got.Width(); ++x) {
      const uint32_t s = Decoded.GetPixel(x, y), a = s >> 24;
      uint32_t want = a << 24;
      for (int shift : {16, 8, 0}) want |= ((((s >> shift) & 0xFF) * a + 127) / 255) << shift;
      if (Got.Pixel(x, y) != want && ++wrong == 1) ADD_FAILURE() << Name << " at " << x << ',' << y;
    }
  EXPECT_EQ(wrong, 0) << Name;
}

TEST(THtImageGP, StillGifWritesItsPixelsWhenFirstRead) {
  for (const char* name : {"transparent.gif", "interlaced.gif", "two-colours.gif", "large.gif", "large-interlaced.gif"}) {
    std::ifstream in(tests::DataDir() / "gif" / name, std::ios::binary);
    const THtBytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto gif = Picture(bytes);
    const auto decoded = DecodeBitmapData(bytes);
    ASSERT_TRUE(decoded) << name;
    ASSERT_TRUE(gif->Loaded) << name;
    EXPECT_FALSE(gif->Animated) << name;
    EXPECT_EQ(gif->Width, decoded->Width()) << name;
    EXPECT_EQ(gif->Height, decoded->Height()) << name;
    // Laid out by its size alone: nothing has read the pixels yet.
    EXPECT_TRUE(gif->GPImage.Deferred()) << name;
    ExpectPremultiplied(*decoded, *gif->GPImage, name);
    EXPECT_FALSE(gif->GPImage.Deferred()) << name;
  }
  // Replacing the surface drops pixels still to be written.
  std::ifstream in(tests::DataDir() / "gif" / "two-colours.gif", std::ios::binary);
  auto gif = Picture({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  gif->GPImage = std::make_shared<TSurface>(3, 3);
  EXPECT_FALSE(gif->GPImage.Deferred());
  EXPECT_EQ(gif->GPImage->Width(), 3);
  EXPECT_EQ(gif->GPImage->Pixel(0, 0), 0u);
}

// A still picture whose header gives its size is laid out by it and decoded only when
// its pixels are first read; the pixels are the ones the general way gives. A file
// cut short goes the general way, which refuses it.
TEST(THtImageGP, PicturesTakeTheirSizeFromTheHeaderAndDecodeWhenRead) {
  for (const char* name : {"rgb.png", "rgba.png", "rgba-palette.png", "rgb.jpg", "cmyk.jpg", "rgb24.bmp", "palette4.bmp"}) {
    const THtBytes bytes = Fixture(name);
    auto picture = Picture(bytes);
    auto decoded = DecodeBitmapData(bytes);
    ASSERT_TRUE(decoded) << name;
    decoded->Convertto32(nullptr);
    ASSERT_TRUE(picture->Loaded) << name;
    EXPECT_EQ(picture->Width, decoded->Width()) << name;
    EXPECT_EQ(picture->Height, decoded->Height()) << name;
    EXPECT_TRUE(picture->GPImage.Deferred()) << name;
    EXPECT_EQ(picture->AsBytes(), bytes) << name;
    ExpectPremultiplied(*decoded, *picture->GPImage, name);
    EXPECT_FALSE(picture->GPImage.Deferred()) << name;
  }
  THtBytes cut = Fixture("rgb.png");
  cut.resize(cut.size() - 20);
  auto damaged = Picture(cut);
  EXPECT_FALSE(damaged->Loaded);
  EXPECT_FALSE(damaged->GPImage);
}

TEST(THtImageGP, SurfaceFromBufferPremultipliesEveryAlpha) {
  // One row of every alpha value over three colours; then a 24-bit row, opaque.
  THtBytes row;
  for (uint32_t a = 0; a < 256; ++a) row.insert(row.end(), {uint8_t(200), uint8_t(a), uint8_t(255), uint8_t(a)});
  THtBitmapData straight;
  straight.SetData(row, 256, 1, 32);
  const auto surface = HtSurfaceFromBitmapData(straight);
  ASSERT_TRUE(surface);
  ExpectPremultiplied(straight, *surface, "32-bit");
  THtBitmapData rgb;
  rgb.SetData({1, 2, 3, 250, 128, 0}, 2, 1, 24);
  const auto opaque = HtSurfaceFromBitmapData(rgb);
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->Pixel(0, 0), 0xFF030201u);
  EXPECT_EQ(opaque->Pixel(1, 0), 0xFF0080FAu);
}

TEST(THtImageGP, AnimationFramesAndDelays) {
  // No delays: 100 hundredths shared by the two frames.
  auto even = Picture(TwoFrameGif(0, 0));
  ASSERT_TRUE(even->Loaded);
  EXPECT_TRUE(even->Animated);
  EXPECT_EQ(even->FrameCount, 2);
  EXPECT_EQ(even->FrameDelays, (std::vector<int32_t>{50, 50}));
  EXPECT_EQ(even->TotalDelay, 100);
  auto gif = Picture(TwoFrameGif(5, 0));
  EXPECT_EQ(gif->FrameDelays, (std::vector<int32_t>{5, 50}));
  EXPECT_EQ(gif->GPImage->Pixel(0, 0), kRed);
  EXPECT_FALSE(gif->AdvanceFrame(40));  // 40 of 50 ms
  EXPECT_TRUE(gif->AdvanceFrame(10));
  EXPECT_EQ(gif->CurrentFrame, 1);
  EXPECT_EQ(gif->GPImage->Pixel(0, 0), kRed);  // shown once selected
  gif->SelectFrame();
  EXPECT_EQ(gif->ShownFrame, 1);
  EXPECT_EQ(gif->GPImage->Pixel(0, 0), kBlue);
  EXPECT_FALSE(gif->AdvanceFrame(499));
  EXPECT_TRUE(gif->AdvanceFrame(1));
  EXPECT_EQ(gif->CurrentFrame, 0);
}

TEST(THtCanvasGP, PicturesWithOpacityMatricesAndTiles) {
  auto picture = Picture(Fixture("rgb.png"));
  ASSERT_TRUE(picture->Loaded);
  const int w = picture->Width, h = picture->Height;
  TGPScene s(40, 10);
  s.Canvas.DrawImage(picture.get(), {0, 0, static_cast<float>(w), static_cast<float>(h)}, 1);
  s.Canvas.DrawImage(picture.get(), {10, 0, 10.0f + w, static_cast<float>(h)}, 0.5f);
  THtColorMatrix grey{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) grey.M[r][c] = 1.0f / 3;
  grey.M[3][3] = 1;
  grey.M[4][4] = 1;
  s.Canvas.SetImageColorMatrix(grey);
  s.Canvas.DrawImage(picture.get(), {20, 0, 20.0f + w, static_cast<float>(h)}, 1);
  s.End();
  EXPECT_EQ(s.Surface.Pixel(0, 0), picture->GPImage->Pixel(0, 0));
  EXPECT_NEAR(static_cast<int>(s.Surface.Pixel(10, 0) >> 24), 128, 1);
  const uint32_t g = s.Surface.Pixel(20, 0);
  EXPECT_EQ((g >> 16) & 0xFF, g & 0xFF);  // grey: red equals blue
  // Tiles: without repeat across, one pixel short of the picture.
  TGPScene t(40, 10);
  t.Canvas.TileImage(picture.get(), 0, 0, {0, 0, 40, 10}, {0, 0}, false, true, 1, 0);
  t.End();
  int covered = 0;
  for (int x = 0; x < 40; ++x) covered += (t.Surface.Pixel(x, 1) >> 24) == 255;
  EXPECT_EQ(covered, w - 1);
  // Tiles land on whole pixels, smoothed or not: each is the picture's own pixel.
  for (const TSmoothing smoothing : {TSmoothing::AntiAlias, TSmoothing::None}) {
    TGPScene u(40, 20);
    u.Canvas.GPGraphics()->SetSmoothing(smoothing);
    u.Canvas.TileImage(picture.get(), 0, 0, {3, 2, 37, 18}, {1, 1}, true, true, 1, 0);
    u.End();
    for (int y = 3; y < 17; ++y)
      for (int x = 4; x < 36; ++x)
        ASSERT_EQ(u.Surface.Pixel(x, y), picture->GPImage->Pixel((x - 2) % w, (y - 1) % h)) << x << ',' << y;
  }
  // Printing: bitmaps are not drawn.
  THtBitmapGP bitmap(4, 4, true);
  bitmap.FillRect({0, 0, 4, 4}, kRed);
  TGPScene printing(8, 8);
  printing.Canvas.SetPrinting(true);
  printing.Canvas.DrawBitmap(&bitmap, {0, 0, 4, 4}, {0, 0, 4, 4}, 1);
  printing.Canvas.SetPrinting(false);
  printing.Canvas.DrawBitmap(&bitmap, {4, 4, 8, 8}, {0, 0, 4, 4}, 1);
  printing.End();
  EXPECT_EQ(printing.Surface.Pixel(1, 1), 0u);
  EXPECT_EQ(printing.Surface.Pixel(5, 5), kRed);
}

}  // namespace
}  // namespace vyk
