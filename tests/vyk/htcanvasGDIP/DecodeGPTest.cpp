// TIFF decoding: the size limit and the count of unread pictures, CMYK through the
// second reader with its formula, alpha straight or premultiplied. The pictures are
// written by the test with libtiff.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvasGDIP/DecodeGP.h"
#include "tests/support/TiffWriter.h"

namespace vyk {
namespace {

struct TCmykCase {
  std::vector<uint8_t> Samples;
  bool SixteenBit, HasAlpha, Premultiply;
  uint8_t B, G, R, A;
};

class TCmykRows : public testing::TestWithParam<TCmykCase> {};

TEST_P(TCmykRows, ConvertToBGRA) {
  const TCmykCase& c = GetParam();
  uint8_t out[4] = {};
  CmykRowsToBGRA(c.Samples.data(), c.Samples.size(), 1, 1, c.SixteenBit, c.HasAlpha, c.Premultiply, out, 4);
  EXPECT_EQ(out[0], c.B);
  EXPECT_EQ(out[1], c.G);
  EXPECT_EQ(out[2], c.R);
  EXPECT_EQ(out[3], c.A);
}

std::vector<uint8_t> Wide(std::initializer_list<uint16_t> Values) {
  std::vector<uint8_t> out(Values.size() * 2);
  std::memcpy(out.data(), std::data(Values), out.size());
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TCmykRows,
    testing::Values(TCmykCase{{0, 0, 0, 0}, false, false, false, 255, 255, 255, 255},       // no ink: white
                    TCmykCase{{255, 255, 255, 255}, false, false, false, 0, 0, 0, 255},     // all ink: black
                    TCmykCase{{255, 0, 0, 0}, false, false, false, 255, 255, 0, 255},       // cyan
                    TCmykCase{{0, 0, 0, 128}, false, false, false, 127, 127, 127, 255},     // half black
                    TCmykCase{{0, 100, 200, 50}, false, false, false, 44, 125, 205, 255},
                    // 0x8080 reads as 128.
                    TCmykCase{Wide({0x8080, 0, 0, 0}), true, false, false, 255, 255, 127, 255},
                    TCmykCase{Wide({0, 0, 0, 0xFFFF}), true, false, false, 0, 0, 0, 255},
                    // With alpha 128 the white's 255 becomes 128 when premultiplied.
                    TCmykCase{{0, 0, 0, 0, 128}, false, true, true, 128, 128, 128, 128},
                    TCmykCase{{0, 0, 0, 0, 128}, false, true, false, 255, 255, 255, 128},
                    TCmykCase{Wide({0, 0, 0, 0, 0x8080}), true, true, true, 128, 128, 128, 128}));

TEST(TOversizeImageCount, CountedAtomicallyAndTaken) {
  TakeOversizeImageCount();
  for (int i = 0; i < 3; ++i) CountUnreadTiff();
  EXPECT_EQ(OversizeImageCount(), 3);
  EXPECT_EQ(TakeOversizeImageCount(), 3);
  EXPECT_EQ(TakeOversizeImageCount(), 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 1000; ++i) CountUnreadTiff();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(TakeOversizeImageCount(), 4000);
}

using tests::TTiffSpec;
using tests::WriteTiff;

// A one-bit picture of that size, all white: small on disk whatever its size.
THtBytes BlankTiff(uint32_t Width, uint32_t Height) {
  const TTiffSpec spec{Width, Height, PHOTOMETRIC_MINISWHITE, 1, 1, 0, COMPRESSION_CCITTFAX4};
  return WriteTiff(spec, [&](uint32_t) { return std::vector<uint8_t>((Width + 7) / 8, 0); });
}

TEST(DecodeImageGP, SizeLimitAndCount) {
  TakeOversizeImageCount();
  bool opaque = true;
  // 67,117,056 pixels: refused before any pixel is decoded, and counted.
  EXPECT_EQ(DecodeImageGP(BlankTiff(8192, 8193), true, opaque), nullptr);
  EXPECT_FALSE(opaque);
  EXPECT_EQ(OversizeImageCount(), 1);
  // 2^26 pixels exactly: decoded.
  auto big = DecodeImageGP(BlankTiff(8192, 8192), true, opaque);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->Width(), 8192);
  EXPECT_EQ(big->Height(), 8192);
  EXPECT_EQ(big->PixelBits(), 32);
  EXPECT_TRUE(opaque);
  EXPECT_EQ(big->GetPixel(8191, 8191), 0xFFFFFFFFu);
  big.reset();
  EXPECT_EQ(TakeOversizeImageCount(), 1);
  // TIFF bytes that no reader takes count; 15 bytes and other formats do not.
  const THtBytes junk = {0x49, 0x49, 0x2A, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(DecodeImageGP(junk, true, opaque), nullptr);
  EXPECT_EQ(DecodeImageGP(THtBytes(junk.begin(), junk.begin() + 15), true, opaque), nullptr);
  const THtBytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0};
  EXPECT_EQ(DecodeImageGP(png, true, opaque), nullptr);
  EXPECT_EQ(TakeOversizeImageCount(), 1);
}

// The image loader and a conversion decode at the same time: every failure counts.
TEST(DecodeImageGP, ThreadsDecodingAtOnceCountEveryFailure) {
  TakeOversizeImageCount();
  const THtBytes junk = {0x49, 0x49, 0x2A, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const THtBytes good = BlankTiff(64, 64);
  std::vector<std::thread> threads;
  std::atomic<int> decoded{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      bool opaque = false;
      for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(DecodeImageGP(junk, false, opaque), nullptr);
        if (DecodeImageGP(good, false, opaque)) ++decoded;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(decoded.load(), 100);
  EXPECT_EQ(TakeOversizeImageCount(), 100);
}

TEST(DecodeImageGP, CmykGoesThroughTheSecondReader) {
  // 2 x 1 CMYK with alpha: white at alpha 128, then full black opaque.
  TTiffSpec spec{2, 1, PHOTOMETRIC_SEPARATED, 5, 8, EXTRASAMPLE_UNASSALPHA};
  const THtBytes bytes = WriteTiff(spec, [](uint32_t) { return std::vector<uint8_t>{0, 0, 0, 0, 128, 255, 255, 255, 255, 255}; });
  bool opaque = true;
  auto straight = DecodeImageGP(bytes, false, opaque);
  ASSERT_NE(straight, nullptr);
  EXPECT_FALSE(opaque);
  EXPECT_EQ(straight->GetPixel(0, 0), 0x80FFFFFFu);
  EXPECT_EQ(straight->GetPixel(1, 0), 0xFF000000u);
  auto premultiplied = DecodeImageGP(bytes, true, opaque);
  ASSERT_NE(premultiplied, nullptr);
  EXPECT_EQ(premultiplied->GetPixel(0, 0), 0x80808080u);
  // The second reader alone takes only CMYK and 16-bit RGBA when asked to.
  TTiffSpec rgb{1, 1, PHOTOMETRIC_RGB, 3, 8};
  const THtBytes plain = WriteTiff(rgb, [](uint32_t) { return std::vector<uint8_t>{10, 20, 30}; });
  EXPECT_EQ(DecodeImageWIC(plain, false, HtMaxTiffPixels, true, opaque), nullptr);
  auto taken = DecodeImageWIC(plain, false, HtMaxTiffPixels, false, opaque);
  ASSERT_NE(taken, nullptr);
  EXPECT_TRUE(opaque);
  EXPECT_EQ(taken->GetPixel(0, 0), 0xFF0A141Eu);
  EXPECT_EQ(DecodeImageWIC(plain, false, 0, false, opaque), nullptr);
}

}  // namespace
}  // namespace vyk
