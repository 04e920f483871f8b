// DrawingML colours against a theme: scheme colours by index and by name, colour
// elements with their transforms, style references into the format scheme; and the
// helpers under them (system colours, the HLS transforms, whose expected values follow
// the arithmetic written out by hand: 4472C4 darker by 25% is Office's 2F5496).
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/ooxml/OfficeColors.h"
#include "vyk/htoffice/ooxml/SystemColors.h"

namespace tests::office {
namespace {

using vyk::THtXMLNode;

constexpr char16_t kTheme[] =
    u"<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\"><a:themeElements>"
    u"<a:clrScheme name=\"S\">"
    u"<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    u"<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
    u"<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2>"
    u"<a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
    u"<a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1>"
    u"<a:accent2><a:srgbClr val=\"ED7D31\"/></a:accent2>"
    u"<a:accent3><a:prstClr val=\"red\"/></a:accent3>"
    u"<a:accent4><a:sysClr val=\"highlight\"/></a:accent4>"
    u"<a:accent5><a:srgbClr val=\"5B9BD5\" lastClr=\"ABCDEF\"/></a:accent5>"
    u"<a:accent6><a:srgbClr val=\"70AD47\"/></a:accent6>"
    u"<a:hlink><a:srgbClr val=\"0563C1\"/></a:hlink>"
    u"<a:folHlink/>"
    u"</a:clrScheme>"
    u"<a:fmtScheme name=\"F\">"
    u"<a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    u"<a:gradFill><a:gsLst/></a:gradFill><a:solidFill/></a:fillStyleLst>"
    u"<a:lnStyleLst><a:ln w=\"6350\"><a:solidFill><a:schemeClr val=\"phClr\"><a:shade val=\"50000\"/></a:schemeClr>"
    u"</a:solidFill></a:ln><a:ln><a:noFill/></a:ln></a:lnStyleLst>"
    u"<a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:gradFill/></a:bgFillStyleLst>"
    u"</a:fmtScheme></a:themeElements></a:theme>";

class OOThemeColors : public ::testing::Test {
 protected:
  void SetUp() override { Doc.ThemeXml = THtXMLNode::Create(kTheme); }
  std::string Color(const std::u16string& Xml, const std::u16string& Placeholder = {}, bool NoStyleRef = false) {
    const auto node = THtXMLNode::Create(u"<x xmlns:a=\"a\">" + Xml + u"</x>");
    return platform::StringToUtf8(
        Doc.NodeColor(static_cast<const THtXMLNode*>(node->GetNode(0)), Placeholder, NoStyleRef));
  }
  vyk::TOODocument Doc;
};

TEST_F(OOThemeColors, ThemeColorByIndex) {
  const char* expected[] = {"#FFFFFF", "#000000", "#E7E6E6", "#44546A", "#4472C4", "#ED7D31", "red",
                            "#0078D7", "#ABCDEF", "#70AD47", "#0563C1", "#000000", "#000000"};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(platform::StringToUtf8(Doc.ThemeColor(i)), expected[i]) << i;
  EXPECT_EQ(Doc.ThemeColor(-1), u"#000000");
  // Written values of the system colours' names are black and white.
  Doc.ThemeXml = THtXMLNode::Create(
      u"<a:theme><a:themeElements><a:clrScheme><a:dk1><a:srgbClr val=\"WindowText\"/></a:dk1>"
      u"<a:lt1><a:prstClr val=\"window\"/></a:lt1></a:clrScheme></a:themeElements></a:theme>");
  EXPECT_EQ(Doc.ThemeColor(1), u"black");
  EXPECT_EQ(Doc.ThemeColor(0), u"white");
  Doc.ThemeXml.reset();
  EXPECT_EQ(Doc.ThemeColor(0), u"#000000");
}

TEST_F(OOThemeColors, SchemeColorByName) {
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"accent1", "#4472C4"}, {u"tx1", "#000000"},  {u"tx2", "#44546A"},     {u"bg1", "#FFFFFF"},
      {u"dk1", "#000000"},     {u"lt2", "#E7E6E6"},  {u"accent4", "#0078D7"}, {u"accent5", "#ABCDEF"},
      {u"hlink", "#0563C1"},   {u"folHlink", "#000000"}, {u"bg2", "#000000"}, {u"accent3", "#red"},
  };
  for (const auto& [name, color] : cases) EXPECT_EQ(platform::StringToUtf8(Doc.SchemeColor(name)), color) << platform::StringToUtf8(name);
  // The settings' mapping goes first; light1 and dark2 become lt1 and dk2.
  Doc.SettingsXml = THtXMLNode::Create(
      u"<w:settings><w:clrSchemeMapping w:bg1=\"light1\" w:t1=\"dark2\" w:accent1=\"accent2\" w:tx2=\"\"/></w:settings>");
  EXPECT_EQ(Doc.SchemeColor(u"bg1"), u"#FFFFFF");
  EXPECT_EQ(Doc.SchemeColor(u"t1"), u"#44546A");
  EXPECT_EQ(Doc.SchemeColor(u"accent1"), u"#ED7D31");
  EXPECT_EQ(Doc.SchemeColor(u"tx2"), u"#44546A");
  EXPECT_EQ(Doc.SchemeColor(u"accent2"), u"#ED7D31");
  Doc.ThemeXml.reset();
  EXPECT_EQ(Doc.SchemeColor(u"accent1"), u"#000000");
}

TEST_F(OOThemeColors, ColorElementsAndTransforms) {
  const struct {
    std::u16string Xml;
    const char* Expected;
  } cases[] = {
      {u"<a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill>", "#4472C4"},
      // On HSL's luminance, as PowerPoint's theme shades: accent 1 darker 25% is 2F5597,
      // lighter 40% 8FAADC (on HSV's value they were #335593 and #4c80dc).
      {u"<a:solidFill><a:srgbClr val=\"4472C4\"><a:lumMod val=\"75000\"/></a:srgbClr></a:solidFill>", "#2f5597"},
      {u"<a:solidFill><a:srgbClr val=\"4472C4\"><a:lumMod val=\"60000\"/><a:lumOff val=\"40000\"/></a:srgbClr></a:solidFill>",
       "#8faadc"},
      // The offset counts wherever it stands among the transforms.
      {u"<a:solidFill><a:srgbClr val=\"4472C4\"><a:lumOff val=\"40000\"/><a:lumMod val=\"60000\"/></a:srgbClr></a:solidFill>",
       "#8faadc"},
      // A light cyan at a quarter of its luminance is a dark teal, not grey (#383d3e).
      {u"<a:solidFill><a:srgbClr val=\"DEF5FA\"><a:lumMod val=\"25000\"/></a:srgbClr></a:solidFill>", "#105766"},
      // Luminance 0.5 is 127.5, which rounds to the even 128.
      {u"<a:solidFill><a:srgbClr val=\"000000\"><a:lumMod val=\"50000\"/><a:lumOff val=\"50000\"/></a:srgbClr></a:solidFill>",
       "#808080"},
      // The modulation, then the offset: 75% of the luminance plus 0.1.
      {u"<a:solidFill><a:srgbClr val=\"4472C4\"><a:lumMod val=\"75000\"/><a:lumOff val=\"10000\"/></a:srgbClr></a:solidFill>",
       "#3c6abd"},
      // A negative offset is subtracted after the modulation; the luminance stays in 0..1.
      {u"<a:solidFill><a:srgbClr val=\"4472C4\"><a:lumMod val=\"75000\"/><a:lumOff val=\"-25000\"/></a:srgbClr></a:solidFill>",
       "#111e36"},
      {u"<a:solidFill><a:srgbClr val=\"4472C4\"><a:lumMod val=\"200000\"/></a:srgbClr></a:solidFill>", "#ffffff"},
      {u"<a:solidFill><a:srgbClr val=\"FFFFFF\"><a:lumMod val=\"85000\"/></a:srgbClr></a:solidFill>", "#d9d9d9"},
      // An offset alone shifts the luminance.
      {u"<a:solidFill><a:srgbClr val=\"4472C4\"><a:lumOff val=\"40000\"/></a:srgbClr></a:solidFill>", "#dfe7f5"},
      {u"<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"50000\"/></a:srgbClr></a:solidFill>", "#ff000080"},
      // Tints and shades mix on linear light: black at a 75% tint is the grey 898989 of a
      // subtitle, not 404040; accent 1 4F81BD at half shade the outline 385D8A, opaque
      // (the alpha was halved with the luminance).
      {u"<a:solidFill><a:srgbClr val=\"000000\"><a:tint val=\"50000\"/></a:srgbClr></a:solidFill>", "#bcbcbc"},
      {u"<a:solidFill><a:srgbClr val=\"000000\"><a:tint val=\"75000\"/></a:srgbClr></a:solidFill>", "#898989"},
      {u"<a:solidFill><a:srgbClr val=\"4472C4\"><a:tint val=\"40000\"/></a:srgbClr></a:solidFill>", "#cfd5ea"},
      {u"<a:solidFill><a:srgbClr val=\"4F81BD\"><a:shade val=\"50000\"/></a:srgbClr></a:solidFill>", "#385d8a"},
      {u"<a:solidFill><a:srgbClr val=\"4F81BD\"><a:alpha val=\"50000\"/><a:shade val=\"50000\"/></a:srgbClr></a:solidFill>", "#385d8a80"},
      {u"<a:solidFill><a:srgbClr val=\"4472C4\"><a:satMod val=\"50000\"/></a:srgbClr></a:solidFill>", "#647ba4"},
      {u"<a:solidFill><a:srgbClr val=\"4472C4\"><a:shade val=\"50000\"/></a:srgbClr></a:solidFill>", "#2f528f"},
      // One after another, in document order.
      {u"<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"50000\"/><a:lumMod val=\"50000\"/></a:srgbClr></a:solidFill>",
       "#80000080"},
      {u"<a:solidFill><a:srgbClr val=\"4472C4\"><a:unknown val=\"1\"/><a:hueOff val=\"1\"/></a:srgbClr></a:solidFill>",
       "#4472C4"},
      {u"<a:solidFill><a:schemeClr val=\"accent1\"><a:lumMod val=\"75000\"/></a:schemeClr></a:solidFill>", "#2f5597"},
      {u"<a:solidFill><a:schemeClr val=\"tx2\"/></a:solidFill>", "#44546A"},
      {u"<a:solidFill><a:prstClr val=\"black\"/></a:solidFill>", "black"},
      {u"<a:solidFill><a:sysClr val=\"WINDOW\"/></a:solidFill>", "#FFFFFF"},
      {u"<a:solidFill><a:sysClr val=\"nonsense\" lastClr=\"123456\"/></a:solidFill>", "#123456"},
      // The first colour element counts; none is no colour.
      {u"<a:gs pos=\"0\"><a:alpha/><a:srgbClr val=\"111111\"/><a:srgbClr val=\"222222\"/></a:gs>", "#111111"},
      {u"<a:solidFill/>", ""},
      {u"<a:noFill><a:other/></a:noFill>", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Color(c.Xml), c.Expected) << platform::StringToUtf8(c.Xml);
  EXPECT_EQ(Color(u"<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>", u"#123456"), "#123456");
  EXPECT_EQ(Color(u"<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"), "");
  EXPECT_THROW(Color(u"<a:solidFill><a:srgbClr val=\"4472C4\"><a:tint val=\"x\"/></a:srgbClr></a:solidFill>"),
               platform::EConvertError);
}

TEST_F(OOThemeColors, StyleReferences) {
  const std::u16string ph = u"<a:schemeClr val=\"phClr\"/>";
  // Fill references: 0 and 1000 are no fill; a solid entry leaves the reference's own
  // colour (with its placeholder); a gradient entry takes it plain, without one.
  EXPECT_EQ(Color(u"<a:fillRef idx=\"0\"><a:srgbClr val=\"111111\"/></a:fillRef>"), "");
  EXPECT_EQ(Color(u"<a:fillRef idx=\"1000\"><a:srgbClr val=\"111111\"/></a:fillRef>"), "");
  EXPECT_EQ(Color(u"<a:fillRef idx=\"1\">" + ph + u"</a:fillRef>", u"#111111"), "#111111");
  EXPECT_EQ(Color(u"<a:fillRef idx=\"2\">" + ph + u"</a:fillRef>", u"#111111"), "");
  EXPECT_EQ(Color(u"<a:fillRef idx=\"2\"><a:schemeClr val=\"accent1\"/></a:fillRef>", u"#111111"), "#4472C4");
  EXPECT_EQ(Color(u"<a:fillRef idx=\"9\">" + ph + u"</a:fillRef>", u"#111111"), "#111111");
  // 1002 is the second background fill, a gradient; 1001 the first, a solid one.
  EXPECT_EQ(Color(u"<a:fillRef idx=\"1002\">" + ph + u"</a:fillRef>", u"#111111"), "");
  EXPECT_EQ(Color(u"<a:fillRef idx=\"1001\">" + ph + u"</a:fillRef>", u"#111111"), "#111111");
  EXPECT_EQ(Color(u"<a:fillRef idx=\"-3\">" + ph + u"</a:fillRef>", u"#111111"), "#111111");
  // Line references read the line style's solid fill, with the reference's scheme
  // colour as its placeholder.
  EXPECT_EQ(Color(u"<a:lnRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:lnRef>"),
            platform::StringToUtf8(vyk::ColorShadeLinear(u"#4472C4", 0.5)));
  EXPECT_EQ(Color(u"<a:lnRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:lnRef>"), "#2f528f");
  EXPECT_EQ(Color(u"<a:lnRef idx=\"1\"><a:srgbClr val=\"111111\"/></a:lnRef>", u"#222222"),
            platform::StringToUtf8(vyk::ColorShadeLinear(u"#222222", 0.5)));
  EXPECT_EQ(Color(u"<a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"/></a:lnRef>"), "#4472C4");
  EXPECT_EQ(Color(u"<a:lnRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:lnRef>"), "");
  // Plain colour holders: with style references off, and without an idx.
  EXPECT_EQ(Color(u"<a:fillRef idx=\"0\"><a:srgbClr val=\"111111\"/></a:fillRef>", {}, true), "#111111");
  EXPECT_EQ(Color(u"<a:lnRef><a:srgbClr val=\"111111\"/></a:lnRef>"), "#111111");
  EXPECT_THROW(Color(u"<a:fillRef idx=\"one\"><a:srgbClr val=\"111111\"/></a:fillRef>"), platform::EConvertError);
  // Without a theme the lists are missing: the reference's own colour.
  Doc.ThemeXml.reset();
  EXPECT_EQ(Color(u"<a:fillRef idx=\"2\">" + ph + u"</a:fillRef>", u"#111111"), "#111111");
  EXPECT_EQ(Color(u"<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>"), "#000000");
}

TEST(SystemColors, NamesLastColoursAndFallbacks) {
  EXPECT_EQ(vyk::SystemColorToHex(u"windowText", u""), u"#000000");
  EXPECT_EQ(vyk::SystemColorToHex(u"WINDOW", u"000000"), u"#FFFFFF");
  EXPECT_EQ(vyk::SystemColorToHex(u"3dDkShadow", u""), u"#696969");
  EXPECT_EQ(vyk::SystemColorToHex(u"gradientInactiveCaption", u""), u"#D7E4F2");
  EXPECT_EQ(vyk::SystemColorToHex(u"infobk", u""), u"#FFFFE1");
  EXPECT_EQ(vyk::SystemColorToHex(u"notAColor", u"123456"), u"#123456");
  EXPECT_EQ(vyk::SystemColorToHex(u"notAColor", u""), u"notAColor");
}

TEST(OfficeColors, HlsTransforms) {
  const vyk::THlsColor red = vyk::RgbToHls(0xFF0000);
  EXPECT_EQ(red.H, 0);
  EXPECT_EQ(red.S, 240);
  EXPECT_EQ(red.L, 120);
  const vyk::THlsColor white = vyk::RgbToHls(0xFFFFFF);
  EXPECT_EQ(white.S, 0);
  EXPECT_EQ(white.L, 240);
  const vyk::THlsColor accent = vyk::RgbToHls(0x4472C4);
  EXPECT_EQ(accent.H, 145);
  EXPECT_EQ(accent.S, 125);
  EXPECT_EQ(accent.L, 124);
  // A grey takes L x 240, not L x 255.
  EXPECT_EQ(vyk::HlsToRgb(0, 0, 0.5), 0x787878u);
  EXPECT_EQ(vyk::HlsToRgb(0, 1, 0.5), 0xFF0000u);
  EXPECT_EQ(vyk::ColorTint(u"#000000", 0.5), u"#808080");
  EXPECT_EQ(vyk::ColorTint(u"#000000", 1), u"#000000");
  EXPECT_EQ(vyk::ColorTint(u"#4472C4", -0.25), u"#2f5496");
  EXPECT_EQ(vyk::ColorTint(u"#4472c480", 0.4), u"#c3d1ec80");
  EXPECT_EQ(vyk::ColorLumMod(u"#4472C4", 1), u"#4472c4");
  EXPECT_EQ(vyk::ColorLumMod(u"#4472C4", 0.5), u"#20386480");
  EXPECT_EQ(vyk::ColorSatMod(u"#4472C4", 2), u"#0961ff");
  // A grey keeps no saturation, and comes back through the grey rule: 128 x 240 / 255
  // rounds to a luminance of 120, which gives 120 (not 128) in each channel.
  EXPECT_EQ(vyk::ColorSatMod(u"#808080", 2), u"#787878");
}

}  // namespace
}  // namespace tests::office
