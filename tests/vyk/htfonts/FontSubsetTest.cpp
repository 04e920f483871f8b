// The TrueType program a PDF file embeds: only the glyphs asked for (with .notdef and
// the components of composites), renumbered, with their outlines and advances as in
// the source (read back by FreeType), and only the tables such a program needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "tests/vyk/htfonts/FontFixtures.h"
#include "tests/vyk/htfonts/FreeTypeFixtures.h"
#include FT_FONT_FORMATS_H
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/OTFTable.h"

namespace vyk::tests {
namespace {

struct TSubsetCase {
  const char* Name;
  const char* File;
  const char16_t* Text;
};

class FontSubset : public ::testing::TestWithParam<TSubsetCase> {};

TEST_P(FontSubset, KeepsTheGlyphsDrawnRenumberedAndNothingElse) {
  const TSubsetCase& c = GetParam();
  const TBytes source = ReadBytes(c.File);
  ASSERT_FALSE(source.empty()) << c.File;
  TOTFFont font;
  font.DeferOutlines = true;
  font.LoadFromBytes(source);
  std::vector<uint16_t> drawn;
  for (const char16_t* p = c.Text; *p; ++p) drawn.push_back(font.cmap->CharToGlyph(*p));
  const std::vector<uint16_t> kept = font.SubsetForPdf(drawn);
  TBytes program = SavedSfnt(font);

  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept[0], 0);
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
  for (uint16_t g : drawn) EXPECT_TRUE(std::binary_search(kept.begin(), kept.end(), g)) << g;
  // Only the tables a PDF reader reads of an embedded TrueType program.
  std::string tags;
  for (size_t i = 0; i < U16At(program, 4); ++i) tags += std::string(program.begin() + 12 + 16 * i, program.begin() + 16 + 16 * i) + " ";
  for (const char* t : {"cmap", "GSUB", "GPOS", "kern", "name", "post", "OS/2", "CFF "})
    EXPECT_EQ(tags.find(t), std::string::npos) << t << " in " << tags;
  EXPECT_NE(tags.find("glyf"), std::string::npos);
  EXPECT_EQ(DirectoryText(program).find("bad"), std::string::npos);

  // Glyph n of the program is glyph kept[n] of the source: the same outline, or, from
  // CFF outlines, the same advance and an outline within the quadratic approximation's
  // bound (and a unit of rounding) of the source's.
  FreeTypeLibrary library;
  FreeTypeFace before(library.Get(), source, 0), after(library.Get(), program, 0);
  ASSERT_EQ(before.Error(), 0);
  ASSERT_EQ(after.Error(), 0);
  EXPECT_EQ(after.Face()->num_glyphs, static_cast<FT_Long>(kept.size()));
  const bool cff = FT_Get_Font_Format(before.Face()) == std::string("CFF");
  for (size_t n = 0; n < kept.size(); ++n) {
    if (!cff) {
      EXPECT_EQ(after.Glyph(FT_UInt(n)), before.Glyph(kept[n])) << "glyph " << kept[n];
      continue;
    }
    FT_Fixed a1 = 0, a2 = 0;
    FT_Get_Advance(before.Face(), kept[n], FT_LOAD_NO_SCALE, &a1);
    FT_Get_Advance(after.Face(), FT_UInt(n), FT_LOAD_NO_SCALE, &a2);
    EXPECT_EQ(a2, a1) << "glyph " << kept[n];
    const int flags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
    ASSERT_EQ(FT_Load_Glyph(before.Face(), kept[n], flags), 0);
    const auto a = OutlineSamples(before.Face()->glyph->outline);
    const double bound = CubicSplitErrorBound(before.Face()->glyph->outline);
    ASSERT_EQ(FT_Load_Glyph(after.Face(), FT_UInt(n), flags), 0);
    EXPECT_LE(OutlineDistance(a, OutlineSamples(after.Face()->glyph->outline)), bound + 1.5) << "glyph " << kept[n];
  }
  EXPECT_LT(program.size(), source.size() / 10);
}

// A font that defers its outlines reads (or, from CFF, builds) the glyphs it keeps
// alone; the program it writes is byte for byte the one of a font that read them all,
// and so is the whole font written without a subset.
TEST_P(FontSubset, DeferredOutlinesWriteTheSameProgram) {
  const TSubsetCase& c = GetParam();
  const TBytes source = ReadBytes(c.File);
  ASSERT_FALSE(source.empty()) << c.File;
  TOTFFont deferred, whole;
  deferred.DeferOutlines = true;
  deferred.LoadFromBytes(source);
  whole.LoadFromBytes(source);
  ASSERT_EQ(deferred.glyf == nullptr, deferred.OutlinesPending());
  if (deferred.glyf) {
    EXPECT_TRUE(deferred.glyf->Pending());
    EXPECT_EQ(deferred.glyf->GetCount(), whole.glyf->GetCount());
  }
  std::vector<uint16_t> drawn;
  for (const char16_t* p = c.Text; *p; ++p) drawn.push_back(whole.cmap->CharToGlyph(*p));
  if (deferred.glyf) {
    TOTFFont saved;
    saved.DeferOutlines = true;
    saved.LoadFromBytes(source);
    EXPECT_EQ(SavedSfnt(saved), SavedSfnt(whole));
  }
  EXPECT_EQ(deferred.SubsetForPdf(drawn), whole.SubsetForPdf(drawn));
  ASSERT_FALSE(deferred.glyf->Pending());
  EXPECT_EQ(SavedSfnt(deferred), SavedSfnt(whole));
}

// Both fonts subset to the glyphs of Text (by Reference's map) keep the same glyphs
// and write the same program.
void ExpectTheSameSubset(TOTFFont& Font, TOTFFont& Reference, const char16_t* Text) {
  std::vector<uint16_t> drawn;
  for (const char16_t* p = Text; *p; ++p) drawn.push_back(Reference.cmap->CharToGlyph(*p));
  EXPECT_EQ(Font.SubsetForPdf(drawn), Reference.SubsetForPdf(drawn));
  EXPECT_EQ(SavedSfnt(Font), SavedSfnt(Reference));
}

// A font that borrows the bytes it loads keeps its byte tables (a CFF program, a
// TrueType font's hinting programs) where they lie in them, and writes the same
// program as a font that copied them.
TEST_P(FontSubset, BorrowedBytesWriteTheSameProgram) {
  const TSubsetCase& c = GetParam();
  const TBytes source = ReadBytes(c.File);
  ASSERT_FALSE(source.empty()) << c.File;
  TOTFFont borrowed, copied;
  borrowed.DeferOutlines = copied.DeferOutlines = true;
  borrowed.BorrowBytes = true;
  borrowed.LoadFromBytes(source);
  copied.LoadFromBytes(source);
  size_t lent = 0;
  for (size_t i = 0; i < borrowed.TableCount(); ++i) {
    const auto* table = borrowed.GetTable(i);
    if (typeid(*table) != typeid(TOTFUnknownTable)) continue;
    const auto bytes = static_cast<const TOTFUnknownTable*>(table)->Bytes();
    EXPECT_TRUE(bytes.data() >= source.data() && bytes.data() + bytes.size() <= source.data() + source.size())
        << OTFTagText(table->Tag);
    EXPECT_TRUE(static_cast<const TOTFUnknownTable*>(table)->Data.empty());
    lent += bytes.size();
  }
  EXPECT_GT(lent, 0u);
  if (copied.CFF) {
    EXPECT_EQ(TBytes(borrowed.CFF->Bytes().begin(), borrowed.CFF->Bytes().end()), copied.CFF->Data);
  }
  ExpectTheSameSubset(borrowed, copied, c.Text);
}

// A font loaded with only the tables a subset is made of leaves the others out, and
// writes the same program as a font that read them all.
TEST_P(FontSubset, OnlyTablesLeaveTheOthersOutAndWriteTheSameProgram) {
  const TSubsetCase& c = GetParam();
  const TBytes source = ReadBytes(c.File);
  ASSERT_FALSE(source.empty()) << c.File;
  TOTFFont whole, some;
  whole.DeferOutlines = some.DeferOutlines = true;
  some.OnlyTables = {OTFTag("CFF "), OTFTag("head"), OTFTag("hhea"), OTFTag("maxp"), OTFTag("hmtx"),
                     OTFTag("loca"), OTFTag("glyf"), OTFTag("cvt "), OTFTag("fpgm"), OTFTag("prep")};
  whole.LoadFromBytes(source);
  some.LoadFromBytes(source);
  size_t expected = 0;
  for (size_t i = 0; i < whole.TableCount(); ++i) {
    const uint32_t tag = whole.GetTable(i)->Tag;
    const bool wanted = std::find(some.OnlyTables.begin(), some.OnlyTables.end(), tag) != some.OnlyTables.end();
    expected += wanted;
    EXPECT_EQ(some.FindTable(tag) != nullptr, wanted) << OTFTagText(tag);
  }
  EXPECT_EQ(some.TableCount(), expected);
  EXPECT_EQ(some.cmap, nullptr);
  ExpectTheSameSubset(some, whole, c.Text);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, FontSubset,
    ::testing::Values(
        // DejaVu's accented letters are composites of their letters and accents.
        TSubsetCase{"DejaVuSansComposites", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", u"\u00C4\u00E9\u01FAfi"},
        TSubsetCase{"LiberationSerif", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", u"Ty\u00E5"},
        TSubsetCase{"DroidSansFallbackCJK", "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", u"\u4E2D\u6587\u5B57"},
        // CFF outlines: only the glyphs kept are built into TrueType ones.
        TSubsetCase{"NotoSansCJKFromCFF", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", u"\u65E5\u672C\u8A9E"},
        TSubsetCase{"NimbusRomanFromCFF", "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf", u"Ty\u00E9"}),
    [](const ::testing::TestParamInfo<TSubsetCase>& i) { return std::string(i.param.Name); });

}  // namespace
}  // namespace vyk::tests
