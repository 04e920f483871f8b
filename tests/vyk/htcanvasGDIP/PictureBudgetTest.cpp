// The decoded pictures the process holds at once are bounded: a picture is decoded to
// be held only while it fits beside the pictures held, else it is left out and counted
// for the driver's notice. Eight 16k x 16k one-bit PNG pictures (a 333 KB document)
// took 2.75 GB before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/graphics/Surface.h"
#include "platform/imaging/PixelBudget.h"
#include "platform/imaging/PixelDecoding.h"
#include "tests/support/TestSupport.h"
#include "vyk/htcanvasGDIP/ImageGP.h"

namespace tests {
namespace {

namespace imaging = platform::imaging;

vyk::THtBytes PngOf(int32_t Width, int32_t Height) {
  const TempDir dir;
  platform::graphics::TSurface surface(Width, Height);
  const std::filesystem::path file = dir / "picture.png";
  EXPECT_TRUE(surface.WritePng(file.string()));
  std::ifstream in(file, std::ios::binary);
  return vyk::THtBytes(std::istreambuf_iterator<char>(in), {});
}

TEST(PictureBudget, DecodersRefuseWhatTheLimitDoesNotHoldAndCountIt) {
  const vyk::THtBytes png = PngOf(40, 30);
  imaging::TakeLeftOutPictureCount();
  imaging::TDecodedPixels pixels;
  {
    const imaging::TDecodeLimitScope limit(40 * 30 - 1);
    EXPECT_FALSE(imaging::DecodePngPixels(png.data(), png.size(), pixels));
    // Scopes nest: the smaller limit holds.
    const imaging::TDecodeLimitScope wider(1 << 20);
    EXPECT_FALSE(imaging::DecodePngPixels(png.data(), png.size(), pixels));
  }
  EXPECT_EQ(imaging::TakeLeftOutPictureCount(), 2);
  {
    const imaging::TDecodeLimitScope limit(40 * 30);
    EXPECT_TRUE(imaging::DecodePngPixels(png.data(), png.size(), pixels));
  }
  EXPECT_EQ(pixels.Width, 40);
  EXPECT_EQ(imaging::TakeLeftOutPictureCount(), 0);
}

TEST(PictureBudget, ACanvasPictureHoldsItsPixelsAndIsLeftOutWhenTheyDoNotFit) {
  const vyk::THtBytes png = PngOf(40, 30);
  const int64_t before = imaging::HeldPicturePixels();
  {
    vyk::THtImageGP image;
    image.LoadFromBytes(png);
    ASSERT_TRUE(image.Loaded);
    EXPECT_EQ(imaging::HeldPicturePixels(), before + 40 * 30);
  }
  EXPECT_EQ(imaging::HeldPicturePixels(), before);
  // With all but a few pixels held elsewhere, the picture is left out.
  imaging::TakeLeftOutPictureCount();
  {
    const imaging::TPixelHold others(imaging::PicturePixelsLeft() - 100);
    vyk::THtImageGP image;
    image.LoadFromBytes(png);
    EXPECT_FALSE(image.Loaded);
    EXPECT_EQ(imaging::TakeLeftOutPictureCount(), 1);
  }
  vyk::THtImageGP image;
  image.LoadFromBytes(png);
  EXPECT_TRUE(image.Loaded);
}

}  // namespace
}  // namespace tests
