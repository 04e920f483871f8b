// TIFF decoding: the CMYK formula and the count of unread pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "vyk/htcanvasGDIP/DecodeGP.h"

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

}  // namespace
}  // namespace vyk
