#include "vyk/htoffice/pdf/PDFWebFonts.h"

#include <gtest/gtest.h>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFFontLoader.h"
#include "vyk/htoffice/pdf/PDFFontStream.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/FastString.h"

namespace tests::pdf {
namespace {

using namespace vyk;

std::string FixtureFont(const char* Name) { return ReadFileText(DataDir() / "fonts" / Name); }

// Fonts whose objects 8 (ToUnicode), 9 (program) and 10 (CIDToGIDMap) are their own.
class WebFonts : public ::testing::Test {
 protected:
  TPDFFont& Load(const std::string& Font, const std::string& Program, const std::string& CMap = {},
                 const std::string& CIDToGID = {}) {
    const uint32_t base = Next;
    Next += 4;
    Objects.Register(base, TRegisteredObjects::StreamText(CMap));
    Objects.Register(base + 1, TRegisteredObjects::StreamText(Program));
    Objects.Register(base + 2, TRegisteredObjects::StreamText(CIDToGID));
    TPDFObject* dict =
        Objects.Register(base + 3, TRegisteredObjects::Renumbered(Font, {{8, base}, {9, base + 1}, {10, base + 2}}));
    return *LoadPDFFont(Document, *PdfCast<TPDFDictionary>(dict));
  }

  std::u16string Rules() {
    TFastString css;
    BuildWebFonts(Document, css);
    return css.AsString();
  }

  TPDFDocument Document;
  TRegisteredObjects Objects{Document};
  uint32_t Next = 20;
};

constexpr const char* kComposite =
    "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Beh /Encoding /Identity-H /ToUnicode 8 0 R "
    "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Beh /CIDToGIDMap 10 0 R "
    "/FontDescriptor << /FontName /ABCDEF+Beh /FontFile2 9 0 R >> >>] >>";

// The (3, 1) cmap maps A to glyph 36, a composite of glyph 37, and WinAnsiEncoding
// code 65 is A: U+0041 reaches glyph 36, and only 36 and 37 (with glyph 0) keep ink.
TEST_F(WebFonts, ASimpleTrueTypeFontKeepsTheGlyphsItsCodesReach) {
  TPDFFont& font = Load(
      "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+G /FirstChar 65 /LastChar 65 /Widths [600] "
      "/Encoding /WinAnsiEncoding /FontDescriptor << /FontName /ABCDEF+G /FontFile2 9 0 R >> >>",
      FixtureFont("TessivoGlyph36.ttf"));
  ASSERT_TRUE(font.FontProgram && font.FontProgram->Loaded());
  const std::u16string css = Rules();
  EXPECT_NE(css.find(u"@font-face {font-family: 'ABCDEF+G23'"), std::u16string::npos);
  const auto web = FirstRuleFont(css);
  ASSERT_TRUE(web && web->cmap && web->glyf);
  EXPECT_EQ(web->cmap->CharToGlyph(0x41), 36);
  ASSERT_EQ(web->glyf->Glyphs.size(), 38u);
  for (size_t gid = 1; gid < 38; ++gid)
    EXPECT_EQ(web->glyf->Glyphs[gid].Empty, gid != 36 && gid != 37) << gid;
  // The program keeps its own cmap and every glyph for the next font on it.
  const TOTFFont& program = *font.FontProgram->OTFFont;
  EXPECT_TRUE(program.UsedGlyphs.empty());
  ASSERT_TRUE(program.cmap);
  EXPECT_EQ(program.cmap->CharToGlyph(0x41), 36);
  EXPECT_EQ(program.cmap->CharToGlyph(0xE041), 0);
}

// Identity CIDToGIDMap bytes, ToUnicode CID 3 to A and CID 4 to a tab: U+0041 reaches
// the glyph of CID 3, and the tab is written for U+2005.
TEST_F(WebFonts, ACompositeFontMapsItsToUnicodeValuesToTheGlyphsOfItsCIDs) {
  std::string identity;
  for (int cid = 0; cid < 6; ++cid) identity += {'\0', static_cast<char>(cid)};
  TPDFFont& font = Load(kComposite, FixtureFont("TessivoArabicForms.ttf"),
                        "1 begincodespacerange <0000> <FFFF> endcodespacerange "
                        "2 beginbfchar <0003> <0041> <0004> <0009> endbfchar",
                        identity);
  ASSERT_EQ(font.DecodeMode, dmToUnicode);
  EXPECT_TRUE(UsesCIDToGIDMap(font));
  EXPECT_EQ(GlyphForCID(font, 3), 3);
  EXPECT_EQ(GlyphForCID(font, 0), -1);
  EXPECT_EQ(GlyphForCID(font, 9), -1);
  EXPECT_EQ(CodeToCharacter(font, font.ToUnicodeMap, 4), 0x2005u);
  EXPECT_EQ(CodeToCharacter(font, font.ToUnicodeMap, 5), 0xE005u);
  const auto web = FirstRuleFont(Rules());
  ASSERT_TRUE(web && web->cmap);
  EXPECT_EQ(web->cmap->CharToGlyph(0x41), 3);
  EXPECT_EQ(web->cmap->CharToGlyph(0x2005), 4);
  EXPECT_EQ(web->cmap->CharToGlyph(0x09), 0);
  EXPECT_EQ(web->cmap->CharToGlyph(0xE005), 5);
}

// Codes 1 and 2 both give A and code 5 gives "fi": the output map places code 5 at
// its private value v, which no other record takes, and the web font maps v to the
// glyph of code 5.
TEST_F(WebFonts, ALigatureCodeTakesAFreePrivateValue) {
  TPDFFont& font = Load(kComposite, FixtureFont("TessivoArabicForms.ttf"),
                        "3 beginbfchar <0001> <0041> <0002> <0041> <0005> <00660069> endbfchar");
  ASSERT_TRUE(font.EncodingMap);
  const THtCMapRec* ligature = font.EncodingMap->Find(5);
  ASSERT_TRUE(ligature);
  EXPECT_EQ(ligature->CBase, 0xE005u);
  EXPECT_EQ(ligature->Ligature, u"fi");
  const auto web = FirstRuleFont(Rules());
  ASSERT_TRUE(web && web->cmap);
  EXPECT_EQ(web->cmap->CharToGlyph(0xE005), 5);
  EXPECT_EQ(web->cmap->CharToGlyph(0x41), 1);
  EXPECT_EQ(web->cmap->CharToGlyph(0xE002), 2);
}

// Shapers draw Thai SARA AM as NIKHAHIT and SARA AA, which a font that maps only SARA AM
// drew as two missing-glyph boxes: SARA AA takes the vowel's glyph, NIKHAHIT an empty
// one, of no advance where the program has one. Characters the font maps keep theirs.
// TessivoGlyphBlank's glyph 1 is empty and 250 wide, glyph 2 empty and of no advance;
// TessivoGlyph36 has no empty glyph.
TEST_F(WebFonts, ThaiSaraAmAlsoMapsTheCharactersShapersDrawItAs) {
  struct TCase {
    const char* Program;
    const char* Map;
    uint32_t SaraAm, SaraAa, Nikhahit;  // their glyphs in the web font
  };
  const TCase cases[] = {
      {"TessivoGlyphBlank.ttf", "<0001> <0E33>", 1, 1, 2},
      {"TessivoGlyphBlank.ttf", "<0001> <0E33> <0002> <0E32>", 1, 2, 2},
      {"TessivoGlyph36.ttf", "<0024> <0E33>", 36, 36, 0},
      {"TessivoGlyph36.ttf", "<0024> <0E33> <0025> <0E4D>", 36, 36, 37},
  };
  std::string identity;
  for (int cid = 0; cid < 38; ++cid) identity += {'\0', static_cast<char>(cid)};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Program) + " " + c.Map);
    TPDFDocument document;
    TRegisteredObjects objects{document};
    objects.Register(8, TRegisteredObjects::StreamText(std::string("1 begincodespacerange <0000> <FFFF> "
                                                                   "endcodespacerange 2 beginbfchar ") +
                                                       c.Map + " endbfchar"));
    objects.Register(9, TRegisteredObjects::StreamText(FixtureFont(c.Program)));
    objects.Register(10, TRegisteredObjects::StreamText(identity));
    LoadPDFFont(document, *PdfCast<TPDFDictionary>(objects.Register(11, TRegisteredObjects::Renumbered(kComposite, {}))));
    TFastString css;
    BuildWebFonts(document, css);
    const auto web = FirstRuleFont(css.AsString());
    ASSERT_TRUE(web && web->cmap);
    EXPECT_EQ(web->cmap->CharToGlyph(0x0E33), c.SaraAm);
    EXPECT_EQ(web->cmap->CharToGlyph(0x0E32), c.SaraAa);
    EXPECT_EQ(web->cmap->CharToGlyph(0x0E4D), c.Nikhahit);
  }
}

// Without a glyph for the code the ligature keeps its value.
TEST_F(WebFonts, ALigatureCodeWithoutAGlyphKeepsItsValue) {
  TPDFFont& font = Load(kComposite, FixtureFont("TessivoArabicForms.ttf"),
                        "3 beginbfchar <0001> <0041> <0002> <0041> <0030> <00660069> endbfchar");
  ASSERT_TRUE(font.EncodingMap);
  EXPECT_NE(font.EncodingMap->Find(0x30)->CBase, 0xE030u);
}

// A Type 1 program whose built-in encoding puts A, B, C, O and space at their ASCII
// codes, and a ToUnicode map that gives "fi" for code 65: B reaches its glyph, and the
// ligature code adds no character (its text draws with the glyphs of f and i).
TEST_F(WebFonts, AType1ProgramMapsItsToUnicodeCharactersButNotLigatureTexts) {
  TPDFFont& font = Load(
      "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Seed /FirstChar 65 /LastChar 66 /Widths [700 650] "
      "/ToUnicode 8 0 R /FontDescriptor << /FontName /ABCDEF+Seed /FontFile 9 0 R >> >>",
      ReadFileText(DataDir() / "fuzz" / "type1" / "array-encoding.t1"),
      "1 begincodespacerange <00> <FF> endcodespacerange 2 beginbfchar <41> <00660069> <42> <0042> endbfchar");
  ASSERT_TRUE(font.FontProgram && font.FontProgram->Loaded());
  ASSERT_EQ(font.DecodeMode, dmToUnicode);
  const auto web = FirstRuleFont(Rules());
  ASSERT_TRUE(web && web->cmap);
  EXPECT_GT(web->cmap->CharToGlyph(0x42), 0);
  EXPECT_EQ(web->cmap->CharToGlyph(0x69), 0);
  EXPECT_EQ(web->cmap->CharToGlyph(0x41), 0);
  // The program made for the rules is freed with them.
  EXPECT_FALSE(font.FontProgram->OTFFont);
}

TEST_F(WebFonts, EmbedFontsOffWritesNoRule) {
  Load("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+G /FirstChar 65 /LastChar 65 /Widths [600] "
       "/Encoding /WinAnsiEncoding /FontDescriptor << /FontName /ABCDEF+G /FontFile2 9 0 R >> >>",
       FixtureFont("TessivoGlyph36.ttf"));
  Document.BuildStyles();
  EXPECT_NE(Document.GetStyles().find(u"@font-face"), std::u16string::npos);
  Document.EmbedFonts = false;
  Document.BuildStyles();
  EXPECT_EQ(Document.GetStyles().find(u"@font-face"), std::u16string::npos);
}

// A program that reads as no font writes nothing.
TEST_F(WebFonts, AProgramThatDoesNotLoadWritesNoRule) {
  Load("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+G /FirstChar 65 /LastChar 65 "
       "/FontDescriptor << /FontName /ABCDEF+G /FontFile2 9 0 R >> >>",
       "abcd");
  EXPECT_EQ(Rules(), u"");
}


int64_t FixedClock() { return 3'000'000'000; }

constexpr const char* kSharingProgram =
    "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+G /FirstChar 65 /LastChar 65 /Widths [600] "
    "/Encoding /WinAnsiEncoding /FontDescriptor << /FontName /ABCDEF+G /FontFile2 9 0 R >> >>";

// Written page by page, a program is let go once its fonts' rules are written, and a
// font that comes later to draw with it parses it again: each rule is the one the whole
// document's style sheet writes for that font.
TEST_F(WebFonts, AProgramLetGoAfterItsRulesIsReadAgainForTheNextFontOnIt) {
  TOTFFontHeaderTable::SetClock(FixedClock);
  struct TClock {
    ~TClock() { TOTFFontHeaderTable::SetClock(nullptr); }
  } clock;
  const std::string program = FixtureFont("TessivoGlyph36.ttf");
  const auto loadBoth = [&](TPDFDocument& Doc, TRegisteredObjects& Objects, TWebFontRules* Between) {
    Objects.Register(30, TRegisteredObjects::StreamText(program));
    TPDFObject* a = Objects.Register(31, TRegisteredObjects::Renumbered(kSharingProgram, {{9, 30}}));
    TPDFObject* b = Objects.Register(32, TRegisteredObjects::Renumbered(kSharingProgram, {{9, 30}}));
    TPDFFont& first = *LoadPDFFont(Doc, *PdfCast<TPDFDictionary>(a));
    if (Between) {
      BuildNewWebFonts(Doc, *Between);
      EXPECT_FALSE(first.FontProgram->Loaded());
      EXPECT_TRUE(first.FontProgram->Released());
    }
    TPDFFont& second = *LoadPDFFont(Doc, *PdfCast<TPDFDictionary>(b));
    EXPECT_EQ(first.FontProgram, second.FontProgram);
    EXPECT_TRUE(second.FontProgram->Loaded());
    EXPECT_EQ(second.FontProgram->FFonts.size(), 2u);
  };
  TWebFontRules spread;
  loadBoth(Document, Objects, &spread);
  BuildNewWebFonts(Document, spread);
  EXPECT_FALSE(Document.FFontPrograms.front()->Loaded());
  EXPECT_EQ(spread.size(), 2u);
  TWebFontRules again;
  BuildNewWebFonts(Document, again);
  EXPECT_TRUE(again.empty());

  // Each rule is the one a document with that font alone writes. (Written from one
  // program completed for both, the second font's name table took the first's
  // completion: its unique identifier read "ABCDEF+G" instead of "Vyk".)
  const auto alone = [&](uint32_t Number) {
    TPDFDocument doc;
    TRegisteredObjects objects{doc};
    objects.Register(30, TRegisteredObjects::StreamText(program));
    TPDFObject* font = objects.Register(Number, TRegisteredObjects::Renumbered(kSharingProgram, {{9, 30}}));
    LoadPDFFont(doc, *PdfCast<TPDFDictionary>(font));
    TFastString css;
    BuildWebFonts(doc, css);
    return css.AsString();
  };
  std::u16string rules;
  for (const std::string& rule : spread) rules += platform::Utf8ToString(rule);
  EXPECT_EQ(rules, alone(31) + alone(32));
  EXPECT_NE(rules.find(u"'ABCDEF+G31'"), std::u16string::npos);
  EXPECT_NE(rules.find(u"'ABCDEF+G32'"), std::u16string::npos);
}

}  // namespace
}  // namespace tests::pdf
