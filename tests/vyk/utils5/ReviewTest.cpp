// Edge cases of the utility helpers found while checking them case by case.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htutils/CharBidi.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/HtZip.h"
#include "vyk/htutils/UrlUtils.h"

namespace vyk {
namespace {

TEST(ReviewUtilsTest, RTLTextCountsOnlyNonNeutralUnits) {
  // 16 Latin letters and two Hebrew ones: 20 >= 18.
  EXPECT_TRUE(HtIsRTLText(u"abcdefghijklmnop\u05D0\u05D1"));
  // Spaces and punctuation do not count against the right-to-left letters.
  EXPECT_TRUE(HtIsRTLText(u"abcdefghijklmnop, \u05D0\u05D1 !!"));
  EXPECT_TRUE(HtIsRTLText(u"abcdefghijklmnopq\u05D0\u05D1x"));    // 20 >= 20
  EXPECT_FALSE(HtIsRTLText(u"abcdefghijklmnopqr\u05D0\u05D1x"));  // 20 < 21
  // A neutral between two Hebrew letters breaks the run.
  EXPECT_FALSE(HtIsRTLText(u"\u05D0 \u05D1"));
  EXPECT_FALSE(HtIsRTLText(u""));
}

TEST(ReviewUtilsTest, ClusterJoinsEmojiThroughSkinTones) {
  // U+1F468 U+1F3FB ZWJ U+1F469: the base before the joiner steps over the modifier.
  const std::u16string s = u"\U0001F468\U0001F3FB\u200D\U0001F469";
  const char16_t* b = s.data();
  const char16_t* e = b + s.size();
  EXPECT_EQ(HtClusterContinues(b, b + 2, e), 2);  // skin tone
  EXPECT_EQ(HtClusterContinues(b, b + 4, e), 1);  // joiner after a non-blank
  EXPECT_EQ(HtClusterContinues(b, b + 5, e), 2);  // joined emoji
  EXPECT_EQ(HtClusterContinues(b, b + 6, e), 1);  // low surrogate
  EXPECT_EQ(HtClusterContinues(b, b + 0, e), 0);
  EXPECT_EQ(HtClusterContinues(b, e, e), 0);
  // A letter after a joiner is not joined.
  const std::u16string t = u"\U0001F468\u200Da";
  EXPECT_EQ(HtClusterContinues(t.data(), t.data() + 3, t.data() + t.size()), 0);
}

TEST(ReviewUtilsTest, HSVToRGBRoundsHalvesToEven) {
  // v = 50 x 255 / 100 = 127.5 -> 128; 100 x 2.55 is a hair below 255, so t = 127.
  EXPECT_EQ(HtHSVToRGB(0, 0, 50), 0x00808080u);
  EXPECT_EQ(HtHSVToRGB(30, 100, 100), 0x00FF7F00u);
}

TEST(ReviewUtilsTest, CombineUrlEdgeCases) {
  EXPECT_EQ(HtCombineURL(u"http://h/a/b.htm", u""), u"http://h/a/");
  EXPECT_EQ(HtCombineURL(u"https://h", u"/c.png"), u"https://h/c.png");
  EXPECT_EQ(HtCombineURL(u"file:///c:/x/y.htm", u"/z"), u"file:/z");
  EXPECT_EQ(HtCombineURL(u"b.htm", u"c.png"), u"c.png");
  EXPECT_EQ(HtCombineURL(u"x", u"//http.h/x"), u"http.h/x");
  EXPECT_EQ(HtCombineURL(u"a/b", u"/c"), u"/c");
}

TEST(ReviewUtilsTest, UrlDecodeKeepsBrokenEscapes) {
  EXPECT_EQ(HtUrlDecode(u"a%zz%4x%41%"), u"a%zz%4xA");
  EXPECT_EQ(HtUrlDecode(u"%4"), u"");
  EXPECT_EQ(HtUrlDecode(u"%e2%82%ac+"), u"\u20AC+");
}

TEST(ReviewUtilsTest, RC4ContinuesTheStream) {
  // The common test vector: key "Key", plaintext "Plaintext" -> BBF316E8D940AF0AD3.
  const uint8_t key[] = {'K', 'e', 'y'};
  THtRC4State one, two;
  HtRC4Init(one, key, 3);
  HtRC4Init(two, key, 3);
  THtBytes whole{'P', 'l', 'a', 'i', 'n', 't', 'e', 'x', 't'};
  HtRC4CryptBytes(one, whole);
  EXPECT_EQ(whole, (THtBytes{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}));
  THtBytes a{'P', 'l', 'a', 'i'}, b{'n', 't', 'e', 'x', 't'};
  HtRC4CryptBytes(two, a);
  HtRC4CryptBytes(two, b);
  a.insert(a.end(), b.begin(), b.end());
  EXPECT_EQ(a, whole);
}

THtBytes Pattern(size_t n) {
  THtBytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>("abcab cabba\n"[(i * 7 + i / 13) % 12]);
  return out;
}

// Reading in small pieces gives the same bytes as reading at once, also from cut data.
TEST(ReviewUtilsTest, StreamReadInSmallPiecesMatchesOneRead) {
  const THtBytes data = Pattern(50000);
  THtBytes packed;
  THtZIP::ZCompress(data, packed, false);
  for (size_t cut : {packed.size(), packed.size() - 4, packed.size() / 2, size_t{40}}) {
    const THtBytes part(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(cut));
    THtBytes bulk;
    THtZIP::ZDecompress(part, bulk);
    for (size_t piece : {size_t{1}, size_t{7}, size_t{258}, size_t{4096}}) {
      platform::TMemoryStream source(part);
      TFixedZDecompressionStream stream(&source);
      THtBytes got, buffer(piece);
      for (;;) {
        const size_t n = stream.Read(buffer.data(), piece);
        got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(n));
        if (n < piece) break;
      }
      EXPECT_EQ(got, bulk) << "cut " << cut << " piece " << piece;
    }
    EXPECT_TRUE(std::equal(bulk.begin(), bulk.end(), data.begin())) << cut;
  }
}

}  // namespace
}  // namespace vyk
