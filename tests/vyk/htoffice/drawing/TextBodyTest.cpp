// DrawingML text bodies: the box's insets and anchoring, paragraph and run properties,
// bullets and numbering, symbols, tab stops, links and typefaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/drawing/DrawingShapeTestSupport.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/drawing/TextBody.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htutils/FastString.h"

namespace tests::drawing {
namespace {

// Converts the library's strings to UTF-8, so results compare with the narrow literals below and
// print readably when a check fails.
std::string U8(const platform::String& S) { return platform::StringToUtf8(S); }

// A plain substring search, so the part must match the output character for character, including
// the order of the style properties. Checks using it append the whole HTML, since a bare false
// would not show what differed.
bool Has(const std::string& Html, const std::string& Part) { return Html.find(Part) != std::string::npos; }

// Renders a whole text body into Rect, which holds edges and not a size: {3, 4, 103, 54} is 100
// wide and 50 high.
std::string Box(const std::string& TxBody, vyk::TRectF Rect = {0, 0, 100, 50}) {
  TShapeFixture shape(TxBody);
  return U8(vyk::TextBoxHtml(shape.Shape.get(), true, nullptr, Rect));
}

// The style one run's properties give.
std::string RunStyle(const std::string& RunProps, const std::string& BodyProps = "<a:bodyPr/>") {
  // RunProps starts inside the opening tag, so each case has to supply the ">" itself, after its
  // attributes and before any child elements. The shape is there for its body properties, from
  // which the autofit font scale comes.
  TShapeFixture shape("<p:txBody>" + BodyProps + "<a:p/></p:txBody>");
  const auto props = vyk::THtXMLNode::Create(platform::Utf8ToString("<a:rPr" + RunProps + "</a:rPr>"));
  vyk::TCSSStyleSet style;
  vyk::RunPropsToStyle(shape.Shape.get(), style, props.get());
  return U8(style.AsString());
}

TEST(TextBody, WithoutBodyPropertiesTheDefaultsHoldAndTheHeightIsKept) {
  // The width is 100 less the default 10px insets on the left and right, giving 80. The height
  // stays at the full 50 although 5px of padding is written above and below. The empty paragraph
  // still yields a div holding one space.
  EXPECT_EQ(Box("<p:txBody><a:p/></p:txBody>"),
            "<div style=\"position:absolute;display:flex;flex-direction:column;left:0px;top:0px;width:80px;"
            "height:50px;justify-content:flex-start;padding-bottom:5px;padding-left:10px;padding-right:10px;"
            "padding-top:5px;\"><div style=\"\"> </div></div>");
}

TEST(TextBody, ACentredBodyLosesItsVerticalInsets) {
  const std::string html = Box("<p:txBody><a:bodyPr anchor=\"ctr\"/></p:txBody>", {3, 4, 103, 54});
  // With a:bodyPr present the vertical insets come off the height too: 54 - 4 - 5 - 5 = 40. The
  // width is 103 - 3 - 10 - 10 = 80.
  EXPECT_TRUE(Has(html, "left:3px;top:4px;width:80px;height:40px;justify-content:center;")) << html;
  const std::string insets =
      Box("<p:txBody><a:bodyPr anchor=\"b\" lIns=\"0\" rIns=\"95250\" wrap=\"none\"/></p:txBody>");
  // Insets are in EMU, 9525 to a pixel, so rIns 95250 is 10px and the width is 100 - 0 - 10 = 90.
  // wrap="none" becomes white-space:pre.
  EXPECT_TRUE(Has(insets,
                  "width:90px;height:40px;justify-content:flex-end;padding-bottom:5px;padding-left:0px;"
                  "padding-right:10px;padding-top:5px;white-space:pre;"))
      << insets;
}

TEST(TextBody, RunProperties) {
  struct TCase {
    std::string Props;
    std::string BodyProps;
    std::string Style;
  };
  // Sizes are hundredths of a point and scales thousandths of a per cent: 1800 at 62500 is 18pt *
  // 0.625 = 11.25pt. A raised run with a size is shrunk and given in pixels: 12pt is 16px, times
  // 0.7 is 11.2px. "tag" is no CSS property but carries the sup or sub element. In the typeface
  // case the space after each hex escape ends that escape and is not part of the name.
  const std::vector<TCase> cases = {
      {" sz=\"1800\">", "<a:bodyPr><a:normAutofit fontScale=\"62500\"/></a:bodyPr>", "font-size:11.25pt;"},
      // Sizes and scales outside the format's ranges count for nothing.
      {" sz=\"21600000\">", "<a:bodyPr/>", ""},
      {" sz=\"99\" b=\"1\">", "<a:bodyPr/>", "font-weight:bold;"},
      {" sz=\"400000\">", "<a:bodyPr/>", "font-size:4000pt;"},
      {" sz=\"1800\">", "<a:bodyPr><a:normAutofit fontScale=\"5000000\"/></a:bodyPr>", "font-size:18pt;"},
      {" sz=\"1200\" baseline=\"30000\">", "<a:bodyPr/>", "font-size:11.2px;tag:sup;"},
      {" baseline=\"-25000\">", "<a:bodyPr/>", "tag:sub;"},
      {" u=\"heavy\">", "<a:bodyPr/>", ""},
      {" u=\"dotted\">", "<a:bodyPr/>", "text-decoration:underline;"},
      {" u=\"sng\" strike=\"sngStrike\">", "<a:bodyPr/>", "text-decoration:line-through;"},
      {" b=\"1\" i=\"true\">", "<a:bodyPr/>", "font-style:italic;font-weight:bold;"},
      // Capitals, small capitals, and none (undoing inherited ones); other values count
      // for nothing.
      {" cap=\"all\">", "<a:bodyPr/>", "font-variant:normal;text-transform:uppercase;"},
      {" cap=\"small\">", "<a:bodyPr/>", "font-variant:small-caps;text-transform:none;"},
      {" cap=\"none\">", "<a:bodyPr/>", "font-variant:normal;text-transform:none;"},
      {" cap=\"ALL\">", "<a:bodyPr/>", ""},
      {"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>", "<a:bodyPr/>", "color:#FF0000;"},
      {"><a:latin typeface=\"Gill Sans\"/>", "<a:bodyPr/>", "font-family:'Gill Sans';"},
      // A typeface can neither close its quotes nor the style attribute.
      {"><a:latin typeface=\"X&apos;&quot;&lt;\"/>", "<a:bodyPr/>", "font-family:'X\\27 \\22 \\3c ';"},
  };
  for (const TCase& c : cases) EXPECT_EQ(RunStyle(c.Props, c.BodyProps), c.Style) << c.Props;
}

TEST(TextBody, ASymbolRunKeepsItsTextAndDrawsPrivateUseCharactersInItsFont) {
  // A presentation shape writes every character of the run (the whole run, not only its
  // first character); the private-use ones keep the symbol font.
  const std::string html =
      Box("<p:txBody><a:p><a:r><a:rPr><a:sym typeface=\"Symbol\"/></a:rPr><a:t>a&lt;&#xF061;</a:t></a:r>"
          "<a:r><a:t>a&lt;b</a:t></a:r></a:p></p:txBody>");
  // U+F061, in UTF-8 the bytes EF 81 A1, gets a nested span with the symbol font, while "a" and
  // the escaped "<" stay in the outer span without it.
  EXPECT_TRUE(Has(html,
                  "<span style=\"\">a&lt;<span style=\"font-family:'Symbol'\">\xEF\x81\xA1</span></span>"
                  "<span style=\"\">a&lt;b</span>"))
      << html;
}

// A number or bullet is written as a span of its own before the first run. It takes that run's
// size, here 2000 for 20pt, and the typeface from a:buFont, but the run itself does not get the
// bullet's typeface.
TEST(TextBody, BulletsAndNumbers) {
  const std::string html =
      Box("<p:txBody><a:bodyPr/><a:p><a:pPr><a:buAutoNum type=\"romanLcPeriod\"/></a:pPr></a:p><a:p/>"
          "<a:p><a:pPr algn=\"ctr\"><a:buFont typeface=\"Wingdings\"/><a:buAutoNum type=\"alphaUcParenR\"/></a:pPr>"
          "<a:r><a:rPr sz=\"2000\"/><a:t>third</a:t></a:r><a:br/><a:r><a:t>line</a:t></a:r></a:p>"
          "<a:p><a:pPr><a:buChar char=\"&#8226;\"/></a:pPr><a:r><a:t>dot</a:t></a:r></a:p></p:txBody>");
  // The empty first paragraph has no number, so the third counts from its own scheme's start.
  EXPECT_TRUE(Has(html,
                  "<div style=\"\"> </div><div style=\"\"> </div><div style=\"text-align:center;\">"
                  "<span style=\"font-family:'Wingdings';font-size:20pt;\">A) </span><span style=\"font-size:20pt;\">"
                  "third</span><br><span style=\"\">line</span> </div>"))
      << html;
  // With neither a:buFont nor a run size the bullet's style is empty.
  EXPECT_TRUE(Has(html, "<span style=\"\">\u2022 </span><span style=\"\">dot</span> </div>")) << html;
}

TEST(TextBody, TabStopsAndParagraphSpacing) {
  const auto tabs = vyk::THtXMLNode::Create(
      u"<a:tabLst><a:tab pos=\"914400\" algn=\"ctr\"/><a:tab pos=\"1828800\" algn=\"l\"/><a:tab pos=\"2743200\" "
      u"algn=\"l\"/></a:tabLst>");
  // At 9525 EMU to a pixel, 914400 is 96px. An alignment word is written only when it changes, so
  // the second left stop is a bare 288px.
  EXPECT_EQ(U8(vyk::TabStopsCss(tabs.get())), "center 96px left 192px 288px ");
  TShapeFixture shape("<p:txBody><a:bodyPr><a:normAutofit lnSpcReduction=\"20000\"/></a:bodyPr></p:txBody>");
  const auto props = vyk::THtXMLNode::Create(
      u"<a:pPr algn=\"just\" latinLnBrk=\"1\" wrap=\"none\"><a:lnSpc><a:spcPct val=\"150000\"/></a:lnSpc>"
      u"<a:spcBef><a:spcPts val=\"1200\"/></a:spcBef></a:pPr>");
  vyk::TCSSStyleSet style;
  // The .96 is 1.2 * 0.8, from the 20 per cent reduction; the paragraph's own 150 per cent reduced
  // the same way would give 1.2. Spacing in points is in hundredths, so 1200 is 12pt.
  vyk::ParaPropsToStyle(shape.Shape.get(), style, props.get());
  // The autofit reduction replaces the paragraph's own line spacing.
  EXPECT_EQ(U8(style.AsString()),
            "line-height:.96;padding-top:12pt;text-align:justify;white-space:pre;"
            "word-break:break-all;");
}

TEST(TextBody, LinksKeepOnlyWebAndMailTargets) {
  vyk::TOORelations relations;
  relations.AddRelation(u"hyperlink", u"https://example.org/?a=1&b=\"2\"", u"rId1");
  relations.AddRelation(u"hyperlink", u"javascript:alert(1)", u"rId2");
  relations.AddRelation(u"hyperlink", u"file:///etc/passwd", u"rId3");
  relations.AddRelation(u"hyperlink", u"#slide2", u"rId4");
  // Renders a single run whose link names the given relation id. The run node belongs to the
  // fixture's shape, so the fixture has to live until RunToHtml returns.
  const auto runOf = [&](const std::string& Id) {
    TShapeFixture shape("<p:txBody><a:p><a:r><a:rPr><a:hlinkClick r:id=\"" + Id +
                        "\"/></a:rPr><a:t>go</a:t></a:r></a:p></p:txBody>");
    vyk::TFastString out;
    platform::String size;
    const vyk::THtXMLNode* run = shape.Shape->OwnNode(u"p:txBody/a:p/a:r");
    vyk::RunToHtml(shape.Shape.get(), out, run, &relations, nullptr, nullptr, size);
    return U8(out.AsString());
  };
  // The target is escaped for the attribute: & and the quotes become entities, so the address
  // cannot end the href early.
  EXPECT_EQ(runOf("rId1"), "<a href=\"https://example.org/?a=1&amp;b=&quot;2&quot;\" style=\"\">go</a>");
  // A refused target costs only the link: the text stays, in a span instead of an anchor.
  EXPECT_EQ(runOf("rId2"), "<span style=\"\">go</span>");
  EXPECT_EQ(runOf("rId3"), "<span style=\"\">go</span>");
  // A target that is only a fragment is kept as well, as it points within the output.
  EXPECT_EQ(runOf("rId4"), "<a href=\"#slide2\" style=\"\">go</a>");
}

}  // namespace
}  // namespace tests::drawing
