// Text on PDF pages: the logical text of shaped glyphs, the text-state operators, fonts
// chosen by name, synthetic bold, routing to fallback fonts, shaped runs with ActualText
// spans, and whole files read back with pdftotext and compared with hb-shape. The fonts
// are the setup script's Liberation, DejaVu, Noto and Droid packages, pinned by file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "fuzz/GlyphTextFuzzEntry.h"
#include "platform/process/Process.h"
#include "platform/rtl/String.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontMatch.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfFont.h"
#include "tarnel/PdfFontTrueType.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfWrite.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

struct TPinnedFont {
  const char* Family;
  const char* File;
};
constexpr TPinnedFont kArial{"Arial", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"};
constexpr TPinnedFont kDejaVu{"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
constexpr TPinnedFont kArabic{"Noto Sans Arabic", "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"};
constexpr TPinnedFont kNaskh{"Noto Naskh Arabic", "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf"};
constexpr TPinnedFont kHebrew{"Noto Sans Hebrew", "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf"};
constexpr TPinnedFont kDevanagari{"Noto Sans Devanagari",
                                  "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"};
constexpr TPinnedFont kThai{"Noto Sans Thai", "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf"};
constexpr TPinnedFont kChinese{"Droid Sans Fallback", "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"};

std::string ContentText(TPdfDocument& Doc) { return Doc.Canvas()->Contents()->Writer().ToPDFString(); }

// The regular face of the family, checked to be the pinned file.
TPdfFontTrueType* PinnedFont(TPdfDocument& Doc, const TPinnedFont& Pin, uint8_t Style = 0) {
  auto* font = dynamic_cast<TPdfFontTrueType*>(Doc.Canvas()->SetFont(Pin.Family, 12, Style));
  EXPECT_NE(font, nullptr) << Pin.Family;
  if (font) { EXPECT_EQ(font->Face().File(), Pin.File) << Pin.Family; }
  return font;
}

std::vector<uint16_t> Shaped(TPdfFontTrueType& Font, std::u16string_view Text, bool RTL) {
  platform::text::TGlyphPlacement placement;
  Font.Face().ShapeRun(Text, 0, static_cast<int32_t>(Text.size()), RTL, {}, placement);
  return {placement.Glyphs.begin(), placement.Glyphs.end()};
}

std::unique_ptr<TPdfDocument> NewDoc(bool Shaping = true) {
  auto doc = std::make_unique<TPdfDocument>(false, 1252);
  doc->SetUseUniscribe(Shaping);
  doc->SetGlyphLogicalToUnicode(Shaping);
  doc->AddPage();
  return doc;
}

// ---- Glyph logical text ----------------------------------------------------------------

struct TGlyphTextCase {
  const char* Name;
  const TPinnedFont* Font;
  std::u16string Text;
  bool RTL;
  std::u16string Expected;
};

void PrintTo(const TGlyphTextCase& C, std::ostream* Out) { *Out << C.Name; }

class GlyphLogicalText : public ::testing::TestWithParam<TGlyphTextCase> {};

TEST_P(GlyphLogicalText, OfTheShapedGlyph) {
  auto doc = NewDoc();
  TPdfFontTrueType* font = PinnedFont(*doc, *GetParam().Font);
  ASSERT_NE(font, nullptr);
  const std::vector<uint16_t> glyphs = Shaped(*font, GetParam().Text, GetParam().RTL);
  ASSERT_EQ(glyphs.size(), 1u) << "one ligature glyph";
  font->RecordGlyphsLogicalText(glyphs);
  EXPECT_EQ(platform::StringToUtf8(font->GlyphLogicalText(glyphs[0])), platform::StringToUtf8(GetParam().Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GlyphLogicalText,
    ::testing::Values(
        // The font maps its ligature from U+FB01 too: compatibility decomposition.
        TGlyphTextCase{"FiLigature", &kDejaVu, u"fi", false, u"fi"},
        TGlyphTextCase{"FiPresentationForm", &kDejaVu, u"\uFB01", false, u"fi"},
        // Right-to-left ligature text is kept reversed, as its glyph is shown.
        TGlyphTextCase{"LamAlef", &kArabic, u"\u0644\u0627", true, u"\u0627\u0644"},
        // A conjunct no character reaches: through the substitution graph.
        TGlyphTextCase{"DevanagariConjunct", &kDevanagari, u"\u0915\u094D\u0937", false, u"\u0915\u094D\u0937"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(GlyphLogicalText, PersianAndUrduLettersAreEvidence) {
  auto doc = NewDoc();
  TPdfFontTrueType* font = PinnedFont(*doc, kArabic);
  ASSERT_NE(font, nullptr);
  // Arabic yeh and the Arabic form of heh are no evidence.
  const uint16_t arabic[] = {font->GetGlyphOfChar(0x064A), font->GetGlyphOfChar(0xFEEB)};
  font->RecordGlyphsLogicalText(arabic);
  EXPECT_FALSE(doc->GlyphPersianEvidence());
  EXPECT_FALSE(doc->GlyphUrduEvidence());
  const uint16_t peh[] = {font->GetGlyphOfChar(0x067E)};
  font->RecordGlyphsLogicalText(peh);
  EXPECT_TRUE(doc->GlyphPersianEvidence());
  EXPECT_FALSE(doc->GlyphUrduEvidence());
  const uint16_t tteh[] = {font->GetGlyphOfChar(0x0679)};
  font->RecordGlyphsLogicalText(tteh);
  EXPECT_TRUE(doc->GlyphUrduEvidence());
}

TEST(GlyphLogicalText, TextsOfOneToEightUnitsOncePerGlyph) {
  auto doc = NewDoc();
  TPdfFontTrueType* font = PinnedFont(*doc, kArial);
  ASSERT_NE(font, nullptr);
  font->AddGlyphLogicalText(7, u"123456789");
  EXPECT_LT(font->GlyphLogicalTextIndex(7), 0);
  font->AddGlyphLogicalText(7, u"\t");
  EXPECT_LT(font->GlyphLogicalTextIndex(7), 0);
  font->AddGlyphLogicalText(0, u"a");
  EXPECT_LT(font->GlyphLogicalTextIndex(0), 0);
  font->AddGlyphLogicalText(7, u"12345678");
  font->AddGlyphLogicalText(7, u"x");
  EXPECT_EQ(font->GlyphLogicalText(7), u"12345678");
  // The Unicode face forwards to the WinAnsi face.
  EXPECT_EQ(font->CreateUnicodeFont()->GlyphLogicalText(7), u"12345678");
}

TEST(GlyphLogicalText, ZeroWidthSpaceGlyph) {
  auto doc = NewDoc();
  // DejaVu Sans maps U+200B to an empty glyph of no width: written for it.
  TPdfFontTrueType* dejavu = PinnedFont(*doc, kDejaVu);
  ASSERT_NE(dejavu, nullptr);
  const uint16_t zwsp = dejavu->GetZwspGlyph();
  EXPECT_NE(zwsp, 0);
  EXPECT_EQ(zwsp, dejavu->GetGlyphOfChar(0x200B));
  // Droid Sans Fallback maps it to a glyph with an outline: none.
  TPdfFontTrueType* droid = PinnedFont(*doc, kChinese);
  ASSERT_NE(droid, nullptr);
  if (droid->GetGlyphOfChar(0x200B) != 0) { EXPECT_EQ(droid->GetZwspGlyph(), 0); }
  // Liberation Sans has no U+200B.
  TPdfFontTrueType* arial = PinnedFont(*doc, kArial);
  ASSERT_NE(arial, nullptr);
  EXPECT_EQ(arial->GetZwspGlyph(), arial->GetGlyphOfChar(0x200B) ? arial->GetZwspGlyph() : 0);
}

// The fixture fonts of scripts/generate/glyph_text_fonts.py, as a document's own fonts.
TPdfFontTrueType* FixtureFont(TPdfDocument& Doc, std::string_view Family, const char* File) {
  Doc.AddTrueTypeFont(Family);
  const std::string bytes = ::tests::ReadFileText(::tests::DataDir() / "fonts" / File);
  auto face = platform::text::TFontFace::FromMemory(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_NE(face, nullptr) << File;
  return TPdfFontTrueType::CreateFromFace(&Doc, Doc.GetTrueTypeFontIndex(Family), 0, {}, face);
}

TEST(GlyphLogicalText, ZeroWidthSpaceGlyphWithInkOrWithout) {
  auto doc = NewDoc();
  // U+200B mapped to a glyph of no advance that has an outline: none is written for it.
  TPdfFontTrueType* ink = FixtureFont(*doc, "Tessivo Glyph Ink", "TessivoGlyphInk.ttf");
  ASSERT_NE(ink, nullptr);
  ASSERT_NE(ink->GetGlyphOfChar(0x200B), 0);
  EXPECT_EQ(ink->GetZwspGlyph(), 0);
  // The same mapping to an empty glyph: that glyph.
  TPdfFontTrueType* blank = FixtureFont(*doc, "Tessivo Glyph Blank", "TessivoGlyphBlank.ttf");
  ASSERT_NE(blank, nullptr);
  ASSERT_NE(blank->GetGlyphOfChar(0x200B), 0);
  EXPECT_EQ(blank->GetZwspGlyph(), blank->GetGlyphOfChar(0x200B));
}

TEST(GlyphLogicalText, YehAgainstFarsiYehByEvidence) {
  // One glyph for the initial forms of yeh and Farsi yeh: Arabic yeh unless the
  // document shows a Persian letter.
  for (const bool persian : {false, true}) {
    auto doc = NewDoc();
    TPdfFontTrueType* font = FixtureFont(*doc, "Tessivo Glyph Ink", "TessivoGlyphInk.ttf");
    ASSERT_NE(font, nullptr);
    const uint16_t yeh = font->CreateUnicodeFont()->GetGlyphOfChar(0xFEF3);
    ASSERT_NE(yeh, 0);
    ASSERT_EQ(yeh, font->CreateUnicodeFont()->GetGlyphOfChar(0xFBFE));
    if (persian) {
      const uint16_t peh[] = {font->GetGlyphOfChar(0x067E)};
      font->RecordGlyphsLogicalText(peh);
    }
    const uint16_t run[] = {yeh};
    font->RecordGlyphsLogicalText(run);
    EXPECT_LT(font->GlyphLogicalTextIndex(yeh), 0) << "settled at the end";
    font->ResolveGlyphChoices();
    EXPECT_EQ(font->GlyphLogicalText(yeh), persian ? u"\u06CC" : u"\u064A") << persian;
  }
}

// ---- Text state and fonts -----------------------------------------------------------

struct TTextCase {
  const char* Name;
  std::function<void(TPdfDocument&, TPdfCanvas&)> Draw;
  std::string Expected;
};

void PrintTo(const TTextCase& C, std::ostream* Out) { *Out << C.Name; }

class CanvasText : public ::testing::TestWithParam<TTextCase> {};

TEST_P(CanvasText, Writes) {
  auto doc = NewDoc();
  GetParam().Draw(*doc, *doc->Canvas());
  EXPECT_EQ(ContentText(*doc), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CanvasText,
    ::testing::Values(
        TTextCase{"CharSpaceOnce", [](TPdfDocument&, TPdfCanvas& C) { C.SetCharSpace(1.5f); C.SetCharSpace(1.5f); },
                  "1.5 Tc\n"},
        TTextCase{"HorizontalScaling",
                  [](TPdfDocument&, TPdfCanvas& C) {
                    C.SetHorizontalScaling(5);
                    EXPECT_EQ(C.Page()->HorizontalScaling(), 10);
                    C.SetHorizontalScaling(100);
                  },
                  "5 Tz\n100 Tz\n"},
        TTextCase{"WordSpaceLeadingRise",
                  [](TPdfDocument&, TPdfCanvas& C) {
                    C.SetWordSpace(2);
                    C.SetLeading(14);
                    C.SetLeading(14);
                    C.SetTextRise(-3);
                  },
                  "2 Tw\n14 TL\n-3 Ts\n"},
        TTextCase{"StandardTimes",
                  [](TPdfDocument& D, TPdfCanvas& C) {
                    D.SetStandardFontsReplace(true);
                    TPdfFont* font = C.SetFont("times", 12);
                    ASSERT_NE(font, nullptr);
                    EXPECT_EQ(font->Name(), "Times-Roman");
                    EXPECT_EQ(font->TrueTypeFontsIndex(), 0);
                    C.TextOut(10, 20, "Hi (x)");
                  },
                  "/F0 12 Tf\nBT\n10 20 Td\n(Hi \\(x\\)) Tj\nET\n"},
        TTextCase{"LatinStaysLiteral",
                  [](TPdfDocument&, TPdfCanvas& C) {
                    C.SetFont("Arial", 10);
                    C.TextOutW(1, 2, u"Caf\u00E9 \u20AC5");
                  },
                  "/F0 10 Tf\nBT\n1 2 Td\n(Caf\xE9 \x80" "5) Tj\nET\n"},
        TTextCase{"LiteralEscapesAndControls",
                  [](TPdfDocument&, TPdfCanvas& C) {
                    C.SetFont("Arial", 10);
                    C.TextOutW(1, 2, u"a(b)\\c\u00A0d~\u007F\t\u00FF");
                  },
                  "/F0 10 Tf\nBT\n1 2 Td\n(a\\(b\\)\\\\c d~\x7F\t\xFF) Tj\nET\n"},
        TTextCase{"ZeroWidthSpaceWritesNothing",
                  [](TPdfDocument& D, TPdfCanvas& C) {
                    D.SetUseUniscribe(false);
                    C.SetFont("Arial", 10);
                    C.ShowText(std::u16string_view(u"a\u200Bb"));
                  },
                  "/F0 10 Tf\n(a) Tj\n(b) Tj\n"},
        TTextCase{"GlyphsAtTheirWidthsInOneString",
                  [](TPdfDocument&, TPdfCanvas& C) {
                    auto* font = dynamic_cast<TPdfFontTrueType*>(C.SetFont("Arial", 10));
                    const uint16_t a = font->GetGlyphOfChar(u'a'), b = font->GetGlyphOfChar(u'b');
                    const uint16_t glyphs[] = {a, b};
                    const int32_t advances[] = {font->GetWideCharWidth(u'a') + 1, font->GetWideCharWidth(u'b') - 1};
                    C.ShowGlyphPlaced(glyphs, advances);
                  },
                  "/F0 10 Tf\n/F1 10 Tf\n<00440045> Tj\n"},
        TTextCase{"VerticalOffsetRises",
                  [](TPdfDocument&, TPdfCanvas& C) {
                    auto* font = dynamic_cast<TPdfFontTrueType*>(C.SetFont("Arial", 10));
                    const uint16_t glyphs[] = {font->GetGlyphOfChar(u'a'), font->GetGlyphOfChar(u'b')};
                    const int32_t advances[] = {font->GetWideCharWidth(u'a'), font->GetWideCharWidth(u'b')};
                    const TPdfGlyphOffset offsets[] = {{0, 0}, {0, 200}};
                    C.Contents()->Writer().AddGlyphs(glyphs, C, nullptr, advances, offsets);
                  },
                  "/F0 10 Tf\n/F1 10 Tf\n[<0044>] TJ\n2.000 Ts\n[<0045>] TJ\n0 Ts\n"},
        // A shift of 2 at 10 units an em is 200 thousandths, moving the next glyph on.
        TTextCase{"ShiftedLettersAreOneAdjustedGlyphRun",
                  [](TPdfDocument&, TPdfCanvas& C) {
                    C.SetFont("Arial", 10);
                    const float shifts[] = {5, 2, 0, -1.5f};
                    C.TextOutSpaced(1, 2, u"abcd", shifts);
                  },
                  "/F0 10 Tf\nBT\n1 2 Td\n/F1 10 Tf\n[<0044>-200<00450046>150<0047>] TJ\nET\n"},
        TTextCase{"UnshiftedTextIsPlainText",
                  [](TPdfDocument&, TPdfCanvas& C) {
                    C.SetFont("Arial", 10);
                    const float shifts[] = {3, 0};
                    C.TextOutSpaced(1, 2, u"ab", shifts);
                  },
                  "/F0 10 Tf\nBT\n1 2 Td\n(ab) Tj\nET\n"},
        // Text beyond the plain letters goes run by run: "a" and the dash end at
        // 5.56 + 10 units, and the shift of 3 moves "b" to 18.56 from the start.
        TTextCase{"OtherTextMovesRunByRun",
                  [](TPdfDocument&, TPdfCanvas& C) {
                    C.SetFont("Arial", 10);
                    const float shifts[] = {0, 0, 3};
                    C.TextOutSpaced(1, 2, u"a\u2014b", shifts);
                  },
                  "/F0 10 Tf\nBT\n1 2 Td\n(a\x97) Tj\n18.56 0 Td\n(b) Tj\nET\n"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(CanvasText, OutOfRangeStateRaisesAndWritesNothing) {
  auto doc = NewDoc();
  TPdfCanvas& c = *doc->Canvas();
  EXPECT_THROW(c.SetCharSpace(301), EPdfInvalidValue);
  EXPECT_THROW(c.SetWordSpace(-1), EPdfInvalidValue);
  EXPECT_THROW(c.SetLeading(301), EPdfInvalidValue);
  EXPECT_THROW(c.SetFont("Arial", 2001), EPdfInvalidValue);
  EXPECT_EQ(ContentText(*doc), "");
}

// The font's set of used WinAnsi codes holds exactly the codes of the texts shown,
// whatever their length (the writer marks the ASCII ones a chunk at a time).
TEST(CanvasText, UsedWinAnsiCodesAreTheCodesShown) {
  std::u16string all;
  for (char16_t c = 0x20; c < 0x7F; ++c) all += c;
  const std::u16string texts[] = {u"a", u"?@AZ[`az{~", u" !()\\", all + all + u"\u00E9", u"x\u00A0y\u20AC"};
  for (const std::u16string& text : texts) {
    auto doc = NewDoc();
    TPdfCanvas& c = *doc->Canvas();
    TPdfFont* font = c.SetFont("Arial", 10);
    ASSERT_NE(font, nullptr);
    c.TextOutW(1, 2, text);
    TPdfWinAnsiSet expected;
    for (char16_t u : text) {
      uint8_t code = 0;
      ASSERT_TRUE(WinAnsiCode(u, code));
      expected.set(code);  // the no-break space too, though written as a blank
    }
    TPdfFont* shown = dynamic_cast<TPdfFontTrueType*>(font)->WinAnsiFont();
    EXPECT_EQ(shown->WinAnsiUsed(), expected) << platform::StringToUtf8(text);
  }
}

TEST(CanvasText, SubstituteNamesResolveOnceAndAreCached) {
  auto doc = NewDoc();
  TPdfCanvas& c = *doc->Canvas();
  TPdfFont* first = c.SetFont("Helvetica Condensed Oblique", 12);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Name(), "Arial");
  EXPECT_EQ(c.SetFont("Helvetica Condensed Oblique", 12), first);
  // A fixed-pitch request takes the Courier equivalent.
  TPdfFont* fixed = c.SetFont("Unknown Mono", 12, 0, -1, -1, true);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->Name(), "CourierNew");
}

TEST(CanvasText, MeasuresRoutedCharacters) {
  auto doc = NewDoc();
  TPdfCanvas& c = *doc->Canvas();
  c.SetFont("Arial", 10);
  EXPECT_EQ(c.UnicodeTextWidth(u"\u200B"), 0);
  EXPECT_FLOAT_EQ(c.UnicodeTextWidth(u"a"), 5.56f);
  // A Han character goes to a fallback font's em.
  EXPECT_FLOAT_EQ(c.UnicodeTextWidth(u"\u4E2D"), 10.0f);
}

TEST(CanvasText, HexTextOfEightBitTextInAnotherCharacterSet) {
  TPdfDocument doc(false, 1251);
  doc.AddPage();
  TPdfCanvas& c = *doc.Canvas();
  TPdfFont* font = doc.RegisterFont(std::make_unique<TPdfFontType1>(doc.Xref(), "Helvetica", nullptr));
  c.SetPDFFont(font, 9);
  c.ShowText(std::string_view("A\xC0"));
  c.ShowText(std::string_view("AB"), true);
  EXPECT_EQ(ContentText(doc), "/F0 9 Tf\n<41C0> Tj\n(AB) '\n");
}

TEST(CanvasText, LatinAndHanRunSplitBetweenFonts) {
  for (const bool shaping : {false, true}) {
    auto doc = NewDoc(shaping);
    TPdfCanvas& c = *doc->Canvas();
    c.SetFont("Arial", 12);
    c.ShowText(std::u16string_view(u"ab\u4E2Dcd"));
    const std::string text = ContentText(*doc);
    EXPECT_TRUE(std::regex_match(text, std::regex("/F0 12 Tf\n\\(ab\\) Tj\n/F3 12 Tf\n<[0-9A-F]{4}> Tj\n/F0 12 "
                                                   "Tf\n\\(cd\\) Tj\n")))
        << text;
    auto* fallBack = dynamic_cast<TPdfFontTrueType*>(doc->FontList()[2].get());
    ASSERT_NE(fallBack, nullptr);
    EXPECT_EQ(fallBack->Face().File(), "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  }
}

// TextOutW feeds the CJK census once, where it used to feed it again with the text
// cut at a zero: the census ends as two feeds of each text would leave it.
TEST(CanvasText, TextOutFeedsTheCensusAsTwoFeedsWould) {
  const std::vector<std::vector<std::u16string>> cases = {
      {u"\uD55C\uAD6D\uC5B4 \uBB38\uC7A5"},
      {u"\u65E5\u672C\u8A9E", u"\u65E5\u672C\u8A9E", u"\u3072\u3089\u304C\u306A"},
      {std::u16string(u"\uD55C\0\uAD6D\uC5B4", 4)},
      {std::u16string(u"\uD55C\0\uAD6D\uC5B4", 4), u"\uD55C"},
      {std::u16string(u"\0\u4E2D", 2), u"Latin text", u""},
      {u"Latin text", u"\u4E2D\u6587"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    auto once = NewDoc();
    auto twice = NewDoc();
    once->Canvas()->SetFont("Arial", 12);
    for (const std::u16string& text : cases[i]) {
      once->Canvas()->TextOutW(1, 2, text);
      twice->CJKCensusFeed(text);
      twice->CJKCensusFeed(std::u16string_view(text).substr(0, text.find(u'\0')));
    }
    EXPECT_EQ(once->CJKCensus().Kana, twice->CJKCensus().Kana) << i;
    EXPECT_EQ(once->CJKCensus().Hangul, twice->CJKCensus().Hangul) << i;
    EXPECT_EQ(once->CJKCensus().Han, twice->CJKCensus().Han) << i;
    EXPECT_EQ(once->CJKHint(), twice->CJKHint()) << i;
  }
}

TEST(CanvasText, FakeBoldWrapsTheTextObject) {
  auto doc = NewDoc();
  doc->SetEmbeddedTTF(true);
  TPdfCanvas& c = *doc->Canvas();
  // The family has no bold face: its regular face is stroked.
  ASSERT_NE(PinnedFont(*doc, kChinese, pfsBold), nullptr);
  c.SetRGBFillColor(0x0000FF);
  c.BeginText(u"\u4E2D");
  c.SetCharSpace(2);
  c.SetTextMatrix(2, 0, 0, 2, 5, 6);
  c.ShowText(std::u16string_view(u"\u4E2D"));
  c.EndText();
  const std::string text = ContentText(*doc);
  const std::string expected =
      "/F0 12 Tf\n1 0 0 rg\nq\nBT\n1 0 0 RG 1 j \\[\\] 0 d 0.400 w 2 Tr\n2 Tc\n2 0 0 2 5 6 Tm\n0.800 w\n/F1 12 "
      "Tf\n<[0-9A-F]{4}> Tj\n/F0 12 Tf\nET\nQ\n2 Tc\n";
  EXPECT_TRUE(std::regex_match(text, std::regex(expected))) << text;
}

// ---- Shaped runs ----------------------------------------------------------------------

TEST(ShapedText, RightToLeftLigatureClusterGetsAReversedSpan) {
  auto doc = NewDoc();
  ASSERT_NE(PinnedFont(*doc, kNaskh), nullptr);
  doc->Canvas()->ShowText(std::u16string_view(u"\u0644\u064E\u0627"));
  const std::string text = ContentText(*doc);
  // The span holds the whole word, last character first (extraction reads the glyphs
  // from the left), so that the raised mark is no line of its own.
  EXPECT_NE(text.find("/Span<</ActualText<FEFF0627064E0644>>> BDC\n"), std::string::npos) << text;
  EXPECT_NE(text.find("EMC\n"), std::string::npos) << text;
}

TEST(ShapedText, IndicWordsGetSpans) {
  auto doc = NewDoc();
  ASSERT_NE(PinnedFont(*doc, kDevanagari), nullptr);
  doc->Canvas()->ShowText(std::u16string_view(u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E"));
  const std::string text = ContentText(*doc);
  EXPECT_NE(text.find("/Span<</ActualText<FEFF0928092E0938094D092409470020>>> BDC\n"), std::string::npos) << text;
  EXPECT_NE(text.find("/Span<</ActualText<FEFF092609410928093F092F093E>>> BDC\n"), std::string::npos) << text;
}

TEST(ShapedText, MissingGlyphInLatinFallsBack) {
  auto doc = NewDoc();
  ASSERT_NE(PinnedFont(*doc, kArial), nullptr);
  // The Hebrew makes the text shaped; the Latin item lacks a glyph for the Han
  // character and takes the fallback road.
  doc->Canvas()->ShowText(std::u16string_view(u"ab \u4E2D \u05E9\u05DC\u05D5\u05DD"));
  const std::string text = ContentText(*doc);
  const std::string expected =
      "/F0 12 Tf\n/F1 12 Tf\n<004400450003> Tj\n/F3 12 Tf\n<[0-9A-F]{4}> Tj\n/F0 12 Tf\n\\( \\) Tj\n/F1 12 "
      "Tf\n<050D0505050C0519> Tj\n";
  EXPECT_TRUE(std::regex_match(text, std::regex(expected))) << text;
}

// Which characters send text to the shaper: in left-to-right text, one right-to-left,
// Arabic-number or complex-script character is enough; Han, kana, Hangul, Greek and
// punctuation of the symbol blocks are not.
struct TRoadCase {
  const char* Name;
  std::u16string Text;
  bool RTL;
  bool Shaped;
};

void PrintTo(const TRoadCase& C, std::ostream* Out) { *Out << C.Name; }

class TextRoad : public ::testing::TestWithParam<TRoadCase> {};

TEST_P(TextRoad, LatinWordIsShapedOnlyWithAShapingCharacter) {
  auto doc = NewDoc();
  ASSERT_NE(PinnedFont(*doc, kArial), nullptr);
  doc->Canvas()->SetRightToLeftText(GetParam().RTL);
  doc->Canvas()->ShowText(std::u16string_view(GetParam().Text));
  const std::string text = ContentText(*doc);
  // Shaped, the word is glyphs of the Unicode face; otherwise a literal string.
  EXPECT_EQ(text.find("<00440045") != std::string::npos, GetParam().Shaped) << text;
  EXPECT_EQ(text.find("(ab") != std::string::npos, !GetParam().Shaped) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextRoad,
    ::testing::Values(TRoadCase{"Latin", u"ab cd", false, false},
                      TRoadCase{"HanAndDash", u"ab \u4E2D\u2014\u3001\uFF01", false, false},
                      TRoadCase{"KanaHangulGreek", u"ab \u3042\uAC00\u03B1", false, false},
                      TRoadCase{"Hebrew", u"ab \u05E9", false, true},
                      TRoadCase{"ArabicIndicDigit", u"ab \u0661", false, true},
                      TRoadCase{"Devanagari", u"ab \u0928", false, true},
                      TRoadCase{"RightToLeftMark", u"ab\u200F", false, true},
                      TRoadCase{"RightToLeftCanvas", u"ab.", true, true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Files --------------------------------------------------------------------------

struct TSample {
  const char* Name;
  const TPinnedFont* Font;
  std::u16string Text;
  bool RTL;
};

void PrintTo(const TSample& C, std::ostream* Out) { *Out << C.Name; }

const TSample kSamples[] = {
    {"Latin", &kArial, u"The quick brown fox jumps over the lazy dog.", false},
    {"Arabic", &kArabic, u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", true},
    {"Hebrew", &kHebrew, u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", true},
    {"Devanagari", &kDevanagari, u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E", false},
    {"Thai", &kThai, u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E0A\u0E32\u0E27\u0E42\u0E25\u0E01", false},
    {"Chinese", &kChinese, u"\u4F60\u597D\u4E16\u754C\uFF0C\u6B22\u8FCE", false},
};

class TextFile : public ::testing::TestWithParam<TSample> {};

// The glyph identifiers of the content's hexadecimal strings, ActualText aside.
std::vector<std::string> ContentGlyphs(const std::string& Content, uint16_t Skip) {
  std::vector<std::string> glyphs;
  for (uint16_t id : ContentGlyphIds(Content))
    if (!Skip || id != Skip) glyphs.push_back(std::to_string(id));
  return glyphs;
}

TEST_P(TextFile, ReadsBackInLogicalOrderWithTheShapersGlyphs) {
  if (platform::process::FindProgram("pdftotext").empty() || platform::process::FindProgram("hb-shape").empty())
    GTEST_SKIP() << "poppler-utils or libharfbuzz-bin is not installed (scripts/setup.sh installs them)";
  const TSample& sample = GetParam();
  auto doc = NewDoc();
  doc->SetEmbeddedTTF(true);
  TPdfFontTrueType* font = PinnedFont(*doc, *sample.Font);
  ASSERT_NE(font, nullptr);
  TPdfCanvas& c = *doc->Canvas();
  c.SetFont(sample.Font->Family, 24);
  c.BeginText(sample.Text);
  c.MoveTextPoint(40, 700);
  c.ShowText(std::u16string_view(sample.Text));
  c.EndText();
  const std::string content = ContentText(*doc);
  if (sample.Font != &kArial && sample.Font != &kChinese) {
    const std::string shaped = ::tests::CommandOutput("hb-shape --no-glyph-names --no-positions --no-clusters '" +
                                                      std::string(sample.Font->File) + "' '" +
                                                      platform::StringToUtf8(sample.Text) + "'");
    std::vector<std::string> expected;
    std::regex id("[0-9]+");
    for (auto it = std::sregex_iterator(shaped.begin(), shaped.end(), id); it != std::sregex_iterator(); ++it)
      expected.push_back(it->str());
    // hb-shape shows the space glyph for U+0020; so does the content.
    EXPECT_EQ(ContentGlyphs(content, font->GetZwspGlyph()), expected) << content << "\n" << shaped;
  }
  ::tests::TempDir dir;
  const std::filesystem::path path = dir / (std::string("text-") + sample.Name + ".pdf");
  ASSERT_TRUE(doc->SaveToFile(path));
  EXPECT_EQ(QpdfProblems(path), "");
  std::string text = ::tests::CommandOutput("pdftotext -q '" + path.string() + "' -");
  // pdftotext marks right-to-left text with embedding controls.
  for (const char* mark : {"\u202B", "\u202C"})
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, 3);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\f' || text.back() == ' ')) text.pop_back();
  EXPECT_EQ(text, platform::StringToUtf8(sample.Text)) << content;
}

INSTANTIATE_TEST_SUITE_P(Samples, TextFile, ::testing::ValuesIn(kSamples),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Fonts from outside: their character maps and substitution tables are read into the
// glyphs' logical texts without a broken invariant.
TEST(GlyphTextFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "glyphtext", fuzz::GlyphTextForFuzzing), 5);
}

// A document that names its emoji family routes emoji character by character; when that
// family is the colour face of bitmaps, the routed emoji is its bitmap through a Type 3
// font (it was the stand-in's glyph, an empty box for an emoji no outline face holds).
TEST(CanvasText, TheRoutedRoadDrawsAColourFacesEmojiAsItsBitmap) {
  if (platform::process::FindProgram("pdftotext").empty() || platform::process::FindProgram("pdffonts").empty())
    GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs them)";
  auto doc = NewDoc(false);
  doc->SetEmojiFallBackName("Segoe UI Emoji");
  ASSERT_TRUE(doc->HasFontFallBack());
  TPdfCanvas& c = *doc->Canvas();
  c.SetFont("Liberation Serif", 24);
  c.TextOutW(40, 100, u"A \U0001F4D6 B \U0001F90D C");
  const ::tests::TempDir dir;
  const std::filesystem::path file = dir / "routed.pdf";
  ASSERT_TRUE(doc->SaveToFile(file));
  EXPECT_EQ(QpdfProblems(file), "");
  const std::string fonts = RunTool("pdffonts '" + file.string() + "'");
  EXPECT_NE(fonts.find("Type 3"), std::string::npos) << fonts;
  // (pdftotext takes a serif face's narrow spaces for none, with or without emoji.)
  std::string text = RunTool("pdftotext '" + file.string() + "' -");
  std::erase(text, ' ');
  EXPECT_NE(text.find("A\U0001F4D6B\U0001F90DC"), std::string::npos) << text;
  // Two pictures, each painted by its glyph's procedure.
  const std::string bytes = ::tests::ReadFileText(file);
  EXPECT_EQ(bytes.find("/SMask ", bytes.find("/SMask ", bytes.find("/SMask ") + 1) + 1), std::string::npos);
  EXPECT_NE(bytes.find("/SMask ", bytes.find("/SMask ") + 1), std::string::npos);
}

}  // namespace
}  // namespace tarnel::tests
