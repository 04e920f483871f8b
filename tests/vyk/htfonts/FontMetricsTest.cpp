// Font metrics, text layout entry, fallback fonts, and installed fonts read through the
// system, on fonts made here and on installed Noto fonts pinned by path.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/vyk/htfonts/FontFixtures.h"
#include "vyk/htcanvas/BaseFont.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htfonts/FontManager.h"
#include "vyk/htfonts/HtFontService.h"
#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFHHeaderTable.h"
#include "vyk/htfonts/OTFNameTable.h"
#include "vyk/htfonts/OTFOS2Table.h"

namespace vyk::tests {
namespace {

TBytes ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), {});
}

const std::string kSans = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
const std::string kArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

TEST(FontMetrics, UnitsPerEmAndAdvances) {
  TOTFFont none;
  EXPECT_EQ(none.UnitsPerEm(), 2048u);  // no head
  EXPECT_EQ(none.GetAdvance(0), 0);     // no hmtx
  EXPECT_EQ(none.Ascent(12), 0);
  TOTFFont font;
  font.LoadFromBytes(TrueTypeFont({Triangle(10), Triangle(20), Triangle(30)}));
  EXPECT_EQ(font.UnitsPerEm(), 1000u);
  EXPECT_EQ(font.GetAdvance(1), 510);
  EXPECT_EQ(font.GetAdvance(2), 520);
  EXPECT_EQ(font.GetAdvance(7), 520);  // past the table: the last record's
  THtLayout l;
  EXPECT_FALSE(font.Layout(u"abc", 10, l));  // no cmap
  EXPECT_TRUE(l.Glyphs.empty());
}

TEST(FontMetrics, AscentAndDescentOfAnInstalledFont) {
  TOTFFont font;
  font.LoadFromBytes(ReadFile(kSans));
  ASSERT_NE(font.OS2, nullptr);
  ASSERT_NE(font.hhea, nullptr);
  const float scale = 20.0f / static_cast<float>(font.UnitsPerEm());
  const bool typo = font.OS2->UseTypoMetrics();
  EXPECT_FLOAT_EQ(font.Ascent(20), (typo ? font.OS2->sTypoAscender : font.hhea->ascender) * scale);
  EXPECT_FLOAT_EQ(font.Descent(20), -(typo ? font.OS2->sTypoDescender : font.hhea->descender) * scale);
  EXPECT_GT(font.Descent(20), 0);
}

TEST(FontMetrics, LayoutMarksRightToLeftRuns) {
  TOTFFont arabic, sans;
  arabic.LoadFromBytes(ReadFile(kArabic));
  sans.LoadFromBytes(ReadFile(kSans));
  THtLayout l;
  EXPECT_TRUE(arabic.Layout(u"\u0628\u064A\u062A", 16, l));
  EXPECT_TRUE(l.RightToLeft());
  EXPECT_EQ(l.Flags, kLayoutRightToLeft | kLayoutKerning | kLayoutSubstitution | kLayoutPositioning);
  EXPECT_TRUE(sans.Layout(u"Latin", 16, l));
  EXPECT_FALSE(l.RightToLeft());
  sans.Layout(u"\u0531\u058A", 16, l);  // codes up to U+058C never turn a run
  EXPECT_FALSE(l.RightToLeft());
  EXPECT_FALSE(sans.Layout(u"a\u0628", 16, l));      // no Arabic glyph in this font
  EXPECT_TRUE(l.RightToLeft());
  EXPECT_EQ(l.Glyphs[1].Glyph, 0);
}

TEST(FontMetrics, FallbackSharesTheBaseline) {
  TOTFFont arabic, sans;
  arabic.LoadFromBytes(ReadFile(kArabic));
  sans.LoadFromBytes(ReadFile(kSans));
  THtLayout l;
  sans.Layout(u"a\u0628", 30, l);
  sans.ApplyFallback(l, [](uint32_t Code, uint16_t, void* Data) {
    return Code == 0x0628 ? static_cast<TOTFFont*>(Data) : nullptr;
  }, &arabic);
  EXPECT_EQ(l.Glyphs[0].Font, &sans);
  ASSERT_EQ(l.Glyphs[1].Font, &arabic);
  EXPECT_NE(l.Glyphs[1].Glyph, 0);
  const float expected = 30 * (sans.OS2->usWinAscent / float(sans.UnitsPerEm()) -
                               arabic.OS2->usWinAscent / float(arabic.UnitsPerEm()));
  EXPECT_FLOAT_EQ(l.Glyphs[1].YOffset, expected);
  sans.ApplyFeatures(l);
  EXPECT_FLOAT_EQ(l.Glyphs[1].Advance, arabic.GetAdvance(l.Glyphs[1].Glyph) * 30.0f / arabic.UnitsPerEm());
}

TEST(InstalledFonts, Weights) {
  EXPECT_EQ(THtFontManager::WeightOf({hfsBold, hfsBlack}), 700);
  EXPECT_EQ(THtFontManager::WeightOf({hfsBlack}), 900);
  EXPECT_EQ(THtFontManager::WeightOf({hfsLight, hfsUltraLight}), 300);
  EXPECT_EQ(THtFontManager::WeightOf({hfsUltraLight}), 200);
  EXPECT_EQ(THtFontManager::WeightOf({hfsSemibold}), 600);
  EXPECT_EQ(THtFontManager::WeightOf({hfsMedium}), 0);
  EXPECT_EQ(THtFontManager::WeightOf({hfsItalic, hfsUnderline}), 0);
}

TEST(InstalledFonts, FamiliesAndFiles) {
  std::vector<platform::String> families;
  THtFontManager::GetFonts(families);
  EXPECT_NE(std::find(families.begin(), families.end(), u"Noto Sans"), families.end());
  for (const auto& f : families) EXPECT_NE(f.substr(0, 1), u"@");

  const TBytes regular = THtFontManager::GetFont(u"Noto Sans", {});
  const TBytes bold = THtFontManager::GetFont(u"Noto Sans", {hfsBold});
  EXPECT_EQ(regular, ReadFile(kSans));
  EXPECT_EQ(bold, ReadFile("/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"));
  // A family inside a collection gives the whole collection.
  const TBytes cjk = THtFontManager::GetFont(u"Noto Sans CJK JP", {});
  ASSERT_GE(cjk.size(), 12u);
  EXPECT_EQ(std::string(cjk.begin(), cjk.begin() + 4), "ttcf");
  EXPECT_GT(TOTFFont::FaceCount(cjk), 1u);
}

// A family that lives in a collection comes with the index of its own face there: the
// Simplified Chinese face of the CJK collection is not its first (Japanese) face.
TEST(InstalledFonts, CollectionFacesKeepTheirIndex) {
  for (const char16_t* family : {u"Noto Sans CJK SC", u"Noto Sans CJK KR"}) {
    const THtFontFile file = THtFontManager::GetFontFile(family, {});
    ASSERT_GT(TOTFFont::FaceCount(file.Bytes), file.FaceIndex) << platform::StringToUtf8(family);
    TOTFFont font;
    font.DeferOutlines = true;
    THtFontManager::LoadFontFile(font, file);
    ASSERT_NE(font.name, nullptr);
    EXPECT_EQ(font.name->NameText(1), family);
  }
}

}  // namespace
}  // namespace vyk::tests

namespace vyk::tests {
namespace {

TEST(FontService, RegisteredAtStartUpAndConvertsFonts) {
  auto service = THtCanvas::FontService();
  ASSERT_NE(dynamic_cast<THtFontService*>(service.get()), nullptr);
  const TBytes sfnt = TrueTypeFont({Triangle(10), Triangle(20)});
  TOTFFont font;
  font.LoadFromBytes(sfnt);
  const TBytes woff = SavedWOFF(font);
  const TBytes back = service->ConvertToSfnt(woff, u"Renamed");
  EXPECT_EQ(std::string(back.begin(), back.begin() + 4), std::string("\0\1\0\0", 4));
  TOTFFont again;
  again.LoadFromBytes(back);
  EXPECT_EQ(again.GlyphCount(), 2u);
  THtBaseFont base;
  base.FontName = u"Embedded";
  base.Ascent = 800;
  base.Descent = -200;
  const TBytes completed = service->CompleteFontData(sfnt, &base);
  EXPECT_EQ(std::string(completed.begin(), completed.begin() + 4), "wOFF");
}

}  // namespace
}  // namespace vyk::tests
