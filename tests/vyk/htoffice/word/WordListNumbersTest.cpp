// List labels and DATE/TIME field results: number formats, the level an override
// gives, number texts with placeholders, and date-time pictures on a fixed clock.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/String.h"
#include "tests/vyk/htoffice/word/WordListLevel.h"
#include "vyk/htoffice/word/ListNumberFormats.h"
#include "vyk/htoffice/word/WordDateField.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htutils/DateFormat.h"

namespace tests::word {
namespace {

std::string U8(const std::u16string& S) { return platform::StringToUtf8(S); }

TEST(WordListNumbers, FormatListNumber) {
  struct TCase {
    int32_t Nfc;
    int64_t N;
    const char* Expected;
  };
  const TCase cases[] = {
      {2, 1994, "mcmxciv"}, {1, 1994, "MCMXCIV"}, {2, 4000, "4000"},  {1, 3999, "MMMCMXCIX"}, {1, 0, "0"},
      {1, -3, "-3"},        {1, 4, "IV"},         {2, 9, "ix"},       {4, 28, "ab"},          {3, 0, "0"},
      {3, 1, "A"},          {3, 26, "Z"},         {3, 27, "AA"},      {3, 702, "ZZ"},         {3, 703, "AAA"},
      {22, 28, "AB"},       {6, 2, "B"},          {7, 2, "B"},        {58, 3, "c"},           {59, 3, "C"},
      {60, 3, "c"},         {61, 3, "C"},         {0, 12, "12"},      {23, 5, "5"},           {5, 7, "7"},
      {255, -1, "-1"},      {4, 2147483647, "fxshrxw"},
  };
  for (const TCase& c : cases) EXPECT_EQ(U8(vyk::FormatListNumber(c.Nfc, c.N)), c.Expected) << c.Nfc << " " << c.N;
}

TEST(WordListNumbers, ListNfcToCss) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "decimal"},      {5, "decimal"},      {18, "decimal"},     {57, "decimal"},     {1, "upper-roman"},
      {2, "lower-roman"},  {3, "upper-alpha"},  {6, "upper-alpha"},  {7, "upper-alpha"},  {22, "upper-alpha"},
      {59, "upper-alpha"}, {61, "upper-alpha"}, {4, "lower-alpha"},  {58, "lower-alpha"}, {60, "lower-alpha"},
      {23, "disc"},        {8, "none"},         {255, "none"},       {-1, "none"},
  };
  for (const auto& [nfc, css] : cases) EXPECT_EQ(U8(vyk::ListNfcToCss(nfc)), css) << nfc;
}

// A simple list, then a nine-level list whose level i starts at 1 and counts in nfc i
// (decimal for 0, upper Roman for 1, ...), and one override of the second list.
struct TListDoc {
  vyk::TWordDocument Doc;
  TListDoc() {
    Doc.FLists.resize(2);
    Doc.FLists[0].Lstf[26] = 1;
    Doc.FListLevels.push_back(Level(1, 23, u"\u2022"));
    for (uint8_t i = 0; i < 9; ++i) Doc.FListLevels.push_back(Level(1, i, u"x"));
    Doc.FListOverrides.resize(1);
    Doc.FListOverrides[0].List = &Doc.FLists[1];
  }
  vyk::TWordListOverrideData& Lfo() { return Doc.FListOverrides[0]; }
};

TEST(WordListNumbers, ListLevelTakesTheFirstOverrideEntryForTheLevel) {
  TListDoc d;
  vyk::TWordListOverrideData& lfo = d.Lfo();
  EXPECT_EQ(d.Doc.ListLevel(lfo, 0), &d.Doc.FListLevels[1]);
  EXPECT_EQ(d.Doc.ListLevel(lfo, 8), &d.Doc.FListLevels[9]);
  EXPECT_EQ(d.Doc.ListLevel(lfo, 9), nullptr);
  EXPECT_EQ(d.Doc.ListLevel(lfo, -1), nullptr);
  EXPECT_EQ(d.Doc.ListLevel(lfo, 255), nullptr);
  // An entry for level 0 without formatting wins over a later one with it.
  lfo.Levels.resize(3);
  lfo.Levels[0].Level = 0;
  lfo.Levels[1].Level = 0;
  lfo.Levels[1].Formatting = true;
  lfo.Levels[1].Lvl = Level(5, 4, u"own0");
  lfo.Levels[2].Level = 3;
  lfo.Levels[2].Formatting = true;
  lfo.Levels[2].Lvl = Level(5, 4, u"own3");
  EXPECT_EQ(d.Doc.ListLevel(lfo, 0), &d.Doc.FListLevels[1]);
  EXPECT_EQ(d.Doc.ListLevel(lfo, 3), &lfo.Levels[2].Lvl);
  // The simple list has only its level 0; an override without a list has none.
  lfo.Levels.clear();
  lfo.List = &d.Doc.FLists[0];
  EXPECT_EQ(d.Doc.ListLevel(lfo, 0), &d.Doc.FListLevels[0]);
  EXPECT_EQ(d.Doc.ListLevel(lfo, 1), nullptr);
  lfo.List = nullptr;
  EXPECT_EQ(d.Doc.ListLevel(lfo, 0), nullptr);
}

TEST(WordListNumbers, ListNumberTextFillsThePlaceholders) {
  TListDoc d;
  vyk::TWordListOverrideData& lfo = d.Lfo();
  // Decimal levels 0 and 1; counters 3 and 2.
  d.Doc.FListLevels[2] = Level(1, 0, u"x");
  lfo.Counters[0] = 3;
  lfo.Counters[1] = 2;
  const vyk::TLVLF text = Level(1, 0, std::u16string{0, u'.', 1, u'.'});
  EXPECT_EQ(U8(d.Doc.ListNumberText(lfo, &text, 1)), "3.2.");
  // A placeholder for level 5 at level 1 uses level 1's counter and format.
  const vyk::TLVLF deep = Level(1, 4, std::u16string{u'(', 5, u')'});
  EXPECT_EQ(U8(d.Doc.ListNumberText(lfo, &deep, 1)), "(b)");
  // Other levels use their own format and start; a counter of 0 counts as 1.
  lfo.Counters[1] = 0;
  d.Doc.FListLevels[1] = Level(10, 1, u"x");
  const vyk::TLVLF mixed = Level(2, 4, std::u16string{0, u'-', 1});
  EXPECT_EQ(U8(d.Doc.ListNumberText(lfo, &mixed, 1)), "XII-b");
  // Without a definition, and for a level without one, the counter in decimal.
  EXPECT_EQ(d.Doc.ListNumberText(lfo, nullptr, 1), u"");
  lfo.List = nullptr;
  EXPECT_EQ(U8(d.Doc.ListNumberText(lfo, &mixed, 1)), "3-b");
  // Only the first 64 characters are read.
  const vyk::TLVLF longText = Level(1, 0, std::u16string(64, u'a') + std::u16string{0});
  EXPECT_EQ(d.Doc.ListNumberText(lfo, &longText, 0), std::u16string(64, u'a'));
}

// 2024-03-05 14:07:09.
vyk::TDateTime FixedNow() { return 45356.0 + (14 * 3600 + 7 * 60 + 9) / 86400.0; }
// 2024-03-05 09:04:00.
vyk::TDateTime MorningNow() { return 45356.0 + (9 * 3600 + 4 * 60) / 86400.0; }

TEST(WordDateField, PicturesOnAFixedClock) {
  struct TCase {
    vyk::THtClock Clock;
    const char16_t* Instruction;
    const char* Expected;
  };
  const TCase cases[] = {
      {FixedNow, u" DATE \\@ \"dd.MM.yyyy\" ", "05.03.2024"},
      {FixedNow, u"DATE \\@ \"d/M/yy\"", "5/3/24"},
      {FixedNow, u"DATE \\@ \"dddd d MMMM yyyy\"", "Tuesday 5 March 2024"},
      {FixedNow, u"DATE \\@ \"ddd, MMM d\"", "Tue, Mar 5"},
      {FixedNow, u"TIME \\@ \"HH:mm:ss\"", "14:07:09"},
      {FixedNow, u"TIME \\@ \"h:mm am/pm\"", "2:07 pm"},
      {MorningNow, u"TIME \\@ \"hh:mm AM/PM\"", "09:04 AM"},
      {FixedNow, u"TIME \\@ \"H:m Am/pM\"", "2:7 PM"},
      {FixedNow, u"TIME \\@ \"H:m Apm\"", "14:7 Ap7"},
      // Apostrophes quote; literal letters of the formatter stay literal.
      {FixedNow, u"DATE \\@ \"'Week of' d MMM\"", "Week of 5 Mar"},
      {FixedNow, u"DATE \\@ \"yyyy 'unclosed\"", "2024 unclosed"},
      {FixedNow, u"DATE \\@ \"e n yyyy\"", "e n 2024"},
      {FixedNow, u"DATE \\@ \"ddddd\"", "Tuesday5"},
      {FixedNow, u"DATE \\@ \"yyyyyy\"", "2024"},
      {FixedNow, u"DATE \\@ \"y\"", "24"},
      // Unquoted pictures end at a blank or a backslash.
      {FixedNow, u"DATE \\@ dddd, MMMM d", "Tuesday,"},
      {FixedNow, u"DATE \\@ yyyy\\* MERGEFORMAT", "2024"},
      {FixedNow, u"DATE \\@   MM/yyyy", "03/2024"},
      // Without a picture, an empty one or an unclosed quoted one: the short formats.
      {FixedNow, u"DATE", "3/5/2024"},
      {FixedNow, u" TIME ", "2:07 PM"},
      {FixedNow, u"time", "3/5/2024"},
      {FixedNow, u"DATE \\@ \"\"", "3/5/2024"},
      {FixedNow, u"DATE \\@ \"dd.MM.yyyy", "3/5/2024"},
      {FixedNow, u"TIME \\@ \"HH:mm", "2:07 PM"},
      {FixedNow, u"DATE \\@", "3/5/2024"},
      {FixedNow, u"TIME \\@ \"\"\"", "2:07 PM"},
  };
  for (const TCase& c : cases) {
    const vyk::THtClock before = vyk::HtSetClock(c.Clock);
    EXPECT_EQ(U8(vyk::FormatDateField(c.Instruction)), c.Expected) << U8(c.Instruction);
    vyk::HtSetClock(before);
  }
}

TEST(WordDateField, LiteralDoubleQuotesSurviveTheTranslation) {
  EXPECT_EQ(U8(vyk::TranslateDatePicture(u"'a\"b' d")), "\"a\"'\"'\"b\"\" \"d");
  const vyk::THtClock before = vyk::HtSetClock(FixedNow);
  EXPECT_EQ(U8(vyk::FormatDateField(u"DATE \\@ 'x\"y'd")), "x\"y5");
  vyk::HtSetClock(before);
}

TEST(WordDateField, RepeatsCutByTheirLimitStayApart) {
  // Five d are a long day name and a day, not one token of five.
  EXPECT_EQ(U8(vyk::TranslateDatePicture(u"ddddd")), "dddd\"\"d");
  EXPECT_EQ(U8(vyk::TranslateDatePicture(u"MMMMM")), "mmmm\"\"m");
  const vyk::THtClock before = vyk::HtSetClock(FixedNow);
  EXPECT_EQ(U8(vyk::FormatDateField(u"DATE \\@ MMMMM")), "March3");
  vyk::HtSetClock(before);
}

}  // namespace
}  // namespace tests::word
