// LZW coding: streams packed by hand decode to the pixels the code rules give, and
// the encoder's code sizes, clear codes and sub-blocks.
#include <gtest/gtest.h>

#include "tests/vyk/htgif/GifTestSupport.h"

namespace vyk::giftest {
namespace {

using TCodes = std::vector<std::pair<int, int>>;

// One W x 1 frame (screen of 4 colours) from hand-packed codes; its pixels, or the error.
std::string DecodeCodes(int Width, const TCodes& Codes, const TBytes& Before = {}) {
  THtGifImage image;
  try {
    Load(image, TGifBytes().Header(Width, 1, 4).Append(Before).Descriptor(0, 0, Width, 1).Append(PackCodes(2, Codes))
                    .Trailer().B);
  } catch (const EHtGIFException& e) {
    return e.what();
  }
  std::string s;
  for (int32_t i = 0; i < image.Frames()->Count(); ++i) {
    const THtGIFFrame* f = image.Frames()->Frames(i);
    for (int64_t k = 0; k < f->DataSize(); ++k) s += (s.empty() ? "" : " ") + std::to_string(f->Data()[k]);
  }
  return s;
}

struct TCodeCase {
  const char* Name;
  int Width;
  TCodes Codes;
  TBytes Before;
  std::string Expected;
};

class GifLzwDecoding : public ::testing::TestWithParam<TCodeCase> {};

TEST_P(GifLzwDecoding, Decodes) {
  EXPECT_EQ(DecodeCodes(GetParam().Width, GetParam().Codes, GetParam().Before), GetParam().Expected);
}

// Minimum code size 2: clear 4, end 5, codes of 3 bits until the table reaches 8.
const TCodeCase kCodeCases[] = {
    {"Plain", 4, {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 3}}, {}, "1 2 1 2"},
    {"CodeEqualToNextFree", 4, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, {}, "1 1 1 0"},
    {"CodeBeyondNextFree", 4, {{4, 3}, {1, 3}, {7, 3}, {5, 3}}, {}, "1 1 1 0"},
    {"ClearCodesInARow", 4, {{4, 3}, {4, 3}, {4, 3}, {2, 3}, {3, 3}, {5, 3}}, {}, "2 3 0 0"},
    {"ClearAsTheLastCode", 4, {{4, 3}, {2, 3}, {4, 3}}, {}, "2 0 0 0"},
    {"EndRightAfterClear", 4, {{4, 3}, {5, 3}}, {}, "0 0 0 0"},
    {"DataEndsEarly", 6, {{4, 3}, {1, 3}, {3, 3}, {1, 3}}, {}, "1 3 1 0 0 0"},
    {"DataEndsEarlyOnATransparentFrame", 6, {{4, 3}, {1, 3}, {3, 3}, {1, 3}}, TGifBytes().GCE(1, 0, 2).B,
     "1 3 1 2 2 2"},
    {"CodeSizeGrowsAtEight", 6, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {6, 4}, {5, 4}}, {}, "1 2 3 1 2 0"},
    // The last code ends on the data's last bit: it is not delivered.
    {"LastCodeOnTheLastBit", 8, {{4, 3}, {1, 3}, {7, 3}, {7, 3}, {7, 4}}, {}, "1 1 1 0 0 1 0 0"},
    {"CircularEntry", 8, {{4, 3}, {1, 3}, {7, 3}, {7, 3}, {7, 4}, {5, 4}}, {}, "Circular decoder table entry"},
    // A string longer than the pixels left gives only what fits.
    {"StringCutAtTheFrameEnd", 4, {{4, 3}, {1, 3}, {2, 3}, {1, 3}, {6, 4}, {5, 4}}, {}, "1 2 1 1"},
    {"RepeatCutAtTheFrameEnd", 2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, {}, "1 1"},
    // Codes past the frame's last pixel are not read: the bad entry above raises nothing.
    {"ErrorPastTheLastPixel", 3, {{4, 3}, {1, 3}, {7, 3}, {7, 3}, {7, 4}, {5, 4}}, {}, "1 1 1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, GifLzwDecoding, ::testing::ValuesIn(kCodeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Single-pixel codes only, past the table's 4096 entries: the decoder stops adding and
// stays at 12 bits.
TEST(GifLzw, TableFreezesAt4096EntriesUntilAClearCode) {
  TCodes codes{{4, 3}};
  int width = 3, next = 6, threshold = 8;
  std::string expected;
  const int count = 5000;
  for (int i = 0; i < count; ++i) {
    const int v = (i * 7) % 4;
    codes.push_back({v, width});
    expected += (i ? " " : "") + std::to_string(v);
    if (i == 0) continue;
    if (next < 4096) {
      ++next;
      if (next >= threshold && threshold < 4096) {
        threshold *= 2;
        ++width;
      }
    }
  }
  EXPECT_EQ(width, 12);
  codes.push_back({5, width});
  EXPECT_EQ(DecodeCodes(count, codes), expected);
}

TEST(GifLzw, InterlacedRowsArriveInPassOrder) {
  THtGifImage image;
  const TBytes rows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  Load(image, TGifBytes().Header(1, 10, 16).Descriptor(0, 0, 1, 10, 0x40).Pixels(1, 10, rows, 4).Trailer().B);
  const THtGIFFrame* f = image.Frames()->Frames(0);
  EXPECT_EQ(Hex(TBytes(f->Data(), f->Data() + 10)), "00 05 03 06 02 07 04 08 01 09");
  THtGifImage one;
  Load(one, TGifBytes().Header(3, 1, 4).Descriptor(0, 0, 3, 1, 0x40).Pixels(3, 1, {1, 2, 3}).Trailer().B);
  EXPECT_EQ(Dump(one), "screen 3x1 global 4\nframe 0,0 3x1 local 0 pixels 1 2 3\n");
}

TEST(GifLzw, TwoColourFrameIsWrittenWithCodeSizeTwo) {
  platform::TMemoryStream s;
  const TBytes pixels = {1, 0};
  TLZWEncoder().Compress(s, 1, 2, 1, pixels.data(), 2);
  // clear 4, 1, 0, end 5: four 3-bit codes
  EXPECT_EQ(Hex(s.Bytes()), "02 02 0C 0A 00");
}

TEST(GifLzw, EightBitCodesStartAtNineBits) {
  platform::TMemoryStream s;
  const TBytes pixels = {200, 200, 200};
  TLZWEncoder().Compress(s, 8, 3, 1, pixels.data(), 256);
  // clear 256, 200, 258 ("200 200"), end 257, each 9 bits
  EXPECT_EQ(Hex(s.Bytes()), "08 05 00 91 09 0C 08 00");
}

TEST(GifLzw, PixelOutsideTheColourCountIsRefused) {
  platform::TMemoryStream s;
  const TBytes pixels = {0, 1, 2};
  EXPECT_EQ(ErrorOf([&] { TLZWEncoder().Compress(s, 1, 3, 1, pixels.data(), 2); }), "Color not in color table");
}

TEST(GifLzw, WholeBlocksEndWithoutAnEmptyOne) {
  platform::TMemoryStream s;
  {
    TGIFWriter writer(&s);
    const TBytes data(510, 0x5A);
    writer.Write(data.data(), data.size());
  }
  ASSERT_EQ(s.Bytes().size(), 512u);
  EXPECT_EQ(s.Bytes()[0], 255);
  EXPECT_EQ(s.Bytes()[256], 255);
}

TEST(GifLzw, SubBlockReaderStopsAtTheTerminator) {
  platform::TMemoryStream s(TBytes{2, 'a', 'b', 1, 'c', 0, 'X'});
  TGIFReader reader(&s, 4096);
  uint8_t buffer[8] = {};
  EXPECT_EQ(reader.Read(buffer, 8), 3u);
  EXPECT_TRUE(reader.Eof());
  EXPECT_EQ(s.Position(), 6);
  platform::TMemoryStream t(TBytes{2, 'a', 'b', 1, 'c', 0, 'X'});
  TGIFReader skipper(&t, 4096);
  skipper.SkipData();
  EXPECT_EQ(t.Position(), 6);
}

}  // namespace
}  // namespace vyk::giftest
