// Box building: which flows elements and their generated boxes build into, the runs of
// block, atomic, replaced and inline boxes, used sizes from natural sizes, min-content and
// max-content widths, the layout budget, and a fixture's boxes per flow as a pinned dump.
// Set VYK_UPDATE_DUMPS=1 to write the dumps afresh after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "tests/vyk/htmldraw/FlowDump.h"
#include "tests/vyk/htmldraw/element/BoxFixture.h"
#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htcanvas/PagedExporter.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TTestPicture, TElement);

namespace tests {
namespace {

// Markup with "x-pic" elements as test pictures and text measured 8 px a character in
// lines of 20 px (ascent 16), laid out from a root 800 px wide.
struct TBoxDocument : TEightPxFonts, TTestDocument {
  explicit TBoxDocument(const String& Html)
      : TTestDocument(Html, [this](THtDocument& D) {
          RegisterElementClass(u"x-pic", &TTestPicture::ClassInfo);
          D.CanvasClass = &fuzz::FixedPitchCanvasClass;
          D.FontCollection = &Fonts;
        }) {}

  void Build() {
    Doc->InnerWidth = 800;
    Doc->OuterRect = TRectF{0, 0, 800, 600};
    Doc->CalcBoxes(nullptr);
  }
  THtLineBlock* Run(std::u16string_view Id, int32_t Index = 0) const {
    TElement* e = ById(Id);
    return e && e->LineBlocks.Count() > Index ? e->LineBlocks.GetBlock(Index) : nullptr;
  }
};

bool Built(TElement* E) { return E->LineBlocks.Count() > 0; }

TEST(BoxBuilding, DisplayNoneBuildsNothing) {
  TBoxDocument d(u"<div id=a>x<p id=n style='display:none'><span id=s>y</span></p><p id=b>z</p></div>");
  TElement* n = d.ById(u"n");
  n->SetFlag(efSpellChecked, true);
  d.ById(u"b")->SetFlag(efSpellChecked, true);
  d.Build();
  EXPECT_FALSE(Built(n));
  EXPECT_FALSE(Built(d.ById(u"s")));
  EXPECT_FALSE(n->SelfFlow);
  EXPECT_TRUE(n->HasFlag(efSpellChecked));  // kept: nothing new to check
  EXPECT_TRUE(Built(d.ById(u"b")));
  EXPECT_FALSE(d.ById(u"b")->HasFlag(efSpellChecked));
  // Called straight, the element still builds nothing.
  n->CalcBoxes(d.ById(u"a")->SelfFlow.get());
  EXPECT_FALSE(Built(n));
}

TEST(BoxBuilding, BlocksRunIntoTheirContainersFlow) {
  TBoxDocument d(u"<div id=a><p id=p1>x</p><p id=p2 style='height:30px;margin:5px'>y</p></div>");
  d.Build();
  TElement* a = d.ById(u"a");
  ASSERT_TRUE(a->SelfFlow);
  TFlow* f = a->SelfFlow.get();
  ASSERT_EQ(f->FirstBlock, d.Run(u"p1"));
  EXPECT_EQ(f->FirstBlock->NextBlock(), d.Run(u"p2"));
  EXPECT_EQ(f->LastBlock, d.Run(u"p2"));
  THtLineBlock* r = d.Run(u"p2");
  EXPECT_TRUE(r->Flags.Contains(trfBlock));
  EXPECT_FLOAT_EQ(r->XSize(), a->InnerWidth);  // margin box across the container
  EXPECT_FLOAT_EQ(r->YSize(), 30);             // a fixed height
  EXPECT_FLOAT_EQ(r->Ascent, 30);
  // Vertical margins come from the layout pass; the next build reuses the run and adds them.
  TElement* p2 = d.ById(u"p2");
  p2->MarginTop = p2->MarginBottom = 5;
  d.Build();
  EXPECT_EQ(d.Run(u"p2"), r);
  EXPECT_EQ(p2->LineBlocks.Count(), 1);
  EXPECT_FLOAT_EQ(r->YSize(), 40);
  EXPECT_FLOAT_EQ(r->Ascent, 40);
  EXPECT_EQ(a->SelfFlow->LastBlock, r);
}

TEST(BoxBuilding, OwnFlowsOfGeneratedBoxes) {
  TBoxDocument d(
      u"<style>#i::before, #d::before { content: 'g' }</style>"
      u"<div><img id=i style='display:block'><div id=d></div></div>");
  d.Build();
  EXPECT_FALSE(d.ById(u"i")->SelfFlow);  // an image keeps its ::before out of a flow
  TElement* div = d.ById(u"d");
  ASSERT_TRUE(div->SelfFlow);
  ASSERT_TRUE(div->Before());
  EXPECT_EQ(div->SelfFlow->FirstBlock, TElement::From(div->Before())->LineBlocks.GetBlock(0));
}

TEST(BoxBuilding, AfterBoxOfABlockBuiltWithoutFlow) {
  TBoxDocument d(u"<style>#b::after { content: 'z' }</style><div id=c><div id=b>x</div></div>");
  d.Build();
  TElement* b = d.ById(u"b");
  TElement* after = TElement::From(b->After());
  ASSERT_TRUE(after);
  EXPECT_EQ(after->Container, b);
  after->SetFlag(efSpellChecked, true);
  b->CalcBoxes(nullptr);
  EXPECT_FALSE(after->HasFlag(efSpellChecked));  // its container is the block: built
  after->Container = d.ById(u"c");
  after->SetFlag(efSpellChecked, true);
  b->CalcBoxes(nullptr);
  EXPECT_TRUE(after->HasFlag(efSpellChecked));  // not built without a flow
  b->CalcBoxes(d.ById(u"c")->SelfFlow.get());
  EXPECT_FALSE(after->HasFlag(efSpellChecked));
}

TEST(BoxBuilding, InlineMarks) {
  TBoxDocument d(
      u"<p id=p><span id=e style='margin-right:3px;border-right:2px solid;padding-right:4px'></span>"
      u"<span id=r dir=rtl style='direction:rtl;padding-left:7px;padding-right:1px'><b id=k>x</b></span></p>");
  d.Build();
  TElement* e = d.ById(u"e");
  THtLineBlock* start = d.Run(u"e", 0);
  THtLineBlock* end = d.Run(u"e", 1);
  ASSERT_TRUE(start && end);
  EXPECT_TRUE(start->Flags.Contains(trfInlineStart));
  EXPECT_TRUE(start->Flags.Contains(trfProhibitRightBreak));
  EXPECT_FLOAT_EQ(start->XSize(), 0);  // no children: a start mark of no width
  EXPECT_FLOAT_EQ(e->InlineMarkWidth(false), 0);
  EXPECT_TRUE(end->Flags.Contains(trfInlineEnd));
  EXPECT_FLOAT_EQ(end->XSize(), 9);
  EXPECT_FLOAT_EQ(e->InlineMarkWidth(true), 9);
  EXPECT_EQ(start->NextBlock(), end);
  EXPECT_FALSE(e->SelfFlow);
  // Right-to-left: the start mark takes the right padding, the end mark the left one.
  TElement* r = d.ById(u"r");
  EXPECT_FLOAT_EQ(d.Run(u"r", 0)->XSize(), 1);
  EXPECT_FLOAT_EQ(d.Run(u"r", 1)->XSize(), 7);
  EXPECT_FLOAT_EQ(r->InlineMarkWidth(false), 1);
  EXPECT_FLOAT_EQ(r->InlineMarkWidth(true), 7);
  // The children's runs sit between the marks in the block's flow.
  THtLineBlock* kStart = d.Run(u"k", 0);
  EXPECT_EQ(d.Run(u"r", 0)->NextBlock(), kStart);
  EXPECT_EQ(d.ById(u"p")->SelfFlow->LastBlock, d.Run(u"r", 1));
}

// The marks of an element with children are as tall as its font's line: the first text
// child's font, else the style's; the baseline is the font's ascent below the top border,
// or a given height.
TEST(BoxBuilding, InlineMarkHeights) {
  TBoxDocument d(
      u"<p><span id=t style='border-top:3px solid'>x</span><span id=s><b>y</b></span>"
      u"<span id=h style='height:30px'>z</span></p>");
  d.Build();
  const struct {
    const char16_t* Id;
    float Ascent;
  } cases[] = {{u"t", 19}, {u"s", 16}, {u"h", 30}};
  for (const auto& c : cases) {
    THtLineBlock* start = d.Run(c.Id, 0);
    THtLineBlock* end = d.Run(c.Id, 1);
    ASSERT_TRUE(start && end) << ElementU8(c.Id);
    EXPECT_FLOAT_EQ(d.ById(c.Id)->InnerHeight, 20) << ElementU8(c.Id);
    EXPECT_FLOAT_EQ(start->YSize(), 20) << ElementU8(c.Id);
    EXPECT_FLOAT_EQ(start->Ascent, c.Ascent) << ElementU8(c.Id);
    EXPECT_FLOAT_EQ(end->YSize(), 20) << ElementU8(c.Id);
    EXPECT_FLOAT_EQ(end->Ascent, c.Ascent) << ElementU8(c.Id);
    EXPECT_TRUE(start->NextBlock()->IsText() || start->NextBlock()->E->Tag() == u"b") << ElementU8(c.Id);
  }
}

// Used sizes of a picture with a natural size of 400 x 100 that keeps its ratio, inline
// (an atomic run of its margin box) and as a block (definite, its run as tall as it).
TEST(BoxBuilding, PictureSizes) {
  struct TCase {
    bool Block;
    const char16_t* Style;
    float W, H;
  };
  const TCase cases[] = {
      {false, u"", 400, 100},
      {false, u"width:200px", 200, 50},  // keeps the natural 4:1 ratio
      {false, u"height:50px", 200, 50},
      {false, u"width:100px;height:80px", 100, 80},
      {false, u"width:200px;max-height:20px", 200, 20},
      {false, u"max-width:100px", 100, 25},  // no size given: the ratio holds under a limit
      {false, u"max-height:20px", 80, 20},
      {false, u"min-width:800px", 800, 200},
      {false, u"width:200px;height:60px;padding:5px;box-sizing:border-box", 190, 50},
      {true, u"", 400, 100},
      {true, u"width:200px", 200, 50},
      {true, u"height:50px", 200, 50},
      {true, u"max-width:100px", 100, 25},
      {true, u"max-height:20px", 80, 20},
      {true, u"min-height:150px", 400, 150},
  };
  for (const TCase& c : cases) {
    const String style = String(c.Block ? u"display:block;" : u"") + c.Style;
    TBoxDocument d(u"<div><x-pic id=x style='" + style + u"'></x-pic></div>");
    d.Build();
    const std::string what = ElementU8(style);
    TElement* x = d.ById(u"x");
    EXPECT_FLOAT_EQ(x->InnerWidth, c.W) << what;
    EXPECT_FLOAT_EQ(x->InnerHeight, c.H) << what;
    EXPECT_FLOAT_EQ(x->ContentHeight, c.H) << what;
    THtLineBlock* r = d.Run(u"x");
    ASSERT_TRUE(r) << what;
    EXPECT_EQ(x->LineBlocks.Count(), 1) << what;
    EXPECT_EQ(x->GetParent()->SelfFlow->FirstBlock, r) << what;
    if (c.Block) {
      EXPECT_TRUE(x->SizeFlags & SizeFlagBit(sfDefiniteHeight)) << what;
      EXPECT_FLOAT_EQ(x->CalcHeight(), c.H) << what;
      EXPECT_FLOAT_EQ(r->YSize(), c.H) << what;
    } else {
      EXPECT_FLOAT_EQ(r->XSize(), c.W + x->InnerDeltaX() + x->OuterDeltaX()) << what;
      EXPECT_FLOAT_EQ(r->Ascent, r->LogicalHeight) << what;
      EXPECT_EQ(r->Bidi, bdNeutral) << what;
    }
  }
}

TEST(BoxBuilding, InlineBlockBaselines) {
  TBoxDocument d(
      u"<p><span id=t style='display:inline-block;height:40px;border:2px solid'></span>"
      u"<span id=m style='display:inline-block;height:40px;border:2px solid;vertical-align:middle'></span>"
      u"<span id=w style='display:inline-block;height:40px;padding:4px;border:2px solid;white-space:nowrap'>"
      u"<b>x</b></span></p>");
  d.Build();
  THtLineBlock* t = d.Run(u"t");
  ASSERT_TRUE(t);
  EXPECT_FLOAT_EQ(t->YSize(), 44);  // height and borders
  EXPECT_FLOAT_EQ(t->Ascent, 42);   // the bottom border edge less the top border
  EXPECT_TRUE(t->Flags.Contains(trfBreakBefore));
  EXPECT_TRUE(t->Flags.Contains(trfBreakAfter));
  EXPECT_EQ(t->Start, 1);
  EXPECT_EQ(t->Count, 1);
  EXPECT_FLOAT_EQ(d.Run(u"m")->Ascent, 21);  // halved
  EXPECT_EQ(d.Run(u"m")->VAlign, vaMiddle);
  // With content: the bottom padding and border edge; nowrap gives no break chances.
  THtLineBlock* w = d.Run(u"w");
  EXPECT_FLOAT_EQ(w->YSize(), 52);
  EXPECT_FLOAT_EQ(w->Ascent, 46);
  EXPECT_FALSE(w->Flags.Contains(trfBreakBefore));
  // The top margin, once the layout pass has set it, lowers the baseline of an empty box.
  d.ById(u"t")->MarginTop = 3;
  d.Build();
  EXPECT_FLOAT_EQ(t->Ascent, 39);
}

TEST(BoxBuilding, FloatRaisesTheBlockContainersMinimum) {
  TBoxDocument d(
      u"<div id=c style='overflow:hidden'><p><span id=f style='float:left;width:120px;padding:5px'></span></p></div>");
  d.Build();
  TElement* f = d.ById(u"f");
  EXPECT_FLOAT_EQ(f->MinContentWidth(), 120);
  EXPECT_GE(d.ById(u"c")->SelfFlow->MinWidth, 130);
  EXPECT_GE(d.Run(u"f")->XSize(), 120);
}

TEST(BoxBuilding, MinAndMaxContentWidths) {
  TBoxDocument d(
      u"<div id=a style='width:300px'></div>"
      u"<div id=b style='width:250px;padding:0 10px;box-sizing:border-box'>x</div>"
      u"<div id=m style='max-width:100px'><span id=w style='display:inline-block;width:150px'></span></div>");
  d.Build();
  TElement* a = d.ById(u"a");
  EXPECT_FALSE(a->SelfFlow);
  EXPECT_FLOAT_EQ(a->ContentWidth, 300);  // fixed width without a flow
  EXPECT_FLOAT_EQ(a->MaxContentWidth(), 300);
  EXPECT_FLOAT_EQ(d.ById(u"b")->MinContentWidth(), 230);
  EXPECT_GE(d.ById(u"b")->SelfFlow->MinWidth, 230);
  TFlow* m = d.ById(u"m")->SelfFlow.get();
  EXPECT_FLOAT_EQ(m->MinWidth, 150);
  EXPECT_FLOAT_EQ(m->MaxContentWidth, 100);  // capped by max-width
  EXPECT_FLOAT_EQ(m->FlexPureMin, 150);
}

// A cell alone in its table's columns takes the table's width; a cell beside another does not.
TEST(BoxBuilding, CellOfAOneColumnTableIsDefiniteInWidth) {
  TBoxDocument d(
      u"<table id=t1 style='width:300px'><tr id=r1><td id=one>a<tr><td id=below>b</table>"
      u"<table style='width:300px'><tr id=r2><td id=left>a<td id=right>b</table>");
  d.Build();
  auto definite = [&](std::u16string_view Id) { return (d.ById(Id)->SizeFlags & SizeFlagBit(sfDefiniteWidth)) != 0; };
  ASSERT_TRUE(definite(u"r1"));
  ASSERT_TRUE(definite(u"r2"));
  EXPECT_TRUE(definite(u"one"));
  EXPECT_TRUE(definite(u"below"));
  EXPECT_FALSE(definite(u"left"));
  EXPECT_FALSE(definite(u"right"));
}

TEST(BoxBuilding, SpentBudgetBuildsNoChild) {
  TBoxDocument d(u"<div id=a><p id=p>x</p><p id=q>y</p></div>");
  d.Doc->SetLayoutBudgetMS(1);
  // The budget started a second ago.
  d.Doc->FLayoutBudgetStart = HtExportTickCount() - 1000;
  d.ById(u"a")->SetFlag(efSpellChecked, true);
  d.Build();
  EXPECT_TRUE(d.Doc->LayoutTimedOut);
  EXPECT_TRUE(d.ById(u"a")->HasFlag(efSpellChecked));
  EXPECT_FALSE(Built(d.ById(u"p")));
  EXPECT_FALSE(Built(d.ById(u"q")));
  // Text is measured within the same budget and at the document's font scale.
  const TTextLayoutSeams& seams = TextLayoutSeams();
  ASSERT_TRUE(seams.HasLayoutBudget && seams.LayoutBudgetSpent && seams.FontScale);
  EXPECT_TRUE(seams.HasLayoutBudget(d.Doc.get()));
  EXPECT_TRUE(seams.LayoutBudgetSpent(d.Doc.get()));
  d.Doc->FontScale = 1.5f;
  EXPECT_FLOAT_EQ(seams.FontScale(d.Doc.get()), 1.5f);
  d.Doc->FontScale = 1;
  // Latched; a new budget starts afresh.
  EXPECT_TRUE(d.Doc->LayoutBudgetSpent());
  d.Doc->SetLayoutBudgetMS(0);
  EXPECT_FALSE(d.Doc->LayoutBudgetSpent());
  d.Build();
  EXPECT_TRUE(Built(d.ById(u"q")));
}

class BoxDump : public testing::TestWithParam<const char*> {};

TEST_P(BoxDump, MatchesTheCheckedInDump) {
  const std::filesystem::path dir = ::tests::DataDir() / "htmldraw";
  const std::string name = GetParam();
  TBoxDocument doc(platform::Utf8ToString(::tests::ReadFileText(dir / (name + ".html"))));
  doc.Build();
  const std::string dump = DumpFlows(doc.Doc.get());
  const std::filesystem::path expected = dir / (name + ".dump");
  if (const char* update = std::getenv("VYK_UPDATE_DUMPS"); update && *update == '1')
    ::tests::WriteFileText(expected, dump);
  EXPECT_EQ(dump, ::tests::ReadFileText(expected));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BoxDump, testing::Values("box-building"));

}  // namespace
}  // namespace tests
}  // namespace vyk
