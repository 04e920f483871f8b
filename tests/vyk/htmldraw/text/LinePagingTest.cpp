// Paged line placement: lines crossing the page bottom wait for the next page once the
// page holds content, the first content of a page stays however tall it is, a forced
// break at the top of a page is ignored, an owner that avoids breaks inside moves whole,
// and a replaced block too tall for the rest of the page moves on and is counted.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/BaseInputElement.h"
#include "vyk/htmldraw/element/ImageElement.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htmldraw/text/LineBreaker.h"

namespace vyk::tests {
namespace {

// Breaks the owner 24 px wide (a word a line) on a page with Room px of it left below the owner's top.
struct TPagedBreak {
  TBreakDocument D;
  explicit TPagedBreak(const char16_t* Html) : D(Html) {}
  explicit TPagedBreak(const String& Html) : D(Html.c_str()) {}

  // Marks, when given, sets the paging marks of the elements before the paged pass.
  void Run(float Room, bool HoldsContent, const std::function<void(TPagedBreak&)>& Marks = {}) {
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
    doc->FFootNoteLimit = 1000;
    if (Marks) Marks(*this);
    D.Break(24, u"owner", false);
  }
  TElement* K() const { return D.Doc.ById(u"k"); }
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
  int32_t BottomMargin = 0;
};

class LinePaging : public testing::TestWithParam<TPagedCase> {};

TEST_P(LinePaging, Table) {
  const TPagedCase& c = GetParam();
  TPagedBreak p(c.Html);
  p.Run(c.Room, c.HoldsContent, [&](TPagedBreak& P) { P.Doc()->PageMargins[2] = c.BottomMargin; });
  EXPECT_EQ(p.Waiting(), c.Waiting);
  EXPECT_EQ(p.Finished(), c.Finished);
}

// A line of "cd" and an inline box of its own flow, 40 px tall, at 20 (below "ab"): near
// the page bottom the whole line moves rather than the box splitting itself there. Top:
// the box hangs from the line top, so the line is taller than its text (16 + 4); Base:
// on the baseline, the box's own text sets the line's ascent.
const char16_t kTopBox[] =
    u"<div id=owner>ab cd<span id=k style='display:inline-block;width:8px;height:40px;vertical-align:top'>x</span></div>";
const char16_t kBaseBox[] = u"<div id=owner>ab cd<span id=k style='display:inline-block;width:8px;height:40px'>x</span></div>";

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
    // Nothing of the owner is left: it is done, and the break follows it.
    {"break after at the end", u"<div id=owner>ab<div id=k style='page-break-after:always'>x</div></div>", 100,
     false, "-", true},
    // Three pages tall: placed, never held back; its set height goes on on the next page,
    // with content or (taller than the page) without.
    {"block three pages tall stays", u"<div id=owner><div id=k style='height:150px'></div></div>", 50, true, "-",
     false},
    {"block three pages tall with content stays", u"<div id=owner><div id=k style='height:150px'>x</div></div>", 50,
     true, "-", false},
    // Shorter than the page, an empty block crossing its bottom waits whole.
    {"empty block crossing the page bottom waits", u"<div id=owner>ab<div id=k style='height:40px'></div></div>", 50,
     true, "<div>", false},
    {"unbreakable block three pages tall stays",
     u"<div id=owner><div id=k style='height:150px;page-break-inside:avoid'>x</div></div>", 50, true, "-", false},
    // 20 px of line and 30 px of note from 20 cross 50; at 80 px of room they fit.
    {"footnotes push a line", u"<div id=owner>ab cd<div style='float:footnote;height:30px'></div> ef</div>", 50,
     true, "cd", false},
    {"line and footnote fit", u"<div id=owner>ab cd<div style='float:footnote;height:30px'></div> ef</div>", 80,
     true, "-", true},
    // The third line (40..60) fits; the inline box would grow it past 70 and avoids breaks
    // inside: the line ends before it, and it waits.
    {"taller line under avoid waits",
     u"<div id=owner>ab cd ef<span id=k style='display:inline-block;width:0px;height:32px;page-break-inside:avoid'>"
     u"</span></div>",
     70, true, "<span>", false},
    // Its lines continue on the next page: the line ends after it.
    {"inline box continuing ends the line",
     u"<div id=owner><span id=k style='display:inline-block;width:8px'>a b c d</span>e</div>", 50, true, "e", false},
    {"inline box that ends here does not", u"<div id=owner><span id=k style='display:inline-block;width:8px'>a b</span>e</div>",
     50, true, "-", true},
    // As the first content, the line fits once the owner's top margin goes: it moves.
    {"margin break", u"<div id=owner style='margin-top:30px'>ab</div>", 10, false, "ab", false},
    // Near the page bottom, a line with an inline box of its own flow moves whole rather
    // than the box splitting itself. Rule A: the tall line starts at the limit, inside
    // the 15 px bottom margin; without that margin the box splits at the page bottom.
    {"tall line starting in the bottom margin moves", kTopBox, 20, true, "cd", false, 15},
    {"tall line at the limit without a margin splits its box", kTopBox, 20, true, "-", false},
    // Rule B: the tall line's text (20..40) crosses the limit at 30.
    {"tall line whose text crosses the bottom moves", kTopBox, 30, true, "cd", false},
    // Rule C: the box's ascent (16) and the text's descent (4) from 20 cross 30.
    {"line whose text band crosses the bottom moves", kBaseBox, 30, true, "cd", false},
    // The text band (20..40) is above 50: only the box crosses, and it splits itself.
    {"line whose text band fits stays", kBaseBox, 50, true, "-", true},
};

INSTANTIATE_TEST_SUITE_P(Pages, LinePaging, testing::ValuesIn(kPagedCases), CaseName<TPagedCase>);

// Floats near the page bottom. Lines of 20 px a word; the float k (no wider than the
// room left) comes after "ef" on the third line (40..60) of a page with 70 px of room,
// so that it starts at 40.
struct TFloatPageCase {
  const char* Name;
  const char16_t* Float;
  // Marks of an earlier page pass: "defer" (deferred then), "stuck" (pushed then, with
  // nothing printed since).
  const char* Before;
  const char* Waiting;
  bool Finished;
  bool Deferred;
  bool KFinished;
  bool Continues;
};

class FloatPaging : public testing::TestWithParam<TFloatPageCase> {};

TEST_P(FloatPaging, Table) {
  const TFloatPageCase& c = GetParam();
  TPagedBreak p(String(u"<div id=owner>ab cd ef") + c.Float + u"</div>");
  const std::string before = c.Before;
  p.Run(70, true, [&](TPagedBreak& P) {
    TElement* k = P.K();
    THtDocument* doc = P.Doc();
    if (before == "defer") k->EditPagingMarks().FFloatDeferPage = doc->PageMark() - 1;
    if (before == "stuck") {
      k->EditPagingMarks().FFloatPageMark = doc->PageMark() - 1;
      k->EditPagingMarks().FFloatProgressMark = k->PagedPendingMark();
    }
  });
  TElement* k = p.K();
  EXPECT_EQ(p.Waiting(), c.Waiting);
  EXPECT_EQ(p.Finished(), c.Finished);
  EXPECT_EQ(k->PagingMarks().FFloatDeferPage == p.Doc()->PageMark(), c.Deferred);
  EXPECT_EQ(k->HasFlag(efCompletelyDrawn), c.KFinished);
  EXPECT_EQ(k->PagingMarks().FFloatSplitPage == p.Doc()->PageMark(), c.Continues);
  // The lines before the float stay on the page.
  EXPECT_EQ(p.Flow()->Lines[0].Y, 0);
  EXPECT_EQ(p.Flow()->Lines[2].Y, 40);
}

const TFloatPageCase kFloatPageCases[] = {
    {"fitting float stays", u"<div id=k style='float:left;width:0px;height:20px'></div>", "", "-", true, false, true,
     false},
    // 34 px from 40 crosses 70; below half the page: it waits, the line ends before it.
    {"short float crossing the bottom waits", u"<div id=k style='float:left;width:0px;height:34px'></div>", "",
     "<div>", false, true, true, false},
    {"a float deferred once is not deferred again", u"<div id=k style='float:left;width:0px;height:34px'></div>",
     "defer", "-", true, false, true, true},
    {"a stuck float stays", u"<div id=k style='float:left;width:0px;height:34px'></div>", "stuck", "-", true, false,
     true, true},
    // Taller than half the page: never deferred; three pages tall, placed and cut.
    {"float three pages tall is not deferred",
     u"<div id=k style='float:left;width:0px;height:210px;page-break-inside:avoid'></div>", "", "-", true, false,
     true, true},
    // Its lines break at the page bottom: the rest continues on the next page.
    {"tall text float splits", u"<div id=k style='float:left;width:0px'>a b c d e f</div>", "", "-", false, false,
     false, true},
};

INSTANTIATE_TEST_SUITE_P(Pages, FloatPaging, testing::ValuesIn(kFloatPageCases), CaseName<TFloatPageCase>);

// The split float shows the lines that fit on this page; the next pass goes on from the
// first that did not.
TEST(FloatPaging, SplitFloatShowsTheLinesThatFit) {
  TPagedBreak p(u"<div id=owner>ab cd ef<div id=k style='float:left;width:0px'>a b c d e f</div></div>");
  p.Run(70, true);
  TFlow* f = p.K()->SelfFlow.get();
  ASSERT_TRUE(f->LastBlocktoPrint);
  // From 40, one 20 px line fits above 70.
  EXPECT_EQ(ElementU8(f->LastBlocktoPrint->DisplayText()), "b");
}




// A 240 px picture under page caps on the line after "ab" (from 20) crosses a 250 px
// page: with the rule on, the picture shrinks (keeping two lines of spare room) and
// stays with its text; without it, the line moves to the next page.
TEST(LinePaging, AnImageShrinksToStayWithItsText) {
  for (const bool keep : {true, false}) {
    TPagedBreak p(u"<div id=owner>ab <img id=k></div>");
    THtImage picture;
    picture.Width = picture.Height = 240;
    picture.Loaded = true;
    TImageElement* img = TImageElement::AsImageElement(p.K());
    ASSERT_NE(img, nullptr);
    img->HI = &picture;
    p.Doc()->ImgPageCapWidth = p.Doc()->ImgPageCapHeight = 2000;
    p.Doc()->ImgKeepWithText = keep;
    p.Run(250, true);
    EXPECT_EQ(p.Waiting(), keep ? "-" : "<img>") << keep;
    EXPECT_EQ(p.Finished(), keep) << keep;
    // Shrunk below what crossed the bottom (240 + 20 + the descent against 250), with
    // the spare room of two lines kept.
    if (keep) { EXPECT_LT(img->InnerHeight, 240 - 14 - 20); }
    if (keep) { EXPECT_GT(img->InnerHeight, 120); }
    if (!keep) { EXPECT_EQ(img->InnerHeight, 240); }
    img->HI = nullptr;
  }
}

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

TEST(LinePaging, FootnoteCreditOfThePageCounts) {
  for (const int32_t credit : {0, 5, 10, 30}) {
    TPagedBreak p(u"<div id=owner>ab cd<div style='float:footnote;height:30px'></div> ef</div>");
    p.Run(60, true, [&](TPagedBreak& P) { P.Doc()->FFootNoteReserve = credit; });
    // The second line ends at 40, its note adds 30 less the credit: 60 fits.
    EXPECT_EQ(p.Waiting(), credit < 10 ? "cd" : "-") << credit;
  }
}

// The line that moved without its margins is placed on the next page, however tall:
// the margin break is taken once.
TEST(LinePaging, MarginBreakIsTakenOnce) {
  TPagedBreak p(u"<div id=owner style='margin-top:30px'>ab</div>");
  p.Run(10, false);
  TElement* o = p.D.Doc.ById(u"owner");
  EXPECT_EQ(o->PagingMarks().FMarginBreakPage, p.Doc()->PageMark());
  TPagedBreak next(u"<div id=owner style='margin-top:30px'>ab</div>");
  next.Run(10, false, [](TPagedBreak& P) {
    P.D.Doc.ById(u"owner")->EditPagingMarks().FMarginBreakPage = P.Doc()->PageMark() - 1;
  });
  EXPECT_EQ(next.Waiting(), "-");
  EXPECT_TRUE(next.Finished());
}

// A break on the owner's last block passes to the owner: its container's flow breaks
// after it this page pass. On a page without content there is nothing to break from.
TEST(LinePaging, BreakEndingTheOwnerPassesToIt) {
  const char16_t html[] = u"<div id=owner>ab<div id=k style='page-break-after:always'>x</div></div>";
  TPagedBreak p(html);
  p.Run(100, true);
  EXPECT_TRUE(p.Finished());
  EXPECT_EQ(p.D.Doc.ById(u"owner")->PagingMarks().FBreakAfterPage, p.Doc()->PageMark());
  EXPECT_EQ(p.Doc()->FNextForcedPage, 1);
  TPagedBreak mid(u"<div id=owner>ab<div id=k style='page-break-after:always'>x</div>cd</div>");
  mid.Run(100, true);
  EXPECT_EQ(mid.D.Doc.ById(u"owner")->PagingMarks().FBreakAfterPage, 0);
}

TEST(LinePaging, BreakBeforeCountsAForcedPageOnce) {
  TPagedBreak p(u"<div id=owner><div id=k style='page-break-before:always'>x</div>ab</div>");
  p.Run(100, false);
  EXPECT_EQ(p.Doc()->FNextForcedPage, 1);
  EXPECT_TRUE(p.D.Doc.ById(u"k")->HasFlag(efPBBeforeProcessed));
}

}  // namespace
}  // namespace vyk::tests
