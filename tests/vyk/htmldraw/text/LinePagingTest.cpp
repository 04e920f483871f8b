// Paged line placement: lines crossing the page bottom wait for the next page once the
// page holds content, the first content of a page stays however tall it is, a forced
// break at the top of a page is ignored, an owner that avoids breaks inside moves whole,
// and a replaced block too tall for the rest of the page moves on and is counted.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/BaseInputElement.h"
#include "vyk/htmldraw/text/LineBreaker.h"

namespace vyk::tests {
namespace {

// Breaks the owner 24 px wide (a word a line) on a page with Room px of it left below the owner's top.
struct TPagedBreak {
  TBreakDocument D;
  explicit TPagedBreak(const char16_t* Html) : D(Html) {}

  void Run(float Room, bool HoldsContent) {
    D.Break(24, u"owner", true);
    TElement* o = D.Doc.ById(u"owner");
    THtDocument* doc = D.Doc.Doc.get();
    const float top = o->SurfaceTop() + o->InnerRect().Top;
    doc->Paged = true;
    doc->Page = 0;
    doc->FPageBottom = top + Room;
    doc->PageHeightPixels = Room;
    doc->PageHasInlineContent = HoldsContent;
    o->SetFlag(efCompletelyDrawn, true, true, true, nullptr);
    D.Break(24, u"owner", true);
  }
  TFlow* Flow() const { return D.Flow(); }
  THtDocument* Doc() const { return D.Doc.Doc.get(); }
  // The text of the first block waiting for the next page; "-" when none waits.
  std::string Waiting() const {
    const THtLineBlock* b = Flow()->LastBlocktoPrint;
    if (!b) return "-";
    return b->IsText() ? ElementU8(b->DisplayText()) : "<" + ElementU8(b->E->Tag()) + ">";
  }
  bool Finished() const { return D.Doc.ById(u"owner")->HasFlag(efCompletelyDrawn); }
};

struct TPagedCase {
  const char* Name;
  const char16_t* Html;
  float Room;
  bool HoldsContent;
  const char* Waiting;
  bool Finished;
};

class LinePaging : public testing::TestWithParam<TPagedCase> {};

TEST_P(LinePaging, Table) {
  const TPagedCase& c = GetParam();
  TPagedBreak p(c.Html);
  p.Run(c.Room, c.HoldsContent);
  EXPECT_EQ(p.Waiting(), c.Waiting);
  EXPECT_EQ(p.Finished(), c.Finished);
}

const TPagedCase kPagedCases[] = {
    {"all lines fit", u"<div id=owner>ab cd ef gh</div>", 100, true, "-", true},
    // Lines of 20 px: the third crosses the bottom at 50.
    {"line crossing the bottom waits", u"<div id=owner>ab cd ef gh</div>", 50, false, "ef", false},
    // The first line is taller than the room but the page is empty: it stays.
    {"first content stays", u"<div id=owner>ab cd ef gh</div>", 10, false, "cd", false},
    {"first line waits on a page with content", u"<div id=owner>ab cd ef gh</div>", 10, true, "ab", false},
    {"avoid inside moves the whole owner", u"<div id=owner style='page-break-inside:avoid'>ab cd ef gh</div>", 50,
     true, "ab", false},
    {"break before on an empty page is ignored",
     u"<div id=owner><div id=k style='page-break-before:always'>x</div>ab</div>", 100, false, "-", true},
    {"break before on a page with content", u"<div id=owner><div id=k style='page-break-before:always'>x</div>ab</div>",
     100, true, "<div>", false},
    {"break before after a line", u"<div id=owner>ab<div id=k style='page-break-before:always'>x</div>cd</div>", 100,
     false, "<div>", false},
    {"break after", u"<div id=owner>ab<div id=k style='page-break-after:always'>x</div>cd</div>", 100, false, "cd",
     false},
    {"break after at the end", u"<div id=owner>ab<div id=k style='page-break-after:always'>x</div></div>", 100,
     false, "-", false},
    // Three pages tall, the first content of its page: placed (and cut by the page), never
    // held back.
    {"block three pages tall stays", u"<div id=owner><div id=k style='height:150px'></div></div>", 50, true, "-",
     true},
    {"unbreakable block three pages tall stays",
     u"<div id=owner><div id=k style='height:150px;page-break-inside:avoid'>x</div></div>", 50, true, "-", true},
};

INSTANTIATE_TEST_SUITE_P(Pages, LinePaging, testing::ValuesIn(kPagedCases), CaseName<TPagedCase>);

TEST(LinePaging, ReplacedBlockCrossingTheBottomMovesAndIsCounted) {
  // A replaced element of its own tag (the input base answers as one).
  RegisterElementClass(u"x-line-replaced", &TBaseInputElement::ClassInfo);
  TPagedBreak p(u"<div id=owner>ab<x-line-replaced id=k style='display:block;width:10px;height:40px'></div>");
  p.Run(50, false);
  EXPECT_EQ(p.Waiting(), "<x-line-replaced>");
  EXPECT_FALSE(p.Finished());
  EXPECT_EQ(p.Doc()->ReplacedPageBreakCount, 1);
  EXPECT_EQ(ElementU8(p.Doc()->ReplacedPageBreakInfo), "<x-line-replaced> 40 px tall did not fit the 30 px left on the page");
  // As the first content of a page it stays.
  TPagedBreak first(u"<div id=owner><x-line-replaced id=k style='display:block;width:10px;height:40px'></div>");
  first.Run(30, false);
  EXPECT_EQ(first.Waiting(), "-");
  EXPECT_EQ(first.Doc()->ReplacedPageBreakCount, 0);
}

// A replaced block three pages tall is placed as the first content of a page and on a
// page that holds content alike: no page could take it whole, so it is never held back.
TEST(LinePaging, ReplacedBlockTallerThanAPageStays) {
  RegisterElementClass(u"x-line-replaced", &TBaseInputElement::ClassInfo);
  for (const bool holds : {false, true}) {
    TPagedBreak p(u"<div id=owner>ab<x-line-replaced id=k style='display:block;width:10px;height:150px'></div>");
    p.Run(50, holds);
    EXPECT_EQ(p.Waiting(), "-") << holds;
    EXPECT_EQ(p.Doc()->ReplacedPageBreakCount, 0) << holds;
    EXPECT_EQ(p.D.Doc.ById(u"k")->OuterRect.Top, 20) << holds;
  }
}

// Block content that avoids breaks inside and crosses the limit leaves the owner and
// what it holds unfinished on this page, when it is shorter than half the page bottom.
TEST(LinePaging, AvoidInsideBlocksCrossingTheLimitAreNotFinished) {
  for (const float room : {50.0f, 100.0f}) {
    TPagedBreak p(u"<body style='margin-top:2000px'><div id=owner style='page-break-inside:avoid'>"
                  u"<div style='height:30px'></div><div id=k style='height:30px'></div></div></body>");
    p.Run(room, false);
    EXPECT_EQ(p.Finished(), room == 100) << room;
    EXPECT_EQ(p.D.Doc.ById(u"k")->HasFlag(efCompletelyDrawn), room == 100) << room;
  }
}

TEST(LinePaging, BreakBeforeCountsAForcedPageOnce) {
  TPagedBreak p(u"<div id=owner><div id=k style='page-break-before:always'>x</div>ab</div>");
  p.Run(100, false);
  EXPECT_EQ(p.Doc()->FNextForcedPage, 1);
  EXPECT_TRUE(p.D.Doc.ById(u"k")->HasFlag(efPBBeforeProcessed));
}

}  // namespace
}  // namespace vyk::tests
