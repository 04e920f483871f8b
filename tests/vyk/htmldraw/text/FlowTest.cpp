// The flow's line table, its reset for a new box build and the dark-mode colours.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmldraw/text/Flow.h"

namespace vyk::tests {
namespace {

// The tests drive a flow on its own or as the flow of a parsed element, and read its public fields
// after each call. Advancing a line derives the next position from the height and margin of the
// current entry, while a reset takes the indent and marker width from the element's style and
// drops the chain and the clamp state. The rest checks that clamped blocks are shown again, which
// child is found at a point, and how dark mode maps colours. An element's flow must be created
// before it is used.
TEST(Flow, NewFlowHasOneLineAndChecksIndexes) {
  TFlow flow(nullptr);
  EXPECT_EQ(flow.LineCount(), 1);
  EXPECT_TRUE(flow.IsLineStart());
  EXPECT_EQ(flow.GetLine(0), flow.CurrentLine());
  for (int32_t bad : {1, -1}) {
    try {
      flow.GetLine(bad);
      ADD_FAILURE() << bad;
    } catch (const platform::Exception& e) {
      EXPECT_STREQ(e.what(), "flow line index out of range");
    }
  }
}

TEST(Flow, NextLineGrowsTheTableOrRewritesTheEntry) {
  TTestDocument doc(u"<div id=a style='line-height:30px'>x</div><div id=b>y</div>");
  TElement* a = doc.ById(u"a");
  a->EnsureSelfFlow();
  TFlow& flow = *a->SelfFlow;
  // The height of 18 and the margin of 2 put the next line at 20. The other values are set so that
  // the test can tell what is carried over, as the alignment is, from what starts anew, as CurX
  // does.
  flow.CurrentLine()->Height = 18;
  flow.CurrentLine()->BottomMargin = 2;
  flow.CurrentLine()->Align = thCenter;
  flow.CurX = 50;
  flow.NextLine();
  EXPECT_EQ(flow.LineCount(), 2);
  EXPECT_EQ(flow.Line, 1);
  EXPECT_EQ(flow.CurrentLine()->Y, 20);
  EXPECT_EQ(flow.CurrentLine()->Align, thCenter);
  // The new line starts with the declared line height as its minimum, not with the 18 of the line
  // before.
  EXPECT_EQ(flow.CurrentLine()->Height, 30);
  EXPECT_EQ(flow.ContentBottom, 20);
  EXPECT_EQ(flow.CurX, 0);
  // Back to the first line: the second entry is reused, its other fields kept.
  flow.GetLine(1)->Width = 77;
  flow.Line = 0;
  // The first entry still has its 18 and 2, so the second line now lands at 100 + 20 = 120.
  flow.CurY = 100;
  flow.NextLine();
  EXPECT_EQ(flow.LineCount(), 2);
  EXPECT_EQ(flow.CurrentLine()->Y, 120);
  // The table did not grow. The existing entry got a new position but kept the planted width.
  EXPECT_EQ(flow.CurrentLine()->Width, 77);
  EXPECT_EQ(flow.ContentBottom, 120);

  // Without a declared line height a new line has no strut.
  TElement* b = doc.ById(u"b");
  b->EnsureSelfFlow();
  b->SelfFlow->NextLine();
  EXPECT_EQ(b->SelfFlow->CurrentLine()->Height, 0);
}

// Whole pixels of the strut and the indent round halves to even.
TEST(Flow, StrutAndIndentRoundHalvesToEven) {
  // The pairs 20.5 to 20 and 21.5 to 22 tell this rounding from one that always takes halves up or
  // down.
  const struct {
    const char16_t* Value;
    int32_t Whole;
  } cases[] = {{u"20.5px", 20}, {u"21.5px", 22}, {u"20.4px", 20}, {u"20.6px", 21}, {u"2.5px", 2}, {u"3.5px", 4}};
  for (const auto& c : cases) {
    TTestDocument doc(u"<div id=a style='line-height:" + String(c.Value) + u";text-indent:" + String(c.Value) +
                      u"'>x</div>");
    TElement* a = doc.ById(u"a");
    a->EnsureSelfFlow();
    a->SelfFlow->NextLine();
    EXPECT_EQ(a->SelfFlow->CurrentLine()->Height, float(c.Whole)) << ElementU8(c.Value);
    // The strut is taken when a line is added, the indent when the flow is reset, so each is
    // checked after its own call.
    a->SelfFlow->Reset();
    EXPECT_EQ(a->SelfFlow->TextIndent, c.Whole) << ElementU8(c.Value);
    EXPECT_EQ(a->SelfFlow->ContentWidth, c.Whole) << ElementU8(c.Value);
  }
}

TEST(Flow, ResetTakesTheIndentAndAnInsideMarker) {
  TTestDocument doc(
      u"<div id=p style='text-indent:12px'>x</div>"
      u"<ul><li id=in style='list-style-position:inside'>a</li>"
      u"<li id=none style='list-style-position:inside;list-style-type:none'>b</li>"
      u"<li id=out>c</li></ul>");
  struct TCase {
    const char16_t* Id;
    // The inside marker adds 20 px to the first line. With no marker, or one outside the box,
    // nothing is added.
    int32_t Indent;
  } cases[] = {{u"p", 12}, {u"in", 20}, {u"none", 0}, {u"out", 0}};
  for (const TCase& c : cases) {
    TElement* e = doc.ById(c.Id);
    e->EnsureSelfFlow();
    TFlow& flow = *e->SelfFlow;
    // Leftovers of an earlier build are planted in the chain, the clamp lists and the cached flex
    // minimum, since a freshly made flow would pass the checks below without any clearing.
    THtLineBlock* b = e->LineBlocks.CreateBlock(e);
    flow.FirstBlock = flow.LastBlock = b;
    flow.EditClamp().ClampHidden.push_back(b);
    flow.EditClamp().ClampCut = b;
    flow.FlexPureMin = 5;
    flow.Reset();
    EXPECT_EQ(flow.TextIndent, c.Indent) << ElementU8(c.Id);
    EXPECT_EQ(flow.MinWidth, float(c.Indent));
    EXPECT_EQ(flow.MaxContentWidth, float(c.Indent));
    EXPECT_EQ(flow.MaxLine, float(c.Indent));
    EXPECT_EQ(flow.ContentWidth, c.Indent);
    EXPECT_EQ(flow.FlexPureMin, -1);
    EXPECT_TRUE(flow.IsLineStart());
    EXPECT_EQ(flow.LastBlock, nullptr);
    EXPECT_TRUE(flow.Clamp().ClampHidden.empty());
    EXPECT_EQ(flow.Clamp().ClampCut, nullptr);
  }
}

TEST(Flow, ClampRestoreShowsHiddenBlocks) {
  // The list owns the block, and the flow merely points at it, so the list has to outlive the
  // flow's use of it.
  THtLineBlocks list;
  THtLineBlock* b = list.CreateBlock(nullptr);
  b->Flags.Include(trfHidden);
  TFlow flow(nullptr);
  flow.EditClamp().ClampHidden.push_back(b);
  flow.EditClamp().ClampCut = b;
  // Restoring has to clear the hidden flag on the block itself as well as empty the clamp's own
  // record of it.
  flow.ClampRestore();
  EXPECT_FALSE(b->Flags.Contains(trfHidden));
  EXPECT_TRUE(flow.Clamp().ClampHidden.empty());
  EXPECT_EQ(flow.Clamp().ClampCut, nullptr);
}

TEST(Flow, LineElementIsTheNearestChildWithinReach) {
  TTestDocument doc(u"<div id=d><span id=s>x</span></div><div id=e></div>");
  TElement* d = doc.ById(u"d");
  d->EnsureSelfFlow();
  const TRectF r = doc.ById(u"s")->Rects(0);
  EXPECT_EQ(d->SelfFlow->GetLineElement(0, r.Left), doc.ById(u"s"));
  // The span is still the nearest child, but a point 20000 px past it is beyond reach and finds
  // nothing.
  EXPECT_EQ(d->SelfFlow->GetLineElement(0, r.Right + 20000), nullptr);
  // An element without children gives null as well.
  TElement* e = doc.ById(u"e");
  e->EnsureSelfFlow();
  EXPECT_EQ(e->SelfFlow->GetLineElement(0, 0), nullptr);
}

TEST(Flow, DarkModeInvertsLightness) {
  TTestDocument doc(u"<p id=p>x</p>");
  TElement* p = doc.ById(u"p");
  // The top byte is alpha and stays as it is: 0x80 in, 0x80 out. The dark fill limit is 5 % of
  // 255, 12.75, rounded to 13 or 0x0D in each channel.
  struct TCase {
    uint32_t Color, Pen, Brush;
  } cases[] = {
      {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu},
      // White: the pen turns black, the fill stops at 5 % lightness.
      {0x80FFFFFFu, 0x80000000u, 0x800D0D0Du},
  };
  for (const TCase& c : cases) {
    // Switched off first in each round, as the round before left it on. In light mode both
    // functions return the colour unchanged.
    doc.Doc->DarkMode = false;
    EXPECT_EQ(p->PenColor(c.Color), c.Color);
    EXPECT_EQ(p->BrushColor(c.Color), c.Color);
    doc.Doc->DarkMode = true;
    EXPECT_EQ(p->PenColor(c.Color), c.Pen) << std::hex << c.Color;
    EXPECT_EQ(p->BrushColor(c.Color), c.Brush) << std::hex << c.Color;
  }
}

}  // namespace
}  // namespace vyk::tests
