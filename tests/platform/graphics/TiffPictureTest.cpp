// TIFF pictures read through libtiff: size and layout before decoding, 32-bit rows
// straight or premultiplied, and raw CMYK samples in strips and tiles. The pictures
// are written by the test itself with libtiff.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstring>
#include <vector>

#include "platform/graphics/TiffPicture.h"
#include "tests/support/TiffWriter.h"

namespace platform::graphics {
namespace {

using tests::TTiffSpec;
using tests::WriteTiff;

TEST(TTiffPicture, RgbaRowsStraightAndPremultiplied) {
  for (uint16_t extra : {uint16_t{EXTRASAMPLE_UNASSALPHA}, uint16_t{EXTRASAMPLE_ASSOCALPHA}}) {
    TTiffSpec spec{2, 1, PHOTOMETRIC_RGB, 4, 8, extra};
    // Straight (200, 100, 50) at alpha 128, or its premultiplied (100, 50, 25).
    const bool assoc = extra == EXTRASAMPLE_ASSOCALPHA;
    const auto bytes = WriteTiff(spec, [&](uint32_t) {
      return assoc ? std::vector<uint8_t>{100, 50, 25, 128, 0, 0, 255, 255} : std::vector<uint8_t>{200, 100, 50, 128, 0, 0, 255, 255};
    });
    auto picture = TTiffPicture::Open(bytes);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 2u);
    EXPECT_EQ(picture->Format(), TTiffPixelFormat::Other);
    uint8_t straight[8], premultiplied[8];
    ASSERT_TRUE(picture->ReadBGRA(straight, 8, false));
    ASSERT_TRUE(TTiffPicture::Open(bytes)->ReadBGRA(premultiplied, 8, true));
    EXPECT_NEAR(straight[2], 200, 2) << extra;
    EXPECT_NEAR(straight[1], 100, 2) << extra;
    EXPECT_NEAR(straight[0], 50, 2) << extra;
    EXPECT_EQ(straight[3], 128);
    EXPECT_NEAR(premultiplied[2], 100, 1) << extra;
    EXPECT_NEAR(premultiplied[0], 25, 1) << extra;
    EXPECT_EQ(std::vector<uint8_t>(straight + 4, straight + 8), (std::vector<uint8_t>{255, 0, 0, 255}));
  }
}

TEST(TTiffPicture, CmykSamplesInStripsAndTiles) {
  const auto pixel = [](uint32_t x, uint32_t y) {
    return std::vector<uint8_t>{static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 10), 7, 200};
  };
  for (uint32_t tile : {0u, 16u}) {
    TTiffSpec spec{20, 5, PHOTOMETRIC_SEPARATED, 4, 8, 0, COMPRESSION_LZW, tile};
    const auto bytes = WriteTiff(spec, [&](uint32_t y) {
      std::vector<uint8_t> row;
      for (uint32_t x = 0; x < 20; ++x) {
        auto p = pixel(x, y);
        row.insert(row.end(), p.begin(), p.end());
      }
      return row;
    });
    auto picture = TTiffPicture::Open(bytes);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Format(), TTiffPixelFormat::Cmyk);
    EXPECT_TRUE(picture->IsCmyk());
    std::vector<uint8_t> rows(2 * 80);
    ASSERT_TRUE(picture->ReadCmykRows(1, 2, rows.data(), 80)) << tile;
    EXPECT_EQ(std::vector<uint8_t>(rows.begin() + 19 * 4, rows.begin() + 20 * 4), pixel(19, 1));
    EXPECT_EQ(std::vector<uint8_t>(rows.begin() + 80 + 3 * 4, rows.begin() + 80 + 4 * 4), pixel(3, 2));
    // Rows are read downwards only.
    EXPECT_FALSE(picture->ReadCmykRows(0, 1, rows.data(), 80));
    ASSERT_TRUE(picture->ReadCmykRows(4, 1, rows.data(), 80));
    EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + 4), pixel(0, 4));
    EXPECT_FALSE(picture->ReadCmykRows(4, 2, rows.data(), 80));
  }
  TTiffSpec wide{3, 1, PHOTOMETRIC_SEPARATED, 5, 16};
  wide.ExtraSample = EXTRASAMPLE_UNASSALPHA;
  const auto bytes = WriteTiff(wide, [](uint32_t) {
    std::vector<uint8_t> row(3 * 10);
    const uint16_t v = 0x8080;
    std::memcpy(row.data(), &v, 2);
    return row;
  });
  auto picture = TTiffPicture::Open(bytes);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Format(), TTiffPixelFormat::Cmyk16Alpha);
  std::vector<uint8_t> row(30);
  ASSERT_TRUE(picture->ReadCmykRows(0, 1, row.data(), row.size()));
  uint16_t first;
  std::memcpy(&first, row.data(), 2);
  EXPECT_EQ(first, 0x8080);
}

TEST(TTiffPicture, SizeBeforeAnyPixelAndBadBytes) {
  // A large one-bit picture: its size is known without decoding it.
  TTiffSpec big{8192, 8193, PHOTOMETRIC_MINISWHITE, 1, 1, 0, COMPRESSION_CCITTFAX4};
  const auto bytes = WriteTiff(big, [](uint32_t) { return std::vector<uint8_t>(1024, 0); });
  EXPECT_LT(bytes.size(), 100000u);
  auto picture = TTiffPicture::Open(bytes);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 8192u);
  EXPECT_EQ(picture->Height(), 8193u);
  const std::vector<uint8_t> junk = {0x49, 0x49, 0x2A, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(TTiffPicture::Open(junk), nullptr);
  EXPECT_EQ(TTiffPicture::Open({}), nullptr);
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 40);
  auto truncated = TTiffPicture::Open(cut);
  if (truncated) {
    std::vector<uint8_t> rows(size_t{truncated->Width()} * 4 * 2);
    EXPECT_FALSE(truncated->ReadBGRA(rows.data(), truncated->Width() * 4, true));
  }
}

}  // namespace
}  // namespace platform::graphics
