#include "vyk/htoffice/pdf/PDFOutputMap.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFFontLoader.h"
#include "vyk/htoffice/pdf/PDFFontStream.h"
#include "vyk/htoffice/pdf/PDFLine.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"

namespace tests::pdf {
namespace {

using namespace vyk;

// Fonts over a ToUnicode stream (object 8) and a TrueType program (object 9): the
// pinned Arabic fixture font, or bytes that read as no font.
class OutputMaps : public ::testing::Test {
 protected:
  // Each font has its own two objects: "8 0 R" and "9 0 R" in Font name them.
  TPDFFont& Load(const std::string& CMap, const std::string& Font, bool ArabicProgram) {
    const uint32_t cmap = Next++, program = Next++;
    Objects.Register(cmap, TRegisteredObjects::StreamText(CMap));
    Objects.Register(program, TRegisteredObjects::StreamText(
                                  ArabicProgram ? ReadFileText(DataDir() / "fonts" / "TessivoArabicForms.ttf") : "abcd"));
    TPDFObject* dict = Objects.Register(Next++, TRegisteredObjects::Renumbered(Font, {{8, cmap}, {9, program}}));
    return *LoadPDFFont(Document, *PdfCast<TPDFDictionary>(dict));
  }

  static std::u16string Decoded(TPDFFont& Font, std::vector<uint8_t> Bytes) {
    TPDFLine line;
    Font.DecodeText(Bytes, line);
    return line.Characters();
  }

  TPDFDocument Document;
  TRegisteredObjects Objects{Document};
  uint32_t Next = 20;
};

constexpr const char* kType0 =
    "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Beh /Encoding /Identity-H /ToUnicode 8 0 R "
    "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Beh "
    "/FontDescriptor << /FontName /ABCDEF+Beh /FontFile2 9 0 R >> >>] >>";

struct TDuplicateCase {
  const char* Font;
  std::u16string Text;
};

class OutputMapDuplicates : public OutputMaps, public ::testing::WithParamInterface<TDuplicateCase> {};

// Codes 01 and 02 both give A: code 01 keeps it, code 02 takes a private value, its code
// moved by 0xE000 (a small simple font moved it by 33 - FirstChar, onto '"').
TEST_P(OutputMapDuplicates, TheSecondCodeTakesItsOwnValue) {
  TPDFFont& font = Load("2 beginbfchar <0001> <0041> <0002> <0041> endbfchar", GetParam().Font, false);
  EXPECT_EQ(font.DecodeMode, dmEncodingMap);
  ASSERT_TRUE(font.EncodingMap);
  EXPECT_NE(font.EncodingMap, font.ToUnicodeMap);
  const bool wide = font.BytesPerCode == 2;
  EXPECT_EQ(Decoded(font, wide ? std::vector<uint8_t>{0, 1, 0, 2} : std::vector<uint8_t>{1, 2}), GetParam().Text);
  // The ToUnicode map itself is left as it was.
  EXPECT_EQ(font.ToUnicodeMap->Decode(2), 0x41u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutputMapDuplicates,
    ::testing::Values(TDuplicateCase{kType0, std::u16string{u'A', 0xE002}},
                      TDuplicateCase{"<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Foo /FirstChar 1 /LastChar 2 "
                                     "/ToUnicode 8 0 R /FontDescriptor << /FontName /ABCDEF+Foo /FontFile2 9 0 R >> >>",
                                     std::u16string{u'A', 0xE002}}));

// A map without repeated values, a font with an encoding, one without a program and the
// text mode keep decoding through what they had.
TEST_F(OutputMaps, IsMadeOnlyForAProgramsAmbiguousToUnicodeMap) {
  TPDFFont& unique = Load("2 beginbfchar <0001> <0041> <0002> <0042> endbfchar", kType0, false);
  EXPECT_EQ(unique.DecodeMode, dmToUnicode);
  EXPECT_FALSE(unique.EncodingMap);

  TPDFFont& bare = Load("2 beginbfchar <01> <0041> <02> <0041> endbfchar",
                        "<< /Type /Font /Subtype /TrueType /BaseFont /Foo /FirstChar 1 /LastChar 2 /ToUnicode 8 0 R >>",
                        false);
  EXPECT_FALSE(bare.EncodingMap);

  Document.TextMode = true;
  TPDFFont& text = Load(
      "1 begincodespacerange <0000> <FFFF> endcodespacerange 2 beginbfchar <0001> <0041> <0002> <0041> endbfchar",
      kType0, false);
  EXPECT_EQ(text.DecodeMode, dmToUnicode);
  EXPECT_EQ(Decoded(text, {0, 1, 0, 2}), u"AA");
}

// Four positional glyphs of beh all give U+0628 in ToUnicode, and code 5 gives U+E002,
// the value code 2 would move to, so that the plain output map would show two glyphs
// as one character: each positional glyph takes the presentation form the program's
// cmap gives its glyph, the first code too.
TEST_F(OutputMaps, PositionalGlyphsOfOneLetterTakeTheirPresentationForms) {
  TPDFFont& font = Load(
      "5 beginbfchar <0001> <0628> <0002> <0628> <0003> <0628> <0004> <0628> <0005> <E002> endbfchar", kType0, true);
  ASSERT_TRUE(font.FontProgram && font.FontProgram->Loaded());
  EXPECT_FALSE(CheckUniqueOutput(font));
  EXPECT_EQ(Decoded(font, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5}), (std::u16string{0xFE8F, 0xFE90, 0xFE91, 0xFE92, 0xE002}));
}

// The plain output map is ToUnicode's as it stands: positional glyphs of one letter
// that all draw show that letter twice, so they take their forms (before, the trial
// map had moved them to private values already, found every glyph unique and wrote
// the private values U+0628, U+E002, U+E003).
struct TArabicCase {
  const char* CMap;
  std::vector<uint8_t> Bytes;
  bool Unique;
  std::u16string Text;
};

class OutputMapArabic : public OutputMaps, public ::testing::WithParamInterface<TArabicCase> {};

TEST_P(OutputMapArabic, PositionalGlyphsReadAsTheirForms) {
  TPDFFont& font = Load(GetParam().CMap, kType0, true);
  ASSERT_TRUE(font.FontProgram && font.FontProgram->Loaded());
  EXPECT_EQ(CheckUniqueOutput(font), GetParam().Unique);
  EXPECT_EQ(Decoded(font, GetParam().Bytes), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutputMapArabic,
    ::testing::Values(
        // Three positional glyphs of beh.
        TArabicCase{"3 beginbfchar <0001> <0628> <0002> <0628> <0003> <0628> endbfchar",
                    {0, 1, 0, 2, 0, 3},
                    false,
                    std::u16string{0xFE8F, 0xFE90, 0xFE91}},
        // The letter's first code draws glyph 0, which no form names: it keeps the
        // letter, the others take their forms (before, all but the first were private);
        // code 5 draws A, no glyph of beh, and takes a private value.
        TArabicCase{"4 beginbfchar <0000> <0628> <0002> <0628> <0003> <0628> <0005> <0628> endbfchar",
                    {0, 0, 0, 2, 0, 3, 0, 5},
                    false,
                    std::u16string{0x0628, 0xFE90, 0xFE91, 0xE005}},
        // A ligature holding beh (lam-alef's case) keeps its text and leaves beh's own
        // glyphs their forms (before, the ligature made them private).
        TArabicCase{"3 beginbfchar <0001> <0628> <0004> <0628> <0005> <06280627> endbfchar",
                    {0, 1, 0, 4, 0, 5},
                    false,
                    std::u16string{0xFE8F, 0xFE92, 0x0628, 0x0627}},
        // The second code lies past the program's glyphs and draws nothing: the plain
        // map is unique, and that code takes a private value.
        TArabicCase{"2 beginbfchar <0001> <0628> <0040> <0628> endbfchar", {0, 1, 0, 0x40}, true,
                    std::u16string{0x0628, 0xE040}}));

TEST_F(OutputMaps, FindPresentationFormSkipsUsedFormsAndForeignLetters) {
  TPDFFont& font = Load("2 beginbfchar <0001> <0628> <0002> <0628> endbfchar", kType0, true);
  std::vector<bool> used(kArabicFormLast - kArabicFormFirst + 1);
  EXPECT_EQ(FindPresentationForm(font, 2, 0x0628, used), 0xFE90u);
  // Teh's forms are not beh's, and glyph 5 (A) has none.
  EXPECT_EQ(FindPresentationForm(font, 2, 0x062A, used), 0u);
  EXPECT_EQ(FindPresentationForm(font, 5, 0x0628, used), 0u);
  // Code 1's glyph is beh's isolated form; once that is used there is no other.
  used[0xFE8F - kArabicFormFirst] = true;
  EXPECT_EQ(FindPresentationForm(font, 1, 0x0628, used), 0u);
  // A code past the glyphs draws nothing.
  EXPECT_EQ(FindPresentationForm(font, 40, 0x0628, used), 0u);
}

// Code 05 on B, then the range A..C over codes 10..12 in a composite font: code 11
// leaves the range with a private value, codes 10 and 12 keep theirs; code 30, a
// single code on A, takes its own. The ToUnicode map names no code space: the codes
// are the font's two bytes.
TEST_F(OutputMaps, CompositeFontsSplitTheRangesAroundAUsedValue) {
  TPDFFont& font = Load(
      "1 beginbfchar <0005> <0042> endbfchar 1 beginbfrange <0010> <0012> <0041> endbfrange "
      "1 beginbfchar <0030> <0041> endbfchar",
      kType0, false);
  ASSERT_TRUE(font.EncodingMap);
  EXPECT_EQ(Decoded(font, {0, 5, 0, 0x10, 0, 0x11, 0, 0x12, 0, 0x30}),
            (std::u16string{u'B', u'A', 0xE011, u'C', 0xE030}));
}

TEST(OutputMapParts, SplitRangesCutsARecordAroundEachSplitCode) {
  THtCMap map;
  map.AddRec(10, 15, 0x41);
  map.AddRec(20, 20, 0x61);
  map.Sort();
  SplitRanges(map, {{0, 10}, {0, 12}, {0, 15}}, 0xE000);
  ASSERT_EQ(map.Count(), 6);
  const auto& r = map.List();
  EXPECT_EQ((std::vector<uint32_t>{r[0].CStart, r[0].CEnd, r[0].CBase}), (std::vector<uint32_t>{10, 10, 0xE00A}));
  EXPECT_EQ((std::vector<uint32_t>{r[1].CStart, r[1].CEnd, r[1].CBase}), (std::vector<uint32_t>{11, 11, 0x42}));
  EXPECT_EQ((std::vector<uint32_t>{r[2].CStart, r[2].CEnd, r[2].CBase}), (std::vector<uint32_t>{12, 12, 0xE00C}));
  EXPECT_EQ((std::vector<uint32_t>{r[3].CStart, r[3].CEnd, r[3].CBase}), (std::vector<uint32_t>{13, 14, 0x44}));
  EXPECT_EQ((std::vector<uint32_t>{r[4].CStart, r[4].CEnd, r[4].CBase}), (std::vector<uint32_t>{15, 15, 0xE00F}));
  EXPECT_EQ((std::vector<uint32_t>{r[5].CStart, r[5].CEnd, r[5].CBase}), (std::vector<uint32_t>{20, 20, 0x61}));
  EXPECT_EQ(map.Decode(13), 0x44u);
}

THtCMapRec Rec(uint32_t Start, uint32_t End, uint32_t Base) { return {Start, End, Base, {}, {}}; }

TEST(OutputMapParts, MarkRangeReportsCollisionsAndSplitCodes) {
  TPdfSeenValues seen;
  std::vector<bool> bits(0x110000);
  TPdfCodeSplits splits;
  EXPECT_FALSE(MarkRange(Rec(1, 1, 0x42), 0, 0xE000, seen, bits, splits));
  EXPECT_FALSE(MarkRange(Rec(10, 12, 0x41), 1, 0xE000, seen, bits, splits));
  ASSERT_EQ(splits.size(), 1u);
  EXPECT_EQ(splits[0].Index, 1);
  EXPECT_EQ(splits[0].Code, 11u);
  // The first value of a visited record, and a used value of a single code.
  EXPECT_TRUE(MarkRange(Rec(20, 21, 0x41), 2, 0xE000, seen, bits, splits));
  EXPECT_TRUE(MarkRange(Rec(30, 30, 0x43), 3, 0xE000, seen, bits, splits));
  // No room for a private value: the code keeps its value.
  EXPECT_FALSE(MarkRange(Rec(0x1FF0, 0x1FF0, 0x43), 4, 0xE000, seen, bits, splits));
}

TEST(OutputMapParts, RangesSortedAndDisjointAndMapsEqual) {
  THtCMap a, b;
  a.AddRec(1, 3, 0x41);
  a.AddRec(4, 4, 0x20);
  EXPECT_TRUE(RangesSortedAndDisjoint(a));
  b.AddRec(1, 3, 0x41);
  b.AddRec(3, 4, 0x20);
  EXPECT_FALSE(RangesSortedAndDisjoint(b));
  EXPECT_FALSE(MapsEqual(&a, &b));
  EXPECT_TRUE(MapsEqual(&a, &a));
  EXPECT_TRUE(MapsEqual(nullptr, nullptr));
  EXPECT_FALSE(MapsEqual(&a, nullptr));
}

}  // namespace
}  // namespace tests::pdf
