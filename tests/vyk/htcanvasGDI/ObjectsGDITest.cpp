// The reference canvas's paths, pens and pictures: the first shape a path remembers for
// a device, clip rectangles pushed one unit out, round rectangles that are ellipses,
// bounds, dashes of whole device pixels, picture bytes too short to decode and GIF
// frame delays.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/vyk/htgif/GifTestSupport.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvasGDI/ImageGDI.h"
#include "vyk/htcanvasGDI/PathGDI.h"
#include "vyk/htcanvasGDIP/PathGP.h"
#include "vyk/htcanvasGDI/PenGDI.h"

namespace tests {
namespace {

using vyk::THtImageGDI;
using vyk::THtPathGDI;
using vyk::THtPenGDI;
using vyk::TRect;
using vyk::TRectF;

std::string Str(const TRect& R) {
  return std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Right) + "," +
         std::to_string(R.Bottom);
}
std::string Str(const TRectF& R) { return Str(TRect{int(R.Left), int(R.Top), int(R.Right), int(R.Bottom)}); }
std::string Str(const vyk::TPoint& P) { return std::to_string(P.X) + "," + std::to_string(P.Y); }
std::string Str(const std::vector<vyk::TPoint>& Points) {
  std::string s;
  for (const auto& p : Points) s += Str(p) + " ";
  return s;
}

TEST(THtPathGDI, ClipRectanglesGoOneUnitFurther) {
  THtPathGDI clip(true), plain(false);
  clip.AddRectangle(0, 0, 10, 10);
  plain.AddRectangle(0, 0, 10, 10);
  ASSERT_TRUE(clip.fIsRect);
  EXPECT_EQ(Str(clip.fRect), "0,0,10,10");
  EXPECT_EQ(Str(clip.DeviceRect()), "0,0,11,11");
  EXPECT_EQ(Str(plain.DeviceRect()), "0,0,10,10");
  // A clone keeps its use.
  std::unique_ptr<vyk::THtPath> copy(clip.Clone());
  EXPECT_TRUE(copy->ForClip());
}

TEST(THtPathGDI, TheFirstShapeIsRemembered) {
  THtPathGDI path(false);
  path.AddRectangle(1.4f, 2.6f, 10, 10);
  path.AddRectangle(50, 50, 5, 5);
  // The second rectangle leaves the first one remembered.
  EXPECT_EQ(Str(path.fRect), "1,3,11,13");
  EXPECT_TRUE(path.fIsRect);
  path.AddLine(0, 0, 5, 5);
  EXPECT_FALSE(path.IsShape());
  path.Clear();
  EXPECT_FALSE(path.IsShape());
  EXPECT_TRUE(path.Empty());
  path.AddRoundRect(10, 10, 40, 20, 4, 3);
  ASSERT_TRUE(path.fIsRoundRect);
  EXPECT_FALSE(path.fIsRect);
  EXPECT_EQ(Str(path.fRect), "10,10,50,30");
  EXPECT_EQ(path.fRadiusX, 8);
  EXPECT_EQ(path.fRadiusY, 6);
  // Appending a path takes its shape.
  THtPathGDI other(false);
  other.AddRectangle(3, 4, 5, 6);
  path.AddPath(&other);
  EXPECT_TRUE(path.fIsRect);
  EXPECT_EQ(Str(path.fRect), "3,4,8,10");
}

TEST(THtPathGDI, LargeRadiiMakeAnEllipse) {
  THtPathGDI round(false), ellipse(false);
  round.AddRoundRect(0, 0, 40, 20, 30, 30);
  ellipse.AddEllipse(0, 0, 40, 20);
  round.EndPath();
  ellipse.EndPath();
  EXPECT_EQ(Str(round.Points), Str(ellipse.Points));
  TRectF b;
  round.GetBounds(b, nullptr);
  EXPECT_EQ(Str(b), "0,0,40,20");
  // The record path holds the rounded rectangle as asked for.
  const std::u16string text = round.CustomPath()->AsString();
  EXPECT_EQ(text.substr(0, 5), u"M20 0") << std::string(text.begin(), text.end());
  EXPECT_TRUE(round.fIsRoundRect);
}

TEST(THtPathGDI, BoundsAtNegativeCoordinates) {
  THtPathGDI path(false);
  path.AddLine(-20, -30, -5, -8);
  TRectF b;
  path.GetBounds(b, nullptr);
  EXPECT_EQ(Str(b), "-20,-30,-5,-8");
  THtPathGDI empty(false);
  empty.GetBounds(b, nullptr);
  EXPECT_EQ(Str(b), "0,0,0,0");
}

TEST(THtPathGDI, HalfUnitLinesLandOnWholeUnits) {
  // Horizontal and vertical lines: each end on the pixel it names the centre of.
  // Slanted lines round their ends.
  struct TCase {
    float X1, Y1, X2, Y2;
    const char* Points;
  };
  for (const TCase& c : {TCase{0.5f, 2.5f, 10.5f, 2.5f, "0,2 10,2 "}, TCase{1.5f, 3.5f, 11.5f, 3.5f, "1,3 11,3 "},
                         TCase{4.5f, 0.5f, 4.5f, 7.5f, "4,0 4,7 "}, TCase{-1.5f, 2, 3, 2, "-2,2 3,2 "},
                         TCase{1.4f, 3.5f, 6.6f, 8.5f, "1,4 7,8 "}}) {
    THtPathGDI path(false);
    path.AddLine(c.X1, c.Y1, c.X2, c.Y2);
    path.EndPath();
    EXPECT_EQ(Str(path.Points), c.Points) << c.X1 << "," << c.Y1;
    // A clone draws the same.
    std::unique_ptr<vyk::THtPath> copy(path.Clone());
    auto* clone = static_cast<THtPathGDI*>(copy.get());
    clone->EndPath();
    EXPECT_EQ(Str(clone->Points), c.Points);
  }
}

TEST(THtPenGDI, ZeroDashesStillDash) {
  THtPenGDI pen(0xFF000000, 1);
  const float dashes[] = {0, 2, 3, 0};
  pen.SetDashes(dashes);
  pen.FScale = 2;
  pen.FPenStale = true;
  const auto* device = pen.PenHandle();
  ASSERT_TRUE(device);
  // In device pixels: a dash of 0 is one pixel, a gap of 0 stays 0.
  ASSERT_EQ(device->DashPattern.size(), 4u);
  EXPECT_DOUBLE_EQ(device->DashPattern[0] * 2, 1);
  EXPECT_DOUBLE_EQ(device->DashPattern[1] * 2, 4);
  EXPECT_DOUBLE_EQ(device->DashPattern[2] * 2, 6);
  EXPECT_DOUBLE_EQ(device->DashPattern[3], 0);
  // Every change makes the device pen stale.
  EXPECT_FALSE(pen.FPenStale);
  pen.SetColor(0xFFFF0000);
  EXPECT_TRUE(pen.FPenStale);
}

TEST(THtImageGDI, ShortBytesStayUnloaded) {
  // A PNG signature and one more byte: the kind is known, nothing is decoded.
  const vyk::THtBytes nine{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0};
  THtImageGDI image;
  image.LoadFromBytes(nine);
  EXPECT_EQ(image.ImageFormat, vyk::ifPNG);
  EXPECT_FALSE(image.IsLoaded());
  EXPECT_EQ(image.GetStream(), nullptr);
}

vyk::THtBytes TwoFrameGif(int FirstDelay, int SecondDelay, int Frames = 2) {
  vyk::giftest::TGifBytes gif;
  gif.Header(2, 2, 4);
  for (int i = 0; i < Frames; ++i) gif.GCE(0, i == 0 ? FirstDelay : SecondDelay, 0).Image(0, 0, 2, 2, {1, 2, 3, 1});
  gif.Trailer();
  return gif.B;
}

TEST(THtImageGDI, GifFramesTakeTheFirstDelay) {
  struct TCase {
    int First, Second, Frames;
    bool Animated;
    int Delay;
  };
  for (const TCase& c : {TCase{0, 50, 2, true, 10}, TCase{7, 50, 3, true, 7}, TCase{30, 0, 1, false, 0}}) {
    const vyk::THtBytes bytes = TwoFrameGif(c.First, c.Second, c.Frames);
    EXPECT_EQ(vyk::HtGifFirstFrameDelay(bytes), c.First);
    THtImageGDI image;
    image.LoadFromBytes(bytes);
    EXPECT_TRUE(image.IsLoaded());
    EXPECT_EQ(image.Animated, c.Animated) << c.First;
    if (!c.Animated) continue;
    ASSERT_EQ(image.FrameDelays.size(), static_cast<size_t>(c.Frames));
    for (int32_t d : image.FrameDelays) EXPECT_EQ(d, c.Delay);
    // 10 hundredths shows a frame for 100 ms.
    EXPECT_FALSE(image.AdvanceFrame(c.Delay * 10 - 1));
    EXPECT_TRUE(image.AdvanceFrame(1));
  }
  EXPECT_EQ(vyk::HtGifFirstFrameDelay({'G', 'I', 'F'}), 0);
  EXPECT_EQ(vyk::HtGifFirstFrameDelay({0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0);
}

// A clone clips and fills as its path does, whatever the path class: the clip use, the
// winding rule and the even-odd mark go with the figures.
TEST(PathClone, KeepsClipUseAndFillMode) {
  const vyk::THtPathClassInfo* classes[] = {&vyk::THtCustomPath::ClassInfo, &vyk::THtPathGP::ClassInfo,
                                            &THtPathGDI::ClassInfo};
  for (const vyk::THtPathClassInfo* pathClass : classes)
    for (bool forClip : {false, true})
      for (bool winding : {false, true})
        for (bool evenOdd : {false, true}) {
          std::unique_ptr<vyk::THtPath> path(pathClass->Create(forClip));
          path->AddRectangle(0, 0, 10, 10);
          path->SetFillModeWinding(winding);
          path->SetEvenOdd(evenOdd);
          std::unique_ptr<vyk::THtPath> copy(path->Clone());
          const std::string name = std::string(pathClass->ClassName) + (forClip ? " clip" : "") +
                                   (winding ? " winding" : "") + (evenOdd ? " even-odd" : "");
          EXPECT_EQ(copy->ClassType(), pathClass) << name;
          EXPECT_EQ(copy->ForClip(), forClip) << name;
          EXPECT_EQ(copy->FillModeWinding(), winding) << name;
          EXPECT_EQ(copy->EvenOdd(), evenOdd) << name;
          EXPECT_EQ(copy->AsString(), path->AsString()) << name;
          EXPECT_EQ(copy->CustomPath()->FillModeWinding(), path->CustomPath()->FillModeWinding()) << name;
        }
}

}  // namespace
}  // namespace tests
