// Picture sizes from headers alone: every fixture's header gives the size its decoder
// gives; a file cut short before its header (or, for PNG and BMP, before its last
// byte of pixels) and a header no decoder takes give none.
#include "platform/imaging/PictureHeader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

using platform::imaging::ReadPictureHeaderSize;
using platform::imaging::TPictureHeaderSize;

std::vector<uint8_t> Fixture(const char* Name) {
  std::ifstream in(tests::DataDir() / "images" / Name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SizeOf(const std::vector<uint8_t>& Bytes, TPictureHeaderSize& Size) {
  return ReadPictureHeaderSize(Bytes.data(), Bytes.size(), Size);
}

// Where a cut file stops giving its size: PNG and BMP need every byte up to the end of
// their pixels; JPEG its frame header and the start of a scan; GIF its screen.
enum class TCut { AnyCut, BeforeScan, BeforeScreen };

// Each fixture is 4 x 2 pixels (as `file` reads them); the layout's picture tests
// compare the header's size with the decoded picture's.
struct TCase {
  const char* Name;
  TCut Cut;
};

const TCase kFixtures[] = {
    {"rgb.png", TCut::AnyCut},          {"rgba.png", TCut::AnyCut},     {"rgba16.png", TCut::AnyCut},
    {"rgba-palette.png", TCut::AnyCut}, {"rgb24.bmp", TCut::AnyCut},    {"argb32.bmp", TCut::AnyCut},
    {"palette1.bmp", TCut::AnyCut},     {"palette4.bmp", TCut::AnyCut}, {"rgb.jpg", TCut::BeforeScan},
    {"cmyk.jpg", TCut::BeforeScan},     {"rgba.gif", TCut::BeforeScreen},
};

class PictureHeader : public ::testing::TestWithParam<TCase> {};

TEST_P(PictureHeader, GivesTheDecodedSizeAndNothingWhenCut) {
  const TCase& c = GetParam();
  const std::vector<uint8_t> bytes = Fixture(c.Name);
  ASSERT_FALSE(bytes.empty());
  TPictureHeaderSize size;
  ASSERT_TRUE(SizeOf(bytes, size));
  EXPECT_EQ(size.Width, 4);
  EXPECT_EQ(size.Height, 2);
  // The first scan of a JPEG file: its cuts before give nothing, after it the size.
  size_t scan = bytes.size();
  for (size_t i = 2; c.Cut == TCut::BeforeScan && i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) {
      scan = i + 4;
      break;
    }
  const size_t needed = c.Cut == TCut::AnyCut ? bytes.size() : c.Cut == TCut::BeforeScan ? scan : 13;
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut));
    TPictureHeaderSize got;
    const bool answered = SizeOf(part, got);
    if (cut < needed) {
      EXPECT_FALSE(answered) << c.Name << " cut at " << cut;
    }
    if (answered) {
      EXPECT_EQ(got.Width, size.Width) << c.Name << " cut at " << cut;
      EXPECT_EQ(got.Height, size.Height) << c.Name << " cut at " << cut;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PictureHeader, ::testing::ValuesIn(kFixtures), [](const auto& Info) {
  std::string name = Info.param.Name;
  for (char& ch : name)
    if (ch == '.' || ch == '-') ch = '_';
  return name;
});

// Headers the decoders would refuse, or that contradict themselves.
TEST(PictureHeaderRefusals, HeadersNoDecoderTakes) {
  const auto changed = [](const char* Name, size_t At, std::vector<uint8_t> With) {
    std::vector<uint8_t> b = Fixture(Name);
    std::copy(With.begin(), With.end(), b.begin() + static_cast<ptrdiff_t>(At));
    return b;
  };
  TPictureHeaderSize size;
  // PNG: a damaged IHDR checksum, 16-bit palette, width 0.
  std::vector<uint8_t> checksum = Fixture("rgb.png");
  checksum[29] ^= 0xFF;
  EXPECT_FALSE(SizeOf(checksum, size));
  EXPECT_FALSE(SizeOf(changed("rgba-palette.png", 24, {16}), size));
  EXPECT_FALSE(SizeOf(changed("rgb.png", 16, {0, 0, 0, 0}), size));
  // JPEG: 12-bit samples, two components.
  std::vector<uint8_t> jpeg = Fixture("rgb.jpg");
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      std::vector<uint8_t> twelve = jpeg, two = jpeg;
      twelve[i + 4] = 12;
      two[i + 9] = 2;
      EXPECT_FALSE(SizeOf(twelve, size));
      EXPECT_FALSE(SizeOf(two, size));
      break;
    }
  // BMP: run-length rows (decoded the general way), 7 bits a pixel, no width.
  EXPECT_FALSE(SizeOf(changed("palette4.bmp", 30, {2, 0, 0, 0}), size));
  EXPECT_FALSE(SizeOf(changed("rgb24.bmp", 28, {7, 0}), size));
  EXPECT_FALSE(SizeOf(changed("rgb24.bmp", 18, {0, 0, 0, 0}), size));
  // A picture of more pixels than any decoder takes.
  EXPECT_FALSE(SizeOf(changed("rgba.gif", 6, {0xFF, 0xFF, 0xFF, 0xFF}), size));
  // Other bytes.
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
  EXPECT_FALSE(SizeOf(text, size));
  EXPECT_FALSE(ReadPictureHeaderSize(nullptr, 0, size));
  EXPECT_EQ(size.Width, 0);
}

}  // namespace
