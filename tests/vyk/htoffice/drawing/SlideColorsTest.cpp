// The colours of a presentation part: the colour table of DrawingML elements, scheme
// colours through the colour maps of slide, layout and master, theme fill references
// that are gradients, colour text that is no colour, and the theme fonts.
#include <gtest/gtest.h>

#include <vector>

#include "vyk/htoffice/drawing/DrawingWarnings.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"

namespace tests::office {
namespace {

using vyk::THtXMLNode;

constexpr char16_t kTheme[] =
    u"<a:theme xmlns:a=\"a\" name=\"T\"><a:themeElements>"
    u"<a:clrScheme name=\"S\">"
    u"<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    u"<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
    u"<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2>"
    u"<a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
    u"<a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1>"
    u"<a:accent2><a:srgbClr val=\"ED7D31\"/></a:accent2>"
    u"<a:accent3><a:prstClr val=\"red\"/></a:accent3>"
    u"<a:accent4><a:srgbClr val=\"red;background:url(x)\"/></a:accent4>"
    u"</a:clrScheme>"
    u"<a:fontScheme name=\"F\"><a:majorFont><a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"\"/></a:majorFont>"
    u"<a:minorFont><a:ea typeface=\"MS Gothic\"/></a:minorFont></a:fontScheme>"
    u"<a:fmtScheme name=\"F\">"
    u"<a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    u"<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"/></a:gs>"
    u"<a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:lumMod val=\"50000\"/></a:schemeClr></a:gs></a:gsLst>"
    u"<a:lin ang=\"5400000\"/></a:gradFill></a:fillStyleLst>"
    u"<a:lnStyleLst><a:ln><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln></a:lnStyleLst>"
    u"<a:bgFillStyleLst><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst>"
    u"</a:gradFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:bgFillStyleLst>"
    u"</a:fmtScheme></a:themeElements></a:theme>";

std::vector<std::u16string> Warnings;
void KeepWarning(const platform::String& Text) { Warnings.push_back(Text); }

class SlideColors : public ::testing::Test {
 protected:
  void SetUp() override {
    Doc.ThemeXml = THtXMLNode::Create(kTheme);
    Master.Xml = THtXMLNode::Create(
        u"<p:sldMaster xmlns:p=\"p\"><p:cSld/><p:clrMap bg1=\"lt1\" tx1=\"dk1\" tx2=\"dk2\" accent6=\"\"/>"
        u"</p:sldMaster>");
    Layout.Xml = THtXMLNode::Create(u"<p:sldLayout xmlns:p=\"p\"><p:cSld/></p:sldLayout>");
    Slide.Xml = THtXMLNode::Create(u"<p:sld xmlns:p=\"p\"><p:cSld/></p:sld>");
    Layout.Parent = &Master;
    Slide.Parent = &Layout;
    Warnings.clear();
    vyk::DrawingWarningSink = KeepWarning;
  }
  void TearDown() override { vyk::DrawingWarningSink = nullptr; }
  std::string Color(const std::u16string& Xml, const std::u16string& Placeholder = {}, bool Plain = false,
                    bool Svg = false) {
    const auto node = THtXMLNode::Create(u"<x xmlns:a=\"a\">" + Xml + u"</x>");
    return platform::StringToUtf8(
        Slide.NodeColor(static_cast<const THtXMLNode*>(node->GetNode(0)), Placeholder, Plain, Svg));
  }
  vyk::TOODocument Doc;
  vyk::TPPTXSlide Master{&Doc, u"p:"};
  vyk::TPPTXSlide Layout{&Doc, u"p:"};
  vyk::TPPTXSlide Slide{&Doc, u"p:"};
};

TEST_F(SlideColors, ColourTable) {
  const struct {
    std::u16string Xml;
    const char* Expected;
  } cases[] = {
      {u"<a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill>", "#4472C4"},
      {u"<a:solidFill><a:srgbClr val=\"4472C4\"><a:lumMod val=\"75000\"/></a:srgbClr></a:solidFill>", "#2f5597"},
      {u"<a:solidFill><a:srgbClr val=\"4472C4\"><a:lumMod val=\"60000\"/><a:lumOff val=\"40000\"/></a:srgbClr></a:solidFill>",
       "#8faadc"},
      {u"<a:solidFill><a:srgbClr val=\"000000\"><a:lumMod val=\"50000\"/><a:lumOff val=\"50000\"/></a:srgbClr></a:solidFill>",
       "#808080"},
      {u"<a:solidFill><a:srgbClr val=\"FFFFFF\"><a:lumMod val=\"85000\"/></a:srgbClr></a:solidFill>", "#d9d9d9"},
      {u"<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"50000\"/></a:srgbClr></a:solidFill>", "#ff000080"},
      // tx1 through the master's map to dk1, a system colour.
      {u"<a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>", "#000000"},
      {u"<a:solidFill><a:schemeClr val=\"tx2\"/></a:solidFill>", "#44546A"},
      {u"<a:solidFill><a:schemeClr val=\"bg1\"><a:lumMod val=\"85000\"/></a:schemeClr></a:solidFill>", "#d9d9d9"},
      // Not in the map: the name itself; an empty map entry counts as none.
      {u"<a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill>", "#ED7D31"},
      {u"<a:solidFill><a:schemeClr val=\"accent6\"/></a:solidFill>", "#000000"},
      {u"<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>", "#000000"},
      {u"<a:solidFill><a:sysClr val=\"WINDOW\"/></a:solidFill>", "#FFFFFF"},
      {u"<a:solidFill><a:sysClr val=\"nonsense\" lastClr=\"123456\"/></a:solidFill>", "#123456"},
      {u"<a:solidFill><a:prstClr val=\"black\"/></a:solidFill>", "black"},
      // DrawingML's short preset names are CSS's long ones.
      {u"<a:solidFill><a:prstClr val=\"dkBlue\"/></a:solidFill>", "darkBlue"},
      {u"<a:solidFill><a:prstClr val=\"medSeaGreen\"><a:alpha val=\"0\"/></a:prstClr></a:solidFill>", "#3cb37100"},
      // A theme entry written as a preset gives the preset.
      {u"<a:solidFill><a:schemeClr val=\"accent3\"/></a:solidFill>", "red"},
      {u"<a:fillRef idx=\"0\"><a:srgbClr val=\"111111\"/></a:fillRef>", ""},
      {u"<a:solidFill/>", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Color(c.Xml), c.Expected) << platform::StringToUtf8(c.Xml);
  EXPECT_EQ(Color(u"<a:solidFill><a:schemeClr val=\"phClr\"><a:lumMod val=\"50000\"/></a:schemeClr></a:solidFill>",
                  u"#FFFFFF"),
            "#808080");
  EXPECT_TRUE(Warnings.empty());
}

// Text that is not a colour of its kind never reaches a style: no colour.
TEST_F(SlideColors, ColourTextThatIsNoColour) {
  const char16_t* cases[] = {
      u"<a:solidFill><a:srgbClr val=\"FF0000;background:url(http://x/)\"/></a:solidFill>",
      u"<a:solidFill><a:srgbClr val=\"FF00\"/></a:solidFill>",
      u"<a:solidFill><a:srgbClr val=\"GG0000\"/></a:solidFill>",
      u"<a:solidFill><a:prstClr val=\"red}body{color:red\"/></a:solidFill>",
      u"<a:solidFill><a:prstClr val=\"notAPreset\"/></a:solidFill>",
      u"<a:solidFill><a:sysClr val=\"url(x)\"/></a:solidFill>",
      u"<a:solidFill><a:sysClr val=\"nonsense\" lastClr=\"12345;\"/></a:solidFill>",
      u"<a:solidFill><a:schemeClr val=\"accent4\"/></a:solidFill>",
  };
  for (const char16_t* c : cases) EXPECT_EQ(Color(c), "") << platform::StringToUtf8(c);
  EXPECT_EQ(Color(u"<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>", u"x;y"), "");
}

TEST_F(SlideColors, ColourMapsUpTheChain) {
  // The first part of the chain with an entry maps; a slide's own map goes first.
  Slide.Xml = THtXMLNode::Create(u"<p:sld xmlns:p=\"p\"><p:clrMap tx1=\"accent2\"/></p:sld>");
  EXPECT_EQ(Color(u"<a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>"), "#ED7D31");
  EXPECT_EQ(Color(u"<a:solidFill><a:schemeClr val=\"tx2\"/></a:solidFill>"), "#44546A");
  // Without a parent there is no map: tx1 is not a theme entry.
  Slide.Parent = nullptr;
  Slide.Xml = THtXMLNode::Create(u"<p:sld xmlns:p=\"p\"/>");
  EXPECT_EQ(Color(u"<a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>"), "#000000");
  EXPECT_EQ(Color(u"<a:solidFill><a:schemeClr val=\"dk2\"/></a:solidFill>"), "#44546A");
  // A loop in the chain ends.
  Slide.Parent = &Slide;
  EXPECT_EQ(Color(u"<a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>"), "#000000");
}

TEST_F(SlideColors, StyleReferences) {
  const std::u16string ph = u"<a:schemeClr val=\"accent1\"/>";
  // A gradient entry answers the gradient with the reference's colour as placeholder; its
  // stop at half the luminance is PowerPoint's accent 1 darker 50%, 203864.
  EXPECT_EQ(Color(u"<a:fillRef idx=\"2\">" + ph + u"</a:fillRef>"),
            "linear-gradient(180deg,#4472C4 0%,#203864 100%)");
  const std::string svg = Color(u"<a:fillRef idx=\"2\">" + ph + u"</a:fillRef>", {}, false, true);
  EXPECT_EQ(svg,
            "<linearGradient id=\"1\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0%\" stop-color=\"#4472C4\"/>"
            "<stop offset=\"100%\" stop-color=\"#203864\"/></linearGradient>");
  // Each SVG gradient gets the next id of the document.
  EXPECT_NE(Color(u"<a:fillRef idx=\"2\">" + ph + u"</a:fillRef>", {}, false, true).find("id=\"2\""),
            std::string::npos);
  // 1001 is the first background fill style, a gradient; 1002 a solid one.
  EXPECT_EQ(Color(u"<a:fillRef idx=\"1001\">" + ph + u"</a:fillRef>"), "linear-gradient(90deg,#FFFFFF 0%)");
  EXPECT_EQ(Color(u"<a:fillRef idx=\"1002\">" + ph + u"</a:fillRef>"), "#4472C4");
  EXPECT_EQ(Color(u"<a:fillRef idx=\"1000\">" + ph + u"</a:fillRef>"), "");
  EXPECT_EQ(Color(u"<a:fillRef idx=\"1\">" + ph + u"</a:fillRef>"), "#4472C4");
  EXPECT_EQ(Color(u"<a:fillRef idx=\"2\">" + ph + u"</a:fillRef>", {}, true), "#4472C4");
  // Negative and past the list select nothing: the reference's own colour.
  EXPECT_EQ(Color(u"<a:fillRef idx=\"-1\">" + ph + u"</a:fillRef>"), "#4472C4");
  EXPECT_EQ(Color(u"<a:fillRef idx=\"7\">" + ph + u"</a:fillRef>"), "#4472C4");
  EXPECT_EQ(Color(u"<a:lnRef idx=\"-2\">" + ph + u"</a:lnRef>"), "#4472C4");
  EXPECT_TRUE(Warnings.empty());
  // An index that is no number selects nothing, with a warning.
  EXPECT_EQ(Color(u"<a:fillRef idx=\"two\">" + ph + u"</a:fillRef>"), "#4472C4");
  EXPECT_EQ(Warnings.size(), 1u);
  // Line styles: the entry's solid fill with the reference's colour for phClr.
  EXPECT_EQ(Color(u"<a:lnRef idx=\"1\"><a:schemeClr val=\"tx2\"/></a:lnRef>"), "#44546A");
  EXPECT_EQ(Color(u"<a:lnRef idx=\"0\">" + ph + u"</a:lnRef>"), "");
}

TEST_F(SlideColors, TransformThatIsNoNumberCostsTheColour) {
  EXPECT_EQ(Color(u"<a:solidFill><a:srgbClr val=\"4472C4\"><a:lumMod val=\"x\"/></a:srgbClr></a:solidFill>"), "");
  EXPECT_EQ(Warnings.size(), 1u);
}

TEST(ThemeFont, MajorMinorAndOthers) {
  vyk::TOODocument doc;
  EXPECT_EQ(doc.ThemeFont(u"+mj-lt"), u"+mj-lt");
  doc.ThemeXml = THtXMLNode::Create(kTheme);
  EXPECT_EQ(doc.ThemeFont(u"+mj-lt"), u"Calibri Light");
  EXPECT_EQ(doc.ThemeFont(u"majorHAnsi"), u"Calibri Light");
  // Without a:latin the first child's typeface.
  EXPECT_EQ(doc.ThemeFont(u"+mn-lt"), u"MS Gothic");
  EXPECT_EQ(doc.ThemeFont(u"minorHAnsi"), u"MS Gothic");
  EXPECT_EQ(doc.ThemeFont(u"Arial"), u"Arial");
  EXPECT_EQ(doc.ThemeFont(u"+MJ-LT"), u"+MJ-LT");
  doc.ThemeXml = THtXMLNode::Create(u"<a:theme><a:themeElements><a:fontScheme><a:majorFont> </a:majorFont>"
                                    u"<a:minorFont> <a:ea/></a:minorFont></a:fontScheme></a:themeElements></a:theme>");
  EXPECT_EQ(doc.ThemeFont(u"+mj-lt"), u"+mj-lt");
  EXPECT_EQ(doc.ThemeFont(u"+mn-lt"), u"");
}

}  // namespace
}  // namespace tests::office
