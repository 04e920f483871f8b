// The VML shape base: the style text, the coordinate space of groups, page anchoring and
// the placement fixes of header shapes, fill, stroke, text-box insets and picture frames,
// over small VML trees in documents of one or two sections; the value readers; the VML
// of the real-document corpus; and the replay of the fuzz corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fuzz/DocxVmlFuzzEntry.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/docx/DOCXVmlValues.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;
using platform::String;
using platform::StringToUtf8;
using platform::Utf8ToString;

// A section of a page Width twips wide and 15840 high with margins of 1440 but Left.
std::string Section(int Width = 12240, int Left = 1440) {
  // Twips are fifteenths of a CSS pixel, so the default page is 816 by 1056 px with margins of 96
  // px; the expected values below are built from these numbers.
  return "<w:sectPr><w:pgSz w:w=\"" + std::to_string(Width) + "\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
         "w:bottom=\"1440\" w:left=\"" + std::to_string(Left) + "\"/></w:sectPr>";
}

// A body of one or two sections.
std::string Sections(const std::string& First, const std::string& Last = "") {
  // A section that is not the last keeps its properties in the paragraph that ends it; the last
  // one has them at the end of the body.
  if (Last.empty()) return Para("a") + First;
  return "<w:p><w:pPr>" + First + "</w:pPr></w:p>" + Last;
}

// The target has an apostrophe and parentheses in its name so that the tests can see how a path is
// escaped inside url('...').
const std::string kRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
    "Target=\"media/a'(b).png\"/></Relationships>";

// A document, a VML tree read against it, and the resolved shapes of that tree in document order,
// a group before its children. Shape types are not among the shapes, so they do not shift the
// indexes.
struct TVml {
  std::unique_ptr<vyk::TDOCXDocument> Doc;
  std::unique_ptr<fuzz::TVmlTreeNode> Tree;
  // Raw pointers into Tree: they are good only as long as that tree is.
  std::vector<vyk::TDOCXVMLNode*> Shapes;

  // The resolved declarations of the Index-th shape.
  std::string Css(size_t Index = 0) const { return StringToUtf8(Shapes.at(Index)->Style.AsString()); }
  // A declaration that is not set reads as an empty text, which is how the tests check that
  // something was not written. An index past the end throws.
  std::string Get(const char16_t* Name, size_t Index = 0) const {
    return StringToUtf8(Shapes.at(Index)->Style.GetValue(Name));
  }
};

// Shapes (VML text) in Story ("w:body" or "w:hdr"), in a document of Body's sections.
TVml Resolve(const std::string& Shapes, const std::string& Body = Sections(Section()), const std::string& Story = "w:body",
             bool Embed = true) {
  // The document supplies only the sections and the picture; the shapes are parsed as a tree of
  // their own beside it. That is why the story can be a header or footer without the package
  // holding such a part.
  TVml vml;
  std::vector<TZipTestEntry> extra = {{"word/_rels/document.xml.rels", kRels, false, true},
                                      {"word/media/a'(b).png", "PNG", false, true}};
  vml.Doc = LoadDocx(DocxBytes(DocumentPart(Body), extra), false, {.EmbedImages = Embed});
  // Set by hand to 96 px, the 1440 twips of the default section, even where a test gives a section
  // another left margin.
  vml.Doc->FPageMarginLeft = vml.Doc->FPageMarginTop = vml.Doc->FPageMarginRight = vml.Doc->FPageMarginBottom = 96;
  // The story element becomes the root above the shapes, and it decides whether the rules for
  // header shapes apply.
  vml.Tree = fuzz::VmlTree(Utf8ToString("<" + Story + "><w:p><w:r><w:pict>" + Shapes + "</w:pict></w:r></w:p></" +
                                        Story + ">"),
                           vml.Doc.get());
  // Resolving comes last because placement depends on the document's sections and margins.
  vml.Shapes = fuzz::ResolveVmlTree(vml.Tree.get());
  return vml;
}

// --- the shape base ---

TEST(DOCXVmlBase, AGroupScalesItsChildrenIntoItsPixels) {
  // The child starts in the middle of the group and fills its lower right quarter. The group is
  // 133.33 by 66.67 px, so 10800 of 21600 units are 66.7 px across and 33.3 px down.
  const std::string child = "<v:rect style=\"position:absolute;left:10800;top:10800;width:10800;height:10800\"/>";
  const std::string group =
      "<v:group style=\"position:absolute;width:100pt;height:50pt\" coordsize=\"21600,21600\"%s>" + child + "</v:group>";
  // Puts the extra attribute in place of the two characters "%s"; this is a plain text
  // replacement, not a format.
  const auto with = [&](const std::string& Origin) {
    std::string text = group;
    text.replace(text.find("%s"), 2, Origin);
    return Resolve(text);
  };
  TVml v = with("");
  ASSERT_EQ(v.Shapes.size(), 2u);
  EXPECT_EQ(v.Get(u"left", 1), "66.7px");
  EXPECT_EQ(v.Get(u"top", 1), "33.3px");
  EXPECT_EQ(v.Get(u"width", 1), "66.7px");
  EXPECT_EQ(v.Get(u"height", 1), "33.3px");
  // A comma first: only y moves; a text that is no point-decimal number counts as 0.
  v = with(" coordorigin=\",100\"");
  EXPECT_EQ(v.Get(u"left", 1), "66.7px");
  EXPECT_EQ(v.Get(u"top", 1), "33px");
  // The x origin equals the child's left, which gives 0; the unreadable y part is taken as 0 and
  // top stays at 33.3.
  v = with(" coordorigin=\"10800,1e3x\"");
  EXPECT_EQ(v.Get(u"left", 1), "0px");
  EXPECT_EQ(v.Get(u"top", 1), "33.3px");
  v = with(" coordorigin=\"0,5;x\"");
  EXPECT_EQ(v.Get(u"top", 1), "33.3px");
  // Without a comma the size is the y extent only.
  v = Resolve("<v:group style=\"width:100pt;height:50pt\" coordsize=\"21600\">" + child + "</v:group>");
  EXPECT_EQ(v.Get(u"left", 1), "10800px");
  EXPECT_EQ(v.Get(u"top", 1), "33.3px");
  // An unreadable size leaves both axes and the children as they are.
  v = Resolve("<v:group style=\"width:100pt;height:50pt\" coordsize=\"a,b\">" + child + "</v:group>");
  EXPECT_EQ(v.Get(u"left", 1), "10800");
}

TEST(DOCXVmlBase, ANestedGroupComposesWithItsParent) {
  // The inner group is half as wide as the outer one, 66.7 px, and that is what its own 1000 units
  // span; 500 of them are therefore 33.3 px across and 16.7 px down.
  TVml v = Resolve(
      "<v:group style=\"width:100pt;height:50pt\" coordsize=\"21600,21600\">"
      "<v:group style=\"left:0;top:0;width:10800;height:10800\" coordsize=\"1000,1000\">"
      "<v:rect style=\"position:absolute;left:500;top:500;width:500;height:500\"/></v:group></v:group>");
  ASSERT_EQ(v.Shapes.size(), 3u);
  EXPECT_EQ(v.Get(u"width", 1), "66.7px");
  // 500 units of the inner group are a quarter of the outer group's pixels.
  EXPECT_EQ(v.Get(u"width", 2), "33.3px");
  EXPECT_EQ(v.Get(u"height", 2), "16.7px");
  EXPECT_EQ(v.Get(u"left", 2), "33.3px");
  // With origins (as older documents write them) a grandchild lands inside the inner
  // group's box: through the inner origin and both scales, not the outer origin again.
  v = Resolve(
      "<v:group style=\"width:459pt;height:711pt\" coordorigin=\"1134,1701\" coordsize=\"9180,14220\">"
      "<v:group style=\"left:1134;top:1701;width:9180;height:14220\" coordorigin=\"1440,2544\" "
      "coordsize=\"9180,14220\"><v:rect style=\"position:absolute;left:1620;top:2724;width:918;height:1422\"/>"
      "</v:group></v:group>");
  EXPECT_EQ(v.Get(u"left", 1), "0px");
  EXPECT_EQ(v.Get(u"top", 1), "0px");
  // (1620 - 1440) * 612 / 9180 and (2724 - 2544) * 948 / 14220.
  EXPECT_EQ(v.Get(u"left", 2), "12px");
  EXPECT_EQ(v.Get(u"top", 2), "12px");
  // Sizes are scaled without any origin: 918 * 612 / 9180 = 61.2.
  EXPECT_EQ(v.Get(u"width", 2), "61.2px");
}

TEST(DOCXVmlBase, CentringAndThePageRelativeLeft) {
  // The shape has a top of its own, so the tests can tell whether centring replaced it; without an
  // anchor to the margin the 5pt stays.
  const std::string centred = "style=\"position:absolute;top:5pt;height:100px;mso-position-vertical:center\"";
  // Page height 1056 px, margins 96 px: (1056 - 192 - 100) / 2.
  EXPECT_EQ(Resolve("<v:rect " + centred + "><w10:wrap anchory=\"margin\"/></v:rect>").Get(u"top"), "382px");
  EXPECT_EQ(Resolve("<v:rect " + centred + "/>").Get(u"top"), "5pt");
  // Centred in the margin area the shape names, on the sheet, whatever the legacy anchor
  // beside it: 1056 - 96 + (96 - 100) / 2 and (96 - 100) / 2. Before, it was centred
  // between the margins, and a footer's shape stood below the page.
  for (const auto& [area, top] : {std::pair<std::string, std::string>{"bottom-margin-area", "958px"},
                                  {"top-margin-area", "-2px"}}) {
    const std::string shape = "<v:rect style=\"position:absolute;top:5pt;height:100px;mso-position-vertical:center;"
                              "mso-position-vertical-relative:" + area + "\"><w10:wrap anchory=\"margin\"/></v:rect>";
    for (const char* story : {"w:body", "w:ftr"}) {
      const TVml v = Resolve(shape, Sections(Section()), story);
      EXPECT_EQ(v.Get(u"top"), top) << area << " " << story;
      EXPECT_EQ(v.Get(u"position"), "fixed") << area << " " << story;
    }
  }
  // Centred between the side margins: (816 - 192 - 100) / 2 = 262.
  EXPECT_EQ(Resolve("<v:rect style=\"left:0;width:100px;mso-position-horizontal:center\"><w10:wrap anchorx=\"margin\"/>"
                    "</v:rect>")
                .Get(u"left"),
            // Page width 816 px.
            "262px");
  // A left counted from the page is turned into one counted from the text area: 72pt is 96 px,
  // less the margin of 96.
  EXPECT_EQ(Resolve("<v:rect style=\"left:72pt;mso-position-horizontal-relative:page\"/>").Get(u"left"), "0px");
  // Aligned right inside the left margin: the 96 px of the margin less the 26.67 px of the shape.
  // The explicit left of 72pt plays no part.
  EXPECT_EQ(Resolve("<v:rect style=\"left:72pt;width:20pt;mso-position-horizontal-relative:left-margin-area;"
                    "mso-position-horizontal:right\"/>")
                .Get(u"left"),
            "69.33px");
  // A page anchor makes the box fixed.
  EXPECT_EQ(Resolve("<v:rect style=\"position:absolute\"><w10:wrap anchory=\"page\"/></v:rect>").Get(u"position"),
            "fixed");
}

TEST(DOCXVmlBase, StrokedFalseOnlyAsTheLetterF) {
  // Of the two spellings only "f" keeps the base from writing a border. The colour is cut at the
  // bracket of its index, and the space before the bracket stays, hence "red ".
  TVml v = Resolve("<v:oval stroked=\"f\" strokecolor=\"red [3]\"/>");
  EXPECT_EQ(v.Get(u"border-color"), "");
  EXPECT_EQ(v.Get(u"border-width"), "");
  v = Resolve("<v:oval stroked=\"false\" strokecolor=\"red [3]\"/>");
  EXPECT_EQ(v.Get(u"border-color"), "red ");
  EXPECT_EQ(v.Get(u"border-width"), "1px");
  EXPECT_EQ(Resolve("<v:oval/>").Get(u"border-color"), "black");
  EXPECT_EQ(Resolve("<v:oval stroke-weight=\"3pt\"/>").Get(u"border-width"), "4");
  // A colour that is no colour stays out.
  EXPECT_EQ(Resolve("<v:oval strokecolor=\"red;x:url(y)\"/>").Get(u"border-color"), "");
}

TEST(DOCXVmlBase, TheStyleTextKeepsOnlyPlainValues) {
  // Declarations are filtered one by one: the quoted family gets single quotes so that it fits
  // into an attribute, the url is dropped, and the mso- declaration is kept although CSS does not
  // know it.
  const TVml v = Resolve(
      "<v:rect style=\"font-family:&quot;Arial&quot;;mso-fit-shape-to-text:t;behavior:url(#default#VML);"
      "rotation:45;z-index:-3\"/>");
  const std::string css = v.Css();
  EXPECT_EQ(css.find('"'), std::string::npos) << css;
  EXPECT_EQ(v.Get(u"font-family"), "'Arial'");
  EXPECT_EQ(v.Get(u"mso-fit-shape-to-text"), "t");
  EXPECT_EQ(v.Get(u"behavior"), "");
  EXPECT_EQ(v.Get(u"z-index"), "-3");
  EXPECT_EQ(v.Get(u"transform"), "translate(50%, 50%) rotate(45deg) translate(-50%, -50%)");
  // From the top left corner, which the translations count from: about CSS's own
  // centre the box moved by its width and height.
  EXPECT_EQ(v.Get(u"transform-origin"), "0 0");
  // A rotation that is no number writes no transform.
  EXPECT_EQ(Resolve("<v:rect style=\"rotation:fd45\"/>").Get(u"transform"), "");
  EXPECT_EQ(Resolve("<v:rect style=\"rotation:fd45\"/>").Get(u"transform-origin"), "");
  // The attribute stays well formed.
  const std::string attr = StringToUtf8(v.Shapes[0]->Style.AsStyleAttr());
  EXPECT_EQ(attr.find('"', 8), attr.size() - 1) << attr;
}

TEST(DOCXVmlBase, PageAnchoredTopsOfTopShapes) {
  // The left margins differ on purpose: only page height and the top and bottom margins have to
  // agree for a vertical position.
  const std::string uniform = Sections(Section(), Section(12240, 2000));
  // Margin-relative: the top margin is added (96 px).
  TVml v = Resolve("<v:rect style=\"position:absolute;top:10px;mso-position-vertical-relative:margin\"/>", uniform);
  EXPECT_EQ(v.Get(u"top"), "106px");
  EXPECT_EQ(v.Get(u"position"), "fixed");
  // Counted from where the bottom margin begins: 1056 - 96 + 10 = 970.
  v = Resolve("<v:rect style=\"position:absolute;top:10px;mso-position-vertical-relative:bottom-margin-area\"/>", uniform);
  EXPECT_EQ(v.Get(u"top"), "970px");
  // A line is left alone, and so is a page of sections that differ.
  v = Resolve("<v:line style=\"position:absolute;top:10px;mso-position-vertical-relative:margin\"/>", uniform);
  EXPECT_EQ(v.Get(u"top"), "10px");
  // Only the page height differs, 16000 against 15840 twips. One pixel position would not suit
  // both pages, so the shape keeps its top and stays absolute.
  const std::string differing = "<w:p><w:pPr>" + Section() + "</w:pPr></w:p>" +
                                "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"16000\"/><w:pgMar w:top=\"1440\" "
                                "w:bottom=\"1440\"/></w:sectPr>";
  v = Resolve("<v:rect style=\"position:absolute;top:10px;mso-position-vertical-relative:margin\"/>", differing);
  EXPECT_EQ(v.Get(u"top"), "10px");
  EXPECT_EQ(v.Get(u"position"), "absolute");
  // Page-relative: fixed; aligned: nothing; a group without a top gets auto.
  EXPECT_EQ(Resolve("<v:rect style=\"position:absolute;mso-position-vertical-relative:page\"/>").Get(u"position"),
            "fixed");
  // An explicit vertical alignment switches the page anchoring off, although the same relative
  // setting made the shape above it fixed.
  EXPECT_EQ(Resolve("<v:rect style=\"position:absolute;mso-position-vertical:top;"
                    "mso-position-vertical-relative:page\"/>")
                .Get(u"position"),
            "absolute");
  EXPECT_EQ(Resolve("<v:group style=\"position:absolute\"/>").Get(u"top"), "auto");
  // A child of a group is no top shape.
  v = Resolve("<v:group style=\"position:absolute;top:0\"><v:rect style=\"position:absolute;"
              "mso-position-vertical-relative:page\"/></v:group>");
  EXPECT_EQ(v.Get(u"position", 1), "absolute");
}

TEST(DOCXVmlBase, AHeaderShapeIsAnchoredToThePageRight) {
  // Both sections share the page width of 816 px but not the left margin. A left counted from the
  // text would then put the shape at different places on the two pages; the distance from the
  // right edge is the same on both.
  const std::string mixed = Sections(Section(12240, 1440), Section(12240, 2000));
  const std::string shape =
      "<v:rect style=\"position:absolute;mso-position-vertical-relative:page;mso-position-horizontal-relative:page;"
      "left:100pt;width:50pt;height:20pt\"/>";
  TVml v = Resolve(shape, mixed, "w:hdr");
  EXPECT_EQ(v.Get(u"left"), "");
  // 816 less the left of 133.33 less the width of 66.67.
  EXPECT_EQ(v.Get(u"right"), "616px");
  EXPECT_TRUE(v.Shapes[0]->RightAnchored);
  // The second attribute goes with RightAnchored; the fixed shape below that keeps its left writes
  // only the first.
  EXPECT_EQ(StringToUtf8(v.Shapes[0]->SheetAttributes()), " data-vyk-sheet-fixed=\"1\" data-vyk-sheet-edge=\"1\"");
  // Equal margins, the body, or a left in percent: the page-relative left stays.
  v = Resolve(shape, Sections(Section(), Section()), "w:hdr");
  EXPECT_EQ(v.Get(u"left"), "37.33px");
  EXPECT_EQ(StringToUtf8(v.Shapes[0]->SheetAttributes()), " data-vyk-sheet-fixed=\"1\"");
  EXPECT_EQ(Resolve(shape, mixed).Get(u"right"), "");
  std::string percent = shape;
  // A percentage is not an absolute length, so no distance from the right edge is worked out from
  // it.
  percent.replace(percent.find("100pt"), 5, "10%");
  EXPECT_EQ(Resolve(percent, mixed, "w:hdr").Get(u"right"), "");
}

TEST(DOCXVmlBase, AHeaderShapeAlignedToThePage) {
  // Pages of 816 and 1056 px, so there is no single width to work out a left from.
  const std::string differ = Sections(Section(12240), Section(15840));
  // The two shapes differ in the vertical anchor: relative to the page makes this one fixed, while
  // the next stays absolute and carries a left of its own.
  const std::string fixed =
      "<v:rect style=\"position:absolute;mso-position-vertical-relative:page;mso-position-horizontal:right;"
      "mso-position-horizontal-relative:page;width:50pt\"/>";
  const std::string absolute =
      "<v:rect style=\"position:absolute;left:5pt;mso-position-horizontal:right;mso-position-horizontal-relative:page;"
      "width:50pt\"/>";
  TVml v = Resolve(fixed, differ, "w:hdr");
  // A fixed shape can be tied to the right edge whatever the page width is. The 12 px are the wrap
  // distance used when the shape names none.
  EXPECT_EQ(v.Get(u"right"), "12px");
  EXPECT_TRUE(v.Shapes[0]->RightAnchored);
  v = Resolve(absolute, differ, "w:hdr");
  EXPECT_EQ(v.Get(u"right"), "");
  // Without a shared width the alignment is not applied and the shape's own left is converted: 5pt
  // is 6.67 px, less the margin of 96.
  EXPECT_EQ(v.Get(u"left"), "-89.33px");
  // One shared width: right-aligned with the wrap distance; centred; left-aligned.
  const std::string shared = Sections(Section(), Section());
  EXPECT_EQ(Resolve(fixed, shared, "w:hdr").Get(u"right"), "12px");
  v = Resolve(absolute, shared, "w:hdr");
  // 816 - 66.67 - 12 - 96.
  EXPECT_EQ(v.Get(u"left"), "641.33px");
  std::string centred = absolute;
  centred.replace(centred.find("horizontal:right"), 16, "horizontal:center");
  // Centred on the page and then counted from the text area: (816 - 66.67) / 2 - 96 = 278.67.
  EXPECT_EQ(Resolve(centred, shared, "w:hdr").Get(u"left"), "278.67px");
  std::string wrapped = fixed;
  // An explicit wrap distance of 0 replaces the default of 12 px.
  wrapped.replace(wrapped.find("width:50pt"), 10, "width:50pt;mso-wrap-distance-right:0");
  EXPECT_EQ(Resolve(wrapped, shared, "w:hdr").Get(u"right"), "0px");
  // Not in a header, rotated, or with a relative wrap distance: nothing.
  EXPECT_EQ(Resolve(fixed, shared).Get(u"right"), "");
  std::string rotated = fixed;
  rotated.replace(rotated.find("width:50pt"), 10, "width:50pt;rotation:90");
  EXPECT_EQ(Resolve(rotated, shared, "w:hdr").Get(u"right"), "");
  // Turns the distance into 2em, which cannot be converted to pixels, so the alignment is not
  // written at all.
  wrapped.replace(wrapped.find("right:0"), 7, "right:2em");
  EXPECT_EQ(Resolve(wrapped, shared, "w:hdr").Get(u"right"), "");
}

TEST(DOCXVmlBase, ThePageMetricsAreCachedUntilTheSectionsAreRead) {
  // The first call to each of the two readers fills its cache from a list of two sections with
  // different left margins.
  TVml v = Resolve("<v:rect/>", Sections(Section(12240, 1440), Section(12240, 2000)));
  float width = 0;
  ASSERT_TRUE(v.Shapes[0]->SharedPageWidth(width));
  EXPECT_EQ(width, 816);
  ASSERT_TRUE(v.Shapes[0]->SharedPageWidthMixedMargins(width));
  EXPECT_EQ(width, 816);
  // A changed list is not seen until the caches are cleared.
  v.Doc->FSectPrList.pop_back();
  EXPECT_TRUE(v.Shapes[0]->SharedPageWidthMixedMargins(width));
  v.Doc->FPageMetricCached[0] = v.Doc->FPageMetricCached[1] = false;
  EXPECT_FALSE(v.Shapes[0]->SharedPageWidthMixedMargins(width));
  EXPECT_TRUE(v.Shapes[0]->SharedPageWidth(width));
  float top, bottom, height;
  // The vertical metrics ask only that the remaining sections agree, which a single one does.
  ASSERT_TRUE(v.Shapes[0]->UniformVerticalPageMetrics(top, bottom, height));
  EXPECT_EQ(top, 96);
  EXPECT_EQ(height, 1056);
}

// --- fill, stroke, insets and frames ---

TEST(DOCXVmlPaint, FillColourAndOpacity) {
  // Without an opacity the colour goes through as text, cut at its index; with one it has to be
  // read as a colour to be written as rgba.
  EXPECT_EQ(Resolve("<v:rect fillcolor=\"red [2]\"/>").Get(u"background-color"), "red ");
  EXPECT_EQ(Resolve("<v:rect fillcolor=\"red [2]\"><v:fill opacity=\"0.5\"/></v:rect>").Get(u"background-color"),
            "rgba(255,0,0,0.5)");
  // A fill that is switched on without a colour is white.
  EXPECT_EQ(Resolve("<v:rect filled=\"t\"/>").Get(u"background-color"), "white");
  // The suffix f means 65536ths, so 32768f is 0.5.
  EXPECT_EQ(Resolve("<v:rect filled=\"t\"><v:fill opacity=\"32768f\"/></v:rect>").Get(u"background-color"),
            "rgba(255,255,255,0.5)");
  // The short form doubles its digits: #0c0 is #00cc00, and cc is 204.
  EXPECT_EQ(Resolve("<v:rect fillcolor=\"#0c0\"><v:fill opacity=\"25%\"/></v:rect>").Get(u"background-color"),
            "rgba(0,204,0,0.25)");
  // A fully transparent fill is left out altogether, however the zero is written, and no opacity
  // declaration takes its place, since that would fade the content of the box as well.
  for (const char* zero : {"0", "0%", "0f", ".0"}) {
    const TVml v = Resolve("<v:rect fillcolor=\"red\"><v:fill opacity=\"" + std::string(zero) + "\"/></v:rect>");
    EXPECT_EQ(v.Get(u"background-color"), "") << zero;
    EXPECT_EQ(v.Get(u"opacity"), "") << zero;
  }
  // Opaque or unreadable: the colour as it is; a colour that is no colour: no fill.
  EXPECT_EQ(Resolve("<v:rect fillcolor=\"red\"><v:fill opacity=\"x\"/></v:rect>").Get(u"background-color"), "red");
  // The semicolon would start a second declaration and the control character below is no part of a
  // colour; both drop the fill instead of passing the text on.
  EXPECT_EQ(Resolve("<v:rect fillcolor=\"red;color:blue\"/>").Get(u"background-color"), "");
  EXPECT_EQ(Resolve("<v:rect fillcolor=\"red\x01\"/>").Get(u"background-color"), "");
  EXPECT_EQ(Resolve("<v:rect filled=\"f\" fillcolor=\"red\"/>").Get(u"background-color"), "");
}

TEST(DOCXVmlPaint, APictureFill) {
  // For a picture the opacity becomes a declaration of its own with the text as it was given;
  // there is no colour to carry it.
  TVml v = Resolve("<v:rect><v:fill r:id=\"rId9\" opacity=\"50%\"/></v:rect>");
  EXPECT_EQ(v.Get(u"opacity"), "50%");
  EXPECT_EQ(v.Get(u"background"), "url('data:image/bitmap;base64,UE5H')");
  EXPECT_EQ(v.Get(u"background-color"), "");
  v = Resolve("<v:rect><v:fill r:id=\"rId9\"/></v:rect>", Sections(Section()), "w:body", false);
  // The path is escaped for CSS and HTML both.
  EXPECT_EQ(v.Get(u"background"), "url('word/media/a\\27 \\28 b\\29 .png');");
  EXPECT_EQ(fuzz::VmlDeclarationFault(v.Shapes[0]->Style.AsString()), "");
}

TEST(DOCXVmlPaint, ShapeTypesThatAreNotFilled) {
  // The first type switches the fill off, the second says nothing about it.
  const std::string types = "<v:shapetype id=\"_x0000_t75\" filled=\"f\"/><v:shapetype id=\"_x0000_t1\"/>";
  TVml v = Resolve(types + "<v:shape type=\"#_x0000_t75\" fillcolor=\"red\"/><v:shape type=\"#_x0000_t75\" "
                   "filled=\"t\" fillcolor=\"red\"/><v:shape type=\"#_X0000_T1\" fillcolor=\"red\"/>"
                   "<v:shape fillcolor=\"red\"><v:imagedata r:id=\"rId9\"/></v:shape>");
  ASSERT_EQ(v.Shapes.size(), 4u);
  // A shape follows its type unless it says otherwise: filled="t" on the shape wins over the type.
  // The last shape holds a picture and therefore gets no fill colour.
  EXPECT_EQ(v.Get(u"background-color", 0), "");
  EXPECT_EQ(v.Get(u"background-color", 1), "red");
  EXPECT_EQ(v.Get(u"background-color", 2), "red");
  EXPECT_EQ(v.Get(u"background-color", 3), "");
  // The first shape type of an id wins; the table keys its tree once.
  v = Resolve(types + "<v:shapetype id=\"_x0000_t75\"/><v:shape type=\"#_x0000_t75\" fillcolor=\"red\"/>");
  EXPECT_EQ(v.Get(u"background-color"), "");
  std::set<String> table;
  // Replaces the tree in v, so the pointers in v.Shapes must not be used from here on.
  fuzz::VmlTree(u"<w:body><v:shapetype id=\"A\" filled=\"false\"><v:shapetype id=\"B\" filled=\"f\"/></v:shapetype>"
                u"<w:p><v:shapetype id=\"C\" filled=\"0\"/></w:p></w:body>",
                nullptr)
      .swap(v.Tree);
  vyk::CollectShapeTypeFills(u"k|", v.Tree.get(), table);
  // An entry is the prefix, the id in lower case and a mark for a fill that is off, for which
  // "false" and "0" both count. A type nested in another type is not collected, one inside a
  // paragraph is.
  EXPECT_EQ(table, (std::set<String>{u"k|a|1", u"k|c|1"}));
}

TEST(DOCXVmlPaint, TextBoxInsets) {
  EXPECT_EQ(Resolve("<v:rect><v:textbox inset=\"0,0,0,0\"/></v:rect>").Get(u"padding"), "");
  // The insets used when the text box names none: 4.8 px above and below, 9.6 px at the sides.
  // With box-sizing the padding stays inside the size of the shape.
  TVml v = Resolve("<v:rect><v:textbox/></v:rect>");
  EXPECT_EQ(v.Get(u"padding"), "4.8px 9.6px 4.8px 9.6px");
  EXPECT_EQ(v.Get(u"box-sizing"), "border-box");
  // The inset runs left, top, right, bottom, but the padding top, right, bottom, left. So 91440 is
  // the last value, 9.6; the out-of-range 5000pt falls back to the 4.8 of the top; 0 is kept; and
  // 1mm gives 3.8 at the bottom.
  EXPECT_EQ(Resolve("<v:rect><v:textbox inset=\"91440,5000pt,0,1mm\"/></v:rect>").Get(u"padding"),
            "4.8px 0px 3.8px 9.6px");
  // A negative inset becomes 0, while an unreadable one takes the default of its own side.
  EXPECT_EQ(Resolve("<v:rect><v:textbox inset=\"-3pt,x,2.2.2pt,7qq\"/></v:rect>").Get(u"padding"),
            "4.8px 9.6px 4.8px 0px");
  EXPECT_EQ(Resolve("<v:rect><v:textbox style=\"layout-flow: Vertical\"/></v:rect>").Get(u"padding"), "");
  EXPECT_EQ(Resolve("<v:rect><v:imagedata r:id=\"rId9\"/><v:textbox/></v:rect>").Get(u"padding"), "");
}

TEST(DOCXVmlPaint, StrokesAsOutlinesAndLineBorders) {
  // 2pt is 2.67 px. The offset is half of that, which puts the inner half of the stroke's distance
  // into the gap between box and outline.
  TVml v = Resolve("<v:rect strokeweight=\"2pt\"><v:stroke dashstyle=\"dash\"/></v:rect>");
  EXPECT_EQ(v.Get(u"outline"), "2.67px dashed black");
  EXPECT_EQ(v.Get(u"outline-offset"), "1.33px");
  // A line gets a border at its top instead of an outline, and here the space before the colour's
  // index is trimmed.
  v = Resolve("<v:line strokeweight=\"2pt\" strokecolor=\"#123456 [4]\"><v:stroke dashstyle=\"dash\"/></v:line>");
  EXPECT_EQ(v.Get(u"border-width"), "2.67px");
  EXPECT_EQ(v.Get(u"border-top-style"), "dashed");
  EXPECT_EQ(v.Get(u"border-color"), "#123456");
  EXPECT_EQ(v.Get(u"outline"), "");
  // A text box shape gets one, another shape or a stroke that is off none.
  EXPECT_EQ(Resolve("<v:shape type=\"#_x0000_t202\"><v:stroke color=\"blue\" dashstyle=\"1 1\"/></v:shape>")
                .Get(u"outline"),
            "1px dotted blue");
  // The same text box type with a path of its own gets no outline.
  EXPECT_EQ(Resolve("<v:shape type=\"#_x0000_t202\" path=\"m0,0l5,5e\"/>").Get(u"outline"), "");
  EXPECT_EQ(Resolve("<v:oval/>").Get(u"outline"), "");
  EXPECT_EQ(Resolve("<v:rect stroked=\"false\"/>").Get(u"outline"), "");
  EXPECT_EQ(Resolve("<v:rect><v:stroke on=\"f\"/></v:rect>").Get(u"outline"), "");
  EXPECT_EQ(Resolve("<v:rect strokeweight=\"0\"/>").Get(u"outline"), "");
  // Without a weight the stroke is one pixel; a colour that is no colour is black.
  EXPECT_EQ(Resolve("<v:rect strokecolor=\"x;y\"/>").Get(u"outline"), "1px solid black");
}

TEST(DOCXVmlPaint, PictureFrames) {
  // Builds a picture with borders on four sides, of which only the left one can be of another
  // type; that is enough to make the frame uneven.
  const auto picture = [](const std::string& LeftType, const std::string& Stroked) {
    std::string sides;
    std::string colours;
    for (const char* side : {"top", "left", "bottom", "right"}) {
      sides += std::string("<w10:border") + side + " type=\"" + (side == std::string("left") ? LeftType : "single") +
               "\" width=\"8\"/>";
      colours += std::string(" o:border") + side + "color=\"#000000\"";
    }
    return Resolve("<v:shape" + colours + Stroked + "><v:imagedata r:id=\"rId9\"/>" + sides + "</v:shape>");
  };
  TVml v = picture("single", "");
  // A border width of 8 is one point, 1.33 px. The offset is the whole width here, where a stroked
  // rectangle uses half.
  EXPECT_EQ(v.Get(u"outline"), "1.33px solid #000000");
  EXPECT_EQ(v.Get(u"outline-offset"), "1.33px");
  EXPECT_EQ(picture("double", "").Get(u"outline"), "");
  // When the borders do not match, the shape's own stroke draws the frame if it is switched on, in
  // its default black and not in the border colour.
  v = picture("double", " stroked=\"t\" strokeweight=\"1pt\"");
  EXPECT_EQ(v.Get(u"outline"), "1.33px solid black");
  EXPECT_EQ(v.Get(u"outline-offset"), "1.33px");
  float width;
  String colour;
  // The left side is still "double", so there is no border common to the four sides.
  EXPECT_FALSE(v.Shapes[0]->UniformW10Border(width, colour));
}

// --- the value readers ---

TEST(DOCXVmlValues, Lengths) {
  // The default is 7, so each 7 in the table marks a text that was refused or out of range. A bare
  // number is in EMU, 9525 to the pixel, so 91440 is 9.6; a negative length is 0 and not the
  // default.
  struct {
    const char16_t* Text;
    float Px;
  } const cases[] = {
      {u"91440", 9.6f}, {u"2pt", 2.6667f}, {u" 1IN ", 96}, {u"10mm", 37.795f}, {u"1pc", 16}, {u"1cm", 37.795f},
      {u"3px", 3},      {u"-2pt", 0},      {u"5000pt", 7}, {u"1e5", 7},        {u"1.2.3", 7}, {u"", 7},
      {u"2em", 7},      {u"pt", 7},        {u"2pt3", 7},   {u"-", 7},          {u".5in", 48},
  };
  for (const auto& c : cases) EXPECT_NEAR(vyk::VmlLengthToPx(c.Text, 7), c.Px, 0.01) << StringToUtf8(c.Text);
  // The page reader takes a bare number as twips instead: 1440 / 15 = 96.
  EXPECT_NEAR(vyk::VmlPageLengthToPx(u"1440"), 96, 0.01);
  EXPECT_NEAR(vyk::VmlPageLengthToPx(u"72pt"), 96, 0.01);
  for (const char16_t* yes : {u"0pt", u"12px", u"1.5in", u"3cm", u"3mm", u"1pc"}) EXPECT_TRUE(vyk::HasVmlLengthUnit(yes));
  // The unit test is strict: a number directly followed by a unit in lower case, though
  // VmlLengthToPx above accepts "1IN".
  for (const char16_t* no : {u"pt", u"5", u"5PT", u"5em", u"5 pt"}) EXPECT_FALSE(vyk::HasVmlLengthUnit(no));
  // An empty text counts as zero; a bare 5 does not pass, as it names no absolute unit.
  EXPECT_TRUE(vyk::IsZeroOrAbsoluteLength(u""));
  EXPECT_TRUE(vyk::IsZeroOrAbsoluteLength(u"0"));
  EXPECT_FALSE(vyk::IsZeroOrAbsoluteLength(u"5"));
}

TEST(DOCXVmlValues, OpacitiesColoursAndDashes) {
  // Values above the whole are cut to 1, also the percentage of twenty digits, while a negative or
  // malformed text is refused. The alpha is looked at only for the accepted ones.
  struct {
    const char16_t* Text;
    bool Ok;
    double Alpha;
  } const opacities[] = {{u"0.5", true, 0.5},  {u"32768f", true, 0.5}, {u"50%", true, 0.5}, {u" 2 ", true, 1},
                         {u"1.5.", false, 1},   {u"-1", false, 1},     {u"f", false, 1},    {u"", false, 1},
                         {u"65536F", true, 1}, {u"99999999999999999999%", true, 1}};
  for (const auto& o : opacities) {
    double alpha = 1;
    EXPECT_EQ(vyk::ParseVmlOpacity(o.Text, alpha), o.Ok) << StringToUtf8(o.Text);
    if (o.Ok) {
      EXPECT_NEAR(alpha, o.Alpha, 1e-6) << StringToUtf8(o.Text);
    }
  }
  EXPECT_TRUE(vyk::IsZeroOpacityText(u"0.0f"));
  EXPECT_FALSE(vyk::IsZeroOpacityText(u"0.1"));
  // An unreadable opacity is not zero, so it must not make a fill disappear.
  EXPECT_FALSE(vyk::IsZeroOpacityText(u"x"));
  EXPECT_EQ(StringToUtf8(vyk::VmlColorWithAlpha(u"#FF8000", 3, 0.25)), "rgba(255,128,0,0.25)");
  // The alpha is rounded to three places.
  EXPECT_EQ(StringToUtf8(vyk::VmlColorWithAlpha(u"Navy", 3, 0.1234)), "rgba(0,0,128,0.123)");
  // A system colour has no fixed components to put into rgba, so it comes back unchanged and the
  // alpha is lost.
  EXPECT_EQ(StringToUtf8(vyk::VmlColorWithAlpha(u"buttonFace", 3, 0.5)), "buttonFace");
  EXPECT_EQ(StringToUtf8(vyk::VmlColorWithAlpha(u"red", 1, 0.5)), "red");
  for (const char16_t* colour : {u"#fff", u" #A0b0C0 ", u"red", u"Navy", u"window", u"windowText", u"buttonFace",
                                u"RGB(255, 0, 10%)"})
    EXPECT_TRUE(vyk::VmlReadsAsColor(colour)) << StringToUtf8(colour);
  // The semicolon, the open bracket and the tab matter most here: in a declaration they could end
  // the value or swallow what follows.
  for (const char16_t* other : {u"", u"#ffff", u"#ggg", u"fill darken(118)", u"rgb(1;2)", u"rgb(", u"rgb()", u"red\t",
                               u"nocolour"})
    EXPECT_FALSE(vyk::VmlReadsAsColor(other)) << StringToUtf8(other);
  EXPECT_EQ(StringToUtf8(vyk::VmlDashStyleCss(u"")), "solid");
  EXPECT_EQ(StringToUtf8(vyk::VmlDashStyleCss(u"ShortDot")), "dotted");
  EXPECT_EQ(StringToUtf8(vyk::VmlDashStyleCss(u"1 1")), "dotted");
  EXPECT_EQ(StringToUtf8(vyk::VmlDashStyleCss(u"longDashDot")), "dashed");
  // The readers of true and false know only certain spellings, and a capital F is not one of them.
  // A text can therefore be neither true nor false, and callers need a default.
  EXPECT_TRUE(vyk::VmlIsFalse(u"0"));
  EXPECT_FALSE(vyk::VmlIsFalse(u"F"));
  EXPECT_TRUE(vyk::VmlIsTrue(u"true"));
  EXPECT_FALSE(vyk::VmlIsTrue(u"on"));
  // The size is limited to 1000000 px, which also keeps exponents out of the CSS, and a value that
  // rounds to zero is written without a minus sign.
  EXPECT_EQ(StringToUtf8(vyk::VmlPxText(1.0e30, 1)), "1000000px");
  EXPECT_EQ(StringToUtf8(vyk::VmlPxText(-0.001, 2)), "0px");
}

// --- real input and the fuzz corpus ---

// The XML parts of a package that may hold VML.
std::vector<std::string> VmlParts(vyk::TDOCXDocument& Doc) {
  // Tries the usual part names through GetImage, which here serves for XML parts as well as
  // pictures, and keeps those whose text contains a VML tag.
  std::vector<std::string> parts;
  std::vector<std::string> names = {"word/document.xml"};
  for (int i = 1; i <= 12; ++i) {
    names.push_back("word/header" + std::to_string(i) + ".xml");
    names.push_back("word/footer" + std::to_string(i) + ".xml");
  }
  for (const std::string& name : names) {
    const vyk::THtBytes bytes = Doc.GetImage(Utf8ToString(name));
    const std::string text(bytes.begin(), bytes.end());
    if (text.find("<v:") != std::string::npos) parts.push_back(text);
  }
  return parts;
}

TEST(DOCXVmlCorpus, EveryVmlElementResolvesAndParsesInTinycss2) {
  // A set, because many shapes resolve to the same declarations; each text goes to the external
  // parser once, in a single run after the loop.
  std::set<std::string> texts;
  int shapes = 0;
  int packages = 0;
  for (const fs::path& dir : {CorpusDir() / "docx", DataDir() / "office" / "docx"}) {
    if (!fs::is_directory(dir)) continue;
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(dir))
      if (item.path().extension() == ".docx") files.push_back(item.path());
    // Directory order is unspecified; sorting makes the order of failures repeatable.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      vyk::TDOCXDocument doc;
      // A package that cannot be loaded is passed over; the counts at the end make sure that
      // enough of them were read.
      try {
        doc.LoadFromFile(Utf8ToString(file.string()));
      } catch (const platform::EInOutError&) {
        continue;
      }
      const std::vector<std::string> parts = VmlParts(doc);
      if (!parts.empty()) ++packages;
      for (const std::string& part : parts) {
        std::unique_ptr<fuzz::TVmlTreeNode> tree;
        try {
          tree = fuzz::VmlTree(Utf8ToString(part), &doc);
        } catch (const std::exception&) {
          // A part the reader's own parse refuses is the corpus test's business.
          continue;
        }
        // Separate from the parse above on purpose: a tree that was built must also resolve, so an
        // exception here is a failure and not a reason to skip.
        try {
          for (vyk::TDOCXVMLNode* shape : fuzz::ResolveVmlTree(tree.get())) {
            ++shapes;
            const String css = shape->Style.AsString();
            // The shape's own style, parsed by itself, goes to the check as well, next to the
            // resolved declarations.
            vyk::TCSSStyleSet own;
            own.Parse(shape->GetAttribute(u"style"));
            EXPECT_EQ(fuzz::VmlDeclarationFault(css, &own), "") << file.filename() << ": " << StringToUtf8(css);
            texts.insert(StringToUtf8(css));
          }
        } catch (const std::exception& e) {
          ADD_FAILURE() << file.filename() << " raised: " << e.what();
        }
      }
    }
  }
  // Lower limits, so that an absent or shrunken corpus does not pass by checking nothing.
  EXPECT_GE(packages, 10);
  EXPECT_GE(shapes, 50);
  EXPECT_EQ(TinycssRefusals(texts, "docx-vml"), "");
}

TEST(DocxVmlFuzzCorpus, EveryFileKeepsTheInvariants) {
  // The replay returns how many files it ran, and the limit of 30 catches an empty or misplaced
  // directory.
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "docx-vml",
                             [](const uint8_t* Data, size_t Size) { return fuzz::DocxVmlForFuzzing(Data, Size); }),
            30);
}

TEST(DocxVmlFuzzCorpus, TheSeedsReachTheElementWriters) {
  size_t drawn = 0, art = 0, pictures = 0, rings = 0;
  for (const auto& entry : fs::directory_iterator(DataDir() / "fuzz" / "docx-vml")) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string html;
    // An empty text means that no invariant was broken. The last argument receives the HTML, which
    // the counters below search.
    ASSERT_EQ(fuzz::DocxVmlForFuzzing(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &html), "")
        << entry.path();
    // Each comparison adds 0 or 1, so these count files and not elements. A seed may count for
    // several kinds.
    drawn += html.find("<svg style=\"position:absolute;left:0;top:0;overflow:visible\">") != std::string::npos;
    art += html.find("<svg style=\"width:100%;") != std::string::npos;
    pictures += html.find("<img alt=\"\" style=\"width:100%;height:100%;\"") != std::string::npos;
    rings += html.find("box-sizing: border-box; border:") != std::string::npos;
  }
  // If a change to the input format makes the seeds stop reaching a writer, the replay above would
  // still pass; these limits notice it.
  EXPECT_GE(drawn, 5u);
  EXPECT_GE(art, 1u);
  EXPECT_GE(pictures, 2u);
  EXPECT_GE(rings, 1u);
  // The invariant sees a box left open.
  EXPECT_EQ(fuzz::Occurrences("<div><div></div>", "<div"), 2u);
}

TEST(DocxVmlFuzzCorpus, TheInvariantCatchesWhatTheBaseNeverWrites) {
  // Data URIs, escaped quotes and empty declarations are allowed. The cases below must each be
  // reported: a bare quote inside a url, a url that is not quoted, a double quote, an exponent and
  // a last declaration without its semicolon.
  EXPECT_EQ(fuzz::VmlDeclarationFault(u"background:url('data:image/bitmap;base64,AB+/');left:3px;"), "");
  EXPECT_EQ(fuzz::VmlDeclarationFault(u"background:url('a\\27 b');;top:1px;"), "");
  EXPECT_NE(fuzz::VmlDeclarationFault(u"background:url('a'b');"), "");
  EXPECT_NE(fuzz::VmlDeclarationFault(u"behavior:url(#x);"), "");
  EXPECT_NE(fuzz::VmlDeclarationFault(u"font-family:\"a\";"), "");
  EXPECT_NE(fuzz::VmlDeclarationFault(u"left:1e30px;"), "");
  EXPECT_NE(fuzz::VmlDeclarationFault(u"color:red"), "");
  const uint8_t nothing[] = {0};
  // Input too short to describe a document must end without a fault: first no bytes at all, then a
  // single one.
  EXPECT_EQ(fuzz::DocxVmlForFuzzing(nothing, 0), "");
  EXPECT_EQ(fuzz::DocxVmlForFuzzing(nothing, 1), "");
}

}  // namespace
}  // namespace tests::office
