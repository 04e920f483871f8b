// The DOCX value conversions: lengths, line heights, colours, borders, widths, style
// class names, the highlight palette and the 64-bit attribute of the XML node.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::office {
namespace {

using platform::String;
using vyk::THtXMLNode;

// The caller owns the parsed element. The conversions under test are handed its raw pointer, so it
// has to stay in a variable until the checks on it are done.
std::unique_ptr<THtXMLNode> Xml(const std::u16string& Text) { return THtXMLNode::Create(Text); }
// Turns UTF-16 text into UTF-8 so that a failed check can stream the input that caused it.
std::string U8(const String& S) { return platform::StringToUtf8(S); }

TEST(DocxValues, Twips) {
  struct TCase {
    const char16_t* Text;
    int32_t Twips;
  };
  // Lengths with a unit go to whole points before they become twips, and a half goes to the even
  // number: 13.5pt gives 14 * 20 = 280, but 12.5pt gives 12 * 20 = 240. Text without a unit is
  // twips already. The unit is case-sensitive, so 12PT reads as 0, and a value too large for 32
  // bits stops at INT32_MAX. Only the first entry names its type; the other braces take theirs
  // from it.
  for (const TCase& c : {TCase{u"abc", 0}, {u"13.5pt", 280}, {u"12.5pt", 240}, {u"11pt", 220}, {u"-100", -100},
                         {u"720", 720}, {u"", 0}, {u"12PT", 0}, {u"1e9pt", INT32_MAX}, {u"nanpt", 0}})
    EXPECT_EQ(vyk::DocxTwips(c.Text), c.Twips) << U8(c.Text);
}

TEST(DocxValues, TwipsToPoints) {
  // The last argument says whether a negative input may pass: the same -100 gives 0 without it and
  // -100 / 20 = -5 with it.
  EXPECT_EQ(vyk::DocxTwipsToPt(u"-100", 20, false), u"0");
  EXPECT_EQ(vyk::DocxTwipsToPt(u"-100", 20, true), u"-5");
  EXPECT_EQ(vyk::DocxTwipsToPt(u"250", 20, false), u"12.5");
  // Border widths in eighths, a hanging indent negated.
  EXPECT_EQ(vyk::DocxTwipsToPt(u"4", 8, true), u".5");
  // The sign can come from the divisor instead: 360 / -20 = -18.
  EXPECT_EQ(vyk::DocxTwipsToPt(u"360", -20, true), u"-18");
  // The same division turns fiftieths of a percent into percent: 5000 / 50 = 100.
  EXPECT_EQ(vyk::DocxTwipsToPt(u"5000", 50, true), u"100");
}

TEST(DocxValues, EmuToPixelsIsTheSharedRoutine) {
  struct TCase {
    int64_t Emu;
    int32_t Px;
  };
  // A pixel is 9525 EMU and the result is the nearest whole one. The pair 14288 and 14287 stands
  // on both sides of 1.5 pixels (14287.5 EMU), and 4762 is just below half a pixel.
  for (const TCase& c : {TCase{914400, 96}, {14288, 2}, {14287, 1}, {4762, 0}, {0, 0}})
    EXPECT_EQ(vyk::EmuToPx(c.Emu), c.Px) << c.Emu;
}

TEST(DocxValues, ExactLineHeight) {
  struct TCase {
    const char16_t* Text;
    const char16_t* Css;
  };
  // Blanks around the number are dropped and fractions of a twip count: 241.2 / 20 = 12.06pt. Zero
  // and negative heights are kept as values, while text that does not read gives an empty string,
  // so a caller can tell "0pt" from no height at all. Upper-case PT is accepted here, unlike in
  // the twips conversion, and keeps its half point.
  for (const TCase& c : {TCase{u" 240 ", u"12pt"}, {u"12.5pt", u"12pt"}, {u"241.2", u"12.06pt"}, {u"0", u"0pt"},
                         {u"x", u""}, {u"-240", u"-12pt"}, {u"10.5PT", u"10.5pt"}, {u"-5.5", u""}, {u"", u""}})
    EXPECT_EQ(vyk::DocxExactLineHeight(c.Text), c.Css) << U8(c.Text);
}

TEST(DocxValues, LineUnitSwitch) {
  // Read once per process: each case runs in a fresh one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process has to set the variable before its first conversion, since the value read
  // then holds for the rest of the process. Its checks reach the parent only as an exit code: 0
  // when all three hold. With the switch on, a unit or a leading blank makes the height 0pt, and
  // plain twips still work.
  const auto set = [] {
    setenv("ZV_NO_DOCXLINEUNIT", "1", 1);
    const bool ok = vyk::DocxExactLineHeight(u"240") == u"12pt" && vyk::DocxExactLineHeight(u"12pt") == u"0pt" &&
                    vyk::DocxExactLineHeight(u" 240") == u"0pt";
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(set(), testing::ExitedWithCode(0), "");
  // Only some values turn the switch on: with "yes" the unit is still read.
  const auto other = [] {
    setenv("ZV_NO_DOCXLINEUNIT", "yes", 1);
    std::_Exit(vyk::DocxExactLineHeight(u"12pt") == u"12pt" ? 0 : 1);
  };
  EXPECT_EXIT(other(), testing::ExitedWithCode(0), "");
}

TEST(DocxValues, SectionLengthPixels) {
  // Fifteen twips make a pixel: 12240 / 15 = 816. A length in points goes through twips, 72 * 20 /
  // 15 = 96, and 22.5 / 15 = 1.5 rounds up to 2.
  EXPECT_EQ(vyk::SectionLengthPx(u"12240"), 816);
  EXPECT_EQ(vyk::SectionLengthPx(u"72pt"), 96);
  EXPECT_EQ(vyk::SectionLengthPx(u"22.5"), 2);
  EXPECT_EQ(vyk::SectionLengthPx(u"x"), 0);
  EXPECT_EQ(vyk::SectionLengthPx(u"nan"), 0);
}

TEST(DocxValues, StyleIdToClassKeepsTheSpaceRuleAndEscapesTheRest) {
  struct TCase {
    const char16_t* Id;
    const char16_t* Class;
  };
  // A space becomes a plain underscore; other characters that do not fit a class name become an
  // underscore and their code in lower-case hex without padding, so "." is _2e and a tab is _9.
  // Letters outside ASCII stay as they are.
  for (const TCase& c : {TCase{u"My Style", u"My_Style"}, {u"Heading1", u"Heading1"}, {u"a-b_c", u"a-b_c"},
                         {u"x.y", u"x_2ey"}, {u"a{b}", u"a_7bb_7d"}, {u"q\"<", u"q_22_3c"}, {u"\u00dcber", u"\u00dcber"},
                         {u"t\t", u"t_9"}})
    EXPECT_EQ(vyk::DocxStyleIdToClass(c.Id), c.Class) << U8(c.Id);
}

TEST(DocxValues, Colours) {
  struct TCase {
    const char16_t* Xml;
    const char16_t* Css;
  };
  // A missing value and "auto" both mean black but are written differently, and the border texts
  // below carry the same difference.
  for (const TCase& c : {TCase{u"<w:color w:val=\"FF0000\"/>", u"#ff0000"},
                         {u"<w:color w:val=\"auto\"/>", u"black"},
                         {u"<w:color/>", u"#000000"},
                         {u"<w:color w:val=\"red\"/>", u"#ff0000"},
                         // Unreadable: no colour rather than a transparent one.
                         {u"<w:color w:val=\"#12\"/>", u""}}) {
    auto e = Xml(c.Xml);
    EXPECT_EQ(vyk::DocxColorValue(e.get()), c.Css) << U8(c.Xml);
  }
}

TEST(DocxValues, HighlightPalette) {
  struct TCase {
    const char16_t* Name;
    uint32_t Color;
  };
  // Values are ARGB with full alpha. The names cannot simply go to the CSS colour parser: "green"
  // is 00FF00 here, while CSS green is 008000, which the palette calls darkGreen.
  for (const TCase& c : {TCase{u"black", 0xFF000000}, {u"blue", 0xFF0000FF}, {u"cyan", 0xFF00FFFF},
                         {u"green", 0xFF00FF00}, {u"magenta", 0xFFFF00FF}, {u"red", 0xFFFF0000},
                         {u"white", 0xFFFFFFFF}, {u"yellow", 0xFFFFFF00}, {u"darkBlue", 0xFF000080},
                         {u"darkCyan", 0xFF008080}, {u"darkGreen", 0xFF008000}, {u"darkMagenta", 0xFF800080},
                         {u"darkRed", 0xFF800000}, {u"darkYellow", 0xFF808000}, {u"darkGray", 0xFF808080},
                         {u"lightGray", 0xFFC0C0C0}})
    EXPECT_EQ(vyk::DocxHighlightColor(c.Name), c.Color) << U8(c.Name);
  // Other names are colour text; the palette is case-sensitive.
  EXPECT_EQ(vyk::DocxHighlightColor(u"darkyellow"), vyk::HtParseColor(u"darkyellow"));
}

TEST(DocxValues, BorderValues) {
  struct TCase {
    const char16_t* Xml;
    const char16_t* Node;
    const char16_t* Document;
  };
  // The two writers differ in the styles they keep: the node's keeps double, groove, ridge and
  // inset, the document's writes these as solid. Widths are eighths of a point, so 12 gives 1.5pt,
  // and a missing or unreadable one gives 0pt.
  for (const TCase& c : {
           TCase{u"<w:top w:val=\"single\" w:sz=\"4\" w:color=\"FF0000\"/>", u"solid #ff0000 .5pt", u"solid #ff0000 .5pt"},
           {u"<w:top w:val=\"nil\" w:sz=\"4\" w:color=\"FF0000\"/>", u"none", u"none"},
           {u"<w:top w:val=\"none\"/>", u"none", u"none"},
           {u"<w:top w:val=\"double\" w:sz=\"12\" w:color=\"auto\"/>", u"double black 1.5pt", u"solid black 1.5pt"},
           {u"<w:top w:val=\"threeDEmboss\" w:sz=\"8\"/>", u"groove #000000 1pt", u"solid #000000 1pt"},
           {u"<w:top w:val=\"threeDEngrave\" w:sz=\"8\"/>", u"ridge #000000 1pt", u"solid #000000 1pt"},
           {u"<w:top w:val=\"dashed\" w:sz=\"8\"/>", u"dashed #000000 1pt", u"dashed #000000 1pt"},
           {u"<w:top w:val=\"dotted\" w:sz=\"8\"/>", u"dotted #000000 1pt", u"dotted #000000 1pt"},
           {u"<w:top w:val=\"inset\" w:sz=\"8\"/>", u"inset #000000 1pt", u"solid #000000 1pt"},
           {u"<w:top w:val=\"wave\"/>", u"solid #000000 0pt", u"solid #000000 0pt"},
           // An unreadable colour is left out; a crafted width is a number.
           {u"<w:top w:val=\"single\" w:color=\"x;y\" w:sz=\"4;a\"/>", u"solid 0pt", u"solid 0pt"},
       }) {
    auto e = Xml(c.Xml);
    EXPECT_EQ(vyk::TDOCXNode::BorderValue(e.get()), c.Node) << U8(c.Xml);
    EXPECT_EQ(vyk::TDOCXDocument::BorderValue(e.get()), c.Document) << U8(c.Xml);
  }
}

TEST(DocxValues, ParseBordersCollapsesFourEqualSides) {
  vyk::TCSSStyleSet set;
  // The sides named start and end count as left and right, or the four would not collapse into one
  // border. The "between" line has no part in the comparison and is not written.
  auto four = Xml(
      u"<w:pBdr><w:top w:val=\"single\" w:sz=\"4\"/><w:start w:val=\"single\" w:sz=\"4\"/>"
      u"<w:bottom w:val=\"single\" w:sz=\"4\"/><w:end w:val=\"single\" w:sz=\"4\"/><w:between w:val=\"double\"/></w:pBdr>");
  vyk::TDOCXNode::ParseBorders(four.get(), set);
  EXPECT_EQ(set.AsString(), u"border:solid #000000 .5pt;");
  // The set is reused, so the first result has to go before the second parse.
  set.Clear();
  // One differing side is enough to write all four separately. The text lists them by name, not in
  // the order of the XML.
  auto top = Xml(
      u"<w:pBdr><w:top w:val=\"dashed\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/>"
      u"<w:bottom w:val=\"single\" w:sz=\"4\"/><w:right w:val=\"single\" w:sz=\"4\"/></w:pBdr>");
  vyk::TDOCXNode::ParseBorders(top.get(), set);
  EXPECT_EQ(set.AsString(),
            u"border-bottom:solid #000000 .5pt;border-left:solid #000000 .5pt;border-right:solid #000000 .5pt;"
            u"border-top:dashed #000000 .5pt;");
}

TEST(DocxValues, WidthValue) {
  struct TCase {
    const char16_t* Xml;
    const char16_t* Css;
  };
  // A number with % or pt is taken before the type is looked at, so 50% wins over dxa. Otherwise
  // the type decides: pct divides by 50 (2500 gives 50%), dxa by 20 (1440 gives 72pt), nil gives
  // 0, and auto or no type gives no width.
  for (const TCase& c : {TCase{u"<w:tcW w:w=\"50%\" w:type=\"dxa\"/>", u"50%"},
                         {u"<w:tcW w:w=\"12.5pt\"/>", u"12.5pt"},
                         {u"<w:tcW w:w=\"0\" w:type=\"auto\"/>", u""},
                         {u"<w:tcW w:w=\"5000\" w:type=\"pct\"/>", u"100%"},
                         {u"<w:tcW w:w=\"2500\" w:type=\"pct\"/>", u"50%"},
                         {u"<w:tcW w:w=\"1440\" w:type=\"dxa\"/>", u"72pt"},
                         {u"<w:tcW w:w=\"1440\" w:type=\"nil\"/>", u"0"},
                         {u"<w:tcW w:w=\"1440\"/>", u""},
                         // Only a number passes as it stands; anything else goes by the type.
                         {u"<w:tcW w:w=\"0;background:url(http://x/)pt\" w:type=\"dxa\"/>", u"0pt"},
                         {u"<w:tcW w:w=\"1;x:y%\"/>", u""},
                         {u"<w:tcW w:w=\"-5pt\" w:type=\"auto\"/>", u""}}) {
    auto e = Xml(c.Xml);
    EXPECT_EQ(vyk::DocxWidthValue(e.get()), c.Css) << U8(c.Xml);
  }
}

TEST(DocxValues, PercentText) {
  for (const char16_t* yes : {u"50%", u"12.5%", u"0%", u"100%"}) EXPECT_TRUE(vyk::DocxIsPercentText(yes)) << U8(yes);
  // Digits are needed on both sides of the point, with at most one point, no sign and no blank
  // before the percent sign.
  for (const char16_t* no : {u".5%", u"5.%", u"1.2.3%", u"-5%", u"%", u"", u"50", u"5 %"})
    EXPECT_FALSE(vyk::DocxIsPercentText(no)) << U8(no);
}

TEST(DocxValues, PercentStringSwitch) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With the switch on, 50% is no longer taken as it stands. It goes by its type and does not read
  // as a number there, hence 0% for pct and 0pt for dxa.
  const auto set = [] {
    setenv("ZV_NO_DOCXPCTSTRING", "1", 1);
    auto pct = THtXMLNode::Create(u"<w:tcW w:w=\"50%\" w:type=\"pct\"/>");
    auto dxa = THtXMLNode::Create(u"<w:tcW w:w=\"50%\" w:type=\"dxa\"/>");
    const bool ok = !vyk::DocxIsPercentText(u"50%") && vyk::DocxWidthValue(pct.get()) == u"0%" &&
                    vyk::DocxWidthValue(dxa.get()) == u"0pt";
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(set(), testing::ExitedWithCode(0), "");
}

TEST(DocxValues, FontFamilyTextKeepsDelimitersOut) {
  EXPECT_EQ(vyk::DocxFontFamilyText(u"Times New Roman"), u"Times New Roman");
  // Each delimiter becomes a CSS escape: a backslash, the hex code and a blank. The blank ends the
  // escape; without it the "b" after the semicolon would be read as one more hex digit, \3bb.
  EXPECT_EQ(vyk::DocxFontFamilyText(u"a';b{c}url(x)"), u"a\\27 \\3b b\\7b c\\7d url\\28 x\\29 ");
}

TEST(XMLNodeAttributes, Int64) {
  auto e = Xml(u"<a big=\"9000000000\" neg=\"-1\" empty=\"\" bad=\"12a\" max=\"9223372036854775807\""
               u" min=\"-9223372036854775808\" over=\"9223372036854775808\" plus=\"+7\"/>");
  EXPECT_EQ(e->GetAttrInt64(u"big"), 9000000000LL);
  EXPECT_EQ(e->GetAttrInt64(u"neg"), -1);
  EXPECT_EQ(e->GetAttrInt64(u"empty"), 0);
  EXPECT_EQ(e->GetAttrInt64(u"bad"), 0);
  EXPECT_EQ(e->GetAttrInt64(u"absent"), 0);
  EXPECT_EQ(e->GetAttrInt64(u"max"), INT64_MAX);
  EXPECT_EQ(e->GetAttrInt64(u"min"), INT64_MIN);
  // One above the largest value gives 0 rather than the nearest limit, unlike the twips
  // conversion, so it looks the same as an absent or unreadable attribute.
  EXPECT_EQ(e->GetAttrInt64(u"over"), 0);
  EXPECT_EQ(e->GetAttrInt64(u"plus"), 7);
}

}  // namespace
}  // namespace tests::office
