// The element layout pass: the own block's size and baseline, growing shrink-to-fit
// boxes, scroll bars, the layout budget, the container-query re-layout, and the place
// an element takes from its line.
#include <gtest/gtest.h>

#include <functional>

#include "fuzz/TextRunsFuzzEntry.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "tests/vyk/htmldraw/element/BoxFixture.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/PagedExporter.h"
#include "vyk/htmlcss/BlockFloats.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/element/ElementLayout.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {
namespace tests {
namespace {

// The line builder seam while the object lives: it counts its calls, sets the flow's
// content bottom to Bottom and then runs Shape on the flow.
class TLinesSeam {
 public:
  // Saves the current seams before replacing the line builder. The replacement captures nothing
  // and reaches its settings through the static State(), so one set of settings serves all live
  // objects: a second TLinesSeam overwrites the first one's Bottom, Calls and Shape.
  explicit TLinesSeam(float Bottom, std::function<void(TFlow*)> Shape = {}) : FSaved(ElementLayoutSeams()) {
    State() = {Bottom, 0, std::move(Shape)};
    ElementLayoutSeams().CalcLines = [](TFlow* F, bool) {
      ++State().Calls;
      F->ContentBottom = State().Bottom;
      if (State().Shape) State().Shape(F);
      return true;
    };
  }
  // Puts the saved seams back but clears the state instead of restoring it. An outer TLinesSeam
  // that outlives an inner one is left with a bottom of 0, no Shape and a count of 0.
  ~TLinesSeam() {
    ElementLayoutSeams() = FSaved;
    State() = {};
  }
  // Counts since the last TLinesSeam was constructed or destroyed, over all elements and documents
  // laid out in between.
  static int32_t Calls() { return State().Calls; }

 private:
  struct TState {
    float Bottom = 0;
    int32_t Calls = 0;
    std::function<void(TFlow*)> Shape;
  };
  static TState& State() {
    static TState state;
    return state;
  }
  TElementLayoutSeams FSaved;
};

// Markup with "x-img" pictures, text measured 8 px a character in 20 px lines (ascent
// 16), its boxes built from a root 800 px wide.
struct TLayoutDocument : TEightPxFonts, TTestDocument {
  // Bases are built in the order listed, so TEightPxFonts is complete before TTestDocument's
  // constructor receives the lambda that uses this. Setup runs last in the lambda and can override
  // the canvas class and the fonts.
  explicit TLayoutDocument(const String& Html, const std::function<void(THtDocument&)>& Setup = {})
      : TTestDocument(Html, [this, Setup](THtDocument& D) {
          RegisterElementClass(u"x-img", &TTestPicture::ClassInfo);
          D.CanvasClass = &fuzz::FixedPitchCanvasClass;
          D.FontCollection = &Fonts;
          if (Setup) Setup(D);
        }) {
    // The root's size must be in place before CalcBoxes, which builds the boxes against it. No
    // layout follows here: the tests call single passes themselves and set by hand what an earlier
    // pass would have left.
    Doc->InnerWidth = 800;
    Doc->OuterRect = TRectF{0, 0, 800, 600};
    Doc->CalcBoxes(nullptr);
  }
  // The element is used unchecked, so the markup must contain the id. The run itself can be
  // absent, which is why some tests assert it first.
  THtLineBlock* Run(std::u16string_view Id) const { return ById(Id)->FirstRun(); }
};

// Compares exactly, without a tolerance: it is meant for rectangles that were left alone or
// copied, not for computed ones.
bool SameRect(const TRectF& A, const TRectF& B) {
  return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}

// Covers three elements with nothing of their own to lay out: a block without a line block, an
// inline span and a display:none paragraph. Their passes still return true, so the result does not
// tell whether anything was laid out.
TEST(ElementLayout, PassesWithoutAnOwnBlockChangeNothing) {
  TLayoutDocument d(u"<div id=a>x<span id=s>y</span><p id=n style='display:none'>z</p></div>");
  TLinesSeam lines(50);
  TElement* a = d.ById(u"a");
  // Never placed: no line block.
  a->LineBlocks.Clear();
  // An arbitrary rectangle that any placing would overwrite.
  a->OuterRect = TRectF{1, 2, 3, 4};
  EXPECT_TRUE(a->UpdateOwnBlock(true, true));
  EXPECT_TRUE(a->CalcLayoutPass());
  EXPECT_TRUE(SameRect(a->OuterRect, TRectF{1, 2, 3, 4}));
  for (const char16_t* id : {u"s", u"n"}) {
    TElement* e = d.ById(id);
    const TRectF before = e->OuterRect;
    EXPECT_TRUE(e->CalcLayoutPass()) << ElementU8(id);
    EXPECT_TRUE(SameRect(e->OuterRect, before));
  }
  // The unchanged rectangles alone would not show this: the passes ended before any lines were
  // built.
  EXPECT_EQ(TLinesSeam::Calls(), 0);
}

TEST(ElementLayout, ContentTallerThanADefiniteHeightScrolls) {
  const String html = u"<div id=b style='height:100px;overflow:auto'>x</div><div id=g>y</div>";
  TLayoutDocument d(html, [](THtDocument& D) { D.HasHostControl = true; });
  TLinesSeam lines(300);
  TElement* b = d.ById(u"b");
  // The pass takes the box's position from its line block, so 5 and 7 must come back as the corner
  // of the outer rectangle.
  d.Run(u"b")->Left = 5;
  d.Run(u"b")->Top = 7;
  b->CalcLayoutPass();
  EXPECT_FLOAT_EQ(b->OuterRect.Left, 5);
  EXPECT_FLOAT_EQ(b->OuterRect.Top, 7);
  // The definite height stays the visible part and the 300 px of lines become the content height.
  // The bar repeats the pair: Max 300 is the whole content, PageSize 100 the part in view.
  EXPECT_FLOAT_EQ(b->InnerHeight, 100);
  EXPECT_FLOAT_EQ(b->ContentHeight, 300);
  ASSERT_TRUE(b->OverflowData());
  EXPECT_TRUE(b->HasFlag(efHasOverflow));
  EXPECT_TRUE(b->OverflowData()->VVisible);
  EXPECT_EQ(b->OverflowData()->VBar.Max, 300);
  EXPECT_EQ(b->OverflowData()->VBar.PageSize, 100);
  EXPECT_EQ(b->OverflowData()->VBar.LargeChange, 100);
  // The bar came up and took room from the lines: they were built once more.
  EXPECT_EQ(TLinesSeam::Calls(), 2);
  EXPECT_EQ(b->VScrollBarWidth(), 17);
  // An auto height takes the content's; its block is the outer height.
  TElement* g = d.ById(u"g");
  g->CalcLayoutPass();
  EXPECT_FLOAT_EQ(g->InnerHeight, 300);
  EXPECT_FLOAT_EQ(d.Run(u"g")->YSize(), g->CalcHeight());
  EXPECT_FALSE(g->OverflowData());
  // Without a host window there are no scroll bars to set.
  TLayoutDocument plain(html);
  // The seam is still in place and reports 300 px of lines for a 100 px box, so the content does
  // overflow here too; only the host is missing.
  plain.ById(u"b")->CalcLayoutPass();
  EXPECT_FALSE(plain.ById(u"b")->OverflowData());
}

TEST(ElementLayout, HorizontalBarHasAPixelOfTolerance) {
  TLayoutDocument d(u"<div id=w style='width:400px;overflow-x:auto;border:3px solid;margin:4px'>x</div>",
                    [](THtDocument& D) { D.HasHostControl = true; });
  TLinesSeam lines(20);
  TElement* w = d.ById(u"w");
  w->CalcLayoutPass();
  ASSERT_TRUE(w->OverflowData());
  // The room that content is compared with excludes margins and borders. If they were counted in,
  // the limits in the table below would shift.
  ASSERT_FLOAT_EQ(w->CalcWidth() - w->OuterDeltaX(), 400);
  const struct {
    float Content;
    bool Bar;
  } cases[] = {{399, false}, {401, false}, {401.5f, true}, {800, true}};
  for (const auto& k : cases) {
    // Sets the content width directly and calls only UpdateScrollBars, because the replaced line
    // builder measures no widths. With 400 px of room, 401 still fits and 401.5 brings the bar up.
    w->ContentWidth = k.Content;
    w->UpdateScrollBars();
    EXPECT_EQ(w->OverflowData()->HVisible, k.Bar) << k.Content;
    if (k.Bar) {
      // The bar's range is rounded to the nearest pixel: 401.5 + 0.5 gives 402, and 800.5 is cut
      // to 800.
      EXPECT_EQ(w->OverflowData()->HBar.Max, int32_t(k.Content + 0.5f)) << k.Content;
    }
  }
}

TEST(ElementLayout, InlineBlockBaselines) {
  TLayoutDocument d(
      u"<div id=c><span id=text style='display:inline-block;padding-top:3px;border-top:2px solid'>a b</span>"
      u"<x-img id=img style='display:inline-block'></x-img>"
      u"<x-img id=mid style='display:inline-block;vertical-align:middle'></x-img>"
      u"<span id=blank style='display:inline-block;height:30px;padding-top:3px'> </span></div>");
  // Two lines of text, the second 20 px down with an ascent of 16.
  TLinesSeam lines(40, [](TFlow* F) {
    F->Lines.assign(2, THtLineInfo());
    F->Lines[1].Y = 20;
    F->Lines[1].Ascent = 16;
    // Puts the blocks on the second line, whose baseline lies 20 + 16 = 36 px below the top of the
    // content. The padding of 3 and the border of 2 above it make the 41 expected for #text.
    for (THtLineBlock* b = F->FirstBlock; b; b = b->NextBlock()) b->Line = 1;
  });
  for (const char16_t* id : {u"text", u"img", u"mid", u"blank"}) d.ById(id)->CalcLayoutPass();
  EXPECT_FLOAT_EQ(d.Run(u"text")->LogicalHeight, 45);  // 40 of lines, 3 of padding, 2 of border
  EXPECT_FLOAT_EQ(d.Run(u"text")->Ascent, 16 + 20 + 3 + 2);
  // A picture has no line of text to take a baseline from: its ascent is the full 100 px, and
  // vertical-align:middle halves that to 50.
  EXPECT_FLOAT_EQ(d.Run(u"img")->Ascent, 100);
  EXPECT_FLOAT_EQ(d.Run(u"mid")->Ascent, 50);
  // No content on its lines: the bottom margin edge, below the padding and the height.
  EXPECT_FLOAT_EQ(d.Run(u"blank")->Ascent, 30 + 3);
  // Never below the box.
  TLinesSeam deep(40, [](TFlow* F) {
    // This line's baseline would lie at 200 + 16 + 3 + 2 = 221, far past a box of 40 + 3 + 2 = 45
    // px, so the ascent is held at the box's height.
    F->Lines.assign(1, THtLineInfo());
    F->Lines[0].Y = 200;
    F->Lines[0].Ascent = 16;
  });
  d.ById(u"text")->CalcLayoutPass();
  EXPECT_FLOAT_EQ(d.Run(u"text")->Ascent, d.Run(u"text")->LogicalHeight);
}

TEST(ElementLayout, AnAutoInlineBlockGrowsToItsLongestWordABlockDoesNot) {
  TLayoutDocument d(
      u"<div id=c style='width:50px'><span id=ib style='display:inline-block'>x</span><div id=bl>y</div>"
      u"<span id=fixed style='display:inline-block;width:40px'>z</span></div>");
  TLinesSeam lines(20);
  // Each holds a word 120 px wide.
  for (const char16_t* id : {u"ib", u"bl", u"fixed"}) {
    ASSERT_TRUE(d.ById(id)->SelfFlow) << ElementU8(id);
    // The replaced line builder sets only the content bottom, so the width of the longest word has
    // to be put into the flow by hand.
    d.ById(id)->SelfFlow->MinWidth = 120;
    d.ById(id)->CalcLayoutPass();
  }
  TElement* ib = d.ById(u"ib");
  // The auto width grows past the container's 50 px to the word's 120, and the outer width must
  // follow it. The block stays within its container and the explicit width stays 40, so in those
  // two the word overflows.
  EXPECT_FLOAT_EQ(ib->InnerWidth, 120);
  EXPECT_FLOAT_EQ(ib->CalcWidth(), 120 + ib->InnerDeltaX() + ib->OuterDeltaX());
  EXPECT_LE(d.ById(u"bl")->InnerWidth, 50);
  EXPECT_FLOAT_EQ(d.ById(u"fixed")->InnerWidth, 40);
}

TEST(ElementLayout, ASpentBudgetEndsEveryPassAndLatches) {
  TLayoutDocument d(u"<div id=a>x</div><div id=b>y</div>");
  TLinesSeam lines(50);
  d.Doc->SetLayoutBudgetMS(1);
  // The budget started a second ago.
  d.Doc->FLayoutBudgetStart = HtExportTickCount() - 1000;
  for (const char16_t* id : {u"a", u"b"}) {
    TElement* e = d.ById(id);
    e->OuterRect = TRectF{1, 2, 3, 4};
    // A pass that is cut short still returns true and leaves the rectangle as it was. Callers
    // learn of the timeout from LayoutTimedOut, not from the result.
    EXPECT_TRUE(e->CalcLayoutPass());
    EXPECT_TRUE(SameRect(e->OuterRect, TRectF{1, 2, 3, 4}));
  }
  EXPECT_TRUE(d.Doc->LayoutTimedOut);
  EXPECT_EQ(TLinesSeam::Calls(), 0);
  // A new budget starts afresh.
  d.Doc->SetLayoutBudgetMS(0);
  EXPECT_FALSE(d.Doc->LayoutTimedOut);
  // With the latch cleared, the same element is laid out again and reaches the line builder once.
  d.ById(u"a")->CalcLayoutPass();
  EXPECT_EQ(TLinesSeam::Calls(), 1);
}

TEST(ElementLayout, PreparationReadsMarginsAndStartsTheLineTable) {
  TLayoutDocument d(u"<div id=a style='margin:5px 6px 7px 8px;line-height:30px;text-indent:12px'>x</div>"
                    u"<div id=v style='writing-mode:vertical-rl;margin:5px 6px 7px 8px'>y</div>");
  TElement* a = d.ById(u"a");
  a->SelfFlow->Lines.resize(4);
  a->SelfFlow->Line = 3;
  d.Doc->BeforeCalcLayout();
  EXPECT_FLOAT_EQ(a->MarginTop, 5);
  EXPECT_FLOAT_EQ(a->MarginRight, 6);
  EXPECT_FLOAT_EQ(a->MarginBottom, 7);
  EXPECT_FLOAT_EQ(a->MarginLeft, 8);
  EXPECT_EQ(a->SelfFlow->LineCount(), 1);
  EXPECT_EQ(a->SelfFlow->Line, 0);
  // The first line starts with the style's line-height, before any text is placed on it.
  EXPECT_FLOAT_EQ(a->SelfFlow->Lines[0].Height, 30);
  EXPECT_EQ(a->SelfFlow->FirstNonPrintedBlock, a->SelfFlow->FirstBlock);
  // Vertical writing turns the margins with the lines.
  TElement* v = d.ById(u"v");
  v->SetFlag(efVertical, true);
  v->ReadAreaMargins();
  // The style's top, right, bottom and left are 5, 6, 7 and 8. With vertical lines the top takes
  // the left's 8, the left the top's 5, the bottom the right's 6 and the right the bottom's 7.
  EXPECT_FLOAT_EQ(v->MarginTop, 8);
  EXPECT_FLOAT_EQ(v->MarginLeft, 5);
  EXPECT_FLOAT_EQ(v->MarginBottom, 6);
  EXPECT_FLOAT_EQ(v->MarginRight, 7);
}

// A text child takes the margins its parent just read from their shared style: they must
// be what reading the style for the text itself gives, whatever either's writing mode.
TEST(ElementLayout, TextTakesTheMarginsItsStyleGives) {
  // The cases cross both writing-mode flags over pixel margins, then use units that must be
  // resolved (percent, auto, em), then an inline parent and a list item.
  const struct {
    const char16_t* Html;
    bool ParentVertical, TextVertical;
  } cases[] = {
      {u"<div style='width:400px'><p id=a style='margin:5px 6px 7px 8px'>x<b>y</b>z</p></div>", false, false},
      {u"<div style='width:400px'><p id=a style='margin:5px 6px 7px 8px'>x<b>y</b>z</p></div>", true, false},
      {u"<div style='width:400px'><p id=a style='margin:5px 6px 7px 8px'>x<b>y</b>z</p></div>", false, true},
      {u"<div style='width:400px'><p id=a style='margin:5px 6px 7px 8px'>x<b>y</b>z</p></div>", true, true},
      {u"<div style='width:400px'><p id=a style='margin:5% 10% auto 2em;font-size:10px'>x</p></div>", false, false},
      {u"<div style='width:400px'><p id=a style='margin:5% 10% auto 2em;font-size:10px'>x</p></div>", true, false},
      {u"<p><span id=a style='margin:5px 6px 7px 8px'>x</span></p>", false, false},
      {u"<p><span id=a style='margin:5px 6px 7px 8px'>x</span></p>", true, false},
      {u"<p><span id=a style='margin:5px 6px 7px 8px'>x</span></p>", false, true},
      {u"<ul><li id=a style='margin-left:3px'>x</li></ul>", false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::u16string_view(k.Html).size());
    TLayoutDocument d(k.Html);
    TElement* a = d.ById(u"a");
    // The flags must be set before BeforeCalcLayout, since reading the margins depends on them.
    a->SetFlag(efVertical, k.ParentVertical);
    int32_t texts = 0;
    for (int32_t i = 0; i < a->Count(); ++i) {
      TElement* c = TElement::From(a->ChildNodes(i));
      if (!c || !HtAsTextElement(c)) continue;
      c->SetFlag(efVertical, k.TextVertical);
      // Earlier margins the inline case leaves alone, different per side.
      c->MarginTop = -1;
      c->MarginBottom = -2;
      ++texts;
    }
    // Without a text child the comparison loop below would check nothing and the case would pass.
    ASSERT_GT(texts, 0);
    d.Doc->BeforeCalcLayout();
    for (int32_t i = 0; i < a->Count(); ++i) {
      TElement* c = TElement::From(a->ChildNodes(i));
      if (!c || !HtAsTextElement(c)) continue;
      // Taking over the parent's margins is only valid while parent and text share one style
      // object.
      ASSERT_EQ(c->BaseStyle(), a->BaseStyle());
      // Copied first, because ReadAreaMargins writes its answer into the same four fields.
      const float got[4] = {c->MarginTop, c->MarginRight, c->MarginBottom, c->MarginLeft};
      // The reading starts from the same earlier margins.
      c->MarginTop = -1;
      c->MarginBottom = -2;
      c->ReadAreaMargins();
      EXPECT_EQ(got[0], c->MarginTop);
      EXPECT_EQ(got[1], c->MarginRight);
      EXPECT_EQ(got[2], c->MarginBottom);
      EXPECT_EQ(got[3], c->MarginLeft);
    }
  }
}

// --- container queries

TEST(ElementLayout, ContainerQueryMarksCompareWithinHalfAPixel) {
  // Mask 1 compares the width, mask 2 the height and mask 0 nothing. A difference of 0.51 is still
  // the same size and 0.52 is a change, in either direction. A present size of 0.5 does not count
  // as a change, even from 100.
  const struct {
    uint8_t Mask;
    float Read, Now;
    bool Changed;
  } cases[] = {
      {1, 1, 1.51f, false}, {1, 1, 1.52f, true}, {2, 2, 1.48f, true}, {2, 2, 1.49f, false},
      {1, 100, 0.5f, false}, {2, 0, 0.4f, false}, {0, 100, 300, false},
  };
  for (const auto& k : cases) {
    TTestDocument d(u"<div id=c><p id=p>x</p></div>");
    d.Doc->FUsesContainerQueries = true;
    TElement* p = d.ById(u"p");
    p->EnsureNodeRareData().CQReadMask = k.Mask;
    (k.Mask == 2 ? p->EnsureNodeRareData().CQReadH : p->EnsureNodeRareData().CQReadW) = k.Read;
    (k.Mask == 2 ? p->InnerHeight : p->InnerWidth) = k.Now;
    EXPECT_EQ(d.Doc->ContainerQueriesChanged(), k.Changed) << k.Read << " to " << k.Now;
    // Clearing the mask is enough to forget the reading: the sizes still differ in some cases, yet
    // no change is reported.
    d.Doc->ResetContainerQueries();
    EXPECT_EQ(p->NodeRareData().CQReadMask, 0);
    EXPECT_FALSE(d.Doc->ContainerQueriesChanged());
  }
}

// A document whose viewport layout counts itself and leaves #c at Width against a read of 1.
class TQueryDocument : public THtDocument {
 public:
  int32_t Layouts = 0;
  float Width = 1;
  // Stands in for the real layout. It writes the reading of 1 again on every call, so when Width
  // lies outside the tolerance the query never settles and only the limit on repeats ends the
  // loop.
  void CalcViewportLayout(const TRectF&) override {
    ++Layouts;
    for (THtNode* n = this; n; n = n->NextNode())
      if (n->GetAttribute(u"id") == u"c") {
        TElement* c = TElement::From(n);
        c->EnsureNodeRareData().CQReadMask = 1;
        c->EnsureNodeRareData().CQReadW = 1;
        c->InnerWidth = Width;
      }
  }
};

// The first layout is not counted as a repeat, so a query that never settles gives 1 + 3 = 4
// layouts. A width of 1.51 is within the tolerance of 1 and needs one, as does a document that
// uses no container queries.
TEST(ElementLayout, ContainerQueriesRelayOutAtMostThreeTimes) {
  const struct {
    float Width;
    bool Uses;
    int32_t Layouts;
  } cases[] = {{1.51f, true, 1}, {1.52f, true, 4}, {300, true, 4}, {300, false, 1}};
  for (const auto& k : cases) {
    TQueryDocument doc;
    doc.Parse(u"<div id=c>x</div>");
    doc.FUsesContainerQueries = k.Uses;
    doc.Width = k.Width;
    doc.CalcSize(TRectF{0, 0, 500, 400});
    EXPECT_EQ(doc.Layouts, k.Layouts) << k.Width;
    EXPECT_TRUE(SameRect(doc.LastMeasureViewPort, TRectF{0, 0, 500, 400}));
  }
}

// --- position from line

TEST(PositionFromLine, AbsoluteBoxKeepsItsStaticPosition) {
  TLayoutDocument d(u"<div id=c style='position:relative'><div id=a style='position:absolute'>x</div></div>");
  TElement* a = d.ById(u"a");
  THtLineBlock* b = d.Run(u"a");
  ASSERT_TRUE(b);
  // The box has no offsets, so it stays where its line put it. The rectangle starts with a left of
  // 0, so the 37 can only come from the block, which itself must not move.
  b->Left = 37;
  b->Top = 44;
  a->OuterRect = TRectF{0, 44, 10, 60};
  a->PositionFromLine(nullptr);
  EXPECT_FLOAT_EQ(a->OuterRect.Left, 37);
  EXPECT_FLOAT_EQ(a->OuterRect.Top, 44);
  EXPECT_FLOAT_EQ(b->Left, 37);
}

TEST(PositionFromLine, WideAbsoluteImageAtRightZeroStaysInItsBlock) {
  TLayoutDocument d(
      u"<div id=c style='position:relative;width:100px;height:50px'>"
      u"<x-img id=i style='position:absolute;right:0'></x-img></div>");
  TElement* c = d.ById(u"c");
  // No layout has run, so the containing block gets its size by hand; right:0 is resolved against
  // these 100 px.
  c->OuterRect = TRectF{0, 0, 100, 50};
  c->InnerWidth = 100;
  c->InnerHeight = 50;
  TElement* i = d.ById(u"i");
  ASSERT_TRUE(i->FirstRun());
  i->PositionFromLine(nullptr);
  EXPECT_FLOAT_EQ(i->OuterRect.Left, 0);
  EXPECT_FLOAT_EQ(i->OuterRect.Right, 100);
}

TEST(PositionFromLine, RelativeOffsets) {
  // The block stands at 5, 6. An offset of left 7 and top 3 gives 12 and 9, and left:10% takes a
  // tenth of the container's inner width of 400, giving 5 + 40.
  const struct {
    const char16_t* Style;
    float Left, Top;
  } cases[] = {{u"right:20px;bottom:9px", 5, 6}, {u"left:7px;top:3px", 12, 9}, {u"left:10%", 5 + 40, 6}};
  for (const auto& k : cases) {
    TLayoutDocument d(String(u"<div id=c><div id=r style='position:relative;") + k.Style + u"'>x</div></div>");
    TElement* c = d.ById(u"c");
    c->InnerWidth = 400;
    c->InnerHeight = 100;
    THtLineBlock* b = d.Run(u"r");
    b->Left = 5;
    b->Top = 6;
    TElement* r = d.ById(u"r");
    r->PositionFromLine(c->SelfFlow.get());
    EXPECT_FLOAT_EQ(r->OuterRect.Left, k.Left) << ElementU8(k.Style);
    EXPECT_FLOAT_EQ(r->OuterRect.Top, k.Top) << ElementU8(k.Style);
  }
}

TEST(PositionFromLine, FixedAtTheBottomOfAPagedViewport) {
  TLayoutDocument d(u"<div id=f style='position:fixed;bottom:0;height:40px;width:50px'>x</div>",
                    [](THtDocument& D) { D.Paged = true; });
  // Index 0 is the top page margin and index 3 the left one. The box's bottom edge is expected at
  // the viewport's 700 plus the top margin of 30, and the vertical document offset of 50 must not
  // appear in it.
  d.Doc->PageMargins[0] = 30;
  d.Doc->PageMargins[3] = 20;
  d.Doc->FViewport = TRectF{0, 0, 500, 700};
  d.Doc->FDocOffsetX = 10;
  d.Doc->FDocOffsetY = 50;
  TElement* f = d.ById(u"f");
  f->SetFlag(efVisible, true);
  f->PositionFromLine(nullptr);
  EXPECT_FLOAT_EQ(f->OuterRect.Top, 700 + 30 - 40);
  EXPECT_FLOAT_EQ(f->OuterRect.Bottom, 700 + 30);
  // A fixed box is a layer a repaint must cover.
  ASSERT_EQ(d.Doc->LayerRects.size(), 1u);
  EXPECT_TRUE(d.Doc->LayerRects[0].Fixed);
  EXPECT_TRUE(SameRect(d.Doc->LayerRects[0].Rect, f->OuterRect));
}

TEST(PositionFromLine, FloatClearingBothSidesGoesBelowBoth) {
  TLayoutDocument d(u"<div id=c><div id=f style='float:left;clear:both;width:20px;height:10px'>x</div></div>");
  TElement* c = d.ById(u"c");
  c->InnerWidth = 300;
  // A right float down to 50 and a left float down to 80.
  c->FloatMap()->Right.Add(0, 50, 30, nullptr);
  c->FloatMap()->Left.Add(0, 80, 40, nullptr);
  TElement* f = d.ById(u"f");
  ASSERT_EQ(f->Container, c);
  f->PositionFromLine(nullptr);
  // Clearing both sides means going below the lower of the two floats, max(50, 80) = 80. At that
  // height the left side is free, so the box starts at 0.
  EXPECT_FLOAT_EQ(f->OuterRect.Top, 80);
  EXPECT_FLOAT_EQ(f->OuterRect.Left, 0);
  // The line block moves along with the rectangle, so the two agree on the float's position.
  EXPECT_FLOAT_EQ(d.Run(u"f")->Top, 80);
  // It is now a float of the container's map.
  EXPECT_FLOAT_EQ(c->FloatMap()->Left.Bottom(), 90);
}

// Both children are 500 px tall. The one inside overflow:hidden can never be scrolled to by the
// document and adds nothing to its extent; the one in a plain container adds its full size.
TEST(PositionFromLine, ClippingContainersStopTheDocumentExtent) {
  TLayoutDocument d(
      u"<div id=h style='overflow:hidden;height:50px'><div id=in style='height:500px'>x</div></div>"
      u"<div id=v><div id=out style='height:500px'>y</div></div>");
  for (const char16_t* id : {u"in", u"out"}) d.ById(id)->OuterRect = TRectF{0, 0, 100, 500};
  // Starts from nothing, so that the sizes below come only from the ExtendDocumentExtent calls.
  d.Doc->ContentWidth = d.Doc->ContentHeight = 0;
  d.ById(u"in")->ExtendDocumentExtent();
  EXPECT_FLOAT_EQ(d.Doc->ContentHeight, 0);
  EXPECT_FLOAT_EQ(d.Doc->ContentWidth, 0);
  d.ById(u"out")->ExtendDocumentExtent();
  // A lower bound only, as the position of #out on the page may add to its own 500 by 100 px.
  EXPECT_GE(d.Doc->ContentHeight, 500);
  EXPECT_GE(d.Doc->ContentWidth, 100);
}

}  // namespace
}  // namespace tests
}  // namespace vyk
