// Page sections on paper: a later section's "size" turns the sheet of the pages after it,
// and the running bands a section names are painted whole, tables included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/vyk/htmldraw/document/PagingFixture.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/Page.h"

namespace vyk::tests {
namespace {

std::string SheetText(THtMetaCanvas& C) {
  std::string sheets;
  for (int32_t i = 0; i < C.PageCount(); ++i) {
    const THtPage* p = C.GetPage(i);
    sheets += (sheets.empty() ? "" : " ") + std::to_string(int(p->WidthMM + 0.5f)) + "x" +
              std::to_string(int(p->HeightMM + 0.5f));
  }
  return sheets;
}

struct TSectionCase {
  const char* Name;
  const char16_t* Html;
  const char* Sheets;
};

// Each section's marker stands before the break that ends the previous section's last page.
const TSectionCase kSectionCases[] = {
    {"PortraitLandscapePortrait",
     u"<doc-section size='210mm 297mm'></doc-section><p>one</p>"
     u"<doc-section size='297mm 210mm landscape'></doc-section><div style='page-break-before: always'>two</div>"
     u"<doc-section size='210mm 297mm'></doc-section><div style='page-break-before: always'>three</div>",
     "210x297 297x210 210x297"},
    // A named size with the word, and pixel lengths wider than tall, as the Word reader writes.
    {"NamedAndPixelSizes",
     u"<doc-section size='A4'></doc-section><p>one</p>"
     u"<doc-section size='A5 landscape'></doc-section><div style='page-break-before: always'>two</div>"
     u"<doc-section size='1056px 816px'></doc-section><div style='page-break-before: always'>three</div>",
     "210x297 210x148 279x216"},
    // A section without a size keeps the sheet of the one before.
    {"NoSizeKeepsTheSheet",
     u"<doc-section size='A5'></doc-section><p>one</p>"
     u"<doc-section></doc-section><div style='page-break-before: always'>two</div>",
     "148x210 148x210"},
};

class SectionSheets : public ::testing::TestWithParam<TSectionCase> {};

TEST_P(SectionSheets, EachSectionSizesThePagesAfterIt) {
  const TSectionCase& c = GetParam();
  TPagedDocument doc(c.Html);
  doc.Doc->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_EQ(SheetText(doc.Canvas), c.Sheets);
  // The document follows the last sheet: its pixels and text width are the canvas's.
  const THtPage* last = doc.Canvas.GetPage(doc.Canvas.PageCount() - 1);
  EXPECT_NEAR(doc.Doc->PageWidthPixels, float(last->WidthPx), 1.0f);
  EXPECT_EQ(doc.Doc->ClientWidth,
            int(std::nearbyint(doc.Doc->PageWidthPixels)) - doc.Doc->PageMargins[1] - doc.Doc->PageMargins[3]);
}

INSTANTIATE_TEST_SUITE_P(Table, SectionSheets, ::testing::ValuesIn(kSectionCases),
                         [](const ::testing::TestParamInfo<TSectionCase>& I) { return std::string(I.param.Name); });

// The landscape section's text takes the wide sheet: a line of words that wraps on the
// portrait page stands on one line there.
TEST(SectionSheets, TheLandscapePageLaysItsTextOutAtItsWidth) {
  const String words = u"<div style='font: 20px monospace; white-space: normal'>" +
                       String(u"wide words again and again ") + u"wide words again and again " +
                       u"wide words again and again wide words</div>";
  TPagedDocument doc(u"<body style='margin:0'><doc-section size='A4'></doc-section>" + words +
                     u"<doc-section size='A4 landscape'></doc-section><div style='page-break-before: always'></div>" +
                     words + u"</body>");
  doc.Doc->GeneratePagesForPrint(0, 0, false, 0);
  const std::vector<std::string> texts = doc.PageTexts();
  ASSERT_EQ(texts.size(), 2u);
  const auto lines = [](const std::string& T) { return std::count(T.begin(), T.end(), '|') + 1; };
  EXPECT_LT(lines(texts[1]), lines(texts[0])) << texts[0] << "\n" << texts[1];
}

// A table in a footer band shows on every page, as one in the header band does; its rows
// sit below the text's page bottom, which the band's layout must not take for the end of
// the page.
TEST(SectionBands, AFooterTableIsPaintedOnEveryPage) {
  TPagedDocument doc(
      u"<style>.ph {position: running(heading)} .pf {position: running(footer)}</style>"
      u"<div class='ph' id='h1'><table><tr><td style='background: rgb(70,0,0)'>head</td></tr></table></div>"
      u"<div class='pf' id='f1'><table><tr><td style='background: rgb(80,0,0)'>foot</td>"
      u"<td style='background: rgb(81,0,0)'>cell</td></tr></table></div>"
      u"<div class='pf' id='f2'><div style='background: rgb(90,0,0)'>plain</div></div>"
      u"<doc-section><header ref='h1'></header><footer ref='f1'></footer></doc-section><p>one</p>"
      u"<div style='page-break-before: always'>two</div><div style='page-break-before: always'>three</div>");
  doc.Doc->GeneratePagesForPrint(0, 0, false, 0);
  const std::vector<std::string> fills = doc.PageFills();
  const std::vector<std::string> texts = doc.PageTexts();
  ASSERT_EQ(fills.size(), 3u);
  for (size_t i = 0; i < fills.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(fills[i].find("70@"), std::string::npos) << fills[i];
    EXPECT_NE(fills[i].find("80@"), std::string::npos) << fills[i];
    EXPECT_NE(fills[i].find("81@"), std::string::npos) << fills[i];
    EXPECT_EQ(fills[i].find("90@"), std::string::npos) << fills[i];
    EXPECT_NE(texts[i].find("foot"), std::string::npos) << texts[i];
    EXPECT_NE(texts[i].find("cell"), std::string::npos) << texts[i];
  }
  // The footer table's height widens the bottom margin, and painting left the page bottom
  // as it was.
  EXPECT_GT(doc.Doc->PageMargins[2], 15);
  EXPECT_EQ(doc.Doc->FPageBottom, 0);
}

// The widths of the fills of colour Red (rgb(Red, 0, 0)) on page Index, joined by blanks.
std::string FillWidths(THtMetaCanvas& C, int32_t Index, uint32_t Red) {
  std::string widths;
  auto* page = dynamic_cast<THtPageMeta*>(C.GetPage(Index));
  for (int32_t j = 0; page && j < page->Meta->Count(); ++j)
    if (auto* r = dynamic_cast<THtMetaRectRec*>(page->Meta->GetRec(j));
        r && r->Fill && ((r->BrushColor >> 16) & 0xFF) == Red)
      widths += (widths.empty() ? "" : " ") + std::to_string(int(std::nearbyint(r->w)));
  return widths;
}

// A band as the Word reader writes it, the sheet's width with the page margins as its
// padding: its percentages take the sheet, on every page and while it is measured, so
// that its content is as wide as the text (794 - 2 x 96 px), not narrower by the margins
// once more.
TEST(SectionBands, ABandsPercentagesTakeTheSheetWidth) {
  const String band = u"style='width: 100%; box-sizing: border-box; padding-left: 96px; padding-right: 96px'>";
  TPagedDocument doc(
      u"<style>.ph {position: running(heading)} .pf {position: running(footer)}</style>"
      u"<div class='ph' id='h1' " + band +
      u"<div style='width: 100%; height: 10px; background: rgb(70,0,0)'></div></div>"
      u"<div class='pf' id='f1' " + band + u"<table style='width: 100%'><tr><td style='background: rgb(80,0,0)'>f</td>"
      u"</tr></table></div>"
      u"<doc-section margins='96px 96px 96px 96px'><header ref='h1'></header><footer ref='f1'></footer></doc-section>"
      u"<p>one</p><div style='page-break-before: always'>two</div>");
  doc.Doc->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_EQ(doc.Canvas.PageCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FillWidths(doc.Canvas, i, 70), "602");
    const std::string cell = FillWidths(doc.Canvas, i, 80);
    ASSERT_FALSE(cell.empty());
    EXPECT_GT(std::stoi(cell), 590) << cell;
  }
  // The document's own width is the text's again after the bands.
  EXPECT_EQ(doc.Doc->ClientWidth, 794 - 192);
}

}  // namespace
}  // namespace vyk::tests
