// GIF bytes to composed frames in the canvas's pixel layout (0xAARRGGBB).
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htgif/GifTestSupport.h"
#include "vyk/htgif/GifDecoding.h"

namespace vyk::giftest {
namespace {

THtGifPicture DecodeFixture(const char* Name, bool FirstOnly = false) {
  const std::string bytes = ::tests::ReadFileText(::tests::DataDir() / "gif" / Name);
  return DecodeGifPicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), FirstOnly);
}

TEST(DecodeGifPicture, AnimationFramesAreComposedScreens) {
  const THtGifPicture picture = DecodeFixture("anim-none.gif");
  ASSERT_EQ(picture.Frames.size(), 4u);
  EXPECT_EQ(picture.Width, 40);
  EXPECT_EQ(picture.LoopCount, 0);
  EXPECT_EQ(picture.Frames[1].Delay, 10);
  const auto at = [&](size_t Frame, int X, int Y) { return picture.Frames[Frame].Pixels[static_cast<size_t>(Y * 40 + X)]; };
  EXPECT_EQ(at(0, 6, 6), 0xFFFFFFFFu);
  EXPECT_EQ(at(1, 6, 6), 0xFFFF0000u);  // red over white
  EXPECT_EQ(at(2, 6, 6), 0xFFFF0000u);  // kept by the next frame
  EXPECT_EQ(DecodeFixture("anim-none.gif", true).Frames.size(), 1u);
}

TEST(DecodeGifPicture, LoneFrameKeepsItsTransparency) {
  const THtGifPicture picture = DecodeFixture("transparent.gif");
  ASSERT_EQ(picture.Frames.size(), 1u);
  const auto& p = picture.Frames[0].Pixels;
  EXPECT_EQ(p[static_cast<size_t>(10 * 30 + 15)], 0xFFFF0000u);  // the red circle's centre
  EXPECT_EQ(p[static_cast<size_t>(19 * 30 + 29)] >> 24, 0u);     // a transparent corner
  EXPECT_EQ(p[0], 0xFF0000FFu);                                  // the blue square
}

TEST(DecodeGifPicture, NoGifRaises) {
  const TBytes bytes = {'n', 'o', 't', ' ', 'a', ' ', 'g', 'i', 'f', '!', '!', '!'};
  EXPECT_EQ(ErrorOf([&] { DecodeGifPicture(bytes.data(), bytes.size()); }), "Bad GIF signature");
}

}  // namespace
}  // namespace vyk::giftest
