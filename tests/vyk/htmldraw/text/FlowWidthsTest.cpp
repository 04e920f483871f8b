// Blocks added to a flow: white space that collapses away, and the min-content and
// max-content widths the flow sums; the box tests of table cells and shrink-to-fit boxes
// and the bounded scans behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/IntrinsicWidths.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {

// A box whose intrinsic widths are its "data-min" and "data-max" attributes, standing in
// for content laid out inside it.
class TSizedBox : public TElement {
  // Gives the class the ClassInfo that the fixture registers for its tag. It works together with
  // the implementation macro below the class.
  HT_NODE_CLASS(TSizedBox)

 public:
  float MinContentWidth() override { return Number(u"data-min"); }
  float MaxContentWidth() override { return Number(u"data-max"); }

 private:
  // A missing attribute counts as 0, so a test names just the widths it needs. A value that is not
  // a number makes std::stof throw.
  float Number(std::u16string_view Name) { return HasAttribute(Name) ? std::stof(ElementU8(GetAttribute(Name))) : 0; }
};
HT_NODE_CLASS_IMPL(TSizedBox, TElement);

namespace {

// Offers no break on either side, so words stay together unless a block between them allows one.
const THtTextRunFlags kWord{trfText};
// What the splitter gives a space, as a text element turns it into a collapsible block.
const THtTextRunFlags kSpace{trfText, trfSpace, trfBlank, trfBreakBefore, trfBreakAfter, trfCollapsible};

struct TFlowFixture {
  // Registers the custom tags through the callback, so that a test can place boxes of chosen
  // widths, cells and tables in its markup. The markup must hold an element with the id owner. Its
  // flow is created and then reset, which gives each test an empty chain to add to.
  explicit TFlowFixture(const String& Html)
      : Doc(Html, [](THtDocument&) {
          RegisterElementClass(u"x-sized", &TSizedBox::ClassInfo);
          RegisterElementClass(u"x-cell", &TTableCell::ClassInfo);
          RegisterElementClass(u"x-table", &TTableElement::ClassInfo);
        }) {
    Owner = Doc.ById(u"owner");
    Owner->EnsureSelfFlow();
    Flow = Owner->SelfFlow.get();
    Flow->Reset();
  }

  // A block of E with the given width and flags, as the element's box pass makes it.
  THtLineBlock* Block(TElement* E, float Width, THtTextRunFlags Flags) {
    // The block belongs to the element's list. The width and flags set here replace whatever
    // creation gave it, so no font measuring enters the sums.
    THtLineBlock* b = E->LineBlocks.CreateBlock(E);
    b->LogicalWidth = Width;
    b->Flags = Flags;
    return b;
  }
  // E's own box block, its flags from the element.
  THtLineBlock* Box(TElement* E) { return E->LineBlocks.CreateBlock(E); }
  TTextElement* Text() { return TTestDocument::TextIn(Owner); }

  // Owner and Flow point into this document and are valid as long as it is.
  TTestDocument Doc;
  TElement* Owner;
  TFlow* Flow;
};

// The chain as the widths of its blocks, "|" between them.
std::string Chain(const TFlow* Flow) {
  std::string out;
  // Follows the forward links alone, so a block taken out of the chain does not appear even though
  // its element still holds it.
  for (const THtLineBlock* b = Flow->FirstBlock; b; b = b->NextBlock())
    out += (out.empty() ? "" : "|") + std::to_string(int(b->LogicalWidth));
  return out;
}

// At the start of a line a collapsible space has nothing to separate. AddBlock answers false,
// hides it and sets its width from 4 to 0, and the chain stays empty.
TEST(FlowAddBlock, LeadingCollapsibleSpaceIsHiddenAndNotLinked) {
  TFlowFixture f(u"<div id=owner>x</div>");
  THtLineBlock* space = f.Block(f.Text(), 4, kSpace);
  EXPECT_FALSE(f.Flow->AddBlock(space));
  EXPECT_TRUE(space->Flags.Contains(trfHidden));
  EXPECT_EQ(space->LogicalWidth, 0);
  EXPECT_EQ(f.Flow->FirstBlock, nullptr);
  EXPECT_EQ(f.Flow->LastBlock, nullptr);
}

TEST(FlowAddBlock, SpaceAfterBlockBoxStaysOnlyForItsBreak) {
  struct TCase {
    // The space's flags decide whether it is worth keeping: a break offered on either side keeps
    // it linked, and with neither it is hidden.
    THtTextRunFlags Flags;
    bool Linked;
  } cases[] = {
      {{trfText, trfSpace, trfBlank, trfCollapsible, trfBreakBefore}, true},
      {{trfText, trfSpace, trfBlank, trfCollapsible}, false},
      // The block before it offers no break after it, so the break after the space is the only one.
      {{trfText, trfSpace, trfBlank, trfCollapsible, trfBreakAfter}, true},
  };
  for (const TCase& c : cases) {
    TFlowFixture f(u"<div id=owner><p id=p>a</p> </div>");
    THtLineBlock* box = f.Box(f.Doc.ById(u"p"));
    ASSERT_TRUE(box->Flags.Contains(trfBlock));
    ASSERT_TRUE(f.Flow->AddBlock(box));
    THtLineBlock* space = f.Block(f.Text(), 4, c.Flags);
    EXPECT_EQ(f.Flow->AddBlock(space), c.Linked) << c.Flags.Bits();
    // Linked or not, the space takes no room after a block box.
    EXPECT_EQ(space->LogicalWidth, 0);
    EXPECT_EQ(space->Flags.Contains(trfHidden), !c.Linked);
    EXPECT_EQ(f.Flow->LastBlock, c.Linked ? space : box);
  }
}

// A space that was accepted earlier can be taken back when a block box follows, so a caller must
// not hold on to the last block across such a call.
TEST(FlowAddBlock, SpacesBeforeBlockBoxLeaveTheChainAndTheWidths) {
  TFlowFixture f(u"<div id=owner>a <x-sized id=box style='display:block' data-max=20></x-sized></div>");
  TTextElement* t = f.Text();
  THtLineBlock* word = f.Block(t, 30, kWord);
  THtLineBlock* space = f.Block(t, 4, kSpace);
  ASSERT_TRUE(f.Flow->AddBlock(word));
  ASSERT_TRUE(f.Flow->AddBlock(space));
  // The line is 30 + 4 = 34 while it is open. The box then removes the space, which closes the
  // line at 30.
  EXPECT_EQ(f.Flow->MaxLine, 34);
  THtLineBlock* box = f.Box(f.Doc.ById(u"box"));
  ASSERT_TRUE(f.Flow->AddBlock(box));
  EXPECT_TRUE(space->Flags.Contains(trfHidden));
  EXPECT_EQ(space->NextBlock(), nullptr);
  EXPECT_EQ(space->PreviousBlock(), nullptr);
  EXPECT_EQ(word->NextBlock(), box);
  EXPECT_EQ(f.Flow->LastBlock, box);
  // The line ended by the box was the word alone.
  EXPECT_EQ(f.Flow->MaxContentWidth, 30);
  EXPECT_EQ(f.Flow->MaxLine, 0);
}

TEST(FlowAddBlock, NowrapKeepsTheWholeLineAsMinContent) {
  // The space is the one place to break. Where wrapping is allowed the longer word of 30 is the
  // minimum, and where it is not the whole line of 30 + 4 + 20 = 54 is.
  struct TCase {
    const char16_t* WhiteSpace;
    float MinWidth;
  } cases[] = {{u"normal", 30}, {u"nowrap", 54}, {u"pre", 54}, {u"pre-wrap", 30}};
  for (const TCase& c : cases) {
    TFlowFixture f(String(u"<div id=owner style='white-space:") + c.WhiteSpace + u"'>a b</div>");
    TTextElement* t = f.Text();
    for (THtLineBlock* b : {f.Block(t, 30, kWord), f.Block(t, 4, kSpace), f.Block(t, 20, kWord)})
      ASSERT_TRUE(f.Flow->AddBlock(b));
    // The last line is still open after the final block, so the widths are complete only after
    // this call.
    f.Flow->UpdateMinMax();
    EXPECT_EQ(f.Flow->MinWidth, c.MinWidth) << ElementU8(c.WhiteSpace);
    EXPECT_EQ(f.Flow->MaxContentWidth, 54) << ElementU8(c.WhiteSpace);
  }
}

TEST(FlowAddBlock, TrailingSpacesAreTrimmedAndHangBeforeBreaks) {
  TFlowFixture f(u"<div id=owner>a <br>b </div>");
  TTextElement* t = f.Text();
  TTextElement* br = HtAsTextElement(f.Doc.ByTag(u"br"));
  ASSERT_NE(br, nullptr);
  // This space stands before a forced break. It keeps its width of 4 and its place in the chain,
  // but the widths leave it out.
  THtLineBlock* space = f.Block(t, 4, kSpace);
  for (THtLineBlock* b : {f.Block(t, 30, kWord), space, f.Block(br, 1, {trfText, trfLineBreak})})
    ASSERT_TRUE(f.Flow->AddBlock(b));
  // The space before the break hangs: not part of either width.
  EXPECT_EQ(f.Flow->MinWidth, 30);
  EXPECT_EQ(f.Flow->MaxContentWidth, 30);
  EXPECT_EQ(space->TrailingSpaceBeforeBreak(), 0);
  // The question is asked of the break and answered from the space in front of it. The space
  // itself has no trailing space to report.
  EXPECT_EQ(f.Flow->LastBlock->TrailingSpaceBeforeBreak(), 4);
  // This one ends the content, so the closing call hides it and sets its width to 0.
  THtLineBlock* last = f.Block(t, 4, kSpace);
  for (THtLineBlock* b : {f.Block(t, 10, kWord), last}) ASSERT_TRUE(f.Flow->AddBlock(b));
  f.Flow->UpdateMinMax();
  EXPECT_TRUE(last->Flags.Contains(trfHidden));
  EXPECT_EQ(last->LogicalWidth, 0);
  EXPECT_EQ(f.Flow->MinWidth, 30);
  EXPECT_EQ(f.Flow->MaxContentWidth, 30);
  // The two spaces end differently: the hanging one still shows 4, the trimmed one 0, and both
  // stay linked.
  EXPECT_EQ(Chain(f.Flow), "30|4|1|10|0");
}

TEST(FlowAddBlock, FloatCountsUntilAForcedBreak) {
  // The three ways the line with the float can end: with the content, at a block box or at a
  // forced break.
  enum class TEnd { Flow, Box, Break };
  struct TCase {
    TEnd End;
    float MaxContent;
  } cases[] = {{TEnd::Flow, 300}, {TEnd::Box, 300}, {TEnd::Break, 100}};
  // The float of 300 is not added to the word of 100. The larger one counts, until a forced break
  // closes the line and leaves 100.
  for (const TCase& c : cases) {
    TFlowFixture f(
        u"<div id=owner>a<x-sized id=fl style='float:left' data-max=300></x-sized>"
        u"<br><x-sized id=box style='display:block'></x-sized></div>");
    THtLineBlock* fl = f.Box(f.Doc.ById(u"fl"));
    // The float is recognised by this flag, which creation takes from the element's style.
    ASSERT_TRUE(fl->Flags.Contains(trfOutofFlow));
    for (THtLineBlock* b : {f.Block(f.Text(), 100, kWord), fl}) ASSERT_TRUE(f.Flow->AddBlock(b));
    EXPECT_EQ(f.Flow->FloatWidth, 300);
    if (c.End == TEnd::Box) {
      ASSERT_TRUE(f.Flow->AddBlock(f.Box(f.Doc.ById(u"box"))));
    } else if (c.End == TEnd::Break) {
      ASSERT_TRUE(f.Flow->AddBlock(f.Block(HtAsTextElement(f.Doc.ByTag(u"br")), 0, {trfText, trfLineBreak})));
    }
    f.Flow->UpdateMinMax();
    EXPECT_EQ(f.Flow->MaxContentWidth, c.MaxContent) << int(c.End);
  }
}

TEST(FlowAddBlock, FlexRowAddsChildrenAndColumnTakesTheWidest) {
  struct TCase {
    const char16_t* Direction;
    // A row lays the items side by side, 80 + 50 = 130, and a column stacks them, so the wider
    // one, 80, decides. Reversing changes neither.
    float MaxContent;
  } cases[] = {{u"row", 130}, {u"row-reverse", 130}, {u"column", 80}, {u"column-reverse", 80}};
  for (const TCase& c : cases) {
    TFlowFixture f(String(u"<div id=owner style='display:flex;flex-direction:") + c.Direction +
                   u"'><x-sized id=a style='display:block' data-min=10 data-max=80></x-sized>"
                   u"<x-sized id=b style='display:block' data-min=40 data-max=50></x-sized></div>");
    for (const char16_t* id : {u"a", u"b"}) ASSERT_TRUE(f.Flow->AddBlock(f.Box(f.Doc.ById(id))));
    f.Flow->UpdateMinMax();
    EXPECT_EQ(f.Flow->MaxContentWidth, c.MaxContent) << ElementU8(c.Direction);
    // The minimum is the larger of 10 and 40 in both directions. A row does not add up the
    // minimums.
    EXPECT_EQ(f.Flow->MinWidth, 40) << ElementU8(c.Direction);
  }
}

// A box that hides its overflow could shrink to nothing, but in a table with automatic layout its
// content still holds the column at 200. A fixed layout does not look at the content, so the
// minimum there is 0.
TEST(FlowAddBlock, ClippingBoxInTableCellGivesItsMinContentUnlessTheLayoutIsFixed) {
  struct TCase {
    const char16_t* Layout;
    float MinWidth;
  } cases[] = {{u"auto", 200}, {u"fixed", 0}};
  for (const TCase& c : cases) {
    TFlowFixture f(String(u"<x-table style='display:table;width:300px;table-layout:") + c.Layout +
                   u"'><div style='display:table-row'><x-cell id=owner style='display:table-cell'><x-sized id=box "
                   u"style='display:block;overflow:hidden;width:50%'"
                   u" data-min=200 data-max=400></x-sized></x-cell></div></x-table>");
    TElement* box = f.Doc.ById(u"box");
    // The widths are set by hand because no layout runs in these tests. The box starts at 0, so
    // the result cannot come from a width it already had.
    f.Doc.Doc->InnerWidth = 1000;
    box->InnerWidth = 0;
    EXPECT_TRUE(box->InTableCell());
    // A minimum of 0 marks the fixed case in the table above, so the same column serves for both
    // checks.
    EXPECT_EQ(box->InFixedLayoutTable(), c.MinWidth == 0);
    ASSERT_TRUE(f.Flow->AddBlock(f.Box(box)));
    f.Flow->UpdateMinMax();
    EXPECT_EQ(f.Flow->MinWidth, c.MinWidth) << ElementU8(c.Layout);
  }
}

TEST(FlowAddBlock, CellMaxWidthCapsTheBoxWidths) {
  TFlowFixture f(
      u"<x-table style='display:table'><div style='display:table-row'><x-cell id=owner "
      u"style='display:table-cell'><x-sized id=box style='display:inline-block;max-width:60px;min-width:20px'"
      u" data-min=100 data-max=300></x-sized><x-sized id=pct style='display:inline-block;max-width:50%'"
      u" data-max=300></x-sized></x-cell></div></x-table><x-sized id=out style='max-width:60px'></x-sized>");
  TElement* box = f.Doc.ById(u"box");
  EXPECT_TRUE(box->IsCellMaxWidthBox());
  // The cap is an upper limit: 300 becomes 60, and 10 stays 10. The percentage leaves 300 as it
  // is, and the same style outside a cell does not make a box of this kind.
  EXPECT_EQ(box->CellMaxWidthCap(300), 60);
  EXPECT_EQ(box->CellMaxWidthCap(10), 10);
  EXPECT_EQ(f.Doc.ById(u"pct")->CellMaxWidthCap(300), 300);
  EXPECT_FALSE(f.Doc.ById(u"out")->IsCellMaxWidthBox());
  ASSERT_TRUE(f.Flow->AddBlock(f.Box(box)));
  f.Flow->UpdateMinMax();
  // Both widths of the box, 100 and 300, are cut to 60. The min-width of 20 lies below that and
  // changes nothing.
  EXPECT_EQ(f.Flow->MinWidth, 60);
  EXPECT_EQ(f.Flow->MaxContentWidth, 60);
}

TEST(FlowAddBlock, WidthOfFloatingOwnerCapsMaxContent) {
  TFlowFixture f(u"<div id=owner style='float:left;width:40px'>a</div>");
  ASSERT_TRUE(f.Flow->AddBlock(f.Block(f.Text(), 90, kWord)));
  f.Flow->UpdateMinMax();
  // The declared 40 limits the preferred width alone. The word of 90 cannot be broken, so the
  // minimum stays larger than the maximum here.
  EXPECT_EQ(f.Flow->MaxContentWidth, 40);
  EXPECT_EQ(f.Flow->MinWidth, 90);
}

// The text element's way in (AddTextBlock for the blocks TakesTextPath lets through,
// the last real block carried as the box pass carries it) against AddBlock alone: the
// same answers, chain, block flags and widths, and flow widths, for every sequence of
// three blocks of the kinds below, on a first pass and again on blocks left linked by it.
TEST(FlowAddBlock, TextPathMatchesAddBlock) {
  // Styles that change where lines may break, since the traits handed to the text path depend on
  // them.
  const char16_t* styles[] = {u"", u"white-space:nowrap", u"white-space:pre", u"word-break:break-all",
                              u"white-space:pre-wrap;overflow-wrap:anywhere"};
  // The order matters twice: the values index the elements array below, and everything from kFloat
  // on is treated as a box that takes its flags from its element.
  enum TWho { kText, kWbr, kBr, kSpan, kFloat, kBox, kInlineBox };
  struct TKind {
    TWho Who;
    float Width;
    THtTextRunFlags Flags;
  };
  // Sixteen kinds give 16 * 16 * 16 = 4096 sequences for each style, each run both ways.
  const TKind kinds[] = {
      {kText, 30, kWord},
      {kText, 20, {trfText, trfBreakBefore, trfBreakAfter}},
      {kText, 4, kSpace},
      {kText, 4, {trfText, trfSpace, trfBlank, trfCollapsible}},
      {kText, 4, {trfText, trfSpace, trfBlank, trfCollapsible, trfBreakAfter}},
      {kText, 10, {trfText, trfProhibitLeftBreak, trfBreakAfter}},
      {kText, 12, {trfText, trfProhibitRightBreak, trfBreakBefore}},
      {kText, 0, kWord},
      {kText, 24, {trfText, trfSpace, trfBlank, trfTab}},
      {kWbr, 0, {trfText, trfBreakAfter}},
      {kBr, 1, {trfText, trfLineBreak}},
      {kSpan, 2, {trfInlineStart}},
      {kSpan, 0, {trfInlineEnd}},
      {kFloat, 0, {}},
      {kBox, 0, {}},
      {kInlineBox, 0, {}},
  };
  constexpr int kKinds = int(std::size(kinds));
  constexpr int kLength = 3;
  for (const char16_t* style : styles) {
    TFlowFixture f(String(u"<div id=owner style='") + style +
                   u"'>a<span id=s>b</span><wbr><br><x-sized id=fl style='float:left' data-min=7 data-max=300>"
                   u"</x-sized><x-sized id=box style='display:block' data-min=5 data-max=20></x-sized>"
                   u"<x-sized id=ib style='display:inline-block' data-min=9 data-max=40></x-sized></div>");
    TElement* elements[] = {f.Text(),          HtAsTextElement(f.Doc.ByTag(u"wbr")), HtAsTextElement(f.Doc.ByTag(u"br")),
                            f.Doc.ById(u"s"), f.Doc.ById(u"fl"),                   f.Doc.ById(u"box"),
                            f.Doc.ById(u"ib")};
    for (TElement* e : elements) ASSERT_NE(e, nullptr);
    // Counts the blocks that really went through AddTextBlock, so that the comparison cannot pass
    // with the text path never taken.
    int textPathBlocks = 0;
    // The answers and the state after each pass, one sequence added one way.
    const auto run = [&](int Sequence, bool TextPath) {
      std::vector<THtLineBlock*> blocks;
      // The sequence number is read as digits in base kKinds, lowest first. With 16 kinds, 18
      // gives 2, then 1, then 0.
      for (int i = 0, n = Sequence; i < kLength; ++i, n /= kKinds)
        blocks.push_back(f.Block(elements[kinds[n % kKinds].Who], 0, {}));
      std::vector<float> out;
      // Turns pointers into positions, as the two runs use different blocks. Null becomes -1, and
      // a block outside the sequence becomes kLength.
      const auto indexOf = [&](const THtLineBlock* B) {
        return float(B ? std::find(blocks.begin(), blocks.end(), B) - blocks.begin() : -1);
      };
      // The second pass reuses the same blocks with the links of the first, as when a box is built
      // again.
      for (int pass = 0; pass < 2; ++pass) {
        f.Flow->Reset();
        // Taken after the reset, so it starts from the state of an empty flow.
        const THtLineBlock* carried = f.Flow->LastRealBlock();
        for (int i = 0, n = Sequence; i < kLength; ++i, n /= kKinds) {
          const TKind& k = kinds[n % kKinds];
          THtLineBlock* b = blocks[size_t(i)];
          // Flags and widths are set anew in each pass, because the pass before may have hidden a
          // space and set its width to 0.
          if (k.Who >= kFloat) {
            b->UpdateFlags();
          } else {
            b->Flags = k.Flags;
            b->LogicalWidth = k.Width;
          }
          bool added;
          // The span's blocks and the boxes are not text elements and go to AddBlock without
          // traits.
          if (HtAsTextElement(b->E)) {
            const TFlow::TTextTraits traits = f.Flow->TextTraitsOf(b->E);
            if (TextPath && TFlow::TakesTextPath(b)) {
              // The caller's own record of the last real block has to agree with the flow's before
              // each call, since AddTextBlock is given the former.
              EXPECT_EQ(carried, f.Flow->LastRealBlock());
              added = f.Flow->AddTextBlock(b, traits, carried);
              // A refused block is not in the chain, so the record stays on the one before it.
              if (added) carried = b;
              ++textPathBlocks;
            } else {
              added = f.Flow->AddBlock(b, &traits);
              // AddBlock may take earlier spaces out of the chain, so the record is read from the
              // flow again and not derived from the answer.
              carried = f.Flow->LastRealBlock();
            }
          } else {
            added = f.Flow->AddBlock(b);
            carried = f.Flow->LastRealBlock();
          }
          out.push_back(added);
        }
        f.Flow->UpdateMinMax();
        for (const THtLineBlock* b : blocks)
          for (float v : {float(b->Flags.Bits()), b->LogicalWidth, indexOf(b->NextBlock()), indexOf(b->PreviousBlock())})
            out.push_back(v);
        for (float v : {indexOf(f.Flow->FirstBlock), indexOf(f.Flow->LastBlock), f.Flow->MinWidth,
                        f.Flow->MaxContentWidth, f.Flow->MinChunk, f.Flow->MaxLine, f.Flow->FloatWidth})
          out.push_back(v);
      }
      // The elements own the blocks. Without clearing, those of earlier sequences would pile up
      // and could affect the next one.
      for (TElement* e : elements) e->LineBlocks.Clear();
      return out;
    };
    for (int n = 0; n < kKinds * kKinds * kKinds; ++n) {
      const std::vector<float> slow = run(n, false);
      // Stops at the first difference, where the style and sequence number are enough to rebuild
      // the case.
      ASSERT_EQ(slow, run(n, true)) << ElementU8(style) << " sequence " << n;
    }
    // The eight kinds of words and spaces and the wbr take the text path; the tab and
    // the br do not.
    EXPECT_EQ(textPathBlocks, 2 * kLength * kKinds * kKinds * 9);
  }
}

TEST(FlowAddBlock, TabMovesTheLineToTheNextInterval) {
  // The tab block brings a width of 24, and the flow adds the way to the stop itself.
  TFlowFixture f(u"<div id=owner style='tab-interval:48px'>a\tb</div>");
  TTextElement* t = f.Text();
  for (THtLineBlock* b :
       {f.Block(t, 30, kWord), f.Block(t, 24, {trfText, trfSpace, trfBlank, trfTab}), f.Block(t, 10, kWord)})
    ASSERT_TRUE(f.Flow->AddBlock(b));
  f.Flow->UpdateMinMax();
  // 30 to the stop at 48, the tab's own 24, then the word.
  EXPECT_EQ(f.Flow->MaxContentWidth, 48 + 24 + 10);
}

// A chain of Count inline boxes, each holding the next in its own flow, Depth deep.
TEST(FlowScans, StopAfterTheirBlockAndDepthBudgets) {
  struct TCase {
    int32_t Width;
    int32_t Depth;
    // The boxes hold nothing fluid, so true here is not a finding but the answer of a scan that
    // ran out of its block or depth budget.
    bool Content;
  } cases[] = {{10, 1, false},
               {kFlowScanBlockLimit + 1, 1, true},
               {1, kFlowScanDepthLimit - 1, false},
               {1, kFlowScanDepthLimit + 1, true}};
  for (const TCase& c : cases) {
    String html = u"<div id=owner>";
    for (int32_t d = 0; d < c.Depth; ++d) html += u"<span>";
    for (int32_t i = 0; i < c.Width; ++i) html += u"<i></i>";
    for (int32_t d = 0; d < c.Depth; ++d) html += u"</span>";
    TFlowFixture f(html + u"</div>");
    // Each span's flow holds its children's boxes; the owner's holds the outer span.
    TElement* e = f.Owner;
    // Runs Depth + 1 times, once for the owner and once for each span. The innermost span receives
    // the Width small boxes.
    for (int32_t d = 0; d <= c.Depth; ++d) {
      TElement* inner = TElement::From(e->ChildNodes(0));
      e->EnsureSelfFlow();
      for (int32_t i = 0; i < e->Count(); ++i) e->SelfFlow->AddBlock(f.Box(TElement::From(e->ChildNodes(i))));
      // Leaves before stepping into one of the small boxes, which get no flow of their own.
      if (d == c.Depth || !inner) break;
      e = inner;
    }
    EXPECT_EQ(HasFluidContent(f.Flow), c.Content) << c.Width << "x" << c.Depth;
    // These two answer false when the budget runs out, the opposite of HasFluidContent, so a
    // caller cannot treat the three alike.
    EXPECT_FALSE(HasFluidReplaced(f.Flow));
    EXPECT_FALSE(HasClippingBlock(f.Flow));
  }
}

TEST(FlowScans, FindFluidPicturesAndClippingBlocks) {
  TFlowFixture f(
      u"<div id=owner><span id=s><img id=img style='max-width:100%'></span>"
      u"<div id=clip style='overflow:hidden'></div></div>");
  f.Flow->AddBlock(f.Box(f.Doc.ById(u"s")));
  TElement* s = f.Doc.ById(u"s");
  // The scan goes down through the flows, so the span needs its own flow with the picture in it
  // before the picture can be found.
  s->EnsureSelfFlow();
  s->SelfFlow->AddBlock(f.Box(f.Doc.ById(u"img")));
  EXPECT_TRUE(HasFluidReplaced(f.Flow));
  EXPECT_TRUE(HasFluidContent(f.Flow));
  // The clipping box is in the markup but not yet in the flow, and the scan looks at linked
  // blocks.
  EXPECT_FALSE(HasClippingBlock(f.Flow));
  f.Flow->AddBlock(f.Box(f.Doc.ById(u"clip")));
  EXPECT_TRUE(HasClippingBlock(f.Flow));
}

TEST(FlowScans, InlineBlockFitWidthWidensOnlyAroundAClippingBlock) {
  TFlowFixture f(
      u"<div id=owner><span id=ib style='display:inline-block;max-width:300px'>"
      u"<div id=clip style='overflow:hidden'></div></span></div>");
  TElement* ib = f.Doc.ById(u"ib");
  ib->EnsureSelfFlow();
  // Without a clipping block inside, the first argument comes back unchanged.
  EXPECT_EQ(ib->InlineBlockFitWidth(200, 120, 100), 200);
  ib->SelfFlow->AddBlock(f.Box(f.Doc.ById(u"clip")));
  // With one inside, the second argument is taken where it lies between the other two.
  EXPECT_EQ(ib->InlineBlockFitWidth(200, 120, 100), 120);
  // The third argument is a lower limit: 50 is raised to 100.
  EXPECT_EQ(ib->InlineBlockFitWidth(200, 50, 100), 100);
  // A third argument of 0.5 switches the adjustment off, and the first comes back although 120
  // would be allowed.
  EXPECT_EQ(ib->InlineBlockFitWidth(200, 120, 0.5f), 200);
  // The first argument is the upper limit: the larger of 120 and 200 is cut to 100.
  EXPECT_EQ(ib->InlineBlockFitWidth(100, 120, 200), 100);
}

}  // namespace
}  // namespace vyk::tests
