// Picture variants: one maker a name, made once when first asked for, the data URI
// encoded once, nothing for a name never added.
#include <gtest/gtest.h>

#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/ImageDecoding.h"
#include "vyk/htoffice/drawing/PictureVariants.h"

namespace tests::office {
namespace {

using vyk::TPictureVariant;
using vyk::TPictureVariants;

TEST(PictureVariants, EachNameIsMadeOnceByItsFirstMaker) {
  TPictureVariants variants;
  int made = 0;
  variants.Add(u"a", [&made] {
    ++made;
    return TPictureVariant{{1, 2, 3}, u"PNG"};
  });
  // The same name stands for the same variant: a second maker is not kept.
  variants.Add(u"a", [&made] {
    made += 100;
    return TPictureVariant{{9}, u"JPEG"};
  });
  EXPECT_EQ(made, 0) << "nothing is made before it is asked for";
  EXPECT_TRUE(variants.Has(u"a"));
  EXPECT_EQ(variants.Count(), 1u);
  const TPictureVariant* first = variants.Find(u"a");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Bytes, (vyk::THtBytes{1, 2, 3}));
  EXPECT_EQ(first->Kind, u"PNG");
  EXPECT_EQ(variants.Find(u"a"), first);
  EXPECT_EQ(variants.DataUri(u"a"), u"data:image/PNG;base64,AQID");
  EXPECT_EQ(made, 1);
  EXPECT_EQ(variants.Find(u"b"), nullptr);
  EXPECT_FALSE(variants.Has(u"b"));
  EXPECT_EQ(variants.DataUri(u"b"), u"");
  // A variant that came out empty has no data URI.
  variants.Add(u"empty", [] { return TPictureVariant{}; });
  ASSERT_NE(variants.Find(u"empty"), nullptr);
  EXPECT_EQ(variants.DataUri(u"empty"), u"");
}

// Widths whose rows need padding and one that needs none: the bitmap reads back pixel
// for pixel, top row first; other depths and empty buffers give no bytes.
TEST(PictureVariants, OpaquePixelsBecomeAnUncompressedBitmap) {
  for (const int32_t width : {1, 3, 4, 5}) {
    vyk::THtBitmapData pixels(width, 3, 32);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < width; ++x)
        pixels.SetPixel(x, y, 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 90) << 8 | uint32_t(x + y + 1));
    const TPictureVariant bmp = vyk::OpaqueBitmapVariant(pixels);
    EXPECT_EQ(bmp.Kind, u"BMP");
    ASSERT_TRUE(vyk::THtImage::IsBMP(bmp.Bytes)) << width;
    EXPECT_EQ(bmp.Bytes.size(), 54u + size_t((width * 3 + 3) / 4 * 4) * 3u) << width;
    const std::unique_ptr<vyk::THtBitmapData> back = vyk::DecodeBitmapData(bmp.Bytes);
    ASSERT_TRUE(back) << width;
    back->Convertto32(nullptr);
    ASSERT_EQ(back->Width(), width);
    ASSERT_EQ(back->Height(), 3);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < width; ++x)
        EXPECT_EQ(back->GetPixel(x, y) | 0xFF000000u, pixels.GetPixel(x, y)) << width << " " << x << "," << y;
  }
  EXPECT_TRUE(vyk::OpaqueBitmapVariant(vyk::THtBitmapData(2, 2, 24)).Bytes.empty());
  EXPECT_TRUE(vyk::OpaqueBitmapVariant(vyk::THtBitmapData()).Bytes.empty());
}

TEST(PictureVariants, ColourNames) {
  EXPECT_EQ(vyk::VariantColorName(0xFF0000), u"ff0000");
  EXPECT_EQ(vyk::VariantColorName(0x00000A), u"00000a");
  EXPECT_EQ(vyk::VariantColorName(0x123456), u"123456");
}

}  // namespace
}  // namespace tests::office
