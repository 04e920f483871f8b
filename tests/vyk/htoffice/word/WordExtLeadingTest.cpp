// The line-height model over small trees: the font of each element from the class
// sheet and its style, the metrics from a fake font source (and one pinned installed
// face), line heights on blocks and wrapped text runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordExtLeading.h"

namespace vyk::tests {
namespace {

// "Lead" has extra leading: 2048 units, Windows 1854/434, 67 of leading (12pt: 13.8pt).
// "Flat" has none; other families are not installed.
class TFakeFonts : public TWordFontMetricsSource {
 public:
  mutable int32_t Reads = 0;
  bool Read(const String& Family, TWordLeadFontHolder& M) const override {
    ++Reads;
    M = TWordLeadFontHolder();
    if (platform::SameText(Family, u"Lead")) {
      M.UnitsPerEm = 2048;
      M.WinAscent = 1854;
      M.WinDescent = 434;
      M.ExtLeading = 67;
    } else if (Family == u"Flat") {
      M.UnitsPerEm = 1000;
      M.WinAscent = 1050;
      M.WinDescent = 250;
    } else {
      return false;
    }
    M.Ok = true;
    return true;
  }
};

constexpr const char16_t* kSheet =
    u".f0{font-family:Lead!important;font-size:12pt!important;}\r\n.f1{font-family:Flat;}\r\n"
    u".f2{font-family:'Missing Face';}\r\n.f3{line-height:2;}\r\n.f4{font-size:1em;}\r\n.f5{font-family:Other;}\r\n"
    u".f6{font-size:9pt;}\r\n.f0{font-size:30pt;}";

std::string Lead(const std::u16string& Html, TWordLeadState Default = {u"Lead", 12}) {
  std::unique_ptr<THtmlNode> root(THtmlNode::Create(String()));
  root->Parse(Html, true);
  TWordLeadFontCache cache;
  TFakeFonts fonts;
  TWordExtLeading model(cache, kSheet, Default, fonts);
  model.Run(root.get());
  return platform::StringToUtf8(root->InnerHTML());
}

TEST(WordExtLeading, TheClassSheetIsParsed) {
  TWordLeadFontCache cache;
  TFakeFonts fonts;
  TWordExtLeading model(cache, kSheet, {}, fonts);
  ASSERT_EQ(model.Classes().size(), 8u);
  EXPECT_EQ(platform::StringToUtf8(model.Classes()[0].Family), "Lead");
  EXPECT_EQ(model.Classes()[0].SizePt, 12);
  EXPECT_EQ(platform::StringToUtf8(model.Classes()[2].Family), "Missing Face");
  EXPECT_EQ(platform::StringToUtf8(model.Classes()[3].LineHeight), "2");
  EXPECT_TRUE(model.Classes()[4].SizeUnknown);
  // The second .f0 keeps the first's place.
  const std::unique_ptr<THtmlNode> p(THtmlNode::Create(u"div"));
  p->SetAttr(u"class", u"f0");
  EXPECT_EQ(model.NodeFontInfo(p.get()).SizePt, 12);
}

TEST(WordExtLeading, BlocksInAFontWithExtraLeadingGetItsLineHeight) {
  // 13.8pt is 18.4px.
  EXPECT_EQ(Lead(u"<div class=\"f0\">text</div>"), "<div class=\"f0\" style=\"line-height:18.4px;\">text</div>");
  // The default state applies to a div without classes; a style that sets one is kept.
  EXPECT_EQ(Lead(u"<div>text</div>"), "<div style=\"line-height:18.4px;\">text</div>");
  EXPECT_EQ(Lead(u"<p style=\"line-height:3px\">text</p>"), "<p style=\"line-height:3px\">text</p>");
  // An inline family and size.
  EXPECT_EQ(Lead(u"<div style=\"font-family:'Lead';font-size:16px\">text</div>"),
            "<div style=\"font-family:'Lead';font-size:16px;line-height:18.4px;\">text</div>");
}

TEST(WordExtLeading, FamiliesNotInstalledOrWithoutExtraLeadingGetNone) {
  EXPECT_EQ(Lead(u"<div class=\"f1 f6\">text</div>"), "<div class=\"f1 f6\">text</div>");
  EXPECT_EQ(Lead(u"<div class=\"f2 f6\">text</div>"), "<div class=\"f2 f6\">text</div>");
  EXPECT_EQ(Lead(u"<div>text</div>", {u"Nowhere", 12}), "<div>text</div>");
  EXPECT_EQ(Lead(u"<div>text</div>", {u"Lead", 0}), "<div>text</div>");
}

TEST(WordExtLeading, AnExplicitLineHeightStopsTheModelBelowIt) {
  EXPECT_EQ(Lead(u"<div class=\"f0 f3\">a<div>b</div></div>"), "<div class=\"f0 f3\">a<div>b</div></div>");
  EXPECT_EQ(Lead(u"<div style=\"line-height:20px\"><span>a</span><div>b</div></div>"),
            "<div style=\"line-height:20px\"><span>a</span><div>b</div></div>");
  // "normal" stops nothing below; the element's own declaration stays the only one.
  EXPECT_EQ(Lead(u"<div style=\"line-height:Normal\">a<p>b</p></div>"),
            "<div style=\"line-height:Normal\"><span style=\"white-space:normal;line-height:18.4px;\">a</span>"
            "<p style=\"line-height:18.4px;\">b</p></div>");
}

TEST(WordExtLeading, BlankTextGetsNone) {
  EXPECT_EQ(Lead(u"<div> \t\r\n </div>"), "<div> \t\r\n </div>");
  EXPECT_EQ(Lead(u"<div><br></div>"), "<div><br/></div>");
}

TEST(WordExtLeading, TextBesideElementsIsWrappedInSpans) {
  EXPECT_EQ(Lead(u"<div>a<b>bold</b>c <br>d</div>"),
            "<div><span style=\"white-space:normal;line-height:18.4px;\">a</span><b style=\"line-height:18.4px;\">bold</b>"
            "<span style=\"white-space:normal;line-height:18.4px;\">c </span><br/>"
            "<span style=\"white-space:normal;line-height:18.4px;\">d</span></div>");
  // Inside a span only the line height; blank runs stay as they are.
  EXPECT_EQ(Lead(u"<div><span>x <i>y</i> </span></div>"),
            "<div><span><span style=\"line-height:18.4px;\">x </span><i style=\"line-height:18.4px;\">y</i> </span></div>");
}

TEST(WordExtLeading, ConflictsAndUnknownSizesGiveNone) {
  // Two classes with different families.
  EXPECT_EQ(Lead(u"<div class=\"f0 f5\">text</div>"), "<div class=\"f0 f5\">text</div>");
  // Different sizes from the class and the style.
  EXPECT_EQ(Lead(u"<div class=\"f0\" style=\"font-size:10pt\">text</div>"),
            "<div class=\"f0\" style=\"font-size:10pt\">text</div>");
  // A size in ems.
  EXPECT_EQ(Lead(u"<div class=\"f4\">text</div>"), "<div class=\"f4\">text</div>");
  // An empty family in the style is unknown.
  EXPECT_EQ(Lead(u"<div style=\"font-family:''\">text</div>"), "<div style=\"font-family:''\">text</div>");
}

TEST(WordExtLeading, HeadingsLoseTheInheritedSizeAndDivsStartFromTheDefault) {
  // An h1 inside a 12pt span: no size known.
  EXPECT_EQ(Lead(u"<span class=\"f0\"><h1>t</h1></span>", {u"Lead", 0}), "<span class=\"f0\"><h1>t</h1></span>");
  // A div inside a 12pt span starts again from the default, unknown here.
  EXPECT_EQ(Lead(u"<span class=\"f0\"><div>t</div></span>", {}), "<span class=\"f0\"><div>t</div></span>");
  // A span inside it keeps the inherited font.
  EXPECT_EQ(Lead(u"<p class=\"f0\"><span>t</span></p>", {}),
            "<p class=\"f0\"><span style=\"line-height:18.4px;\">t</span></p>");
}

TEST(WordExtLeading, TheDefaultSize) {
  EXPECT_EQ(LeadDefaultSizePt(24), 12);
  EXPECT_EQ(LeadDefaultSizePt(3287), 1643.5);
  EXPECT_EQ(LeadDefaultSizePt(0), 10.5);
  EXPECT_EQ(LeadDefaultSizePt(3288), 10.5);
  EXPECT_EQ(LeadDefaultSizePt(-4), 10.5);
}

TEST(WordExtLeading, FontsAreReadOncePerFamily) {
  TWordLeadFontCache cache;
  TFakeFonts fonts;
  TWordExtLeading model(cache, kSheet, {}, fonts);
  EXPECT_NEAR(model.LineHeightPt({u"Lead", 12}), 13.8, 1e-9);
  EXPECT_NEAR(model.LineHeightPt({u"LEAD", 11}), LeadLineHeightPt(FontHolder(cache, u"lead", fonts), 11), 1e-9);
  EXPECT_EQ(model.LineHeightPt({u"?", 11}), 0);
  EXPECT_EQ(model.LineHeightPt({u"Gone", 11}), 0);
  EXPECT_EQ(model.LineHeightPt({u"Gone", 12}), 0);
  EXPECT_EQ(fonts.Reads, 2);
}

// The document's model: the default family from the font table (the East Asian one for
// far-east files), the default size (none here: 10.5pt), the fonts from its source.
TEST(WordExtLeading, TheDocumentAppliesItsDefaultFont) {
  TFakeFonts fonts;
  auto run = [&](bool FarEast) {
    TWordDocument doc;
    doc.FFib[0] = 0xEC;
    doc.FFib[1] = 0xA5;
    if (FarEast) doc.FFib[11] |= 0x40;
    doc.FFonts.resize(2);
    doc.FFonts[0].Name = u"Lead";
    doc.FFonts[1].Name = u"Flat";
    doc.FStyleSheet.DefaultFontAscii = 0;
    doc.FStyleSheet.DefaultFontFarEast = 1;
    doc.FStyleIndexer = std::make_unique<TStyleIndexer>();
    doc.FFontMetrics = &fonts;
    std::unique_ptr<THtmlNode> root(THtmlNode::Create(String()));
    root->Parse(u"<div class=\"part docbody\"><div>text</div></div>", true);
    doc.ApplyExtLeading(root.get());
    EXPECT_NE(doc.FExtLeadingCache, nullptr);
    return platform::StringToUtf8(root->InnerHTML());
  };
  // 10.5pt: 79 + 19 + 3 steps of 0.12pt = 12.12pt.
  EXPECT_EQ(run(false), "<div class=\"part docbody\"><div style=\"line-height:16.16px;\">text</div></div>");
  EXPECT_EQ(run(true), "<div class=\"part docbody\"><div>text</div></div>");
}

// Pinned: the setup script's Liberation Sans (hhea 1854 + 434 + 67 over the Windows 1854 + 434).
TEST(WordExtLeading, AnInstalledFaceWithExtraLeading) {
  ASSERT_TRUE(std::filesystem::exists("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"));
  std::unique_ptr<THtmlNode> root(THtmlNode::Create(String()));
  root->Parse(u"<div style=\"font-family:'Liberation Sans';font-size:11pt\">text</div>", true);
  TWordLeadFontCache cache;
  TWordExtLeading model(cache, u"", {});
  model.Run(root.get());
  // 11pt: 83 + 19 + 3 steps of 0.12pt = 12.6pt = 16.8px.
  EXPECT_EQ(platform::StringToUtf8(root->InnerHTML()),
            "<div style=\"font-family:'Liberation Sans';font-size:11pt;line-height:16.8px;\">text</div>");
}

}  // namespace
}  // namespace vyk::tests
