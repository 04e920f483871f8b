// Floats in the line breaker: lines narrowed beside floats, floats that do not fit the
// room left go below the line, a later float never above an earlier one, lines and
// atomic boxes that move down to fit, and block boxes beside or below floats.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htmlcss/BlockFloats.h"

namespace vyk::tests {
namespace {

struct TFloatCase {
  const char* Name;
  const char16_t* Html;
  float Width;
  // The lines, and element k's margin box: left, top, width.
  const char* Lines;
  float Left, Top, KWidth;
};

class LineFloats : public testing::TestWithParam<TFloatCase> {};

TEST_P(LineFloats, Table) {
  const TFloatCase& c = GetParam();
  TBreakDocument d(c.Html);
  d.Break(c.Width, u"owner", true);
  EXPECT_EQ(d.Lines(), c.Lines);
  TElement* k = d.Doc.ById(u"k");
  ASSERT_TRUE(k);
  EXPECT_EQ(k->OuterRect.Left, c.Left);
  EXPECT_EQ(k->OuterRect.Top, c.Top);
  EXPECT_EQ(k->OuterRect.Right - k->OuterRect.Left, c.KWidth);
}

const TFloatCase kFloatCases[] = {
    {"words beside a float",
     u"<div id=owner><div id=k style='float:left;width:100px;height:30px'></div>ab cd ef gh ij</div>", 200,
     "|ab cd ef gh[ ]| 88\n|ij| 16\n", 0, 0, 100},
    {"right float", u"<div id=owner><div id=k style='float:right;width:100px;height:30px'></div>ab cd ef gh ij</div>",
     200, "|ab cd ef gh[ ]| 88\n|ij| 16\n", 100, 0, 100},
    {"float wider than the room goes below the line",
     u"<div id=owner>abcdefghij<div id=k style='float:left;width:150px;height:10px'></div> x</div>", 200,
     "|abcdefghij x| 96\n", 0, 20, 150},
    {"second float never above the first",
     u"<div id=owner>abcdefghij<div style='float:left;width:150px;height:10px'></div>"
     u"<div id=k style='float:right;width:10px;height:10px'></div>x</div>",
     200, "|abcdefghijx| 88\n", 190, 20, 10},
    {"words move down beside a float",
     u"<div id=owner><div id=k style='float:left;width:150px;height:30px'></div>abcdefgh ij</div>", 200,
     "|abcdefgh ij| 88\n", 0, 0, 150},
    {"inline-block without room moves down",
     u"<div id=owner><div style='float:left;width:200px;height:30px'></div>"
     u"<span id=k style='display:inline-block;width:50px;height:10px'></span></div>",
     200, "|| 50\n", 0, 30, 50},
    {"overflow hidden box narrows beside a float",
     u"<div id=owner><div style='float:left;width:300px;height:30px'></div><div id=k style='overflow:hidden'>x</div></div>",
     800, "|| 500\n", 300, 0, 500},
    {"overflow hidden box too wide drops below a float",
     u"<div id=owner><div style='float:left;width:300px;height:30px'></div>"
     u"<div id=k style='overflow:hidden;min-width:600px'>x</div></div>",
     800, "|| 800\n", 0, 30, 800},
    {"clear", u"<div id=owner><div style='float:left;width:300px;height:30px'></div><div id=k style='clear:left'>x</div></div>",
     800, "|| 800\n", 0, 30, 800},
};

INSTANTIATE_TEST_SUITE_P(Floats, LineFloats, testing::ValuesIn(kFloatCases), CaseName<TFloatCase>);

TEST(LineFloats, WordsBesideAFloatStartAfterIt) {
  TBreakDocument d(u"<div id=owner><div style='float:left;width:150px;height:30px'></div>abcdefgh ij</div>");
  d.Break(200, u"owner", true);
  EXPECT_EQ(d.Flow()->Lines[0].Y, 30);
  TBreakDocument n(u"<div id=owner><div style='float:left;width:100px;height:30px'></div>ab cd</div>");
  n.Break(200, u"owner", true);
  EXPECT_EQ(n.Flow()->Lines[0].Y, 0);
  EXPECT_EQ(n.Text()->FirstRun()->Left, 100);
}

// A float's min width with its margins, rounded up, raises the min-content width of its
// block container's flow, and the container's content grows to hold it.
TEST(LineFloats, FloatMinWidthRaisesTheFlowsMin) {
  TBreakDocument d(u"<body id=body><div id=owner><div id=k style='float:left;min-width:120px;margin:0 3.3px;height:5px'>"
                   u"</div>ab</div></body>");
  d.Break(800, u"owner", true);
  TElement* body = d.Doc.ById(u"body");
  ASSERT_EQ(d.Doc.ById(u"k")->BlockContainer(), body);
  EXPECT_EQ(body->SelfFlow->MinWidth, 127);
  EXPECT_GE(body->ContentHeight, 5);
}

}  // namespace
}  // namespace vyk::tests
