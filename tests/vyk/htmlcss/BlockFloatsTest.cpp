// Float bands: adding and merging bands, overlap queries, fitting boxes beside floats,
// and floats entered into the maps of enclosing blocks.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"
#include "vyk/htmlcss/BlockFloats.h"

namespace vyk::tests {
namespace {

// Writes the bands in list order. Whole floats print without decimals, so the expected strings can
// stay short.
std::string Bands(const TBlockSide& S) {
  std::ostringstream out;
  for (const TBlockSideRec& b : S.Items) out << "{" << b.Top << "," << b.Bottom << "," << b.Width << "}";
  return out.str();
}

struct TBandOp {
  float Top, Bottom, Width;
};

// Merge picks the method for all bands of a case, and the bands go in one after another because
// the result depends on their order.
struct TBandCase {
  std::vector<TBandOp> Ops;
  bool Merge;
  const char* Expected;
};

TEST(BlockSide, AddAndMergeBands) {
  // Where a new band starts inside an older one, Add cuts the older one off there. Merge cuts at
  // the edges of both and keeps the larger width in the overlap: 0 to 100 at 50 with 50 to 150 at
  // 30 stays 50 wide down to 100 and is 30 wide below. Neighbours of equal width are not joined
  // again.
  const TBandCase cases[] = {
      {{{0, 100, 0}}, false, ""},
      {{{-20, 10, 5}}, false, "{0,10,5}"},
      {{{0, 100, 50}, {0, 100, 80}, {0, 100, 30}}, false, "{0,100,80}"},
      {{{0, 100, 50}, {50, 150, 80}}, false, "{0,50,50}{50,150,80}"},
      {{{0, 100, 50}, {50, 150, 80}}, true, "{0,50,50}{50,100,80}{100,150,80}"},
      {{{0, 100, 50}, {50, 150, 30}}, true, "{0,50,50}{50,100,50}{100,150,30}"},
      {{{100, 200, 10}, {0, 50, 20}}, false, "{0,50,20}{100,200,10}"},
      {{{0, 50, 20}, {100, 200, 10}, {60, 80, 5}}, false, "{0,50,20}{60,80,5}{100,200,10}"},
      {{{0, 50, 20}, {100, 200, 10}, {60, 80, 5}}, true, "{0,50,20}{60,80,5}{100,200,10}"},
      // Inside an older band: split above and below.
      {{{0, 100, 50}, {20, 40, 70}}, false, "{0,20,50}{20,40,70}{40,100,50}"},
      // Reaching over several bands: the ones in between go, the last keeps its top.
      {{{0, 10, 5}, {10, 20, 6}, {20, 30, 7}, {30, 40, 8}}, false, "{0,10,5}{10,20,6}{20,30,7}{30,40,8}"},
      {{{0, 10, 5}, {10, 20, 6}, {20, 30, 7}, {30, 40, 8}, {5, 35, 9}}, false, "{0,5,5}{5,35,9}{30,40,8}"},
      {{{0, 10, 5}, {10, 20, 6}, {5, 15, 9}}, false, "{0,5,5}{5,15,9}{15,20,6}"},
      {{{0, 10, 5}, {5, 60, 9}}, false, "{0,5,5}{5,60,9}"},
      {{{0, 10, 5}, {20, 30, 6}, {5, 25, 9}}, true, "{0,5,5}{5,10,9}{10,20,9}{20,25,9}{25,30,6}"},
  };
  for (const TBandCase& c : cases) {
    TBlockSide side;
    for (const TBandOp& op : c.Ops)
      c.Merge ? side.Merge(op.Top, op.Bottom, op.Width, nullptr) : side.Add(op.Top, op.Bottom, op.Width, nullptr);
    EXPECT_EQ(Bands(side), c.Expected) << (c.Merge ? "merge " : "add ") << c.Ops.size() << " bands";
  }
}

TEST(BlockSide, QueriesAndImport) {
  TBlockSide side;
  side.Add(0, 100, 50, nullptr);
  side.Add(100, 150, 20, nullptr);
  // Half a pixel at the foot of a band does not count as overlap: from 99.5 the band ending at 100
  // is passed over and the next one gives 20. From 98, further down, the overlap is large enough.
  EXPECT_EQ(side.WidthAt(99.5f, 120), 20.0f);
  EXPECT_EQ(side.WidthAt(0, 0.5f), 50.0f);
  TBlockSide one;
  one.Add(0, 100, 50, nullptr);
  EXPECT_EQ(one.WidthAt(99.5f, 120), 0.0f);
  EXPECT_EQ(one.WidthAt(98, 120), 50.0f);
  float w, b;
  // Returns the width of the widest band together with that band's bottom.
  side.Widest(w, b);
  EXPECT_EQ(w, 50.0f);
  EXPECT_EQ(b, 100.0f);
  EXPECT_EQ(side.Bottom(), 150.0f);
  TBlockSide nested;
  // The second argument is taken off the widths and the third off the heights. Here the first band
  // ends above the top and the second is left with 20 - 30, so neither is kept.
  nested.ImportFrom(side, 30, 120);
  EXPECT_EQ(Bands(nested), "");
  nested.ImportFrom(side, 10, 50);
  // The widths 50 and 20 lose 10, and the bands move up by 50, the first being cut off at 0.
  EXPECT_EQ(Bands(nested), "{0,50,40}{50,100,10}");
  float sideWidth = -1;
  EXPECT_EQ(side.FindPlace(30, 0, 10, 100, nullptr, sideWidth), 0.0f);
  EXPECT_EQ(sideWidth, 50.0f);
  // 60 beside 50 is more than the 100 available, so the box moves down to 100, where the float
  // takes only 20. A box of the full 100 has to go below both bands, to 150.
  EXPECT_EQ(side.FindPlace(60, 0, 10, 100, nullptr, sideWidth), 100.0f);
  EXPECT_EQ(side.FindPlace(100, 0, 10, 100, nullptr, sideWidth), 150.0f);
  EXPECT_EQ(side.FindPlace(10, 200, 10, 100, nullptr, sideWidth), 200.0f);
}

TEST(BlockFloats, FitBoxAndSpaceAt) {
  TStyledHTMLNode owner;
  owner.InnerWidth = 500;
  TBlockFloats& map = *owner.FloatMap();
  map.Reset();
  float l, r;
  EXPECT_EQ(map.SpaceAt(0, 10, l, r), 500.0f);
  map.Left.Add(0, 50, 300, nullptr);
  map.Right.Add(0, 50, 300, nullptr);
  // The floats leave no room before they end at 50. With both flags false the answer is one pixel
  // higher, with both true it is the bottom itself.
  EXPECT_EQ(map.FitBox(100, 0, 20, nullptr, l, r, false, false), 49.0f);
  EXPECT_EQ(map.FitBox(100, 0, 20, nullptr, l, r, true, true), 50.0f);
  // Wider than the block: below the floats it overlaps.
  EXPECT_EQ(map.FitBox(600, 0, 20, nullptr, l, r, false, false), 50.0f);
  // 300 on each side is more than the 500 of the block, and the space is then 0 rather than
  // negative.
  EXPECT_EQ(map.SpaceAt(10, 10, l, r), 0.0f);
  EXPECT_EQ(map.SpaceAt(60, 10, l, r), 500.0f);
  EXPECT_EQ(owner.GetLeft(0, 10), 300.0f);
  EXPECT_EQ(owner.GetRightClearTop(nullptr), 50.0f);
  // One side only: the box goes beside it where it fits.
  map.Reset();
  map.Left.Add(0, 50, 300, nullptr);
  map.Left.Add(50, 80, 100, nullptr);
  // At the top 500 - 300 leaves 200, too little for 250; from 50 on 500 - 100 leaves 400.
  EXPECT_EQ(map.FitBox(250, 0, 20, nullptr, l, r, false, false), 50.0f);
  EXPECT_EQ(l, 100.0f);
  EXPECT_EQ(map.SpaceAt(0, 10, l, r), 200.0f);
  // Floats that never leave room: the search gives up 3000 px below the start.
  map.Reset();
  map.Left.Add(0, 10000, 300, nullptr);
  map.Right.Add(0, 10000, 150, nullptr);
  EXPECT_EQ(map.FitBox(100, 0, 20, nullptr, l, r, false, false), 3001.0f);
  EXPECT_EQ(owner.GetLeft(0, 10), 300.0f);
  TStyledHTMLNode bare;
  // Asking a node without floats gives 0 and does not create a map for it.
  EXPECT_EQ(bare.GetLeft(0, 10), 0.0f);
  EXPECT_FALSE(bare.HasFloatMap());
}

TEST(BlockFloats, FloatsReachTheEnclosingBlocks) {
  TComputedDocument doc(
      u"<div id=outer><div id=inner style='padding-left: 10px'><div id=f style='float: left'>x</div>"
      u"<div id=g style='float: right'>y</div></div>"
      u"<div id=closed style='overflow: hidden'><div id=h style='float: left'>z</div></div></div>");
  TStyledHTMLNode* outer = doc.ById(u"outer");
  TStyledHTMLNode* inner = doc.ById(u"inner");
  TStyledHTMLNode* closed = doc.ById(u"closed");
  for (const char16_t* id : {u"outer", u"inner", u"f", u"g", u"closed", u"h"}) {
    // Parents come before their children in the list, and the edges have to be known before
    // CalcRects takes the padding off the width.
    doc.ById(id)->FindContainer();
    doc.ById(id)->CalcBoxEdges();
  }
  outer->InnerWidth = 400;
  outer->OuterRect = {0, 0, 400, 300};
  inner->OuterRect = {0, 20, 400, 120};
  inner->CalcRects();
  // 400 less the 10 px of padding; the float positions below build on this width.
  ASSERT_EQ(inner->InnerWidth, 390.0f);
  TStyledHTMLNode* f = doc.ById(u"f");
  f->OuterRect = {0, 0, 50, 30};
  inner->FloatMap()->Reset();
  // One call enters the float here and, shifted, in the map of the enclosing block.
  inner->FloatMap()->AddFloat(f, false, false);
  EXPECT_EQ(Bands(inner->FloatMap()->Left), "{0,30,50}");
  // In the outer block's coordinates: 20 down, 10 in.
  EXPECT_EQ(Bands(outer->FloatMap()->Left), "{20,50,60}");
  TStyledHTMLNode* g = doc.ById(u"g");
  g->OuterRect = {340, 0, 390, 40};
  inner->FloatMap()->AddFloat(g, false, true);
  EXPECT_TRUE(inner->FloatMap()->MergedBands);
  EXPECT_EQ(Bands(inner->FloatMap()->Right), "{0,40,50}");
  // Moved down by 20 but not widened, since the inner block has no padding on its right.
  EXPECT_EQ(Bands(outer->FloatMap()->Right), "{20,60,50}");
  // A block that keeps its floats.
  TStyledHTMLNode* h = doc.ById(u"h");
  h->OuterRect = {0, 0, 30, 30};
  // With overflow hidden the float stays in this block's own map, so the outer bands below are
  // unchanged.
  closed->FloatMap()->AddFloat(h, false, false);
  EXPECT_EQ(Bands(closed->FloatMap()->Left), "{0,30,30}");
  EXPECT_EQ(Bands(outer->FloatMap()->Left), "{20,50,60}");
  // A nested block takes over its container's floats in its own coordinates.
  TBlockFloats fresh(inner);
  fresh.ImportContainerFloats();
  // The way back from {20,50,60}: 20 off the top and bottom and 10 off the width.
  EXPECT_EQ(Bands(fresh.Left), "{0,30,50}");
  EXPECT_TRUE(fresh.MergedBands);
}

}  // namespace
}  // namespace vyk::tests
