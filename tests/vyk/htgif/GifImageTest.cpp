// The GIF image and its frames: geometry, timing, transparency, pictures in and out,
// composing with disposal, optimizing, and device-independent bitmaps converted.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/vyk/htgif/GifTestSupport.h"

namespace vyk::giftest {
namespace {

// 0xAABBGGRR of a composed picture, at (x, y).
uint32_t ComposedAt(THtGifImage& Image, int X, int Y) {
  return reinterpret_cast<const uint32_t*>(Image.Bitmap()->GetScanLine(Y))[X];
}

TEST(THtGIFFrame, LifeGeometryAndTiming) {
  THtGifImage image;
  auto* a = new THtGIFFrame(&image);
  auto* b = new THtGIFFrame(&image);
  EXPECT_EQ(image.Frames()->Frames(1), b);
  delete a;
  EXPECT_EQ(image.Frames()->Count(), 1);
  b->SetBounds(65000, 0, 10, 10);
  EXPECT_EQ(ErrorOf([&] { b->SetWidth(600); }), "Invalid image size");
  EXPECT_EQ(b->Width(), 10);
  b->SetBoundsRect(b->BoundsRect());
  EXPECT_EQ(b->BoundsRect(), (TGIFRect{65000, 0, 65010, 10}));
  EXPECT_EQ(image.Width(), 65010);
  EXPECT_EQ(b->Delay(), 10);
  b->SetDelay(0);
  EXPECT_EQ(b->Delay(), 10);
  ASSERT_TRUE(b->GraphicControlExtension());
  b->MakeTransparent(0);
  EXPECT_EQ(b->Extensions()->Count(), 1);
  EXPECT_EQ(ErrorOf([&] { (void)b->GetPixel(10, 0); }), "Invalid pixel coordinates");
  // No colour table anywhere: every other value is outside the table.
  EXPECT_EQ(ErrorOf([&] { b->SetPixel(0, 0, 1); }), "Color not in color table");
}

TEST(THtGIFFrame, OneBitSourceUnpacksFromTheTopBit) {
  TGifBitmap bitmap;
  bitmap.SetPixelFormat(gpf1bit);
  bitmap.SetWidth(10);
  bitmap.SetHeight(1);
  bitmap.SetPalette({{0, 0, 0}, {255, 255, 255}});
  bitmap.GetScanLine(0)[0] = 0xA5;
  bitmap.GetScanLine(0)[1] = 0x80;
  THtGifImage image;
  image.Add(bitmap);
  EXPECT_EQ(Dump(image), "screen 10x1 global 0\nframe 0,0 10x1 local 2 pixels 1 0 1 0 0 1 0 1 1 0\n");
}

TEST(THtGIFFrame, TrueColourWithoutReductionTakesColoursInOrderOrRefusesMoreThan256) {
  TGifBitmap bitmap;
  bitmap.SetWidth(300);
  bitmap.SetHeight(1);
  for (int x = 0; x < 300; ++x) bitmap.GetScanLine(0)[3 * x] = static_cast<uint8_t>(x % 3 == 0 ? x / 3 : 7);
  THtGifImage image;
  image.SetColorReduction(rmNone);
  THtGIFFrame* frame = image.Add(bitmap);
  EXPECT_EQ(frame->ColorTable()->Count(), 100);
  EXPECT_EQ(frame->ColorTable()->Colors(1), 0x070000u);  // blue 7, in the red-lowest layout
  for (int x = 0; x < 300; ++x) bitmap.GetScanLine(0)[3 * x + 1] = static_cast<uint8_t>(x);
  EXPECT_EQ(ErrorOf([&] { image.Add(bitmap); }), "Too many colors");
  EXPECT_EQ(image.Frames()->Count(), 1);
}

TEST(THtGIFFrame, CropShrinksToTheVisibleBoxAndKeepsALoneFrame) {
  THtGifImage image;
  Load(image, TGifBytes().Header(4, 3, 4).GCE(1, 0, 3).Image(0, 0, 4, 3, {3, 3, 3, 3, 3, 1, 2, 3, 3, 3, 0, 3}).Trailer().B);
  THtGIFFrame* frame = image.Frames()->Frames(0);
  frame->Crop();
  EXPECT_EQ(Dump(image), "screen 4x3 global 4\nframe 1,1 2x2 local 0 gce(disposal 0 delay 0 transparent 3) pixels 1 2 3 0\n");
  std::memset(frame->Data(), 3, 4);
  frame->Crop();
  EXPECT_EQ(Dump(image), "screen 4x3 global 4\nframe 0,0 1x1 local 0 gce(disposal 0 delay 0 transparent 3) pixels 3\n");
}

TEST(THtGifImage, LoopCount) {
  const auto loops = [](int Loops) {
    THtGifImage image;
    TGifBytes b;
    b.Header(2, 1, 4);
    if (Loops >= 0) b.Raw({0x21, 0xFF, 11}).Text("NETSCAPE2.0").Raw({3, 1, Loops, 0, 0});
    Load(image, b.Image(0, 0, 2, 1, {0, 1}).Trailer().B);
    return image.LoopCount();
  };
  EXPECT_EQ(loops(-1), 1);
  EXPECT_EQ(loops(0), 0);
  EXPECT_EQ(loops(2), 3);
}

TEST(THtGifImage, WidthNeverBelowWhatTheFramesCover) {
  THtGifImage image;
  auto* frame = new THtGIFFrame(&image);
  frame->SetBounds(30, 0, 10, 5);
  image.SetWidth(10);
  EXPECT_EQ(image.Width(), 40);
  image.SetWidth(70000);
  EXPECT_EQ(image.Width(), 40);
  EXPECT_EQ(ErrorOf([&] { image.SetReductionBits(2); }), "Invalid Bits Per Pixel value");
}

TEST(THtGifImage, LoneFrameIsItsOwnEightBitPicture) {
  THtGifImage image;
  Load(image, TGifBytes().Header(2, 1, 4).Image(0, 0, 2, 1, {0, 3}).Trailer().B);
  ASSERT_TRUE(image.Bitmap());
  EXPECT_EQ(image.Bitmap()->PixelFormat(), gpf8bit);
  EXPECT_EQ(image.Bitmap()->Palette().size(), 4u);
}

// Screen 4x1 of the grey table (index i is grey 10 i); frame 0 covers it, frame 1
// covers pixel 1, frame 2 pixel 3.
TBytes ThreeFrames(int DisposalOfFrame1, bool TransparentFrame2) {
  return TGifBytes().Header(4, 1, 4).Image(0, 0, 4, 1, {1, 1, 1, 1}).GCE(DisposalOfFrame1 << 2, 0, 0)
      .Image(1, 0, 1, 1, {2}).GCE(TransparentFrame2 ? 1 : 0, 0, 0).Image(3, 0, 1, 1, {3}).Trailer().B;
}

TEST(THtGifImage, ComposingAppliesThePreviousFramesDisposal) {
  struct TCase {
    int Disposal;
    bool Transparent;
    uint32_t Pixel1;  // what frame 1 left at (1, 0) once frame 2 is drawn
  };
  const TCase cases[] = {
      {0, false, 0xFF141414},  // unspecified: frame 1 stays
      {1, false, 0xFF141414},
      {2, false, 0x00000000},  // background colour index 0 (black), alpha 0
      {2, true, 0x00000000},
      {3, false, 0xFF0A0A0A},  // back to what frame 0 showed
  };
  for (const TCase& c : cases) {
    THtGifImage image;
    Load(image, ThreeFrames(c.Disposal, c.Transparent));
    image.SetFrameIndex(2);
    EXPECT_EQ(ComposedAt(image, 1, 0), c.Pixel1) << "disposal " << c.Disposal;
    EXPECT_EQ(ComposedAt(image, 3, 0), 0xFF1E1E1Eu);
    EXPECT_EQ(ComposedAt(image, 0, 0), 0xFF0A0A0Au);
  }
}

TEST(THtGifImage, BackgroundDisposalUsesTheDrawBackgroundColourWhenSet) {
  THtGifImage image;
  TBytes bytes = ThreeFrames(2, false);
  bytes[11] = 2;  // background colour index: grey 20
  Load(image, bytes);
  image.SetFrameIndex(2);
  EXPECT_EQ(ComposedAt(image, 1, 0), 0x00141414u);
  image.SetDrawBackgroundColor(0x123456);
  image.SetFrameIndex(0);
  image.SetFrameIndex(2);
  EXPECT_EQ(ComposedAt(image, 1, 0), 0x00123456u);
}

TEST(THtGifImage, ComposingAnEarlierFrameStartsAgain) {
  THtGifImage image;
  Load(image, ThreeFrames(0, false));
  image.SetFrameIndex(2);
  EXPECT_EQ(image.FrameIndex(), 2);
  image.SetFrameIndex(0);
  EXPECT_EQ(image.FrameIndex(), 0);
  EXPECT_EQ(ComposedAt(image, 1, 0), 0xFF0A0A0Au);
  EXPECT_EQ(ComposedAt(image, 3, 0), 0xFF0A0A0Au);
}

// A fully transparent frame keeps its timing as a 1 x 1 frame when it has a delay;
// without one it is removed.
TEST(THtGifImage, OptimizeCropKeepsTimedEmptyFramesAndRemovesUntimedOnes) {
  THtGifImage image;
  Load(image, TGifBytes().Header(2, 1, 4).GCE(1, 5, 3).Image(0, 0, 2, 1, {3, 0}).GCE(1, 7, 3).Image(0, 0, 2, 1, {3, 3})
                  .GCE(1, 0, 3).Image(0, 0, 2, 1, {3, 3}).Trailer().B);
  image.Optimize({ooCrop});
  EXPECT_EQ(Dump(image), "screen 2x1 global 4\nframe 1,0 1x1 local 0 gce(disposal 0 delay 5 transparent 3) pixels 0\n"
                         "frame 0,0 1x1 local 0 gce(disposal 0 delay 7 transparent 3) pixels 3\n");
}

TEST(THtGifImage, OptimizeCleanupDropsCommentsAndIdleControl) {
  THtGifImage image;
  Load(image, TGifBytes().Header(2, 1, 4).Raw({0x21, 0xFE, 1, 'x', 0}).GCE(0, 0, 0).Image(0, 0, 2, 1, {0, 1})
                  .Raw({0x21, 0xFE, 1, 'y', 0}).Trailer().B);
  image.Optimize({ooCleanup});
  EXPECT_EQ(Dump(image), "screen 2x1 global 4\nframe 0,0 2x1 local 0 pixels 0 1\n");
}

TEST(THtGifImage, OptimizeColorTableKeepsTheMostUsedColours) {
  // Two frames with local tables of 150 colours each, 300 distinct colours in all;
  // the first 6 colours of frame 1 are used most.
  THtGifImage image;
  for (int f = 0; f < 2; ++f) {
    auto* frame = new THtGIFFrame(&image);
    for (int i = 0; i < 150; ++i) frame->ColorTable()->Add(static_cast<uint32_t>((f * 150 + i) * 0x000301));
    frame->SetBounds(0, 0, 160, 1);
    for (int x = 0; x < 160; ++x) frame->Data()[x] = static_cast<uint8_t>(x < 150 ? x : (f == 1 ? x - 150 : 0));
  }
  image.OptimizeColorTable();
  EXPECT_EQ(image.GlobalColorTable()->Count(), 256);
  EXPECT_TRUE(image.GlobalColorTable()->Optimized());
  EXPECT_EQ(image.Frames()->Frames(0)->ColorTable()->Count(), 0);
  std::vector<int> counts(256);
  for (int f = 0; f < 2; ++f) {
    THtGIFFrame* frame = image.Frames()->Frames(f);
    for (int x = 0; x < 150; ++x) {
      const uint32_t want = static_cast<uint32_t>((f * 150 + x) * 0x000301);
      const uint32_t got = image.GlobalColorTable()->Colors(frame->Data()[x]);
      const TGIFColor a = ColorToGIFColor(want), b = ColorToGIFColor(got);
      EXPECT_LE(std::abs(a.Red - b.Red) + std::abs(a.Green - b.Green), 8) << f << " " << x;
      ++counts[frame->Data()[x]];
    }
  }
  // Frame 0's colour 0 (used 11 times) and frame 1's first ten (twice each) lead.
  EXPECT_EQ(image.GlobalColorTable()->Colors(0), 0u);
}

TEST(THtGifImage, TransparentFrameWhoseIndexNeverOccursLosesTransparency) {
  THtGifImage image;
  Load(image, TGifBytes().Header(2, 1, 4).GCE(1, 0, 3).Image(0, 0, 2, 1, {0, 1}).Trailer().B);
  image.OptimizeColorTable();
  EXPECT_FALSE(image.Frames()->Frames(0)->Transparent());
}

// A BITMAPINFOHEADER, a palette and pixel rows.
TBytes Dib(int Width, int Height, int Bits, const TBytes& Palette, const TBytes& Pixels) {
  TGifBytes b;
  const auto dword = [&](uint32_t v) { b.Raw({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)}); };
  dword(40);
  dword(static_cast<uint32_t>(Width));
  dword(static_cast<uint32_t>(Height));
  b.Word(1).Word(Bits);
  dword(0);
  dword(static_cast<uint32_t>(Pixels.size()));
  dword(0);
  dword(0);
  dword(static_cast<uint32_t>(Palette.size() / 4));
  dword(0);
  return b.Append(Palette).Append(Pixels).B;
}

TBytes ConvertDib(const TBytes& Dib, bool Flip, bool Transparent) {
  platform::TMemoryStream s(Dib);
  TBytes data;
  THtGifImage::ConvertDIB(s, data, Flip, Transparent);
  return data;
}

TEST(THtGifImage, ConvertDIBOfTrueColourWritesOneFrameWithALocalTable) {
  TBytes pixels;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) pixels.insert(pixels.end(), {uint8_t(x * 80), uint8_t(y * 200), 30});
    pixels.insert(pixels.end(), {0, 0, 0});  // rows are padded to 4 bytes
  }
  const TBytes gif = ConvertDib(Dib(3, 2, 24, {}, pixels), true, false);
  ASSERT_GE(gif.size(), 13u);
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF87a");
  EXPECT_EQ(gif[10], 0x77);
  THtGifImage image;
  Load(image, gif);
  ASSERT_EQ(image.Frames()->Count(), 1);
  THtGIFFrame* frame = image.Frames()->Frames(0);
  EXPECT_GT(frame->ColorTable()->Count(), 0);
  // Flipped: the data's first row is the picture's last; the nearest colours come back.
  const TGIFColor c = ColorToGIFColor(frame->ColorTable()->Colors(frame->GetPixel(2, 1)));
  EXPECT_EQ(c.Blue, 160);
  EXPECT_EQ(c.Red, 30);
}

TEST(THtGifImage, ConvertDIBOfPalettePictureWithTransparency) {
  // 8 bits, width 3: each source row is 4 bytes.
  const TBytes palette = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  const TBytes gif = ConvertDib(Dib(3, 2, 8, palette, {2, 1, 0, 9, 0, 1, 2, 9}), false, true);
  THtGifImage image;
  Load(image, gif);
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
  EXPECT_EQ(Dump(image), "screen 3x2 global 0\nframe 0,0 3x2 local 4 gce(disposal 0 delay 0 transparent 2) pixels 2 1 0 0 1 2\n");
  EXPECT_EQ(image.Frames()->Frames(0)->ColorTable()->Colors(0), 0x0000FFu);
}

TEST(THtGifImage, ConvertDIBWithoutPixelBytesShowsIndexZero) {
  const TBytes palette = {10, 20, 30, 0, 1, 2, 3, 0};
  THtGifImage image;
  Load(image, ConvertDib(Dib(2, 2, 1, palette, {}), false, false));
  EXPECT_EQ(Dump(image), "screen 2x2 global 0\nframe 0,0 2x2 local 2 pixels 0 0 0 0\n");
}

TEST(THtGifImage, ConvertDIBRefusesSizesItCannotHold) {
  EXPECT_EQ(ErrorOf([] { ConvertDib(Dib(0, 5, 24, {}, {}), false, false); }), "Invalid image dimensions");
  EXPECT_EQ(ErrorOf([] { ConvertDib(Dib(-4, 5, 24, {}, {}), false, false); }), "Invalid image dimensions");
  EXPECT_EQ(ErrorOf([] { ConvertDib(Dib(70000, 5, 24, {}, {}), false, false); }), "Invalid image size");
  EXPECT_EQ(ErrorOf([] { ConvertDib(Dib(60000, 60000, 24, {}, {}), false, false); }), "Invalid image size");
  TBytes dib = Dib(4, 4, 24, {}, {});
  dib[20] = 0xFF;  // biSizeImage far past the stream
  dib[23] = 0x7F;
  EXPECT_EQ(ErrorOf([&] { ConvertDib(dib, false, false); }), "Premature end of data");
}

// Loading, saving and freeing cost in proportion to the frames: 100,000 one-pixel
// frames took seconds to load and free and minutes to save when each frame searched
// the list or asked every other frame for the image's bits per pixel.
TEST(THtGifImage, ManyFramesLoadSaveAndFreeInLinearTime) {
  constexpr int kFrames = 100000;
  TGifBytes gif;
  gif.Header(1, 1, 4);
  const TBytes frame = TGifBytes()
                           .Raw({0x21, 0xF9, 4, 0x08, 1, 0, 0, 0})
                           .Image(0, 0, 1, 1, {static_cast<uint8_t>(1)})
                           .B;
  gif.B.reserve(gif.B.size() + frame.size() * kFrames + 1);
  for (int i = 0; i < kFrames; ++i) gif.Append(frame);
  gif.Trailer();
  TBytes saved;
  {
    THtGifImage image;
    Load(image, gif.B);
    ASSERT_EQ(image.Frames()->Count(), kFrames);
    EXPECT_EQ(image.Frames()->Frames(kFrames - 1)->GetPixel(0, 0), 1);
    delete image.Frames()->Frames(kFrames / 2);  // taken out of the list in the middle
    EXPECT_EQ(image.Frames()->Count(), kFrames - 1);
    saved = Save(image);
  }
  THtGifImage again;
  Load(again, saved);
  ASSERT_EQ(again.Frames()->Count(), kFrames - 1);
  EXPECT_EQ(again.Frames()->Frames(kFrames - 2)->GetPixel(0, 0), 1);
  ASSERT_TRUE(again.Frames()->Frames(0)->GraphicControlExtension());
  EXPECT_EQ(again.Frames()->Frames(0)->Delay(), 1);
  EXPECT_EQ(Save(again), saved);
}

}  // namespace
}  // namespace vyk::giftest
