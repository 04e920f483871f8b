// Flex items, plain paged flows, adjoining margins, trailing blanks that hang and the
// page-geometry formulas the line builder shares.
#include <gtest/gtest.h>

#include <cfloat>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htmldraw/element/LayoutPredicates.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {
namespace {

TEST(LayoutPredicates, FlexItems) {
  TTestDocument d(
      u"<div id=f style='display:flex'><span id=a>x</span> \u00A0 <p id=abs style='position:absolute'>y</p>"
      u"<i id=n style='display:none'>z</i>w</div><div id=b><span id=s>q</span></div>");
  TElement* f = d.ById(u"f");
  EXPECT_TRUE(d.ById(u"a")->IsFlexItem());
  EXPECT_FALSE(d.ById(u"abs")->IsFlexItem());
  EXPECT_FALSE(d.ById(u"n")->IsFlexItem());
  EXPECT_FALSE(d.ById(u"s")->IsFlexItem());
  int32_t blank = 0, text = 0;
  for (int32_t i = 0; i < f->Count(); ++i)
    if (TTextElement* t = HtAsTextElement(f->ChildNodes(i)))
      (t->IsFlexItem() ? text : blank)++;
  EXPECT_EQ(blank, 1);  // spaces and a no-break space
  EXPECT_EQ(text, 1);   // "w"
}

// A flex root is its own container but no item of itself; its body is its item (the
// root once took the width of its content as an item and left the body at the left).
TEST(LayoutPredicates, AFlexRootIsNoItemOfItself) {
  TTestDocument d(u"<!doctype html><html id=r style='display:flex;justify-content:center'><body id=b>x</body></html>");
  EXPECT_FALSE(d.ById(u"r")->IsFlexItem());
  EXPECT_TRUE(d.ById(u"b")->IsFlexItem());
}

TEST(LayoutPredicates, FlexAlignment) {
  TTestDocument d(
      u"<div id=row style='display:flex;align-items:center'></div>"
      u"<div id=col style='display:flex;flex-direction:column;align-items:center'></div>"
      u"<div id=base style='display:flex;align-items:baseline'></div>"
      u"<div id=rtl style='display:flex;direction:rtl'></div>"
      u"<div id=jc style='position:absolute;flex-direction:column;justify-content:center'></div>"
      u"<div id=jr style='position:absolute;justify-content:center'></div>");
  EXPECT_FALSE(d.ById(u"row")->FlexAlignShiftsItems());
  EXPECT_TRUE(d.ById(u"col")->FlexAlignShiftsItems());
  EXPECT_TRUE(d.ById(u"base")->FlexAlignShiftsItems());
  EXPECT_TRUE(d.ById(u"rtl")->FlexAlignShiftsItems());
  EXPECT_TRUE(AlignShiftsItem(d.ById(u"col"), aiFlexEnd));
  EXPECT_FALSE(AlignShiftsItem(d.ById(u"row"), aiFlexEnd));
  EXPECT_FALSE(AlignShiftsItem(d.ById(u"col"), aiStretch));
  EXPECT_TRUE(d.ById(u"jc")->JustifiedColumnFlex());
  EXPECT_FALSE(d.ById(u"jr")->JustifiedColumnFlex());
}

TEST(LayoutPredicates, PlainFlowContent) {
  struct TCase {
    const char16_t* Html;
    bool Plain;
    bool HasContent;
  };
  const TCase cases[] = {
      {u"<div id=t><p>text</p><span>more</span></div>", true, true},
      {u"<div id=t><p> </p></div>", true, false},
      {u"<div id=t><p style='float:left'>x</p></div>", false, true},
      {u"<div id=t><p style='page-break-before:always'>x</p></div>", false, true},
      // Columns are plain too: the fit lays them out unpaged and keeps them only when they
      // end on the page (refused, a flex card holding a list in columns was stacked).
      {u"<div id=t><p style='column-count:2'>x</p></div>", true, true},
      {u"<div id=t><p style='writing-mode:vertical-rl'>x</p></div>", false, true},
      {u"<div id=t><span style='display:none'><b style='display:table'>x</b></span></div>", true, false},
      // Flex content stays plain whatever its alignment: it is laid out in flex lines.
      {u"<div id=t style='display:flex'>text</div>", true, true},
      {u"<div id=t style='display:flex'><p style='align-self:baseline'>x</p></div>", true, true},
      {u"<div id=t style='display:flex;flex-direction:column;align-items:center'><p>x</p></div>", true, true},
      {u"<div id=t style='display:flex'><p>x</p></div>", true, true},
  };
  for (const TCase& c : cases) {
    TTestDocument d(c.Html);
    int32_t maxLevel = 0, budget = 100;
    bool has = false;
    EXPECT_EQ(d.ById(u"t")->IsPlainFlowContent(nullptr, 0, maxLevel, budget, has), c.Plain) << ElementU8(c.Html);
    if (c.Plain) {
      EXPECT_EQ(has, c.HasContent) << ElementU8(c.Html);
    }
  }
}

TEST(LayoutPredicates, TablePartsAreNotPlain) {
  // Table displays stay only on the table classes; set them after the style pass.
  for (TDisplayStyle table : {dsTable, dsTableRow, dsTableRowGroup, dsTableCell, dsInlineTable}) {
    TTestDocument d(u"<div id=t><b id=b>x</b></div>");
    d.ById(u"b")->BaseStyle()->FDisplay = table;
    int32_t maxLevel = 0, budget = 100;
    bool has = false;
    EXPECT_FALSE(d.ById(u"t")->IsPlainFlowContent(nullptr, 0, maxLevel, budget, has)) << DisplayName(table);
  }
}

TEST(LayoutPredicates, PlainFlowBudgetAndLevels) {
  TTestDocument d(u"<div id=t><div style='display:flex'><p>x</p></div></div>");
  int32_t maxLevel = 0, budget = 0;
  bool has = false;
  EXPECT_FALSE(d.ById(u"t")->IsPlainFlowContent(nullptr, 0, maxLevel, budget, has));
  budget = 100;
  EXPECT_TRUE(d.ById(u"t")->IsPlainFlowContent(nullptr, 0, maxLevel, budget, has));
  EXPECT_EQ(maxLevel, 2);  // the flex container sits at level 1
  budget = 3;               // t, the flex box, p: the text finds the budget spent
  EXPECT_FALSE(d.ById(u"t")->IsPlainFlowContent(nullptr, 0, maxLevel, budget, has));
}

// The lowest bottom below a box: its border box, its flow's content and the in-flow
// boxes inside, a box that clips ending the walk; a spent budget answers the largest float.
TEST(LayoutPredicates, DescendantsBottom) {
  TTextRunsDocument d(
      u"<body style='margin:0'><div id=t style='height:10px'>"
      u"<div id=tall style='height:50px'></div>"
      u"<div id=abs style='position:absolute;top:0;height:500px'></div>"
      u"<div id=float style='float:left;height:400px;width:5px'></div>"
      u"<div id=none style='display:none;height:300px'></div></div>"
      u"<div id=clip style='overflow:hidden;height:20px'><div style='height:200px'></div></div></body>");
  d.Doc.Doc->CalcSize(800, 600);
  TElement* t = d.Doc.ById(u"t");
  int32_t budget = 100;
  // The tall child overflows t's 10 px; the absolute, floated and hidden boxes count for nothing.
  EXPECT_FLOAT_EQ(DescendantsBottom(t, budget), 50);
  EXPECT_LT(budget, 100);
  TElement* clip = d.Doc.ById(u"clip");
  budget = 100;
  EXPECT_FLOAT_EQ(DescendantsBottom(clip, budget), clip->SurfaceTop() + clip->BorderRect().Bottom);
  budget = 1;
  EXPECT_EQ(DescendantsBottom(t, budget), FLT_MAX);
  budget = 0;
  EXPECT_EQ(DescendantsBottom(clip, budget), FLT_MAX);
}

TEST(LayoutPredicates, PrintedRunsEndThePlainFlow) {
  TTestDocument d(u"<div id=t>x</div>");
  TElement* t = d.ById(u"t");
  t->EnsureSelfFlow();
  t->LineBlocks.Clear();
  THtLineBlock* a = t->LineBlocks.CreateBlock(t);
  THtLineBlock* b = t->LineBlocks.CreateBlock(t);
  a->SetNextBlock(b);
  t->SelfFlow->FirstBlock = a;
  t->SelfFlow->FirstNonPrintedBlock = b;
  int32_t maxLevel = 0, budget = 100;
  bool has = false;
  EXPECT_FALSE(t->IsPlainFlowContent(nullptr, 0, maxLevel, budget, has));
  a->Flags.Include(trfHidden);
  EXPECT_EQ(FirstShownBlock(t->SelfFlow.get()), b);
  EXPECT_TRUE(t->IsPlainFlowContent(nullptr, 0, maxLevel, budget, has));
}

TEST(LayoutPredicates, AdjoiningMarginsCollapse) {
  struct TCase {
    float PrevBottom, OwnTop, PrevHeight;
    int32_t Collapsed;
  };
  const TCase cases[] = {{20, 30, 10, 20}, {-10, -25, 10, 10}, {30, 20, 10, 20},
                         {-5, 8, 10, -5},  {10, 40, 0, 10}};  // an empty Prev: min(own, its two)
  for (const TCase& c : cases) {
    TElement prev, own;
    prev.MarginBottom = c.PrevBottom;
    prev.InnerHeight = c.PrevHeight;
    own.MarginTop = c.OwnTop;
    EXPECT_EQ(CollapsedSiblingMargin(&prev, &own), c.Collapsed) << c.PrevBottom << "/" << c.OwnTop;
  }
}

// Laid-out documents whose blocks leave their margins undeclared (they take the initial
// 0, which is no auto margin): paragraph margins of 16 px pass through them and collapse
// with the next block's, as in any browser. A border keeps the margin inside.
TEST(LayoutPredicates, UndeclaredMarginsCollapseThroughTheirBlocks) {
  struct TCase {
    const char16_t* Html;
    float Gap;  // from the bottom of #a to the top of #b
  };
  const TCase cases[] = {
      {u"<div><p id=a>x</p></div><p id=b>y</p>", 16},
      {u"<dl><dt>a</dt><dd><p id=a>x</p></dd></dl><dl><dt id=b>b</dt></dl>", 16},
      {u"<div><dl><dt>a</dt><dd><p id=a>x</p></dd></dl></div><div><dl><dt id=b>b</dt></dl></div>", 16},
      {u"<div><div><p id=a>x</p></div></div><div><div><p id=b>y</p></div></div>", 16},
      {u"<div style='border-bottom:1px solid'><p id=a>x</p></div><p id=b>y</p>", 33},
      {u"<div style='padding-top:1px'><p id=a>x</p></div><div style='padding-top:1px'><p id=b>y</p></div>", 33},
  };
  for (const TCase& c : cases) {
    TTestDocument d(String(u"<body style='margin:0; font-size:16px; line-height:20px'>") + c.Html + u"</body>");
    d.Doc->CalcSize(800, 600);
    TElement* a = d.ById(u"a");
    TElement* b = d.ById(u"b");
    ASSERT_TRUE(a && b);
    const float aBottom = a->RealTop() + a->BorderRect().Bottom, bTop = b->RealTop() + b->BorderRect().Top;
    EXPECT_FLOAT_EQ(bTop - aBottom, c.Gap) << ElementU8(c.Html);
  }
  // The root's margins do not collapse: the body's top margin stays inside it.
  TTestDocument root(u"<body style='margin:10px'><p style='margin:0'>x</p></body>");
  root.Doc->CalcSize(800, 600);
  TElement* html = root.ByTag(u"html");
  ASSERT_TRUE(html);
  EXPECT_FLOAT_EQ(html->RealTop() + html->BorderRect().Top, 0);
}

// Runs of a pre-wrap paragraph chained in order, one per letter of Kinds: s blank, t tab,
// b line break, w word, i inline start mark, e inline end mark.
struct TRunChain {
  explicit TRunChain(const char* Kinds, const char16_t* WhiteSpace = u"pre-wrap")
      : Doc(String(u"<p id=p style='white-space:") + WhiteSpace + u"'>x</p>") {
    TElement* p = Doc.ById(u"p");
    p->LineBlocks.Clear();
    THtLineBlock* prev = nullptr;
    for (const char* k = Kinds; *k; ++k) {
      THtLineBlock* r = p->LineBlocks.CreateBlock(p);
      r->LogicalWidth = 4;
      switch (*k) {
        case 's': r->Flags = {trfText, trfBlank}; break;
        case 't': r->Flags = {trfText, trfBlank, trfTab}; break;
        case 'b': r->Flags = {trfLineBreak}; break;
        case 'w': r->Flags = {trfText}; break;
        case 'i':
          r->Flags = {trfInlineStart};
          r->LogicalWidth = 0;
          break;
        case 'e':
          r->Flags = {trfInlineEnd};
          r->LogicalWidth = 0;
          break;
      }
      if (prev) {
        prev->SetNextBlock(r);
      }
      prev = r;
    }
  }
  THtLineBlock* Run(int32_t I) const { return Doc.ById(u"p")->LineBlocks.GetBlock(I); }
  TTestDocument Doc;
};

TEST(LayoutPredicates, TrailingSpaceHangs) {
  struct TCase {
    const char* Kinds;
    int32_t Index;
    bool Trailing;
  };
  const TCase cases[] = {
      {"wsb", 1, true},    // space, then the break: hangs
      {"wstb", 1, false},  // a tab after the space keeps it
      {"wsw", 1, true},    // the walk ends at the first other run: the builder asks at line ends
      {"wsstw", 1, false},
      {"ws", 1, true},       // end of the chain
      {"wseis", 1, true},    // marks and blanks pass
      {"wsei", 2, true},     // an end mark stands for the blank before it
      {"wiew", 1, false},    // a start mark before a word
      {"wt", 1, false},      // a tab itself never hangs
      {"wb", 1, false},
  };
  for (const TCase& c : cases) {
    TRunChain chain(c.Kinds);
    EXPECT_EQ(IsTrailingWhiteSpace(chain.Run(c.Index), nullptr), c.Trailing) << c.Kinds << " @" << c.Index;
  }
  TRunChain normal("wsb", u"normal");
  EXPECT_FALSE(TrailingSpaceOnlyRun(normal.Run(1), nullptr));
  TRunChain limited("wstw");
  EXPECT_FALSE(TrailingSpaceOnlyRun(limited.Run(1), nullptr));
  EXPECT_TRUE(TrailingSpaceOnlyRun(limited.Run(1), limited.Run(2)));  // the line ends before the tab
}

TEST(LayoutPredicates, TrailingWalkIsBounded) {
  std::string kinds = "ws" + std::string(600, 's') + "tb";
  TRunChain chain(kinds.c_str());
  EXPECT_TRUE(TrailingSpaceOnlyRun(chain.Run(1), nullptr));  // gives up after 512 runs
}

TEST(LayoutPredicates, TrimTrailingSpaceWidth) {
  TRunChain chain("wssb");
  EXPECT_FLOAT_EQ(TrimTrailingSpaceWidth(chain.Run(2), chain.Run(0), nullptr, 20, false), 12);
  EXPECT_FLOAT_EQ(TrimTrailingSpaceWidth(chain.Run(2), chain.Run(0), nullptr, 20, true), 16);
  EXPECT_FLOAT_EQ(TrimTrailingSpaceWidth(chain.Run(2), chain.Run(2), nullptr, 20, false), 16);  // Stop
  EXPECT_FLOAT_EQ(TrimTrailingSpaceWidth(chain.Run(0), chain.Run(0), nullptr, 20, false), 24);  // a word
}

TEST(LayoutPredicates, PageGeometry) {
  EXPECT_FLOAT_EQ(ShrinkByAtMostHalf(100, 80), 50);
  EXPECT_FLOAT_EQ(ShrinkByAtMostHalf(100, 20), 80);
  EXPECT_FLOAT_EQ(ShrinkByAtMostHalf(100, -5), 100);
  EXPECT_FLOAT_EQ(AvailAfterGutter(800, 50, 50), 640);
  EXPECT_FLOAT_EQ(AvailAfterGutter(400, 50, 50), 300);
  EXPECT_FLOAT_EQ(CapBeyond(500, 400, 301), 300);
  EXPECT_FLOAT_EQ(CapBeyond(500, 400, 300), 500);
  EXPECT_FLOAT_EQ(ShiftOutOfFlow(100, 10, epAbsolute), 90);
  EXPECT_FLOAT_EQ(ShiftOutOfFlow(100, 10, epStatic), 100);
  EXPECT_FLOAT_EQ(ShiftIndent(100, 10, epStatic, fLeft), 90);
  EXPECT_FLOAT_EQ(ShiftIndent(100, 10, epStatic, fNone), 100);
  EXPECT_FLOAT_EQ(ShiftIndent(100, 10, epRunning, fNone), 90);
  EXPECT_FLOAT_EQ(ShiftIndent(100, 0, epStatic, fRight), 100);
}

TEST(LayoutPredicates, AncestorsAndDeltas) {
  TTestDocument d(
      u"<div id=a><p id=b><i id=c>x</i></p><p id=d>y</p></div>"
      u"<div id=pos style='position:absolute'><span id=e>z</span></div>");
  EXPECT_EQ(d.ById(u"c")->CommonParentWith(d.ById(u"d")), d.ById(u"a"));
  EXPECT_EQ(d.ById(u"c")->CommonParentWith(d.ById(u"b")), d.ById(u"a"));
  EXPECT_EQ(d.ById(u"c")->CommonParentWith(nullptr), nullptr);
  float dx = 1, dy = 1;
  EXPECT_FALSE(d.ById(u"pos")->StackedDeltas(dx, dy));
  EXPECT_EQ(dx, 0);
  EXPECT_TRUE(d.ById(u"e")->StackedDeltas(dx, dy));
}

// E's run, placed on Line of its container's flow, whose line table gets Lines lines.
THtLineBlock* PlaceOnLine(TElement* E, int32_t Line, int32_t Lines, bool Block = true) {
  TElement* c = TElement::From(E->Container);
  c->EnsureSelfFlow();
  TFlow* f = c->SelfFlow.get();
  if (f->LineCount() < Lines) f->Lines.resize(size_t(Lines));
  E->LineBlocks.Clear();
  THtLineBlock* r = E->LineBlocks.CreateBlock(E);
  r->Line = Line;
  f->Lines[size_t(Line)].FirstBox = r;
  f->Lines[size_t(Line)].IsBlock = Block;
  return r;
}

TEST(LayoutPredicates, TopMarginsCollapseThroughTheFlow) {
  TTestDocument d(
      u"<body style='padding-top:1px'><div id=c style='margin-top:5px'>"
      u"<p id=a style='margin:20px 0'>a</p><p id=b style='margin-top:30px'>b</p></div>"
      u"<div id=e style='margin:0'><p id=l style='margin-bottom:15px'>l</p></div><p id=f style='margin-top:30px'>f"
      u"</p></body>");
  TElement* c = d.ById(u"c");
  TElement* a = d.ById(u"a");
  TElement* b = d.ById(u"b");
  ASSERT_EQ(c->Container, c->GetParent());
  c->GetParent()->EnsureSelfFlow();
  PlaceOnLine(a, 0, 2);
  PlaceOnLine(b, 1, 2);
  TFlow* flow = c->SelfFlow.get();
  // Vertical margins as the layout pass sets them.
  c->MarginTop = 5;
  a->MarginTop = a->MarginBottom = 20;
  b->MarginTop = 30;
  // The first block: its margin moves onto the container, which grows to 20.
  flow->Line = 0;
  EXPECT_EQ(a->CollapsedTopMargin(flow, 20), 20);
  EXPECT_FLOAT_EQ(c->MarginTop, 20);
  EXPECT_EQ(a->CollapsedTopMargin(flow, 20), 20);  // nothing more is missing
  EXPECT_FLOAT_EQ(c->MarginTop, 20);
  // A block below a block line collapses with its bottom margin.
  flow->Line = 1;
  a->InnerHeight = 10;
  EXPECT_EQ(b->CollapsedTopMargin(flow, 30), 20);
  // Below a line of text nothing collapses.
  flow->Lines[0].IsBlock = false;
  EXPECT_EQ(b->CollapsedTopMargin(flow, 30), 0);
  // The body's padding keeps the container's own margin from collapsing upward.
  EXPECT_EQ(c->CollapsedTopMargin(d.ById(u"c")->GetParent()->SelfFlow.get(), 20), 0);
  // A block of content height with no bottom margin of its own gives its last block's.
  TElement* e = d.ById(u"e");
  TElement* f = d.ById(u"f");
  PlaceOnLine(d.ById(u"l"), 0, 1);
  PlaceOnLine(e, 0, 2);
  PlaceOnLine(f, 1, 2);
  e->InnerHeight = 10;
  d.ById(u"l")->MarginBottom = 15;
  f->MarginTop = 30;
  e->GetParent()->SelfFlow->Line = 1;
  EXPECT_EQ(f->CollapsedTopMargin(e->GetParent()->SelfFlow.get(), 30), 15);
}

TEST(LayoutPredicates, BottomMarginPassesToTheContainer) {
  TTestDocument d(
      u"<div id=c style='margin-bottom:4px'><p id=a style='margin-bottom:10px'>a</p>"
      u"<p id=b style='margin-bottom:12px'>b</p></div>"
      u"<div id=k style='border-bottom:1px solid'><p id=z style='margin-bottom:9px'>z</p></div>");
  TElement* c = d.ById(u"c");
  PlaceOnLine(d.ById(u"a"), 0, 2);
  PlaceOnLine(d.ById(u"b"), 1, 2);
  c->OuterRect = TRectF{0, 0, 100, 50};
  c->MarginBottom = 4;
  d.ById(u"a")->MarginBottom = 10;
  d.ById(u"b")->MarginBottom = 12;
  EXPECT_EQ(d.ById(u"a")->PropagateBottomMargin(c->SelfFlow.get()), 0);  // not the last block
  // The whole 12 px leave the content; the container's margin becomes the larger one.
  EXPECT_EQ(d.ById(u"b")->PropagateBottomMargin(c->SelfFlow.get()), 12);
  EXPECT_FLOAT_EQ(c->MarginBottom, 12);
  EXPECT_FLOAT_EQ(c->OuterRect.Bottom, 58);
  // A later pass takes the margin out of its lines again; the container grows once.
  EXPECT_EQ(d.ById(u"b")->PropagateBottomMargin(c->SelfFlow.get()), 12);
  EXPECT_FLOAT_EQ(c->OuterRect.Bottom, 58);
  // A bottom border keeps the margin inside.
  TElement* k = d.ById(u"k");
  PlaceOnLine(d.ById(u"z"), 0, 1);
  d.ById(u"z")->MarginBottom = 9;
  EXPECT_EQ(d.ById(u"z")->PropagateBottomMargin(k->SelfFlow.get()), 0);
}

}  // namespace
}  // namespace vyk::tests
