/*
 * Checks the HTML text that GeneratePrintPreviewTemplate builds for a paged document: sheet size,
 * margins, how pages share a sheet, and how many sheets come out. Each test builds a TPagedDoc
 * with a given page count, and Preview passes its document to the generator and returns the markup
 * as UTF-8. The one-page case compares the whole string, while the others look for fragments or
 * count them. Spacing and attribute order in the expected text therefore matter.
 */
#include "vyk/htmldraw/document/PrintPreview.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "tests/vyk/htmldraw/PaintLog.h"
#include "vyk/htcanvas/Page.h"

namespace vyk::tests {
namespace {

using ::tests::TTestCanvas;

// A paged document whose canvas holds Pages A4 pages at 96 dpi (794 x 1123 px).
struct TPagedDoc {
  // Resolution and paper size are set before the first NewPage, so the pages are made with them:
  // 210 mm at 96 dpi is 793.7, hence 794 px, and 297 mm is 1122.5, hence 1123 px.
  explicit TPagedDoc(int32_t Pages) : D(u"<p>x</p>") {
    Canvas.SetDPI(96);
    Canvas.SetPageWidthMM(210);
    Canvas.SetPageHeightMM(297);
    for (int32_t i = 0; i < Pages; ++i) Canvas.NewPage(coDefault);
    D.Doc->Surface = &Canvas;
  }
  // Canvas is declared after D and so is destroyed first; without this reset the document would
  // still point at a dead canvas during its own destruction.
  ~TPagedDoc() { D.Doc->Surface = nullptr; }

  std::string Preview(int32_t Zoom, int32_t HPages, int32_t VPages, bool ColumnView = false) {
    return ElementU8(GeneratePrintPreviewTemplate(D.Doc.get(), Zoom, HPages, VPages, ColumnView));
  }

  TTestDocument D;
  TTestCanvas Canvas;
};

const std::string kStyleTail =
    " .pageimage {width: 100%; display: block;  } td {vertical-align: top}  .title {text-align: center; color: #fe9; "
    "font-size: 18px; font-family: Arial; padding-top: 5px;}</style>";

TEST(PrintPreview, OnePageAtFullSize) {
  TPagedDoc p(1);
  ASSERT_EQ(p.Canvas.GetPage(0)->WidthPx, 794);
  ASSERT_EQ(p.Canvas.GetPage(0)->HeightPx, 1123);
  // Sheet ids count from 1, while the page attribute and the image's src count from 0.
  EXPECT_EQ(p.Preview(100, 1, 1),
            "<style> body {margin: 18px 12px} .page {width: 794px; height: 1123px; margin: 12px 12px; }" + kStyleTail +
                "<body class=\"row\"><div class=\"title\" id=\"title\"></div><div id=\"container\" "
                "class=\"sortable\"><div class=\"page\" id=\"page1\" page=\"0\" style=\"width:794px;height:1123px\">"
                "<img id=\"pageimage0\" class=\"pageimage\" page=\"0\" src=\"0\"/><div class=\"pagenum\">1</div>"
                "</div></div>");
}

TEST(PrintPreview, MarginsFollowTheZoomWithAFloorOfFour) {
  // The side margin is 12 px times the zoom but at least 4, and the body's vertical margin is one
  // and a half times that: at 25% 12 gives 3, raised to 4, hence 6. Halves in the page size go to
  // the even number: 198.5 becomes 198 and 561.5 becomes 562.
  const struct {
    int32_t Zoom;
    const char* Body;
    const char* Page;
  } cases[] = {
      {25, "body {margin: 6px 4px}", ".page {width: 198px; height: 281px; margin: 4px 4px; }"},
      {50, "body {margin: 9px 6px}", ".page {width: 397px; height: 562px; margin: 6px 6px; }"},
      {200, "body {margin: 36px 24px}", ".page {width: 1588px; height: 2246px; margin: 24px 24px; }"},
  };
  TPagedDoc p(1);
  for (const auto& c : cases) {
    const std::string out = p.Preview(c.Zoom, 1, 1);
    EXPECT_TRUE(Has(out, c.Body)) << c.Zoom << ": " << out;
    EXPECT_TRUE(Has(out, c.Page)) << c.Zoom << ": " << out;
  }
  // The page list keeps the unrounded scaled size.
  EXPECT_TRUE(Has(p.Preview(25, 1, 1), "style=\"width:198.5px;height:280.75px\"")) << p.Preview(25, 1, 1);
}

TEST(PrintPreview, TwoPagesSideBySideOnATurnedSheet) {
  TPagedDoc p(2);
  // Two portrait pages across need a landscape sheet, so width and height swap: 1123 x 794 at 50%
  // gives 562 x 397.
  const std::string out = p.Preview(50, 2, 1, true);
  EXPECT_TRUE(Has(out, ".page {width: 562px; height: 397px; margin: 6px 6px; }")) << out;
  EXPECT_TRUE(Has(out, "<body class=\"column\">")) << out;
  EXPECT_TRUE(Has(out,
                  "<div id=\"page1\" page=\"0\" class=\"page\"><div class=\"pagenum\">1</div><table width=\"100%\" "
                  "height=\"100%\" cellspacing=\"0\"><tr height=\"100%\"><td width=\"50%\" style=\"border-right: solid "
                  "#ea5 1px\"><img id=\"pageimage0\" class=\"pageimage\" page=\"0\" src=\"0\"/></td><td width=\"50%\">"
                  "<img id=\"pageimage1\" class=\"pageimage\" page=\"1\" src=\"1\"/></td></tr></table></div></div>"))
      << out;
  // The closing quote in the pattern keeps pagenum and pageimage out of the count.
  EXPECT_EQ(CountOf(out, "class=\"page\""), 1u);
  // Stacked, the second page goes under the first.
  const std::string stacked = p.Preview(50, 1, 2);
  EXPECT_TRUE(Has(stacked, "<tr height=\"50%\"><td width=\"100%\" style=\"border-bottom: solid #ea5 1px\">")) << stacked;
}

TEST(PrintPreview, SheetCountsAndTheLastSheetsPages) {
  // Sheets is the page count divided by HPages * VPages, rounded up, and the last sheet is filled
  // to the end. Seven pages at 2 x 3 take two sheets, so the last image number is 2 * 6 - 1 = 11.
  const struct {
    int32_t Pages, HPages, VPages;
    size_t Sheets;
    const char* LastImage;
  } cases[] = {
      {5, 2, 2, 2, "src=\"7\""},  // four per sheet: the second sheet refers to pages 4 to 7
      {6, 3, 2, 1, "src=\"5\""},  // six per sheet, three columns
      {7, 2, 3, 2, "src=\"11\""},  // six per sheet, two columns
      {3, 2, 1, 2, "src=\"3\""},
  };
  for (const auto& c : cases) {
    TPagedDoc p(c.Pages);
    const std::string out = p.Preview(100, c.HPages, c.VPages);
    EXPECT_EQ(CountOf(out, "class=\"pagenum\""), c.Sheets) << c.Pages << "/" << c.HPages << "x" << c.VPages;
    EXPECT_TRUE(Has(out, c.LastImage)) << out;
    EXPECT_TRUE(out.ends_with("</table></div></div>")) << out;
  }
  TPagedDoc five(5);
  EXPECT_TRUE(Has(five.Preview(100, 2, 2), "<div id=\"page2\" class=\"page\" page=\"1\" ><div class=\"pagenum\">2</div>"));
  TPagedDoc six(6);
  const std::string threeCols = six.Preview(100, 3, 2);
  EXPECT_TRUE(Has(threeCols, "<div id=\"page1\" class=\"page\" page=\"0\"><div class=\"pagenum\">1</div>"));
  EXPECT_EQ(CountOf(threeCols, "width=\"33.3%\""), 6u);
  // The six-page sheet is turned as well.
  EXPECT_TRUE(Has(threeCols, ".page {width: 1123px; height: 794px;")) << threeCols;
}

TEST(PrintPreview, NoPagesNoPreviewAndOtherSumsOnlyTheFrame) {
  // Zero pages and a null document both give an empty string, without even the style block.
  TPagedDoc none(0);
  EXPECT_EQ(none.Preview(100, 1, 1), "");
  EXPECT_EQ(ElementU8(GeneratePrintPreviewTemplate(nullptr, 100, 1, 1, false)), "");
  // Nine pages per sheet has no layout, so the container stays empty although the document has
  // pages.
  TPagedDoc p(2);
  const std::string out = p.Preview(100, 3, 3);
  EXPECT_TRUE(out.ends_with("<div id=\"container\" class=\"sortable\"></div>")) << out;
  EXPECT_FALSE(Has(out, "<img"));
}

}  // namespace
}  // namespace vyk::tests
