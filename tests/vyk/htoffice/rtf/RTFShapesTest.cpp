// RTF shapes: text boxes placed from their bounds, anchors and wrap mode, in the
// body, headers and footers, group children in their group's box, and shapes in
// shape text in place.
#include <gtest/gtest.h>

#include <string>

#include "fuzz/MetafileFuzzEntry.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/rtf/RTFDumps.h"
#include "vyk/htoffice/rtf/RTFShapes.h"

namespace tests::rtf {
namespace {

std::string Html(std::string_view Rtf) {
  const fuzz::TFuzzConverterScope scope(!vyk::THtDocumentConverter::ImageConverter());
  vyk::TRTFDocument doc;
  doc.LoadFromBytes(Bytes(Rtf));
  return Utf8(doc.GetHTML());
}

// The style attributes of the text boxes, one a line.
std::string Boxes(std::string_view Rtf) {
  const std::string html = Html(Rtf);
  std::string out;
  constexpr std::string_view kBox = "<div class=\"textbox\" style=\"";
  for (size_t at = html.find(kBox); at != std::string::npos; at = html.find(kBox, at + 1)) {
    const size_t start = at + kBox.size();
    out += html.substr(start, html.find('"', start) - start) + "\n";
  }
  return out;
}

#define P_(x) "<p class=\"MsoNormal\" style=\"\"><span>" x "</span></p>"
#define SHAPE_(words, text) "{\\shp{\\*\\shpinst" words "{\\shptxt " text "\\par}}}"

struct TShapeCase {
  const char* Name;
  const char* Rtf;
  const char* Boxes;
};

class RTFShapeCase : public testing::TestWithParam<TShapeCase> {};

TEST_P(RTFShapeCase, PlacesItsBoxes) { EXPECT_EQ(Boxes(GetParam().Rtf), GetParam().Boxes); }

// Letter pages with 48 px margins; 15 twips a pixel.
const TShapeCase kCases[] = {
    {"WrappedShapeIsAbsolute",
     "{\\rtf1" SHAPE_("\\shpleft1440\\shptop720\\shpright4320\\shpbottom2160\\shpwr3", "b") "}",
     ";position:absolute;left:96px;top:48px;width:192px;height:96px;\n"},
    {"InLineWithoutAnchorIsRelative",
     "{\\rtf1" SHAPE_("\\shpleft1440\\shptop720\\shpright4320\\shpbottom2160\\shpwr2", "b") "}",
     ";position:relative;left:96px;top:48px;width:192px;height:96px;\n"},
    // Page-anchored: placed from the page's top, moved up to end at the page bottom.
    {"BelowThePageMovesUp",
     "{\\rtf1" SHAPE_("\\shpleft0\\shptop15000\\shpright1500\\shpbottom16500\\shpbypage\\shpwr3", "b") "}",
     ";position:absolute;left:0px;top:908px;width:100px;height:100px;\n"},
    {"NegativeTopGoesToZero",
     "{\\rtf1" SHAPE_("\\shpleft0\\shptop-3000\\shpright1500\\shpbottom0\\shpbypage\\shpwr3", "b") "}",
     ";position:absolute;left:0px;top:-48px;width:100px;height:200px;\n"},
    // Against the margin the margin is added; past the page's right edge the box moves left.
    {"MarginAnchorAndRightEdge",
     "{\\rtf1" SHAPE_("\\shpleft12000\\shptop1500\\shpright15000\\shpbottom3000\\shpbymargin\\shpwr3", "b") "}",
     ";position:absolute;left:568px;top:100px;width:200px;height:100px;\n"},
    {"PosrelvIsTheAnchorWithoutWords",
     "{\\rtf1" SHAPE_("\\shpleft0\\shptop1500\\shpright1500\\shpbottom3000\\shpwr3{\\sp{\\sn posrelv}{\\sv 0}}",
                      "b") "}",
     ";position:absolute;left:0px;top:100px;width:100px;height:100px;\n"},
    {"LinedShapeHasABorder",
     "{\\rtf1" SHAPE_("\\shpleft0\\shptop0\\shpright1500\\shpbottom1500\\shpwr3{\\sp{\\sn fLine}{\\sv 1}}", "b") "}",
     ";position:absolute;left:0px;top:0px;width:100px;height:100px;border:solid black 1px;\n"},
    // A shape in a shape's text stays where it stands in that text.
    {"NestedShapeInText",
     "{\\rtf1" SHAPE_("\\shpleft0\\shptop0\\shpright1500\\shpbottom1500\\shpwr3",
                      "a{\\shp{\\*\\shpinst\\shpwr3{\\shptxt n}}}c") "}",
     ";position:absolute;left:0px;top:0px;width:100px;height:100px;\n;position:absolute;\n"},
    // Group children scaled from group units into the group's box; the group itself at
    // its page position with no padding.
    {"GroupChildren",
     "{\\rtf1{\\shpgrp{\\*\\shpinst\\shpleft0\\shptop0\\shpright3000\\shpbottom1500\\shpwr3\\shpbypage"
     "{\\sp{\\sn groupLeft}{\\sv 0}}{\\sp{\\sn groupTop}{\\sv 0}}{\\sp{\\sn groupRight}{\\sv 1000}}"
     "{\\sp{\\sn groupBottom}{\\sv 500}}"
     "{\\shp{\\*\\shpinst{\\sp{\\sn relLeft}{\\sv 100}}{\\sp{\\sn relTop}{\\sv 50}}{\\sp{\\sn relRight}{\\sv 600}}"
     "{\\sp{\\sn relBottom}{\\sv 300}}{\\shptxt c\\par}}}}}}",
     ";position:absolute;left:0px;top:-48px;width:200px;height:100px;padding:0px;\n"
     ";position:absolute;left:20px;top:10px;width:100px;height:50px;\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, RTFShapeCase, testing::ValuesIn(kCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RTFShapes, BoxComesAfterItsAnchorParagraph) {
  const std::string html =
      Html("{\\rtf1 a" SHAPE_("\\shpleft0\\shptop0\\shpright1500\\shpbottom1500\\shpwr3", "b") "c}");
  // The box's div stands on its own: inside a p it was no HTML.
  EXPECT_EQ(html,
            "<p class=\"MsoNormal\" style=\"\"><span>a</span><span>c</span></p>"
            "<div class=\"textbox\" style=\";position:absolute;left:0px;top:0px;"
            "width:100px;height:100px;\">" P_("b") "</div>");
}

TEST(RTFShapes, PageAnchoredBodyShapeReservesItsHeight) {
  const std::string html =
      Html("{\\rtf1" SHAPE_("\\shpleft0\\shptop1500\\shpright1500\\shpbottom3000\\shpbypage", "b") "}");
  EXPECT_NE(html.find("<div style=\"height:100px\"><div class=\"textbox\" style=\";position:absolute;left:0px;"
                      "top:52px;width:100px;height:100px;\">"),
            std::string::npos)
      << html;
}

TEST(RTFShapes, ShapesInHeadersAndFooters) {
  // In a footer the top counts from the footer's start, in a header from the page's
  // top; the left margin is added; nothing is reserved.
  const std::string footer =
      Html("{\\rtf1{\\footer" SHAPE_("\\shpleft0\\shptop15000\\shpright1500\\shpbottom15750\\shpbypage", "f") "}a}");
  EXPECT_NE(footer.find("<div id=\"footer0\" class=\"pagefooter\""), std::string::npos) << footer;
  EXPECT_NE(footer.find("style=\";position:absolute;left:48px;top:-8px;width:100px;height:50px;\""), std::string::npos)
      << footer;
  EXPECT_EQ(footer.find("<div style=\"height:"), std::string::npos);
  const std::string header =
      Html("{\\rtf1{\\header" SHAPE_("\\shpleft0\\shptop750\\shpright1500\\shpbottom1500\\shpbypage", "h") "}a}");
  EXPECT_NE(header.find("style=\";position:absolute;left:48px;top:50px;width:100px;height:50px;\""), std::string::npos)
      << header;
}

TEST(RTFShapes, ShapeInATableCellStaysInTheCell) {
  const std::string html = Html("{\\rtf1\\trowd\\cellx1440\\intbl a" SHAPE_("\\shpwr3", "s") "\\cell\\row}");
  const size_t td = html.find("<td");
  const size_t box = html.find("<div class=\"textbox\"");
  ASSERT_NE(td, std::string::npos) << html;
  EXPECT_GT(box, td);
  EXPECT_LT(box, html.find("</td>"));
}

TEST(RTFShapes, NoQuoteOrUrlReachesTheStyle) {
  const std::string html = Html(
      "{\\rtf1{\\shp{\\*\\shpinst\\shpleft0\\shptop0{\\sp{\\sn left}{\\sv 1px\" onclick=\"x}}{\\sp{\\sn border}"
      "{\\sv url(http://x/y)}}{\\*\\shppict{\\*\\shpinst{\\sp{\\sn top}{\\sv 2px;background:url(http://x)\"}}}"
      "{\\pict 0102}}{\\shptxt t}}}}");
  EXPECT_EQ(html.find("onclick"), std::string::npos) << html;
  EXPECT_EQ(html.find("url("), std::string::npos) << html;
  EXPECT_EQ(Boxes("{\\rtf1{\\shp{\\*\\shpinst\\shpleft0\\shptop0{\\sp{\\sn left}{\\sv 1px\"x}}{\\shptxt t}}}}"),
            ";position:relative;left:0px;top:0px;\n");
}

TEST(RTFShapes, GroupPropertiesAreWholeNumbersOfKnownNames) {
  vyk::TRTFProcessor p(Bytes(""));
  vyk::TRTFShapeDestination d(&p);
  d.SetGroupProperty(u"groupLeft", u"x");
  d.SetGroupProperty(u"groupLeft", u"2147483647");
  d.SetGroupProperty(u"groupLeftLonger", u"5");
  d.SetGroupProperty(u"relLeft", u"99999999999");
  EXPECT_EQ(d.GroupMask, 0);
  EXPECT_EQ(d.RelMask, 0);
  for (const char16_t* name : {u"groupLeft", u"groupTop", u"groupRight"}) d.SetGroupProperty(name, u" 7 ");
  EXPECT_FALSE(d.HasGroupBounds);
  d.SetGroupProperty(u"groupBottom", u"-3");
  EXPECT_TRUE(d.HasGroupBounds);
  EXPECT_EQ(d.GroupLeft, 7);
  EXPECT_EQ(d.GroupBottom, -3);
  d.ClearGroupGeometry();
  EXPECT_FALSE(d.HasGroupBounds);
}

TEST(RTFShapes, PageAnchors) {
  EXPECT_TRUE(vyk::IsPageAnchored({{u"x-by", u"page"}}));
  EXPECT_TRUE(vyk::IsPageAnchored({{u"x-by", u"margin"}}));
  EXPECT_FALSE(vyk::IsPageAnchored({{u"x-by", u"para"}}));
  EXPECT_TRUE(vyk::IsPageAnchored({{u"x-posrelv", u"1"}}));
  EXPECT_FALSE(vyk::IsPageAnchored({{u"x-posrelv", u"2"}}));
  // A word wins over posrelv unless it is to be ignored.
  EXPECT_FALSE(vyk::IsPageAnchored({{u"x-posrelv", u"0"}, {u"x-by", u"para"}}));
  EXPECT_TRUE(vyk::IsPageAnchored({{u"x-posrelv", u"0"}, {u"x-by", u"para"}, {u"x-byi", u"1"}}));
}

TEST(RTFShapes, TextModeKeepsTheShapeTextInTheFlow) {
  const auto p = Parsed("{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 255}}{\\shptxt b}}}c}",
                        vyk::TRTFTextMode::PlainText);
  EXPECT_EQ(BodyText(*p), "abc");
}

TEST(RTFShapes, DeepNestingStaysBounded) {
  std::string rtf = "{\\rtf1";
  for (int i = 0; i < 200; ++i) rtf += "{\\shp{\\*\\shpinst{\\shptxt x";
  for (int i = 0; i < 200; ++i) rtf += "}}}";
  rtf += "z}";
  const auto p = Parsed(rtf);
  EXPECT_EQ(p->FShapePool.size(), static_cast<size_t>(vyk::kRTFMaxShapeDepth));
  EXPECT_EQ(p->FStack.Count(), 0);
  EXPECT_EQ(p->FDest, p->FMainDest.get());
  EXPECT_NE(BodyText(*p).find("<span>z</span>"), std::string::npos);
}

TEST(RTFShapes, StandInsForOtherReadersAreSkipped) {
  const fuzz::TFuzzConverterScope scope(!vyk::THtDocumentConverter::ImageConverter());
  vyk::TRTFDocument doc;
  doc.EmbedImages = false;
  doc.LoadFromBytes(Bytes("{\\rtf1{\\shp{\\*\\shpinst{\\shptxt a}}{\\shprslt b}}{\\*\\shppict{\\pict 01}}"
                          "{\\nonshppict{\\pict 02}}c}"));
  const std::string html = Utf8(doc.GetHTML());
  EXPECT_EQ(html.find("<span>b</span>"), std::string::npos) << html;
  EXPECT_NE(html.find("<span>a</span>"), std::string::npos) << html;
  ASSERT_EQ(doc.Pictures.size(), 1u);
  EXPECT_EQ(doc.Pictures[0], (vyk::THtBytes{1}));
}

TEST(RTFShapes, PropertySearchStaysInItsGroup) {
  const auto p = Parsed("{\\rtf1{\\shp{\\*\\shpinst{\\sp}{\\sp{\\sn a}}{\\shptxt t}}}z}");
  EXPECT_EQ(p->FStack.Count(), 0);
  EXPECT_NE(BodyText(*p).find("<span>z</span>"), std::string::npos) << BodyText(*p);
}

}  // namespace
}  // namespace tests::rtf
