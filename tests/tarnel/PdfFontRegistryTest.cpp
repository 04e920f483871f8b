// Standard fonts with their built-in widths, the document's font registry, the PDF
// names of TrueType faces, the fallback lists by script and the East Asian census.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <string>

#include "tarnel/PdfDocument.h"
#include "tarnel/PdfFont.h"
#include "tarnel/PdfFontTrueType.h"
#include "tarnel/ScriptFontLadder.h"
#include "tarnel/StandardFontMetrics.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

struct TWidthCase {
  int32_t Family, Style;
  const char* Name;
  char Code;
  uint16_t Width;
};

class StandardFontWidth : public ::testing::TestWithParam<TWidthCase> {};

TEST_P(StandardFontWidth, OfCode) {
  const TWidthCase& c = GetParam();
  TPdfDocument doc;
  TPdfFontType1 font(doc.Xref(), StandardFontName(c.Family, c.Style), StandardFontMetrics(c.Family, c.Style));
  EXPECT_EQ(font.Name(), c.Name);
  const char text[2] = {c.Code, 0};
  EXPECT_EQ(font.GetAnsiCharWidth(std::string_view(text, 1), 1), c.Width);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StandardFontWidth,
    ::testing::Values(TWidthCase{1, 0, "Helvetica", 'A', 667}, TWidthCase{1, 0, "Helvetica", ' ', 278},
                      TWidthCase{0, 0, "Times-Roman", ' ', 250}, TWidthCase{0, 0, "Times-Roman", '\'', 180},
                      TWidthCase{1, 0, "Helvetica", '\'', 191}, TWidthCase{0, 0, "Times-Roman", '\x80', 500},
                      TWidthCase{1, 0, "Helvetica", '\x80', 556}, TWidthCase{1, 0, "Helvetica", '\xA0', 0},
                      TWidthCase{1, 0, "Helvetica", '\x7F', 0}, TWidthCase{1, 1, "Helvetica-Bold", 'A', 722},
                      TWidthCase{1, 2, "Helvetica-Oblique", 'A', 667}, TWidthCase{0, 3, "Times-BoldItalic", 'A', 667},
                      TWidthCase{2, 1, "Courier-Bold", 'W', 600},
                      // Below 32: the default width, 0 with metrics and 600 for Courier.
                      TWidthCase{1, 0, "Helvetica", '\x1F', 0}, TWidthCase{2, 0, "Courier", '\x01', 600}));

TEST(StandardFont, WrittenWithoutWidths) {
  TPdfDocument doc;
  auto* font = doc.RegisterFont(
      std::make_unique<TPdfFontType1>(doc.Xref(), StandardFontName(0, 1), StandardFontMetrics(0, 1)));
  EXPECT_EQ(font->Ascent(), 891);
  EXPECT_EQ(font->Descent(), -216);
  EXPECT_EQ(ValueText(*font->Data(), &doc),
            "<</Type/Font/Subtype/Type1/Encoding/WinAnsiEncoding/FirstChar 32/LastChar 255/BaseFont/Times-Bold"
            "/Name/F0>>");
  TPdfFont::AddUsedWinAnsiChar(nullptr, 65);
  TPdfFont::AddUsedWinAnsiChar(font, 65);
  EXPECT_TRUE(font->WinAnsiUsed().test(65));
  // Courier: width 600 everywhere, the ascent and descent of the face.
  TPdfFontType1 courier(doc.Xref(), "Courier", nullptr);
  EXPECT_EQ(courier.Ascent(), 833);
  EXPECT_EQ(courier.Descent(), -300);
}

// Text asks a font whether it is a TrueType font instead of casting it: every class of
// font answers as the cast would, the Unicode face of a family among them.
TEST(FontRegistry, FontsAnswerAsTheCastToTrueTypeWould) {
  TPdfDocument doc;
  doc.RegisterFont(std::make_unique<TPdfFontType1>(doc.Xref(), "Helvetica", StandardFontMetrics(1, 0)));
  doc.RegisterFont(std::make_unique<TPdfFontWinAnsi>(doc.Xref(), "Plain"));
  doc.RegisterFont(std::make_unique<TPdfFont>(doc.Xref(), "Bare"));
  TPdfFontTrueType* arial = TPdfFontTrueType::Create(&doc, doc.GetTrueTypeFontIndex("Arial"), 0, {});
  ASSERT_NE(arial, nullptr);
  ASSERT_NE(arial->CreateUnicodeFont(), nullptr);
  ASSERT_EQ(doc.FontList().size(), 5u);
  int trueType = 0;
  for (const auto& font : doc.FontList()) {
    EXPECT_EQ(font->AsTrueType(), dynamic_cast<TPdfFontTrueType*>(font.get())) << font->Name();
    trueType += font->AsTrueType() != nullptr;
  }
  EXPECT_EQ(trueType, 2);
}

TEST(FontRegistry, ShortNamesAndLookUps) {
  TPdfDocument doc;
  auto* f0 = doc.RegisterFont(std::make_unique<TPdfFontType1>(doc.Xref(), "Helvetica", StandardFontMetrics(1, 0)));
  auto* f1 = doc.RegisterFont(std::make_unique<TPdfFontType1>(doc.Xref(), "Courier", nullptr));
  EXPECT_EQ(f0->ShortCut(), "F0");
  EXPECT_EQ(f1->ShortCut(), "F1");
  EXPECT_EQ(doc.GetRegisteredNotTrueTypeFont("Courier"), f1);
  EXPECT_EQ(doc.GetRegisteredNotTrueTypeFont("Times-Roman"), nullptr);
  // The installed families, sorted without regard to case, looked up the same way.
  const auto& families = doc.TrueTypeFonts();
  ASSERT_FALSE(families.empty());
  const int32_t arial = doc.GetTrueTypeFontIndex("arial");
  ASSERT_GE(arial, 0);
  EXPECT_EQ(families[static_cast<size_t>(arial)], "Arial");
  EXPECT_EQ(doc.GetTrueTypeFontIndex("arial"), arial);
  EXPECT_EQ(doc.GetTrueTypeFontIndex("No Such Family"), -1);
  EXPECT_FALSE(doc.AddTrueTypeFont("ARIAL"));
  EXPECT_TRUE(doc.AddTrueTypeFont("A Family Of Mine"));
  EXPECT_GE(doc.GetTrueTypeFontIndex("a family of mine"), 0);
  EXPECT_EQ(doc.TrueTypeFonts()[static_cast<size_t>(doc.GetTrueTypeFontIndex("Arial"))], "Arial");
}

// A format 0 name table with one record.
std::vector<uint8_t> NameTable(uint16_t Platform, uint16_t Encoding, uint16_t Language, uint16_t NameID,
                               std::u16string_view Text) {
  std::vector<uint8_t> t;
  auto put16 = [&](uint16_t v) {
    t.push_back(static_cast<uint8_t>(v >> 8));
    t.push_back(static_cast<uint8_t>(v));
  };
  put16(0), put16(1), put16(18);
  put16(Platform), put16(Encoding), put16(Language), put16(NameID), put16(static_cast<uint16_t>(Text.size() * 2)),
      put16(0);
  for (char16_t c : Text) put16(c);
  return t;
}

TEST(FontRegistry, PdfNamesOfFaces) {
  TPdfDocument doc;
  EXPECT_EQ(TPdfDocument::PdfFontName("Times New Roman", true, true), "TimesNewRoman,BoldItalic");
  EXPECT_EQ(TPdfDocument::PdfFontName("Arial", false, true), "Arial,Italic");
  EXPECT_TRUE(doc.AddTrueTypeFont("微软雅黑"));
  const int32_t index = doc.GetTrueTypeFontIndex("微软雅黑");
  // No PostScript name: eight hexadecimal digits of the name's CRC.
  const std::string crcName = doc.TrueTypeFontPdfName(index, true, false, {});
  ASSERT_EQ(crcName.size(), 8u + 5u);
  EXPECT_EQ(crcName.substr(8), ",Bold");
  EXPECT_EQ(crcName.find_first_not_of("0123456789ABCDEF"), 8u);
  EXPECT_EQ(doc.TrueTypeFontPdfName(index, true, false, NameTable(3, 1, 2052, 6, u"MicrosoftYaHei")), crcName);
  EXPECT_EQ(doc.TrueTypeFontPdfName(index, false, false, NameTable(3, 1, 1033, 6, u"MicrosoftYaHei")),
            "MicrosoftYaHei");
  // An ASCII family keeps its own name whatever the table says.
  EXPECT_EQ(doc.TrueTypeFontPdfName(doc.GetTrueTypeFontIndex("Arial"), false, false,
                                    NameTable(3, 1, 1033, 6, u"ArialMT")),
            "Arial");
}

// Text below the first counted range skips the census's classing: the counts end as
// counting every text would leave them.
TEST(FontRegistry, CensusCountsAsCountingEachTextWould) {
  const std::vector<std::u16string> texts = {
      u"Latin text only",         u"below the jamo \u10FF", u"\u1100 jamo first",
      u"mixed \u4E2D\u6587 text", u"kana at the end \u3072", std::u16string(u"zero\0\uAC00", 6),
      u"\U00020000 astral Han",   u"more Latin",            u"\uD55C\uAD6D\uC5B4",
  };
  TPdfDocument doc;
  TZvCJKCensus expected;
  for (const std::u16string& text : texts) {
    doc.CJKCensusFeed(text);
    expected.Count(text);
  }
  EXPECT_EQ(doc.CJKCensus().Kana, expected.Kana);
  EXPECT_EQ(doc.CJKCensus().Hangul, expected.Hangul);
  EXPECT_EQ(doc.CJKCensus().Han, expected.Han);
  EXPECT_GT(expected.Kana + expected.Hangul + expected.Han, 5);
}

TEST(FontRegistry, FallBackListsFollowTheLadderAndTheCensus) {
  TPdfDocument doc;
  auto names = [&](const std::vector<int32_t>& list) {
    std::string out;
    for (int32_t i : list) out += (out.empty() ? "" : ", ") + doc.TrueTypeFonts()[static_cast<size_t>(i)];
    return out;
  };
  // Han without a hint starts with the Chinese families; Korean text moves Malgun Gothic up.
  EXPECT_EQ(names(doc.ScriptFallBackIndices(0x4E2D)).substr(0, 22), "Microsoft YaHei, SimSu");
  doc.CJKCensusFeed(u"한국어 문장입니다");
  EXPECT_EQ(doc.CJKHint(), zvHintKorean);
  EXPECT_EQ(names(doc.ScriptFallBackIndices(0x4E2D)).substr(0, 13), "Malgun Gothic");
  // The same text again is not counted twice.
  const int32_t hangul = doc.CJKCensus().Hangul;
  doc.CJKCensusFeed(u"한국어 문장입니다");
  EXPECT_EQ(doc.CJKCensus().Hangul, hangul);
  // Other text between ends the repeat, Latin text too.
  doc.CJKCensusFeed(u"Latin between");
  doc.CJKCensusFeed(u"한국어 문장입니다");
  EXPECT_EQ(doc.CJKCensus().Hangul, 2 * hangul);
  doc.CJKCensusFeed(u"한국어 문장입니다");
  EXPECT_EQ(doc.CJKCensus().Hangul, 2 * hangul);
  // A hint set from outside holds.
  doc.SetCJKHint(zvHintJapanese);
  EXPECT_FALSE(doc.CJKCensusActive());
  doc.CJKCensusFeed(u"한국어 문장입니다 다시");
  EXPECT_EQ(doc.CJKHint(), zvHintJapanese);
  EXPECT_EQ(names(doc.ScriptFallBackIndices(0x4E2D)).substr(0, 9), "MS Gothic");
  // Private use: only the general fallbacks.
  std::vector<int32_t> general = doc.ScriptFallBackIndices(0xE000);
  EXPECT_EQ(doc.ScriptFallBackIndices(0x20AC).size() >= general.size(), true);
  // The currency list ends with the general list's last family.
  const auto& currency = doc.ScriptFallBackIndices(0x20AC);
  ASSERT_FALSE(currency.empty());
  EXPECT_EQ(currency.back(), doc.ScriptFallBackIndices(0x41).empty() ? currency.back() : general.back());
  // A forced fallback family comes first everywhere.
  doc.SetFontFallBackName("DejaVu Sans");
  EXPECT_EQ(doc.FontFallBackName(), "DejaVu Sans");
  EXPECT_EQ(names(doc.ScriptFallBackIndices(0x627)).substr(0, 11), "DejaVu Sans");
  EXPECT_TRUE(doc.HasFontFallBack());
  EXPECT_TRUE(doc.IsMathAlnumFallBack(0x1D400));
  EXPECT_EQ(names(doc.MathAlnumFallBackIndices()), "Segoe UI Symbol, Cambria Math");
  EXPECT_FALSE(doc.AstralFallBackAvailable(0x1F600, true));
  doc.SetEmojiFallBackName("Segoe UI Emoji");
  EXPECT_TRUE(doc.AstralFallBackAvailable(0x1F600, true));
  EXPECT_EQ(names(doc.MathAlnumFallBackIndices()), "Segoe UI Symbol, Cambria Math, Segoe UI Emoji");
}

// An enhanced metafile of a header record and one wide text-output record.
std::vector<uint8_t> TextMetafile(std::u16string_view Text, uint32_t Options) {
  std::vector<uint8_t> emf;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) emf.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put32(1), put32(16), put32(0), put32(0);  // a short stand-in header
  const uint32_t size = 76 + ((static_cast<uint32_t>(Text.size()) * 2 + 3) & ~3u);
  put32(84), put32(size);
  for (int i = 0; i < 7; ++i) put32(0);  // bounds, mode, scales
  put32(0), put32(0);                    // reference point
  put32(static_cast<uint32_t>(Text.size())), put32(76), put32(Options);
  for (int i = 0; i < 5; ++i) put32(0);  // rectangle, offDx
  for (char16_t c : Text) emf.push_back(static_cast<uint8_t>(c)), emf.push_back(static_cast<uint8_t>(c >> 8));
  while (emf.size() % 4) emf.push_back(0);
  return emf;
}

TEST(FontRegistry, CensusFromMetafileText) {
  TPdfDocument doc;
  doc.CJKCensusFromMetafile(TextMetafile(u"これは日本語です", 0x10));
  EXPECT_EQ(doc.CJKHint(), zvHintNone);
  doc.CJKCensusFromMetafile(TextMetafile(u"これは日本語です", 0));
  EXPECT_EQ(doc.CJKHint(), zvHintJapanese);
  // A record whose size does not cover its text is left alone.
  std::vector<uint8_t> broken = TextMetafile(u"한국어", 0);
  broken[16 + 44] = 200;
  TPdfDocument other;
  other.CJKCensusFromMetafile(broken);
  EXPECT_EQ(other.CJKCensus().Hangul, 0);
}

}  // namespace
}  // namespace tarnel::tests
