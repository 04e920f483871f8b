/*
 * Checks how font tables become line metrics and how those become a line height in points.
 * Hand-built head, hhea and OS/2 tables go through the parser into a holder, which the height
 * function then scales by the font size and rounds. The later tests take the same holder from
 * installed fonts, by family name, and through a cache that the caller owns.
 */
#include "vyk/htoffice/word/WordLineHeight.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace vyk::tests {
namespace {

// Tables of the lengths read, with the fields the metrics come from.
struct TTables {
  std::vector<uint8_t> Head = std::vector<uint8_t>(kLeadHeadBytes);
  std::vector<uint8_t> Hhea = std::vector<uint8_t>(kLeadHheaBytes);
  std::vector<uint8_t> Os2 = std::vector<uint8_t>(kLeadOs2Bytes);
  // Font tables are big-endian, and negative values are stored as 16-bit two's complement: -434
  // becomes the bytes FE 4E.
  static void Put(std::vector<uint8_t>& T, size_t At, int32_t V) {
    T[At] = static_cast<uint8_t>((V >> 8) & 0xFF);
    T[At + 1] = static_cast<uint8_t>(V & 0xFF);
  }
  TTables(int32_t Upm, int32_t Asc, int32_t Desc, int32_t Gap, int32_t WinAsc, int32_t WinDesc, bool UseTypo = false) {
    Put(Head, 18, Upm);
    Put(Hhea, 4, Asc);
    Put(Hhea, 6, Desc);
    Put(Hhea, 8, Gap);
    // Bit 7 (0x80) of the OS/2 selection flags is USE_TYPO_METRICS; 0x40 alone leaves it clear.
    Put(Os2, 62, UseTypo ? 0xC0 : 0x40);
    // The typographic values are fixed and differ from the hhea values of the cases, so the
    // printed line shows which set was taken.
    Put(Os2, 68, 800);
    Put(Os2, 70, -200);
    Put(Os2, 72, 90);
    Put(Os2, 74, WinAsc);
    Put(Os2, 76, WinDesc);
  }
};

// Puts the whole holder into one string, so a single comparison covers all its fields. Descents
// print as positive numbers though hhea stores them negative.
std::string Describe(const TWordLeadFontHolder& M) {
  return (M.Ok ? std::string("ok") : std::string("not ok")) + " upem " + std::to_string(M.UnitsPerEm) + " win " +
         std::to_string(M.WinAscent) + "/" + std::to_string(M.WinDescent) + " ext " + std::to_string(M.ExtLeading) +
         " line " + std::to_string(M.Ascender) + "/" + std::to_string(M.Descender) + "/" + std::to_string(M.LineGap);
}

TEST(WordLineHeight, TablesGiveTheMetrics) {
  struct TCase {
    TTables Tables;
    const char* Expected;
  } cases[] = {
      // The hhea line beyond the Windows cell is the external leading.
      {TTables(2048, 1854, -434, 67, 1854, 434), "ok upem 2048 win 1854/434 ext 67 line 1854/434/67"},
      // A cell taller than the hhea line leaves no leading.
      {TTables(2048, 1536, -512, 452, 1950, 550), "ok upem 2048 win 1950/550 ext 0 line 1536/512/452"},
      // USE_TYPO_METRICS: the typographic values.
      {TTables(1000, 900, -250, 0, 1050, 250, true), "ok upem 1000 win 1050/250 ext 0 line 800/200/90"},
      {TTables(0, 900, -250, 0, 1050, 250), "not ok upem 0 win 1050/250 ext 0 line 900/250/0"},
      {TTables(1000, 900, -250, 0, 0, 0), "not ok upem 1000 win 0/0 ext 1150 line 900/250/0"},
  };
  // Parsing returns true even for the last two rows: the result only says the tables are long
  // enough, while Ok says the metrics can be used. External leading is the gap less what the
  // Windows cell adds to the hhea line, and not below 0: 452 - (2500 - 2048) = 0 in the second
  // row.
  for (const TCase& c : cases) {
    TWordLeadFontHolder m;
    EXPECT_TRUE(ParseLeadFontTables(c.Tables.Head, c.Tables.Hhea, c.Tables.Os2, m));
    EXPECT_EQ(Describe(m), c.Expected);
  }
}

TEST(WordLineHeight, ShortTablesAreRefused) {
  TTables t(2048, 1854, -434, 67, 1854, 434);
  TWordLeadFontHolder m;
  // Set beforehand to show that a refused parse clears the holder rather than leaving old values.
  m.Ok = true;
  const std::vector<uint8_t> shortOs2(t.Os2.begin(), t.Os2.end() - 1);
  EXPECT_FALSE(ParseLeadFontTables(t.Head, t.Hhea, shortOs2, m));
  EXPECT_EQ(Describe(m), "not ok upem 0 win 0/0 ext 0 line 0/0/0");
  EXPECT_FALSE(ParseLeadFontTables({}, t.Hhea, t.Os2, m));
}

// Ascent, descent and leading are scaled and rounded separately, then added. At 12pt the ascent is
// 1854 * 12 / 2048 = 10.86pt, or 90.5 steps, which rounds to 91.
TEST(WordLineHeight, EachMetricIsRoundedToTheStep) {
  TWordLeadFontHolder m;
  m.UnitsPerEm = 2048;
  m.WinAscent = 1854;
  m.WinDescent = 434;
  m.ExtLeading = 67;
  // 12pt: 91 + 21 + 3 steps of 0.12pt.
  EXPECT_NEAR(LeadLineHeightPt(m, 12), 13.8, 1e-9);
  m.WinAscent = 1950;
  m.WinDescent = 550;
  m.ExtLeading = 0;
  // 11pt: 87 + 25 steps.
  EXPECT_NEAR(LeadLineHeightPt(m, 11), 13.44, 1e-9);
  // Without units per em there is nothing to scale by, and the height is 0.
  m.UnitsPerEm = 0;
  EXPECT_EQ(LeadLineHeightPt(m, 11), 0);
}

// Pinned: the files of the setup script's font packages.
TEST(WordLineHeight, InstalledFamiliesAreRead) {
  ASSERT_TRUE(std::filesystem::exists("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"));
  ASSERT_TRUE(std::filesystem::exists("/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf"));
  TWordLeadFontHolder m;
  ASSERT_TRUE(ReadFontMetrics(u"Liberation Sans", m));
  EXPECT_EQ(Describe(m), "ok upem 2048 win 1854/434 ext 67 line 1854/434/67");
  ASSERT_TRUE(ReadFontMetrics(u"caladea", m));
  EXPECT_EQ(Describe(m), "ok upem 1000 win 1050/250 ext 0 line 900/250/0");
  // The holder still carries the metrics of the previous font here; a failed lookup must reset Ok.
  EXPECT_FALSE(ReadFontMetrics(u"No Such Family Installed", m));
  EXPECT_FALSE(m.Ok);
  EXPECT_FALSE(ReadFontMetrics(u"", m));
}

// Equal addresses prove that the second lookup found the stored entry instead of reading the font
// again. A family that isn't found is stored as well, with Ok false, hence two entries after four
// lookups.
TEST(WordLineHeight, HoldersAreCachedByLowerCasedFamily) {
  TWordLeadFontCache cache;
  const TWordLeadFontHolder& a = FontHolder(cache, u"Liberation Sans");
  EXPECT_TRUE(a.Ok);
  EXPECT_EQ(&FontHolder(cache, u"LIBERATION SANS"), &a);
  const TWordLeadFontHolder& missing = FontHolder(cache, u"No Such Family Installed");
  EXPECT_FALSE(missing.Ok);
  EXPECT_EQ(&FontHolder(cache, u"no such family installed"), &missing);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.begin()->first, u"liberation sans");
}

}  // namespace
}  // namespace vyk::tests
