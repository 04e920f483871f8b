// Block-level boxes on lines of their own: alignment from auto margins and align
// attributes, top margins collapsing with the line above, clear, boxes with a formatting
// context of their own beside floats, and right-to-left lines.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htmldraw/text/BlockLines.h"

namespace vyk::tests {
namespace {

struct TBlockCase {
  const char* Name;
  const char16_t* Html;
  // Element k's margin box: left, top, width.
  float Left, Top, Width;
};

class BlockLines : public testing::TestWithParam<TBlockCase> {};

TEST_P(BlockLines, Table) {
  const TBlockCase& c = GetParam();
  TBreakDocument d(c.Html);
  d.Break(800, u"owner", true);
  TElement* k = d.Doc.ById(u"k");
  EXPECT_EQ(k->OuterRect.Left, c.Left);
  EXPECT_EQ(k->OuterRect.Top, c.Top);
  EXPECT_EQ(k->OuterRect.Right - k->OuterRect.Left, c.Width);
}

const TBlockCase kBlockCases[] = {
    {"plain block", u"<div id=owner><div id=k>x</div></div>", 0, 0, 800},
    {"auto margins centre", u"<div id=owner><div id=k style='width:200px;margin:0 auto'>x</div></div>", 300, 0, 200},
    {"auto left margin aligns right", u"<div id=owner><div id=k style='width:200px;margin-left:auto'>x</div></div>",
     600, 0, 200},
    {"text-align does not move blocks",
     u"<div id=owner style='text-align:center'><div id=k style='width:200px'>x</div></div>", 0, 0, 200},
    {"center element moves blocks", u"<center id=owner><div id=k style='width:200px'>x</div></center>", 300, 0, 200},
    {"align attribute moves blocks", u"<div id=owner align=right><div id=k style='width:200px'>x</div></div>", 600, 0,
     200},
    {"after a line", u"<div id=owner>ab<div id=k style='width:200px'>x</div></div>", 0, 20, 200},
    // The margin box starts at the line; its top margin lies inside it.
    {"top margin after a line", u"<div id=owner>ab<div id=k style='margin-top:10px'>x</div></div>", 0, 20, 800},
    // 10 px of the 15 px top margin collapse into the bottom margin above.
    {"collapsing margins",
     u"<div id=owner><div style='margin-bottom:10px'>a</div><div id=k style='margin-top:15px'>x</div></div>", 0, 20,
     800},
    // A percentage table is only as wide as its content until its layout: it is centred
    // with the width it is laid out at.
    {"percent table centred by its align attribute",
     u"<div id=owner><table id=k width='50%' align=center><tr><td>x</td></tr></table></div>", 200, 0, 400},
    {"percent table centred by auto margins",
     u"<div id=owner><table id=k style='width:50%;margin:0 auto'><tr><td>x</td></tr></table></div>", 200, 0, 400},
    {"percent table at the right", u"<div id=owner><table id=k style='width:25%;margin-left:auto'><tr><td>x</td></tr>"
     u"</table></div>", 600, 0, 200},
    {"rtl block at the right edge", u"<div id=owner dir=rtl><div id=k style='width:200px'>x</div></div>", 600, 0, 200},
    {"rtl auto margins centre", u"<div id=owner dir=rtl><div id=k style='width:200px;margin:0 auto'>x</div></div>",
     300, 0, 200},
    {"rtl auto right margin to the left",
     u"<div id=owner dir=rtl><div id=k style='width:200px;margin-right:auto'>x</div></div>", 0, 0, 200},
    {"rtl too wide for auto margins goes right",
     u"<div id=owner dir=rtl><div id=k style='width:900px;margin:0 auto'>x</div></div>", -100, 0, 900},
};

INSTANTIATE_TEST_SUITE_P(Boxes, BlockLines, testing::ValuesIn(kBlockCases), CaseName<TBlockCase>);

// The line takes the box's border box and its margins; the content ends below them.
TEST(BlockLines, LineTakesTheBoxAndItsMargins) {
  TBreakDocument d(u"<div id=owner>ab<div id=k style='margin:10px 0 6px;border:2px solid;height:30px'></div>cd</div>");
  d.Break(800, u"owner", true);
  TFlow* f = d.Flow();
  ASSERT_EQ(f->LineCount(), 3);
  EXPECT_EQ(f->Lines[1].Y, 20);
  EXPECT_EQ(f->Lines[1].Height, 10 + 34 + 6);
  EXPECT_EQ(f->Lines[2].Y, 70);
  TElement* k = d.Doc.ById(u"k");
  EXPECT_EQ(k->OuterRect.Top, 20);
  EXPECT_EQ(k->BorderRect().Top, 30);
  EXPECT_EQ(f->ContentBottom, 90);
}

// The alignment a box takes where its margins do not decide it: the owner's text-align
// (right here) only inside a table cell or an owner with a non-empty align attribute.
TEST(BlockLines, AlignFromTablesAndOwners) {
  struct TCase {
    const char16_t* Html;
    THAlign Align;
  } cases[] = {
      {u"<div id=owner style='text-align:right'><div id=k align=center>x</div></div>", thLeft},
      {u"<div id=owner style='text-align:right;display:table-cell'><div id=k>x</div></div>", thRight},
      {u"<div id=owner style='text-align:right' align=''><div id=k>x</div></div>", thLeft},
      {u"<div id=owner style='text-align:right'><div id=k style='margin:0 auto'>x</div></div>", thCenter},
      {u"<div id=owner style='text-align:right'><div id=k style='margin-right:auto'>x</div></div>", thLeft},
  };
  for (const TCase& c : cases) {
    TBreakDocument d(c.Html);
    d.Break(800);
    TElement* owner = d.Doc.ById(u"owner");
    EXPECT_EQ(int(BlockLineAlign(d.Doc.ById(u"k"), owner, owner->BaseStyle()->TextAlign())), int(c.Align))
        << ElementU8(String(c.Html));
  }
}

}  // namespace
}  // namespace vyk::tests
