// The unit and CSS text helpers the office readers share: twips to pixels, px integers,
// font-family values and their escapes, CSS points, one property of a style text, class
// words, blank texts, style appends, the style-chain guard and the DOCX even/odd setting.
#include <gtest/gtest.h>

#include <memory>

#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/OfficeCssText.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/word/WordProperty.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::office {
namespace {

using platform::String;

std::string Utf8(const String& S) { return platform::StringToUtf8(S); }

// Builds a tree from a markup snippet and hands its ownership to the caller. Nodes fetched with
// GetNode are plain pointers into that tree, so a test has to keep the returned root alive for as
// long as it uses them.
std::unique_ptr<vyk::THtmlNode> Parsed(const String& Html) {
  std::unique_ptr<vyk::THtmlNode> root(vyk::THtmlNode::Create(String()));
  root->Parse(Html, true);
  return root;
}

// A pixel is 15 twips (1440 twips and 96 pixels to the inch). The integer form rounds to the
// nearest pixel: 22 / 15 = 1.47 gives 1, 7 / 15 = 0.47 gives 0, 8 / 15 = 0.53 gives 1. Negative
// values mirror the positive ones, and TwipsToPxF keeps the fraction.
TEST(OfficeUnits, TwipsToWholeAndFractionalPixels) {
  const std::pair<int32_t, int32_t> cases[] = {{22, 1}, {7, 0}, {8, 1}, {225, 15}, {0, 0}, {-22, -1}, {1440, 96}};
  for (const auto& [twips, px] : cases) EXPECT_EQ(vyk::TwipsToPx(twips), px) << twips;
  EXPECT_DOUBLE_EQ(vyk::TwipsToPxF(22), 22 / 15.0);
  EXPECT_DOUBLE_EQ(vyk::TwipsToPxF(-7), -7 / 15.0);
}

// Blanks around the value and a leading minus are accepted. A fraction, another unit, a blank
// between digits, a missing number or one too big for int32_t makes the call return false.
TEST(OfficeUnits, ParsePxIntTakesOnlyWholePixels) {
  int32_t v = -1;
  EXPECT_TRUE(vyk::ParsePxInt(u" 12px ", v));
  EXPECT_EQ(v, 12);
  EXPECT_TRUE(vyk::ParsePxInt(u"-3px", v));
  EXPECT_EQ(v, -3);
  for (const char16_t* bad : {u"12.5px", u"px", u"12pt", u"", u"1 2px", u"-px", u"99999999999px"}) {
    EXPECT_FALSE(vyk::ParsePxInt(bad, v)) << Utf8(bad);
  }
}

TEST(OfficeUnits, HasNonZeroDigit) {
  EXPECT_FALSE(vyk::HasNonZeroDigit(u""));
  EXPECT_FALSE(vyk::HasNonZeroDigit(u"0pt"));
  EXPECT_FALSE(vyk::HasNonZeroDigit(u"0.00pt"));
  EXPECT_TRUE(vyk::HasNonZeroDigit(u"1.5pt"));
  EXPECT_TRUE(vyk::HasNonZeroDigit(u"-0.05pt"));
}

// The operand counts twentieths of a point, so 31 gives 1.55pt and -5 gives -.25pt without a
// leading zero. Results are held to 1584pt either way: 32000 / 20 would be 1600. A zero is written
// only when a current value exists to be overridden; with an empty one the result stays empty.
TEST(OfficeUnits, LetterSpacingOfACharacterProperty) {
  struct Case {
    int16_t Twips;
    const char16_t* Current;
    const char* Css;
  } cases[] = {{40, u"", "2pt"},      {0, u"0pt", "0pt"},      {0, u"1.5pt", "0pt"},  {32000, u"", "1584pt"},
               {-32000, u"", "-1584pt"}, {0, u"", ""},        {-5, u"", "-.25pt"}, {31, u"", "1.55pt"}};
  for (const Case& c : cases) {
    // The operand is stored low byte first, so -5 (0xFFFB) becomes FB FF.
    vyk::TWordProperty p{0x8840, {static_cast<uint8_t>(c.Twips & 0xFF), static_cast<uint8_t>((c.Twips >> 8) & 0xFF)}};
    EXPECT_EQ(Utf8(vyk::LetterSpacingCss(p, c.Current)), c.Css) << c.Twips << " " << Utf8(c.Current);
  }
}

// The earlier entry stays in the list, and Find has to return the later one for the same code.
// That is how a zero appended at the end cancels the 0x0140 set before it.
TEST(OfficeUnits, AddEmptyAppendsAWinningZeroEntry) {
  vyk::TWordPropertyList list;
  list.Props.push_back({0xA413, {0x40, 0x01}});
  list.AddEmpty(0xA413);
  ASSERT_EQ(list.Props.size(), 2u);
  EXPECT_EQ(list.Find(0xA413), &list.Props[1]);
  EXPECT_EQ(list.Find(0xA413)->Operand, (std::vector<uint8_t>{0, 0}));
}

// Quote takes effect only when something had to be escaped: Wingdings 2 stays bare although
// quoting is requested. Each escape is a backslash, lower-case hex digits and a space. The space
// ends the number; without it the B of A&B, itself a hex digit, would be read as part of the code,
// \26B.
TEST(OfficeCssText, EscapeFontFamily) {
  struct Case {
    const char16_t* Name;
    bool Quote;
    const char16_t* Css;
  } cases[] = {{u"", true, u""},
               {u"A&B", true, u"'A\\26 B'"},
               {u"A\tB", false, u"A\\9 B"},
               {u"Wingdings 2", true, u"Wingdings 2"},
               {u"Times New Roman", false, u"Times New Roman"},
               {u"a;b", true, u"'a\\3b b'"},
               {u"{x}", false, u"\\7b x\\7d "},
               {u"\u007F\"", false, u"\\7f \\22 "},
               {u"caf\u00E9", true, u"caf\u00E9"}};
  for (const Case& c : cases) EXPECT_EQ(Utf8(vyk::CssEscapeFontFamily(c.Name, c.Quote)), Utf8(c.Css)) << Utf8(c.Name);
  EXPECT_EQ(Utf8(vyk::CssEscapeFontFace(u"A'B")), "A\\27 B");
  for (char16_t c = 0; c < 128; ++c) {
    // The expected set is written out on its own here and compared over the whole ASCII range, so
    // a character added to or dropped from NeedsCssEscape fails at its own code.
    const bool expected = c < 32 || c == 127 || String(u"\"&';<>\\{}").find(c) != String::npos;
    EXPECT_EQ(vyk::NeedsCssEscape(c), expected) << static_cast<int>(c);
  }
}

// Only the first entry counts. An unclosed quote or an empty quoted name gives an empty result and
// does not fall through to Arial. The !important mark is cut off in any letter case.
TEST(OfficeCssText, FirstFontFamily) {
  const std::pair<const char16_t*, const char*> cases[] = {{u"'Segoe UI', Arial !important", "Segoe UI"},
                                                           {u"Calibri, sans-serif", "Calibri"},
                                                           {u"'Segoe UI, Arial", ""},
                                                           {u"\"\", Arial", ""},
                                                           {u"  Arial  ", "Arial"},
                                                           {u"!IMPORTANT", ""},
                                                           {u"\"Times New Roman\"", "Times New Roman"}};
  for (const auto& [value, first] : cases) EXPECT_EQ(Utf8(vyk::FirstFontFamily(value)), first) << Utf8(value);
}

// Pixels are converted at 0.75 points each: 16px is 12 and 8.px is 6. Units match in any letter
// case, and a trailing !important is ignored.
TEST(OfficeCssText, ParseCssPoints) {
  const std::pair<const char16_t*, double> good[] = {
      {u"16px", 12}, {u"10.5PT", 10.5}, {u"0.0pt", 0}, {u".5pt", 0.5}, {u" 12pt !important", 12}, {u"8.px", 6}};
  for (const auto& [value, points] : good) {
    double p = -1;
    EXPECT_TRUE(vyk::ParseCssPoints(value, p)) << Utf8(value);
    EXPECT_DOUBLE_EQ(p, points) << Utf8(value);
  }
  // Signs, exponents, a blank before the unit and other units are refused. A zero depends on its
  // spelling: 0pt is refused here, while 0.0pt above is read as 0.
  for (const char16_t* bad : {u"-5pt", u"12 pt", u"12em", u"0pt", u"pt", u"1e2pt", u"1.2.3pt", u"+5pt"}) {
    double p = -1;
    EXPECT_FALSE(vyk::ParseCssPoints(bad, p)) << Utf8(bad);
  }
}

// Property names match whole, so height is not found inside line-height, nor width inside
// max-width. Blanks around the colon are allowed, and a value ends at a semicolon or closing
// brace. Where color is declared twice the later value, blue, is returned.
TEST(OfficeCssText, CssPropValue) {
  const char16_t* style = u"font-size : 12pt; line-height:1.2";
  EXPECT_EQ(Utf8(vyk::CssPropValue(style, u"font-size")), "12pt");
  EXPECT_EQ(Utf8(vyk::CssPropValue(style, u"height")), "");
  EXPECT_EQ(Utf8(vyk::CssPropValue(style, u"line-height")), "1.2");
  EXPECT_EQ(Utf8(vyk::CssPropValue(u"max-width:5px; width: 3px }", u"width")), "3px");
  EXPECT_EQ(Utf8(vyk::CssPropValue(u"p {color:red} x{color: blue;", u"color")), "blue");
  EXPECT_EQ(Utf8(vyk::CssPropValue(u"color red", u"color")), "");
}

TEST(OfficeCssText, ClassWordsAndBlankTexts) {
  EXPECT_TRUE(vyk::HasClassWord(u"part docbody", u"part"));
  EXPECT_TRUE(vyk::HasClassWord(u"part docbody", u"docbody"));
  EXPECT_FALSE(vyk::HasClassWord(u"party", u"part"));
  EXPECT_TRUE(vyk::IsBlankText(u""));
  EXPECT_TRUE(vyk::IsBlankText(u" \t\r\n"));
  EXPECT_FALSE(vyk::IsBlankText(u" \u00A0"));
  auto root = Parsed(u"<span style=\"float:footnote;x:y\"></span><span style=\"color:red\"></span>");
  vyk::THtNode* note = root->GetNode(0);
  vyk::THtNode* other = root->GetNode(1);
  EXPECT_TRUE(vyk::IsFootnoteFloatBlank(note, u"\u0002 \u00A0\t"));
  EXPECT_FALSE(vyk::IsFootnoteFloatBlank(note, u"\u00021"));
  EXPECT_FALSE(vyk::IsFootnoteFloatBlank(other, u""));
  EXPECT_FALSE(vyk::IsFootnoteFloatBlank(nullptr, u""));
}

// A semicolon is put in front of the new declaration only if the existing style lacks one at its
// end. Trailing blanks of the old value are kept, and a node without a style gets the bare
// declaration.
TEST(OfficeCssText, AppendStyle) {
  auto root = Parsed(u"<a></a><b style=\"color:red  \"></b><i style=\"x:y;\"></i>");
  const char* expected[] = {"width:1px", "color:red  ;width:1px", "x:y;width:1px"};
  for (int32_t i = 0; i < 3; ++i) {
    vyk::AppendStyle(root->GetNode(i), u"width:1px");
    EXPECT_EQ(Utf8(root->GetNode(i)->GetAttribute(u"style")), expected[i]) << i;
  }
}

// The third argument is the last index to look at, not a count: with 1 the entry visited[1] is
// still found, with 0 it is not. The starting node counts as part of the chain even though it is
// not in the array.
TEST(OfficeCssText, StyleChainGuard) {
  auto root = Parsed(u"<s></s><s></s><s></s><s></s>");
  const vyk::THtNode* n[] = {root->GetNode(0), root->GetNode(1), root->GetNode(2), root->GetNode(3)};
  const vyk::THtNode* visited[] = {n[1], n[2]};
  EXPECT_TRUE(vyk::IsInStyleChain(n[0], visited, 1, n[0]));
  EXPECT_TRUE(vyk::IsInStyleChain(n[0], visited, 1, n[2]));
  EXPECT_FALSE(vyk::IsInStyleChain(n[0], visited, 0, n[2]));
  EXPECT_FALSE(vyk::IsInStyleChain(n[0], visited, 1, n[3]));
  EXPECT_FALSE(vyk::IsInStyleChain(n[0], visited, 5, n[3]));
}

// The element alone switches the setting on, and so does a value other than off, 0 or false. The
// comparison is case-sensitive, which is why Off still counts as on.
TEST(OfficeCssText, DocxEvenAndOddHeaders) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"<w:settings><w:evenAndOddHeaders w:val=\"1\"/></w:settings>", true},
      {u"<w:settings><w:evenAndOddHeaders/></w:settings>", true},
      {u"<w:settings><w:evenAndOddHeaders w:val=\"off\"/></w:settings>", false},
      {u"<w:settings><w:evenAndOddHeaders w:val=\"0\"/></w:settings>", false},
      {u"<w:settings><w:evenAndOddHeaders w:val=\"false\"/></w:settings>", false},
      {u"<w:settings><w:evenAndOddHeaders w:val=\"Off\"/></w:settings>", true},
      {u"<w:settings><w:zoom/></w:settings>", false}};
  for (const auto& [xml, even] : cases) {
    auto settings = vyk::THtXMLNode::Create(xml);
    EXPECT_EQ(vyk::DocxEvenAndOddHeaders(settings.get()), even) << Utf8(xml);
  }
  // A missing settings tree means the setting is off, so callers need no null check of their own.
  EXPECT_FALSE(vyk::DocxEvenAndOddHeaders(nullptr));
}

}  // namespace
}  // namespace tests::office
