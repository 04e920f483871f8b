// A line's vertical metrics block by block, the flow's content rectangle, the probes
// of hanging white space, the blank-run tests of the line breaker and the words walked
// for spell checking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htmldraw/FlowDump.h"
#include "tests/vyk/htmldraw/text/LineFixture.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/text/LineSize.h"

namespace vyk::tests {
namespace hang {

// The style pass keeps display table-cell only for a class of this name; the cell says
// whether its columns are at their max-content widths through "data-hang".
class TTableCell : public TElement {
  HT_NODE_CLASS(TTableCell)

 public:
  // Having the attribute is enough; its value is not read, so the cases below write it bare.
  bool HangContentTable() override { return HasAttribute(u"data-hang"); }
};
HT_NODE_CLASS_IMPL(TTableCell, TElement);

}  // namespace hang

namespace {

// The same line info and size record go through all three blocks, so the checks at the end cover
// an opening mark, a collapsible space and a closing mark together.
TEST(LineSize, MarkersAndCollapsibleSpaceLeaveTheLineAlone) {
  TLineFixture f(u"<div id=owner>a <span id=s>b</span></div>");
  TElement* s = f.ById(u"s");
  THtLineInfo li;
  // A starting height other than 0 tells a height left alone from one reset to 0.
  li.Height = 7;
  THtLineSize ls;
  for (THtLineBlock* b : {f.Block(s, 0, {trfInlineStart}), f.Block(nullptr, 8, kLineSpace), f.Block(s, 0, {trfInlineEnd})})
    EXPECT_FALSE(f.Flow->AddToLineSize(&li, b, ls));
  EXPECT_EQ(li.Height, 7);
  EXPECT_FALSE(ls.HasContent);
  // StrutDone stays false after blocks that do not count; the test of two runs below finds it set
  // after blocks that do.
  EXPECT_FALSE(ls.StrutDone);
  EXPECT_EQ(ls.Inner, 0);
  EXPECT_EQ(ls.LastContentE, nullptr);
}

TEST(LineSize, BlankTextCountsWhereSpacesArePreserved) {
  struct TCase {
    const char16_t* WhiteSpace;
    // Whether the blank run counts. It decides both the return value and whether the line height
    // becomes 20 or stays 0.
    bool Content;
  } cases[] = {{u"normal", false}, {u"pre-line", false}, {u"nowrap", true}, {u"pre", true}, {u"pre-wrap", true}};
  // Note that nowrap stands with the pre values here: of the five, normal and pre-line are the
  // ones that drop the blank run.
  for (const TCase& c : cases) {
    TLineFixture f(String(u"<div id=owner style='white-space:") + c.WhiteSpace + u"'>a b</div>");
    THtLineInfo li;
    THtLineSize ls;
    // The block is 8 px wide in every case, so a width alone does not make a blank run count.
    EXPECT_EQ(f.Flow->AddToLineSize(&li, f.Block(nullptr, 8, {trfText, trfSpace, trfBlank}), ls), c.Content)
        << ElementU8(c.WhiteSpace);
    EXPECT_EQ(li.Height, c.Content ? 20 : 0);
    // A forced break counts whatever the white space.
    EXPECT_TRUE(f.Flow->AddToLineSize(&li, f.Block(nullptr, 0, {trfText, trfBlank, trfLineBreak}), ls));
  }
}

TEST(LineSize, TallestInnerAndDeepestRunsMakeTheHeight) {
  TLineFixture f(u"<div id=owner>a b</div>");
  THtLineInfo li;
  THtLineSize ls;
  // Height 16 with ascent 8 leaves a descent of 8, while the next run's 24 and 20 leave 4. Neither
  // run holds both maxima, so the line needs 20 + 8 = 28.
  THtLineBlock* small = f.Block(nullptr, 8, kLineWord, 16, 8);
  THtLineBlock* big = f.Block(nullptr, 8, kLineWord, 24, 20);
  ASSERT_TRUE(f.Flow->AddToLineSize(&li, small, ls));
  ASSERT_TRUE(f.Flow->AddToLineSize(&li, big, ls));
  EXPECT_EQ(ls.Inner, 24);
  EXPECT_EQ(ls.FitInner, 24);
  EXPECT_EQ(ls.Ascent, 20);
  EXPECT_EQ(ls.Descent, 8);
  EXPECT_EQ(ls.FitDesc, 8);
  // The ascent of one run and the descent of the other outgrow both heights.
  EXPECT_EQ(li.Height, 28);
  // Text runs alone leave Legacy set; the inline-block test below finds it false.
  EXPECT_TRUE(ls.HasContent && ls.StrutDone && ls.Legacy && ls.Boxed);
  EXPECT_EQ(ls.LastContentE, f.Text());
}

TEST(LineSize, DefiniteLineHeightShowsFromTheNextBlock) {
  TLineFixture f(u"<div id=owner style='line-height:2;font-size:10px'>a b</div>");
  THtLineInfo li;
  THtLineSize ls;
  // Line height 2 times the 10 px font gives 20. Inner takes it at once, but the line's height is
  // still the run's own 12 after this first block.
  ASSERT_TRUE(f.Flow->AddToLineSize(&li, f.Block(nullptr, 8, kLineWord, 12, 10), ls));
  EXPECT_EQ(ls.Inner, 20);
  EXPECT_EQ(ls.FitInner, 20);
  EXPECT_EQ(li.Height, 12);
  // This block is the same as the first, so the step from 12 to 20 comes from the Inner recorded
  // before it.
  ASSERT_TRUE(f.Flow->AddToLineSize(&li, f.Block(nullptr, 8, kLineWord, 12, 10), ls));
  EXPECT_EQ(li.Height, 20);
  // A length is taken as it is; normal adds nothing beyond the run.
  TLineFixture px(u"<div id=owner style='line-height:30px'>a</div>");
  THtLineSize pxs;
  // The line info may be null: the size record is filled all the same.
  px.Flow->AddToLineSize(nullptr, px.Block(nullptr, 8, kLineWord, 12, 10), pxs);
  EXPECT_EQ(pxs.Inner, 30);
  TLineFixture normal(u"<div id=owner>a</div>");
  THtLineSize ns;
  normal.Flow->AddToLineSize(nullptr, normal.Block(nullptr, 8, kLineWord, 12, 10), ns);
  EXPECT_EQ(ns.Inner, 12);
}

TEST(LineSize, SubscriptAndSuperscriptShiftByAQuarterOfTheirHeight) {
  struct TCase {
    TVAlign VAlign;
    bool Text;
    // The block is 16 high with ascent 12 and descent 4, so the shift is 16 / 4 = 4. Lowered text
    // keeps ascent 12 and gets descent 4 + 4 = 8. Raised text gets ascent 12 + 4 = 16 and keeps
    // descent 4, while FitDesc drops to 4 - 4 = 0. A lowered box also loses ascent, 12 - 4 = 8,
    // and a raised one loses descent, 4 - 4 = 0.
    float Ascent, Descent, FitDesc;
  } cases[] = {
      {vaBaseLine, true, 12, 4, 4}, {vaSub, true, 12, 8, 8},     {vaSuper, true, 16, 4, 0},
      {vaTop, true, 0, 0, 0},
      // A lowered or raised box takes its room on the line: its top a quarter lower, its
      // bottom a quarter higher.
      {vaSub, false, 8, 8, 0},      {vaSuper, false, 16, 0, 0},
  };
  for (const TCase& c : cases) {
    TLineFixture f(u"<div id=owner>a<span id=ib style='display:inline-block'>b</span></div>");
    THtLineBlock* b = c.Text ? f.Block(nullptr, 8, kLineWord, 16, 12) : f.Box(f.ById(u"ib"), 8);
    // Box is given no height or ascent, so text and box get the same 16 and 12 here, before the
    // block is added.
    b->LogicalHeight = 16;
    b->Ascent = 12;
    b->VAlign = c.VAlign;
    THtLineSize ls;
    ASSERT_TRUE(f.Flow->AddToLineSize(nullptr, b, ls));
    const std::string label = std::to_string(int(c.VAlign)) + (c.Text ? " text" : " box");
    EXPECT_EQ(ls.Ascent, c.Ascent) << label;
    EXPECT_EQ(ls.Descent, c.Descent) << label;
    EXPECT_EQ(ls.FitDesc, c.FitDesc) << label;
    // The shift does not enter Inner. Even top-aligned text, which leaves ascent and descent at 0,
    // still gives its full height.
    EXPECT_EQ(ls.Inner, 16) << label;
  }
}

TEST(LineSize, InlineBlockMarginsReachTheMarginFields) {
  struct TCase {
    TVAlign VAlign;
    // On the baseline the margins join the ascent and descent: 30 + 10 = 40 and 4 + 6 = 10.
    // Aligned to the text's top, just the top margin of 10 is noted; aligned to either bottom,
    // just the bottom margin of 6. A middle-aligned box sets none of the four.
    float MarginAscent, MarginDescent, AboveTop, BelowBottom;
  } cases[] = {{vaBaseLine, 40, 10, 0, 0},
               {vaTextTop, 0, 0, 10, 0},
               {vaBottom, 0, 0, 0, 6},
               {vaTextBottom, 0, 0, 0, 6},
               {vaMiddle, 0, 0, 0, 0}};
  for (const TCase& c : cases) {
    TLineFixture f(u"<div id=owner><span id=ib style='display:inline-block'>b</span></div>");
    TElement* ib = f.ById(u"ib");
    ib->MarginTop = 10;
    ib->MarginBottom = 6;
    ib->OuterRect = TRectF{0, 0, 20, 50};
    THtLineBlock* b = f.Box(ib, 20);
    // The outer height of 50 less the margins 10 and 6 leaves 34; with the ascent of 30 below, the
    // descent is 4.
    b->LogicalHeight = 34;
    b->Ascent = 30;
    b->VAlign = c.VAlign;
    THtLineSize ls;
    ASSERT_TRUE(f.Flow->AddToLineSize(nullptr, b, ls));
    EXPECT_EQ(ls.MarginAscent, c.MarginAscent) << int(c.VAlign);
    EXPECT_EQ(ls.MarginDescent, c.MarginDescent) << int(c.VAlign);
    EXPECT_EQ(ls.AboveTop, c.AboveTop) << int(c.VAlign);
    EXPECT_EQ(ls.BelowBottom, c.BelowBottom) << int(c.VAlign);
    // Outer takes the whole margin box whatever the alignment, so the middle-aligned box still
    // leaves its height in the record.
    EXPECT_EQ(ls.Outer, 50);
    EXPECT_FALSE(ls.Legacy);
  }
}

TEST(LineSize, AtomicBoxesRaiseTheContentBottomOfOwnersWithABoxOfTheirOwn) {
  struct TCase {
    const char16_t* OwnerStyle;
    // Read as yes or no: the check below turns a nonzero value into 60, because the word on the
    // line is taller than the box's 50.
    float Bottom;
  } cases[] = {{u"", 0}, {u"display:inline-block", 50}, {u"overflow:hidden", 50}, {u"float:left", 50}};
  for (const TCase& c : cases) {
    TLineFixture f(String(u"<div><div id=owner style='") + c.OwnerStyle +
                   u"'>a<span id=ib style='display:inline-block'>b</span></div></div>");
    TElement* ib = f.ById(u"ib");
    ib->OuterRect = TRectF{0, 0, 20, 50};
    THtLineSize ls;
    // The word goes in before the box on purpose. Its height of 60 is then already in the inner
    // height when the box, 50 high outside, is added, and the larger of the two is used.
    f.Flow->AddToLineSize(nullptr, f.Block(nullptr, 8, kLineWord, 60, 50), ls);
    EXPECT_EQ(f.Flow->ContentBottom, 0) << "text does not raise it";
    f.Flow->AddToLineSize(nullptr, f.Box(ib, 20), ls);
    // The margin height: the larger of the outer height and the inner height so far.
    EXPECT_EQ(f.Flow->ContentBottom, c.Bottom == 0 ? 0 : 60) << ElementU8(c.OwnerStyle);
  }
}

// All four sides go into one string, so a failed check prints the whole rectangle.
std::string RectText(const TRectF& R) {
  return RunNumber(R.Left) + "," + RunNumber(R.Top) + "," + RunNumber(R.Right) + "," + RunNumber(R.Bottom);
}

TEST(FlowContentRect, GrowsWithLeftAndTopTruncatedAndRightRoundedUp) {
  TLineFixture f(u"<div id=owner></div>");
  // Truncation goes towards zero, so -3.7 becomes -3 and not -4. The right side goes up from 10.2
  // to 11, and the bottom keeps its fraction.
  f.Flow->UpdateContentRect(TRectF{-3.7f, -2.5f, 10.2f, 5.5f});
  EXPECT_EQ(RectText(f.Flow->ContentRect), "-3,-2,11,5.5");
  // A smaller rectangle takes nothing away.
  f.Flow->UpdateContentRect(TRectF{-1, -1, 4, 2});
  EXPECT_EQ(RectText(f.Flow->ContentRect), "-3,-2,11,5.5");
}

TEST(LineSize, TextBandKeepsTheLeadingAroundTheText) {
  struct TCase {
    // In the first case the text is 12 + 4 = 16 high in a line of 24, which leaves (24 - 16) / 2 =
    // 4 of leading above it. The half-leading ascent is thus 12 + 4 = 16, and a margin ascent of
    // 20 rises 4 above that. An outer height of 40 exceeds 24 by 16, half of which, 8, lies above.
    float Ascent, Descent, Inner, Outer, MarginAscent;
    float AboveTop, ContentHeight;
  } cases[] = {
      {12, 4, 24, 0, 0, 0, 16},
      // A margin box reaching 4 px above the half-leading ascent of 16.
      {12, 4, 24, 0, 20, 4, 16},
      // An outer box 16 px taller than the line splits its excess.
      {12, 4, 24, 40, 0, 8, 16},
      // A negative descent is folded into the ascent.
      {12, -4, 0, 0, 0, 0, 8},
  };
  for (const TCase& c : cases) {
    // The fields are set by hand instead of through AddToLineSize, so a case can hold combinations
    // such as a negative descent.
    THtLineSize ls;
    ls.Ascent = c.Ascent;
    ls.Descent = c.Descent;
    ls.Inner = c.Inner;
    ls.Outer = c.Outer;
    ls.MarginAscent = c.MarginAscent;
    // Both start at -1 so that a result of 0 proves that TextBand wrote it.
    float above = -1, height = -1;
    ls.TextBand(above, height);
    EXPECT_EQ(above, c.AboveTop) << c.Ascent << "/" << c.Descent << "/" << c.Inner << "/" << c.Outer;
    EXPECT_EQ(height, c.ContentHeight);
    // TextBand must leave the record as it was. The folded descent and the space above go to the
    // two outputs, and the AboveTop field stays 0 even where the output is 4 or 8.
    EXPECT_EQ(ls.Ascent, c.Ascent);
    EXPECT_EQ(ls.Inner, c.Inner);
    EXPECT_EQ(ls.AboveTop, 0);
  }
}

TEST(LineSize, TextExtentTakesShownBaselineTextOnly) {
  TLineFixture f(u"<div id=owner>a b<span id=ib style='display:inline-block'>c</span></div>");
  THtLineBlock* word = f.Block(nullptr, 8, kLineWord, 20, 16);
  // The space, the hidden run, the subscript and the box all have a larger ascent than the word's
  // 16, so counting one of them by mistake would show.
  THtLineBlock* space = f.Block(nullptr, 8, kLineSpace, 40, 30);
  THtLineBlock* hidden = f.Block(nullptr, 8, {trfText, trfHidden}, 40, 30);
  THtLineBlock* sub = f.Block(nullptr, 8, kLineWord, 40, 30);
  sub->VAlign = vaSub;
  THtLineBlock* box = f.Box(f.ById(u"ib"), 8);
  box->LogicalHeight = 50;
  box->Ascent = 45;
  // Its ascent of 10 is below the word's 16, but its descent is 60 - 10 = 50. The second call
  // below therefore takes its two results from different runs, and shows that the last block of
  // the range is included.
  THtLineBlock* after = f.Block(nullptr, 8, kLineWord, 60, 10);
  f.Chain({word, space, hidden, sub, box, after});
  float ascent = -1, descent = -1;
  LineTextExtent(word, box, ascent, descent);
  EXPECT_EQ(ascent, 16);
  EXPECT_EQ(descent, 4);
  LineTextExtent(word, after, ascent, descent);
  EXPECT_EQ(ascent, 16);
  EXPECT_EQ(descent, 50);
  // A range without any counted text gives zeros, not the values left over from the call before.
  LineTextExtent(space, hidden, ascent, descent);
  EXPECT_EQ(ascent, 0);
  EXPECT_EQ(descent, 0);
}

// --- hanging white space

TEST(HangingSpace, TrailingSpaceBeforeBreakPassesWbrButNotAFloat) {
  struct TCase {
    const char16_t* WhiteSpace;
    // What stands between the first two spaces and the third one.
    const char* Between;
    // Three spaces of 4 px make 12. A float stops the walk back from the break, so just the one
    // space behind it counts, 4.
    float Width;
  } cases[] = {{u"normal", "", 12},   {u"pre-wrap", "", 0},  {u"normal", "wbr", 12},
               {u"normal", "float", 4}, {u"pre-line", "", 12}, {u"nowrap", "mark", 12}};
  for (const TCase& c : cases) {
    // The markup holds all the elements in every case; the chain built below decides which of them
    // take part.
    TLineFixture f(String(u"<div id=owner style='white-space:") + c.WhiteSpace +
                   u"'>a b<wbr id=w><span id=fl style='float:left'></span><span id=s></span><br id=br></div>");
    std::vector<THtLineBlock*> chain = {f.Block(nullptr, 8, kLineWord), f.Block(nullptr, 4, kLineSpace),
                                        f.Block(nullptr, 4, kLineSpace)};
    const std::string between = c.Between;
    if (between == "wbr") chain.push_back(f.Block(f.ById(u"w"), 0, kLineWord));
    if (between == "float") chain.push_back(f.Box(f.ById(u"fl")));
    if (between == "mark") chain.push_back(f.Block(f.ById(u"s"), 0, {trfInlineEnd}));
    chain.push_back(f.Block(nullptr, 4, kLineSpace));
    THtLineBlock* br = f.Block(f.ById(u"br"), 0, kLineBreak);
    chain.push_back(br);
    // Just the forward link is set here, yet the probes start at the break and look back, so
    // SetNextBlock has to keep the backward link as well.
    for (size_t i = 1; i < chain.size(); ++i) chain[i - 1]->SetNextBlock(chain[i]);
    EXPECT_EQ(br->TrailingSpaceBeforeBreak(), c.Width) << ElementU8(c.WhiteSpace) << " " << between;
    // Measured from the block in front of the break, the run includes that block itself, so the
    // width is the same as from the break.
    EXPECT_EQ(br->PreviousBlock()->CollapsibleSpaceRun(), c.Width) << ElementU8(c.WhiteSpace) << " " << between;
    EXPECT_EQ(br->PreviousBlock()->SpaceBeforeForcedBreak(), c.Width > 0) << ElementU8(c.WhiteSpace) << " " << between;
  }
}

TEST(HangingSpace, SpaceBeforeForcedBreakNeedsTheBreakAhead) {
  TLineFixture f(u"<div id=owner>a b<br id=br></div>");
  THtLineBlock* word = f.Block(nullptr, 8, kLineWord);
  THtLineBlock* s1 = f.Block(nullptr, 4, kLineSpace);
  THtLineBlock* s2 = f.Block(nullptr, 4, kLineSpace);
  THtLineBlock* word2 = f.Block(nullptr, 8, kLineWord);
  THtLineBlock* br = f.Block(f.ById(u"br"), 0, kLineBreak);
  f.Chain({word, s1, s2, br});
  EXPECT_TRUE(s1->SpaceBeforeForcedBreak());
  EXPECT_TRUE(s2->SpaceBeforeForcedBreak());
  EXPECT_FALSE(word->SpaceBeforeForcedBreak());
  // The run counts the block asked and the spaces before it, 4 + 4, and stops at the word.
  EXPECT_EQ(s2->CollapsibleSpaceRun(), 8);
  // Used may fall short of the room by the hanging spaces and half a pixel.
  EXPECT_TRUE(s2->FitsWithHangingSpace(100, 92));
  // With 8 px hanging, 92 reaches 100 exactly, 91.5 falls short by the half pixel allowed, and 91
  // by a whole one.
  EXPECT_TRUE(s2->FitsWithHangingSpace(100, 91.5f));
  EXPECT_FALSE(s2->FitsWithHangingSpace(100, 91));
  // The word is no hanging space, so the answer is no even where the used width equals the room.
  EXPECT_FALSE(word->FitsWithHangingSpace(100, 100));
  // A word between the spaces and the break: nothing hangs.
  f.Chain({word, s1, word2, br});
  EXPECT_FALSE(s1->SpaceBeforeForcedBreak());
}

TEST(HangingSpace, BareBreakBehindInlineMarks) {
  TLineFixture f(u"<div id=owner>a b<span id=s>c</span><br id=br></div>");
  TElement* s = f.ById(u"s");
  THtLineBlock* word = f.Block(nullptr, 8, kLineWord);
  THtLineBlock* space = f.Block(nullptr, 4, kLineSpace);
  THtLineBlock* br = f.Block(f.ById(u"br"), 0, kLineBreak);
  THtLineBlock* end = f.Block(s, 0, {trfInlineEnd});
  f.Chain({word, br, end});
  // The probe is a negative: false means that, seen back through the end mark of no width, there
  // is a break with no space before it.
  EXPECT_FALSE(end->NotBareBreak());
  f.Chain({word, space, br, end});
  EXPECT_TRUE(end->NotBareBreak());
  f.Chain({word, end});
  // With no break at all the answer is also true, so true alone does not tell that a break is
  // there.
  EXPECT_TRUE(end->NotBareBreak());
  // An end mark with a width (padding) is not looked through.
  end->LogicalWidth = 3;
  // The chain is the same as in the first check, so the mark's width is what changes the answer.
  f.Chain({word, br, end});
  EXPECT_TRUE(end->NotBareBreak());
}

TEST(HangingSpace, HangsInTableCellAtMaxContent) {
  // Passed to the fixture as setup, so that x-cell elements are made as the cell class above.
  const auto setup = [](THtDocument&) { RegisterElementClass(u"x-cell", &hang::TTableCell::ClassInfo); };
  struct TCase {
    const char16_t* Cell;
    const char16_t* InnerStyle;
    // Without a definite width the owner hangs whatever the cell says. With one, the cell must
    // carry the attribute, and a fixed width, a float or absolute positioning on the owner still
    // rules it out.
    uint32_t Flags;
    bool Hangs;
  } cases[] = {
      // Without a definite width no cell is looked for.
      {u"", u"", 0, true},
      {u"data-hang", u"", SizeFlagBits(sfDefiniteWidth, sfFixedWidth), false},
      {u"data-hang", u"", SizeFlagBit(sfDefiniteWidth), true},
      {u"", u"", SizeFlagBit(sfDefiniteWidth), false},
      {u"data-hang", u"float:left", SizeFlagBit(sfDefiniteWidth), false},
      {u"data-hang", u"position:absolute", SizeFlagBit(sfDefiniteWidth), false},
  };
  for (const TCase& c : cases) {
    // A plain div stands between the cell and the owner, so the cell has to be found further up
    // than the direct parent.
    TLineFixture f(String(u"<table><tr><x-cell style='display:table-cell' ") + c.Cell +
                       u"><div><div id=owner style='" + c.InnerStyle + u"'>a</div></div></x-cell></tr></table>",
                   setup);
    // Assigning replaces the whole flag set, so nothing set while the fixture was built can affect
    // the case.
    f.Owner->SizeFlags = c.Flags;
    EXPECT_EQ(HangsInTableCell(f.Owner), c.Hangs) << ElementU8(c.Cell) << " " << ElementU8(c.InnerStyle) << " "
                                                  << c.Flags;
    // Spaces behind the end marks stay only after a bare break.
    THtLineBlock* br = f.Block(f.Text(), 0, kLineBreak);
    f.Chain({f.Block(nullptr, 8, kLineWord), br});
    // The break follows the word directly and so is bare, which leaves the answer to the cell test
    // alone.
    EXPECT_EQ(f.Owner->KeepsHangingSpace(br), c.Hangs);
    THtLineBlock* word = f.Block(nullptr, 8, kLineWord);
    // A word is no break, so no space is kept behind it even where the owner hangs.
    EXPECT_FALSE(f.Owner->KeepsHangingSpace(word));
  }
}

// --- blank runs after tabs and words

TEST(BlankRuns, BlankAfterTabLooksThroughInlineMarks) {
  struct TCase {
    const char16_t* Tail;
    bool Letter;
  } cases[] = {{u" ", false}, {u"\u00A0 ", false}, {u" x", true}};
  for (const TCase& c : cases) {
    const String tail = c.Tail;
    TLineFixture f(u"<div id=owner style='white-space:pre'><span id=s>a\t" + tail + u"</span></div>");
    TElement* span = f.ById(u"s");
    TTextElement* t = TTestDocument::TextIn(span);
    const auto run = [&](int32_t Start, int32_t Count, THtTextRunFlags Flags) {
      THtLineBlock* r = f.Block(t, 8, Flags);
      // Starts count from 1: the letter a is at 1, the tab at 2, and the tail begins at 3.
      r->Start = Start;
      r->Count = Count;
      return r;
    };
    THtLineBlock* word = run(1, 1, kLineWord);
    THtLineBlock* tab = run(2, 1, {trfText, trfTab, trfSpace, trfBlank});
    // A blank tail is one run, two characters long when it holds the no-break space. With a letter
    // in the tail the run ends after one character and x gets its own run at 4.
    THtLineBlock* space = run(3, c.Letter ? 1 : int32_t(tail.size()), {trfText, trfSpace, trfBlank});
    std::vector<THtLineBlock*> chain = {word, tab, space};
    if (c.Letter) chain.push_back(run(4, 1, kLineWord));
    THtLineBlock* end = f.Block(span, 0, {trfInlineEnd});
    chain.push_back(end);
    for (size_t i = 1; i < chain.size(); ++i) chain[i - 1]->SetNextBlock(chain[i]);
    EXPECT_TRUE(IsBlankTextRun(space));
    // The tab run has the same flags as the space plus trfTab, and does not pass for blank text.
    EXPECT_FALSE(IsBlankTextRun(tab));
    EXPECT_FALSE(IsBlankTextRun(word));
    // A tab in front is not enough: with x behind it, the same space no longer counts.
    EXPECT_EQ(IsBlankAfterTab(space), !c.Letter) << ElementU8(c.Tail);
    // From the end mark the nearest earlier run is taken.
    EXPECT_EQ(IsBlankAfterTab(end), !c.Letter) << ElementU8(c.Tail);
    EXPECT_FALSE(IsBlankAfterTab(word));
  }
}

struct TWordsFixture : TLineFixture {
  TWordsFixture() : TLineFixture(u"<p id=owner><b id=b>Hel</b>lo world 4u</p>") {
    TElement* b = ById(u"b");
    TTextElement* hel = TTestDocument::TextIn(b);
    TTextElement* rest = HtAsTextElement(Owner->ChildNodes(1));
    // Inside the lambda, Start is the parameter and hides the member block of that name, while
    // r->Start is the run's offset in its text.
    const auto run = [&](TElement* E, int32_t Start, int32_t Count, THtTextRunFlags Flags) {
      THtLineBlock* r = Block(E, 8, Flags);
      r->Start = Start;
      r->Count = Count;
      return r;
    };
    Start = Block(b, 0, {trfInlineStart});
    Hel = run(hel, 1, 3, kLineWord);
    End = Block(b, 0, {trfInlineEnd});
    // Offsets begin again at 1 in the second text: lo takes 1 and 2, the space 3, world 4 to 8,
    // the next space 9, and 4u 10 and 11.
    Lo = run(rest, 1, 2, kLineWord);
    Space = run(rest, 3, 1, kLineSpace);
    World = run(rest, 4, 5, kLineWord);
    Space2 = run(rest, 9, 1, kLineSpace);
    Digits = run(rest, 10, 2, kLineWord);
    Chain({Start, Hel, End, Lo, Space, World, Space2, Digits});
  }
  // Kept by name so that a test can compare a word's ends with them or link them in another order.
  THtLineBlock *Start, *Hel, *End, *Lo, *Space, *World, *Space2, *Digits;
};

TEST(SpellCheckWords, WordsRunAcrossInlineMarks) {
  TWordsFixture f;
  THtWord w;
  ASSERT_TRUE(f.Owner->GetFirstWord(w));
  EXPECT_EQ(w.StartBlock, f.Hel);
  EXPECT_EQ(w.EndBlock, f.Lo);
  EXPECT_EQ(ElementU8(w.Text()), "Hello");
  // The word is both input and output: the search goes on behind the word it holds and overwrites
  // it with the next one.
  ASSERT_TRUE(f.Owner->GetNextSiblingWord(w, true));
  EXPECT_EQ(ElementU8(w.Text()), "world");
  // A word of digits counts only when letters are not asked for.
  EXPECT_FALSE(f.Owner->GetNextSiblingWord(w, true));
  THtWord any{f.World, f.World};
  // This starts from world again, as the failed call did. 4u was passed over there although it
  // contains a letter, so a letter somewhere in the word is not enough.
  ASSERT_TRUE(f.Owner->GetNextSiblingWord(any, false));
  EXPECT_EQ(ElementU8(any.Text()), "4u");
  // A trailing end mark goes back to what follows the word.
  f.Chain({f.Start, f.Hel, f.End, f.Space, f.World});
  ASSERT_TRUE(f.Owner->GetFirstWord(w));
  // With lo left out of the chain a space follows the end mark, so the word ends on its last text
  // run and not on the mark.
  EXPECT_EQ(w.EndBlock, f.Hel);
  EXPECT_EQ(ElementU8(w.Text()), "Hel");
  TLineFixture none(u"<p id=owner>a</p>");
  // Without a flow there are no blocks to walk, and the call reports no word.
  none.Owner->SelfFlow.reset();
  EXPECT_FALSE(none.Owner->GetFirstWord(w));
}

TEST(SpellCheckWords, HandlerFlagsMisspelledRuns) {
  TWordsFixture f;
  std::vector<std::string> asked;
  f.Doc.Doc->OnSpellCheck = [&](TElement* E, const String& Word) {
    // The suffix shows which element the handler gets: that of the run where the word starts, here
    // the text inside b, although the word ends outside it.
    asked.push_back(ElementU8(Word) + (E == f.Hel->E ? "@b" : ""));
    // True means the word is spelled correctly, so world is the one word refused.
    return Word != u"world";
  };
  // These runs are flagged beforehand and World is not, so the pass has to both clear and set
  // flags.
  f.Hel->Flags.Include(trfSpellIncorrect);
  f.Lo->Flags.Include(trfSpellIncorrect);
  f.Digits->Flags.Include(trfSpellIncorrect);
  // Switched off: only the mark is set.
  f.Owner->ProcessSpellcheck();
  EXPECT_TRUE(f.Owner->HasFlag(efSpellChecked));
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(f.Hel->Flags.Contains(trfSpellIncorrect));
  f.Doc.Doc->SpellChecking = true;
  // The owner is already marked as checked by the first pass, and that does not keep this one from
  // asking.
  f.Owner->ProcessSpellcheck();
  EXPECT_EQ(asked, (std::vector<std::string>{"Hello@b", "world"}));
  EXPECT_FALSE(f.Hel->Flags.Contains(trfSpellIncorrect));
  EXPECT_FALSE(f.Lo->Flags.Contains(trfSpellIncorrect));
  EXPECT_FALSE(f.End->Flags.Contains(trfSpellIncorrect));
  EXPECT_TRUE(f.World->Flags.Contains(trfSpellIncorrect));
  // A word starting with a digit is never asked about and keeps its flags.
  EXPECT_TRUE(f.Digits->Flags.Contains(trfSpellIncorrect));
  f.Doc.Doc->OnSpellCheck = nullptr;
  asked.clear();
  f.Owner->ProcessSpellcheck();
  // With no handler there is no verdict, so the flag from the pass before stays.
  EXPECT_TRUE(f.World->Flags.Contains(trfSpellIncorrect));
}

}  // namespace
}  // namespace vyk::tests
