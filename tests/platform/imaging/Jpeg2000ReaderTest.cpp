#include "platform/imaging/Jpeg2000Reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace platform::imaging {
namespace {

// The fixtures of scripts/generate/pdf_jpx_fixtures.sh, all lossless.
std::vector<uint8_t> Fixture(const std::string& Name) {
  std::ifstream in(tests::DataDir() / "pdf" / "jpx" / Name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(Jpeg2000Reader, ARawCodestreamGivesItsGreySamples) {
  const std::vector<uint8_t> data = Fixture("grey.j2k");
  ASSERT_FALSE(data.empty());
  TJpeg2000Picture picture;
  ASSERT_TRUE(DecodeJpeg2000(data.data(), data.size(), picture));
  EXPECT_EQ(picture.Width, 4);
  EXPECT_EQ(picture.Height, 2);
  EXPECT_EQ(picture.Colors, 1);
  EXPECT_FALSE(picture.HasAlpha);
  EXPECT_EQ(picture.Samples, (std::vector<uint8_t>{0, 85, 170, 255, 0, 85, 170, 255}));
}

TEST(Jpeg2000Reader, AJp2FileGivesInterleavedRgb) {
  const std::vector<uint8_t> data = Fixture("rgb.jp2");
  ASSERT_FALSE(data.empty());
  TJpeg2000Picture picture;
  ASSERT_TRUE(DecodeJpeg2000(data.data(), data.size(), picture));
  ASSERT_EQ(picture.Colors, 3);
  ASSERT_EQ(picture.Samples.size(), 4u * 2u * 3u);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint8_t* p = picture.Samples.data() + (y * 4 + x) * 3;
      const std::vector<uint8_t> pixel(p, p + 3);
      EXPECT_EQ(pixel, x < 2 ? (std::vector<uint8_t>{255, 0, 0}) : (std::vector<uint8_t>{0, 0, 255}))
          << x << "," << y;
    }
}

TEST(Jpeg2000Reader, AnAlphaChannelIsKeptApart) {
  const std::vector<uint8_t> data = Fixture("rgba.jp2");
  ASSERT_FALSE(data.empty());
  TJpeg2000Picture picture;
  ASSERT_TRUE(DecodeJpeg2000(data.data(), data.size(), picture));
  EXPECT_EQ(picture.Colors, 3);
  ASSERT_TRUE(picture.HasAlpha);
  EXPECT_EQ(picture.Samples, (std::vector<uint8_t>{0, 255, 0, 0, 0, 255}));
  EXPECT_EQ(picture.Alpha, (std::vector<uint8_t>{255, 128}));
}

TEST(Jpeg2000Reader, APaletteGivesTheColoursItsIndicesName) {
  const std::vector<uint8_t> data = Fixture("palette.jp2");
  ASSERT_FALSE(data.empty());
  TJpeg2000Picture picture;
  ASSERT_TRUE(DecodeJpeg2000(data.data(), data.size(), picture));
  EXPECT_EQ(picture.Width, 4);
  EXPECT_EQ(picture.Height, 2);
  ASSERT_EQ(picture.Colors, 3);
  EXPECT_FALSE(picture.HasAlpha);
  // Indices 0 1 2 3 / 3 2 1 0 into red, green 128, blue, white.
  const std::vector<uint8_t> red{255, 0, 0}, green{0, 128, 0}, blue{0, 0, 255}, white{255, 255, 255};
  std::vector<uint8_t> expected;
  for (const auto* colour : {&red, &green, &blue, &white, &white, &blue, &green, &red})
    expected.insert(expected.end(), colour->begin(), colour->end());
  EXPECT_EQ(picture.Samples, expected);
}

// The same codestream labelled sYCC (colour space 18) and e-sYCC (24).
TEST(Jpeg2000Reader, SyccAndESyccSamplesBecomeRgb) {
  for (const char* name : {"sycc.jp2", "esycc.jp2"}) {
    const std::vector<uint8_t> data = Fixture(name);
    ASSERT_FALSE(data.empty()) << name;
    TJpeg2000Picture picture;
    ASSERT_TRUE(DecodeJpeg2000(data.data(), data.size(), picture)) << name;
    ASSERT_EQ(picture.Colors, 3) << name;
    ASSERT_EQ(picture.Samples.size(), 4u * 2u * 3u) << name;
    // The colours the fixture's Y'CbCr samples were made from, rounded to whole values.
    const uint8_t expected[8][3] = {{255, 0, 0},     {0, 255, 0}, {0, 0, 255},    {128, 128, 128},
                                    {255, 255, 255}, {0, 0, 0},   {200, 100, 50}, {128, 128, 128}};
    for (size_t i = 0; i < 8; ++i)
      for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(picture.Samples[i * 3 + c], expected[i][c], 2) << name << " pixel " << i << " channel " << c;
  }
}

TEST(Jpeg2000Reader, DamagedAndHostileDataIsRefused) {
  const std::vector<uint8_t> grey = Fixture("grey.j2k");
  const std::vector<uint8_t> rgb = Fixture("rgb.jp2");
  ASSERT_GT(grey.size(), 60u);
  ASSERT_GT(rgb.size(), 16u);
  std::vector<uint8_t> huge = grey;  // SIZ: 2^31 - 1 pixels a side
  for (int i = 8; i < 16; ++i) huge[i] = (i % 4 == 0) ? 0x7F : 0xFF;
  std::vector<uint8_t> components = grey;  // SIZ: 16384 components
  components[40] = 0x40;
  components[41] = 0x00;
  std::vector<uint8_t> box = rgb;  // the second box claims almost 4 GB
  box[12] = box[13] = box[14] = 0xFF;
  box[15] = 0xF0;
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"not JPEG 2000", {'%', 'P', 'D', 'F', '-', '1', '.', '4'}},
      {"cut short", std::vector<uint8_t>(grey.begin(), grey.begin() + 60)},
      {"no tiles", std::vector<uint8_t>(grey.begin(), grey.begin() + 45)},
      {"huge", huge},
      {"many components", components},
      {"lying box", box},
  };
  for (const auto& [name, data] : cases) {
    TJpeg2000Picture picture;
    picture.Width = 7;
    EXPECT_FALSE(DecodeJpeg2000(data.data(), data.size(), picture)) << name;
    EXPECT_EQ(picture.Width, 0) << name;
    EXPECT_TRUE(picture.Samples.empty()) << name;
  }
}

}  // namespace
}  // namespace platform::imaging
