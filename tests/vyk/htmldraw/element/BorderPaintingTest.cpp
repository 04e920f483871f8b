// Border painting as the canvas sees it: which route a border takes, its shades, double
// lines, the sides of an inline box broken over lines, and column rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/PaintLog.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {
namespace {

using ::tests::TTestCanvas;

std::string Hex(uint32_t C) {
  char b[12];
  std::snprintf(b, sizeof b, "#%08x", C);
  return b;
}

// A document on a recording canvas with a 400 x 400 view; boxes are placed by hand.
struct TBorders {
  explicit TBorders(const String& Html) : D(Html) {
    THtCanvasScene scene;
    scene.Init({0, 0, 400, 400}, &Canvas);
    Canvas.BeginScene(scene);
    D.Doc->Surface = &Canvas;
  }
  ~TBorders() { D.Doc->Surface = nullptr; }

  // Places the border box at (X, Y) with the used border widths of the style.
  TElement* Place(const char16_t* Id, float X, float Y, float W, float H) {
    TElement* e = D.ById(Id);
    e->OuterRect = {X, Y, X + W, Y + H};
    e->MarginLeft = e->MarginTop = e->MarginRight = e->MarginBottom = 0;
    TBaseElementStyle* s = e->BaseStyle();
    e->BorderTop = s->BorderWidthPxOf(0);
    e->BorderRight = s->BorderWidthPxOf(1);
    e->BorderBottom = s->BorderWidthPxOf(2);
    e->BorderLeft = s->BorderWidthPxOf(3);
    e->InnerWidth = W - e->BorderLeft - e->BorderRight;
    e->InnerHeight = H - e->BorderTop - e->BorderBottom;
    return e;
  }

  std::string Border(const char16_t* Id) {
    Canvas.TakeLog();
    D.ById(Id)->DrawBorder(THtDrawInfo());
    return Canvas.TakeLog();
  }

  TTestDocument D;
  TTestCanvas Canvas;
};

TEST(BorderPainting, UniformSolidIsOneRectangleWithoutSmoothing) {
  TBorders b(u"<div id=a style='border:1px solid #ff0000'></div>");
  b.Place(u"a", 10, 10, 50, 30);
  const std::string log = b.Border(u"a");
  EXPECT_TRUE(Has(log, "SetSmoothingMode(false)\nDrawRectangle(pen #ffff0000 w1 cap1, 10 10 50 30)")) << log;
  EXPECT_EQ(CountOf(log, "DrawRectangle("), 1u) << log;
  EXPECT_FALSE(Has(log, "FillPath(")) << log;
  // Smoothing is switched on again at the end.
  EXPECT_TRUE(log.ends_with("SetSmoothingMode(true)\n")) << log;
}

TEST(BorderPainting, RoundedUniformBorders) {
  TBorders b(u"<div id=c style='border:2px solid #00ff00;border-radius:50%'></div>"
             u"<div id=r style='border:2px solid #00ff00;border-radius:8px'></div>");
  b.Place(u"c", 0, 0, 40, 40);
  const std::string circle = b.Border(u"c");
  EXPECT_TRUE(Has(circle, "SetSmoothingMode(true)\nDrawEllipse(pen #ff00ff00 w2 cap1, 0 0 40 40)")) << circle;
  b.Place(u"r", 0, 0, 60, 40);
  const std::string rounded = b.Border(u"r");
  EXPECT_TRUE(Has(rounded, "RoundRect(pen #ff00ff00 w2 cap1, (0,0,60,40), 8 8)")) << rounded;
}

TEST(BorderPainting, UnequalCornersStrokeEachSideInItsWedge) {
  TBorders b(u"<div id=r style='border:4px solid #603;border-radius:16px 4px 16px 4px'></div>");
  b.Place(u"r", 0, 0, 90, 35);
  const std::string log = b.Border(u"r");
  // Four clipped strokes, each in a saved state.
  EXPECT_EQ(CountOf(log, "SaveState"), 4u) << log;
  EXPECT_EQ(CountOf(log, "DrawPath(pen #ff660033 w4"), 4u) << log;
  // The right side's top-right arc ends on the middle of the side, where its line runs.
  EXPECT_TRUE(Has(log, "A 82 2 6 6 270 90 L 88 18")) << log;
}

TEST(BorderPainting, ShadesOfThreeDimensionalStyles) {
  // Near black lightens: once for the dark shade, twice for the light one.
  EXPECT_EQ(BorderShade(0xFF000000u, true), 0xFF545454u);
  EXPECT_EQ(BorderShade(0xFF000000u, false), 0xFFA8A8A8u);
  EXPECT_EQ(BorderShade(0x80000000u, true), 0x80545454u);  // alpha kept
  // White stays its own light shade; the dark one takes a third off the brightest channel.
  EXPECT_EQ(BorderShade(0xFFFFFFFFu, false), 0xFFFFFFFFu);
  EXPECT_EQ(BorderShade(0xFFFFFFFFu, true), 0xFFABABABu);
  // A middle grey lightens for its light shade, channels scaled together.
  EXPECT_EQ(BorderShade(0xFF808000u, false), 0xFFD4D400u);
  EXPECT_EQ(BorderShade(0xFF808000u, true), 0xFF2C2C00u);
}

TEST(BorderPainting, InsetAndOutsetShadeTheirSides) {
  TBorders b(u"<div id=in style='border:2px inset #808080'></div><div id=out style='border:2px outset #808080'></div>");
  const std::string dark = Hex(BorderShade(0xFF808080u, true)), light = Hex(BorderShade(0xFF808080u, false));
  ASSERT_NE(dark, light);
  b.Place(u"in", 0, 0, 40, 20);
  const std::string in = b.Border(u"in");
  // Two L-shaped bands: top and left first, then bottom and right.
  EXPECT_TRUE(Has(in, "FillPath(brush " + dark + ", [M 0 0 L 40 0 L 38 2 L 2 2 L 2 18 L 0 20 Z])")) << in;
  EXPECT_TRUE(Has(in, "FillPath(brush " + light + ", [M 40 0 L 40 20 L 0 20 L 2 18 L 38 18 L 38 2 Z])")) << in;
  b.Place(u"out", 0, 0, 40, 20);
  const std::string out = b.Border(u"out");
  EXPECT_TRUE(Has(out, "FillPath(brush " + light + ", [M 0 0")) << out;
  EXPECT_TRUE(Has(out, "FillPath(brush " + dark + ", [M 40 0")) << out;
}

TEST(BorderPainting, ThinGrooveIsAPlainLineAndThickGrooveTwoBands) {
  TBorders b(u"<div id=g1 style='border:1px groove #808080'></div><div id=g4 style='border:4px groove #808080'></div>");
  b.Place(u"g1", 0, 0, 40, 20);
  const std::string thin = b.Border(u"g1");
  EXPECT_TRUE(Has(thin, "DrawRectangle(pen #ff808080 w1 cap1, 0 0 40 20)")) << thin;
  EXPECT_FALSE(Has(thin, "FillPath(")) << thin;
  b.Place(u"g4", 0, 0, 40, 20);
  const std::string thick = b.Border(u"g4");
  // Outer half sunk (dark top-left), inner half raised (light top-left).
  const std::string dark = Hex(BorderShade(0xFF808080u, true)), light = Hex(BorderShade(0xFF808080u, false));
  EXPECT_EQ(CountOf(thick, "FillPath("), 4u) << thick;
  EXPECT_TRUE(Has(thick, "FillPath(brush " + dark + ", [M 0 0 L 40 0 L 38 2")) << thick;
  EXPECT_TRUE(Has(thick, "FillPath(brush " + light + ", [M 2 2 L 38 2 L 36 4")) << thick;
}

TEST(BorderPainting, DoubleBordersByWidth) {
  TBorders b(u"<div id=two style='border:2px double #0000ff'></div><div id=six style='border:6px double #0000ff'></div>"
             u"<div id=three style='border:3px double #0000ff'></div>");
  b.Place(u"three", 0, 0, 40, 20);
  const std::string three = b.Border(u"three");
  EXPECT_EQ(CountOf(three, "FillRectangle(brush #ff0000ff"), 8u) << three;
  EXPECT_TRUE(Has(three, "FillRectangle(brush #ff0000ff, 2 2 36 1)")) << three;
  b.Place(u"two", 0, 0, 40, 20);
  const std::string two = b.Border(u"two");
  EXPECT_TRUE(Has(two, "DrawRectangle(pen #ff0000ff w2 cap1, 0 0 40 20)")) << two;
  b.Place(u"six", 0, 0, 40, 20);
  const std::string six = b.Border(u"six");
  // Two rings of four rectangles, each line a third of the width.
  EXPECT_EQ(CountOf(six, "FillRectangle(brush #ff0000ff"), 8u) << six;
  EXPECT_TRUE(Has(six, "FillRectangle(brush #ff0000ff, 0 0 40 2)")) << six;
  EXPECT_TRUE(Has(six, "FillRectangle(brush #ff0000ff, 4 4 32 2)")) << six;
  EXPECT_FALSE(Has(six, "DrawRectangle(")) << six;
}

TEST(BorderPainting, TransparentSideIsSkipped) {
  TBorders b(u"<div id=t style='border:4px solid #ff0000;border-top-color:transparent'></div>");
  b.Place(u"t", 0, 0, 40, 20);
  const std::string log = b.Border(u"t");
  // Per side: three trapezoids, the top one left out.
  EXPECT_EQ(CountOf(log, "FillPath(brush #ffff0000"), 3u) << log;
  EXPECT_FALSE(Has(log, "[M 0 -.5 L 40 -.5")) << log;
  EXPECT_TRUE(Has(log, "FillPath(brush #ffff0000, [M 40 0 L 40 20 L 36 16 L 36 4 L 40 0 Z])")) << log;
}

TEST(BorderPainting, CellWithCollapsedWidthsGoesSideBySide) {
  TBorders b(u"<table><tr><td id=c style='border:1px solid #000000'>x</td></tr></table>");
  TElement* c = b.Place(u"c", 0, 0, 40, 20);
  c->SetFlag(efTableCell, true);
  c->BorderTop = 2;  // as border collapsing leaves it
  const std::string log = b.Border(u"c");
  EXPECT_FALSE(Has(log, "DrawRectangle(")) << log;
  EXPECT_EQ(CountOf(log, "DrawLine("), 3u) << log;  // the thin sides
  EXPECT_EQ(CountOf(log, "FillPath("), 1u) << log;   // the 2 px top
}

TEST(BorderPainting, SpanBrokenOverThreeLines) {
  TBorders b(u"<p><span id=s style='border:2px solid #000000'>a b c</span></p>");
  TElement* s = b.Place(u"s", 0, 0, 40, 58);
  s->LineBlocks.Clear();
  for (int32_t line = 0; line < 3; ++line) {
    THtLineBlock* r = s->LineBlocks.CreateBlock(s);
    r->Line = line;
    r->Left = 10;
    r->Top = float(line) * 20;
    r->LogicalWidth = 40;
    r->LogicalHeight = 18;
  }
  const std::string log = b.Border(u"s");
  // Left side only on the first line (x 10 .. 12), right side only on the last.
  EXPECT_EQ(CountOf(log, "FillPath(brush #ff000000, [M 10 -.5 L 12"), 1u) << log;
  EXPECT_EQ(CountOf(log, "FillPath(brush #ff000000, [M 50 "), 1u) << log;
  EXPECT_TRUE(Has(log, "FillPath(brush #ff000000, [M 50 40 L 50 58")) << log;
  // Top and bottom on every line; the middle line has no side next to them and draws
  // them as lines along their middles.
  EXPECT_TRUE(Has(log, "FillPath(brush #ff000000, [M 10 18.5")) << log;
  EXPECT_TRUE(Has(log, "FillPath(brush #ff000000, [M 10 58.5")) << log;
  EXPECT_TRUE(Has(log, "DrawLine(pen #ff000000 w2, 10 21 50 21)")) << log;
  EXPECT_TRUE(Has(log, "DrawLine(pen #ff000000 w2, 10 37 50 37)")) << log;
}

TEST(BorderPainting, ColumnRulesBetweenColumns) {
  TBorders b(u"<div id=m style='column-count:3;column-gap:30px;column-rule:1px solid #ff0000'></div>");
  TElement* m = b.Place(u"m", 0, 0, 300, 100);
  m->InnerWidth = 300;
  const std::string log = b.Border(u"m");
  EXPECT_TRUE(Has(log, "DrawLine(pen #ffff0000 w1, 94.5 0 94.5 100)")) << log;
  EXPECT_TRUE(Has(log, "DrawLine(pen #ffff0000 w1, 204.5 0 204.5 100)")) << log;
  EXPECT_EQ(CountOf(log, "DrawLine("), 2u) << log;
}

TEST(BorderPainting, ForcedPageBreakMarkedOnScreen) {
  TBorders b(u"<div id=p style='page-break-before:always'></div>");
  b.Place(u"p", 0, 30, 100, 20);
  EXPECT_FALSE(Has(b.Border(u"p"), "DrawLine("));
  b.D.Doc->ShowPageBreaks = true;
  const std::string log = b.Border(u"p");
  EXPECT_TRUE(Has(log, "DrawLine(pen #ff909090 w1 style1, .5 29 10000 30)")) << log;
}

TEST(BorderPainting, ForcedPageBreakMarkFollowsItsContainer) {
  // Content of a cell aligned to its middle moves down by the cell's shift, and the mark with it.
  const struct {
    float Shift;
    const char* Line;
  } cases[] = {
      {0, "DrawLine(pen #ff909090 w1 style1, .5 71 10000 70)"},
      {15, "DrawLine(pen #ff909090 w1 style1, .5 86 10000 85)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shift);
    // No cell padding: the mark sits right under the content.
    TBorders b(u"<table cellpadding=0><tr><td id=c><div id=p style='page-break-after:always'></div></td></tr></table>");
    b.D.Doc->ShowPageBreaks = true;
    b.Place(u"c", 0, 40, 100, 100)->VDelta = c.Shift;
    b.Place(u"p", 0, 10, 100, 20);
    ASSERT_EQ(TElement::From(b.D.ById(u"p")->Container), b.D.ById(u"c"));
    const std::string log = b.Border(u"p");
    EXPECT_TRUE(Has(log, c.Line)) << log;
  }
}

}  // namespace
}  // namespace vyk::tests
