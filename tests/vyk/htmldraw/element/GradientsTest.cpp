// Gradient stops resolved for a box, radial extents, colour sampling, tiles through
// cached pattern images, background image sizes and loading, and colour compositing.
#include <gtest/gtest.h>

#include <memory>

#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htmlcss/ElementBackground.h"
#include "vyk/htmldraw/element/ElementPaint.h"

namespace vyk::tests {
namespace {

// Puts the element at a fixed place without running layout: all margins are zero and the inner
// size equals the outer size, so tile counts in the tests follow directly from W and H.
void PlaceBox(TElement* E, float X, float Y, float W, float H) {
  E->OuterRect = {X, Y, X + W, Y + H};
  E->MarginLeft = E->MarginTop = E->MarginRight = E->MarginBottom = 0;
  E->InnerWidth = W;
  E->InnerHeight = H;
}

// The document lives only until the return, so callers may use the values in the result but
// nothing that belongs to the element.
THtGradStops Resolved(const char16_t* Background, float W, float H) {
  TTestDocument d(String(u"<div id=t style='background:") + Background + u"'></div>");
  THtGradStops s;
  ResolveGradStops(d.ById(u"t"), W, H, s);
  return s;
}

TEST(Gradients, RadialExtents) {
  struct TCase {
    const char16_t* Background;
    float W, H;
    float RX, RY;
  };
  // The centre is the middle of the box unless "at" moves it. In a 100 by 100 box the corner is
  // sqrt(50² + 50²) = 70.71 away. The farthest-corner ellipse scales its side distances by √2, so
  // 200 by 100 gives 100·√2 = 141.42 and 50·√2 = 70.71. With "at 20% 50%" the centre is at x = 40,
  // which leaves 160 to the farther side.
  const TCase cases[] = {
      {u"radial-gradient(circle farthest-corner, red, blue)", 100, 100, 70.71f, 70.71f},
      {u"radial-gradient(ellipse farthest-corner, red, blue)", 100, 100, 70.71f, 70.71f},
      {u"radial-gradient(ellipse farthest-corner, red, blue)", 200, 100, 141.42f, 70.71f},
      {u"radial-gradient(red, blue)", 200, 100, 141.42f, 70.71f},
      {u"radial-gradient(circle closest-side, red, blue)", 200, 100, 50, 50},
      {u"radial-gradient(ellipse farthest-side at 20% 50%, red, blue)", 200, 100, 160, 50},
      {u"radial-gradient(40px 20px, red, blue)", 200, 100, 40, 20},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ElementU8(c.Background));
    const THtGradStops s = Resolved(c.Background, c.W, c.H);
    ASSERT_TRUE(s.Radial);
    EXPECT_NEAR(s.Radius, c.RX, 0.01f);
    EXPECT_NEAR(s.RadiusY, c.RY, 0.01f);
  }
}

TEST(Gradients, StopPositions) {
  // A stop past the radius rescales every position and grows both radii.
  THtGradStops s = Resolved(u"radial-gradient(circle closest-side, red 0%, lime 75%, blue 150%)", 100, 100);
  ASSERT_EQ(s.Pos.size(), 3u);
  // The closest side is 50 away and the last stop is at 1.5, so positions are divided by 1.5 (0.75
  // becomes 0.5) and the radius becomes 50 · 1.5 = 75.
  EXPECT_NEAR(s.Pos[1], 0.5f, 1e-5f);
  EXPECT_NEAR(s.Pos[2], 1, 1e-5f);
  EXPECT_NEAR(s.Radius, 75, 1e-3f);
  EXPECT_NEAR(s.RadiusY, 75, 1e-3f);
  // A zero radius paints its last colour.
  s = Resolved(u"radial-gradient(circle 0px, red, blue)", 100, 100);
  ASSERT_EQ(s.Colors.size(), 1u);
  EXPECT_EQ(s.Colors[0], 0xFF0000FFu);
  // The radius is given as 1 rather than 0, and the single remaining colour answers for any
  // position.
  EXPECT_EQ(s.Radius, 1);
  EXPECT_EQ(s.ColorAt(0.3f), 0xFF0000FFu);
  // Linear: pixel stops against the gradient line; 100% is exactly 1; a bare 0 after a
  // stop without position takes the largest position before it.
  s = Resolved(u"linear-gradient(to right, red 20px, lime 50%, blue 100%)", 200, 40);
  ASSERT_EQ(s.Pos.size(), 3u);
  // To the right the gradient line is as long as the box is wide, so 20px of 200 is 0.1.
  EXPECT_NEAR(s.Pos[0], 0.1f, 1e-5f);
  EXPECT_EQ(s.Pos[2], 1.0f);
  EXPECT_EQ(s.Angle, 90);
  s = Resolved(u"linear-gradient(red 40%, lime 0, blue)", 100, 100);
  ASSERT_EQ(s.Pos.size(), 3u);
  EXPECT_NEAR(s.Pos[1], 0.4f, 1e-5f);
}

TEST(Gradients, ColorsAlongTheLine) {
  THtGradStops s;
  // The last two stops share position 0.6, which makes a hard edge from opaque to transparent red.
  // Between the first two, 0.5 lies (0.5 - 0.2) / 0.4 = 0.75 of the way, and 0.75 · 255 gives a
  // red of 0xBF.
  s.Colors = {0xFF000000u, 0xFFFF0000u, 0x00FF0000u};
  s.Pos = {0.2f, 0.6f, 0.6f};
  s.Angle = 90;
  struct TCase {
    float X;
    uint32_t Color;
  };
  // At the last position, and past it, the last colour.
  const TCase cases[] = {{0, 0xFF000000u}, {0.2f, 0xFF000000u}, {0.5f, 0xFFBF0000u},
                         {0.6f, 0x00FF0000u}, {0.9f, 0x00FF0000u}};
  for (const TCase& c : cases) EXPECT_EQ(s.ColorAt(c.X), c.Color) << c.X;
  // A left-to-right gradient half opaque red, half transparent: the transparent half
  // weighs nothing in the colour, and halves the alpha.
  s.Colors = {0xFFFF0000u, 0xFFFF0000u, 0x00000000u, 0x00000000u};
  s.Pos = {0, 0.5f, 0.5f, 1};
  // Half of full alpha rounds to 0x80, while red stays 0xFF because colours are weighted by their
  // alpha. A plain average of the channels would darken the red.
  EXPECT_EQ(s.AverageColor(100, 10), 0x80FF0000u);
  std::vector<uint32_t> px;
  // Four pixels across a width of 100 cover 25 units each, so the edge at 50 falls between the
  // second and the third and no pixel mixes the two halves.
  ASSERT_TRUE(s.Rasterize(100, 10, 4, 1, 2, px));
  EXPECT_EQ(px, (std::vector<uint32_t>{0xFFFF0000u, 0xFFFF0000u, 0, 0}));
  s.Colors = {0, 0};
  // With every stop transparent there is nothing to paint: the raster call reports false, and the
  // average is plain 0 although the alpha weights sum to zero.
  EXPECT_FALSE(s.Rasterize(100, 10, 4, 1, 2, px));
  EXPECT_EQ(s.AverageColor(100, 10), 0u);
}

// The raster canvas, counting the pictures it is asked to draw.
class TCountingCanvas : public THtCanvasGP {
 public:
  int32_t Images = 0;
  int32_t Fills = 0;
  // Both overrides count and then pass the call on, so the pixels are really drawn and can be read
  // back after the counts are checked.
  void DrawImage(THtImage* Image, const TRectF& R, float Opacity) override {
    ++Images;
    THtCanvasGP::DrawImage(Image, R, Opacity);
  }
  void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) override {
    ++Fills;
    THtCanvasGP::FillRectangle(Brush, X, Y, w, h);
  }
};

// Counts only pattern entries that hold a picture; a key listed without an object is left out.
int32_t PatternEntries(THtDocument* D) {
  int32_t n = 0;
  for (int32_t i = 0; i < D->Images()->Count(); ++i)
    if (D->Images()->Get(i).starts_with(u"vykgradpat:") && D->Images()->GetObject(i)) ++n;
  return n;
}

TEST(Gradients, ManyTilesGoThroughCachedPatternImages) {
  TTestDocument d(
      u"<div id=a style='background:linear-gradient(to right, red, blue);background-size:10px 10px'></div>"
      u"<div id=b style='background:linear-gradient(to right, red, blue);background-size:10px 10px'></div>");
  ::tests::TGPSceneOf<TCountingCanvas> scene(100, 100);
  d.Doc->Surface = &scene.Canvas;
  TElement* a = d.ById(u"a");
  PlaceBox(a, 0, 0, 2000, 2000);
  THtDrawInfo di;
  const TRectF r = a->BorderRect();
  ASSERT_TRUE(PaintSizedGradient(a, di, r));  // 40,000 tiles
  EXPECT_GT(scene.Canvas.Images, 0);
  // 40,000 tiles in at most 256 draws rules out one draw per tile, and the zero fills below show
  // that the brush path was not taken either.
  EXPECT_LE(scene.Canvas.Images, 256);
  EXPECT_EQ(scene.Canvas.Fills, 0);
  EXPECT_EQ(PatternEntries(d.Doc.get()), 1);
  const int64_t pixels = GradientPatternPixels(d.Doc.get());
  EXPECT_GT(pixels, 0);
  // The box itself covers 4,000,000 pixels, so the limit keeps the cached pattern smaller than a
  // full-size copy of it.
  EXPECT_LE(pixels, 2400000);
  // The same tiles elsewhere reuse the cached picture.
  TElement* b = d.ById(u"b");
  PlaceBox(b, 0, 0, 2000, 2000);
  // Reset so that the count below belongs to the second element alone. The unchanged entry and
  // pixel totals then show that the cache does not depend on which element asks.
  scene.Canvas.Images = 0;
  ASSERT_TRUE(PaintSizedGradient(b, di, b->BorderRect()));
  EXPECT_GT(scene.Canvas.Images, 0);
  EXPECT_EQ(PatternEntries(d.Doc.get()), 1);
  EXPECT_EQ(GradientPatternPixels(d.Doc.get()), pixels);
  // The tiles show: red at the left of each tile, blue at its right.
  scene.End();
  // Columns 0 and 9 are the first and last of the first tile. Column 10 starts the next one and
  // must equal column 0, which shows a period of exactly 10 pixels.
  const uint32_t left = ::tests::StraightPixel(scene.Surface, 0, 5);
  const uint32_t right = ::tests::StraightPixel(scene.Surface, 9, 5);
  EXPECT_GT((left >> 16) & 0xFF, 200u);
  EXPECT_GT(right & 0xFF, 200u);
  EXPECT_EQ(::tests::StraightPixel(scene.Surface, 10, 5), left);
  // The scene is declared after the document and so is destroyed first; clearing the pointer keeps
  // the document from holding a canvas that is gone.
  d.Doc->Surface = nullptr;
}

TEST(Gradients, FewTilesAreBrushes) {
  TTestDocument d(u"<div id=a style='background:linear-gradient(red, blue);background-size:50px 50px'></div>");
  ::tests::TGPSceneOf<TCountingCanvas> scene(100, 100);
  d.Doc->Surface = &scene.Canvas;
  TElement* a = d.ById(u"a");
  PlaceBox(a, 0, 0, 100, 100);
  ASSERT_TRUE(PaintSizedGradient(a, THtDrawInfo(), a->BorderRect()));
  // Tiles of 50 in a box of 100 make 2 by 2, one fill each, and nothing is added to the image
  // list.
  EXPECT_EQ(scene.Canvas.Fills, 4);
  EXPECT_EQ(scene.Canvas.Images, 0);
  EXPECT_EQ(d.Doc->Images()->Count(), 0);
  // A gradient as large as its box is no tile pattern.
  TTestDocument whole(u"<div id=a style='background:linear-gradient(red, blue)'></div>");
  PlaceBox(whole.ById(u"a"), 0, 0, 100, 100);
  whole.Doc->Surface = &scene.Canvas;
  EXPECT_FALSE(PaintSizedGradient(whole.ById(u"a"), THtDrawInfo(), whole.ById(u"a")->BorderRect()));
  whole.Doc->Surface = nullptr;
  d.Doc->Surface = nullptr;
}

TEST(Backgrounds, ImageTileSizes) {
  struct TCase {
    const char16_t* Size;
    float IW, IH;
    float W, H;
  };
  // The box is 100 by 100. For a 200 by 100 picture the scales are 0.5 and 1: contain takes the
  // smaller, cover the larger. A single given side sets the other by the picture's ratio, as in 50
  // · 20 / 30 = 33.333, while two percentages are taken of the box and ignore the ratio.
  const TCase cases[] = {
      {u"contain", 200, 100, 100, 50},
      {u"cover", 200, 100, 200, 100},
      {u"contain", 100, 200, 50, 100},
      {u"cover", 100, 200, 100, 200},
      {u"auto", 30, 20, 30, 20},
      {u"50px", 30, 20, 50, 33.333f},
      {u"auto 10px", 30, 20, 15, 10},
      {u"50% 25%", 30, 20, 50, 25},
  };
  for (const TCase& c : cases) {
    TTestDocument d(String(u"<div id=t style='background-image:url(x.png);background-size:") + c.Size + u"'></div>");
    SCOPED_TRACE(ElementU8(c.Size));
    float w = 0, h = 0;
    BackgroundTileSize(d.ById(u"t"), c.IW, c.IH, 100, 100, w, h);
    EXPECT_NEAR(w, c.W, 0.01f);
    EXPECT_NEAR(h, c.H, 0.01f);
  }
}

// A document whose image loader answers from a table and counts the requests.
class TImageDocument : public THtDocument {
 public:
  int32_t Requests = 0;
  THtImage* Answer = nullptr;
  // Answer stays null in the test below, so the request fails.
  THtImage* GetImage(const String&, TElement*, bool) override {
    ++Requests;
    return Answer;
  }
};

TEST(Backgrounds, FailedUrlIsNotRequestedAgain) {
  TImageDocument doc;
  doc.Parse(u"<div id=t style='background-image:url(missing.png)'></div>");
  TElement* e = nullptr;
  // The walk starts at the document itself and meets nodes without attributes, hence the check
  // before the id is read.
  for (THtNode* n = &doc; n; n = n->NextNode())
    if (n->Attributes() && n->GetAttribute(u"id") == u"t") e = TElement::From(n);
  ASSERT_NE(e, nullptr);
  LoadBackgroundImage(e);
  LoadBackgroundImage(e);
  // The first failed load empties the style's URL, which leaves the second call nothing to ask
  // for.
  EXPECT_EQ(doc.Requests, 1);
  EXPECT_TRUE(e->BaseStyle()->GetBackground()->ImageURL.empty());
}

TEST(Backgrounds, CompositeOver) {
  struct TCase {
    uint32_t Top, Bottom, Result;
  };
  // Colours are not premultiplied. In the fourth row the alpha is 0.502 + 0.502 · 0.498 = 0.752,
  // or 0xC0; red has 0.502 / 0.752 of the colour, 0xAA, and blue the remaining 0x55. The last row
  // has no alpha to divide by and must give 0.
  const TCase cases[] = {
      {0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u},
      {0x00FF0000u, 0xFF0000FFu, 0xFF0000FFu},
      {0x80FF0000u, 0xFF0000FFu, 0xFF80007Fu},
      {0x80FF0000u, 0x800000FFu, 0xC0AA0055u},
      {0, 0, 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(HtCompositeOver(c.Top, c.Bottom), c.Result) << std::hex << c.Top;
}

}  // namespace
}  // namespace vyk::tests
