// Tile geometry, view boxes, picture tiles and the limits of pattern painting.
#include <gtest/gtest.h>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htsvg/SvgTestSupport.h"
#include "vyk/htsvg/SvgPaintServers.h"

namespace vyk::tests {
namespace {

// The tiles of pattern "p" over Box.
bool Tiles(const std::string& Pattern, const TRectF& Box, TSvgPatternTiles& T, int32_t ContentCount = 1) {
  TSvgDocument d("<svg>" + Pattern + "<g id=t></g></svg>");
  THtNode* p = d.ById(u"p");
  TSvgPatternChain chain{};
  const int32_t n = SvgPatternChain(d.ById(u"t"), p, chain);
  THtMatrixData m;
  m.Reset();
  bool transformed = false;
  // The attribute is looked up along the chain, so a pattern may take it from one it refers to.
  // Without it the matrix stays the identity and transformed stays false.
  if (const String t = SvgChainAttr(chain, n, u"patternTransform"); !t.empty())
    transformed = d.Base(u"t")->ParseTransformList(m, t);
  return SvgPatternTiles(chain, n, Box, m, transformed, T, ContentCount);
}

TEST(SvgPatternTiles, ColumnsAndRows) {
  const struct {
    const char* Pattern;
    TRectF Box;
    // First and last column and row, both inclusive. With x=5 and tiles 25 wide, column -1 spans
    // -20 to 5 and column 3 spans 80 to 105, so five columns are needed to cover 0 to 100.
    int32_t C0, C1, R0, R1;
    float TileW, TileH;
  } cases[] = {
      {"<pattern id=p width=0.25 height=0.25></pattern>", {0, 0, 100, 40}, 0, 3, 0, 3, 25, 10},
      // Exactly four 25 px tiles: the 0.001 margin keeps a fifth column out.
      {"<pattern id=p patternUnits=userSpaceOnUse width=25 height=40></pattern>", {0, 0, 100, 40}, 0, 3, 0, 0, 25, 40},
      {"<pattern id=p patternUnits=userSpaceOnUse x=5 width=25 height=40></pattern>", {0, 0, 100, 40}, -1, 3, 0, 0,
       25, 40},
      // User space tiles even a box without width.
      {"<pattern id=p patternUnits=userSpaceOnUse width=10 height=10></pattern>", {20, 0, 20, 30}, 2, 2, 0, 2, 10, 10},
  };
  for (const auto& c : cases) {
    TSvgPatternTiles t;
    ASSERT_TRUE(Tiles(c.Pattern, c.Box, t)) << c.Pattern;
    EXPECT_EQ(t.FirstCol, c.C0) << c.Pattern;
    EXPECT_EQ(t.LastCol, c.C1) << c.Pattern;
    EXPECT_EQ(t.FirstRow, c.R0) << c.Pattern;
    EXPECT_EQ(t.LastRow, c.R1) << c.Pattern;
    EXPECT_FLOAT_EQ(t.TileWidth, c.TileW) << c.Pattern;
    EXPECT_FLOAT_EQ(t.TileHeight, c.TileH) << c.Pattern;
  }
}

// The tile is 20 x 40 and the usable view boxes are 10 x 10, so the plain scales are 2 and 4. Meet
// takes 2 and centres the 20 high content with (40 - 20) / 2 = 10; slice takes 4 and gives (20 -
// 40) / 2 = -10. A view box of no width refuses the whole pattern, while one with three numbers is
// ignored and the pattern still tiles.
TEST(SvgPatternTiles, ViewBoxes) {
  const struct {
    const char* Extra;
    bool Ok, HasViewBox;
    float SX, SY, OX, OY;
  } cases[] = {
      {"viewBox='0 0 10 10'", true, true, 2, 2, 0, 10},
      {"viewBox='0 0 10 10' preserveAspectRatio='xMidYMid slice'", true, true, 4, 4, -10, 0},
      {"viewBox='0 0 10 10' preserveAspectRatio=none", true, true, 2, 4, 0, 0},
      {"viewBox='0,0,10,10' preserveAspectRatio='xMinYMax meet'", true, true, 2, 2, 0, 20},
      {"viewBox='0 0 0 10'", false, false, 0, 0, 0, 0},
      {"viewBox='0 0 10'", true, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TSvgPatternTiles t;
    const std::string p = std::string("<pattern id=p patternUnits=userSpaceOnUse width=20 height=40 ") + c.Extra +
                          "></pattern>";
    EXPECT_EQ(Tiles(p, {0, 0, 100, 100}, t), c.Ok) << c.Extra;
    // After a refusal the tile fields are not compared.
    if (!c.Ok) continue;
    EXPECT_EQ(t.HasViewBox, c.HasViewBox) << c.Extra;
    if (!c.HasViewBox) continue;
    EXPECT_FLOAT_EQ(t.ScaleX, c.SX) << c.Extra;
    EXPECT_FLOAT_EQ(t.ScaleY, c.SY) << c.Extra;
    EXPECT_FLOAT_EQ(t.OffsetX, c.OX) << c.Extra;
    EXPECT_FLOAT_EQ(t.OffsetY, c.OY) << c.Extra;
  }
}

TEST(SvgPatternTiles, TransformsAndLimits) {
  TSvgPatternTiles t;
  // A scale of zero cannot be inverted, so the box has no counterpart in pattern space.
  EXPECT_FALSE(Tiles("<pattern id=p width=0.5 height=0.5 patternTransform='scale(0)'></pattern>", {0, 0, 10, 10}, t));
  ASSERT_TRUE(Tiles("<pattern id=p patternUnits=userSpaceOnUse width=10 height=10 patternTransform='scale(2)'>"
                    "</pattern>",
                    {0, 0, 100, 40}, t));
  // Under scale(2) the 100 x 40 box measures 50 x 20 in pattern space: columns 0 to 4 and rows 0
  // to 1 of 10 unit tiles.
  EXPECT_EQ(t.LastCol, 4);
  EXPECT_EQ(t.LastRow, 1);
  // 200 x 200 tiles pass the tile limit; 100 tiles of 500 elements the draw limit.
  EXPECT_FALSE(Tiles("<pattern id=p width=0.005 height=0.005></pattern>", {0, 0, 100, 100}, t));
  EXPECT_TRUE(Tiles("<pattern id=p width=0.01 height=0.01></pattern>", {0, 0, 100, 100}, t));
  EXPECT_FALSE(Tiles("<pattern id=p width=0.1 height=0.1></pattern>", {0, 0, 100, 100}, t, 500));
  // 100 tiles of 400 elements make 40000 draws, which is still accepted; the 50000 of the line
  // before are not.
  EXPECT_TRUE(Tiles("<pattern id=p width=0.1 height=0.1></pattern>", {0, 0, 100, 100}, t, 400));
  // These 40000 draws equal the total accepted in the next line, so it is the number of tiles that
  // is refused here.
  EXPECT_FALSE(SvgPatternTileBudget(200, 200, 1));
  EXPECT_TRUE(SvgPatternTileBudget(100, 200, 2));
  EXPECT_FALSE(SvgPatternTileBudget(100, 200, 3));
  EXPECT_FALSE(SvgRectIsUsable({0, 0, 2e7f, 1}));
}

// The picture tiles of pattern "p" with its image "i" (and use "u", when present).
bool ImageTiles(const std::string& Markup, const TRectF& Box, float NW, float NH, TSvgImageTiles& T,
                bool& Degenerate) {
  // The elements are found by id, so the markup must name them p, i and u.
  TSvgDocument d("<svg>" + Markup + "</svg>");
  return SvgImageTiles(d.ById(u"p"), d.ById(u"i"), d.ById(u"u"), Box, NW, NH, T, Degenerate);
}

TEST(SvgPatternTiles, PictureTiles) {
  TSvgImageTiles t;
  // Starts as true so that the first check for false shows that the call wrote it. The later
  // checks alternate in the same way.
  bool degenerate = true;
  // One tile covering the box with the image covering the tile: stretched by the caller.
  EXPECT_FALSE(ImageTiles("<pattern id=p width=1 height=1 patternContentUnits=objectBoundingBox>"
                          "<image id=i width=1 height=1 /></pattern>",
                          {0, 0, 80, 40}, 20, 20, t, degenerate));
  EXPECT_FALSE(degenerate);
  ASSERT_TRUE(ImageTiles("<pattern id=p width=1 height=1 patternContentUnits=objectBoundingBox>"
                         "<image id=i width=1 height=1 preserveAspectRatio=xMidYMid /></pattern>",
                         {0, 0, 80, 40}, 20, 20, t, degenerate));
  // The square picture is scaled by 2 to fit the 80 x 40 tile and centred, so it runs from 20 to
  // 60 across and fills the height.
  EXPECT_FLOAT_EQ(t.PlacedRect.Left, 20);
  EXPECT_FLOAT_EQ(t.PlacedRect.Right, 60);
  EXPECT_FLOAT_EQ(t.PlacedRect.Bottom, 40);
  // Ends inside the transform attribute; each call below supplies the value and closes the markup.
  const std::string use = "<image id=img width=10 height=10 /><pattern id=p patternUnits=userSpaceOnUse width=10 "
                          "height=10><use id=u href='#img' transform='";
  EXPECT_FALSE(ImageTiles(use + "scale(0)' /><image id=i width=10 height=10 /></pattern>", {0, 0, 80, 40}, 10, 10, t,
                          degenerate));
  EXPECT_TRUE(degenerate);
  // A rotation is refused too, but without the degenerate mark, so the caller can tell it from a
  // picture that collapses to nothing.
  EXPECT_FALSE(ImageTiles(use + "rotate(10)' /><image id=i width=10 height=10 /></pattern>", {0, 0, 80, 40}, 10, 10,
                          t, degenerate));
  EXPECT_FALSE(degenerate);
  // A 4000 x 4000 picture in three tiles: 192 MB expanded.
  EXPECT_FALSE(ImageTiles("<pattern id=p patternUnits=userSpaceOnUse width=10 height=10>"
                          "<image id=i width=10 height=10 preserveAspectRatio=xMidYMid /></pattern>",
                          {0, 0, 30, 10}, 4000, 4000, t, degenerate));
  // Two tiles come to 128 MB at four bytes a pixel, which is accepted.
  EXPECT_TRUE(ImageTiles("<pattern id=p patternUnits=userSpaceOnUse width=10 height=10>"
                         "<image id=i width=10 height=10 preserveAspectRatio=xMidYMid /></pattern>",
                         {0, 0, 20, 10}, 4000, 4000, t, degenerate));
  // The other values are 1 and 0, so the first one is refused by itself and not through a large
  // product.
  EXPECT_FALSE(SvgImageTileBudget(32769, 1, 0, 0));
}

TEST(SvgPatternTiles, PaintingLimits) {
  TStandInRect rect;
  ::tests::TTestCanvas canvas;
  // A pattern whose content fills itself with the same pattern paints one level only.
  TSvgDocument d("<svg width=100 height=100><pattern id=p patternUnits=userSpaceOnUse width=50 height=50>"
                 "<rect id=inner width=10 height=10 fill='url(#p)' /></pattern>"
                 "<rect id=t width=100 height=100 fill='url(#p)' /></svg>");
  // The canvas is a local of this test, so the pointer is cleared again at the end, before the
  // document goes.
  d.Doc->Surface = &canvas;
  TSVGBaseElement* t = d.Base(u"t");
  THtDrawInfo di;
  EXPECT_TRUE(t->FillPattern(nullptr, di, nullptr));
  // The depth has to return to zero after a fill, or a later one would look nested.
  EXPECT_EQ(SvgPatternDepth(), 0);
  // The inner rectangle was drawn in each of the 4 tiles and refused to recurse.
  EXPECT_TRUE(d.Base(u"inner")->HasFlag(efDrawn));
  // The thread's tile budget.
  const double saved = SvgThreadPatternTiles();
  SetSvgThreadPatternTiles(999999);
  // The same fill succeeded above, so only the 999999 tiles already counted can make it fail.
  EXPECT_FALSE(t->FillPattern(nullptr, di, nullptr));
  SetSvgThreadPatternTiles(saved);
  d.Doc->Surface = nullptr;
}

}  // namespace
}  // namespace vyk::tests
