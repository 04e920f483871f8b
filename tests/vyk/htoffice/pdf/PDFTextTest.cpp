// Shown text over small hand-written content streams: the text state and positioning
// operators, runs gathered into SVG text elements with their classes and dx lists,
// Type 3 glyphs, and the text mode's plain text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFFont.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFState.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace tests::pdf {
namespace {

using namespace vyk;

std::vector<std::string> Warnings;
void KeepWarning(const String& Text) { Warnings.push_back(platform::StringToUtf8(Text)); }

std::string Utf8(const String& Text) { return platform::StringToUtf8(Text); }

// Helvetica (no program: the standard widths, A and B 667, C and D 722) as F1, Courier
// as F2, a composite font as F5 whose codes 1 to 4 are the Arabic presentation forms
// teh marbuta final, yeh medial, beh initial and alef (500 units each; 5 and 6 are A
// and 1), and a Type 3 font as F3 whose glyph "a" is a square 600 units wide and whose
// glyph "r" shows its own "r" again; the property lists MC0 (replacement text "xy") and
// MC1 (a number where the text should be).
constexpr std::string_view kResources =
    "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
    "/F2 << /Type /Font /Subtype /Type1 /BaseFont /Courier-Bold >> "
    "/F4 << /Type /Font /Subtype /TrueType /BaseFont /Evil#27#22#3CName#3E >> "
    "/F3 10 0 R /F5 13 0 R >> "
    "/Properties << /MC0 << /ActualText <FEFF00780079> >> /MC1 << /ActualText 5 >> >> >>";

std::string FontFile() {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " + std::string(kResources) + " >>");
  b.Obj(10,
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
        "/FirstChar 97 /LastChar 114 /Widths [600 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 600] "
        "/Encoding << /Type /Encoding /Differences [97 /a 114 /r] >> /CharProcs << /a 11 0 R /r 12 0 R >> >>");
  b.Stream(11, "", "600 0 d0 0 0 600 600 re f");
  b.Stream(12, "", "600 0 d0 BT /F3 1 Tf (r) Tj ET 0 0 10 10 re f");
  b.Obj(13,
        "<< /Type /Font /Subtype /Type0 /BaseFont /Arab /Encoding /Identity-H /ToUnicode 14 0 R /DescendantFonts "
        "[<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arab /W [1 [500 500 500 500 500 500]] "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>] >>");
  b.Stream(14, "",
           "begincodespacerange <0000> <FFFF> endcodespacerange 6 beginbfchar <0001> <FE94> <0002> <FEF4> "
           "<0003> <FE91> <0004> <0627> <0005> <0041> <0006> <0031> endbfchar");
  return b.Finish();
}

class PDFTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Warnings.clear();
    PdfPageWarningSink = KeepWarning;
    Doc = OpenPdf(FontFile());
  }
  void TearDown() override { PdfPageWarningSink = nullptr; }

  // The text items the content writes (HTML mode, identity matrix unless given).
  std::string Texts(std::string_view Content, const THtMatrixData& Matrix = HtIdentityMatrix()) {
    TPDFOutput output(Doc.get(), Doc->Pages(0));
    output.HTMLMode = true;
    const THtBytes data(Content.begin(), Content.end());
    {
      TPDFProcessor processor(data, Doc->Pages(0), Doc->Pages(0)->GetResources(), &output);
      processor.Execute(Matrix);
    }
    output.Finish();
    Svg = Utf8(output.SVGBuffer.AsString());
    return Utf8(output.TextBuffer.AsString());
  }
  // The plain text the content gives in text mode.
  std::string Plain(std::string_view Content) {
    Doc->TextMode = true;
    TPDFOutput output(Doc.get(), Doc->Pages(0));
    const THtBytes data(Content.begin(), Content.end());
    {
      TPDFProcessor processor(data, Doc->Pages(0), Doc->Pages(0)->GetResources(), &output);
      processor.Execute(HtIdentityMatrix());
    }
    Doc->TextMode = false;
    return Utf8(output.TextBuffer.AsString());
  }
  std::string Css() const {
    TFastString css(1024);
    Doc->FStyleIndexer->WriteCSS(css);
    return Utf8(css.AsString());
  }

  std::unique_ptr<TPDFDocument> Doc;
  std::string Svg;
};

int Count(const std::string& Text, std::string_view Part) {
  int n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

// --- runs and their elements ---

TEST_F(PDFTextTest, TwoStringsWhereTheFirstEndsMakeOneElementWithoutDx) {
  EXPECT_EQ(Texts("BT /F1 10 Tf 10 50 Td (AB) Tj (CD) Tj ET"), "<text class=\"f0\" y=\"50\" x=\"10\">ABCD</text>\r");
  EXPECT_NE(Css().find(".f0{font-size:10px;font-family:'Arial';fill:#000000}"), std::string::npos) << Css();
}

TEST_F(PDFTextTest, ATJAdjustmentBecomesTheDxAfterItsCharacter) {
  // -100 at 10 points is a tenth of an em: 1 pixel at an upright scale of 1.
  EXPECT_EQ(Texts("BT /F1 10 Tf 10 50 Td [(A) -100 (B)] TJ ET"),
            "<text class=\"f0\" y=\"50\" dx=\"10 1\">AB</text>\r");
  // Half an em is a word's gap: B is a word of its own, after a blank, placed where it
  // starts (10 + 6.67 for A + 5).
  EXPECT_EQ(Texts("BT /F1 10 Tf 10 50 Td [(A) -500 (B)] TJ ET"),
            "<text class=\"f0\" y=\"50\" x=\"10\">A <tspan x=\"21.7\">B</tspan></text>\r");
  // Shifts inside a word stay with it; a gap beside a blank needs no other.
  EXPECT_EQ(Texts("BT /F1 10 Tf 10 50 Td [(A) -100 (B) -500 (C) -100 (D) -500 ( E)] TJ ET"),
            "<text class=\"f0\" y=\"50\" x=\"10\" dx=\"0 1\">AB <tspan x=\"29.3\" dx=\"0 1 5\">CD E</tspan></text>\r");
  // A leading adjustment moves the start instead.
  EXPECT_EQ(Texts("BT /F1 10 Tf 10 50 Td [-1000 (AB)] TJ ET"), "<text class=\"f0\" y=\"50\" x=\"20\">AB</text>\r");
}

TEST_F(PDFTextTest, TextFarFromTheRunsEndStartsANewElement) {
  const std::string out = Texts("BT /F1 10 Tf 10 50 Td (AB) Tj 100 0 Td (CD) Tj ET");
  EXPECT_EQ(out, "<text class=\"f0\" y=\"50\" x=\"10\">AB</text>\r<text class=\"f0\" y=\"50\" x=\"110\">CD</text>\r");
  // Another line close by is another element too.
  EXPECT_EQ(Count(Texts("BT /F1 10 Tf 10 50 Td (AB) Tj 0 -12 Td (CD) Tj ET"), "<text"), 2);
}

// It gave a zero-width space, which a reader copies and searches as no blank at all
// ("Dynamiclanguagessuchas").
TEST_F(PDFTextTest, AWordGapOfASixthOfTheSizeStartsAWordAfterABlank) {
  // AB ends at 23.34; CD starts at 26: a gap of 2.66 pixels, above 10 / 6.
  EXPECT_EQ(Texts("BT /F1 10 Tf 10 50 Td (AB) Tj 16 0 Td (CD) Tj ET"),
            "<text class=\"f0\" y=\"50\" x=\"10\">AB <tspan x=\"26\">CD</tspan></text>\r");
  // A narrower gap is absorbed into the dx without one.
  EXPECT_EQ(Texts("BT /F1 10 Tf 10 50 Td (AB) Tj 14.5 0 Td (CD) Tj ET"),
            "<text class=\"f0\" y=\"50\" dx=\"10 0 1.2\">ABCD</text>\r");
}

TEST_F(PDFTextTest, RenderModeThreeWritesATransparentFill) {
  Texts("BT /F1 10 Tf 3 Tr 10 50 Td (AB) Tj ET");
  EXPECT_NE(Css().find("fill:transparent"), std::string::npos) << Css();
}

// F4 reads its codes as they are, 0xAD being the soft hyphen (Helvetica's standard
// encoding has a guillemet there).
TEST_F(PDFTextTest, TabsAndSoftHyphensAreWrittenAsSpacesAndHyphens) {
  EXPECT_EQ(Texts("BT /F4 10 Tf 10 50 Td (A\\tB\\255C) Tj ET"),
            "<text class=\"f0\" y=\"50\" x=\"10\">A\u2005B-C</text>\r");
}

TEST_F(PDFTextTest, ARotatedTextMatrixWritesATransformAndADxListFromZero) {
  EXPECT_EQ(Texts("BT /F1 10 Tf 0 1 -1 0 50 60 Tm [(A) -500 (B)] TJ ET"),
            "<text class=\"f0\" transform=\"matrix(0,1,1,0,50,60)\" dx=\"0 5\">AB</text>\r");
}

TEST_F(PDFTextTest, TheClassCarriesSizeFamilyFillAndWeight) {
  Texts("BT /F2 12 Tf 1 0 0 rg 10 50 Td (A) Tj ET", THtMatrixData{{2, 0, 0, 2, 0, 0}, mfScale});
  EXPECT_NE(Css().find("{font-size:24px;font-family:'Courier New';fill:#ff0000;font-weight:bold}"), std::string::npos)
      << Css();
}

TEST_F(PDFTextTest, AFontNameCannotEndTheCssValue) {
  Texts("BT /F4 12 Tf 10 50 Td (A) Tj ET");
  const std::string css = Css();
  EXPECT_NE(css.find("font-family:'Evil\\27 \\22 \\3c Name\\3e '"), std::string::npos) << css;
}

TEST_F(PDFTextTest, MarkupInTheTextIsEncoded) {
  EXPECT_EQ(Texts("BT /F1 10 Tf 10 50 Td (a<b&c) Tj ET"),
            "<text class=\"f0\" y=\"50\" x=\"10\">a&lt;b&amp;c</text>\r");
}

TEST_F(PDFTextTest, SpacingOperatorsWidenTheRun) {
  // Tc 1 after every character, Tw 2 more after the blank; the start of the next
  // string follows them.
  EXPECT_EQ(Texts("BT /F1 10 Tf 1 Tc 2 Tw 10 50 Td (A B) Tj (C) Tj ET"),
            "<text class=\"f0\" y=\"50\" dx=\"10 1 3 1\">A BC</text>\r");
}

// A bold faked by drawing each glyph four times a fraction of a pixel apart read
// "TTTTeeee" in the HTML, placed by our advances rather than the web font's: each glyph
// is written once, outlined as wide as its strikes spread, and the next one follows.
TEST_F(PDFTextTest, AGlyphStruckAgainOverItselfIsWrittenOnceOutlined) {
  // The rule of the class the one text element carries.
  const auto rule = [&](const std::string& Out) {
    const size_t start = Out.find("class=\"") + 7;
    const std::string name = "." + Out.substr(start, Out.find('"', start) - start) + "{";
    const std::string css = Css();
    const size_t at = css.find(name);
    return at == std::string::npos ? std::string() : css.substr(at, css.find('}', at) - at + 1);
  };
  const std::string struck = Texts(
      "BT /F1 10 Tf 1 0 0 1 10 50 Tm (A) Tj 1 0 0 1 10.3 50 Tm (A) Tj 1 0 0 1 10 50.4 Tm (A) Tj "
      "1 0 0 1 16.67 50 Tm (B) Tj 1 0 0 1 16.97 50 Tm (B) Tj ET");
  EXPECT_EQ(Count(struck, "<text"), 1) << struck;
  EXPECT_NE(struck.find(" y=\"50\" x=\"10\">AB</text>"), std::string::npos) << struck;
  EXPECT_EQ(rule(struck).substr(rule(struck).find('{')),
            "{font-size:10px;font-family:'Arial';fill:#000000;stroke:#000000;stroke-width:.4px}");
  // A word struck twice the same way.
  const std::string word = Texts("BT /F1 10 Tf 10 50 Td (AB) Tj 0.2 0 Td (AB) Tj ET");
  EXPECT_NE(word.find(" y=\"50\" x=\"10\">AB</text>"), std::string::npos) << word;
  EXPECT_EQ(Count(word, "AB"), 1) << word;
  EXPECT_NE(rule(word).find(";stroke:#000000;stroke-width:.2px}"), std::string::npos) << rule(word);
}

// Repeats that are no strikes stay: a letter a whole advance on, the same text in
// another colour (a shadow), a copy more than a tenth of an em away, or with a drawing
// between.
TEST_F(PDFTextTest, RepeatsThatAreNoStrikesAreAllWritten) {
  const char* const cases[] = {
      "BT /F1 10 Tf 10 50 Td (A) Tj (A) Tj ET",
      "BT /F1 10 Tf 10 50 Td (A) Tj ET 1 0 0 rg BT /F1 10 Tf 10.3 50 Td (A) Tj ET",
      "BT /F1 10 Tf 10 50 Td (A) Tj 1.5 0 Td (A) Tj ET",
      "BT /F1 10 Tf 10 50 Td (A) Tj ET 0 0 5 5 re f BT /F1 10 Tf 10.3 50 Td (A) Tj ET",
  };
  for (const char* content : cases) {
    const std::string out = Texts(content);
    EXPECT_EQ(Count(out, "A"), 2) << content << "\n" << out;
    EXPECT_EQ(Css().find("stroke"), std::string::npos) << content;
  }
}

TEST_F(PDFTextTest, TextWithoutAFontShowsNothingAndDoesNotMove) {
  EXPECT_EQ(Texts("BT 10 50 Td (AB) Tj ET"), "");
  EXPECT_EQ(Texts("BT /F9 10 Tf 10 50 Td (AB) Tj ET"), "");
}

TEST_F(PDFTextTest, QuoteOperatorsMoveToTheNextLineFirst) {
  // A negative leading moves down the unflipped device space: the lines read in order.
  const std::string out = Texts("BT /F1 10 Tf -14 TL 10 50 Td (AB) Tj (CD) ' 3 1 (EF) \" ET");
  EXPECT_EQ(out,
            "<text class=\"f0\" y=\"50\" x=\"10\">AB</text>\r<text class=\"f0\" y=\"64\" x=\"10\">CD</text>\r"
            "<text class=\"f0\" y=\"78\" dx=\"10 1\">EF</text>\r");
}

TEST_F(PDFTextTest, AFullRunGoesOnInANewElementWhereItsLastCharacterEnded) {
  // 9000 characters of C (722 units) at 1 point: the second element starts where the
  // first 8193 end.
  const std::string content = "BT /F1 1 Tf 0 50 Td (" + std::string(9000, 'C') + ") Tj ET";
  const std::string out = Texts(content);
  ASSERT_EQ(Count(out, "<text"), 2);
  const size_t second = out.find("<text", 1);
  EXPECT_EQ(Count(out.substr(0, second), "C"), 8193);
  EXPECT_EQ(Count(out.substr(second), "C"), 9000 - 8193);
  EXPECT_NE(out.find("x=\"5915.3\""), std::string::npos) << out.substr(second, 80);
}

TEST_F(PDFTextTest, HugeSizesAndMatricesWriteOnlyFiniteNumbers) {
  // The largest integers the tokenizer reads whole (PDF numbers have no exponent).
  const std::string big = "200000000000000", bigger = "280000000000000";
  for (const std::string& content :
       {"BT /F1 " + big + " Tf 10 50 Td [(AB) -" + big + " (C)] TJ ET",
        "BT /F1 10 Tf " + big + " 0 0 " + big + " " + big + " " + big + " Tm (AB) Tj (C) Tj ET",
        "BT /F1 10 Tf " + bigger + " Tc " + bigger + " Tw " + bigger + " Tz 0 50 Td (A B) Tj (C) Tj ET"}) {
    SCOPED_TRACE(content);
    const std::string out = Texts(content) + Css();
    EXPECT_NE(out.find("<text"), std::string::npos) << (Warnings.empty() ? "" : Warnings.back());
    EXPECT_EQ(out.find("inf"), std::string::npos) << out;
    EXPECT_EQ(out.find("nan"), std::string::npos) << out;
  }
}

// --- Type 3 fonts ---

TEST_F(PDFTextTest, Type3GlyphsDrawTheirProceduresAndInvisibleText) {
  const std::string text = Texts("BT /F3 10 Tf 10 50 Td (aa) Tj ET");
  EXPECT_EQ(text, "<text class=\"f0\" y=\"50\" x=\"10\">aa</text>\r");
  EXPECT_NE(Css().find("fill:transparent"), std::string::npos);
  // Two squares of 6 by 6 units, the second 6 units on (the glyph space moved down by
  // the text matrix's d).
  EXPECT_NE(Svg.find("d=\"M10 49h6 v6 h-6 z  M16 49h6 v6 h-6 z \""), std::string::npos) << Svg;
}

// Type 3 text moved on by each glyph's width alone, so its words came out as a packed
// grid: the character spacing and TJ numbers move it as any text's.
TEST_F(PDFTextTest, Type3TextTakesItsCharacterSpacingAndTJNumbers) {
  Texts("BT /F3 10 Tf 2 Tc 10 50 Td [(a) -500 (a)] TJ ET");
  // The second square 6 (its width) + 2 (Tc) + 5 (half an em) after the first.
  EXPECT_NE(Svg.find("d=\"M10 49h6 v6 h-6 z  M23 49h6 v6 h-6 z \""), std::string::npos) << Svg;
  // In a text matrix that doubles, the moves double too.
  Texts("BT /F3 10 Tf 2 0 0 2 10 50 Tm [(a) -500 (a)] TJ ET");
  EXPECT_NE(Svg.find(" M32 "), std::string::npos) << Svg;
}

TEST_F(PDFTextTest, Type3GlyphsShowingThemselvesStopAtTheDepthBound) {
  Texts("BT /F3 10 Tf 10 50 Td (r) Tj ET");
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("Type 3 text more than 4 levels deep"), std::string::npos) << Warnings[0];
  EXPECT_EQ(Count(Svg, "<path"), 1) << Svg;
}

// Glyphs are drawn left to right, so right-to-left text arrives in reverse: a run of
// right-to-left letters placed by its start is written in reading order for the bidi
// algorithm; one placed glyph by glyph, or holding left-to-right letters, keeps its
// drawing order under the page's override.
TEST_F(PDFTextTest, RightToLeftRunsAreWrittenInReadingOrder) {
  EXPECT_EQ(Texts("BT /F5 10 Tf 10 50 Td <0001000200030004> Tj ET"),
            "<text class=\"f0\" y=\"50\" x=\"10\" style=\"unicode-bidi:normal\">\u0627\uFE91\uFEF4\uFE94</text>\r");
  EXPECT_EQ(Texts("BT /F5 10 Tf 10 50 Td [<00010002> -500 <00030004>] TJ ET"),
            "<text class=\"f0\" y=\"50\" dx=\"10 0 5\">\uFE94\uFEF4\uFE91\u0627</text>\r");
  EXPECT_EQ(Texts("BT /F5 10 Tf 10 50 Td <000100020005> Tj ET"),
            "<text class=\"f0\" y=\"50\" x=\"10\">\uFE94\uFEF4A</text>\r");
}

// The words of a right-to-left line drawn one by one from the left, with blanks in
// another font between them, go into the page from the right: the page reads as the
// line does. A left-to-right word ends the line's group.
TEST_F(PDFTextTest, TheRunsOfARightToLeftLineGoInReadingOrder) {
  const std::string out = Texts(
      "BT /F5 10 Tf 10 50 Td <00010002> Tj /F1 10 Tf ( ) Tj /F5 10 Tf <00030004> Tj /F1 10 Tf ( AB) Tj ET");
  const size_t second = out.find("\u0627\uFE91"), blank = out.find("> <"), first = out.find("\uFEF4\uFE94"),
               latin = out.find("> AB<");
  ASSERT_NE(second, std::string::npos) << out;
  ASSERT_NE(blank, std::string::npos) << out;
  ASSERT_NE(first, std::string::npos) << out;
  ASSERT_NE(latin, std::string::npos) << out;
  EXPECT_LT(second, blank) << out;
  EXPECT_LT(blank, first) << out;
  EXPECT_LT(first, latin) << out;
  // On two lines, each line keeps its place.
  const std::string lines = Texts("BT /F5 10 Tf 10 50 Td <00010002> Tj 0 12 Td <00030004> Tj ET");
  EXPECT_LT(lines.find("\uFEF4\uFE94"), lines.find("\u0627\uFE91")) << lines;
}

// Right-to-left text placed glyph by glyph from the right, in reading order: a piece
// whose end meets the run's start joins it as one element in reading order, placed
// from its left end; pieces whose positions do not agree stay apart, the right one
// first. F5's glyphs are 5 pixels wide at 10 points.
TEST_F(PDFTextTest, RightToLeftGlyphsPlacedFromTheRightJoinInReadingOrder) {
  const std::string glyphs =
      "BT /F5 10 Tf 1 0 0 1 40 50 Tm <0001> Tj 1 0 0 1 35 50 Tm <0002> Tj 1 0 0 1 30.05 50 Tm <0003> Tj "
      "1 0 0 1 25 50 Tm <0004> Tj ET";
  EXPECT_EQ(Texts(glyphs),
            "<text class=\"f0\" y=\"50\" x=\"25\" style=\"unicode-bidi:normal\">\uFE94\uFEF4\uFE91\u0627</text>\r");
  // Pieces of more than one glyph, each in drawing order, join the same way: the line
  // reads from its right end.
  EXPECT_EQ(Texts("BT /F5 10 Tf 1 0 0 1 40 50 Tm <00010002> Tj 1 0 0 1 30 50 Tm <00030004> Tj ET"),
            "<text class=\"f0\" y=\"50\" x=\"30\" style=\"unicode-bidi:normal\">\uFEF4\uFE94\u0627\uFE91</text>\r");
  // A gap: two elements, the right one first.
  const std::string gap = Texts("BT /F5 10 Tf 1 0 0 1 40 50 Tm <0001> Tj 1 0 0 1 30 50 Tm <0002> Tj ET");
  EXPECT_EQ(Count(gap, "<text"), 2) << gap;
  EXPECT_LT(gap.find("\uFE94"), gap.find("\uFEF4")) << gap;
  // Not joined: a left-to-right letter, another baseline, another style, a piece with
  // shifts of its own.
  for (const char* content :
       {"BT /F5 10 Tf 1 0 0 1 40 50 Tm <0001> Tj 1 0 0 1 35 50 Tm <0005> Tj ET",
        "BT /F5 10 Tf 1 0 0 1 40 50 Tm <0001> Tj 1 0 0 1 35 52 Tm <0002> Tj ET",
        "BT /F5 10 Tf 1 0 0 1 40 50 Tm <0001> Tj /F5 12 Tf 1 0 0 1 34 50 Tm <0002> Tj ET",
        "BT /F5 10 Tf 1 0 0 1 40 50 Tm <0001> Tj 1 0 0 1 30 50 Tm [<0002> -1000 <0003>] TJ ET"}) {
    SCOPED_TRACE(content);
    EXPECT_EQ(Count(Texts(content), "<text"), 2);
  }
}

// --- the text mode ---

// Each line's right-to-left stretches are put in reading order, the words of a line
// drawn one by one taken together.
TEST_F(PDFTextTest, PlainTextGivesRightToLeftLinesInReadingOrder) {
  EXPECT_EQ(Plain("BT /F5 10 Tf 10 50 Td <00010002> Tj 12 0 Td <00030004> Tj ET"),
            "\r\u200E\u0627\uFE91 \uFEF4\uFE94");
  EXPECT_EQ(Plain("BT /F5 10 Tf 10 50 Td <00010002> Tj 0 -12 Td <00030004> Tj ET"),
            "\r\u200E\uFEF4\uFE94\r\u200E\u0627\uFE91");
  // Left-to-right text around it keeps its place; a number reads left to right.
  EXPECT_EQ(Plain("BT /F5 10 Tf 10 50 Td <0005000100020006000600030005> Tj ET"),
            "\r\u200EA\uFE91" "11" "\uFEF4\uFE94A");
}

// Right-to-left text drawn from the right reads in order in plain text too: glyphs
// whose positions meet join their run, and a word drawn back to the left of the one
// before goes before it on the line.
TEST_F(PDFTextTest, PlainTextReadsRightToLeftTextDrawnFromTheRight) {
  EXPECT_EQ(Plain("BT /F5 10 Tf 1 0 0 1 40 50 Tm <0001> Tj 1 0 0 1 35 50 Tm <0002> Tj 1 0 0 1 30 50 Tm <0003> Tj "
                  "1 0 0 1 25 50 Tm <0004> Tj ET"),
            "\r\u200E\uFE94\uFEF4\uFE91\u0627");
  EXPECT_EQ(Plain("BT /F5 10 Tf 1 0 0 1 60 50 Tm <00010002> Tj 1 0 0 1 30 50 Tm <00030004> Tj ET"),
            "\r\u200E\uFEF4\uFE94 \u0627\uFE91");
  // Left-to-right words drawn back on the line keep their content order.
  EXPECT_EQ(Plain("BT /F1 10 Tf 1 0 0 1 60 50 Tm (AB) Tj 1 0 0 1 20 50 Tm (CD) Tj ET"), "\rAB CD");
}

TEST_F(PDFTextTest, PlainTextHasBlanksAtWordGaps) {
  // AB ends at 23.34: CD at 25.5 is a gap above a sixth of the size and below a quarter.
  EXPECT_EQ(Plain("BT /F1 10 Tf 10 50 Td (AB) Tj 15.5 0 Td (CD) Tj ET"), "\rAB CD");
  EXPECT_EQ(Plain("BT /F1 10 Tf 10 50 Td [(AB) -300 (CD)] TJ ET"), "\rAB CD");
  EXPECT_EQ(Plain("BT /F1 10 Tf 10 50 Td (AB) Tj 14 0 Td (CD) Tj ET"), "\rABCD");
  // A quarter of the size or more on the same baseline counts as a new line.
  EXPECT_EQ(Plain("BT /F1 10 Tf 10 50 Td (AB) Tj 16 0 Td (CD) Tj ET"), "\rAB\rCD");
}

// A label drawn at the right edge and then the line's text, drawn far back on the same
// baseline, stay two words; a small step back (a kern) joins the letters.
TEST_F(PDFTextTest, PlainTextKeepsABlankAfterAMoveFarBackOnTheLine) {
  EXPECT_EQ(Plain("BT /F1 10 Tf 400 50 Td ([Function]) Tj -380 0 Td (int f) Tj ET"), "\r[Function] int f");
  EXPECT_EQ(Plain("BT /F1 10 Tf 400 50 Td ([Function]) Tj -380 -0.5 Td (int f) Tj ET"), "\r[Function] int f");
  EXPECT_EQ(Plain("BT /F1 10 Tf 10 50 Td (AB) Tj 12 0 Td (CD) Tj ET"), "\rABCD");
  // Far back on another line is a new line, with no blank.
  EXPECT_EQ(Plain("BT /F1 10 Tf 400 50 Td ([Function]) Tj -380 -12 Td (int f) Tj ET"), "\r[Function]\rint f");
}

TEST_F(PDFTextTest, PlainTextBreaksLinesAndJoinsHyphenatedWords) {
  EXPECT_EQ(Plain("BT /F1 10 Tf 10 50 Td (one) Tj 0 -12 Td (two) Tj ET"), "\rone\rtwo");
  EXPECT_EQ(Plain("BT /F1 10 Tf 12 TL 10 50 Td (hy-) Tj T* (phen) Tj ET"), "\rhyphen");
  EXPECT_EQ(Plain("BT /F1 10 Tf 12 TL 10 50 Td (one) Tj (two) ' ET"), "\rone\rtwo");
}

TEST_F(PDFTextTest, PlainTextKeepsTabsAndSkipsType3Glyphs) {
  EXPECT_EQ(Plain("BT /F1 10 Tf 10 50 Td (A\\tB) Tj ET"), "\rA\tB");
  EXPECT_EQ(Plain("BT /F3 10 Tf 10 50 Td (aa) Tj ET"), "\r");
}

TEST_F(PDFTextTest, PlainTextIgnoresDrawingAndMarkedContent) {
  EXPECT_EQ(Plain("q 2 0 0 2 0 0 cm 0 0 10 10 re f BT /F1 10 Tf 10 50 Td /P BMC (AB) Tj EMC ET Q"), "\rAB");
}

// --- replacement text ---

TEST_F(PDFTextTest, AReplacementTextIsWrittenOnceWithTheAdvanceOfItsGlyphs) {
  // Code octal 256 is the fi ligature of the standard encoding (its own text here is
  // U+00AE): with 1 unit of character spacing the two characters keep the one glyph's
  // spacing, so A follows without a shift.
  EXPECT_EQ(Texts("BT /F1 10 Tf 1 Tc 10 50 Td /Span << /ActualText (fi) >> BDC (\\256) Tj EMC (A) Tj ET"),
            "<text class=\"f0\" y=\"50\" dx=\"10 1\">fiA</text>\r");
  // The second glyph of the span writes nothing but still moves the text on: A goes
  // on where it ends, with no shift back.
  EXPECT_EQ(Texts("BT /F1 10 Tf 10 50 Td /Span << /ActualText (fi) >> BDC (\\256) Tj (\\256) Tj EMC (A) Tj ET"),
            "<text class=\"f0\" y=\"50\" x=\"10\">fiA</text>\r");
}

TEST_F(PDFTextTest, ReplacementTextsFromInlineAndNamedPropertyLists) {
  struct TCase {
    std::string_view Content;
    std::string_view Text;
  };
  const TCase cases[] = {
      // An empty replacement suppresses the span's text; one of blanks only is ignored.
      {"/Span << /ActualText () >> BDC (AB) Tj EMC", ""},
      {"/Span << /ActualText (  ) >> BDC (AB) Tj EMC", ">AB<"},
      {"/Span << /ActualText <FEFF200B> >> BDC (AB) Tj EMC", ">AB<"},
      // Nested deeper than the dictionary, or under another key, it is no replacement.
      {"/Span << /Alt << /ActualText (no) >> >> BDC (AB) Tj EMC", ">AB<"},
      {"/Span << /ActualText [(no)] >> BDC (AB) Tj EMC", ">AB<"},
      // By name from the page's Properties; a number there leaves the glyphs.
      {"/Span /MC0 BDC (AB) Tj EMC", ">xy<"},
      {"/Span /MC1 BDC (AB) Tj EMC", ">AB<"},
      {"/Span /Missing BDC (AB) Tj EMC", ">AB<"},
      // An inner span keeps the outer replacement; the text after EMC is its own.
      {"/Span << /ActualText (x) >> BDC /P BMC (A) Tj EMC /Span << /ActualText (y) >> BDC (B) Tj EMC EMC (C) Tj",
       ">xC<"},
      // An EMC without its BMC does nothing.
      {"EMC EMC /Span << /ActualText (x) >> BDC (A) Tj EMC (B) Tj", ">xB<"},
      // A span left open ends with the stream.
      {"/Span << /ActualText (x) >> BDC (A) Tj (B) Tj", ">x<"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Content);
    const std::string out = Texts("BT /F1 10 Tf 10 50 Td " + std::string(c.Content) + " ET");
    if (c.Text.empty())
      EXPECT_EQ(out, "");
    else
      EXPECT_NE(out.find(c.Text), std::string::npos) << out;
  }
}

TEST_F(PDFTextTest, AReplacementOverType3GlyphsIsWrittenInvisibleOnce) {
  const std::string text = Texts("BT /F3 10 Tf 10 50 Td /Span << /ActualText (xyz) >> BDC (a) Tj (a) Tj EMC ET");
  EXPECT_EQ(text, "<text class=\"f0\" y=\"50\" x=\"10\">xyz</text>\r");
  EXPECT_NE(Css().find("fill:transparent"), std::string::npos);
  // Both glyphs are still drawn, the second 6 units on.
  EXPECT_NE(Svg.find("M10 49h6 v6 h-6 z"), std::string::npos) << Svg;
  EXPECT_NE(Svg.find("M16 49h6 v6 h-6 z"), std::string::npos) << Svg;
}

TEST_F(PDFTextTest, AReplacementLongerThanItsGlyphsGrowsTheLine) {
  const std::string longText(5000, 'w');
  const std::string out =
      Texts("BT /F1 10 Tf 10 50 Td /Span << /ActualText (" + longText + ") >> BDC (A) Tj EMC ET");
  EXPECT_NE(out.find(longText), std::string::npos);
  // Replacements are cut at their bound.
  const std::string huge(kPdfMaxActualTextChars + 100, 'v');
  const std::string cut = Texts("BT /F1 10 Tf 10 50 Td /Span << /ActualText (" + huge + ") >> BDC (A) Tj EMC ET");
  EXPECT_EQ(Count(cut, "v"), kPdfMaxActualTextChars);
}

TEST_F(PDFTextTest, TheTextModeSkipsReplacementTexts) {
  EXPECT_EQ(Plain("BT /F1 10 Tf 10 50 Td /Span << /ActualText (x) >> BDC (AB) Tj EMC ET"), "\rAB");
}

}  // namespace
}  // namespace tests::pdf
