/*
 * Parses short RTF inputs and compares what the processor leaves behind with exact expected
 * values. Character formatting is judged by the HTML of the body, paragraph formatting and borders
 * by the state the parser ends in, and the font and colour tables by their entries. Rows of
 * constant tables feed the parameterised suites, one test a row, while the code page and line
 * height helpers are called directly. The last test goes round the RTF words and fills the text
 * buffer by hand.
 */
#include "vyk/htoffice/rtf/RTFCharFormat.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/rtf/RTFDumps.h"
#include "vyk/htoffice/rtf/RTFFonts.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"

namespace tests::rtf {
namespace {

// Name becomes the last part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
struct TRunCase {
  const char* Name;
  const char* Rtf;
  // The body's paragraphs joined by "|".
  const char* Body;
};

class RTFRunCase : public testing::TestWithParam<TRunCase> {};

// The comparison is on the whole string, so the order of style declarations, the spans' borders
// and even a doubled semicolon are part of what a row fixes.
TEST_P(RTFRunCase, GivesItsRuns) {
  const auto p = Parsed(GetParam().Rtf);
  EXPECT_EQ(BodyText(*p), GetParam().Body);
}

// The leading semicolon ends an empty entry 0, the automatic colour; red is entry 1 and black
// entry 2. A macro, because the rows join it to the neighbouring literals at compile time, which a
// constant could not do.
#define RED_TABLE "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue0;}"

const TRunCase kRunCases[] = {
    {"BoldWithParameterOne", "{\\rtf1\\b1 a}", "<span style=\"font-weight:bold;\">a</span>"},
    {"ItalicOnAndOff", "{\\rtf1\\i a\\i0 b}", "<span style=\"font-style:italic;\">a</span><span>b</span>"},
    {"CapsWithoutParameter", "{\\rtf1\\caps a}", "<span style=\"text-transform:uppercase;\">a</span>"},
    {"CapsZero", "{\\rtf1\\caps\\caps0 a}", "<span>a</span>"},
    {"Emboss", "{\\rtf1\\embo a}", "<span style=\"text-shadow:-1px -1px white;\">a</span>"},
    {"FontSizeZero", "{\\rtf1\\fs0 a}", "<span style=\"font-size:0pt;\">a</span>"},
    {"FontSizeHalfPoint", "{\\rtf1\\fs21 a}", "<span style=\"font-size:10.5pt;\">a</span>"},
    {"FontSizeWhole", "{\\rtf1\\fs24 a}", "<span style=\"font-size:12pt;\">a</span>"},
    {"RightToLeftAndBack", "{\\rtf1\\rtlch a\\ltrch b}", "<span style=\"direction:rtl;\">a</span><span>b</span>"},
    {"LoweredText", "{\\rtf1 a\\dn4 b}", "<span>a</span><span style=\"position:relative;top:2pt;;\">b</span>"},
    {"ColourFromTheTable", "{\\rtf1" RED_TABLE "\\cf1 a}", "<span style=\"color:#ff0000;\">a</span>"},
    {"AutomaticColourRemovesTheColour", "{\\rtf1" RED_TABLE "\\cf1 a\\cf0 b}",
     "<span style=\"color:#ff0000;\">a</span><span>b</span>"},
    {"BlackEntryIsBlack", "{\\rtf1" RED_TABLE "\\cf2 a}", "<span style=\"color:#000000;\">a</span>"},
    {"ColourPastTheTableRemovesIt", "{\\rtf1" RED_TABLE "\\cf1 a\\cf9 b}",
     "<span style=\"color:#ff0000;\">a</span><span>b</span>"},
    {"HighlightOnABlackEntry", "{\\rtf1" RED_TABLE "\\highlight2 a}",
     "<span style=\"background-color:#000000;\">a</span>"},
    {"HighlightZeroRemoves", "{\\rtf1" RED_TABLE "\\highlight1 a\\highlight0 b}",
     "<span style=\"background-color:#ff0000;\">a</span><span>b</span>"},
    {"FontFamilyFromTheTable", "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times New Roman;}}\\f1 a}",
     "<span style=\"font-family:'Times New Roman';\">a</span>"},
    {"FontNameIsEscaped", "{\\rtf1{\\fonttbl{\\f1 A'}{\\f2 B;}}\\f1 a}",
     "<span style=\"font-family:'A\\27 ';\">a</span>"},
    {"FontTableWithoutInnerGroups", "{\\rtf1{\\fonttbl\\f3 Courier;}\\f3 a}",
     "<span style=\"font-family:'Courier';\">a</span>"},
    {"SymbolFontChangesNothing", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 SYMBOL;}}\\f0\\f1 a}",
     "<span style=\"font-family:'Arial';\">a</span>"},
    // Symbol is not installed: its bullet, escaped or private-use, shows as U+2022.
    {"SymbolFontEscapedBullet", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\f0 a{\\f1 \\'b7}\\'b7}",
     "<span style=\"font-family:'Arial';\">a\xE2\x80\xA2\xC2\xB7</span>"},
    // Outside a symbol font, Symbol's private-use codes, which no installed face
    // draws, show their meaning too (boxes for the box slots); the plain byte is text.
    {"SymbolFontPrivateUseBullet", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\f0{\\f1 \\u-3913?}\\u-3913?}",
     "<span style=\"font-family:'Arial';\">\xE2\x80\xA2\xE2\x80\xA2</span>"},
    {"PrivateUseBulletWithoutAFont", "{\\rtf1 a\\u-3913?b\\u-3968?\\u-3841?\\u-4065?}",
     "<span>a\xE2\x80\xA2" "b&squ;&squ;\xEF\x80\x9F</span>"},
    {"WingdingsKeepsItsPrivateUseCodes", "{\\rtf1{\\fonttbl{\\f1 Wingdings;}}\\f1\\u-3908?}",
     "<span style=\"font-family:'Wingdings';\">\xEF\x82\xBC</span>"},
    {"SymbolFontPrivateUseAlpha", "{\\rtf1{\\fonttbl{\\f1 Symbol;}}\\f1\\u61537?}", "<span>\xCE\xB1</span>"},
    {"UnknownFontChangesNothing", "{\\rtf1\\f7 a}", "<span>a</span>"},
    {"FontCodePageDecodes", "{\\rtf1\\ansicpg1252{\\fonttbl{\\f1\\fcharset204 Arial Cyr;}}\\f1 \\'c0}",
     "<span style=\"font-family:'Arial Cyr';\">\xD0\x90</span>"},
    {"FontCodePageEndsWithItsGroup", "{\\rtf1\\ansicpg1252{\\fonttbl{\\f1\\fcharset204 Arial Cyr;}}{\\f1 \\'c0}\\'c0}",
     "<span style=\"font-family:'Arial Cyr';\">\xD0\x90</span><span>\xC3\x80</span>"},
    // \plain and \pard go back to the document's code page; \plain also drops the font and
    // so its code page, while \pard keeps the font's.
    {"PlainResetsTheCodePage", "{\\rtf1\\ansicpg1252{\\fonttbl{\\f1\\fcharset204 Arial Cyr;}}\\f1 \\'c0\\plain \\'c0}",
     "<span style=\"font-family:'Arial Cyr';\">\xD0\x90</span><span>\xC3\x80</span>"},
    {"PlainResetsTheLanguagesCodePage", "{\\rtf1\\ansicpg1252\\lang1049 \\'c0\\plain \\'c0}",
     "<span>\xD0\x90</span><span>\xC3\x80</span>"},
    {"PardResetsTheLanguagesCodePage", "{\\rtf1\\ansicpg1252\\lang1049 \\'c0\\pard \\'c0}",
     "<span>\xD0\x90\xC3\x80</span>"},
    {"PardKeepsTheFontsCodePage", "{\\rtf1\\ansicpg1252{\\fonttbl{\\f1\\fcharset204 Arial Cyr;}}\\f1 \\'c0\\pard \\'c0}",
     "<span style=\"font-family:'Arial Cyr';\">\xD0\x90\xD0\x90</span>"},
    {"LanguageSelectsItsCodePage", "{\\rtf1\\ansicpg1252\\lang1049 \\'c0}", "<span>\xD0\x90</span>"},
    {"UnlistedLanguageKeepsTheCodePage", "{\\rtf1\\ansicpg1251\\lang1081 \\'c0}", "<span>\xD0\x90</span>"},
    {"SpecialCharacters", "{\\rtf1\\bullet\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote}",
     "<span>\xE2\x80\xA2\xE2\x80\x94\xE2\x80\x93\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D</span>"},
    {"SpecialCharacterTakesTheRunStyle", "{\\rtf1\\b a\\bullet}", "<span style=\"font-weight:bold;\">a\xE2\x80\xA2</span>"},
    {"TablesLeaveNoText", "{\\rtf1{\\fonttbl{\\f0{\\*\\panose 0}{\\*\\falt X}Arial;}}" RED_TABLE "x}", "<span>x</span>"},
    // Hidden text is written nowhere, to its group's end or \v0; small capitals show as
    // such; the text for readers without nested tables is left out with its paragraphs.
    {"HiddenTextIsLeftOut", "{\\rtf1 visible {\\v hidden} a\\v b\\v0 c}", "<span>visible </span><span> a</span><span>c</span>"},
    {"AHiddenParagraphOpensNoText", "{\\rtf1{\\v hidden}\\par x}", "&nbsp;|<span>x</span>"},
    {"SmallCaps", "{\\rtf1{\\scaps Small}\\scaps0 x}", "<span style=\"font-variant:small-caps;\">Small</span><span>x</span>"},
    {"NoNestedTablesFallbackIsSkipped", "{\\rtf1 a{\\nonesttables FALLBACK\\par}b}", "<span>ab</span>"},
};

// Turns the row's Name into the test's name in place of a running number, so a failure names its
// case and inserting a row renames no other test.
INSTANTIATE_TEST_SUITE_P(Table, RTFRunCase, testing::ValuesIn(kRunCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Font 1 is defined twice. The second definition neither replaces the name or code page nor adds
// to the count, which stays at 2. Charset 204 gives code page 1251; font 2 names no charset and
// keeps 0.
TEST(RTFFontTable, FirstDefinitionWinsAndCharsetGivesTheCodePage) {
  const auto p = Parsed("{\\rtf1{\\fonttbl{\\f1\\fcharset204 Arial Cyr;}{\\f1\\fcharset0 Other;}{\\f2 Plain;}}}");
  ASSERT_EQ(p->FFonts.Count(), 2);
  const vyk::TRTFFont* cyr = p->FFonts.Font(1);
  // Stops the test here when the font is missing, since the lines below read through the pointer.
  ASSERT_NE(cyr, nullptr);
  EXPECT_EQ(Utf8(cyr->Name), "Arial Cyr");
  EXPECT_EQ(cyr->CodePage, 1251);
  ASSERT_NE(p->FFonts.Font(2), nullptr);
  EXPECT_EQ(p->FFonts.Font(2)->CodePage, 0);
}

// The default font number is kept even though no font 3 is ever defined, and the text then carries
// no font family.
TEST(RTFFontTable, EmptyTableAndDefaultFont) {
  const auto p = Parsed("{\\rtf1\\deff3{\\fonttbl}a}");
  EXPECT_EQ(p->FFonts.Count(), 0);
  EXPECT_EQ(p->FDefaultFont, 3);
  EXPECT_EQ(BodyText(*p), "<span>a</span>");
}

// Ten fonts more than the limit are offered. The surplus is dropped, but its groups must still be
// read to their end, or the x after the table would be lost or the names would show as text.
TEST(RTFFontTable, HoldsNoMoreThanItsLimit) {
  std::string rtf = "{\\rtf1{\\fonttbl";
  for (int i = 0; i < vyk::kRTFMaxFonts + 10; ++i) rtf += "{\\f" + std::to_string(i) + " F;}";
  rtf += "}x}";
  const auto p = Parsed(rtf);
  EXPECT_EQ(p->FFonts.Count(), vyk::kRTFMaxFonts);
  EXPECT_EQ(BodyText(*p), "<span>x</span>");
}

// Serves the language test below too, where Charset holds a language number.
struct TCharsetCase {
  int64_t Charset;
  int32_t CodePage;
};

// Charset 1 gives 0, and so do numbers without a code page, here 3 and 82, and those just outside
// a byte, -1 and 256. A caller therefore cannot tell these apart by the result.
TEST(RTFFontTable, CharsetTable) {
  const TCharsetCase cases[] = {{0, 1252}, {1, 0},     {2, 2},       {77, 10000}, {89, 10007}, {128, 932},
                                {130, 1361}, {136, 950}, {161, 1253}, {204, 1251}, {222, 874}, {238, 1250},
                                {254, 437}, {255, 850}, {3, 0},       {82, 0},     {-1, 0},    {256, 0}};
  for (const TCharsetCase& c : cases) EXPECT_EQ(vyk::CharsetToCodePage(c.Charset), c.CodePage) << c.Charset;
}

// The second argument is what an unlisted language gets back. 77 is no result of the listed rows,
// so seeing it for 1081, 0 and -1 proves that the fallback was returned and not a table entry.
TEST(RTFFontTable, LanguageTable) {
  const TCharsetCase cases[] = {{1033, 1252}, {1078, 1252}, {1053, 1252}, {20490, 1252}, {1052, 1250},
                                {1060, 1250}, {1049, 1251}, {2115, 1251}, {1032, 1253},  {1055, 1254},
                                {1037, 1255}, {1061, 1257}, {1066, 1258}, {1025, 1256},  {1056, 1256},
                                {1041, 932},  {1042, 949},  {1028, 950},  {2052, 20936}, {1081, 77},
                                {0, 77},      {-1, 77}};
  for (const TCharsetCase& c : cases) EXPECT_EQ(vyk::LangToCodePage(c.Charset, 77), c.CodePage) << c.Charset;
}

// Components are not reset between entries. The first semicolon stores 0, the next stores red as
// FF0000, and the last entry sets green alone while red is still 255, which makes FFFF00.
TEST(RTFColorTable, EntriesCarryTheirComponents) {
  const auto p = Parsed("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\green255;}}");
  EXPECT_EQ(p->FColors, (std::vector<int32_t>{0, 0xFF0000, 0xFFFF00}));
}

// Each component is limited to 0 to 255 by itself: 999 becomes 255, -5 becomes 0 and 300 becomes
// 255, giving FF00FF. With no semicolon in front, this colour is entry 0 and no empty entry is put
// before it.
TEST(RTFColorTable, ComponentsAreClampedAndTheTableStartsAtTheFirstWord) {
  const auto p = Parsed("{\\rtf1{\\colortbl\\red999\\green-5\\blue300;}}");
  EXPECT_EQ(p->FColors, (std::vector<int32_t>{0xFF00FF}));
}

// The leading semicolon takes entry 0, so the red entries begin at index 1 and more than ten of
// them find no room. Entry 1 must still resolve after the overflow, as the colour 010000 of the x
// shows.
TEST(RTFColorTable, HoldsNoMoreThanItsLimit) {
  std::string rtf = "{\\rtf1{\\colortbl;";
  for (int i = 0; i < vyk::kRTFMaxColors + 10; ++i) rtf += "\\red1;";
  rtf += "}\\cf1 x}";
  const auto p = Parsed(rtf);
  EXPECT_EQ(p->FColors.size(), static_cast<size_t>(vyk::kRTFMaxColors));
  EXPECT_EQ(BodyText(*p), "<span style=\"color:#010000;\">x</span>");
}

// Negative parameters wrap to 16 bits, so -2 becomes 65536 - 2 = 65534. Only -1 is an exception:
// it gives 0 and not 65535.
TEST(RTFCodePage, AnsiCodePageMinusOneIsTheSystemDefault) {
  const auto p = Parsed("{\\rtf1\\ansicpg-1 x}");
  EXPECT_EQ(p->FAnsiCodePage, 0);
  const auto q = Parsed("{\\rtf1\\ansicpg-2 x}");
  EXPECT_EQ(q->FAnsiCodePage, 65534);
}

// Rtf is a bare fragment with no outer group. Formatting ends with its group, so a closing brace
// after the words would take it away before the test reads the state.
struct TParaCase {
  const char* Name;
  const char* Rtf;
  // The paragraph style of the processor's current state.
  const char* Style;
};

class RTFParaStyleCase : public testing::TestWithParam<TParaCase> {};

// Reads the state directly, so the rows need no text and no finished paragraph.
TEST_P(RTFParaStyleCase, SetsTheParagraphStyle) {
  const auto p = Parsed(GetParam().Rtf);
  EXPECT_EQ(Utf8(p->FState->ParaStyle.AsString()), GetParam().Style);
}

// Indents are twips, 20 to the point, cut to whole points: -360 gives -18, 725 gives 36 from
// 36.25, and -10 gives 0 from -0.5. A shading index past the colour table leaves the earlier
// colour standing, unlike \cf, where such an index removes it.
const TParaCase kParaCases[] = {
    {"IndentNegative", "\\fi-360", "text-indent:-18pt;"},
    {"IndentTruncatesTowardZero", "\\fi-10", "text-indent:0pt;"},
    {"IndentPositive", "\\fi725", "text-indent:36pt;"},
    {"Shading", RED_TABLE "\\cbpat1", "background-color:#ff0000;"},
    {"ShadingZeroRemoves", RED_TABLE "\\cbpat1\\cbpat0", ""},
    {"ShadingPastTheTableKeeps", RED_TABLE "\\cbpat1\\cbpat7", "background-color:#ff0000;"},
};

INSTANTIATE_TEST_SUITE_P(Table, RTFParaStyleCase, testing::ValuesIn(kParaCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TBorderCase {
  const char* Name;
  const char* Rtf;
  // Width, style and colour of each side, top right bottom left.
  const char* Border;
};

// Writes the four sides into one string, so a word that changes the wrong side fails as surely as
// one that changes nothing. A side never touched reads "0,,00000000".
std::string BorderLine(const vyk::TRTFBorder& B) {
  std::string out;
  for (size_t i = 0; i < 4; ++i) {
    char colour[16];
    // The cast makes the value fit the unsigned format even when the top byte is set. Eight hex
    // digits and the terminator fit the buffer.
    std::snprintf(colour, sizeof colour, "%08x", static_cast<unsigned>(B.Colors[i]));
    out += (i ? " " : "") + std::to_string(B.Widths[i]) + "," + Utf8(B.Styles[i]) + "," + colour;
  }
  return out;
}

class RTFBorderCase : public testing::TestWithParam<TBorderCase> {};

TEST_P(RTFBorderCase, DefinesTheBorder) {
  const auto p = Parsed(GetParam().Rtf);
  EXPECT_EQ(BorderLine(p->FState->Border), GetParam().Border);
}

// A side word selects the side that the following border words change. Widths are twips, 15 to the
// pixel, rounded up: 10 and 15 give 1 and 16 gives 2. A style sets a width of its own, 1 for
// \brdrs and 3 for \brdrdb, which a later \brdrw replaces. Colours get an opaque top byte once
// set, so automatic black, ff000000, differs from no colour, 00000000.
const TBorderCase kBorderCases[] = {
    {"SingleOnTop", "\\brdrt\\brdrs", "1,solid,00000000 0,,00000000 0,,00000000 0,,00000000"},
    {"WidthFifteenIsOnePixel", "\\brdrr\\brdrs\\brdrw15", "0,,00000000 1,solid,00000000 0,,00000000 0,,00000000"},
    {"WidthSixteenIsTwoPixels", "\\brdrb\\brdrdot\\brdrw16",
     "0,,00000000 0,,00000000 2,dotted,00000000 0,,00000000"},
    {"WidthTenRoundsUp", "\\brdrl\\brdrdash\\brdrw10", "0,,00000000 0,,00000000 0,,00000000 1,dashed,00000000"},
    {"DoubleIsThreePixelsDouble", "\\brdrt\\brdrdb", "3,double,00000000 0,,00000000 0,,00000000 0,,00000000"},
    {"ThickIsTwoPixels", "\\brdrt\\brdrth", "2,solid,00000000 0,,00000000 0,,00000000 0,,00000000"},
    {"NoneKeepsTheStyle", "\\brdrt\\brdrs\\brdrnone", "0,solid,00000000 0,,00000000 0,,00000000 0,,00000000"},
    {"ColourOfTheSide", RED_TABLE "\\brdrt\\brdrs\\brdrcf1", "1,solid,ffff0000 0,,00000000 0,,00000000 0,,00000000"},
    {"AutomaticColourIsOpaqueBlack", RED_TABLE "\\brdrt\\brdrcf0",
     "0,,ff000000 0,,00000000 0,,00000000 0,,00000000"},
    {"ColourPastTheTableChangesNothing", RED_TABLE "\\brdrt\\brdrcf9",
     "0,,00000000 0,,00000000 0,,00000000 0,,00000000"},
    {"CellWordsSelectSides", "\\clbrdrb\\brdrth\\clbrdrl\\brdrdashsm",
     "0,,00000000 0,,00000000 2,solid,00000000 1,dashed,00000000"},
};

INSTANTIATE_TEST_SUITE_P(Table, RTFBorderCase, testing::ValuesIn(kBorderCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Sl and SlMult are the parameters of \sl and \slmult; Kind is the rule expected from the pair.
struct TLineRuleCase {
  int32_t Sl;
  int32_t SlMult;
  int32_t Kind;
  // Points for a natural height of 12.
  double Points;
};

// Kind 0 keeps the natural height. Kind 1 is exact: -300 twips are 15 points. Kind 2 is a minimum:
// 300 gives 15, but 200 is only 10 points, so the natural 12 stays. Kind 3 multiplies by Sl / 240
// without regard to sign: 360 gives 1.5 x 12 = 18 and -480 gives 24. With SlMult 1, the values 0,
// 1000 and 240 of either sign all fall back to kind 0.
TEST(RTFLineHeight, RuleKindsAndHeights) {
  const TLineRuleCase cases[] = {
      {0, 0, 0, 12},     {1000, 1, 0, 12},  {-300, 0, 1, 15}, {300, 0, 2, 15},  {200, 0, 2, 12},
      {240, 1, 0, 12},   {-240, 1, 0, 12},  {360, 1, 3, 18},  {-480, 1, 3, 24}, {0, 1, 0, 12},
  };
  for (const TLineRuleCase& c : cases) {
    const int32_t kind = vyk::LineRuleKind(c.Sl, c.SlMult);
    EXPECT_EQ(kind, c.Kind) << c.Sl << " " << c.SlMult;
    // Takes the kind just computed and not the expected one, so the height is tested along the
    // path from the two RTF parameters to the points.
    EXPECT_DOUBLE_EQ(vyk::LineHeightPoints(kind, c.Sl, 12), c.Points) << c.Sl << " " << c.SlMult;
  }
}

// Two decimals at most, with closing zeros and the zero before the point dropped. Rounding works
// on the stored double: 1.005 lies just below its decimal value and gives 1, 0.135 lies just above
// and gives .14, and 0.125 is an exact tie that gives .12. The second clamp value does not fit 32
// bits, so it must be limited before it is narrowed.
TEST(RTFLineHeight, PointsCssAndClamp) {
  EXPECT_EQ(Utf8(vyk::PointsCss(13.8)), "13.8pt");
  EXPECT_EQ(Utf8(vyk::PointsCss(12)), "12pt");
  EXPECT_EQ(Utf8(vyk::PointsCss(1.005)), "1pt");
  EXPECT_EQ(Utf8(vyk::PointsCss(0.125)), ".12pt");
  EXPECT_EQ(Utf8(vyk::PointsCss(0.135)), ".14pt");
  EXPECT_EQ(vyk::ClampTwips(500000), 400000);
  EXPECT_EQ(vyk::ClampTwips(-9000000000LL), -400000);
  EXPECT_EQ(vyk::ClampTwips(240), 240);
}

// Each flush writes the pending text as a run with its own height, while the paragraph keeps the
// minimum. The smallest height comes in the middle, so keeping the first or the last value would
// fail.
TEST(RTFLineHeight, RunKeepsTheSmallestHeightOfItsParagraph) {
  vyk::TRTFProcessor p(Bytes("{\\rtf1}"));
  p.Parse();
  p.FText.Add(u"a<");
  p.FlushTextLineHeight(18);
  p.FText.Add(u"b");
  p.FlushTextLineHeight(13.8);
  p.FText.Add(u"c");
  p.FlushTextLineHeight(20);
  ASSERT_NE(p.FPara, nullptr);
  EXPECT_DOUBLE_EQ(p.FPara->LineHeight, 13.8);
  EXPECT_EQ(Utf8(p.FPara->Text),
            "<span style=\"line-height:18pt;\">a&lt;</span><span style=\"line-height:13.8pt;\">b</span>"
            "<span style=\"line-height:20pt;\">c</span>");
}

}  // namespace
}  // namespace tests::rtf
