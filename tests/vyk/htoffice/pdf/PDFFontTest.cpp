/*
 * Builds PDF fonts straight from small parsed dictionaries, without the loader, and checks their
 * widths, names, decoding and glyph numbering. The constructor alone settles the names and refuses
 * entries of the wrong kind. Widths and the ToUnicode map come from separate calls, which a test
 * makes before it measures or decodes. DecodeText then fills a line with characters and codes, and
 * TextWidth measures that line by the font's widths.
 */
#include "vyk/htoffice/pdf/PDFFont.h"

#include <gtest/gtest.h>

#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFFontStream.h"
#include "vyk/htoffice/pdf/PDFLine.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"

namespace tests::pdf {
namespace {

using namespace vyk;

TEST(PDFFont, SimpleWidthsStartAtFirstChar) {
  TParsed parsed("<< /Type /Font /Subtype /TrueType /FirstChar 32 /LastChar 35 /Widths [250 333 0] >>");
  TPDFFont font(nullptr, &parsed.Dictionary(), fkOtherSimple);
  // Set by hand because no descriptor supplies it. Code 35 lies past the three entries of Widths
  // and code 31 before FirstChar, so both fall back to this 600.
  font.MissingWidth = 600;
  font.LoadWidths();
  EXPECT_EQ(font.GetWidths(32), 250);
  EXPECT_EQ(font.GetWidths(33), 333);
  EXPECT_EQ(font.GetWidths(35), 600);
  EXPECT_EQ(font.GetWidths(31), 600);
  EXPECT_EQ(font.GetGlyphCount(), 3);

  // A width of 0 measures as the missing width.
  TPDFLine line;
  const uint8_t text[] = {32, 33, 34, 35};
  font.DecodeText(text, line);
  // Code 34 has the entry 0 and code 35 has none, so each counts 600: 1783 thousandths at size 10
  // give 17.83.
  EXPECT_FLOAT_EQ(font.TextWidth(line, 10), (250 + 333 + 600 + 600) * 10 / 1000.0f);
}

// The dictionary has neither FirstChar nor Widths, so both values checked here come from the
// built-in data for Helvetica.
TEST(PDFFont, StandardFontsWithoutWidthsTakeTheirFaces) {
  TParsed parsed("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  TPDFFont font(nullptr, &parsed.Dictionary(), fkType1);
  font.LoadWidths();
  EXPECT_EQ(font.FirstChar, 30);
  EXPECT_EQ(font.GetWidths('A'), 667);
}

TEST(PDFFont, NamesLoseControlCharacters) {
  TParsed parsed("<< /Type /Font /Subtype /Type1 /BaseFont /Bad#09Name >>");
  TPDFFont font(nullptr, &parsed.Dictionary(), fkType1);
  // The escape #09 in a PDF name stands for a tab. FontName shows it as an underscore, while
  // BaseFont keeps the character as read.
  EXPECT_EQ(font.FontName, u"Bad_Name");
  EXPECT_EQ(font.BaseFont, u"Bad\tName");
  TParsed named("<< /Type /Font /Subtype /Type3 /Name /F1 >>");
  EXPECT_EQ(TPDFFont(nullptr, &named.Dictionary(), fkType3).FontName, u"F1");
}

// Both throws come from the constructors, before any load call. In the second dictionary
// DescendantFonts is itself a dictionary where an array is needed.
TEST(PDFFont, ADescriptorMustBeADictionary) {
  TParsed parsed("<< /Type /Font /Subtype /Type1 /FontDescriptor 5 >>");
  EXPECT_THROW(TPDFFont(nullptr, &parsed.Dictionary(), fkType1), EInvalidCast);
  TParsed array("<< /Type /Font /Subtype /Type0 /DescendantFonts << >> >>");
  EXPECT_THROW(TPDFType0Font(nullptr, &array.Dictionary(), fkType0), EInvalidCast);
}

TEST(PDFType0Font, ReadsWInBothForms) {
  TParsed parsed(
      "<< /Type /Font /Subtype /Type0 /DescendantFonts [<< /Subtype /CIDFontType2 /DW 1000 "
      "/W [5 [500 600] 10 12 700 70000 [9] 13] >>] >>");
  TPDFType0Font font(nullptr, &parsed.Dictionary(), fkType0);
  font.LoadWidths();
  EXPECT_EQ(font.FirstCID, 5);
  // CIDs 5 and 6 come from the list form and 10 to 12 from the range form. 7 to 9 are in neither
  // and take DW, as does 13, whose entry ends the array with no width after it.
  const int32_t expected[] = {500, 600, 1000, 1000, 1000, 700, 700, 700, 1000};
  for (int cid = 5; cid <= 13; ++cid) EXPECT_EQ(font.GetWidths(cid), expected[cid - 5]) << cid;
  // A CID beyond 16 bits is refused: the array stays small.
  EXPECT_EQ(font.Widths.size(), 5u + 64u);
  EXPECT_EQ(font.BytesPerCode, 2);
}

TEST(PDFType0Font, RawTwoByteCodesMoveToPrivateUse) {
  TParsed parsed("<< /Type /Font /Subtype /Type0 /DescendantFonts [<< /Subtype /CIDFontType2 >>] >>");
  TPDFType0Font font(nullptr, &parsed.Dictionary(), fkType0);
  TPDFLine line;
  line.Adjust[0] = -250;
  // The first two bytes form 0x0141, which moves up by 0xE000 to 0xE141. The odd third byte makes
  // no code, so Count stays 1.
  const uint8_t text[] = {0x01, 0x41, 0x02};
  font.DecodeText(text, line);
  ASSERT_EQ(line.Count, 1);
  EXPECT_EQ(line.Text[0], 0xE141);
  EXPECT_EQ(line.Codes[0], 0xE141);
  EXPECT_EQ(line.Adjust[0], -250);
  EXPECT_EQ(line.Adjust[1], 0);
}

TEST(PDFFont, ToUnicodeDecidesTheDecoding) {
  TTestPDFDocument document;
  document.AddParsed(
      "7 0 obj << /Length 58 >> stream\n1 beginbfchar <01> <0041> <02> <0042> <03> <00660069> endbfchar\n"
      "endstream endobj");
  TParsed parsed("<< /Type /Font /Subtype /Type1 /LastChar 3 /ToUnicode 7 0 R >>", &document);
  TPDFFont font(&document, &parsed.Dictionary(), fkType1);
  font.LoadToUnicode();
  ASSERT_NE(font.ToUnicode(), nullptr);
  EXPECT_EQ(font.DecodeMode, dmToUnicode);
  EXPECT_TRUE(font.ToUnicodeShared);
  TPDFLine line;
  // Code 3 maps to two characters, so three codes give four characters: CodeCount counts codes,
  // not text.
  const uint8_t text[] = {1, 3, 2};
  font.DecodeText(text, line);
  EXPECT_EQ(line.Characters(), u"AfiB");
  EXPECT_EQ(line.CodeCount, 3);
  EXPECT_EQ(font.GIDtoUnicode(2), u'B');
  EXPECT_EQ(font.UnicodetoGID(u'B'), 2u);
  // A character the map lacks gives 0, so a caller cannot tell it from a real code 0.
  EXPECT_EQ(font.UnicodetoGID(u'Z'), 0u);

  // A Type 1 font with a descriptor and no map moves its codes to private use.
  TParsed bare("<< /Type /Font /Subtype /Type1 /FontDescriptor << /FontName /X >> >>");
  TPDFFont other(nullptr, &bare.Dictionary(), fkType1);
  other.LoadToUnicode();
  EXPECT_EQ(other.CodeOffset, 0xE000);
  EXPECT_EQ(other.DecodeMode, dmRawCodes);
}

TEST(PDFFont, CIDSetNumbersTheGlyphs) {
  TPDFFont font(nullptr, nullptr, fkCIDFontType2);
  font.FirstCID = 3;
  // With no CIDSet the glyphs run on from FirstCID, 3 + 4 = 7, and HasCID accepts the CID asked
  // for.
  EXPECT_EQ(font.GIDtoCID(4), 7);
  EXPECT_TRUE(font.HasCID(9));
  SetBitInBytes(font.CIDSet, 2);
  SetBitInBytes(font.CIDSet, 9);
  // Bits count from the high end of each byte: CID 2 is 0x80 >> 2 = 0x20 in byte 0, CID 9 is 0x80
  // >> 1 = 0x40 in byte 1.
  EXPECT_EQ(font.CIDSet, (THtBytes{0x20, 0x40}));
  EXPECT_EQ(font.GIDtoCID(0), 0);
  EXPECT_EQ(font.GIDtoCID(1), 2);
  EXPECT_EQ(font.GIDtoCID(2), 9);
  // Glyph 0 stays CID 0 though its bit is clear, and glyphs 1 and 2 take the set bits in order.
  // Glyph 3 has no bit left and gets 16, the number of bits in the two bytes.
  EXPECT_EQ(font.GIDtoCID(3), 16);
  EXPECT_TRUE(font.HasCID(2));
  EXPECT_FALSE(font.HasCID(3));
  // A clear bit inside the set means absent, but a CID past its end still counts as present.
  EXPECT_TRUE(font.HasCID(400));
}

TEST(PDFFontStream, AnUnreadableProgramLeavesNoFont) {
  TParsed parsed("<< /Length 4 >> stream\nabcd\nendstream endobj");
  TPDFFontStream sfnt(&parsed.Stream(), fpSfnt);
  // Bytes that are no font show up as Loaded() being false, not as an exception, so a caller has
  // to ask before using the program.
  EXPECT_FALSE(sfnt.Loaded());
  // The stream's bytes are read again for the next program.
  TPDFFontStream type1(&parsed.Stream(), fpType1);
  EXPECT_EQ(type1.Stream, &parsed.Stream());
  EXPECT_EQ(Text(parsed.Stream().GetDecodedBytes()), "abcd");
}

}  // namespace
}  // namespace tests::pdf
