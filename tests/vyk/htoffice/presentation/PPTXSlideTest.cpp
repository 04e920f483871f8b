// Presentation slides as HTML: the slide frame, backgrounds stacked master, layout and
// slide, master and layout shapes and when they show, placeholder inheritance, the
// current slide on every way out, and the switch of the diagram behaviours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rtl/Switches.h"
#include "tests/support/ZipWriter.h"
#include "tests/vyk/htoffice/ooxml/OOTestSupport.h"
#include "tests/vyk/htoffice/presentation/PptxTestSupport.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PPTXShape.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"

namespace tests::office {
namespace {

using vyk::TPPTXDocument;

// Rgb goes in as six hex digits without a "#", while the tests look for it in the HTML with one:
// "111111" here is found again as "#111111".
std::string SolidBg(const std::string& Rgb) {
  return "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"" + Rgb + "\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>";
}

// The group properties written ahead of Shapes become shape objects too. Two entries open the
// list, so the first shape a test passes in is GetShape(2), on a slide as well as on a layout or
// master.
std::string Tree(const std::string& Shapes) {
  return "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
         Shapes + "</p:spTree>";
}

// A shape with its placeholder (none when Ph is empty), frame and text.
std::string Sp(const std::string& Name, const std::string& Ph, const std::string& Frame, const std::string& Text,
               const std::string& Extra = "") {
  // The id is 9 for every shape built here, so the tests tell shapes apart by text, frame or
  // index. An empty Frame leaves out a:xfrm, which forces the position to come from an inherited
  // placeholder. Extra lands after the geometry, the place for a line such as a:ln.
  std::string sp = "<p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"" + Name + "\"/><p:cNvSpPr/><p:nvPr>" +
                   (Ph.empty() ? "" : "<p:ph " + Ph + "/>") + "</p:nvPr></p:nvSpPr><p:spPr>" + Frame +
                   "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" + Extra + "</p:spPr>";
  // Without text there is no p:txBody at all, which differs from a body with an empty paragraph.
  if (!Text.empty()) sp += "<p:txBody><a:bodyPr/><a:p><a:r><a:t>" + Text + "</a:t></a:r></a:p></p:txBody>";
  return sp + "</p:sp>";
}

// Takes pixels and writes EMU at 96 dpi: 914400 / 96 = 9525 a pixel, so Frame(2, 2) is expected
// back as "left:2.000px;top:2.000px;". The size is fixed at 100 by 50 pixels.
std::string Frame(int X, int Y) {
  return "<a:xfrm><a:off x=\"" + std::to_string(X * 9525) + "\" y=\"" + std::to_string(Y * 9525) +
         "\"/><a:ext cx=\"952500\" cy=\"476250\"/></a:xfrm>";
}

// Raw XML pieces that Deck pastes in unescaped. The Attrs strings follow the namespace
// declarations directly, so they must begin with a space. The Csld strings go before the shape
// tree, where p:bg belongs. With Slides above 1 the slides are copies of one another on the same
// layout.
struct TParts {
  std::string MasterAttrs, MasterCsld, MasterShapes;
  std::string LayoutAttrs, LayoutCsld, LayoutShapes;
  std::string SlideAttrs, SlideCsld, SlideShapes;
  int Slides = 1;
  // The theme's a:fmtScheme, and the theme the master names.
  std::string Formats;
  // Deck writes theme1.xml and no other theme. A different name leads nowhere unless the test also
  // adds that part through Extra.
  std::string MasterTheme = "theme1.xml";
  // After the master's colour map (p:txStyles).
  std::string MasterTail;
  std::vector<TZipTestEntry> Extra;
};

// A theme whose dark colour 1 is Dark, with the format scheme Formats.
std::string Theme(const std::string& Dark, const std::string& Formats) {
  return "<a:theme" + kPptxNs + "><a:themeElements><a:clrScheme><a:dk1><a:srgbClr val=\"" + Dark +
         "\"/></a:dk1></a:clrScheme>" + Formats + "</a:themeElements></a:theme>";
}

// Builds the smallest package with a full chain of relationships: presentation to slides and
// master, slide to layout, layout to master, master to theme. Part names and relationship targets
// must agree, since the reader finds one part from another by following them.
std::vector<uint8_t> Deck(const TParts& P) {
  std::vector<TZipTestEntry> e;
  std::string list, rels = PptxRel("rIdM", "slideMaster", "slideMasters/slideMaster1.xml");
  // Counts from 1 for the part names, while GetSlide counts from 0: slide1.xml has id 256 and
  // relationship rId1, and is read as GetSlide(0).
  for (int i = 1; i <= P.Slides; ++i) {
    const std::string n = std::to_string(i);
    list += "<p:sldId id=\"" + std::to_string(255 + i) + "\" r:id=\"rId" + n + "\"/>";
    rels += PptxRel("rId" + n, "slide", "slides/slide" + n + ".xml");
    e.push_back({"ppt/slides/slide" + n + ".xml", "<p:sld" + kPptxNs + P.SlideAttrs + "><p:cSld>" + P.SlideCsld +
                                                      Tree(P.SlideShapes) + "</p:cSld></p:sld>"});
    e.push_back({"ppt/slides/_rels/slide" + n + ".xml.rels",
                 PptxRels(PptxRel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"))});
  }
  // The slide size is 9144000 by 6858000 EMU, which at 9525 a pixel gives the 960 by 720 the frame
  // test expects.
  e.push_back({"ppt/presentation.xml", "<p:presentation" + kPptxNs +
                                           "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rIdM\"/>"
                                           "</p:sldMasterIdLst><p:sldIdLst>" +
                                           list +
                                           "</p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\"/>"
                                           "</p:presentation>"});
  e.push_back({"ppt/_rels/presentation.xml.rels", PptxRels(rels + PptxRel("rIdT", "theme", "theme/theme1.xml"))});
  e.push_back({"ppt/slideMasters/slideMaster1.xml",
               "<p:sldMaster" + kPptxNs + P.MasterAttrs + "><p:cSld>" + P.MasterCsld + Tree(P.MasterShapes) +
                   "</p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\"/>" + P.MasterTail + "</p:sldMaster>"});
  e.push_back({"ppt/slideMasters/_rels/slideMaster1.xml.rels",
               PptxRels(PptxRel("rId1", "theme", "../theme/" + P.MasterTheme))});
  e.push_back({"ppt/slideLayouts/slideLayout1.xml", "<p:sldLayout" + kPptxNs + P.LayoutAttrs + "><p:cSld>" +
                                                        P.LayoutCsld + Tree(P.LayoutShapes) +
                                                        "</p:cSld></p:sldLayout>"});
  e.push_back({"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
               PptxRels(PptxRel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"))});
  // The document's theme has black as dk1, so a colour taken from a master's own theme can be told
  // from the document's.
  e.push_back({"ppt/theme/theme1.xml", Theme("000000", P.Formats)});
  e.insert(e.end(), P.Extra.begin(), P.Extra.end());
  return AsBytes(ZipArchiveBytes(e));
}

std::unique_ptr<TPPTXDocument> Open(const TParts& P) {
  auto doc = std::make_unique<TPPTXDocument>();
  doc->SetTextMode(true);
  doc->LoadFromBytes(Deck(P));
  return doc;
}

// Loads a new document on every call, so a test can change P and call again without state left
// from the previous rendering. The document is gone on return and the string is what remains;
// tests that need slides or shapes hold the document from Open instead.
std::string SlideHtml(const TParts& P, int Index = 0) {
  const auto doc = Open(P);
  return platform::StringToUtf8(doc->GetSlide(Index)->GetHTML());
}

bool Has(const std::string& Html, const std::string& Part) { return Html.find(Part) != std::string::npos; }

// Compares the whole output, so the line ends, the attribute order and the single background div
// are fixed too. Layout and slide have no background here and must add no empty div.
TEST(PPTXSlide, AWhiteMasterSlideExactly) {
  TParts p;
  p.MasterCsld = SolidBg("FFFFFF");
  const auto doc = Open(p);
  EXPECT_EQ(doc->SlideWidth, 960);
  EXPECT_EQ(platform::StringToUtf8(doc->GetSlide(0)->GetHTML()),
            "<div class=\"slide part\" style=\"position: relative; overflow: hidden; width: 960px; height: 720px;\" "
            "id=\"slide0\" data-toc-id=\"slide0\">\r\n<div style=\"position: absolute; width: 100%; height: 100%; "
            "background: #FFFFFF\"></div></div>\r\n");
  // Drawing sets the document's current slide for its duration; it must be null again once GetHTML
  // returns.
  EXPECT_EQ(doc->CurrentSlide, nullptr);
}

TEST(PPTXSlide, BackgroundsStackMasterLayoutSlide) {
  TParts p;
  p.MasterCsld = SolidBg("111111");
  p.LayoutCsld = SolidBg("222222");
  p.SlideCsld = SolidBg("333333");
  const std::string html = SlideHtml(p);
  // Later elements paint over earlier ones at the same place, so the order of the three colours in
  // the text is the stacking order: the slide's background must come last to be seen.
  const size_t master = html.find("#111111"), layout = html.find("#222222"), slide = html.find("#333333");
  ASSERT_NE(master, std::string::npos);
  ASSERT_NE(layout, std::string::npos);
  ASSERT_NE(slide, std::string::npos);
  EXPECT_LT(master, layout);
  EXPECT_LT(layout, slide);
  // The background a shape takes as fill is the nearest one.
  const auto doc = Open(p);
  EXPECT_EQ(platform::StringToUtf8(doc->GetSlide(0)->InheritedBackground().Color), "#333333");
  // With the slide's own background removed, the search goes one step up the chain and stops at
  // the layout, before the master's #111111.
  p.SlideCsld.clear();
  EXPECT_EQ(platform::StringToUtf8(Open(p)->GetSlide(0)->InheritedBackground().Color), "#222222");
}

// An index from 1 counts into fillStyleLst and one from 1001 into bgFillStyleLst, so 1002 is the
// second background fill. In both lists phClr stands for the colour inside the reference, here
// 00FF00. Halving its luminance with lumMod 50000 gives 008000, and the gradient's angle 0, left
// to right, is 90deg in CSS.
TEST(PPTXSlide, BackgroundReferencesPickTheThemesLists) {
  TParts p;
  p.Formats =
      "<a:fmtScheme><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill>"
      "<a:srgbClr val=\"AA0000\"/></a:solidFill></a:fillStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr "
      "val=\"phClr\"><a:lumMod val=\"50000\"/></a:schemeClr></a:solidFill><a:gradFill><a:gsLst><a:gs pos=\"0\">"
      "<a:schemeClr val=\"phClr\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst>"
      "<a:lin ang=\"0\"/></a:gradFill></a:bgFillStyleLst></a:fmtScheme>";
  struct TCase {
    const char* Idx;
    const char* Background;
  };
  // An empty Background means nothing may be drawn: 0 and 1000 name no fill, 3 and 1003 lie one
  // past the two entries of their lists, and -4 and x are no usable index.
  const std::vector<TCase> cases = {
      {"1", "#00FF00"},                    // fillStyleLst 1: the reference's own colour
      {"2", "#AA0000"},                    // fillStyleLst 2
      {"1001", "#008000"},                 // bgFillStyleLst 1, its transform applied to the colour
      {"1002", "linear-gradient(90deg,"},  // bgFillStyleLst 2
      {"0", ""},
      {"1000", ""},
      {"3", ""},
      {"1003", ""},
      {"-4", ""},
      {"x", ""},
  };
  for (const TCase& c : cases) {
    p.MasterCsld = std::string("<p:bg><p:bgRef idx=\"") + c.Idx + "\"><a:srgbClr val=\"00FF00\"/></p:bgRef></p:bg>";
    const auto doc = Open(p);
    const std::string html = platform::StringToUtf8(doc->Masters[0]->BackgroundHtml());
    // Tested apart from the other cases because searching for "background: " with nothing after it
    // would also match a wrongly drawn background.
    if (*c.Background == 0)
      EXPECT_EQ(html, "") << c.Idx;
    else
      EXPECT_TRUE(Has(html, std::string("background: ") + c.Background)) << c.Idx << ": " << html;
  }
}

// The same scheme name, dk1, is 123456 in the master's theme and 000000 in the document's, so the
// colour drawn shows which theme was in force. ThemeState ends as 1 when the master's theme was
// found and 2 when the named part is not in the package.
TEST(PPTXSlide, AMasterWithAThemeOfItsOwnDrawsItsBackgroundThroughIt) {
  TParts p;
  p.MasterTheme = "theme2.xml";
  p.Extra.push_back({"ppt/theme/theme2.xml", Theme("123456", "")});
  p.MasterCsld = "<p:bg><p:bgPr><a:solidFill><a:schemeClr val=\"dk1\"/></a:solidFill></p:bgPr></p:bg>";
  const auto doc = Open(p);
  EXPECT_TRUE(Has(platform::StringToUtf8(doc->GetSlide(0)->GetHTML()), "background: #123456")) << "own theme";
  EXPECT_EQ(doc->Masters[0]->ThemeState, 1);
  // The document's theme is back afterwards.
  EXPECT_EQ(platform::StringToUtf8(doc->SchemeColor(u"dk1")), "#000000");
  // A master naming a theme the package lacks keeps the document's.
  p.MasterTheme = "theme9.xml";
  const auto other = Open(p);
  EXPECT_TRUE(Has(platform::StringToUtf8(other->GetSlide(0)->GetHTML()), "background: #000000"));
  EXPECT_EQ(other->Masters[0]->ThemeState, 2);
}

TEST(PPTXSlide, TextStylesComeFromTheRootMaster) {
  TParts p;
  p.MasterTail =
      "<p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr sz=\"4400\" b=\"1\"/></a:lvl1pPr></p:titleStyle>"
      "<p:bodyStyle><a:lvl1pPr><a:defRPr sz=\"2800\"><a:solidFill><a:srgbClr val=\"336699\"/></a:solidFill>"
      "</a:defRPr></a:lvl1pPr></p:bodyStyle></p:txStyles>";
  const auto doc = Open(p);
  vyk::TPPTXSlide* slide = doc->GetSlide(0);
  // Starts from an empty style each time, so the result holds just what the master's text style
  // gave. The slide has no shapes of its own; GetShape(0) is the object that opens its tree. Sizes
  // are in hundredths of a point, so 4400 becomes 44pt.
  const auto styleOf = [&](const char16_t* Kind) {
    vyk::TCSSStyleSet style;
    slide->ApplyTextStyle(style, Kind, slide->GetShape(0));
    return platform::StringToUtf8(style.AsString());
  };
  EXPECT_EQ(styleOf(u"title"), "font-size:44pt;font-weight:bold;");
  // The kind is matched whatever its case: "Body" finds p:bodyStyle.
  EXPECT_EQ(styleOf(u"Body"), "color:#336699;font-size:28pt;");
  EXPECT_EQ(styleOf(u"other"), "");
}

TEST(PPTXSlide, MasterShapesShowWhenTheyAreDecoration) {
  TParts p;
  // A placeholder on a master is a prompt for the slides to fill and is not drawn, while a shape
  // or picture without one is decoration and is. The picture's rId9 has no relationship in the
  // master, yet its frame must still appear.
  p.MasterShapes = Sp("Deco", "", Frame(1, 1), "master text") + Sp("Title", "type=\"title\"", Frame(2, 2), "mtitle") +
                   "<p:pic><p:nvPicPr><p:cNvPr id=\"5\" name=\"Logo\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
                   "<p:blipFill><a:blip r:embed=\"rId9\"/></p:blipFill><p:spPr>" +
                   Frame(7, 7) + "<a:prstGeom prst=\"rect\"/></p:spPr></p:pic>";
  const std::string html = SlideHtml(p);
  EXPECT_TRUE(Has(html, ">master text</span>")) << html;
  EXPECT_FALSE(Has(html, "mtitle")) << html;
  // The frame must be missing as well as the text; otherwise an empty box would be left behind.
  EXPECT_FALSE(Has(html, "left:2.000px;top:2.000px;")) << html;
  // The picture's frame is drawn (its picture comes with the picture writer).
  EXPECT_TRUE(Has(html, "left:7.000px;top:7.000px;")) << html;
}

// Switched off on the layout, the attribute hides the master's shapes and keeps the layout's own;
// on the slide it hides both. The two spellings of false, "0" and "false", are covered on the way.
TEST(PPTXSlide, ShowMasterShapesOffOnTheLayoutOrTheSlide) {
  TParts p;
  p.MasterCsld = SolidBg("111111");
  p.LayoutCsld = SolidBg("222222");
  p.MasterShapes = Sp("Deco", "", Frame(1, 1), "master deco");
  p.LayoutShapes = Sp("LDeco", "", Frame(3, 3), "layout deco");
  p.LayoutAttrs = " showMasterSp=\"0\"";
  std::string html = SlideHtml(p);
  EXPECT_TRUE(Has(html, "layout deco")) << html;
  EXPECT_FALSE(Has(html, "master deco")) << html;
  p.LayoutAttrs.clear();
  p.SlideAttrs = " showMasterSp=\"false\"";
  html = SlideHtml(p);
  EXPECT_FALSE(Has(html, "layout deco")) << html;
  EXPECT_FALSE(Has(html, "master deco")) << html;
  // The backgrounds still show.
  EXPECT_TRUE(Has(html, "#111111") && Has(html, "#222222")) << html;
  // With neither attribute set both shapes show, which proves that the absences above came from
  // the attributes.
  p.SlideAttrs.clear();
  html = SlideHtml(p);
  EXPECT_TRUE(Has(html, "layout deco") && Has(html, "master deco")) << html;
}

TEST(PPTXSlide, PlaceholdersInheritAlongTheChain) {
  TParts p;
  p.MasterShapes = Sp("MTitle", "type=\"title\"", Frame(50, 60), "");
  p.LayoutShapes = Sp("LTitle", "type=\"title\"", Frame(10, 20), "") + Sp("Body", "idx=\"5\"", Frame(30, 40), "");
  p.SlideShapes = Sp("Title", "type=\"ctrTitle\"", "", "Hello") + Sp("Text", "idx=\"1\"", "", "Body text");
  const auto doc = Open(p);
  const vyk::TPPTXSlide* slide = doc->GetSlide(0);
  // Two objects open the tree and two shapes follow, so the title is index 2 and the text index 3.
  ASSERT_EQ(slide->ShapeCount(), 4);
  // The ctrTitle takes the layout's title: its frame and, from there, the master's.
  const vyk::TPPTXShape* title = slide->GetShape(2);
  EXPECT_EQ(title->Inherited, doc->Layouts[0]->GetShape(2));
  EXPECT_EQ(title->Inherited->Inherited, doc->Masters[0]->GetShape(2));
  EXPECT_EQ(platform::StringToUtf8(title->PlaceholderType), "ctrTitle");
  // idx 1 without a match: the layout's first shape without a type, the group
  // properties' shape object that opens its tree, which gives nothing.
  const vyk::TPPTXShape* body = slide->GetShape(3);
  EXPECT_EQ(body->Inherited, doc->Layouts[0]->GetShape(0));
  const std::string html = platform::StringToUtf8(doc->GetSlide(0)->GetHTML());
  // The slide's title has no frame. It gets the layout's 10, 20 and not the master's 50, 60,
  // because the nearest frame in the chain wins.
  EXPECT_TRUE(Has(html, "left:10.000px;top:20.000px;\"><div")) << html;
  EXPECT_TRUE(Has(html, ">Hello</span>")) << html;
  EXPECT_TRUE(Has(html, ">Body text</span>")) << html;
  EXPECT_EQ(platform::StringToUtf8(slide->TitleText()), "Hello");
}

// The line width "thick" is no number. The whole shape is dropped for it, the next one is still
// drawn, and the slide's closing tag is still written.
TEST(PPTXSlide, ADamagedShapeCostsOnlyItself) {
  TParts p;
  p.SlideShapes =
      Sp("Bad", "", Frame(1, 1), "bad one", "<a:ln w=\"thick\"/>") + Sp("Good", "", Frame(2, 2), "good one");
  const std::string html = SlideHtml(p);
  EXPECT_FALSE(Has(html, "bad one")) << html;
  EXPECT_TRUE(Has(html, "good one")) << html;
  EXPECT_TRUE(html.ends_with("</div>\r\n"));
}

TEST(PPTXSlide, HiddenShapesAndSlideNumbers) {
  TParts p;
  p.Slides = 2;
  p.SlideShapes =
      "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"H\" hidden=\"1\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/>"
      "<p:txBody><a:p><a:r><a:t>invisible</a:t></a:r></a:p></p:txBody></p:sp>" +
      std::string(
          "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"N\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/>"
          "<p:txBody><a:p><a:fld type=\"SlideNum\"><a:t>#</a:t></a:fld></a:p></p:txBody></p:sp>");
  const auto doc = Open(p);
  // The slides are identical, so the 2 can come only from the slide's position; the stored "#" is
  // replaced. The field type is written "SlideNum" to show that its case does not matter.
  const std::string second = platform::StringToUtf8(doc->GetSlide(1)->GetHTML());
  EXPECT_FALSE(Has(second, "invisible")) << second;
  EXPECT_TRUE(Has(second, "<span style=\"\">2</span>")) << second;
}

// The 200 levels must stay above kMaxGroupDepth, or the count would measure the input and not the
// bound. The walk follows the last child, so a child placed ahead of the nested group would not
// end it early.
TEST(PPTXSlide, NestedGroupsAreBounded) {
  std::string nest;
  for (int i = 0; i < 200; ++i) nest += "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"7\" name=\"G\"/></p:nvGrpSpPr>";
  for (int i = 0; i < 200; ++i) nest += "</p:grpSp>";
  TParts p;
  p.SlideShapes = nest;
  const auto doc = Open(p);
  int depth = 0;
  for (const vyk::TMSOShape* s = doc->GetSlide(0)->GetShape(2); s && s->ChildCount() > 0;
       s = s->Child(s->ChildCount() - 1))
    ++depth;
  EXPECT_EQ(depth, vyk::TPPTXSlide::kMaxGroupDepth);
}

TEST(PPTXSlide, TheSlidesHtmlStopsAtTheCeiling) {
  TParts p;
  p.SlideShapes = Sp("Big", "", Frame(1, 1), std::string(5000, 'x'));
  const auto doc = Open(p);
  // The ceiling is a global shared with the other tests, so it is lowered after loading and put
  // back straight after the check. EXPECT_THROW does not leave the test on failure, so the
  // restoring line still runs.
  const int32_t saved = vyk::MaxHtmlLength;
  vyk::MaxHtmlLength = 2000;
  EXPECT_THROW(doc->GetSlide(0)->GetHTML(), vyk::EHtOfficeTooLarge);
  vyk::MaxHtmlLength = saved;
  // The current slide is put back on that way out too.
  EXPECT_EQ(doc->CurrentSlide, nullptr);
}

TEST(PPTXSlide, TheDiagramSwitchIsSetOnlyByExactlyOne) {
  const char* saved = std::getenv("ZV_NO_PPTXDIAGRAMFIX");
  // Copied because setenv may change or free the text getenv pointed to. Afterwards saved serves
  // only to tell a variable that was unset from one that was set but empty.
  const std::string keep = saved ? saved : "";
  // Near misses, such as a 1 with a trailing space, must count as not set.
  for (const char* value : {"1 ", "true", "0", ""}) {
    setenv("ZV_NO_PPTXDIAGRAMFIX", value, 1);
    EXPECT_FALSE(platform::SwitchIsSet("PPTXDIAGRAMFIX")) << "'" << value << "'";
  }
  setenv("ZV_NO_PPTXDIAGRAMFIX", "1", 1);
  EXPECT_TRUE(platform::SwitchIsSet("PPTXDIAGRAMFIX"));
  if (saved)
    setenv("ZV_NO_PPTXDIAGRAMFIX", keep.c_str(), 1);
  else
    unsetenv("ZV_NO_PPTXDIAGRAMFIX");
}

}  // namespace
}  // namespace tests::office
