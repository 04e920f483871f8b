// A device font's advances: a font that measured texts before answers each text as a
// font measuring it for the first time does, whatever it measured in between and
// however many texts went through its cache. Times New Roman is drawn by Liberation
// Serif, its CJK characters by a face of its link list (fonts-noto-cjk).
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/text/Coverage.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontMatch.h"
#include "platform/text/TextDevice.h"

namespace platform::text {
namespace {

std::shared_ptr<TDeviceFont> TimesAt(int32_t Em) {
  TLogFont log;
  log.FaceName = u"Times New Roman";
  log.Height = -Em;
  return TDeviceFont::Create(log);
}

std::vector<int32_t> FreshAdvances(std::u16string_view Text) {
  std::vector<int32_t> out;
  TimesAt(1000)->Advances(Text, out);
  return out;
}

TEST(TDeviceFont, TextsMeasuredAgainGiveTheirFirstAdvances) {
  const auto font = TimesAt(1000);
  ASSERT_NE(font, nullptr);
  // Short and long texts, Latin, CJK through the link list, a surrogate pair, and
  // texts that share their first characters or their length.
  const std::u16string texts[] = {u"\u7528",  u"\u6237", u"a",        u"ab",       u"ba",
                                  u"\u7528\u6237\u624B\u518C",         u"\U0001F600 x",
                                  u"Hello, world! " + std::u16string(40, u'm'),
                                  u"\u3053\u306E\u30AC\u30A4\u30C9",   u"W\u7528"};
  std::vector<std::vector<int32_t>> first;
  for (const std::u16string& t : texts) {
    std::vector<int32_t> out;
    font->Advances(t, out);
    ASSERT_EQ(out.size(), t.size());
    EXPECT_EQ(out, FreshAdvances(t)) << StringToUtf8(t);
    first.push_back(out);
  }
  for (size_t round = 0; round < 2; ++round)
    for (size_t i = std::size(texts); i-- > 0;) {
      std::vector<int32_t> out = {7};
      font->Advances(texts[i], out);
      EXPECT_EQ(out, first[i]) << StringToUtf8(texts[i]);
    }
  // A CJK character and a Latin letter differ; an em of 500 halves the advances.
  EXPECT_NE(first[0], first[2]);
  std::vector<int32_t> half;
  TimesAt(500)->Advances(texts[5], half);
  std::vector<int32_t> expected;
  for (int32_t a : first[5]) expected.push_back((a + 1) / 2);
  EXPECT_EQ(half, expected);

  // Many more texts than a cache keeps: each still measures as a fresh font does.
  std::vector<std::u16string> many;
  for (char16_t c = 0x4E00; many.size() < 6000; ++c) many.push_back(std::u16string(1, c) + u"\u3002");
  std::vector<int32_t> out;
  for (const std::u16string& t : many) font->Advances(t, out);
  for (size_t i : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{5999}}) {
    font->Advances(many[i], out);
    EXPECT_EQ(out, FreshAdvances(many[i])) << i;
  }
  for (size_t i = 0; i < std::size(texts); ++i) {
    font->Advances(texts[i], out);
    EXPECT_EQ(out, first[i]) << i;
  }

  // The device's extents are built on the same advances.
  TTextDevice device;
  device.Select(font);
  int32_t width = 0;
  ASSERT_TRUE(device.TextExtent(texts[5], width));
  EXPECT_EQ(width, std::accumulate(first[5].begin(), first[5].end(), 0));
  std::vector<int32_t> partial;
  ASSERT_TRUE(device.TextExtentEx(texts[5], partial));
  EXPECT_EQ(partial.back(), width);
}

// Emoji in emoji presentation measure in the colour face their drawn records use, also
// where a face of the link list (DejaVu Sans) has a plain glyph for them: measured
// there, the record did not match its advances and the text lost its fallback faces.
TEST(TDeviceFont, EmojiMeasureInTheColourFaceTheirRecordsDrawThemIn) {
  const auto emojiFace = FindFallbackFace(0x1F60F, {}, true);
  ASSERT_TRUE(emojiFace);
  ASSERT_EQ(emojiFace->File, "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
  const auto plain = FindFace(u"DejaVu Sans", {});
  ASSERT_TRUE(plain && plain->Coverage && plain->Coverage->Has(0x1F60F) && plain->Coverage->Has(0x1F612));
  const auto font = TimesAt(1000);
  ASSERT_NE(font, nullptr);
  TTextDevice device;
  device.Select(font);
  // Three emoji in a row, text after them, and one alone.
  const std::u16string text = u"A:\U0001F60F\U0001F4D6\U0001F44C end \U0001F612";
  std::vector<int32_t> advances;
  font->Advances(text, advances);
  ASSERT_EQ(advances.size(), text.size());
  const std::vector<TTextOutRecord> records = device.RecordDrawText(text, false);
  std::u16string emoji;
  for (const TTextOutRecord& r : records) {
    ASSERT_FALSE(r.GlyphIndices) << StringToUtf8(r.Text);
    ASSERT_EQ(r.Advances.size(), r.Text.size());
    for (size_t i = 0; i < r.Text.size(); ++i)
      EXPECT_EQ(r.Advances[i], advances[size_t(r.Start) + i]) << StringToUtf8(r.Text) << " " << i;
    if (r.Font->Face()->File() == emojiFace->File) emoji += r.Text;
  }
  EXPECT_EQ(emoji, u"\U0001F60F\U0001F4D6\U0001F44C\U0001F612");
}


// A styled face without the script of its text (Liberation Serif Italic and DejaVu
// Sans Oblique have no Arabic) measures it in an upright face of its family or its
// links that has it, where the styled links had none: measured nowhere, the text
// took the width of missing glyphs and was drawn by none.
TEST(TDeviceFont, StyledFacesWithoutAScriptMeasureItInAnUprightFace) {
  const std::u16string arabic = u"\u0627\u0644\u0635\u0641\u062D\u0629";
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  struct TCase {
    std::u16string Family;
    int Weight;
    bool Italic;
    std::string Own, Link;  // the files
  } cases[] = {
      {u"Times New Roman", 400, true, "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
       dejavu + "DejaVuSans.ttf"},
      {u"DejaVu Sans", 400, true, dejavu + "DejaVuSans-Oblique.ttf", dejavu + "DejaVuSans.ttf"},
      {u"DejaVu Sans", 700, true, dejavu + "DejaVuSans-BoldOblique.ttf", dejavu + "DejaVuSans-Bold.ttf"},
      // Upright requests as before: the first link that holds the text.
      {u"Times New Roman", 400, false, "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
       dejavu + "DejaVuSans.ttf"},
  };
  for (const TCase& c : cases) {
    TLogFont log;
    log.FaceName = c.Family;
    log.Height = -1000;
    log.Weight = c.Weight;
    log.Italic = c.Italic;
    const auto font = TDeviceFont::Create(log);
    ASSERT_NE(font, nullptr);
    const std::string what = StringToUtf8(c.Family) + " " + std::to_string(c.Weight) + (c.Italic ? " italic" : "");
    ASSERT_EQ(font->Face()->File(), c.Own) << what;
    EXPECT_FALSE(FaceHoldsText(*font->Face(), arabic)) << what;
    const auto link = font->LinkFaceFor(arabic);
    ASSERT_NE(link, nullptr) << what;
    EXPECT_EQ(link->File(), c.Link) << what;
    // The text measures in that face: no advance is the missing glyph's.
    std::vector<int32_t> advances;
    font->Advances(arabic, advances);
    std::vector<int32_t> expected;
    TLogFont linked = log;
    linked.FaceName = Utf8ToString(link->FamilyName());
    linked.Italic = false;
    TDeviceFont(linked, link, linked.FaceName).Advances(arabic, expected);
    EXPECT_EQ(advances, expected) << what;
  }
}

}  // namespace
}  // namespace platform::text
