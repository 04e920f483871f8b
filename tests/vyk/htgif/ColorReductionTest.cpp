// Colour reduction: the modes of ReduceColors, the 5-6-5 nearest-colour cache, the
// octree palette and the serpentine error diffusion.
#include <gtest/gtest.h>

#include "vyk/htgif/ColorReduction.h"

namespace vyk {
namespace {

void Fill(TGifBitmap& b, int Width, int Height, const std::vector<TGIFColor>& Colors) {
  b.SetWidth(Width);
  b.SetHeight(Height);
  for (int i = 0; i < Width * Height; ++i) {
    const TGIFColor& c = Colors[static_cast<size_t>(i) % Colors.size()];
    uint8_t* p = b.GetScanLine(i / Width) + 3 * (i % Width);
    p[0] = c.Blue;
    p[1] = c.Green;
    p[2] = c.Red;
  }
}

TEST(ReduceColors, NoneCopiesAsTwentyFourBitsAndLeavesTheSource) {
  TGifBitmap source;
  Fill(source, 3, 1, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  const std::vector<uint8_t> before = source.Bits();
  auto result = ReduceColors(source, rmNone, dmFloydSteinberg, 8, {});
  EXPECT_EQ(result->PixelFormat(), gpf24bit);
  EXPECT_EQ(result->Bits(), before);
  EXPECT_EQ(source.Bits(), before);
}

TEST(ReduceColors, PaletteModeMapsToTheNearestAndOverwritesTheSource) {
  TGifBitmap source;
  Fill(source, 3, 1, {{250, 0, 0}, {5, 5, 5}, {0, 0, 240}});
  const TGIFPalette palette = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
  auto result = ReduceColors(source, rmPalette, dmNearest, 8, palette);
  ASSERT_EQ(result->PixelFormat(), gpf8bit);
  EXPECT_EQ(std::vector<uint8_t>(result->Bits().begin(), result->Bits().end()), (std::vector<uint8_t>{1, 0, 2}));
  EXPECT_EQ(source.Bits(), (std::vector<uint8_t>{0, 0, 255, 0, 0, 0, 255, 0, 0}));
}

TEST(ReduceColors, EmptyPaletteGivesAnEmptyBitmap) {
  TGifBitmap source;
  Fill(source, 2, 1, {{1, 2, 3}});
  auto result = ReduceColors(source, rmPalette, dmNearest, 8, {});
  EXPECT_EQ(result->Width(), 0);
  EXPECT_TRUE(result->Bits().empty());
}

TEST(ReduceColors, FewColoursGiveOneEntryPerLeafAtTheFront) {
  TGifBitmap source;
  Fill(source, 4, 4, {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}});
  TDIBReader reader(source, gpf24bit);
  const TGIFPalette palette = QuantizeColors(reader, 256, 6);
  ASSERT_EQ(palette.size(), 256u);
  // Leaves in depth-first order, children by index (red bit 4, green 2, blue 1).
  EXPECT_EQ(palette[0], (TGIFColor{10, 10, 200}));
  EXPECT_EQ(palette[1], (TGIFColor{10, 200, 10}));
  EXPECT_EQ(palette[2], (TGIFColor{200, 10, 10}));
  auto result = ReduceColors(source, rmQuantize, dmFloydSteinberg, 8, {});
  EXPECT_EQ(result->Bits()[0], 2);  // exact colours: no error to spread
  EXPECT_EQ(result->Bits()[1], 1);
  EXPECT_EQ(result->Bits()[2], 0);
}

TEST(TFastColorLookup, FirstColourOfABucketAnswersForTheWholeBucket) {
  // 8 and 12 share the bucket of red 8..15: the second is never answered.
  TFastColorLookup lookup({{8, 0, 0}, {12, 0, 0}, {200, 200, 200}});
  TBGR res;
  EXPECT_EQ(lookup.Lookup(12u << 16, res), 0);
  EXPECT_EQ(res.Red, 8);
  // A colour of an empty bucket: full search, first of equal distances.
  EXPECT_EQ(lookup.Lookup((150u << 16) | (150u << 8) | 150u, res), 2);
}

// A lookup over black and white only, and a grey of 100: the error diffusion must
// mix both, while plain mapping gives black everywhere.
TEST(TDitherEngine, SerpentineOrderAndErrorDiffusion) {
  TFastColorLookup lookup({{0, 0, 0}, {255, 255, 255}});
  TDitherEngine nearest(4, lookup);
  nearest.Reset();
  std::vector<int> columns;
  for (int row = 0; row < 2; ++row) {
    while (nearest.Column() >= 0 && nearest.Column() < nearest.Width()) {
      columns.push_back(nearest.Column());
      TBGR res;
      nearest.Dither(0x646464, res);
    }
    nearest.NextLine();
  }
  EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 3, 3, 2, 1, 0}));

  TGifBitmap source;
  Fill(source, 16, 16, {{100, 100, 100}});
  auto plain = ReduceColors(source, rmPalette, dmNearest, 8, {{0, 0, 0}, {255, 255, 255}});
  int whites = 0;
  for (uint8_t v : plain->Bits()) whites += v;
  EXPECT_EQ(whites, 0);
  TGifBitmap again;
  Fill(again, 16, 16, {{100, 100, 100}});
  auto dithered = ReduceColors(again, rmPalette, dmFloydSteinberg, 8, {{0, 0, 0}, {255, 255, 255}});
  whites = 0;
  for (uint8_t v : dithered->Bits()) whites += v;
  // About 100/255 of the pixels white.
  EXPECT_GT(whites, 256 * 30 / 100);
  EXPECT_LT(whites, 256 * 48 / 100);
}

TEST(TDIBWriter, RefusesFormatsAndEmptySizes) {
  TGifBitmap b;
  try {
    TDIBWriter w(b, gpf16bit, 2, 2, {});
    FAIL();
  } catch (const EHtGIFException& e) {
    EXPECT_STREQ(e.what(), "Unsupported PixelFormat");
  }
  try {
    TDIBWriter w(b, gpf8bit, 0, 2, {});
    FAIL();
  } catch (const EHtGIFException& e) {
    EXPECT_STREQ(e.what(), "Invalid image dimensions");
  }
}

}  // namespace
}  // namespace vyk
