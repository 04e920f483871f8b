// Property containers to CSS: the style-set route (TDOCXNode::ParseStyle) with its
// overrides and clears across containers, and the text route (PropsToCSS) with its
// fixed literals.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::office {
namespace {

using platform::String;
using vyk::TCSSStyleSet;
using vyk::TDOCXNode;
using vyk::THtXMLNode;

// Feeds small hand-written property elements to the converter and compares the CSS with exact
// strings. In the style-set tests each container is parsed into a node tree and applied to one
// shared set, so a later container can override or clear what an earlier one left, and the set is
// then read back as text. The text-route tests pass one container to a single call that returns
// its declarations directly. The two routes differ on the same input, so an expectation of one
// can't be carried to the other. The theme text here serves the font tests of both.
const char16_t kTheme[] =
    u"<a:theme><a:themeElements><a:fontScheme><a:majorFont><a:latin typeface=\"Calibri Light\"/></a:majorFont>"
    u"<a:minorFont><a:latin typeface=\"O'Brien &lt;Sans&gt;\"/></a:minorFont></a:fontScheme></a:themeElements>"
    u"</a:theme>";

// The test framework builds a new fixture for each test, so the document and the set carry nothing
// from one test to the next.
class DocxParseStyle : public testing::Test {
 protected:
  // The containers in order into one set, as a document's defaults, style and direct
  // formatting are fed.
  String Apply(std::initializer_list<std::u16string> Containers, bool IsPara = false) {
    for (const std::u16string& x : Containers) {
      // The parsed tree lasts for one pass of the loop; what the next container meets is what the
      // set and the document hold.
      auto e = THtXMLNode::Create(x);
      TDOCXNode::ParseStyle(e.get(), Set, &Doc, IsPara);
    }
    // The text comes out ordered by property name, not in the order the elements were read, so
    // expected strings have to be written in that order.
    return Set.AsString();
  }
  // Clears the set but not the document, so a flag raised on Doc by one call is still up in the
  // next call of the same test.
  String Fresh(std::initializer_list<std::u16string> Containers, bool IsPara = false) {
    Set.Clear();
    return Apply(Containers, IsPara);
  }
  vyk::TDOCXDocument Doc;
  TCSSStyleSet Set;
};

// Switching off takes two forms: bold, italic and small caps write an explicit value that
// overrides a style, while caps, vanish and rtl leave no declaration.
TEST_F(DocxParseStyle, OnOffElements) {
  EXPECT_EQ(Fresh({u"<w:rPr><w:b/></w:rPr>"}), u"font-weight:bold;");
  EXPECT_EQ(Fresh({u"<w:rPr><w:b/></w:rPr>", u"<w:rPr><w:b w:val=\"off\"/></w:rPr>"}), u"font-weight:normal;");
  EXPECT_EQ(Fresh({u"<w:rPr><w:i w:val=\"false\"/><w:smallCaps w:val=\"0\"/></w:rPr>"}),
            u"font-style:normal;font-variant:none;");
  // "Off" is case-sensitive: "OFF" means on.
  EXPECT_EQ(Fresh({u"<w:rPr><w:i w:val=\"OFF\"/><w:caps/></w:rPr>"}), u"font-style:italic;text-transform:uppercase;");
  // The second container removes text-transform instead of writing none, so nothing is left of the
  // first.
  EXPECT_EQ(Fresh({u"<w:rPr><w:caps/></w:rPr>", u"<w:rPr><w:caps w:val=\"0\"/></w:rPr>"}), u"");
  EXPECT_EQ(Fresh({u"<w:rPr><w:vanish/><w:rtl/></w:rPr>"}), u"direction:rtl;display:none;");
  EXPECT_EQ(Fresh({u"<w:rPr><w:webHidden w:val=\"0\"/><w:rtl w:val=\"0\"/></w:rPr>"}), u"");
}

TEST_F(DocxParseStyle, UnderlineAndStrike) {
  // Both elements write the one text-decoration property, so the strike read after the underline
  // replaces it.
  EXPECT_EQ(Fresh({u"<w:rPr><w:u w:val=\"single\"/><w:strike/></w:rPr>"}), u"text-decoration:line-through;");
  // A strike that is off clears the shared property, and the underline set just before it goes
  // too.
  EXPECT_EQ(Fresh({u"<w:rPr><w:u w:val=\"double\"/><w:strike w:val=\"0\"/></w:rPr>"}), u"");
  EXPECT_EQ(Fresh({u"<w:rPr><w:u w:val=\"none\"/></w:rPr>"}), u"text-decoration:none;");
}

TEST_F(DocxParseStyle, ShadingWhiteOnlyOverABackground) {
  // White with nothing beneath it is dropped; the next case keeps it, since there it has to cover
  // the green of an earlier container.
  EXPECT_EQ(Fresh({u"<w:rPr><w:shd w:val=\"clear\" w:fill=\"FFFFFF\"/></w:rPr>"}), u"");
  EXPECT_EQ(Fresh({u"<w:rPr><w:shd w:fill=\"00FF00\"/></w:rPr>", u"<w:rPr><w:shd w:fill=\"FFFFFF\"/></w:rPr>"}),
            u"background-color:#ffffff;");
  // The white that gets dropped is matched in capitals, so the same colour in small letters is
  // written.
  EXPECT_EQ(Fresh({u"<w:rPr><w:shd w:fill=\"ffffff\"/></w:rPr>"}), u"background-color:#ffffff;");
  EXPECT_EQ(Fresh({u"<w:rPr><w:shd w:fill=\"auto\"/><w:shd w:fill=\"none\"/><w:shd w:color=\"FF0000\"/></w:rPr>"}),
            u"");
  // Unreadable: left out rather than transparent.
  EXPECT_EQ(Fresh({u"<w:rPr><w:shd w:fill=\"#12345\"/></w:rPr>"}), u"");
}

TEST_F(DocxParseStyle, NegativeRightIndentAcrossParagraphs) {
  EXPECT_FALSE(Doc.FNegativeRightIndent);
  // Indents are twentieths of a point: -720 / 20 = -36pt and -360 / 20 = -18pt. A negative right
  // indent becomes a margin, as padding can't be negative, and the padding is set to 0.
  EXPECT_EQ(Fresh({u"<w:pPr><w:ind w:left=\"-720\" w:right=\"-360\"/></w:pPr>"}),
            u"margin-left:-36pt;margin-right:-18pt;padding-right:0pt;");
  EXPECT_TRUE(Doc.FNegativeRightIndent);
  // The flag raised above is still set on Doc, so even a zero indent now writes margin-right as
  // well; without it just the padding appears, as the next test shows.
  EXPECT_EQ(Fresh({u"<w:pPr><w:ind w:right=\"0\"/></w:pPr>"}), u"margin-right:0pt;padding-right:0pt;");
  // A negative margin of a style is reset by a right indent of zero or more.
  EXPECT_EQ(Fresh({u"<w:pPr><w:ind w:end=\"-100\"/></w:pPr>", u"<w:pPr><w:ind w:right=\"200\"/></w:pPr>"}),
            u"margin-right:0pt;padding-right:10pt;");
}

TEST_F(DocxParseStyle, IndentsWithoutANegativeRightIndent) {
  // This test has its own Doc with the flag down, so no margin-right is written.
  EXPECT_EQ(Fresh({u"<w:pPr><w:ind w:right=\"0\"/></w:pPr>"}), u"padding-right:0pt;");
  // Hanging wins over firstLine when both are given, and is written negated: 360 / 20 gives -18pt.
  EXPECT_EQ(Fresh({u"<w:pPr><w:ind w:hanging=\"360\" w:firstLine=\"720\"/></w:pPr>"}), u"text-indent:-18pt;");
  EXPECT_EQ(Fresh({u"<w:pPr><w:ind w:firstLine=\"720\"/></w:pPr>"}), u"text-indent:36pt;");
  // With both start and left present, left decides: 200 / 20 = 10pt.
  EXPECT_EQ(Fresh({u"<w:pPr><w:ind w:start=\"100\" w:left=\"200\"/></w:pPr>"}), u"margin-left:10pt;");
}

TEST_F(DocxParseStyle, LineSpacing) {
  struct TCase {
    const char16_t* Spacing;
    const char16_t* Css;
  };
  // Automatic spacing is the value over 240 plus 0.2: 360 gives 1.5 + 0.2 = 1.7, and 276 gives
  // 1.15 + 0.2 = 1.35. The result is held at 1.2 or more, so 200, which would give about 1.03,
  // still yields 1.2. The exact rule uses points instead, 360 / 20 = 18pt.
  for (const TCase& c : {TCase{u"w:line=\"240\"", u"line-height:1.2;"},
                         {u"w:line=\"360\" w:lineRule=\"auto\"", u"line-height:1.7;"},
                         {u"w:line=\"480\"", u"line-height:2.2;"},
                         {u"w:line=\"276\"", u"line-height:1.35;"},
                         {u"w:line=\"200\"", u"line-height:1.2;"},
                         {u"w:line=\"360\" w:lineRule=\"exact\"", u"line-height:18pt;"},
                         {u"w:line=\"x\" w:lineRule=\"exactly\"", u""},
                         // At least w:line twentieths of a point, never below a single line.
                         {u"w:line=\"360\" w:lineRule=\"atLeast\"", u"line-height:max(18pt, 1.2em);"},
                         {u"w:line=\"23\" w:lineRule=\"atLeast\"", u"line-height:max(1.15pt, 1.2em);"},
                         {u"w:line=\"x\" w:lineRule=\"atLeast\"", u""},
                         {u"w:before=\"120\" w:after=\"-40\"", u"margin-bottom:-2pt;margin-top:6pt;"}}) {
    EXPECT_EQ(Fresh({u"<w:pPr><w:spacing " + std::u16string(c.Spacing) + u"/></w:pPr>"}), c.Css)
        << platform::StringToUtf8(c.Spacing);
  }
  // The paragraph's least height replaces its style's spacing, whatever its font size.
  EXPECT_EQ(Fresh({u"<w:rPr><w:sz w:val=\"24\"/></w:rPr>", u"<w:pPr><w:spacing w:line=\"360\" w:lineRule=\"atLeast\"/></w:pPr>"}),
            u"font-size:12pt;line-height:max(18pt, 1.2em);");
  // Character spacing of a run is not paragraph spacing.
  EXPECT_EQ(Fresh({u"<w:rPr><w:spacing w:before=\"120\" w:line=\"360\"/></w:rPr>"}), u"");
}

TEST_F(DocxParseStyle, Alignment) {
  // The same element aligns text in a paragraph container but writes nothing from table
  // properties.
  EXPECT_EQ(Fresh({u"<w:tblPr><w:jc w:val=\"center\"/></w:tblPr>"}), u"");
  EXPECT_EQ(Fresh({u"<w:pPr><w:jc w:val=\"center\"/></w:pPr>"}), u"text-align:center;");
  EXPECT_EQ(Fresh({u"<w:pPr><w:jc w:val=\"start\"/></w:pPr>"}), u"text-align:left;");
  EXPECT_EQ(Fresh({u"<w:pPr><w:jc w:val=\"end\"/></w:pPr>"}), u"text-align:right;");
  EXPECT_EQ(Fresh({u"<w:pPr><w:jc w:val=\"both\"/></w:pPr>"}), u"text-align:justify;");
  EXPECT_EQ(Fresh({u"<w:tcPr><w:vAlign w:val=\"center\"/></w:tcPr>"}), u"vertical-align:middle;");
  EXPECT_EQ(Fresh({u"<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>"}), u"vertical-align:super;");
  // The set route writes nothing for this value, while the text route below turns textAlignment
  // top into vertical-align.
  EXPECT_EQ(Fresh({u"<w:pPr><w:textAlignment w:val=\"baseline\"/></w:pPr>"}), u"");
}

TEST_F(DocxParseStyle, HighlightOnlyForRuns) {
  EXPECT_EQ(Fresh({u"<w:rPr><w:highlight w:val=\"yellow\"/></w:rPr>"}), u"background-color:#ffff00;");
  // The second argument marks the target as a paragraph box, where a run's highlight is not
  // applied.
  EXPECT_EQ(Fresh({u"<w:rPr><w:highlight w:val=\"yellow\"/></w:rPr>"}, true), u"");
  EXPECT_EQ(Fresh({u"<w:rPr><w:highlight w:val=\"none\"/></w:rPr>"}), u"");
  // A paragraph box keeps the run properties of its nested w:rPr out.
  EXPECT_EQ(Fresh({u"<w:pPr><w:rPr><w:b/></w:rPr><w:keepLines/></w:pPr>"}, true), u"page-break-inside:avoid;");
  EXPECT_EQ(Fresh({u"<w:pPr><w:rPr><w:b/></w:rPr></w:pPr>"}, false), u"font-weight:bold;");
}

TEST_F(DocxParseStyle, ParagraphBorders) {
  // Border widths are eighths of a point, so 4 / 8 = .5pt, and the automatic colour comes out as
  // black.
  const std::u16string side = u" w:val=\"single\" w:sz=\"4\" w:color=\"auto\"/>";
  // Four equal sides collapse into the single border shorthand.
  EXPECT_EQ(Fresh({u"<w:pPr><w:pBdr><w:top" + side + u"<w:left" + side + u"<w:bottom" + side + u"<w:right" + side +
                   u"</w:pBdr></w:pPr>"}),
            u"border:solid black .5pt;");
  // A container of only a between border clears the border of a style.
  EXPECT_EQ(Apply({u"<w:pPr><w:pBdr><w:between" + side + u"</w:pBdr></w:pPr>"}), u"");
  EXPECT_EQ(Fresh({u"<w:rPr><w:bdr w:val=\"dotted\" w:sz=\"8\" w:color=\"0000FF\"/></w:rPr>"}),
            u"border:dotted #0000ff 1pt;");
}

TEST_F(DocxParseStyle, WritingModeAndWrapping) {
  EXPECT_EQ(Fresh({u"<w:tcPr><w:textDirection w:val=\"btLr\"/></w:tcPr>"}), u"writing-mode:sideways-lr;");
  // The left-to-right direction is expressed by removing writing-mode, which undoes the vertical
  // value of the earlier container.
  EXPECT_EQ(Fresh({u"<w:tcPr><w:textDirection w:val=\"tbRl\"/></w:tcPr>", u"<w:tcPr><w:textDirection w:val=\"lrTb\"/></w:tcPr>"}),
            u"");
  EXPECT_EQ(Fresh({u"<w:tcPr><w:noWrap/></w:tcPr>"}), u"white-space:nowrap;");
  // A vertical direction read after noWrap takes the white-space declaration out of the set.
  EXPECT_EQ(Fresh({u"<w:tcPr><w:noWrap/><w:textDirection w:val=\"tbRl\"/></w:tcPr>"}), u"writing-mode:vertical-lr;");
  EXPECT_EQ(Fresh({u"<w:pPr><w:wordWrap w:val=\"off\"/></w:pPr>"}), u"white-space:nowrap;");
  // A body paragraph's direction is not followed (integration_stress011's committee
  // line stood on its side over the title); a framed paragraph's is.
  EXPECT_EQ(Fresh({u"<w:pPr><w:textDirection w:val=\"tbRlV\"/></w:pPr>"}), u"");
  EXPECT_EQ(Fresh({u"<w:pPr><w:framePr w:w=\"2000\"/><w:textDirection w:val=\"tbRl\"/></w:pPr>"}),
            u"writing-mode:vertical-lr;");
}

TEST_F(DocxParseStyle, CellWidthAndNestedContainers) {
  EXPECT_EQ(Fresh({u"<w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr>"}), u"width:72pt;");
  // Runs on the set of the previous case, so the empty result shows that an auto width removes the
  // 72pt already there.
  EXPECT_EQ(Apply({u"<w:tcPr><w:tcW w:w=\"100\" w:type=\"auto\"/></w:tcPr>"}), u"");
  EXPECT_EQ(Fresh({u"<w:tcPr><w:tcW w:w=\"0\" w:type=\"dxa\"/></w:tcPr>"}), u"");
  // The cell properties sit one level inside the conditional style element, so the parser has to
  // descend into nested containers.
  EXPECT_EQ(Fresh({u"<w:tblStylePr><w:tcPr><w:shd w:fill=\"FF0000\"/></w:tcPr></w:tblStylePr>"}),
            u"background-color:#ff0000;");
}

TEST_F(DocxParseStyle, SizesColoursAndEffects) {
  // Font sizes are half points: 21 / 2 = 10.5pt.
  EXPECT_EQ(Fresh({u"<w:rPr><w:sz w:val=\"21\"/><w:color w:val=\"FF0000\"/></w:rPr>"}),
            u"color:#ff0000;font-size:10.5pt;");
  // A size that can't be read counts as 0 and is still written, unlike an unreadable colour, which
  // leaves the set as it was.
  EXPECT_EQ(Fresh({u"<w:rPr><w:sz w:val=\"x\"/></w:rPr>"}), u"font-size:0pt;");
  // An unreadable colour keeps the colour of the style.
  EXPECT_EQ(Fresh({u"<w:rPr><w:color w:val=\"0000FF\"/></w:rPr>", u"<w:rPr><w:color w:val=\"#1\"/></w:rPr>"}),
            u"color:#0000ff;");
  // Emboss and imprint share text-shadow, yet switching imprint off leaves the shadow of emboss;
  // the next case shows emboss off clearing it.
  EXPECT_EQ(Fresh({u"<w:rPr><w:emboss/></w:rPr>", u"<w:rPr><w:imprint w:val=\"0\"/></w:rPr>"}),
            u"text-shadow:1px 1px 2px white;");
  EXPECT_EQ(Fresh({u"<w:rPr><w:emboss/></w:rPr>", u"<w:rPr><w:emboss w:val=\"0\"/></w:rPr>"}), u"");
  EXPECT_EQ(Fresh({u"<w:rPr><w:imprint/><w:pageBreakBefore/></w:rPr>"}),
            u"page-break-before:always;text-shadow:-1px -1px 2px white;");
  // Unknown elements and text are skipped.
  EXPECT_EQ(Fresh({u"<w:rPr>text<w:lang w:val=\"de\"/><w:szCs w:val=\"40\"/><b:/></w:rPr>"}), u"");
}

TEST_F(DocxParseStyle, ThemeFontsAndEscapes) {
  // Theme references are resolved through the document, so the theme has to be in place before the
  // first font is parsed.
  Doc.ThemeXml = THtXMLNode::Create(kTheme);
  // The quote and angle brackets of the name become hex escapes, each ended by a space, so the
  // name can't close its own CSS string.
  EXPECT_EQ(Fresh({u"<w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\"/></w:rPr>"}),
            u"font-family:'O\\27 Brien \\3c Sans\\3e ';");
  EXPECT_EQ(Fresh({u"<w:rPr><w:rFonts w:hAnsiTheme=\"majorHAnsi\"/></w:rPr>"}), u"font-family:'Calibri Light';");
  // A directly named font takes precedence over the theme reference beside it.
  EXPECT_EQ(Fresh({u"<w:rPr><w:rFonts w:ascii=\"Arial\" w:asciiTheme=\"minorHAnsi\"/></w:rPr>"}),
            u"font-family:'Arial';");
  // An East Asian font alone gives no font-family.
  EXPECT_EQ(Fresh({u"<w:rPr><w:rFonts w:eastAsia=\"MS Mincho\"/></w:rPr>"}), u"");
  // Semicolon and braces are escaped while the colon passes, so the text stays one quoted family
  // name and can't start a rule of its own.
  EXPECT_EQ(Fresh({u"<w:rPr><w:rFonts w:ascii=\"x;}body{color:red\"/></w:rPr>"}),
            u"font-family:'x\\3b \\7d body\\7b color:red';");
}

// A failed lookup is not remembered, so a node that gets its style id later still finds the style;
// a successful one is kept.
TEST(DocxStyleNode, FoundOnceAndMissingSearchedAgain) {
  vyk::TDOCXDocument doc;
  doc.StylesXml = THtXMLNode::Create(
      u"<w:styles><w:style w:styleId=\"Heading1\"><w:rPr><w:b/></w:rPr></w:style></w:styles>");
  // Overriding the id lookup lets the test change the style id at will, with no XML behind the
  // node.
  struct TStyled : TDOCXNode {
    String Id;
    String GetStyleId() override { return Id; }
  };
  TStyled node;
  // The node reaches the styles through this pointer, so it must be set before the first lookup.
  node.TagObject = &doc;
  EXPECT_EQ(node.StyleNode(), nullptr);
  node.Id = u"Heading1";
  THtXMLNode* style = node.StyleNode();
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->GetAttribute(u"w:styleId"), u"Heading1");
  node.Id = u"Other";
  // No style has the new id, yet the earlier result comes back: after a hit the id is not looked
  // up again.
  EXPECT_EQ(node.StyleNode(), style);
}

// Without a document passed in, an empty local one is used, which has no theme or styles and lives
// until the result is returned.
String Props(const std::u16string& Xml, vyk::TDOCXDocument* Doc = nullptr) {
  vyk::TDOCXDocument own;
  auto e = THtXMLNode::Create(Xml);
  return (Doc ? Doc : &own)->PropsToCSS(e.get());
}

// Here declarations follow the order of the elements and keep the spacing of each literal,
// including leading blanks, so the strings must match to the character.
TEST(DocxPropsToCSS, ExactLiterals) {
  struct TCase {
    const char16_t* Xml;
    const char16_t* Css;
  };
  // Differences from the set route show up in these rows. Start and left both write a margin, 5pt
  // then 10pt, and CSS lets the last one count. A line of 120 gives 0.5 + 0.2 = .7 with no lower
  // limit, and white shading is written. A percentage width is in fiftieths, so 2500 / 50 = 50%. A
  // negative cell margin becomes 0pt, and a double border is drawn solid.
  for (const TCase& c : {
           TCase{u"<w:rPr><w:b/><w:color w:val=\"FF0000\"/></w:rPr>", u"font-weight: bold;color:#ff0000;"},
           {u"<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>", u" margin-left: 36pt; text-indent: -18pt;"},
           {u"<w:pPr><w:ind w:start=\"100\" w:left=\"200\" w:right=\"-20\" w:firstLine=\"40\"/></w:pPr>",
            u" margin-left: 5pt; margin-left: 10pt; margin-right: -1pt; text-indent: 2pt;"},
           {u"<w:pPr><w:spacing w:line=\"360\"/></w:pPr>", u" line-height: 1.7;"},
           {u"<w:pPr><w:spacing w:line=\"120\"/></w:pPr>", u" line-height: .7;"},
           {u"<w:pPr><w:spacing w:before=\"20\" w:line=\"240\"/></w:pPr>", u" margin-top: 1pt;line-height: 1.2;"},
           {u"<w:pPr><w:spacing w:line=\"300\" w:lineRule=\"atLeast\"/></w:pPr>", u" line-height: max(15pt, 1.2em);"},
           {u"<w:pPr><w:spacing w:line=\"300\" w:lineRule=\"exact\"/></w:pPr>", u" line-height: 15pt;"},
           {u"<w:tcPr><w:tcMar><w:left w:w=\"108\" w:type=\"dxa\"/><w:end w:w=\"-5\"/></w:tcMar></w:tcPr>",
            u"padding-left:5.4pt;padding-right:0pt;"},
           {u"<w:pPr><w:jc w:val=\"center\"/><w:jc w:val=\"left\"/><w:textAlignment w:val=\"top\"/></w:pPr>",
            u"text-align: center;vertical-align: top;"},
           {u"<w:rPr><w:b w:val=\"0\"/><w:i/><w:u w:val=\"none\"/><w:strike/><w:caps/><w:smallCaps/></w:rPr>",
            u"font-style: italic;text-decoration: line-through; text-transform: uppercase; font-variant: small-caps;"},
           {u"<w:rPr><w:emboss/><w:imprint/><w:rtl w:val=\"0\"/><w:sz w:val=\"21\"/><w:vanish w:val=\"off\"/></w:rPr>",
            u"text-shadow: 1px 1px 2px white;text-shadow: -1px -1px 2px white;direction: rtl;font-size: 10.5pt;"
            u"display: none;"},
           {u"<w:rPr><w:shd w:fill=\"FFFFFF\"/><w:highlight w:val=\"darkYellow\"/><w:vertAlign w:val=\"subscript\"/></w:rPr>",
            u"background-color: #ffffff;background-color: #808000;vertical-align: sub;"},
           {u"<w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders><w:top/></w:tblBorders><w:tblStyle/></w:tblPr>",
            u"width:;"},
           {u"<w:tcPr><w:tcW w:w=\"2500\" w:type=\"pct\"/><w:tcBorders><w:top w:val=\"double\" w:sz=\"4\"/>"
            u"<w:start w:val=\"nil\"/><w:insideH w:val=\"single\"/></w:tcBorders></w:tcPr>",
            u"width:50%;border-top: solid #000000 .5pt;border-left: none;"},
           {u"<w:pPr><w:keepLines/><w:pageBreakBefore w:val=\"0\"/><w:pageBreakBefore/><w:wordWrap w:val=\"off\"/>"
            u"<w:noWrap w:val=\"0\"/><w:framePr/></w:pPr>",
            u" page-break-inside: avoid; page-break-before: always; white-space: nowrap; white-space: nowrap;"},
           {u"<w:rPr><w:bdr w:val=\"double\" w:sz=\"8\" w:color=\"auto\"/><w:color w:val=\"zz\"/></w:rPr>",
            u"border:solid black 1pt;"},
       }) {
    // The XML is printed on failure because the rows have no names.
    EXPECT_EQ(Props(c.Xml), c.Css) << platform::StringToUtf8(c.Xml);
  }
}

TEST(DocxPropsToCSS, FontsThroughTheTheme) {
  vyk::TDOCXDocument doc;
  doc.ThemeXml = THtXMLNode::Create(kTheme);
  // This route looks the plain ascii value up in the theme, so a theme name there resolves to the
  // minor font.
  EXPECT_EQ(Props(u"<w:rPr><w:rFonts w:ascii=\"minorHAnsi\"/></w:rPr>", &doc),
            u" font-family: 'O\\27 Brien \\3c Sans\\3e ';");
  // A theme attribute on its own writes nothing here, while the set route resolves it.
  EXPECT_EQ(Props(u"<w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\"/></w:rPr>", &doc), u"");
}

TEST(DocxPropsToCSS, BordersAndPaddingOnTheirOwn) {
  auto borders = THtXMLNode::Create(
      u"<w:pgBorders><w:top w:val=\"dashed\" w:sz=\"16\" w:color=\"00FF00\"/><w:end w:val=\"single\"/></w:pgBorders>");
  // A missing colour falls back to #000000 and a missing size to 0pt; 16 / 8 = 2pt for the top,
  // and end is written as right.
  EXPECT_EQ(vyk::TDOCXDocument::BordersCSS(borders.get()), u"border-top: dashed #00ff00 2pt;border-right: solid #000000 0pt;");
  auto margins = THtXMLNode::Create(u"<w:tblCellMar><w:top w:w=\"0\"/><w:bottom w:w=\"5%\" w:type=\"pct\"/></w:tblCellMar>");
  // The percentage margin comes out as 0pt, and a margin of zero is still written, so it can
  // override another.
  EXPECT_EQ(vyk::TDOCXDocument::PaddingCSS(margins.get()), u"padding-top:0pt;padding-bottom:0pt;");
}

}  // namespace
}  // namespace tests::office
