// The rectangles an inline element covers on the lines of its container, the line it
// ends on, and the line blocks found under and nearest to a point. Text is measured 8 px
// a character, lines 20 px high with an ascent of 16.
#include <gtest/gtest.h>

#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {
namespace {

// "aa " then a span over five lines of a 100 px box: bbbb cccc | dddd eeee | ffff gggg |
// hhhh iiii | jjjj, then " zz".
struct TFiveLines : TTextRunsDocument {
  explicit TFiveLines(const String& SpanStyle = u"margin-left:3px;margin-right:5px")
      : TTextRunsDocument(u"<html><body style='margin:0'><div id=owner style='width:100px'>aa <span id=s style='" +
                          SpanStyle + u"'>bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj</span> zz</div></body></html>") {
    Doc.Doc->CalcSize(800, 600);
  }
  TElement* Span() const { return Doc.ById(u"s"); }
  TFlow* OwnerFlow() const { return Owner()->SelfFlow.get(); }
};

std::string RectText(const TRectF& R) {
  return std::to_string(int(R.Left)) + "," + std::to_string(int(R.Top)) + "," + std::to_string(int(R.Right)) + "," +
         std::to_string(int(R.Bottom));
}

TEST(ElementLineRects, EachLineOfABrokenInlineHasItsOwnRectangle) {
  TFiveLines d;
  TElement* s = d.Span();
  ASSERT_EQ(s->StartLine(), 0);
  ASSERT_EQ(s->EndLine(), 4);
  // Words are 32 px and spaces 8; line 0 starts after "aa " (24 px) and the 3 px margin
  // mark, the last line ends at "jjjj" before the 5 px right margin mark.
  const char* expected[] = {"27,0,99,20", "0,20,72,40", "0,40,72,60", "0,60,72,80", "0,80,32,100"};
  for (int32_t line = 0; line < 5; ++line) EXPECT_EQ(RectText(s->Rects(line)), expected[line]) << "line " << line;
  // Vertical padding widens every line's rectangle.
  TFiveLines padded(u"padding-top:2px;padding-bottom:3px");
  EXPECT_EQ(RectText(padded.Span()->Rects(3)), "0,58,72,83");
}

TEST(ElementLineRects, BlockBoxesAndSingleBlocksAnswerTheBorderBox) {
  TFiveLines d;
  TElement* owner = d.Owner();
  for (int32_t line : {0, 3}) EXPECT_EQ(RectText(owner->Rects(line)), RectText(owner->BorderRect()));
  float hang = -1;
  EXPECT_EQ(RectText(d.Span()->RectsEx(1, true, hang)), "0,20,72,40");
  EXPECT_EQ(hang, 0);
}

TEST(ElementLineRects, StartLineOfAnElementNeverLaidOutIsZero) {
  TTestDocument d(u"<p id=p>x</p>");
  EXPECT_EQ(d.ById(u"p")->StartLine(), 0);
  EXPECT_EQ(d.ById(u"p")->EndLine(), 0);
}

TEST(ElementLineRects, ClampHiddenLinesAreNotTheEndLine) {
  // The last line of the span hidden as a line clamp hides it: with the clamp's list the
  // end is the last line still shown; without it the hidden end mark is stepped over.
  for (const bool listed : {true, false}) {
    SCOPED_TRACE(listed);
    TFiveLines d;
    TFlow* f = d.OwnerFlow();
    for (THtLineBlock* b = f->FirstBlock; b; b = b->NextBlock())
      if (b->Line == 4) {
        b->Flags.Include(trfHidden);
        if (listed) f->EditClamp().ClampHidden.push_back(b);
      }
    EXPECT_EQ(d.Span()->EndLine(), listed ? 3 : 0);
  }
}

TEST(ElementLineRects, LineBlockAtAPointFiltersByTagAndClimbs) {
  TFiveLines d;
  // Inside "dddd" on line 1.
  const struct {
    const char16_t* Tag;
    const char* Found;
  } cases[] = {{u"", "text dddd"}, {u"span", "span"}, {u"*", "span"}, {u"img", "nothing"}, {u"div", "div"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Tag));
    THtLineBlock* res = nullptr;
    d.Doc.Doc->GetLineBlockAt(10, 25, c.Tag, u"", res, THtDrawInfo{}, false);
    std::string found = "nothing";
    if (res) found = res->IsText() ? "text " + ElementU8(res->Text()) : ElementU8(res->E->Tag());
    EXPECT_EQ(found, c.Found);
  }
  THtLineBlock* res = nullptr;
  d.Doc.Doc->GetLineBlockAt(10, 25, u"", u"", res, THtDrawInfo{}, true);
  EXPECT_EQ(res, nullptr) << "a point outside a clip finds nothing";
}

TEST(ElementLineRects, NearestLineBlock) {
  TFiveLines d;
  // Line 4 holds jjjj 0-32, the end mark 32-37, a space 37-45 and zz 45-61.
  const struct {
    float X, Y;
    float Left;
  } cases[] = {{45, 25, 40}, {4, 25, 0}, {40, 500, 37}, {200, 500, 45}, {-5, 85, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
    THtLineBlock* b = d.Owner()->GetNearestLineBlockAt(c.X, c.Y);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Left, c.Left);
  }
}

}  // namespace
}  // namespace vyk::tests
