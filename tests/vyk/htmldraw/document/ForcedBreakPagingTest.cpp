// Forced page breaks through the paging driver and the real line breaker: what comes
// before the break is drawn once, on its page; what follows starts the next page. A
// break that ends a block's content (a Word paragraph ending in a section mark) is
// taken after the block, not by laying the block out again on the next page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htmldraw/document/PagingFixture.h"
#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"

namespace vyk::tests {
namespace {

struct TForcedBreakCase {
  const char* Name;
  const char16_t* Body;
  std::vector<std::string> Pages;  // the texts drawn on each page
};

const TForcedBreakCase kForcedBreakCases[] = {
    {"break ends the block", u"<div>a<div style='page-break-after:always'></div></div><div>c</div>", {"a", "c"}},
    {"break ends the document", u"<div>a<div style='page-break-after:always'></div></div>", {"a"}},
    {"break on the last body block", u"<div>a</div><div style='page-break-after:always'></div>", {"a"}},
    {"break with blanks after it", u"<div>a<div style='page-break-after:always'></div> </div><div>c</div>",
     {"a", "c"}},
    {"break closing an inline", u"<div><span>a<div style='page-break-after:always'></div></span></div><div>c</div>",
     {"a", "c"}},
    {"break between two runs", u"<div>a<div style='page-break-after:always'></div>b</div><div>c</div>",
     {"a", "b|c"}},
    // Nothing on the page yet: no empty page.
    {"break as first child", u"<div><div style='page-break-after:always'></div>a</div><div>c</div>", {"a|c"}},
    {"break two levels deep", u"<div><div>a<div style='page-break-after:always'></div></div></div><div>c</div>",
     {"a", "c"}},
    {"break two levels deep between runs",
     u"<div>z<div>a<div style='page-break-after:always'></div></div>y</div><div>c</div>", {"z|a", "y|c"}},
    // The next page takes the break before: one break, no empty page.
    {"break before on the next block",
     u"<div>a<div style='page-break-after:always'></div></div><div style='page-break-before:always'>c</div>",
     {"a", "c"}},
    {"break after with content", u"<div>a<div style='page-break-after:always'>b</div></div><div>c</div>",
     {"a|b", "c"}},
    // Inside a cell the break cuts the row; ending the cell, it has nothing left to cut.
    {"break inside a cell", u"<table><tr><td>a<div style='page-break-after:always'></div>b</td></tr></table>",
     {"a", "b"}},
    {"break ending a cell",
     u"<table><tr><td>a<div style='page-break-after:always'></div></td></tr><tr><td>r</td></tr></table>", {"a|r"}},
    // The band is drawn on every page, the body text once.
    {"running band", u"<div style='position: running(heading)'>h</div>"
                     u"<div>a<div style='page-break-after:always'></div></div><div>c</div>",
     {"h|a", "h|c"}},
};

class ForcedBreakPaging : public testing::TestWithParam<TForcedBreakCase> {};

TEST_P(ForcedBreakPaging, DrawsEachTextOnce) {
  const TForcedBreakCase& c = GetParam();
  TPagedDocument doc(String(u"<body style='margin:0'>") + c.Body + u"</body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(doc.PageTexts(), c.Pages);
}

INSTANTIATE_TEST_SUITE_P(Pages, ForcedBreakPaging, testing::ValuesIn(kForcedBreakCases),
                         CaseName<TForcedBreakCase>);

// The break is counted once as a forced page, by the element that has it.
TEST(ForcedBreakPaging, ABreakEndingABlockCountsOneForcedPage) {
  TPagedDocument doc(u"<body style='margin:0'><div id=p>a<div id=k style='page-break-after:always'></div></div>"
                     u"<div>c</div></body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(doc.Doc->ForcedPage, 1);
  EXPECT_TRUE(doc.ById(u"k")->HasFlag(efPBAfterProcessed));
}

}  // namespace
}  // namespace vyk::tests
