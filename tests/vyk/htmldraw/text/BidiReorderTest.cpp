// Reordering a line by embedding levels for dir elements opposite to their paragraph,
// the inline box edges of mixed-direction lines, and the style-attribute sniffing that
// decides plain inline wrappers.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/vyk/htmldraw/text/BidiFixture.h"
#include "vyk/htmldraw/text/BidiMarks.h"
#include "vyk/htmldraw/text/BidiReorder.h"
#include "vyk/htmldraw/text/BidiResolve.h"
#include "vyk/htmldraw/text/BoxEdgePredicates.h"
#include "vyk/htmldraw/text/LineSize.h"

namespace vyk::tests {
namespace {

const String kAlef = u"\u05D0\u05D1";

// The owner's chain as one line: resolved, blocks placed left to right at their widths
// (the pen walk of a left-to-right line without reversal).
struct TLine {
  explicit TLine(const String& Html, bool Resolve = true) : Doc(Html) {
    Blocks = Doc.Blocks();
    if (Resolve) ResolveBidiRuns(Doc.Flow, Blocks.front(), Blocks.back());
    float x = 0;
    for (THtLineBlock* b : Blocks) {
      b->Left = x;
      if (b->InFlow()) x += b->LogicalWidth;
    }
  }
  bool Reorder(float Avail = 0) { return ReorderDirElements(Doc.Owner, Blocks.front(), Blocks.back(), false, Avail); }
  // The shown in-flow blocks by their Left, with their levels (NestLvl - 1).
  std::string Visual() const {
    std::vector<THtLineBlock*> v;
    for (THtLineBlock* b : Blocks)
      if (b->InFlow() && !b->Flags.Contains(trfHidden)) v.push_back(b);
    std::stable_sort(v.begin(), v.end(), [](const THtLineBlock* A, const THtLineBlock* B) { return A->Left < B->Left; });
    std::string out;
    for (const THtLineBlock* b : v) out += (out.empty() ? "" : " ") + TBidiDocument::Name(b) + std::to_string(b->NestLvl - 1);
    return out;
  }
  TBidiDocument Doc;
  std::vector<THtLineBlock*> Blocks;
};

TEST(BidiReorder, LevelsOfLeftToRightTextInsideAnRtlSpan) {
  TLine l(u"<p id=owner>a <span dir=rtl>b " + kAlef + u" d</span> e</p>");
  EXPECT_EQ(l.Doc.Dump(), "a:L _:L <span:L b:L _:R אב:R _:R d:L span>:L _:L e:L");
  ASSERT_TRUE(l.Reorder());
  // 0 | 2, 1, 2 | 0: the span's parts in reverse order, b and d kept left to right.
  EXPECT_EQ(l.Visual(), "a0 _0 <span0 d2 _1 אב1 _1 b2 span>0 _0 e0");
}

// Through the line builder: the seams resolve the line, the pen walk reverses the
// right-to-left stretch, and the reordering by levels turns b and d back around.
TEST(BidiReorder, TheLineBuilderReordersThroughItsSeams) {
  for (const char16_t* dir : {u"ltr", u"rtl"}) {
    const bool rtl = dir == std::u16string_view(u"rtl");
    const String outer = rtl ? u"\u05D2\u05D3" : u"a", last = rtl ? u"\u05D4\u05D5" : u"e";
    TBidiDocument d(String(u"<p id=owner dir=") + dir + u" style='text-align:left'>" + outer + u" <span dir=" +
                    (rtl ? u"ltr" : u"rtl") + u">b " + kAlef + u" d</span> " + last + u"</p>");
    std::vector<THtLineBlock*> b = d.Blocks();
    THtLineSize ls;
    for (THtLineBlock* r : b) d.Flow->AddToLineSize(d.Flow->CurrentLine(), r, ls);
    d.Flow->CalcCurrentLine(b.front(), b.back(), ls, 400, 0, true, true);
    std::vector<THtLineBlock*> v;
    for (THtLineBlock* r : b)
      if (r->LogicalWidth > 0) v.push_back(r);
    std::stable_sort(v.begin(), v.end(), [](const THtLineBlock* A, const THtLineBlock* B) { return A->Left < B->Left; });
    std::string order;
    for (const THtLineBlock* r : v) order += TBidiDocument::Name(r);
    // ltr: a, then the span's parts reversed (d, Hebrew, b), then e. rtl: the Hebrew
    // words at the sides read right to left, the ltr span between them left to right.
    EXPECT_EQ(order, rtl ? "הו_b_אב_d_גד" : "a_d_אב_b_e") << d.Dump();
  }
}

TEST(BidiReorder, SingleLevelsAreLeftToThePenWalk) {
  TLine l(u"<p id=owner>a <span dir=rtl>" + kAlef + u" " + kAlef + u"</span> e</p>");
  EXPECT_FALSE(l.Reorder());
  EXPECT_EQ(l.Visual(), "a-1 _-1 <span-1 אב-1 _-1 אב-1 span>-1 _-1 e-1");
}

TEST(BidiReorder, TrailingSpaceStaysAtTheParagraphLevel) {
  TLine l(u"<p id=owner style='white-space:pre'>a <span dir=rtl>b " + kAlef + u" d </span></p>");
  ASSERT_TRUE(l.Reorder());
  EXPECT_EQ(l.Visual(), "a0 _0 <span0 d2 _1 אב1 _1 b2 _0 span>0");
}

TEST(BidiReorder, TrailingSpanKeepsItsBox) {
  // The yellow span holds only the line's trailing space (hidden, collapsed): its box
  // stays at the line end around that space, and the bordered b stretches over it.
  TLine l(u"<p id=owner>a <span dir=rtl><b style='border:1px solid'>b " + kAlef +
          u" d<span id=y style='background:yellow;padding:0 2px'> </span></b></span></p>");
  ASSERT_TRUE(l.Reorder());
  EXPECT_EQ(l.Visual(), "a0 _0 <span0 b>0 d2 _1 אב1 _1 b2 span>0 <span0 <b2 span>0");
}

TEST(BidiReorder, HangingBlocksAndTabsBlockReordering) {
  TLine hanging(u"<p id=owner>a <span dir=rtl>b " + kAlef + u" d</span> e</p>");
  hanging.Blocks.front()->LogicalWidth = -4;
  EXPECT_FALSE(hanging.Reorder());
  TLine tab(u"<p id=owner style='white-space:pre'>a\t<span dir=rtl>b " + kAlef + u" d</span> e</p>");
  bool hasTab = false;
  for (THtLineBlock* b : tab.Blocks) hasTab = hasTab || b->Flags.Contains(trfTab);
  ASSERT_TRUE(hasTab) << tab.Doc.Dump();
  EXPECT_FALSE(tab.Reorder());
  EXPECT_FALSE(NeedsEmbeddedReorder(tab.Doc.Owner, tab.Blocks.front(), tab.Blocks.back()));
}

TEST(BidiReorder, EmbeddedReorderIsNeededForNeutralEdges) {
  struct TCase {
    String Html;
    bool Need;
  } cases[] = {
      // only right-to-left letters and no neutral edge
      {u"<p id=owner>a <span dir=rtl>" + kAlef + u"</span> e</p>", false},
      // a leading "!" inside the span, nothing of the span before it
      {u"<p id=owner>a <span dir=rtl>!" + kAlef + u"</span> e</p>", true},
      // a European digit in a neutral run, or a number before any Latin run
      {u"<p id=owner>a <span dir=rtl>!" + kAlef + u" \u00B2</span> e</p>", false},
      {u"<p id=owner>a <span dir=rtl>!" + kAlef + u" 12 b</span> e</p>", false},
      // no opposing element, only elements without a dir attribute or with other ones
      {u"<p id=owner>a <b>!" + kAlef + u"</b> <i class=k title=t>!</i> e</p>", false},
      // the opposing span after runs of other elements, among other attributes
      {u"<p id=owner>a <b>b</b> <i class=k>c</i> <span class=k dir=rtl title=t>!" + kAlef + u"</span> e</p>", true},
  };
  for (const TCase& c : cases) {
    TLine l(c.Html, false);
    EXPECT_EQ(NeedsEmbeddedReorder(l.Doc.Owner, l.Blocks.front(), l.Blocks.back()), c.Need)
        << ElementU8(c.Html) << "\n" << l.Doc.Dump();
  }
}

}  // namespace
}  // namespace vyk::tests

namespace vyk::tests {
namespace {

// A right-to-left paragraph with a Latin span whose content the pen walk reverses.
struct TMarkLine {
  explicit TMarkLine(const String& SpanStyle, const String& Attrs = {})
      : Doc(u"<p id=owner dir=rtl>" + kAlef + u" <span id=s" + Attrs + u" style='" + SpanStyle + u"'>ab cd</span> " + kAlef +
            u"</p>") {
    Blocks = Doc.Blocks();
    ResolveBidiRuns(Doc.Flow, Blocks.front(), Blocks.back());
    Span = Doc.ById(u"s");
  }
  THtLineBlock* Start() const { return Span->LineBlocks.GetBlock(0); }
  THtLineBlock* End() const { return Span->LineBlocks.GetBlock(1); }
  TBidiDocument Doc;
  std::vector<THtLineBlock*> Blocks;
  TElement* Span;
};

TEST(BidiMarks, PaddingFollowsTheVisualSidesAfterReversal) {
  // A left-to-right span: its start mark carries the left padding. The marks resolve to
  // the paragraph's direction, so the pen walk reverses only the content between them:
  // the end mark ends up at the content's visual left.
  TMarkLine l(u"padding:0 4px 0 10px", u" dir=ltr");
  ASSERT_EQ(l.Doc.Dump(), "אב:R _:R <span:R ab:L _:L cd:L span>:R _:R אב:R");
  EXPECT_FLOAT_EQ(l.Start()->LogicalWidth, 10);
  EXPECT_FLOAT_EQ(l.End()->LogicalWidth, 4);
  EXPECT_FALSE(HasBaseRunInOpposingDir(l.Doc.Owner, l.Blocks.front(), l.Blocks.back(), true));
  PlaceInlineMarks(l.Blocks.front(), l.Blocks.back(), true);
  EXPECT_FLOAT_EQ(l.End()->LogicalWidth, 10);  // visual left
  EXPECT_FLOAT_EQ(l.Start()->LogicalWidth, 4);  // visual right
  // An rtl span (by inheritance) already has its start side on the right: unchanged.
  TMarkLine r(u"padding:0 4px 0 10px");
  EXPECT_FLOAT_EQ(r.Start()->LogicalWidth, 4);
  PlaceInlineMarks(r.Blocks.front(), r.Blocks.back(), true);
  EXPECT_FLOAT_EQ(r.Start()->LogicalWidth, 4);
  EXPECT_FLOAT_EQ(r.End()->LogicalWidth, 10);
}

TEST(BidiMarks, NegativeMarginKeepsTheOrdinaryWidths) {
  TMarkLine l(u"padding:0 4px 0 10px;margin-left:-2px", u" dir=ltr");
  const float start = l.Start()->LogicalWidth, end = l.End()->LogicalWidth;
  PlaceInlineMarks(l.Blocks.front(), l.Blocks.back(), true);
  EXPECT_FLOAT_EQ(l.Start()->LogicalWidth, start);
  EXPECT_FLOAT_EQ(l.End()->LogicalWidth, end);
}

TEST(BidiMarks, EndMarkOfAnElementContinuedFromTheLineBefore) {
  TMarkLine l(u"padding:0 4px 0 10px");
  l.End()->LogicalWidth = 0;
  // The line starts inside the span: only its end mark is on it.
  THtLineBlock* first = l.Start()->NextBlock();
  PlaceInlineMarks(first, l.Blocks.back(), true);
  // An rtl element's end mark (its left side, 10 px) goes to the visual left.
  EXPECT_FLOAT_EQ(l.End()->LogicalWidth, 10);
}

TEST(BidiMarks, LeadingStartMarksKeepTheLineDirection) {
  // The line starts at the span; the paragraph's text before it ends in Latin, so the
  // span's start mark resolves left to right.
  TBidiDocument d(u"<p id=owner dir=rtl>xy <span id=s style='padding:0 3px'>ab</span> " + kAlef + u"</p>");
  THtLineBlock* start = d.ById(u"s")->LineBlocks.GetBlock(0);
  std::vector<THtLineBlock*> b = d.Blocks();
  ResolveBidiRuns(d.Flow, start, b.back());
  ASSERT_EQ(TBidiDocument::Dump({start, start->NextBlock(), start->NextBlock()->NextBlock()}), "<span:L ab:L span>:R");
  start->ResetIsolation();
  IsolateMarkedInlines(start, b.back(), d.Owner, true);
  EXPECT_EQ(start->Bidi, bdRTL);
  start->RestoreBidi();  // the next layout starts from the resolved direction again
  EXPECT_EQ(start->Bidi, bdLTR);
}

TEST(BidiMarks, BaseRunInsideAnOpposingElementSkipsMarkPlacement) {
  TBidiDocument d(u"<p id=owner>a <span dir=rtl>b " + kAlef + u"</span></p>");
  std::vector<THtLineBlock*> b = d.Blocks();
  ResolveBidiRuns(d.Flow, b.front(), b.back());
  EXPECT_TRUE(HasBaseRunInOpposingDir(d.Owner, b.front(), b.back(), false));
  EXPECT_FALSE(HasBaseRunInOpposingDir(d.Owner, b.front(), b.back(), true));  // not the owner's direction
}

TEST(BoxEdgeSniffing, BlockDisplaysTheEngineDoesNotModel) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"display:grid", true},
      {u"display: inline-grid", false},
      {u"display:flow-root", true},
      {u"display:block", false},  // modelled
      {u"display:grid;display:inline", false},
      {u"display:grid!important;display:inline", true},
      {u"display:inline/*x*/grid", false},  // a comment: only the four words are looked for
      {u"display:inline-/*x*/grid", true},
      {u"color:red/*grid*/", true},
      {u"display:-webkit-inline-box", false},
  };
  for (const auto& [style, block] : cases)
    EXPECT_EQ(DeclaresBlockDisplay(CompactStyle(style)), block) << ElementU8(style);
  TBidiDocument d(u"<p id=owner><span id=g style='display:grid'>x</span><span id=i style='display:inline-grid'>y</span></p>");
  EXPECT_TRUE(StyleDeclaresBlockDisplay(d.ById(u"g")));
  EXPECT_FALSE(StyleDeclaresBlockDisplay(d.ById(u"i")));
}

TEST(BoxEdgeSniffing, PlainInlineWrappers) {
  TBidiDocument d(
      u"<p id=owner><span id=plain>a</span><span id=v style='color:var(--c)'>b</span>"
      u"<span id=w style='writing-mode:vertical-rl'>c</span><span id=img style='content:url(x.png)'>d</span>"
      u"<math id=m style='padding:2px'><mi>x</mi></math><math id=m2><mi>y</mi></math>"
      u"<span id=pop popover>e</span><span id=h hidden=until-found>f</span><b id=b>g</b></p>");
  EXPECT_TRUE(RendersAsPlainInline(d.ById(u"plain")));
  EXPECT_FALSE(RendersAsPlainInline(d.ById(u"v")));  // var( is never plain
  EXPECT_FALSE(RendersAsPlainInline(d.ById(u"w")));
  EXPECT_FALSE(RendersAsPlainInline(d.ById(u"img")));
  EXPECT_TRUE(IsBoxedMath(d.ById(u"m")));
  EXPECT_FALSE(IsBoxedMath(d.ById(u"m2")));
  EXPECT_FALSE(RendersAsPlainInline(d.ById(u"m")));
  EXPECT_FALSE(RendersAsPlainInline(d.ById(u"pop")));
  EXPECT_TRUE(RendersAsPlainInline(d.ById(u"h")));
  EXPECT_TRUE(IsPhrasingInline(d.ById(u"b")));
  EXPECT_TRUE(IsNoBoxTag(d.ById(u"m")));
  EXPECT_TRUE(IsPlainInlineChain(TTestDocument::TextIn(d.ById(u"plain"))));
  EXPECT_FALSE(IsPlainInlineChain(TTestDocument::TextIn(d.ById(u"v"))));
}

TEST(BoxEdgeSniffing, StyleText) {
  EXPECT_EQ(CompactStyle(u" Display : Grid ;"), u"display:grid;");
  EXPECT_TRUE(AllDeclarationsIn(u"float:left;float:none!important", u"float", u"|none|left|right|"));
  EXPECT_FALSE(AllDeclarationsIn(u"float:left;float:inline-start", u"float", u"|none|left|right|"));
  EXPECT_TRUE(AllDeclarationsIn(u"color:red", u"float", u"|none|"));
  EXPECT_TRUE(AllDeclarationsIn(u"display:inline;display:bogus", u"display", u"|inline|", u"|inline|grid|"));
  EXPECT_EQ(EffectiveDeclaration(u"display:grid;display:inline", u"display", u"|grid|inline|"), u"inline");
  EXPECT_EQ(EffectiveDeclaration(u"xdisplay:grid", u"display", u"|grid|"), u"");
  EXPECT_TRUE(HasImageContent(u"content:linear-gradient(red,blue)"));
  EXPECT_FALSE(HasImageContent(u"content:'x'"));
  EXPECT_FALSE(HasImageContent(u"xcontent:url(a)"));
  EXPECT_TRUE(StyleKeepsInline(u"display:grid"));
  EXPECT_FALSE(StyleKeepsInline(u"display:block"));
}

TEST(BoxEdgeSniffing, VisibleInlineBoxes) {
  TBidiDocument d(
      u"<p id=owner><span id=plain>a</span><span id=bg style='background:yellow'>b</span>"
      u"<span id=rel style='position:relative'>c</span><span id=op style='opacity:0.5'>d</span>"
      u"<span id=f style='filter:blur(2px)'>e</span><span id=bad style='filter:blur(2)'>f</span>"
      u"<span id=auto style='margin-left:auto'>g</span><span id=ol style='outline:1px solid red'>h</span></p>");
  EXPECT_FALSE(HasVisibleInlineBox(d.ById(u"plain")));
  EXPECT_TRUE(HasVisibleInlineBox(d.ById(u"bg")));
  EXPECT_TRUE(HasVisibleInlineBox(d.ById(u"rel")));
  EXPECT_TRUE(HasVisibleInlineBox(d.ById(u"op")));
  EXPECT_TRUE(HasVisibleInlineBox(d.ById(u"f")));
  EXPECT_FALSE(HasVisibleInlineBox(d.ById(u"bad")));
  EXPECT_TRUE(HasVisibleInlineBox(d.ById(u"auto")));
  EXPECT_TRUE(HasVisibleInlineBox(d.ById(u"ol")));
}

}  // namespace
}  // namespace vyk::tests
