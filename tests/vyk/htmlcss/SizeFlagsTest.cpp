// Size flags, relative sizes and width constraints of styled nodes.
#include <gtest/gtest.h>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"
#include "vyk/htmlcss/CSSSizeFlags.h"

namespace vyk::tests {
namespace {

// Checks which size flags CalcSizeFlags gives a styled node, and how minimum, maximum and relative
// sizes and growth depend on such flags. The tests parse a small page, bind containers with
// FindContainer and write container flags by hand, so that the result follows from the node's
// style and those flags. The order matters: Container can be read only after FindContainer, and
// the flags must be in place before the call that reads them.
constexpr TCSSSizeFlags kW = SizeFlagBits(sfFixedWidth, sfDefiniteWidth);
constexpr TCSSSizeFlags kDW = SizeFlagBit(sfDefiniteWidth);
// As a mask this keeps height and outer-delta bits on the node from failing a width case.
constexpr TCSSSizeFlags kWidthFlags = kW;

struct TFlagCase {
  const char16_t* Child;       // the element with id=a, inside a div
  TCSSSizeFlags ContainerFlags;
  TCSSSizeFlags Expected;      // the width flags (fixed and definite width) of #a
};

// GoogleTest prints the parameter of a failed case through this operator, so the child's HTML
// shows instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const TFlagCase& c) { return os << StyleU8(c.Child); }

class SizeFlagCases : public testing::TestWithParam<TFlagCase> {};

TEST_P(SizeFlagCases, GiveTheWidthFlags) {
  const TFlagCase& c = GetParam();
  TComputedDocument doc(String(u"<div id=c>") + c.Child + u"</div>");
  TStyledHTMLNode* a = doc.ById(u"a");
  ASSERT_NE(a, nullptr);
  a->FindContainer();
  ASSERT_NE(a->Container, nullptr);
  // Replaces the whole flag set, so a case with 0 has a container of unknown width whatever the
  // page says.
  a->Container->SizeFlags = c.ContainerFlags;
  a->CalcSizeFlags(true);
  EXPECT_EQ(a->SizeFlags & kWidthFlags, c.Expected);
}

// An auto-width block takes over the container's bits, while a float of auto width gets none even
// under kW. A percentage follows the container: 50% gives 0 under 0 and kDW under kDW. A float of
// 120px gets both bits under 0, and an inline-block with equal min-width and max-width is treated
// like one of that width. An absolute box under kDW is definite with both left and right set, but
// not with left alone.
const TFlagCase kFlagCases[] = {
    {u"<div id=a>x</div>", kW, kW},
    {u"<div id=a style='float: left'>x</div>", kW, 0},
    {u"<div id=a>x</div>", kDW, kDW},
    {u"<div id=a style='width: 50%'>x</div>", 0, 0},
    {u"<div id=a style='width: 50%; float: left'>x</div>", kDW, kDW},
    {u"<div id=a style='width: 120px; float: left'>x</div>", 0, kW},
    {u"<table><tr><td id=a style='width: 100px'>x</td></tr></table>", 0, 0},
    {u"<div id=a style='display: inline-block; min-width: 100px; max-width: 100px'>x</div>", 0, kW},
    {u"<div id=a style='display: inline-block; min-width: 10%; max-width: 10%'>x</div>", kDW, kDW},
    {u"<div id=a style='position: absolute; left: 0; right: 0'>x</div>", kDW, kDW},
    {u"<div id=a style='position: absolute; left: 0'>x</div>", kDW, 0},
    {u"<span id=a style='margin-left: 10%'>x</span>", 0, kW},
};

INSTANTIATE_TEST_SUITE_P(Documents, SizeFlagCases, testing::ValuesIn(kFlagCases));

TEST(SizeFlags, MinMaxOuterDeltasAndHeights) {
  TComputedDocument doc(
      u"<div id=c><div id=a style='display: inline-block; min-width: 100px; max-width: 100px; height: 50%;"
      u" margin: 0 5%'>x</div><span id=s style='margin-left: 10%'>y</span></div>");
  TStyledHTMLNode* a = doc.ById(u"a");
  TStyledHTMLNode* c = doc.ById(u"c");
  TStyledHTMLNode* s = doc.ById(u"s");
  a->FindContainer();
  s->FindContainer();
  c->SizeFlags = 0;
  a->CalcSizeFlags(true);
  const TCSSSizeFlags minMax = SizeFlagBits(sfFixedMinWidth, sfDefiniteMinWidth) |
                               SizeFlagBits(sfFixedMaxWidth, sfDefiniteMaxWidth);
  EXPECT_EQ(a->SizeFlags & minMax, minMax);
  // While c's flags are 0, the 5% margins and the 50% height have no known base, so neither bit of
  // either pair is set.
  EXPECT_EQ(a->SizeFlags & SizeFlagBits(sfFixedOuterDelta, sfDefiniteOuterDelta), 0u);
  EXPECT_EQ(a->SizeFlags & SizeFlagBits(sfFixedHeight, sfDefiniteHeight), 0u);
  c->SizeFlags = SizeFlagBits(sfDefiniteWidth, sfDefiniteHeight);
  a->CalcSizeFlags(true);
  // The same percentages now have a definite base, but a percentage does not become fixed by that.
  EXPECT_EQ(a->SizeFlags & SizeFlagBits(sfFixedOuterDelta, sfDefiniteOuterDelta), SizeFlagBit(sfDefiniteOuterDelta));
  EXPECT_EQ(a->SizeFlags & SizeFlagBits(sfFixedHeight, sfDefiniteHeight), SizeFlagBit(sfDefiniteHeight));
  s->CalcSizeFlags(true);
  EXPECT_EQ(s->SizeFlags & SizeFlagBits(sfFixedOuterDelta, sfDefiniteOuterDelta), SizeFlagBit(sfDefiniteOuterDelta));
  // Table rows copy their container's flags.
  TComputedDocument table(u"<table id=t><tr id=r><td>x</td></tr></table>");
  TStyledHTMLNode* r = table.ById(u"r");
  r->FindContainer();
  ASSERT_NE(r->Container, nullptr);
  r->Container->SizeFlags = kW | SizeFlagBit(sfDefiniteHeight);
  r->CalcSizeFlags(true);
  EXPECT_EQ(r->SizeFlags & (kW | SizeFlagBit(sfDefiniteHeight)), kW | SizeFlagBit(sfDefiniteHeight));
}

TEST(SizeFlags, ConstraintsRelativeSizesAndGrowth) {
  TComputedDocument doc(
      u"<div id=g style='width: 300px'><div id=c><div id=a style='max-width: 50%; min-width: 20px'>x</div>"
      u"<table id=t style='width: 200px; min-width: 50px'><tr><td>y</td></tr></table>"
      u"<div id=b style='width: 40px'>z</div></div></div>");
  for (const char16_t* id : {u"g", u"c", u"a", u"t", u"b"}) doc.ById(id)->FindContainer();
  TStyledHTMLNode* a = doc.ById(u"a");
  TStyledHTMLNode* c = doc.ById(u"c");
  TStyledHTMLNode* g = doc.ById(u"g");
  EXPECT_EQ(doc.ById(u"b")->MaxWidth(), 1073741824.0f);
  c->SizeFlags = 0;
  // With c's width unknown, 50% has no base and gives 2^30, the same answer as b, which declares
  // no max-width.
  EXPECT_EQ(a->MaxWidth(), 1073741824.0f);
  c->SizeFlags = kDW;
  c->InnerWidth = 300;
  EXPECT_EQ(a->MaxWidth(), 150.0f);
  EXPECT_EQ(a->MinWidth(), 20.0f);
  TStyledHTMLNode* t = doc.ById(u"t");
  // With its width flags set, the table's own 200px is its minimum; once they are cleared, the
  // declared min-width of 50px answers.
  t->SizeFlags = kW;
  EXPECT_EQ(t->MinWidth(), 200.0f);
  t->SizeFlags = 0;
  EXPECT_EQ(t->MinWidth(), 50.0f);
  EXPECT_FALSE(doc.ById(u"b")->RelativeWidth());
  EXPECT_FALSE(a->RelativeWidth());  // auto width up to g's fixed width
  EXPECT_TRUE(a->RelativeHeight());
  // Growth climbs to the first container of fixed width.
  g->SizeFlags = kW;
  a->GrowtoContainer();
  EXPECT_TRUE(a->SizeFlags & SizeFlagBit(sfGrowToContainer));
  EXPECT_TRUE(c->SizeFlags & SizeFlagBit(sfGrowToContainer));
  EXPECT_TRUE(g->SizeFlags & SizeFlagBit(sfGrowToContainer));
  EXPECT_FALSE(g->Container && (g->Container->SizeFlags & SizeFlagBit(sfGrowToContainer)));
}

}  // namespace
}  // namespace vyk::tests
