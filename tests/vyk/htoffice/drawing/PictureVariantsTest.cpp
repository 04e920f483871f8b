// Picture variants: one maker a name, made once when first asked for, the data URI
// encoded once, nothing for a name never added.
#include <gtest/gtest.h>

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

TEST(PictureVariants, ColourNames) {
  EXPECT_EQ(vyk::VariantColorName(0xFF0000), u"ff0000");
  EXPECT_EQ(vyk::VariantColorName(0x00000A), u"00000a");
  EXPECT_EQ(vyk::VariantColorName(0x123456), u"123456");
}

}  // namespace
}  // namespace tests::office
