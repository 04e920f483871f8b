// Line metrics: line-height with half-leading, negative leading folding, the paged move
// of leading below a line, and the Top of blocks by vertical-align.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/FlowDump.h"
#include "tests/vyk/htmldraw/text/LineFixture.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/text/LineBuilder.h"
#include "vyk/htmldraw/text/LineMetrics.h"
#include "vyk/htmldraw/text/LineSize.h"

namespace vyk::tests {
namespace {

// A one-block line of the owner's text with the given ascent and descent, its line size
// taken as accumulated.
struct TMetricsLine {
  TMetricsLine(const String& Style, float Ascent, float Descent, bool Text = true)
      : F(u"<div id=owner style='font-size:16px;" + Style + u"'>ab</div>") {
    B = F.Block(nullptr, 16, kLineWord, Ascent + Descent, Ascent);
    F.Chain({B});
    Size.Ascent = Ascent;
    Size.Descent = Descent;
    L.Flow = F.Flow;
    L.LI = F.Flow->CurrentLine();
    L.FirstBox = L.LastBox = B;
    L.LineSize = &Size;
    L.HasTextContent = Text;
  }
  TLineFixture F;
  THtLineBlock* B;
  THtLineSize Size;
  TCurrentLine L;
};

TEST(LineMetrics, LineHeightAndHalfLeading) {
  struct TCase {
    const char16_t* Style;
    float Ascent, Descent;
    bool Text;
    float Height, LineAscent, ContentAscent;
  } cases[] = {
      // 16 px text, line-height 2: 32 px, 8 px of leading above and below.
      {u"line-height:2", 12, 4, true, 32, 20, 12},
      {u"line-height:24px", 12, 4, true, 24, 16, 12},
      // line-height normal adds no leading.
      {u"", 12, 4, true, 16, 12, -1},
      // Without text or atomic boxes the explicit line height is not applied.
      {u"line-height:2", 12, 4, false, 16, 12, -1},
      // A smaller line-height shrinks the line: 10 px leaves 9 above and 1 below.
      {u"line-height:10px", 12, 4, true, 10, 9, -1},
      // 2 px: the descent would go below 0 and folds into the ascent.
      {u"line-height:2px", 12, 4, true, 2, 2, -1},
      // The ascent never goes below 0 either.
      {u"line-height:2px", 2, 14, true, 2, 0, -1},
  };
  for (const TCase& c : cases) {
    TMetricsLine m(c.Style, c.Ascent, c.Descent, c.Text);
    FinishLineMetrics(m.L);
    const std::string at = ElementU8(c.Style) + " " + std::to_string(c.Ascent);
    EXPECT_EQ(m.L.LI->Height, c.Height) << at;
    EXPECT_EQ(m.L.LI->Ascent, c.LineAscent) << at;
    EXPECT_EQ(m.L.ContentAscent, c.ContentAscent) << at;
    EXPECT_EQ(m.L.ContentHeight, c.Ascent + c.Descent) << at;
    EXPECT_GE(m.Size.Descent, 0) << at;
  }
}

// A unitless line height and vertical-align middle read the font size in pixels as it
// is: 13.5 px, not the 14 px a rounded size would give.
TEST(LineMetrics, FractionalFontSizeIsNotRounded) {
  TMetricsLine lh(u"font-size:13.5px;line-height:2", 12, 4);
  FinishLineMetrics(lh.L);
  EXPECT_EQ(lh.L.LI->Height, 27);
  EXPECT_EQ(lh.L.LI->Ascent, 17.5f);
  TMetricsLine mid(u"font-size:13.5px", 12, 4);
  mid.L.LI->Y = 100;
  mid.L.LI->Height = 32;
  mid.L.LI->Ascent = 20;
  mid.B->VAlign = vaMiddle;
  mid.B->LogicalHeight = 10;
  PlaceVertically(mid.L, mid.B);
  EXPECT_NEAR(mid.B->Top, 100 + 20 - 13.5 / 3.5 - 5, 1e-4);
}

TEST(LineMetrics, TallerMarginBoxSharesItsExtraAboveAndBelow) {
  TMetricsLine m(u"", 12, 4);
  m.Size.Outer = 26;
  m.Size.MarginAscent = 15;
  FinishLineMetrics(m.L);
  // 3 px above from the margin ascent, then (26 - 19) / 2 on each side.
  EXPECT_EQ(m.L.LI->TopMargin, 6.5f);
  EXPECT_EQ(m.L.LI->BottomMargin, 3.5f);
  EXPECT_EQ(m.L.LI->Height, 16);
}

TEST(LineMetrics, VerticalAlignPlacesEveryBlock) {
  struct TCase {
    TVAlign Align;
    float Height, Ascent;
    float Top;
  } cases[] = {
      {vaBaseLine, 10, 8, 112},
      {vaTop, 10, 8, 96},
      {vaBottom, 10, 8, 124},
      {vaMiddle, 10, 8, 110.43f},
      // A middle box taller than the line ends at the line bottom, rising above its top.
      {vaMiddle, 50, 40, 82},
      {vaSub, 10, 8, 114.5f},
      {vaSuper, 10, 8, 109.5f},
      {vaTextTop, 10, 8, 110},
      // text-top is limited by the space above the line.
      {vaTextTop, 40, 30, 96},
      {vaTextBottom, 10, 8, 122},
  };
  for (const TCase& c : cases) {
    TMetricsLine m(u"", 12, 4);
    m.L.LI->Y = 100;
    m.L.LI->Height = 32;
    m.L.LI->Ascent = 20;
    m.L.LI->TopMargin = 4;
    m.L.LI->BottomMargin = 2;
    m.Size.Descent = 12;
    m.F.Flow->ContentRect = TRectF{400000, 400000, -400000, -400000};
    m.B->VAlign = c.Align;
    m.B->LogicalHeight = c.Height;
    m.B->Ascent = c.Ascent;
    m.B->Left = 3.6f;
    PlaceVertically(m.L, m.B);
    EXPECT_EQ(RunNumber(m.B->Top), RunNumber(c.Top)) << int(c.Align) << " " << c.Height;
    // The content rectangle: left and top truncated, right rounded up.
    EXPECT_EQ(m.F.Flow->ContentRect.Left, 3);
    EXPECT_EQ(m.F.Flow->ContentRect.Top, std::trunc(m.B->Top));
    EXPECT_EQ(m.F.Flow->ContentRect.Right, 20);
    EXPECT_EQ(m.F.Flow->ContentRect.Bottom, m.B->Top + c.Height);
  }
}

TEST(LineMetrics, AbsoluteBlockStartsAtTheLineAndItsFloatOffset) {
  TLineFixture f(u"<div id=owner>ab<div id=a style='position:absolute'>x</div><span id=i>y</span></div>");
  THtLineBlock* a = f.Box(f.ById(u"a"));
  a->Flags.Include(trfOutofFlow);
  a->Left = 50;
  TCurrentLine l;
  l.Flow = f.Flow;
  l.LI = f.Flow->CurrentLine();
  l.LI->Y = 40;
  l.LI->LeftOffset = 30;
  THtLineSize size;
  l.LineSize = &size;
  f.Flow->ContentRect = TRectF{400000, 400000, -400000, -400000};
  PlaceVertically(l, a);
  EXPECT_EQ(a->Top, 40);
  EXPECT_EQ(a->Left, 30);
  // Out-of-flow boxes do not grow the content.
  EXPECT_EQ(f.Flow->ContentRect.Right, -400000);
}

TEST(LineMetrics, PagedLineMovesItsLeadingBelowAtThePageBottom) {
  for (const float pageBottom : {100.f, 200.f}) {
    TMetricsLine m(u"line-height:2", 12, 4);
    THtDocument* d = m.F.Doc.Doc.get();
    d->Paged = true;
    d->Page = 0;
    d->FPageBottom = pageBottom;
    FinishLineMetrics(m.L);
    m.L.HasInlineBlockFlow = true;
    m.L.LI->Y = 90;
    PagedLineAscent(m.L);
    // The content would run from 98 to 114: past a page bottom at 100.
    const bool moved = pageBottom == 100;
    EXPECT_EQ(m.L.LI->Ascent, moved ? 12 : 20) << pageBottom;
    EXPECT_EQ(m.Size.Descent, moved ? 20 : 12) << pageBottom;
    EXPECT_EQ(m.L.LI->Height, 32) << pageBottom;
  }
}

}  // namespace
}  // namespace vyk::tests

namespace vyk::tests {
namespace {

// vertical-align as a length or a percentage raises (positive) or lowers (negative) the
// box's baseline by that distance, a percentage taken of the box's line-height (CSS 2.1
// 10.8.1); nested inline boxes add up.
TEST(LineMetrics, VerticalAlignLengthsAndPercentagesMoveTheBaseline) {
  struct TCase {
    const char16_t* Style;
    float Raise;
  };
  const TCase cases[] = {
      {u"vertical-align:3px", 3},
      {u"vertical-align:-5px", -5},
      {u"vertical-align:-20%;line-height:20px", -4},
      {u"vertical-align:50%;line-height:30px", 15},
      {u"vertical-align:0.5em", 8},
      {u"vertical-align:0", 0},
      {u"vertical-align:baseline", 0},
  };
  for (const TCase& c : cases) {
    const std::string at = platform::StringToUtf8(c.Style);
    TTestDocument d(String(u"<p id=p style='font-size:16px;line-height:20px;margin:0'>x<span id=s style='") + c.Style +
                    u"'>y<span id=n style='vertical-align:2px'>z</span></span></p>");
    d.Doc->CalcSize(794, 0);
    TTextElement* x = TTestDocument::TextIn(d.ById(u"p"));
    TTextElement* y = TTestDocument::TextIn(d.ById(u"s"));
    TTextElement* z = TTestDocument::TextIn(d.ById(u"n"));
    ASSERT_TRUE(x && y && z && x->FirstRun() && y->FirstRun() && z->FirstRun()) << at;
    EXPECT_NEAR(x->FirstRun()->Top - y->FirstRun()->Top, c.Raise, 0.01) << at;
    EXPECT_NEAR(y->FirstRun()->Top - z->FirstRun()->Top, 2, 0.01) << at;
    // Never shorter than the line-height.
    EXPECT_GE(d.ById(u"p")->CalcHeight(), 20) << at;
  }
}

}  // namespace
}  // namespace vyk::tests
