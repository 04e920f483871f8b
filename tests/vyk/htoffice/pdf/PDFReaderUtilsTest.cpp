/*
 * Checks the PDF reader's free helper functions against inputs whose answers are known. Tables of
 * cases run as value-parameterised suites, one test per row, and the rest are plain tests. Covers
 * turns lists of records into two sorted code maps, and TParsed parses dictionary text. The last
 * test compares an installed font with itself and is skipped where the family has none, so it
 * needs no fixed glyph numbers.
 */
#include "vyk/htoffice/pdf/PDFReaderUtils.h"

#include <gtest/gtest.h>

#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htcanvas/BaseFont.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htfonts/FontManager.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"

namespace tests::pdf {
namespace {

using namespace vyk;

struct TWidthCase {
  const char* BaseFont;
  int32_t Code;
  int32_t Width;
};

class StandardWidths : public ::testing::TestWithParam<TWidthCase> {};

// The vector starts at code 30, so a width stands at code minus 30: 'A' is 65 and has index 35.
// The size is asserted first because that index needs the 226 entries for codes 30 to 255.
TEST_P(StandardWidths, GiveTheFacesAdvance) {
  THtBaseFont font;
  std::vector<int32_t> widths;
  ASSERT_TRUE(LoadStandardWidths(GetParam().BaseFont, font, widths));
  EXPECT_EQ(font.FirstChar, 30);
  EXPECT_EQ(font.LastChar, 255);
  ASSERT_EQ(widths.size(), 226u);
  EXPECT_EQ(widths[static_cast<size_t>(GetParam().Code - 30)], GetParam().Width);
}

// Widths are signed: codes 30 and 31 hold 905 and -212 for Helvetica. The rows also tie names
// together: Arial answers as Helvetica, Times as Times-Roman and Times-Oblique as Times-Italic.
INSTANTIATE_TEST_SUITE_P(
    Table, StandardWidths,
    ::testing::Values(TWidthCase{"Helvetica", 32, 278}, TWidthCase{"Helvetica", 'A', 667},
                      TWidthCase{"Helvetica", 'a', 556}, TWidthCase{"Helvetica", '0', 556},
                      TWidthCase{"Helvetica", 30, 905}, TWidthCase{"Helvetica", 31, -212},
                      TWidthCase{"Helvetica", 160, 278}, TWidthCase{"Helvetica", 129, 0}, TWidthCase{"Arial", 'A', 667},
                      TWidthCase{"Helvetica-Bold", 'A', 722}, TWidthCase{"Helvetica-Oblique", 'A', 667},
                      TWidthCase{"Helvetica-BoldOblique", 'A', 722}, TWidthCase{"Times-Roman", 32, 250},
                      TWidthCase{"Times-Roman", 'A', 722}, TWidthCase{"Times-Roman", 'a', 444},
                      TWidthCase{"Times", 'A', 722}, TWidthCase{"Times-Roman", 30, 891},
                      TWidthCase{"Times-Bold", 31, -216}, TWidthCase{"Times-Italic", 'A', 611},
                      TWidthCase{"Times-Oblique", 'A', 611}, TWidthCase{"Times-BoldItalic", 'A', 667},
                      TWidthCase{"Times-BoldOblique", 'A', 667}, TWidthCase{"Times-Bold", 'A', 722}));

TEST(StandardWidths, CourierIsFixedAndOtherFontsAreLeftAlone) {
  THtBaseFont font;
  std::vector<int32_t> widths;
  ASSERT_TRUE(LoadStandardWidths("Courier", font, widths));
  ASSERT_EQ(widths.size(), 226u);
  for (const int32_t w : widths) EXPECT_EQ(w, 600);
  THtBaseFont symbol;
  symbol.FirstChar = 32;
  symbol.LastChar = 40;
  std::vector<int32_t> kept{1, 2};
  // A refused name must leave both outputs as they were. The match is exact: lower-case helvetica
  // and Courier-Bold are refused.
  for (const char* name : {"Symbol", "Courier-Bold", "helvetica", "ZapfDingbats", ""}) {
    EXPECT_FALSE(LoadStandardWidths(name, symbol, kept)) << name;
    EXPECT_EQ(symbol.FirstChar, 32);
    EXPECT_EQ(symbol.LastChar, 40);
    EXPECT_EQ(kept, (std::vector<int32_t>{1, 2}));
  }
}

// Records of one code each: code, value and glyph name.
using TRecords = std::initializer_list<std::tuple<uint32_t, uint32_t, const char16_t*>>;

// Each record covers a single code, and each map is sorted after its last record. The first map
// gives characters, the second the glyph names they are checked against. A LastChar of 0 sets no
// limit.
bool Covers(TRecords ToUnicode, TRecords Encoding, int32_t LastChar) {
  THtCMap maps[2];
  for (int i = 0; i < 2; ++i) {
    for (const auto& [code, value, name] : i == 0 ? ToUnicode : Encoding)
      maps[i].AddRec(code, code, static_cast<int32_t>(value), u"", name);
    maps[i].Sort();
  }
  return ToUnicodeCovers(maps[0], maps[1], LastChar);
}

TEST(ToUnicodeCovers, TwoCodesOfOneCharacterMustBeOneGlyph) {
  // Codes 1 and 2 both read as U+0041 but draw A and A.alt, a difference the character alone would
  // lose.
  const TRecords encoding = {{1, 0x41, u"A"}, {2, 0x41, u"A.alt"}};
  EXPECT_FALSE(Covers({{1, 0x41, u""}, {2, 0x41, u""}}, encoding, 0));
  // A space, tilde or bullet may come from several codes.
  EXPECT_TRUE(Covers({{1, 0x20, u""}, {2, 0x20, u""}}, encoding, 0));
  // The same glyph twice is no conflict.
  EXPECT_TRUE(Covers({{1, 0x41, u""}, {2, 0x41, u""}}, {{1, 0x41, u"A"}, {2, 0x41, u"A"}}, 0));
  // Beyond LastChar nothing is compared.
  EXPECT_TRUE(Covers({{1, 0x41, u""}, {2, 0x41, u""}}, {{1, 0x41, u"A"}}, 1));
}

TEST(ToUnicodeCovers, EveryEncodedCodeNeedsARecord) {
  const TRecords encoding = {{1, 0x41, u"A"}, {3, 0x43, u"C"}};
  // Code 3 is encoded but has no ToUnicode record. With a LastChar of 2 it lies past the range
  // looked at, and the same maps pass.
  EXPECT_FALSE(Covers({{1, 0x41, u""}}, encoding, 0));
  EXPECT_TRUE(Covers({{1, 0x41, u""}}, encoding, 2));
  EXPECT_TRUE(Covers({{1, 0x41, u""}, {3, 0x43, u""}}, encoding, 0));
}

// The answer -1 means that the code is no form of one single letter, which goes for a base letter
// such as U+0644 too.
TEST(ArabicFormToBase, GivesTheLetterOfSingleLetterForms) {
  EXPECT_EQ(ArabicFormToBase(0xFEDF), 0x0644);  // lam, initial form
  EXPECT_EQ(ArabicFormToBase(0xFEFB), -1);      // lam-alef ligature
  EXPECT_EQ(ArabicFormToBase(0x0041), -1);
  EXPECT_EQ(ArabicFormToBase(0xFB50), 0x0671);  // alef wasla, isolated form
  EXPECT_EQ(ArabicFormToBase(0xFE8E), 0x0627);  // alef, final form
  EXPECT_EQ(ArabicFormToBase(0xFEF4), 0x064A);  // yeh, medial form
  EXPECT_EQ(ArabicFormToBase(0xFDF2), -1);      // the ligature Allah
  EXPECT_EQ(ArabicFormToBase(0x0644), -1);
  EXPECT_EQ(ArabicFormToBase(-5), -1);
}

// Red goes to the lowest byte, so 1, 2, 3 packs to 0x030201. A component above 255 is held to 255
// and not cut to its low byte, which for 300 would be 44.
TEST(PackRGB, HoldsEachComponentToAByte) {
  EXPECT_EQ(PackRGB(300, 0, 0), 255u);
  EXPECT_EQ(PackRGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(PackRGB(0, 0, 0xFFFFFFFFu), 0xFF0000u);
  EXPECT_EQ(PackRGBA(1, 2, 3, 4), 0x04030201u);
}

struct TKeyBitsCase {
  const char* Encrypt;
  int32_t Bits;
};

class CryptFilterKeyBits : public ::testing::TestWithParam<TKeyBitsCase> {};

TEST_P(CryptFilterKeyBits, ReadsTheStreamFiltersLength) {
  TParsed p(GetParam().Encrypt);
  // The namespace is spelled out because the fixture class of the same name hides the function
  // here.
  EXPECT_EQ(vyk::CryptFilterKeyBits(&p.Dictionary()), GetParam().Bits);
}

// Lengths 5 and 16 count bytes and give 40 and 128 bits, while 40 and 64 are bits already. A
// missing Length, 100 and 256 give 128, and so does a filter that cannot be reached: another name
// in StmF, no StmF, or a CF or StdCF that is no dictionary.
INSTANTIATE_TEST_SUITE_P(
    Table, CryptFilterKeyBits,
    ::testing::Values(TKeyBitsCase{"<< /V 4 /CF << /StdCF << /Length 16 >> >> /StmF /StdCF >>", 128},
                      TKeyBitsCase{"<< /V 4 /CF << /StdCF << /Length 5 >> >> /StmF /StdCF >>", 40},
                      TKeyBitsCase{"<< /V 4 /CF << /StdCF << /Length 100 >> >> /StmF /StdCF >>", 128},
                      TKeyBitsCase{"<< /V 4 /CF << /StdCF << /Length 64 >> >> /StmF /StdCF >>", 64},
                      TKeyBitsCase{"<< /V 4 /CF << /StdCF << /Length 40 >> >> /StmF /StdCF >>", 40},
                      TKeyBitsCase{"<< /V 4 /CF << /StdCF << /Length 256 >> >> /StmF /StdCF >>", 128},
                      TKeyBitsCase{"<< /V 4 /CF << /StdCF << >> >> /StmF /StdCF >>", 128},
                      TKeyBitsCase{"<< /V 4 /CF << /StdCF << /Length 5 >> >> /StmF /Other >>", 128},
                      TKeyBitsCase{"<< /V 4 /CF << /StdCF << /Length 5 >> >> >>", 128},
                      TKeyBitsCase{"<< /V 4 /CF [ 5 ] /StmF /StdCF >>", 128},
                      TKeyBitsCase{"<< /V 4 /CF << /StdCF 5 >> /StmF /StdCF >>", 128},
                      TKeyBitsCase{"<< /V 4 >>", 128}));

TEST(HexTextToBytes, TakesDigitPairsUpToTheEnd) {
  // Digits pair up across characters that are no hex digits, and > ends the text, so the 7 is not
  // read. A digit left alone is the high half of its byte: ABC gives AB and C0.
  EXPECT_EQ(HexTextToBytes("4A 4b>7"), (std::vector<uint8_t>{0x4A, 0x4B}));
  EXPECT_EQ(HexTextToBytes("ABC"), (std::vector<uint8_t>{0xAB, 0xC0}));
  EXPECT_EQ(HexTextToBytes(""), std::vector<uint8_t>{});
  EXPECT_EQ(HexTextToBytes("zz1g\n0"), (std::vector<uint8_t>{0x10}));
  EXPECT_EQ(HexTextToBytes(">41"), std::vector<uint8_t>{});
}

TEST(InstalledFontCodeMap, MapsTheFontsGlyphsBackToTheirCharacters) {
  // The map is the installed font's own: its glyphs are compared with the font read
  // directly, so the test holds whichever face fontconfig gives the family.
  const platform::String family = u"Liberation Sans";
  const THtFontFile file = THtFontManager::GetFontFile(family, THtFontStyles());
  if (file.Bytes.empty()) GTEST_SKIP() << "no font for the family";
  TOTFFont font;
  THtFontManager::LoadFontFile(font, file);
  ASSERT_TRUE(font.cmap);
  std::unique_ptr<THtCMap> map;
  InstalledFontCodeMap(family, map);
  ASSERT_TRUE(map);
  for (const char16_t c : std::u16string_view(u"AZaz09\u00e9\u20ac")) {
    const uint16_t glyph = font.cmap->CharToGlyph(c);
    // Glyph 0 is the font's missing glyph, which would prove nothing about the way back.
    ASSERT_NE(glyph, 0) << int(c);
    const THtCMapRec* rec = map->Find(glyph);
    ASSERT_TRUE(rec) << int(c);
    // Two characters may share a glyph: the record gives one of them.
    EXPECT_EQ(font.cmap->CharToGlyph(map->Decode(glyph)), glyph) << int(c);
  }
  // A map that exists is added to.
  auto existing = std::make_unique<THtCMap>();
  existing->AddRec(60000, 60000, 7);
  THtCMap* kept = existing.get();
  InstalledFontCodeMap(family, existing);
  EXPECT_EQ(existing.get(), kept);
  // The record at 60000 stays beside the font's own, in the caller's map object, which is filled
  // and not replaced.
  EXPECT_EQ(existing->Count(), map->Count() + 1);
  EXPECT_EQ(existing->Decode(60000), 7u);
}

}  // namespace
}  // namespace tests::pdf
