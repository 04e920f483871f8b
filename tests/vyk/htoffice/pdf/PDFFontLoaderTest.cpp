#include "vyk/htoffice/pdf/PDFFontLoader.h"

#include <gtest/gtest.h>

#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htfonts/BinaryCMap.h"
#include "vyk/htfonts/PdfEncoding.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFLine.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"

namespace tests::pdf {
namespace {

using namespace vyk;

// A document whose objects are parsed by hand: object 9 is a font program that reads
// as no font, so the fonts have a program attached but nothing to draw with.
class FontLoading : public ::testing::Test {
 protected:
  FontLoading() : Program("<< /Length 4 >> stream\nabcd\nendstream endobj", &Document) {
    Program.Object->FObjNum = 9;
    Document.RegisterObject(9, Program.Object.get());
  }

  TPDFFont& Load(std::string_view Text, uint32_t Number = 0) {
    Parsed.push_back(std::make_unique<TParsed>(Text, &Document));
    TPDFDictionary& dict = Parsed.back()->Dictionary();
    dict.FObjNum = Number;
    return *LoadPDFFont(Document, dict);
  }

  static std::u16string Decoded(TPDFFont& Font, std::vector<uint8_t> Bytes) {
    TPDFLine line;
    Font.DecodeText(Bytes, line);
    return line.Characters();
  }

  TPDFDocument Document;
  TParsed Program;
  std::vector<std::unique_ptr<TParsed>> Parsed;
};

// Two fonts on one ToUnicode stream with different code offsets: in text mode each
// decodes through the map, and the codes it leaves out move by the font's own offset
// (the stream's map took the offset of the font loaded last before).
TEST_F(FontLoading, FontsSharingAToUnicodeStreamKeepTheirOwnOffsets) {
  Document.TextMode = true;
  const std::string cmap = "2 beginbfchar <41> <0058> <42> <0058> endbfchar";
  TParsed stream("<< /Length " + std::to_string(cmap.size()) + " >> stream\n" + cmap + "\nendstream endobj",
                 &Document);
  stream.Object->FObjNum = 8;
  Document.RegisterObject(8, stream.Object.get());
  TPDFFont& small = Load(
      "<< /Type /Font /Subtype /TrueType /BaseFont /Small /FirstChar 32 /LastChar 126 /ToUnicode 8 0 R "
      "/FontDescriptor << /FontName /Small /FontFile2 9 0 R >> >>");
  TPDFFont& large = Load(
      "<< /Type /Font /Subtype /TrueType /BaseFont /Large /FirstChar 0 /LastChar 2000 /ToUnicode 8 0 R "
      "/FontDescriptor << /FontName /Large /FontFile2 9 0 R >> >>");
  ASSERT_TRUE(small.ToUnicodeMap && large.ToUnicodeMap);
  EXPECT_EQ(Decoded(small, {0x41, 0x43}), u"XD");
  EXPECT_EQ(Decoded(large, {0x41, 0x43}), (std::u16string{u'X', 0xE043}));
}

TEST_F(FontLoading, RawCodesOfAProgramMoveToPrintableOrPrivateCodes) {
  TPDFFont& small = Load(
      "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Foo /FirstChar 32 /LastChar 126 "
      "/FontDescriptor << /FontName /ABCDEF+Foo /FontFile2 9 0 R >> >>");
  ASSERT_TRUE(small.HasFontProgram());
  EXPECT_EQ(small.DecodeMode, dmRawCodes);
  EXPECT_EQ(Decoded(small, {32, 33}), u"!\"");

  TPDFFont& large = Load(
      "<< /Type /Font /Subtype /TrueType /BaseFont /Big /FirstChar 0 /LastChar 2000 "
      "/FontDescriptor << /FontName /Big /FontFile2 9 0 R >> >>");
  EXPECT_EQ(Decoded(large, {0, 5}), (std::u16string{0xE000, 0xE005}));

  // Without a program the codes stay as they are.
  TPDFFont& bare = Load(
      "<< /Type /Font /Subtype /TrueType /BaseFont /Foo /FirstChar 32 /LastChar 126 "
      "/FontDescriptor << /FontName /Foo >> >>");
  EXPECT_FALSE(bare.HasFontProgram());
  EXPECT_EQ(Decoded(bare, {32, 65}), u" A");
}

struct TFamilyCase {
  const char* BaseFont;
  bool Program;
  const char* Family;
  bool Bold;
  bool Italic;
};

class FontFamilies : public FontLoading, public ::testing::WithParamInterface<TFamilyCase> {};

TEST_P(FontFamilies, ComeFromTheName) {
  const TFamilyCase& c = GetParam();
  std::string text = std::string("<< /Type /Font /Subtype /TrueType /BaseFont /") + c.BaseFont;
  if (c.Program) text += " /FontDescriptor << /FontFile2 9 0 R >>";
  TPDFFont& font = Load(text + " >>", 12);
  EXPECT_EQ(platform::StringToUtf8(font.FamilyName), c.Family) << c.BaseFont;
  EXPECT_EQ(font.Style.Contains(hfsBold), c.Bold) << c.BaseFont;
  EXPECT_EQ(font.Style.Contains(hfsItalic), c.Italic) << c.BaseFont;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FontFamilies,
    ::testing::Values(TFamilyCase{"Helvetica-Bold", false, "Arial", true, false},
                      TFamilyCase{"ABCDEF+Calibri-Bold", true, "ABCDEF+Calibri12", false, false},
                      TFamilyCase{"Arial,BoldItalic", false, "Arial", true, true},
                      TFamilyCase{"Times-Roman", false, "Times New Roman", false, false},
                      TFamilyCase{"Courier", false, "Courier New", false, false},
                      TFamilyCase{"TrebuchetMS", false, "Trebuchet MS", false, false},
                      TFamilyCase{"Verdana-BoldMT", false, "Verdana", true, false},
                      TFamilyCase{"Foo,Bold", true, "Foo,Bold12", false, false}));

TEST_F(FontLoading, FontsOnOneProgramWithEqualMapsShareAFamily) {
  const char* text =
      "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Calibri /FirstChar 32 /LastChar 33 /Widths [500 600] "
      "/FontDescriptor 20 0 R >>";
  TParsed descriptor("<< /FontName /ABCDEF+Calibri /FontFile2 9 0 R >>", &Document);
  Document.RegisterObject(20, descriptor.Object.get());
  TPDFFont& first = Load(text, 30);
  TPDFFont& second = Load(text, 31);
  EXPECT_NE(&first, &second);
  EXPECT_EQ(first.FamilyName, u"ABCDEF+Calibri30");
  EXPECT_EQ(second.FamilyName, u"ABCDEF+Calibri30");
  // Loaded once per dictionary number.
  EXPECT_EQ(&Load(text, 30), &first);
}

TEST_F(FontLoading, AnUnknownEncodingNameKeepsTheFontWithAWarning) {
  TWarningLog log;
  TPDFFont& font = Load("<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Foo /DescendantFonts [<< >>] >>");
  EXPECT_NE(log.Text().find("Unknow PDF encoding Foo"), std::string::npos) << log.Text();
  EXPECT_EQ(font.EncodingMap, nullptr);
  EXPECT_EQ(font.BytesPerCode, 2);
}

TEST_F(FontLoading, DescriptorMetricsAddUpToAThousand) {
  TPDFFont& scaled = Load(
      "<< /Type /Font /Subtype /Type1 /BaseFont /A /FontDescriptor << /Ascent 1500 /Descent -500 "
      "/ItalicAngle 12 /FontWeight 700 /MissingWidth 250 >> >>");
  EXPECT_EQ(scaled.Ascent, 750);
  EXPECT_EQ(scaled.Descent, -250);
  EXPECT_EQ(scaled.EmSpan, 1000);
  EXPECT_EQ(scaled.MissingWidth, 250);
  EXPECT_TRUE(scaled.Style.Contains(hfsItalic));
  EXPECT_TRUE(scaled.Style.Contains(hfsBold));
  TPDFFont& kept =
      Load("<< /Type /Font /Subtype /Type1 /BaseFont /B /FontDescriptor << /Ascent 750 /Descent -250 >> >>");
  EXPECT_EQ(kept.Ascent, 750);
  EXPECT_EQ(kept.Descent, -250);
  EXPECT_EQ(kept.MissingWidth, 600);
}

TEST_F(FontLoading, EncodingsDecideTheText) {
  TPDFFont& win = Load("<< /Type /Font /Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding >>");
  EXPECT_EQ(win.EncodingKind, 2);
  EXPECT_EQ(Decoded(win, {'A', 0x80}), u"A\u20AC");
  EXPECT_EQ(win.SpaceCode, 32u);

  TPDFFont& diff = Load(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /BaseEncoding /WinAnsiEncoding "
      "/Differences [65 /B /f_i] >> >>");
  EXPECT_EQ(Decoded(diff, {'A', 'B', 'C'}), u"BfiC");

  TPDFFont& identity = Load(
      "<< /Type /Font /Subtype /Type0 /BaseFont /Y /Encoding /Identity-H /DescendantFonts [<< >>] >>");
  EXPECT_EQ(identity.EncodingKind, 1);
}

// A standard Type 1 font without an Encoding reads its codes by its built-in encoding:
// the standard one for the Latin faces, Symbol's for Symbol.
TEST_F(FontLoading, StandardFontsWithoutAnEncodingReadTheirBuiltInOne) {
  TPDFFont& times = Load("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
  EXPECT_EQ(Decoded(times, {'A', 0x27, 0x60, 0xD0, 0xB1, 0xAE}), u"A\u2019\u2018\u2014\u2013\uFB01");
  EXPECT_EQ(times.SpaceCode, 32u);
  TPDFFont& symbol = Load("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>");
  EXPECT_EQ(Decoded(symbol, {'a', 'b'}), u"\u03B1\u03B2");
  // Not where the font has a program of its own, or calls itself symbolic.
  TPDFFont& embedded = Load(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Embedded /FontDescriptor << /FontName /Embedded /FontFile 9 0 R >> >>");
  EXPECT_NE(embedded.EncodingMap, TPDFEncoding::StandardEncoding());
  TPDFFont& symbolic = Load(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Pi /FontDescriptor << /FontName /Pi /Flags 4 >> >>");
  EXPECT_EQ(symbolic.EncodingMap, nullptr);
  EXPECT_EQ(Decoded(symbolic, {0xD0}), u"\u00D0");
  TPDFFont& dingbats = Load("<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
  EXPECT_NE(dingbats.EncodingMap, TPDFEncoding::StandardEncoding());
  // A TrueType font has no built-in encoding to go by: its codes stay.
  TPDFFont& arial = Load("<< /Type /Font /Subtype /TrueType /BaseFont /Arial >>");
  EXPECT_EQ(Decoded(arial, {0xD0}), u"\u00D0");
}

// A composite font measures the CIDs its W leaves out by DW (1000 when missing), not by
// the descriptor's MissingWidth, and a W entry of 0 (a combining mark) stays 0. Measured
// short, every glyph of a line placed glyph by glyph ended before the next one started.
TEST_F(FontLoading, CompositeWidthsOutsideWTakeDW) {
  struct Case {
    const char* Descendant;
    float Width;  // of CIDs 0x40BE, 5 and 6 at 10 units
  };
  const Case cases[] = {
      {"/W [5 [500 0]]", 10 + 5 + 0},
      {"/DW 800 /W [5 [500 0]]", 8 + 5 + 0},
      {"/DW 800", 8 + 8 + 8},
      {"/W [5 6 0]", 10 + 0 + 0},
  };
  for (const Case& c : cases) {
    TPDFFont& font = Load(std::string("<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H "
                                      "/DescendantFonts [<< /Subtype /CIDFontType2 /FontDescriptor "
                                      "<< /Type /FontDescriptor /FontName /X /FontFile2 9 0 R >> ") +
                          c.Descendant + " >>] >>");
    TPDFLine line;
    font.DecodeText(std::vector<uint8_t>{0x40, 0xBE, 0x00, 0x05, 0x00, 0x06}, line);
    ASSERT_EQ(line.CodeCount, 3) << c.Descendant;
    EXPECT_FLOAT_EQ(font.TextWidth(line, 10), c.Width) << c.Descendant;
  }
  // A simple font still measures a width of 0 by its descriptor's MissingWidth.
  TPDFFont& simple = Load("<< /Type /Font /Subtype /TrueType /BaseFont /X /FirstChar 65 /Widths [0] "
                          "/FontDescriptor << /Type /FontDescriptor /FontName /X /MissingWidth 300 >> >>");
  TPDFLine line;
  simple.DecodeText(std::vector<uint8_t>{'A', 'B'}, line);
  EXPECT_FLOAT_EQ(simple.TextWidth(line, 10), 3 + 3);
}

// A composite font with a predefined CMap and no ToUnicode map, drawn without its
// program: its codes' CIDs read through the Unicode values of the descendant's
// collection, where they wrote the CIDs themselves as characters.
TEST_F(FontLoading, PredefinedCMapsReadThroughTheCollectionsUnicode) {
  const std::string japan1 = "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >>";
  TPDFFont& rksj = Load("<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiMin-W3 /Encoding /90ms-RKSJ-H "
                        "/DescendantFonts [<< /Subtype /CIDFontType2 " + japan1 + " >>] >>");
  EXPECT_EQ(rksj.DecodeMode, dmEncodingMap);
  EXPECT_EQ(Decoded(rksj, {0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA, 0x83, 0x65}), u"日本語テ");
  EXPECT_EQ(rksj.BytesPerCode, 2);
  // Widths are by CID: the kanji's CID has 250, ASCII's CIDs the default.
  const uint32_t cid = LoadCMapResource(u"90ms-RKSJ-H")->Decode(0x93FA);
  TPDFFont& measured = Load("<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiMin-W3 /Encoding /90ms-RKSJ-H "
                            "/DescendantFonts [<< /Subtype /CIDFontType2 /DW 1000 /W [" + std::to_string(cid) +
                            " [250]] " + japan1 + " >>] >>");
  TPDFLine line;
  measured.DecodeText(std::vector<uint8_t>{0x93, 0xFA, 'A'}, line);
  EXPECT_FLOAT_EQ(measured.TextWidth(line, 10), 2.5f + 10.0f);
  // ASCII is one byte in Shift-JIS, between two-byte codes too.
  EXPECT_EQ(Decoded(rksj, {'J', 'I', 'S', 0x93, 0xFA, '1', 0x82, 0xA0}), u"JIS\u65E51\u3042");

  // Identity codes are the CIDs themselves: CID 843 is HIRAGANA LETTER A.
  TPDFFont& identity = Load("<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiMin-W3 /Encoding /Identity-H "
                            "/DescendantFonts [<< /Subtype /CIDFontType0 " + japan1 + " >>] >>");
  EXPECT_EQ(Decoded(identity, {0x03, 0x4B}), u"あ");

  // Without a collection, or with one the program carries no map for, the CIDs stay.
  TPDFFont& bare = Load("<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiMin-W3 /Encoding /90ms-RKSJ-H "
                        "/DescendantFonts [<< /Subtype /CIDFontType2 >>] >>");
  EXPECT_EQ(Decoded(bare, {0x93, 0xFA}), std::u16string(1, char16_t(LoadCMapResource(u"90ms-RKSJ-H")->Decode(0x93FA))));
  TPDFFont& other = Load("<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /90ms-RKSJ-H /DescendantFonts "
                         "[<< /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) >> >>] >>");
  EXPECT_EQ(Decoded(other, {0x93, 0xFA}), Decoded(bare, {0x93, 0xFA}));

  // A ToUnicode map still decides.
  const std::string cmap = "1 beginbfchar <93FA> <0058> endbfchar";
  TParsed stream("<< /Length " + std::to_string(cmap.size()) + " >> stream\n" + cmap + "\nendstream endobj",
                 &Document);
  stream.Object->FObjNum = 7;
  Document.RegisterObject(7, stream.Object.get());
  TPDFFont& mapped = Load("<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiMin-W3 /Encoding /90ms-RKSJ-H "
                          "/ToUnicode 7 0 R /DescendantFonts [<< /Subtype /CIDFontType2 " + japan1 + " >>] >>");
  EXPECT_EQ(mapped.EncodingMap, LoadCMapResource(u"90ms-RKSJ-H"));
}

}  // namespace
}  // namespace tests::pdf
