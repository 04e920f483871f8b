// The current line builder: blocks placed along a line and across it, trailing white
// space trimmed, right-to-left lines mirrored and reversed runs, tab stops, alignment
// beside floats and the line record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/FlowDump.h"
#include "tests/vyk/htmldraw/text/LineFixture.h"
#include "vyk/htmlcss/BlockFloats.h"
#include "vyk/htmldraw/text/LineBuilder.h"
#include "vyk/htmldraw/text/LineSize.h"

namespace vyk::tests {
namespace {

using TSeamScope = TLineBuilderSeamScope;

// Accumulates the line size of Blocks (chained as the whole flow) and finishes the line.
bool BuildLine(TLineFixture& F, std::initializer_list<THtLineBlock*> Blocks, float LineSpace, bool IsLastLine = true,
               bool HasRTL = false, THtLineBlock* Last = nullptr) {
  // Chaining comes first because LastBlock, the end of the line when no Last is given, is read
  // from the flow afterwards.
  F.Chain(Blocks);
  THtLineSize ls;
  // CalcCurrentLine takes the accumulated size as an argument, so the blocks must have been added
  // to it before the call below.
  for (THtLineBlock* b : Blocks) F.Flow->AddToLineSize(F.Flow->CurrentLine(), b, ls);
  return F.Flow->CalcCurrentLine(*Blocks.begin(), Last ? Last : F.Flow->LastBlock, ls, LineSpace, 0, IsLastLine,
                                 HasRTL);
}

// Left edges of the blocks, "|" between them.
std::string Lefts(std::initializer_list<THtLineBlock*> Blocks) {
  std::string out;
  for (const THtLineBlock* b : Blocks) out += (out.empty() ? "" : "|") + RunNumber(b->Left);
  return out;
}

// The blocks are 16 + 8 + 16 px, then an 8 px tail: 40 is the width with the tail trimmed, 48 with
// it kept. The inline marks are 0 px wide and add nothing.
TEST(CurrentLine, TrailingSpacesKeepTheirPlaceButNotTheWidth) {
  struct TCase {
    const char16_t* WhiteSpace;
    bool LastLine;
    bool EndMark;
    int32_t Width;
  } cases[] = {
      {u"normal", true, false, 40},
      // Behind an inline end mark the space is trimmed too.
      {u"normal", true, true, 40},
      {u"pre-wrap", false, true, 40},
      // A preserved space ending the paragraph stays on its last line.
      {u"pre-wrap", true, true, 48},
  };
  for (const TCase& c : cases) {
    TLineFixture f(String(u"<div id=owner style='white-space:") + c.WhiteSpace +
                   u"'>ab <span id=s>cd </span></div>");
    TElement* s = f.ById(u"s");
    TTextElement* inner = TTestDocument::TextIn(s);
    const THtTextRunFlags space = c.WhiteSpace == String(u"normal") ? kLineSpace : THtTextRunFlags{trfText, trfSpace, trfBlank};
    THtLineBlock* ab = f.Block(nullptr, 16, kLineWord);
    THtLineBlock* gap = f.Block(nullptr, 8, space);
    THtLineBlock* start = f.Block(s, 0, {trfInlineStart});
    THtLineBlock* cd = f.Block(inner, 16, kLineWord);
    THtLineBlock* tail = f.Block(inner, 8, space);
    THtLineBlock* end = f.Block(s, 0, {trfInlineEnd});
    // The end mark is made in both cases but chained only here, so the tail is either the last
    // block of the line or the one before a mark.
    if (c.EndMark)
      EXPECT_TRUE(BuildLine(f, {ab, gap, start, cd, tail, end}, 200, c.LastLine));
    else
      EXPECT_TRUE(BuildLine(f, {ab, gap, start, cd, tail}, 200, c.LastLine));
    const THtLineInfo& li = *f.Flow->CurrentLine();
    EXPECT_EQ(li.Width, c.Width) << ElementU8(c.WhiteSpace) << " " << c.LastLine << " " << c.EndMark;
    // The tail sits at 40 in all four cases, even where the line is 40 px wide: trimming takes its
    // width out of the line but does not move the block.
    EXPECT_EQ(Lefts({ab, gap, cd, tail}), "0|16|24|40");
    // The pen and the content width follow the trimmed width, so a trimmed tail cannot widen the
    // owner's content.
    EXPECT_EQ(f.Flow->CurX, float(c.Width));
    EXPECT_EQ(f.Flow->ContentWidth, c.Width);
  }
}

TEST(CurrentLine, HiddenTailIsDroppedBeforeAnything) {
  TLineFixture f(u"<div id=owner>ab cd</div>");
  THtLineBlock* ab = f.Block(nullptr, 16, kLineWord);
  THtLineBlock* hidden = f.Block(nullptr, 16, {trfText, trfHidden});
  // Marker values for the test: they survive only if the builder writes neither position nor line
  // number to the hidden block.
  hidden->Left = -5;
  hidden->Line = 7;
  f.Flow->Line = 0;
  BuildLine(f, {ab, hidden}, 200);
  EXPECT_EQ(hidden->Left, -5);
  EXPECT_EQ(hidden->Line, 7);
  EXPECT_EQ(ab->Line, 0);
  // 16 and not 32, so the hidden block adds nothing to the width although it was passed to
  // AddToLineSize and is the flow's last block.
  EXPECT_EQ(f.Flow->CurrentLine()->Width, 16);
}

// The last two arguments of Block are height and ascent. The line takes 20 and 16 from ab; cd,
// with an ascent of 10, drops by 16 - 10 = 6 px, from 30 to 36, and ends at 48, inside the line.
TEST(CurrentLine, LineRecordAndVerticalPlacement) {
  TLineFixture f(u"<div id=owner>ab cd</div>");
  f.Flow->CurY = 30;
  f.Flow->ContentBottom = 10;
  THtLineBlock* ab = f.Block(nullptr, 16, kLineWord, 20, 16);
  THtLineBlock* cd = f.Block(nullptr, 16, kLineWord, 12, 10);
  EXPECT_TRUE(BuildLine(f, {ab, cd}, 200));
  const THtLineInfo& li = *f.Flow->CurrentLine();
  EXPECT_EQ(li.FirstBox, ab);
  EXPECT_FALSE(li.IsBlock);
  EXPECT_EQ(li.Y, 30);
  EXPECT_EQ(li.Height, 20);
  EXPECT_EQ(li.Ascent, 16);
  // On the shared baseline 16 px below the line's top.
  EXPECT_EQ(ab->Top, 30);
  EXPECT_EQ(cd->Top, 36);
  // Raised from 10 to the line's lower edge, 30 + 20.
  EXPECT_EQ(f.Flow->ContentBottom, 50);
  // Building a line does not advance CurY past it; here the pen is still at the line's top.
  EXPECT_EQ(f.Flow->CurY, 30);
  // A line of blanks and end marks leaves the content bottom alone.
  TLineFixture blank(u"<div id=owner>a <span id=s>b</span></div>");
  // A preset value that a line placed at the top would exceed if its height were counted.
  blank.Flow->ContentBottom = 5;
  BuildLine(blank, {blank.Block(nullptr, 8, kLineSpace), blank.Block(blank.ById(u"s"), 0, {trfInlineEnd})}, 200);
  EXPECT_EQ(blank.Flow->ContentBottom, 5);
}

// Mirroring takes a block to line width - pen position - block width. With 48 px in all, a goes to
// 48 - 0 - 8 = 40, b to 48 - 8 - 16 = 24 and c to 48 - 24 - 24 = 0. The left alignment keeps the
// line offset at 0, so these numbers show the mirroring alone.
TEST(CurrentLine, RightToLeftLineIsMirrored) {
  TLineFixture f(u"<div id=owner style='direction:rtl;text-align:left'>abc</div>");
  THtLineBlock* a = f.Block(nullptr, 8, kLineWord);
  THtLineBlock* b = f.Block(nullptr, 16, kLineWord);
  THtLineBlock* c = f.Block(nullptr, 24, kLineWord);
  BuildLine(f, {a, b, c}, 100);
  EXPECT_EQ(Lefts({a, b, c}), "40|24|0");
  EXPECT_EQ(f.Flow->CurrentLine()->Width, 48);
  EXPECT_EQ(f.Flow->CurrentLine()->LeftOffset, 0);
}

// The run x, y takes the place it had on the pen and reads in its own direction there:
// y left of x in a left-to-right line, x left of y in a right-to-left one.
TEST(CurrentLine, OppositeRunIsReversedInPlace) {
  // On the pen a, x, y and d start at 0, 10, 18 and 34. Left to right, the run x, y keeps the span
  // 10 to 34 and is turned round in it: y at 10, x at 10 + 16 = 26. Right to left, the 44 px line
  // is mirrored first, which puts a at 34 and d at 0, and the run again fills 10 to 34, now with x
  // at 10 and y at 18.
  struct TCase {
    const char16_t* Direction;
    const char* Lefts;
  } cases[] = {{u"ltr", "0|26|10|34"}, {u"rtl", "34|10|18|0"}};
  for (const TCase& c : cases) {
    TLineFixture f(String(u"<div id=owner style='text-align:left;direction:") + c.Direction + u"'>abcd</div>");
    const bool rtl = c.Direction == String(u"rtl");
    // Base runs a and d around a run x, y of the other direction.
    THtLineBlock* a = f.Block(nullptr, 10, kLineWord);
    THtLineBlock* x = f.Block(nullptr, 8, kLineWord);
    THtLineBlock* y = f.Block(nullptr, 16, kLineWord);
    THtLineBlock* d = f.Block(nullptr, 10, kLineWord);
    // The outer blocks take the line's own direction and the inner two the opposite one, so the
    // same four widths serve both cases.
    a->Bidi = d->Bidi = rtl ? bdRTL : bdLTR;
    x->Bidi = y->Bidi = rtl ? bdLTR : bdRTL;
    BuildLine(f, {a, x, y, d}, 100, true, true);
    EXPECT_EQ(Lefts({a, x, y, d}), c.Lefts) << ElementU8(c.Direction);
  }
}

// The run x, space covers 10 to 26 on the pen while the line is only 18 px wide. Mirrored with its
// full width it would begin at 18 - 26 = -8; leaving out the 8 px that hang brings x to 0.
TEST(CurrentLine, TrailingSpaceOfAReversedRunDoesNotPushItOffTheLine) {
  TLineFixture f(u"<div id=owner style='direction:rtl;text-align:left'>ab c</div>");
  THtLineBlock* a = f.Block(nullptr, 10, kLineWord);
  THtLineBlock* x = f.Block(nullptr, 8, kLineWord);
  THtLineBlock* space = f.Block(nullptr, 8, kLineSpace);
  a->Bidi = bdRTL;
  x->Bidi = bdLTR;
  BuildLine(f, {a, x, space}, 100, false, true);
  // The trimmed space no longer counts: x starts the line at its left edge.
  EXPECT_EQ(f.Flow->CurrentLine()->Width, 18);
  EXPECT_EQ(Lefts({a, x}), "8|0");
  EXPECT_EQ(HangingTrailWidth(x, nullptr, space, nullptr), 8);
  // A run of nothing but trailing space hangs nothing.
  EXPECT_EQ(HangingTrailWidth(space, nullptr, space, nullptr), 0);
  // The result is the block where the trailing space begins, or null when the range ends in a
  // word, as it does at x.
  EXPECT_EQ(TrailingSpaceStart(a, space, false, false), space);
  EXPECT_EQ(TrailingSpaceStart(a, x, false, false), nullptr);
}

TEST(CurrentLine, ScansForTrailingSpaceLookThroughMarks) {
  TLineFixture f(u"<div id=owner>ab <span id=s>c</span></div>");
  TElement* s = f.ById(u"s");
  THtLineBlock* ab = f.Block(nullptr, 16, kLineWord);
  THtLineBlock* space = f.Block(nullptr, 8, kLineSpace);
  THtLineBlock* start = f.Block(s, 0, {trfInlineStart});
  THtLineBlock* end = f.Block(s, 0, {trfInlineEnd});
  THtLineBlock* padded = f.Block(s, 4, {trfInlineEnd});
  // The scans walk the chain between blocks, so the blocks must be linked before the calls.
  f.Chain({ab, space, start, end});
  // The search goes backwards from the block before the first argument. From end it passes the
  // zero-width start mark and finds the space.
  EXPECT_TRUE(FollowsCollapsibleSpace(end, ab));
  EXPECT_TRUE(FollowsCollapsibleSpace(start, ab));
  // The block asked about does not count itself: before this space there is only the word.
  EXPECT_FALSE(FollowsCollapsibleSpace(space, ab));
  // The second argument bounds the search and is not tested itself, so a space standing there is
  // not found.
  EXPECT_FALSE(FollowsCollapsibleSpace(end, space));
  EXPECT_EQ(LastContentBlock(ab, end, false, false), space);
  EXPECT_EQ(TrailingSpaceStart(ab, end, false, false), space);
  // A mark with a width of its own stops the scan unless marks are looked through, or
  // its width is no longer the element's mark width.
  f.Chain({ab, space, padded});
  // Whether 4 px is still the mark's width depends on the element's style, so the test asks for
  // the answer, checks it against InlineMarkWidth and lets the next expectation follow it.
  const bool changed = padded->MarkWidthChanged();
  EXPECT_EQ(changed, s->InlineMarkWidth(true) != 4);
  EXPECT_EQ(LastContentBlock(ab, padded, false, false), changed ? space : padded);
  // With the last argument true the mark is passed over whatever its width, so the result does not
  // depend on changed.
  EXPECT_EQ(LastContentBlock(ab, padded, false, true), space);
}

// The text is 32 px wide. In 100 px, right alignment leaves 100 - 32 = 68 in front and centring
// leaves 34. In 30 px the difference is -2: right to left keeps it as the offset, even with
// text-align:left, while left to right, centred lines included, stops at 0.
TEST(CurrentLine, AlignmentAgainstTheRoom) {
  struct TCase {
    const char16_t* Style;
    float LineSpace;
    int32_t LeftOffset;
  } cases[] = {
      {u"text-align:right", 100, 68},
      // Too wide: a left-to-right line starts at the left offset...
      {u"text-align:right", 30, 0},
      // ... a right-to-left one ends at the right edge and overflows to the left.
      {u"text-align:right;direction:rtl", 30, -2},
      {u"text-align:left;direction:rtl", 30, -2},
      {u"text-align:center", 100, 34},
      {u"text-align:center", 30, 0},
      {u"text-align:left", 100, 0},
  };
  for (const TCase& c : cases) {
    TLineFixture f(String(u"<div id=owner style='") + c.Style + u"'>ab cd</div>");
    THtLineBlock* ab = f.Block(nullptr, 16, kLineWord);
    THtLineBlock* cd = f.Block(nullptr, 16, kLineWord);
    BuildLine(f, {ab, cd}, c.LineSpace);
    EXPECT_EQ(f.Flow->CurrentLine()->LeftOffset, c.LeftOffset) << ElementU8(c.Style) << " in " << c.LineSpace;
    // The recorded width is that of the text, also where the room is narrower.
    EXPECT_EQ(f.Flow->CurrentLine()->Width, 32);
  }
}

// Only a line that is not the last keeps thJustify in its record. The last line is recorded with
// the side its direction starts from: left for ltr, right for rtl.
TEST(CurrentLine, JustifiedLastLineAlignsToItsStart) {
  struct TCase {
    const char16_t* Direction;
    bool LastLine;
    THAlign Align;
  } cases[] = {{u"ltr", false, thJustify}, {u"ltr", true, thLeft}, {u"rtl", true, thRight}};
  for (const TCase& c : cases) {
    TLineFixture f(String(u"<div id=owner style='text-align:justify;direction:") + c.Direction + u"'>ab cd</div>");
    BuildLine(f, {f.Block(nullptr, 16, kLineWord), f.Block(nullptr, 8, kLineSpace), f.Block(nullptr, 16, kLineWord)},
              100, c.LastLine);
    EXPECT_EQ(f.Flow->CurrentLine()->Align, c.Align) << ElementU8(c.Direction) << " " << c.LastLine;
  }
}

// Centring leaves (101 - 32) / 2 = 34.5. At scale 1 the blocks are placed at the whole number 34;
// at scale 2 the half pixel is kept.
TEST(CurrentLine, AlignmentOffsetIsWholeOnlyAtScaleOne) {
  struct TCase {
    float Scale;
    const char* Left;
  } cases[] = {{1, "34"}, {2, "34.5"}};
  for (const TCase& c : cases) {
    TLineFixture f(u"<div id=owner style='text-align:center'>ab cd</div>");
    ::tests::TTestCanvas canvas;
    // The scale has to be set and the canvas attached before the line is built, since the
    // placement depends on them.
    canvas.SetScaleFactor(c.Scale);
    f.Doc.Doc->Surface = &canvas;
    THtLineBlock* ab = f.Block(nullptr, 16, kLineWord);
    THtLineBlock* cd = f.Block(nullptr, 16, kLineWord);
    // 69 px to share: 34.5 on the left, halves going to the even neighbour.
    BuildLine(f, {ab, cd}, 101);
    EXPECT_EQ(RunNumber(ab->Left), c.Left) << c.Scale;
    // The line record holds a whole offset at both scales, so at scale 2 it differs from the
    // block's own position by half a pixel.
    EXPECT_EQ(f.Flow->CurrentLine()->LeftOffset, 34);
    // The canvas is declared after the fixture and is destroyed before it; without this reset the
    // document would hold a dangling pointer during its own destruction.
    f.Doc.Doc->Surface = nullptr;
  }
}

// The float takes 60 of the 100 px down to y 40, leaving 40 beside it. A word of 30 fits there and
// starts at 60; one of 50 does not, so its line moves to y 40, below the float, and starts at 0.
TEST(CurrentLine, LineMovesDownBesideALeftFloatWhenItDoesNotFit) {
  struct TCase {
    float Width;
    float Y;
    int32_t LeftOffset;
  } cases[] = {{30, 0, 60}, {50, 40, 0}};
  for (const TCase& c : cases) {
    TLineFixture f(u"<div id=owner>ab</div>");
    f.Owner->InnerWidth = 100;
    f.Owner->FloatMap()->Left.Add(0, 40, 60, nullptr);
    THtLineBlock* ab = f.Block(nullptr, c.Width, kLineWord);
    BuildLine(f, {ab}, 100);
    const THtLineInfo& li = *f.Flow->CurrentLine();
    EXPECT_EQ(li.Y, c.Y) << c.Width;
    EXPECT_EQ(li.LeftOffset, c.LeftOffset) << c.Width;
    EXPECT_EQ(ab->Left, float(c.LeftOffset));
    EXPECT_EQ(ab->Top, c.Y);
    // The flow's pen moves down together with the line, so what is placed next does not go back
    // beside the float.
    EXPECT_EQ(f.Flow->CurY, c.Y);
    EXPECT_EQ(f.Flow->ContentBottom, c.Y + 20);
  }
}

// The mark needs both paged output and an owner outside fixed positioning: the second case lacks
// the first, the third lacks the second.
TEST(CurrentLine, InlineLineMarksThePageAsHoldingContent) {
  struct TCase {
    const char16_t* Html;
    bool Paged;
    bool Marked;
  } cases[] = {{u"<div id=owner>ab</div>", true, true},
               {u"<div id=owner>ab</div>", false, false},
               {u"<div style='position:fixed'><div id=owner>ab</div></div>", true, false}};
  for (const TCase& c : cases) {
    TLineFixture f(c.Html);
    f.Doc.Doc->Paged = c.Paged;
    BuildLine(f, {f.Block(nullptr, 16, kLineWord)}, 100);
    EXPECT_EQ(f.Doc.Doc->PageHasInlineContent, c.Marked) << ElementU8(c.Html) << " " << c.Paged;
  }
}

TEST(CurrentLine, TextIndentOnTheIndentLineOnly) {
  TLineFixture f(u"<div id=owner style='text-indent:12px'>ab</div>");
  // IndentLine holds the index of the line to indent; the line being built is number 0.
  f.Flow->IndentLine = 0;
  THtLineBlock* ab = f.Block(nullptr, 16, kLineWord);
  BuildLine(f, {ab}, 100);
  EXPECT_EQ(f.Flow->CurrentLine()->LeftOffset, 12);
  EXPECT_EQ(ab->Left, 12);
  // The indent counts towards the content width: 12 + 16.
  EXPECT_EQ(f.Flow->ContentWidth, 28);
  // The same line is built again with an index that no longer matches, so the indent from the
  // first build must not linger in the block's position.
  f.Flow->IndentLine = 5;
  BuildLine(f, {ab}, 100);
  EXPECT_EQ(ab->Left, 0);
}

// Stops lie 40 px apart. The first tab starts at 10 and is stretched by 30 to reach 40. The second
// starts exactly on that stop, and instead of shrinking to nothing it runs the full 40 to 80,
// where b begins. The 8 px given to the tabs are replaced in LogicalWidth.
TEST(CurrentLine, SecondTabOnTheSameStopGoesToTheNext) {
  TLineFixture f(u"<div id=owner style='tab-interval:40px'>a\t\tb</div>");
  THtLineBlock* a = f.Block(nullptr, 10, kLineWord);
  THtLineBlock* tab1 = f.Block(nullptr, 8, {trfText, trfTab, trfSpace, trfBlank});
  THtLineBlock* tab2 = f.Block(nullptr, 8, {trfText, trfTab, trfSpace, trfBlank});
  THtLineBlock* b = f.Block(nullptr, 10, kLineWord);
  BuildLine(f, {a, tab1, tab2, b}, 200);
  EXPECT_EQ(Lefts({a, tab1, tab2, b}), "0|10|40|80");
  EXPECT_EQ(tab1->LogicalWidth, 30);
  EXPECT_EQ(tab2->LogicalWidth, 40);
  EXPECT_EQ(f.Flow->CurrentLine()->Width, 90);
}

// The log is static because the seam functions that write to it are lambdas without captures and
// cannot reach a test's local variables. It outlives a test, so a user has to clear it first.
struct TCalls {
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
};

TEST(CurrentLine, StartUpOwnsTheLayoutSeamsAndAScopeGivesThemBack) {
  // A copy, not a reference: it must keep the installed functions while the live table is changed
  // below.
  const TLineBuilderSeams installed = LineBuilderSeams();
  // Without these checks the comparisons after the scope would also pass if both functions had
  // been null from the beginning.
  ASSERT_NE(installed.CalcLayout, nullptr);
  ASSERT_NE(installed.PositionFromLine, nullptr);
  {
    // The scope's destructor puts the table back at the closing brace, so the assignments have to
    // come after its construction.
    TSeamScope scope;
    LineBuilderSeams().CalcLayout = nullptr;
    LineBuilderSeams().PositionFromLine = nullptr;
  }
  EXPECT_EQ(LineBuilderSeams().CalcLayout, installed.CalcLayout);
  EXPECT_EQ(LineBuilderSeams().PositionFromLine, installed.PositionFromLine);
  EXPECT_EQ(LineBuilderSeams().PlaceBlockLine, installed.PlaceBlockLine);
}

TEST(CurrentLine, OutOfFlowBoxesLayOutOnceAndTakeNoRoom) {
  // Needed because both layout functions are replaced below; later tests get the installed ones
  // back.
  TSeamScope scope;
  TCalls::Log().clear();
  LineBuilderSeams().CalcLayout = [](TElement* E) {
    TCalls::Log().push_back("layout " + RunOwnerLabel(E));
    return false;
  };
  LineBuilderSeams().PositionFromLine = [](TElement* E, THtLineBlock* B) {
    TCalls::Log().push_back("position " + RunOwnerLabel(E) + " at " + RunNumber(B->Left));
  };
  TLineFixture f(u"<div id=owner style='text-align:right'>ab<span id=fl style='float:left'></span>"
                 u"<span id=ib style='display:inline-block'>c</span></div>");
  THtLineBlock* ab = f.Block(nullptr, 16, kLineWord);
  THtLineBlock* fl = f.Box(f.ById(u"fl"));
  // The rest of the test relies on the fixture flagging the float as out of flow, so it stops here
  // if that does not hold.
  ASSERT_TRUE(fl->Flags.Contains(trfOutofFlow));
  THtLineBlock* ib = f.Box(f.ById(u"ib"), 20);
  // In-flow width is 16 + 20 = 36, so right alignment shifts the line by 64: ab to 64, the inline
  // block from 16 to 80. The float keeps 16, the pen position at which it was met.
  EXPECT_TRUE(BuildLine(f, {ab, fl, ib}, 100));
  EXPECT_TRUE(fl->Flags.Contains(trfProcessed));
  // The float does not move with the line; the inline-block does.
  EXPECT_EQ(Lefts({ab, fl, ib}), "64|16|80");
  EXPECT_EQ(f.Flow->CurrentLine()->Width, 36);
  // The second build finds trfProcessed set on the float, so it positions it again but does not
  // lay it out again. The inline block is only positioned, in both builds.
  BuildLine(f, {ab, fl, ib}, 100);
  EXPECT_EQ(TCalls::Log(), (std::vector<std::string>{"layout span#fl", "position span#fl at 16",
                                                     "position span#ib at 80", "position span#fl at 16",
                                                     "position span#ib at 80"}));
}

// On the pen start and b stand at 8 and end at 16; the span's left:3px takes them to 11, 11 and
// 19, and top:5px lowers them by 5. The marks move with the text they enclose, while a, outside
// the span, stays put.
TEST(CurrentLine, RelativeInlineShiftsItsRunsAndMarks) {
  TLineFixture f(u"<div id=owner>a<span id=s style='position:relative;top:5px;left:3px'>b</span></div>");
  TElement* s = f.ById(u"s");
  THtLineBlock* a = f.Block(nullptr, 8, kLineWord, 20, 16);
  THtLineBlock* start = f.Block(s, 0, {trfInlineStart}, 20, 16);
  THtLineBlock* b = f.Block(TTestDocument::TextIn(s), 8, kLineWord, 20, 16);
  THtLineBlock* end = f.Block(s, 0, {trfInlineEnd}, 20, 16);
  BuildLine(f, {a, start, b, end}, 100);
  EXPECT_EQ(Lefts({a, start, b, end}), "0|11|11|19");
  EXPECT_EQ(a->Top, 0);
  EXPECT_EQ(b->Top, 5);
  EXPECT_EQ(end->Top, 5);
}

// IsoWas holds the direction before an override and IsoNow the one it set. An override is undone
// only while Bidi still equals IsoNow; a different value means the direction was set anew and
// stays. In both cases IsoNow returns to IsoWas, so the next layout finds no override pending.
TEST(CurrentLine, DirectionOverridesOfAnEarlierLayoutAreUndone) {
  TLineFixture f(u"<div id=owner>ab</div>");
  THtLineBlock* ab = f.Block(nullptr, 16, kLineWord);
  THtLineBlock* cd = f.Block(nullptr, 16, kLineWord);
  // Overridden to rtl by an earlier layout that found it ltr.
  ab->IsoWas = bdLTR;
  ab->IsoNow = bdRTL;
  ab->Bidi = bdRTL;
  // Changed since the override: kept.
  cd->IsoWas = bdLTR;
  cd->IsoNow = bdRTL;
  cd->Bidi = bdNeutral;
  BuildLine(f, {ab, cd}, 100);
  EXPECT_EQ(ab->Bidi, bdLTR);
  EXPECT_EQ(ab->IsoNow, bdLTR);
  EXPECT_EQ(cd->Bidi, bdNeutral);
  EXPECT_EQ(cd->IsoNow, bdLTR);
  // With the override gone ab is placed as ordinary left-to-right text, in chain order.
  EXPECT_EQ(Lefts({ab, cd}), "0|16");
}

}  // namespace
}  // namespace vyk::tests
