// Flex lines: resolving flexible lengths, justify-content's lead and gaps, item sizes
// from flex-basis and min/max, and whole documents laid out in flex lines (text 8 px a
// character, lines 20 px). The fixture layouts are pinned as a geometry dump.
// Set VYK_UPDATE_DUMPS=1 to write the dump afresh after a deliberate change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htmldraw/FlowDump.h"
#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmldraw/text/FlexLines.h"
#include "vyk/htmldraw/text/FlexMemo.h"

namespace vyk::tests {
namespace {

// --- resolving flexible lengths

struct TResolveCase {
  const char* Name;
  float M;
  // Per item: base, min, max, grow, shrink, extras.
  std::vector<std::array<float, 6>> Items;
  std::vector<float> Expected;
};

class ResolveFlexibleLengthsTable : public testing::TestWithParam<TResolveCase> {};

TEST_P(ResolveFlexibleLengthsTable, FinalSizes) {
  const TResolveCase& c = GetParam();
  std::vector<TFlexItem> items;
  for (const auto& v : c.Items) {
    TFlexItem it;
    it.Base = v[0];
    it.Min = v[1];
    it.Max = v[2];
    it.Grow = v[3];
    it.Shrink = v[4];
    it.Extras = v[5];
    it.Size = std::max(it.Min, std::min(it.Max, it.Base));
    items.push_back(it);
  }
  ResolveFlexibleLengths(items, c.M);
  ASSERT_EQ(items.size(), c.Expected.size());
  for (size_t i = 0; i < items.size(); ++i) EXPECT_NEAR(items[i].Size, c.Expected[i], 0.01) << "item " << i;
}

constexpr float kBig = 1e9f;

const TResolveCase kResolveCases[] = {
    // Shrinking weighs by the inner base sizes: three equal items share the overflow.
    {"three 100 in 250 shrink", 250, {{100, 0, kBig, 0, 1, 0}, {100, 0, kBig, 0, 1, 0}, {100, 0, kBig, 0, 1, 0}},
     {83.33f, 83.33f, 83.33f}},
    // Padding does not shrink: 20 of each base is extras; the 40 px overflow is shared 80:40.
    {"shrink by inner base", 120, {{100, 20, kBig, 0, 1, 20}, {60, 20, kBig, 0, 1, 20}}, {73.33f, 46.67f}},
    // A sum of grow factors below 1 takes only that share of the free space.
    {"grow 0.5 caps at half", 200, {{100, 0, kBig, 0.5f, 1, 0}}, {150}},
    {"grow 0.25 and 0.25", 200, {{50, 0, kBig, 0.25f, 1, 0}, {50, 0, kBig, 0.25f, 1, 0}}, {75, 75}},
    {"grow 1 and 3", 400, {{100, 0, kBig, 1, 1, 0}, {100, 0, kBig, 3, 1, 0}}, {150, 250}},
    // The max freezes the first item; the rest of the space goes to the second.
    {"max violation refreezes", 400, {{100, 0, 120, 1, 1, 0}, {100, 0, kBig, 1, 1, 0}}, {120, 280}},
    // The min stops one item shrinking; the other takes the rest of the overflow.
    {"min violation", 150, {{100, 90, kBig, 0, 1, 0}, {100, 0, kBig, 0, 1, 0}}, {90, 60}},
    {"no grow keeps sizes", 400, {{100, 0, kBig, 0, 1, 0}, {50, 0, kBig, 0, 1, 0}}, {100, 50}},
    {"shrink 0 overflows", 100, {{100, 0, kBig, 0, 0, 0}, {100, 0, kBig, 0, 0, 0}}, {100, 100}},
    // Equal sum and room counts as shrinking with nothing to share.
    {"exact fit", 200, {{100, 0, kBig, 1, 1, 0}, {100, 0, kBig, 1, 1, 0}}, {100, 100}},
};

INSTANTIATE_TEST_SUITE_P(Flex, ResolveFlexibleLengthsTable, testing::ValuesIn(kResolveCases), CaseName<TResolveCase>);

// --- justify-content

struct TLeadCase {
  const char* Name;
  TCSSJustifyContent J;
  float Free;
  int32_t N;
  float ShrinkSum;
  bool Overflowing;
  float Lead, Gap;
};

class FlexLeadTable : public testing::TestWithParam<TLeadCase> {};

TEST_P(FlexLeadTable, LeadAndGap) {
  const TLeadCase& c = GetParam();
  float lead = -99, gap = -99;
  FlexLeadAndGap(c.J, c.Free, c.N, c.ShrinkSum, c.Overflowing, lead, gap);
  EXPECT_NEAR(lead, c.Lead, 0.01);
  EXPECT_NEAR(gap, c.Gap, 0.01);
}

const TLeadCase kLeadCases[] = {
    {"start", jcFlexStart, 100, 2, 2, false, 0, 0},
    {"end", jcFlexEnd, 100, 2, 2, false, 100, 0},
    {"center of a 200 px line in 250", jcCenter, 50, 2, 2, false, 25, 0},
    {"space between", jcSpaceBetween, 100, 3, 3, false, 0, 50},
    {"space between one item", jcSpaceBetween, 100, 1, 1, false, 0, 100},
    {"space around two 50 in 200", jcSpaceAround, 100, 2, 2, false, 33.33f, 33.33f},
    {"no free space", jcCenter, 0.005f, 2, 2, false, 0, 0},
    // Overflowing: flex-end keeps the negative free space only without shrinkable items.
    {"end overflowing unshrinkable", jcFlexEnd, -40, 2, 0, false, -40, 0},
    {"end overflowing shrinkable", jcFlexEnd, -40, 2, 1, false, 0, 0},
    {"center overflowing", jcCenter, -40, 2, 0, false, 0, 0},
    // Paged (or a fit attempt) with the line over its room: both shift back.
    {"paged end overflowing", jcFlexEnd, -40, 2, 1, true, -40, 0},
    {"paged center overflowing", jcCenter, -40, 2, 1, true, -20, 0},
};

INSTANTIATE_TEST_SUITE_P(Flex, FlexLeadTable, testing::ValuesIn(kLeadCases), CaseName<TLeadCase>);

TEST(FlexOuterSize, BoxSizing) {
  // x = 50, padding 10, border 4, margin 6.
  EXPECT_EQ(FlexOuterSize(bsContentbox, 50, 10, 4, 6), 70);
  EXPECT_EQ(FlexOuterSize(bsBorderbox, 50, 10, 4, 6), 56);
  EXPECT_EQ(FlexOuterSize(bsPaddingbox, 50, 10, 4, 6), 60);
  // A border-box value smaller than padding and border keeps them.
  EXPECT_EQ(FlexOuterSize(bsBorderbox, 5, 10, 4, 6), 20);
  EXPECT_EQ(FlexOuterSize(bsContentbox, -5, 10, 4, 6), 20);
}

// --- documents

struct TFlexDocument : TTextRunsDocument {
  using TTextRunsDocument::TTextRunsDocument;
  TFlexDocument(const String& Html) : TTextRunsDocument(u"<body style='margin:0'>" + Html + u"</body>") {
    Doc.Doc->CalcSize(800, 600);
  }
  TElement* E(std::u16string_view Id) const { return Doc.ById(Id); }
  float Left(std::u16string_view Id) const { return E(Id)->OuterRect.Left; }
  float Top(std::u16string_view Id) const { return E(Id)->OuterRect.Top; }
  float Width(std::u16string_view Id) const { return E(Id)->CalcWidth(); }
  float Height(std::u16string_view Id) const { return E(Id)->CalcHeight(); }
};

// The content width a flex flow reports is its main size (row) or declared width
// (column) in whole pixels, halves to even.
TEST(FlexLines, ContentWidthRoundsHalvesToEven) {
  const struct {
    const char16_t* Direction;
    const char16_t* Width;
    int32_t Whole;
  } cases[] = {{u"row", u"100.5px", 100}, {u"row", u"101.5px", 102}, {u"column", u"100.5px", 100},
               {u"column", u"101.5px", 102}};
  for (const auto& c : cases) {
    TFlexDocument d(u"<div id=f style='display:flex;flex-direction:" + String(c.Direction) + u";width:" +
                    String(c.Width) + u"'><div>a</div></div>");
    EXPECT_EQ(d.E(u"f")->SelfFlow->ContentWidth, c.Whole) << ElementU8(c.Direction) << " " << ElementU8(c.Width);
  }
}

struct TItemCase {
  const char* Name;
  const char16_t* Html;
  const char16_t* Id;
  float Left, Top, Width, Height;
};

class FlexItems : public testing::TestWithParam<TItemCase> {};

TEST_P(FlexItems, Geometry) {
  const TItemCase& c = GetParam();
  TFlexDocument d(c.Html);
  ASSERT_NE(d.E(c.Id), nullptr);
  EXPECT_NEAR(d.Left(c.Id), c.Left, 0.01);
  EXPECT_NEAR(d.Top(c.Id), c.Top, 0.01);
  EXPECT_NEAR(d.Width(c.Id), c.Width, 0.01);
  EXPECT_NEAR(d.Height(c.Id), c.Height, 0.01);
}

// A 100 px line holding a row flex container (with a nested one) and a column container.
#define NESTED                                                                                                 \
  u"<div style='display:flex;width:400px'><div style='height:100px;width:50px'>a</div>"                         \
  u"<div style='display:flex'><div id=b1>x</div><div id=b2 style='height:30px'>y</div>"                         \
  u"<div style='display:flex'><div id=x>x</div><div id=y style='align-self:flex-end'>y</div></div></div>"      \
  u"<div style='display:flex;flex-direction:column;justify-content:flex-end'><div id=c1>x</div></div>"

#define INLINE_FLEX                                                                                           \
  u"x<div id=f style='display:inline-flex'><div>a</div><div id=b style='flex-grow:1'>b</div>"                   \
  u"<span id=s>ss</span><div style='height:40px'>c</div></div>y"

#define THREE_100 u"<div id=a style='width:100px'></div><div id=b style='width:100px'></div><div id=c style='width:100px'></div>"

const TItemCase kItemCases[] = {
    {"nowrap shrinks each to 83.33", u"<div style='display:flex;width:250px'>" THREE_100 "</div>", u"b", 83.33f, 0,
     83.33f, 0},
    {"nowrap third item", u"<div style='display:flex;width:250px'>" THREE_100 "</div>", u"c", 166.67f, 0, 83.33f, 0},
    // Wrapped: the first line is 200 px wide, centred with a lead of 25.
    {"wrap center first", u"<div style='display:flex;flex-wrap:wrap;justify-content:center;width:250px'>" THREE_100
                          "</div>",
     u"a", 25, 0, 100, 0},
    {"wrap center second line", u"<div style='display:flex;flex-wrap:wrap;justify-content:center;width:250px'>"
                                u"<div id=a style='width:100px'>a</div><div id=b style='width:100px'>b</div>"
                                u"<div id=c style='width:100px'>c</div></div>",
     u"c", 75, 20, 100, 20},
    {"grow 0.5 alone grows 50", u"<div style='display:flex;width:200px'><div id=a style='width:100px;flex-grow:0.5'>"
                                u"</div></div>",
     u"a", 0, 0, 150, 0},
    {"space around first", u"<div style='display:flex;justify-content:space-around;width:200px'>"
                           u"<div id=a style='width:50px'></div><div id=b style='width:50px'></div></div>",
     u"a", 33.33f, 0, 50, 0},
    {"space around second", u"<div style='display:flex;justify-content:space-around;width:200px'>"
                            u"<div id=a style='width:50px'></div><div id=b style='width:50px'></div></div>",
     u"b", 116.67f, 0, 50, 0},
    // Unshrinkable items overflowing with flex-end start at the negative free space.
    {"flex-end overflow", u"<div style='display:flex;justify-content:flex-end;width:150px'>"
                          u"<div id=a style='width:100px;flex-shrink:0'></div>"
                          u"<div id=b style='width:100px;flex-shrink:0'></div></div>",
     u"a", -50, 0, 100, 0},
    // The packed group ends at the right edge, the last child at its left end.
    {"row-reverse last child", u"<div style='display:flex;flex-direction:row-reverse;width:400px'>" THREE_100 "</div>",
     u"c", 100, 0, 100, 0},
    {"row-reverse first child", u"<div style='display:flex;flex-direction:row-reverse;width:400px'>" THREE_100
                                "</div>",
     u"a", 300, 0, 100, 0},
    // Stretched to the line, which the tall item makes 50 px high.
    {"stretch to the line", u"<div style='display:flex;width:400px'><div id=a style='height:50px'>a</div>"
                            u"<div id=b>b</div></div>",
     u"b", 8, 0, 8, 50},
    // A fixed height keeps its 100 px and sits at the line top.
    {"stretch against a fixed height", u"<div style='display:flex;width:400px;align-items:stretch'>"
                                       u"<div id=a style='height:100px'>a</div><div id=b>bb</div></div>",
     u"a", 0, 0, 8, 100},
    {"center across", u"<div style='display:flex;width:400px;align-items:center'>"
                      u"<div id=a style='height:60px'>a</div><div id=b>b</div></div>",
     u"b", 8, 20, 8, 20},
    {"flex-end across", u"<div style='display:flex;width:400px;align-items:flex-end'>"
                        u"<div id=a style='height:60px'>a</div><div id=b style='align-self:flex-start'>b</div>"
                        u"<div id=c>c</div></div>",
     u"c", 16, 40, 8, 20},
    {"align-self wins", u"<div style='display:flex;width:400px;align-items:flex-end'>"
                        u"<div id=a style='height:60px'>a</div><div id=b style='align-self:flex-start'>b</div></div>",
     u"b", 8, 0, 8, 20},
    // One line: the line is as wide as the container, not as its widest item.
    {"single-line column flex-end", u"<div style='display:flex;flex-direction:column;width:200px;"
                                    u"align-items:flex-end'><div id=a style='width:50px'>a</div></div>",
     u"a", 150, 0, 50, 20},
    {"single-line column center", u"<div style='display:flex;flex-direction:column;width:200px;"
                                  u"align-items:center'><div id=a style='width:50px'>a</div></div>",
     u"a", 75, 0, 50, 20},
    // Wrapping columns: each line is as wide as its widest item.
    {"wrapped column flex-end", u"<div style='display:flex;flex-direction:column;flex-wrap:wrap;width:200px;"
                                u"align-items:flex-end'><div style='width:80px'>a</div>"
                                u"<div id=a style='width:50px'>a</div></div>",
     u"a", 30, 20, 50, 20},
    {"flex-basis percent", u"<div style='display:flex;width:400px'><div id=a style='flex-basis:25%'>a</div></div>",
     u"a", 0, 0, 100, 20},
    {"min-width stops shrinking", u"<div style='display:flex;width:100px'>"
                                  u"<div id=a style='width:100px;min-width:80px'></div>"
                                  u"<div id=b style='width:100px'></div></div>",
     u"b", 80, 0, 20, 0},
    {"max-width stops growing", u"<div style='display:flex;width:400px'>"
                                u"<div id=a style='flex-grow:1;max-width:50px'></div>"
                                u"<div id=b style='flex-grow:1'></div></div>",
     u"b", 50, 0, 350, 0},
    // Text children are items too; a word does not shrink below its width.
    {"text keeps its longest word", u"<div style='display:flex;width:40px'><div id=a style='width:100px'></div>"
                                    u"abcd</div>",
     u"a", 0, 0, 8, 20},
    // A stretched flex container stretches its own items in turn, two levels down too;
    // its items with a height or another alignment keep them.
    {"nested row stretches", NESTED "</div>", u"b1", 0, 0, 8, 100},
    {"nested fixed height kept", NESTED "</div>", u"b2", 8, 0, 8, 30},
    {"nested two levels", NESTED "</div>", u"x", 0, 0, 8, 100},
    {"nested flex-end", NESTED "</div>", u"y", 8, 80, 8, 20},
    {"nested column justifies", NESTED "</div>", u"c1", 0, 80, 8, 20},
    {"nested in a definite height", u"<div style='display:flex;width:400px;height:120px'><div id=b "
                                    u"style='display:flex'><div id=b1>x</div></div></div>",
     u"b1", 0, 0, 8, 120},
    // An inline-flex box lays its items out in a row too, as wide as their max-content.
    {"inline-flex item", INLINE_FLEX, u"b", 8, 0, 8, 40},
    {"inline-flex inline child", INLINE_FLEX, u"s", 16, 0, 16, 40},
    {"inline-flex box", INLINE_FLEX, u"f", 8, 0, 40, 40},
};

INSTANTIATE_TEST_SUITE_P(Flex, FlexItems, testing::ValuesIn(kItemCases), CaseName<TItemCase>);

TEST(FlexLines, LinesOfTheTable) {
  TFlexDocument d(u"<div id=f style='display:flex;flex-wrap:wrap;width:250px'>"
                  u"<div style='width:100px'>a</div><div style='width:100px;height:30px'>b</div>"
                  u"<div style='width:100px'>c</div></div><div id=after>x</div>");
  TFlow* f = d.E(u"f")->SelfFlow.get();
  ASSERT_EQ(f->LineCount(), 2);
  EXPECT_EQ(f->Lines[0].Y, 0);
  EXPECT_EQ(f->Lines[0].Height, 30);
  // Stretched items mark their line.
  EXPECT_EQ(f->Lines[0].Align, thCenter);
  EXPECT_EQ(f->Lines[1].Y, 30);
  EXPECT_EQ(f->Lines[1].Height, 20);
  EXPECT_EQ(f->ContentBottom, 50);
  EXPECT_EQ(d.Height(u"f"), 50);
  EXPECT_EQ(d.Top(u"after"), 50);
}

TEST(FlexLines, OnlyPositionedChildrenLeaveOneEmptyLine) {
  TFlexDocument d(u"<div id=f style='display:flex;width:250px;position:relative'>"
                  u"<div id=p style='position:absolute;width:30px;height:10px'>a</div></div>");
  TFlow* f = d.E(u"f")->SelfFlow.get();
  ASSERT_EQ(f->LineCount(), 1);
  EXPECT_EQ(f->Lines[0].Height, 0);
  EXPECT_EQ(f->Lines[0].FirstBox, nullptr);
  EXPECT_EQ(d.Width(u"p"), 30) << "the positioned child is laid out";
}

TEST(FlexLines, DefiniteHeightShareGoesToTheLines) {
  // 100 px of container and 40 px of lines: each of the two lines grows by 30.
  TFlexDocument d(u"<div id=f style='display:flex;flex-wrap:wrap;width:150px;height:100px'>"
                  u"<div id=a style='width:100px'>a</div><div id=b style='width:100px'>b</div></div>");
  TFlow* f = d.E(u"f")->SelfFlow.get();
  ASSERT_EQ(f->LineCount(), 2);
  EXPECT_EQ(f->Lines[0].Height, 50);
  EXPECT_EQ(f->Lines[1].Y, 50);
  EXPECT_EQ(d.Top(u"b"), 50);
  EXPECT_EQ(d.Height(u"b"), 50);
}

TEST(DefiniteFlexBasis, Values) {
  struct TCase {
    const char16_t* Basis;
    bool Definite;
    float Px;
  } cases[] = {{u"auto", false, 0}, {u"40px", true, 40}, {u"0", true, 0},       {u"50%", true, 200},
               {u"3", false, 0},    {u"2em", true, 32},  {u"calc(10px + 5px)", true, 15}};
  for (const TCase& c : cases) {
    TFlexDocument d(u"<div style='display:flex;width:400px;font-size:16px'><div id=a style='flex-basis:" +
                    String(c.Basis) + u"'>a</div></div>");
    float px = -1;
    EXPECT_EQ(DefiniteFlexBasis(d.E(u"a"), true, px), c.Definite) << ElementU8(c.Basis);
    EXPECT_NEAR(px, c.Px, 0.01) << ElementU8(c.Basis);
  }
}

TEST(HasDefiniteHeight, Values) {
  struct TCase {
    const char16_t* Height;
    bool Definite;
  } cases[] = {{u"auto", false}, {u"100px", true}, {u"50%", true}, {u"2em", true},
               {u"-5px", false}, {u"0", true},     {u"calc(10px + 2px)", true}};
  for (const TCase& c : cases) {
    TFlexDocument d(u"<div style='display:flex;width:400px'><div id=a style='height:" + String(c.Height) +
                    u"'>a</div></div>");
    EXPECT_EQ(HasDefiniteHeight(d.E(u"a")), c.Definite) << ElementU8(c.Height);
  }
}

// --- the fixture layouts

// Every element with an id inside each fixture container: its margin box in its
// container's content box.
std::string GeometryDump(TElement* Root) {
  std::string out;
  std::function<void(TElement*, int)> visit = [&](TElement* E, int Depth) {
    for (int32_t i = 0; i < E->Count(); ++i) {
      TElement* c = E->ChildElement(i);
      if (!c || c->IsText()) continue;
      const TRectF& r = c->OuterRect;
      out += std::string(size_t(Depth) * 2, ' ') + RunOwnerLabel(c) + " x=" + RunNumber(r.Left) +
             " y=" + RunNumber(r.Top) + " w=" + RunNumber(r.Right - r.Left) + " h=" + RunNumber(r.Bottom - r.Top) +
             "\n";
      visit(c, Depth + 1);
    }
  };
  visit(Root, 0);
  return out;
}

TEST(FlexLayoutDump, FixtureLayouts) {
  const std::filesystem::path dir = ::tests::DataDir() / "htmldraw";
  const String html = platform::Utf8ToString(::tests::ReadFileText(dir / "flex-layouts.html"));
  TTextRunsDocument d(html);
  d.Doc.Doc->CalcSize(800, 600);
  std::string dump;
  for (const char16_t* id : {u"row", u"column", u"wrap", u"row-reverse", u"column-reverse", u"nested",
                              u"nested-stretch", u"column-center"}) {
    TElement* e = d.Doc.ById(id);
    ASSERT_NE(e, nullptr) << ElementU8(id);
    dump += ElementU8(id) + " w=" + RunNumber(e->CalcWidth()) + " h=" + RunNumber(e->CalcHeight()) + "\n" +
            GeometryDump(e) + "\n";
  }
  const std::filesystem::path expected = dir / "flex-layouts.dump";
  if (const char* update = std::getenv("VYK_UPDATE_DUMPS"); update && *update == '1')
    ::tests::WriteFileText(expected, dump);
  EXPECT_EQ(dump, ::tests::ReadFileText(expected));
}

}  // namespace
}  // namespace vyk::tests
