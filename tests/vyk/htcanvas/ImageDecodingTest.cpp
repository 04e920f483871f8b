#include "vyk/htcanvas/ImageDecoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>

#include "tests/support/TestSupport.h"
#include "vyk/htcanvas/BitmapData.h"

namespace vyk {
namespace {

// The fixtures' picture, row by row, as ARGB; the last pixel is red at alpha 128 where
// the format keeps alpha.
constexpr uint32_t kPixels[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                 0xFF000000, 0xFF808080, 0xFFFFFF00, 0x80FF0000};

THtBytes Fixture(const std::string& Name) {
  const std::string text = ::tests::ReadFileText(::tests::DataDir() / "images" / Name);
  return THtBytes(text.begin(), text.end());
}

struct TDecodeCase {
  const char* File;
  int32_t Bits;      // as decoded
  int32_t Tolerance;  // per channel; 0 for lossless formats
  bool KeepsAlpha;   // the last pixel keeps its alpha of 128
};

class TDecodeFixture : public ::testing::TestWithParam<TDecodeCase> {};

TEST_P(TDecodeFixture, GivesTheKnownPixels) {
  const TDecodeCase& c = GetParam();
  auto bitmap = DecodeBitmapData(Fixture(c.File));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 4);
  EXPECT_EQ(bitmap->Height(), 2);
  EXPECT_EQ(bitmap->PixelBits(), c.Bits);
  bitmap->Convertto32(nullptr);
  for (int32_t i = 0; i < 8; ++i) {
    uint32_t expected = kPixels[i];
    if (i == 7 && !c.KeepsAlpha) expected |= 0xFF000000;
    const uint32_t got = bitmap->GetPixel(i % 4, i / 4);
    for (int shift = 0; shift < 32; shift += 8) {
      const int diff = std::abs(int((got >> shift) & 0xFF) - int((expected >> shift) & 0xFF));
      EXPECT_LE(diff, c.Tolerance) << "pixel " << i << std::hex << " got " << got << " expected " << expected;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ImageDecoding, TDecodeFixture,
                         ::testing::Values(TDecodeCase{"rgba.png", 32, 0, true},
                                           TDecodeCase{"rgba-palette.png", 32, 0, true},
                                           TDecodeCase{"rgba16.png", 32, 0, true},
                                           TDecodeCase{"rgb.png", 24, 0, false},
                                           TDecodeCase{"rgb.jpg", 24, 8, false},
                                           TDecodeCase{"rgba.tif", 32, 0, true},
                                           TDecodeCase{"rgb24.bmp", 24, 0, false},
                                           TDecodeCase{"palette4.bmp", 24, 0, false},
                                           // The DIB reader makes 32-bit pixels opaque.
                                           TDecodeCase{"argb32.bmp", 32, 0, false},
                                           // The larger of two pictures, a 32-bit DIB.
                                           TDecodeCase{"rgba.ico", 32, 0, true},
                                           TDecodeCase{"png.ico", 32, 0, true}),
                         [](const auto& Info) {
                           std::string name = Info.param.File;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(ImageDecoding, CmykJpegThroughTheInkModel) {
  auto bitmap = DecodeBitmapData(Fixture("cmyk.jpg"));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->PixelBits(), 32);
  // Red is magenta and yellow ink, white no ink, black all black ink.
  const struct {
    int32_t X, Y;
    uint32_t Inks;
  } cases[] = {{0, 0, 0x00FFFF00}, {3, 0, 0}, {0, 1, 0xFF000000}};
  for (const auto& c : cases) {
    const uint32_t expected = CMYKtoARGB(c.Inks), got = bitmap->GetPixel(c.X, c.Y);
    for (int shift = 0; shift < 32; shift += 8)
      EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((expected >> shift) & 0xFF)), 4)
          << c.X << "," << c.Y << std::hex << " got " << got << " expected " << expected;
  }
}

TEST(ImageDecoding, GifFirstFrameAndTwoColourBmp) {
  auto gif = DecodeBitmapData(Fixture("rgba.gif"));
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->PixelBits(), 32);
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(gif->GetPixel(i % 4, i / 4), kPixels[i]) << i;
  auto bits = DecodeBitmapData(Fixture("palette1.bmp"));
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(bits->PixelBits(), 24);
  std::set<uint32_t> colours;
  for (int32_t i = 0; i < 8; ++i) colours.insert(bits->GetPixel(i % 4, i / 4));
  EXPECT_EQ(colours.size(), 2u);
}

// A palette icon's AND mask becomes its alpha.
TEST(ImageDecoding, IconMaskAsAlpha) {
  auto bitmap = DecodeBitmapData(Fixture("palette4-mask.ico"));
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->Width(), 4);
  ASSERT_EQ(bitmap->Height(), 2);
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(bitmap->GetPixel(i % 4, i / 4), kPixels[i]) << i;
  EXPECT_EQ(bitmap->GetPixel(3, 1) >> 24, 0u);
}

// Icon headers that lie about their pictures give nothing, before anything is
// allocated for them.
TEST(ImageDecoding, IconsThatLieGiveNothing) {
  const THtBytes good = Fixture("palette4-mask.ico");
  const auto patched = [&good](size_t At, std::initializer_list<uint8_t> Bytes) {
    THtBytes b = good;
    for (const uint8_t v : Bytes) b.at(At++) = v;
    return b;
  };
  // The directory entry's size and offset, then the DIB header (at 22): width, height,
  // bit count, colours used.
  for (const THtBytes& bad : {patched(14, {0xFF, 0xFF, 0xFF, 0x7F}), patched(18, {0xFF, 0xFF, 0xFF, 0xFF}),
                              patched(26, {0x00, 0x00, 0x01, 0x00}), patched(30, {0xFE, 0xFF, 0xFF, 0xFF}),
                              patched(36, {7}), patched(54, {0x01, 0x01}), patched(4, {0, 0})})
    EXPECT_EQ(DecodeBitmapData(bad), nullptr);
}

TEST(ImageDecoding, DataThatDoesNotDecodeGivesNothing) {
  EXPECT_EQ(DecodeBitmapData({}), nullptr);
  EXPECT_EQ(DecodeBitmapData(THtBytes(20, 'x')), nullptr);
  for (const char* name : {"rgba.png", "rgb.jpg", "rgba.tif", "rgb24.bmp", "rgba.gif", "rgba.ico"}) {
    THtBytes cut = Fixture(name);
    cut.resize(cut.size() / 3);
    EXPECT_EQ(DecodeBitmapData(cut), nullptr) << name;
  }
}

}  // namespace
}  // namespace vyk
