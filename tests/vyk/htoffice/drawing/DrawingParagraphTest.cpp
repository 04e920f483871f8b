// Presentation paragraphs: spacing under autofit, first and last paragraphs, hanging
// indents and tab stops, bullet sizes, sizes of text that does not wrap, empty lines
// and end runs, and values that are not whole numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/drawing/DrawingShapeTestSupport.h"
#include "vyk/htoffice/drawing/Bullets.h"
#include "vyk/htoffice/drawing/DrawingParagraph.h"

namespace tests::drawing {
namespace {

using vyk::THtXMLNode;

std::string U8(const platform::String& S) { return platform::StringToUtf8(S); }

bool Has(const std::string& Html, const std::string& Part) { return Html.find(Part) != std::string::npos; }

// The HTML of paragraph Index of a text body made of BodyPr and Paragraphs.
std::string Render(const std::string& Paragraphs, int Index = 0, const std::string& BodyPr = "<a:bodyPr/>") {
  TShapeFixture shape("<p:txBody>" + BodyPr + Paragraphs + "</p:txBody>");
  const THtXMLNode* body = shape.Shape->OwnNode(u"p:txBody");
  // The tag is tested before the increment, so Index counts a:p elements only and skips a:bodyPr
  // and a:lstStyle.
  int seen = 0;
  for (int32_t i = 0; i < body->Count(); ++i)
    if (body->GetNode(i)->Tag() == u"a:p" && seen++ == Index)
      return U8(shape.Shape->RenderParagraph(static_cast<const THtXMLNode*>(body->GetNode(i)), nullptr, nullptr));
  // Makes a wrong Index fail with a readable text.
  return "no paragraph";
}

// PPr is the rest of the opening tag: attributes, then ">", then children. When it is empty there
// is no a:pPr at all, which is a different input from an empty one.
std::string P(const std::string& PPr, const std::string& Runs = "<a:r><a:t>t</a:t></a:r>") {
  return "<a:p>" + (PPr.empty() ? "" : "<a:pPr" + PPr + "</a:pPr>") + Runs + "</a:p>";
}

// Font sizes in the markup are hundredths of a point, so 2400 is 24pt. The end run is written as a
// single space in that size, which gives the empty line its height, and the buChar leaves no
// trace.
TEST(DrawingParagraph, AnEmptyParagraphKeepsItsEndRunAndHasNoBullet) {
  EXPECT_EQ(Render(P("><a:buChar char=\"x\"/>", "<a:endParaRPr sz=\"2400\"/>")),
            "<div style=\"\"><span style=\"font-size:24pt;\"> </span> </div>");
  // A last run ending in a line feed keeps the end run; text does not.
  EXPECT_EQ(Render(P("", "<a:r><a:t>a&#10;</a:t></a:r><a:endParaRPr sz=\"2400\"/>")),
            "<div style=\"\"><span style=\"\">a\n</span><span style=\"font-size:24pt;\"> </span> </div>");
  // Once the last run ends in text, the end run has no line of its own to size and is dropped.
  EXPECT_EQ(Render(P("", "<a:r><a:t>a</a:t></a:r><a:endParaRPr sz=\"2400\"/>")),
            "<div style=\"\"><span style=\"\">a</span> </div>");
}

// 600 and 1200 are hundredths of a point, so 6pt before and 12pt after. The first paragraph loses
// its top space, the last its bottom space, and the middle one keeps both.
TEST(DrawingParagraph, SpaceBeforeTheFirstAndAfterTheLastGoes) {
  const std::string spaced =
      "><a:spcBef><a:spcPts val=\"600\"/></a:spcBef><a:spcAft><a:spcPts val=\"1200\"/></a:spcAft>";
  const std::string three = P(spaced) + P(spaced) + P(spaced);
  EXPECT_TRUE(Has(Render(three, 0), "<div style=\"padding-bottom:12pt;\">")) << Render(three, 0);
  EXPECT_TRUE(Has(Render(three, 1), "<div style=\"padding-bottom:12pt;padding-top:6pt;\">")) << Render(three, 1);
  EXPECT_TRUE(Has(Render(three, 2), "<div style=\"padding-top:6pt;\">")) << Render(three, 2);
}

TEST(DrawingParagraph, AutofitReducesTheLineSpacing) {
  struct TCase {
    std::string Reduction, Spacing, LineHeight;
  };
  // The percentage rows follow spacing less reduction, times 1.2: 90 less 20 is 70 percent, giving
  // .84, and no spacing counts as 100, giving .96. In the second row 5 percent would remain and
  // give .06; the expected .12 is the value for 10 percent, so the result has a floor.
  const std::vector<TCase> cases = {
      {"20000", "<a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc>", "line-height:.84;"},
      {"95000", "<a:lnSpc><a:spcPct val=\"100000\"/></a:lnSpc>", "line-height:.12;"},
      {"20000", "", "line-height:.96;"},
      // Spacing in points keeps the value the properties gave.
      {"20000", "<a:lnSpc><a:spcPts val=\"1200\"/></a:lnSpc>", "line-height:.96;"},
  };
  for (const TCase& c : cases) {
    const std::string html = Render(P(">" + c.Spacing), 0,
                                    "<a:bodyPr><a:normAutofit lnSpcReduction=\"" + c.Reduction + "\"/></a:bodyPr>");
    EXPECT_TRUE(Has(html, c.LineHeight)) << c.Reduction << c.Spacing << ": " << html;
  }
  // Space before a later paragraph shrinks too.
  const std::string html =
      Render(P("") + P("><a:spcBef><a:spcPts val=\"1000\"/></a:spcBef>"), 1,
             "<a:bodyPr><a:normAutofit lnSpcReduction=\"20000\"/></a:bodyPr>");
  // 10pt less 20 percent is 8pt. The second paragraph is rendered because the first would lose its
  // top space altogether.
  EXPECT_TRUE(Has(html, "padding-top:8pt;")) << html;
  // The number writer leaves out the leading zero (".84").
  // A reduction that is not a whole number is left out; the paragraph is still written.
  EXPECT_EQ(Render(P(""), 0, "<a:bodyPr><a:normAutofit lnSpcReduction=\"1.5\"/></a:bodyPr>"),
            "<div style=\"\"><span style=\"\">t</span> </div>");
}

TEST(DrawingParagraph, HangingBulletsAndTabStops) {
  // 342900 EMU at 9525 to the pixel is 36px. The first line starts 36px to the left of the margin,
  // and the tab written after the bullet carries the text back to the stop at 36px.
  const std::string hanging = " marL=\"342900\" indent=\"-342900\"><a:buChar char=\"&lt;\"/>";
  EXPECT_EQ(Render(P(hanging)),
            "<div style=\"margin-left:36px;tab-stops:36px;text-indent:-36px;\"><span style=\"\">&lt;&#9;</span>"
            "<span style=\"\">t</span> </div>");
  // An indent of 457200 EMU would be 48px, more than the margin, so it is held to 36px and the
  // line does not start left of the text area.
  EXPECT_TRUE(Has(Render(P(" marL=\"342900\" indent=\"-457200\">")), "text-indent:-36px;"));
  // A tab inside the text adds the default interval, 914400 EMU or 96px, and an origin. The blank
  // before the semicolon is there because the stop list ends each stop with a space.
  EXPECT_TRUE(Has(Render(P(hanging, "<a:r><a:t>a&#9;b</a:t></a:r>")),
                  "<div style=\"margin-left:36px;tab-interval:96px;tab-origin:0px;tab-stops:36px ;text-indent:-36px;\">"))
      << Render(P(hanging, "<a:r><a:t>a&#9;b</a:t></a:r>"));
  // Right to left: no margins, no tab properties, no hanging stop.
  EXPECT_EQ(Render(P(" rtl=\"1\"" + hanging, "<a:r><a:t>a&#9;b</a:t></a:r>")),
            "<div style=\"\"><span style=\"\">&lt; </span><span style=\"\">a\tb</span> </div>");
}

// An empty chain, so that only the paragraph's own properties count.
vyk::TLevelStyleChain NoChain() { return {}; }

TEST(DrawingParagraph, TabStopLists) {
  const auto css = [](const std::string& Tabs, int32_t Extra) {
    const auto pPr = THtXMLNode::Create(platform::Utf8ToString(
        "<a:pPr" + std::string(kShapeNs) + "><a:tabLst>" + Tabs + "</a:tabLst></a:pPr>"));
    return U8(vyk::TabStopsCss(pPr.get(), NoChain(), Extra));
  };
  // Stops come out sorted by position, with the alignment word before its position and none for
  // left. Of the two stops at 457200 EMU, or 48px, the first one given stays, so no "right"
  // appears.
  EXPECT_EQ(css("<a:tab pos=\"914400\" algn=\"ctr\"/><a:tab pos=\"457200\"/><a:tab pos=\"457200\" algn=\"r\"/>", 0),
            "48px center 96px ");
  // Extra asks for a stop at 36px, but the tab at 345000 EMU already lies at 36.22px, so no second
  // stop is added beside it. In the next check nothing is near, and 36px is put in front.
  EXPECT_EQ(css("<a:tab pos=\"345000\"/>", 342900), "36.22px ");
  EXPECT_EQ(css("<a:tab pos=\"914400\" algn=\"r\"/>", 342900), "36px right 96px ");
  // A stop without a position is left out, not the paragraph.
  EXPECT_EQ(css("<a:tab algn=\"ctr\"/><a:tab pos=\"x\"/><a:tab pos=\"95250\" algn=\"l\"/>", 0), "10px ");
  std::string many;
  // Each step of 9525 EMU is one pixel, so the stops lie at 1px, 2px and so on up to 130px.
  for (int i = 1; i <= 130; ++i) many += "<a:tab pos=\"" + std::to_string(i * 9525) + "\"/>";
  const std::string all = css(many, 0);
  // Each stop contributes one "x", from its "px", so this counts the stops. The list is cut at
  // 128, and its end at 128px shows that the later ones are dropped.
  EXPECT_EQ(std::count(all.begin(), all.end(), 'x'), 128) << all;
  EXPECT_TRUE(all.ends_with("128px ")) << all;
}

TEST(DrawingParagraph, BulletSizes) {
  const std::string run = "<a:r><a:rPr sz=\"2400\"/><a:t>t</a:t></a:r>";
  // 75 percent of the run's 24pt is 18pt, which is 24px at 96 pixels to the inch. A size given in
  // points, as in the next check, is written in points and does not depend on the run.
  EXPECT_TRUE(Has(Render(P("><a:buSzPct val=\"75000\"/><a:buChar char=\"-\"/>", run)),
                  "<span style=\"font-size:24px;\">- </span>"))
      << Render(P("><a:buSzPct val=\"75000\"/><a:buChar char=\"-\"/>", run));
  EXPECT_TRUE(Has(Render(P("><a:buSzPts val=\"1800\"/><a:buChar char=\"-\"/>", run)),
                  "<span style=\"font-size:18pt;\">- </span>"));
  // A symbol-font bullet becomes its Unicode character, drawn in a font that has it.
  EXPECT_TRUE(Has(Render(P("><a:buFont typeface=\"Symbol\"/><a:buChar char=\"&#xF0B7;\"/>")),
                  "<span style=\"font-family:Arial;\">&#8226; </span>"));
  // This character is drawn in a different font from the round bullet above, so the family is
  // chosen by character and not just by the Symbol typeface.
  EXPECT_TRUE(Has(Render(P("><a:buFont typeface=\"Symbol\"/><a:buChar char=\"&#xF0A7;\"/>")),
                  "<span style=\"font-family:'Segoe UI Symbol';\">&#9827; </span>"));
  // Numbers count the numbered paragraphs, not all of them.
  const std::string numbered = "><a:buAutoNum type=\"arabicParenBoth\" startAt=\"7\"/>";
  const std::string list = P(numbered) + P("", "") + P(numbered);
  EXPECT_TRUE(Has(Render(list, 2), "<span style=\"\">(8) </span>")) << Render(list, 2);
}

TEST(DrawingParagraph, TextThatDoesNotWrapIsNoTallerThanItsRuns) {
  // The level's 18pt is what the paragraph takes unless the runs can replace it.
  const std::string level = "<a:lstStyle><a:lvl1pPr><a:defRPr sz=\"1800\"/></a:lvl1pPr></a:lstStyle>";
  const std::string runs = "<a:r><a:rPr sz=\"1200\"/><a:t>a</a:t></a:r><a:r><a:rPr sz=\"1200\"/><a:t>b</a:t></a:r>";
  EXPECT_TRUE(Has(Render(level + P("", runs), 0, "<a:bodyPr wrap=\"none\"/>"), "<div style=\"font-size:12pt;\">"))
      << Render(level + P("", runs), 0, "<a:bodyPr wrap=\"none\"/>");
  EXPECT_TRUE(Has(Render(level + P("", runs), 0, "<a:bodyPr/>"), "<div style=\"font-size:18pt;\">"));
  // The third run has no size of its own and so uses the level's 18pt; the paragraph then cannot
  // be reduced to 12pt.
  EXPECT_TRUE(Has(Render(level + P("", runs + "<a:r><a:t>c</a:t></a:r>"), 0, "<a:bodyPr wrap=\"none\"/>"),
                  "<div style=\"font-size:18pt;\">"));
}

TEST(DrawingParagraph, EmptyLinesKeepTheirHeight) {
  // The first break ends a line that has text and needs nothing more. The second ends an empty
  // line, so a space in that break's own size, 20pt, is written before it to hold the line open.
  const std::string html = Render(P("", "<a:r><a:t>a</a:t></a:r><a:br/><a:br><a:rPr sz=\"2000\"/></a:br>"
                                        "<a:r><a:t>b</a:t></a:r>"));
  EXPECT_EQ(html, "<div style=\"\"><span style=\"\">a</span><br><span style=\"font-size:20pt;\"> </span><br>"
                  "<span style=\"\">b</span> </div>");
  // A break before the end run takes the end run's size.
  EXPECT_TRUE(Has(Render(P("", "<a:r><a:t>a</a:t></a:r><a:br/><a:endParaRPr sz=\"3000\"/>")),
                  "<span style=\"\">a</span><br><span style=\"font-size:30pt;\"> </span>"));
}

TEST(DrawingParagraph, ParagraphHelpers) {
  const auto p = THtXMLNode::Create(
      u"<a:p><a:r><a:rPr sz=\"1000\" baseline=\"30000\"/><a:t>a</a:t></a:r><a:r><a:rPr sz=\"x\"/><a:t>b</a:t></a:r>"
      u"<a:r><a:rPr sz=\"800\"/><a:t/></a:r></a:p>");
  EXPECT_DOUBLE_EQ(vyk::LargestRunSize(p.get(), 2), 14);
  // The second run's size is unreadable, yet the check passes: having the attribute is enough.
  EXPECT_TRUE(vyk::AllRunsSized(p.get()));
  EXPECT_FALSE(vyk::HasTabChar(p.get()));
  // The last run's text element is empty and still counts as ending with text.
  EXPECT_TRUE(vyk::EndsWithText(p.get()));
  // The number is a child position: the child before position 2 is a run with text, while nothing
  // stands before position 0, which counts as an empty line.
  EXPECT_FALSE(vyk::LineBeforeIsEmpty(p.get(), 2));
  EXPECT_TRUE(vyk::LineBeforeIsEmpty(p.get(), 0));
  EXPECT_FALSE(vyk::IsFirstParagraph(p.get())) << "no parent";
  const auto pPr = THtXMLNode::Create(u"<a:pPr defTabSz=\"-5\"/>");
  // A negative default tab size is refused in favour of 914400 EMU, one inch or 96px.
  EXPECT_EQ(vyk::DefaultTabSize(pPr.get(), NoChain()), 914400);
}

}  // namespace
}  // namespace tests::drawing
