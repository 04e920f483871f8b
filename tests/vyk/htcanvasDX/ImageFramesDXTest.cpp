// Pictures of the second canvas family as its decoder hands them over: which are
// decoded at load and which on each use, single-frame pictures, the frame records of
// animated GIF pictures with their defaults, advancing through the frames with a
// looping count, and composing the current frame.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/graphics/Surface.h"
#include "platform/imaging/NativePicture.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/ImageDX.h"

namespace vyk {
namespace {

using platform::imaging::TNativeFormat;
using platform::imaging::TNativePicture;

THtBytes FileBytes(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

THtBytes Encoded(int Width, int Height, bool Jpeg) {
  TNativePicture p;
  p.Width = Width;
  p.Height = Height;
  p.Format = TNativeFormat::Rgb24;
  p.Stride = platform::imaging::NativeStride(Width, p.Format);
  p.Pixels.assign(static_cast<size_t>(p.Stride) * Height, 0x80);
  std::vector<uint8_t> out;
  EXPECT_TRUE(Jpeg ? platform::imaging::EncodeNativeJpeg(p, 90, out) : platform::imaging::EncodeNativePng(p, out));
  return THtBytes(out.begin(), out.end());
}

struct TDecodeCase {
  const char* Name;
  int Width;
  bool Jpeg;
  bool DecodedAtLoad;
};

class THtImageDXDecoding : public testing::TestWithParam<TDecodeCase> {};

TEST_P(THtImageDXDecoding, WidePicturesAreDecodedOnEachUse) {
  const TDecodeCase& c = GetParam();
  THtImageDX image;
  image.LoadFromBytes(Encoded(c.Width, 3, c.Jpeg));
  ASSERT_TRUE(image.IsLoaded());
  EXPECT_EQ(image.Width, c.Width);
  EXPECT_EQ(image.DecodeCount, c.DecodedAtLoad ? 1 : 0);
  EXPECT_EQ(image.Source != nullptr, c.DecodedAtLoad);
  for (int use = 1; use <= 2; ++use) {
    ASSERT_TRUE(image.SourcePixels());
    EXPECT_EQ(image.DecodeCount, c.DecodedAtLoad ? 1 : use);
  }
  // A single frame: not animated, and its delay is 10 ms.
  EXPECT_FALSE(image.Animated);
  EXPECT_EQ(image.FrameCount, 1);
  EXPECT_EQ(image.FirstFrameDelay, 10);
}

INSTANTIATE_TEST_SUITE_P(Table, THtImageDXDecoding,
                         testing::Values(TDecodeCase{"Jpeg2500", 2500, true, false},
                                         TDecodeCase{"Jpeg1999", 1999, true, true},
                                         TDecodeCase{"Png2000", 2000, false, false},
                                         TDecodeCase{"Png40", 40, false, true}),
                         [](const testing::TestParamInfo<TDecodeCase>& Info) { return std::string(Info.param.Name); });

TEST(THtImageDX, AnUndecodablePictureStaysUnloaded) {
  THtImageDX image;
  image.LoadFromBytes(THtBytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0});
  EXPECT_FALSE(image.IsLoaded());
  EXPECT_FALSE(image.SourcePixels());
}

TEST(THtImageDX, ReadsTheFrameRecordsOfAnAnimatedGif) {
  THtImageDX image;
  image.LoadFromBytes(FileBytes(tests::DataDir() / "canvasdx" / "anim-loop2.gif"));
  ASSERT_TRUE(image.IsLoaded());
  EXPECT_TRUE(image.Animated);
  EXPECT_EQ(image.DecodeCount, 0) << "GIF pictures are decoded on each use";
  ASSERT_EQ(image.FrameCount, 3);
  ASSERT_EQ(image.Frames.size(), 3u);
  EXPECT_EQ(image.FirstFrameDelay, 50);
  for (const THtDXFrameRec& f : image.Frames) {
    EXPECT_EQ(f.Right - f.Left, 4);
    EXPECT_EQ(f.Bottom - f.Top, 4);
    EXPECT_EQ(f.Delay, 50);
  }
}

TEST(THtImageDX, AFrameWithoutAControlExtensionIsTransparentWithDisposalZero) {
  THtImageDX image;
  image.LoadFromBytes(FileBytes(tests::DataDir() / "canvasdx" / "anim-no-control.gif"));
  ASSERT_TRUE(image.IsLoaded());
  ASSERT_EQ(image.Frames.size(), 3u);
  for (const THtDXFrameRec& f : image.Frames) {
    EXPECT_TRUE(f.Transparent);
    EXPECT_EQ(f.Disposal, 0);
    EXPECT_EQ(f.Delay, 0);
  }
  EXPECT_EQ(image.FirstFrameDelay, 10) << "no delay to read";
}

TEST(THtImageDX, ALoopCountOfTwoStopsOnTheLastFrameAfterTheSecondPass) {
  THtImageDX image;
  image.LoadFromBytes(FileBytes(tests::DataDir() / "canvasdx" / "anim-loop2.gif"));
  ASSERT_EQ(image.FrameCount, 3);
  image.LoopCount = 2;
  // Not enough time yet.
  EXPECT_FALSE(image.AdvanceFrame(20));
  EXPECT_TRUE(image.AdvanceFrame(30));
  EXPECT_EQ(image.CurrentFrame, 1);
  EXPECT_TRUE(image.AdvanceFrame(50));
  EXPECT_TRUE(image.AdvanceFrame(50)) << "the first pass wraps";
  EXPECT_EQ(image.CurrentFrame, 0);
  EXPECT_TRUE(image.AdvanceFrame(50));
  EXPECT_TRUE(image.AdvanceFrame(50));
  EXPECT_FALSE(image.AdvanceFrame(50)) << "the second pass ends the animation";
  EXPECT_EQ(image.CurrentFrame, 3);
  EXPECT_FALSE(image.AdvanceFrame(500));
  EXPECT_FALSE(image.AdvanceFrame(500));
}

TEST(THtImageDX, ComposesTheCurrentFrameAndDrawsIt) {
  THtImageDX image;
  image.LoadFromBytes(FileBytes(tests::DataDir() / "canvasdx" / "anim-loop2.gif"));
  ASSERT_TRUE(image.Animated);
  const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (int32_t frame = 0; frame < 3; ++frame) {
    image.CurrentFrame = frame;
    tests::TGPSceneOf<THtCanvasDX> s(8, 8);
    s.Canvas.DrawImage(&image, {0, 0, 8, 8}, 1);
    s.End();
    EXPECT_EQ(image.LastComposed, frame);
    EXPECT_EQ(tests::StraightPixel(s.Surface, 4, 4), colours[frame]) << frame;
  }
  // Past the end, the last frame stays.
  image.CurrentFrame = 7;
  tests::TGPSceneOf<THtCanvasDX> s(8, 8);
  s.Canvas.DrawImage(&image, {0, 0, 8, 8}, 1);
  s.End();
  EXPECT_EQ(image.CurrentFrame, 2);
  EXPECT_EQ(tests::StraightPixel(s.Surface, 4, 4), colours[2]);
}

}  // namespace
}  // namespace vyk
