// Fill references to gradients become brushes: units, href chains, stops, transforms
// and the degenerate cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "tests/vyk/htsvg/SvgTestSupport.h"
#include "vyk/htsvg/SvgPaintServers.h"

namespace vyk::tests {
namespace {

// The fill brush of the rectangle "t" (x=10 y=20 width=100 height=50 unless the markup
// says otherwise) in an svg 400 x 200 holding Defs.
struct TGradCase {
  // Members are destroyed in reverse order, so the brush goes first, while the document it was
  // made for still exists.
  std::unique_ptr<TSvgDocument> Doc;
  // Owned by the case. It stays null when the fill gives no brush or the rectangle is not found,
  // so a test has to check it before reading from it.
  std::unique_ptr<THtBrush> Brush;

  explicit TGradCase(const std::string& Defs, const std::string& Rect = "x=10 y=20 width=100 height=50") {
    // Lives until the constructor returns, which covers both the parse and the making of the
    // brush. The document outlives it.
    TStandInRect rect;
    Doc = std::make_unique<TSvgDocument>("<svg width=400 height=200>" + Defs + "<rect id=t fill='url(#g)' " + Rect +
                                         "></rect></svg>");
    TSVGBaseElement* e = Doc->Base(u"t");
    if (e) Brush.reset(SvgFillPaintBrush(e, e->OuterRect));
  }
};

// For the box x=10, width=100 a fraction f becomes 10 + f * 100, so x1=50% gives 60; y2=1 gives 20
// + 1 * 50 = 70. In user space 50% is taken of the viewport width: 0.5 * 400 = 200. The rotation
// by 90 degrees takes the end point (100, 0) to (0, 100).
TEST(SvgGradients, LinearDefaultsAndUnits) {
  const struct {
    const char* Defs;
    THtBrushKind Kind;
    // The start point is held in Left and Top and the end point in Right and Bottom. It is a line
    // and not an area, so a width or height of 0 is normal here.
    TRectF Line;
    // In degrees: 90 runs from left to right and 180 from top to bottom.
    float Angle;
  } cases[] = {
      // objectBoundingBox: x2 defaults to the box's right edge.
      {"<linearGradient id=g><stop offset=0 stop-color=red /><stop offset=1 stop-color=blue /></linearGradient>",
       hbGradient, {10, 20, 110, 20}, 90},
      {"<linearGradient id=g x1=50% x2=100%><stop stop-color=red /></linearGradient>", hbGradient, {60, 20, 110, 20}, 90},
      // userSpaceOnUse: percentages of the viewport, x2 defaults to its width.
      {"<linearGradient id=g gradientUnits=userSpaceOnUse x1=50%><stop stop-color=red /></linearGradient>", hbGradient,
       {200, 0, 400, 0}, 90},
      {"<linearGradient id=g y2=1 x2=0><stop stop-color=red /></linearGradient>", hbGradient, {10, 20, 10, 70}, 180},
      // rotate(90) turns a horizontal gradient downwards.
      {"<linearGradient id=g gradientTransform='rotate(90)' gradientUnits=userSpaceOnUse x2=100>"
       "<stop stop-color=red /></linearGradient>",
       hbGradient, {0, 0, 0, 100}, 180},
  };
  for (const auto& c : cases) {
    TGradCase g(c.Defs);
    ASSERT_NE(g.Brush, nullptr) << c.Defs;
    EXPECT_EQ(g.Brush->Kind, c.Kind) << c.Defs;
    EXPECT_NEAR(g.Brush->GradientRect.Left, c.Line.Left, 1e-3) << c.Defs;
    EXPECT_NEAR(g.Brush->GradientRect.Top, c.Line.Top, 1e-3) << c.Defs;
    EXPECT_NEAR(g.Brush->GradientRect.Right, c.Line.Right, 1e-3) << c.Defs;
    EXPECT_NEAR(g.Brush->GradientRect.Bottom, c.Line.Bottom, 1e-3) << c.Defs;
    EXPECT_NEAR(g.Brush->Angle, c.Angle, 1e-3) << c.Defs;
  }
}

// A gradient without stops takes them from the gradient its href names, and an attribute it lacks
// comes the same way. If no link of the chain has a stop, there is no brush at all. Only "g" is
// used as the fill, so "base" does not help the first case, as it is not in that chain.
TEST(SvgGradients, HrefChainGivesStopsAndCoordinates) {
  TGradCase g("<linearGradient id=base x2=0.5><stop offset=0 stop-color=lime /><stop offset=1 stop-color=blue />"
              "</linearGradient><radialGradient id=other x2=0.9></radialGradient>"
              "<linearGradient id=g href='#other' /><linearGradient id=h href='#base' gradientUnits=userSpaceOnUse />");
  // The radial link holds no stops: none anywhere in the chain of "g".
  EXPECT_EQ(g.Brush, nullptr);
  TGradCase h("<linearGradient id=base x2=0.5><stop offset=0 stop-color=lime /><stop offset=1 stop-color=blue />"
              "</linearGradient><linearGradient id=g href='#base' />");
  ASSERT_NE(h.Brush, nullptr);
  EXPECT_EQ(h.Brush->GradientColors, (TCardinalArray{0xFF00FF00u, 0xFF0000FFu}));
  // x2=0.5 is inherited from "base" and then applied to the box of the filled rectangle: 10 + 0.5
  // * 100 = 60.
  EXPECT_NEAR(h.Brush->GradientRect.Right, 60, 1e-3);
}

// Offsets may not decrease and are capped at 1, and a stop's alpha is its own opacity times the
// fill-opacity of the filled element.
TEST(SvgGradients, StopOffsetsAndColours) {
  TGradCase g("<linearGradient id=g><stop offset=0.6 stop-color=red /><stop offset=0.2 stop-color=red />"
              "<stop stop-color=red /><stop offset=150% /><stop offset=1.5 stop-color=blue stop-opacity=0.5 />"
              "</linearGradient>",
              "x=0 y=0 width=10 height=10 fill-opacity=0.5");
  ASSERT_NE(g.Brush, nullptr);
  // The stops at 0.6, 0.6 (0.2 raised), 0.6 (none given), 1 (150% capped), 1 (1.5
  // capped); the brush repeats the first colour at 0.
  EXPECT_EQ(g.Brush->GradientPositions, (TSingleArray{0, 0.6f, 0.6f, 0.6f, 1, 1}));
  // Five stops and the repeated first colour make six entries, so stop n is found at index n. The
  // count is asserted because the lines below index up to 5.
  ASSERT_EQ(g.Brush->GradientColors.size(), 6u);
  // No stop-color: opaque black, then fill-opacity; stop-opacity 0.5 x fill-opacity 0.5.
  EXPECT_EQ(g.Brush->GradientColors[4] & 0xFFFFFFu, 0u);
  // 255 * 0.5 = 127.5, hence the tolerance of 1 for rounding either way.
  EXPECT_NEAR(g.Brush->GradientColors[4] >> 24, 128, 1);
  // 255 * 0.5 * 0.5 = 63.75.
  EXPECT_NEAR(g.Brush->GradientColors[5] >> 24, 64, 1);
}

// Two outcomes have to be told apart. A line of length 0 or a radius of 0 still paints, as a solid
// colour. A gradient without stops, an empty box in box units, a transform that scales to 0 or a
// reference to another kind of element gives no brush.
TEST(SvgGradients, DegenerateCases) {
  const char* stops = "<stop offset=0 stop-color=red /><stop offset=1 stop-color=blue />";
  const struct {
    std::string Defs;
    std::string Rect;
    bool HasBrush;
    // Looked at only when a brush is expected; the rows without one hold a filler.
    THtBrushKind Kind;
  } cases[] = {
      {"<linearGradient id=g x1=0.3 x2=0.3>" + std::string(stops) + "</linearGradient>", "width=10 height=10", true,
       hbSolid},
      {"<radialGradient id=g r=0>" + std::string(stops) + "</radialGradient>", "width=10 height=10", true, hbSolid},
      {"<radialGradient id=g>" + std::string(stops) + "</radialGradient>", "width=10 height=10", true, hbRadial},
      {"<linearGradient id=g></linearGradient>", "width=10 height=10", false, hbSolid},
      {"<linearGradient id=g><stop stop-color=red /></linearGradient>", "width=10 height=10", true, hbGradient},
      // An empty box has no bounding box to be a fraction of; user space still works.
      {"<linearGradient id=g>" + std::string(stops) + "</linearGradient>", "width=0 height=10", false, hbSolid},
      {"<linearGradient id=g gradientUnits=userSpaceOnUse>" + std::string(stops) + "</linearGradient>",
       "width=0 height=10", true, hbGradient},
      {"<linearGradient id=g gradientTransform='scale(0)'>" + std::string(stops) + "</linearGradient>",
       "width=10 height=10", false, hbSolid},
      {"<circle id=g />", "width=10 height=10", false, hbSolid},
  };
  for (const auto& c : cases) {
    TGradCase g(c.Defs, c.Rect);
    EXPECT_EQ(g.Brush != nullptr, c.HasBrush) << c.Defs;
    // EXPECT_EQ does not end the test, so the pointer is checked again before it is used.
    if (g.Brush && c.HasBrush) {
      EXPECT_EQ(g.Brush->Kind, c.Kind) << c.Defs;
      if (c.Kind == hbSolid) {
        // The colour is that of the last stop, here blue, as if the whole area lay past the end of
        // the gradient.
        EXPECT_EQ(g.Brush->Color(), 0xFF0000FFu) << c.Defs;
      }
    }
  }
  TGradCase one("<linearGradient id=g><stop stop-color=red /></linearGradient>", "width=10 height=10");
  // One colour, which the brush carries on to the end of the line.
  EXPECT_EQ(one.Brush->GradientColors, (TCardinalArray{0xFFFF0000u, 0xFFFF0000u}));
}

TEST(SvgGradients, EmptyGradientSwitch) {
  // The variable is set before the case is built, since its constructor makes the brush, and
  // removed before the first assertion. An ASSERT that fails returns at once and would otherwise
  // leave it set for later tests. The markup is the one that gives no brush in DegenerateCases.
  setenv("ZV_NO_EMPTYGRAD", "1", 1);
  TGradCase g("<circle id=g />", "width=10 height=10");
  unsetenv("ZV_NO_EMPTYGRAD");
  ASSERT_NE(g.Brush, nullptr);
  EXPECT_EQ(g.Brush->Kind, hbGradient);
  EXPECT_TRUE(g.Brush->GradientColors.empty());
}

// The centre defaults to 50% of the viewport: 200 and 100. fx=10% is 40, while the centre stays
// put. The default radius is 50% of sqrt((400 * 400 + 200 * 200) / 2), about 316.23, so about
// 158.11.
TEST(SvgGradients, RadialGeometry) {
  TGradCase g("<radialGradient id=g gradientUnits=userSpaceOnUse fx=10%><stop stop-color=red /></radialGradient>");
  ASSERT_NE(g.Brush, nullptr);
  EXPECT_NEAR(g.Brush->CX, 200, 1e-3);
  EXPECT_NEAR(g.Brush->CY, 100, 1e-3);
  EXPECT_NEAR(g.Brush->FX, 40, 1e-3);
  EXPECT_NEAR(g.Brush->Radius, std::sqrt((400.0 * 400 + 200 * 200) / 2) / 2, 1e-2);
  EXPECT_TRUE(g.Brush->ExactGeometry);
}

// PaintServerBrush keeps one brush per opacity: asking again with 0.5 returns the same pointer,
// even after a request with 1. The test does not delete these brushes, unlike the one that
// TGradCase owns.
TEST(SvgGradients, BrushCacheByOpacityAndReference) {
  TGradCase g("<linearGradient id=g><stop stop-color=red /></linearGradient>");
  TSVGBaseElement* e = g.Doc->Base(u"t");
  THtBrush* half = e->PaintServerBrush(0.5f, e->OuterRect);
  THtBrush* full = e->PaintServerBrush(1, e->OuterRect);
  ASSERT_NE(half, nullptr);
  EXPECT_NE(half, full);
  EXPECT_EQ(e->PaintServerBrush(0.5f, e->OuterRect), half);
  // Three requests made two brushes. Only one of them is in the extra list, and the repeated
  // request added nothing to it.
  EXPECT_EQ(e->FExtraBrushes.size(), 1u);
}

}  // namespace
}  // namespace vyk::tests
