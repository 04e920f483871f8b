#include "vyk/htmldraw/document/DocSelectionOutline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "tests/vyk/htmldraw/PaintLog.h"
#include "vyk/htcanvas/CanvasScene.h"

namespace vyk::tests {
namespace {

using ::tests::TTestCanvas;

std::string Text(const std::vector<TRectF>& Rs) {
  std::string out;
  for (const TRectF& r : Rs)
    out += "(" + std::to_string(int(r.Left)) + " " + std::to_string(int(r.Top)) + " " + std::to_string(int(r.Right)) +
           " " + std::to_string(int(r.Bottom)) + ")";
  return out;
}

std::string Text(const std::vector<TPointF>& Ps) {
  std::string out;
  for (const TPointF& p : Ps) out += (out.empty() ? "" : " ") + std::to_string(int(p.X)) + "," + std::to_string(int(p.Y));
  return out;
}

std::vector<TRectF> Added(std::initializer_list<TRectF> Rs) {
  std::vector<TRectF> list;
  for (const TRectF& r : Rs) InsertSelectionRect(list, r);
  return list;
}

TEST(SelectionOutline, IntervalOverlap) {
  EXPECT_EQ(IntervalOverlap(0, 10, 5, 20), 5);
  EXPECT_EQ(IntervalOverlap(0, 10, 10, 20), 0);
  EXPECT_EQ(IntervalOverlap(0, 10, 30, 40), 0);
  EXPECT_EQ(IntervalOverlap(0, 10, 2, 4), 2);
}

TEST(SelectionOutline, RectanglesAreKeptInRows) {
  // A row's pieces in the order they come, right or left of the last one.
  EXPECT_EQ(Text(Added({{10, 100, 50, 120}, {50, 100, 90, 120}})), "(10 100 50 120)(50 100 90 120)");
  EXPECT_EQ(Text(Added({{50, 100, 90, 120}, {10, 100, 50, 120}})), "(10 100 50 120)(50 100 90 120)");
  // Other rows by top; equal tops keep their order before the new one.
  EXPECT_EQ(Text(Added({{0, 200, 10, 220}, {0, 100, 10, 120}, {20, 200, 30, 210}, {5, 100, 8, 110}})),
            "(0 100 10 120)(5 100 8 110)(0 200 10 220)(20 200 30 210)");
}

TEST(SelectionOutline, RowsMerge) {
  const struct {
    std::vector<TRectF> In;
    const char* Out;
  } cases[] = {
      {{{10, 100, 50, 120}, {50, 100, 90, 120}}, "(10 100 90 120)"},
      // A later piece that starts left of the row stays apart.
      {{{50, 100, 90, 120}, {10, 100, 50, 120}}, "(50 100 90 120)(10 100 50 120)"},
      // Exactly half of the taller height is not enough.
      {{{0, 0, 10, 20}, {10, 10, 20, 30}}, "(0 0 10 20)(10 10 20 30)"},
      {{{0, 0, 10, 20}, {10, 9, 20, 29}}, "(0 0 20 29)"},
      {{{10, 100, 90, 120}, {10, 120, 90, 140}}, "(10 100 90 120)(10 120 90 140)"},
  };
  for (const auto& c : cases) {
    std::vector<TRectF> rows = c.In;
    MergeSelectionRows(rows);
    EXPECT_EQ(Text(rows), c.Out);
  }
}

TEST(SelectionOutline, OutlineAroundRows) {
  // Two lines of equal edges: a rectangle through their corners.
  EXPECT_EQ(Text(SelectionOutlinePoints({{10, 100, 90, 120}, {10, 120, 90, 140}})),
            "10,100 90,100 90,120 90,140 10,140 10,120 10,100");
  // A selection from mid-line to mid-line over three lines.
  EXPECT_EQ(Text(SelectionOutlinePoints({{50, 0, 100, 20}, {0, 20, 100, 40}, {0, 40, 30, 60}})),
            "50,0 100,0 100,20 100,40 30,40 30,60 0,60 0,40 0,20 0,20 50,20 50,0");
  EXPECT_TRUE(SelectionOutlinePoints({}).empty());
}

TEST(SelectionOutline, PaintedOnceAfterTheRowsMerge) {
  TTestDocument d(u"<p>x</p>");
  TTestCanvas canvas;
  THtCanvasScene scene;
  scene.Init({0, 0, 400, 400}, &canvas);
  canvas.BeginScene(scene);
  d.Doc->Surface = &canvas;
  d.Doc->AddSelectionRect({10, 100, 50, 120});
  d.Doc->AddSelectionRect({50, 100, 90, 120});
  canvas.TakeLog();
  d.Doc->PaintSelectionOutline();
  const std::string log = canvas.TakeLog();
  d.Doc->Surface = nullptr;
  EXPECT_EQ(CountOf(log, "FillPath("), 1u) << log;
  EXPECT_EQ(CountOf(log, "DrawPath("), 1u) << log;
  EXPECT_TRUE(Has(log, "M 10 100 L 90 100 L 90 120 L 10 120 L 10 100 Z")) << log;
  EXPECT_TRUE(Has(log, "SetSmoothingMode(false)")) << log;
  ASSERT_EQ(d.Doc->SelectionRects.size(), 1u);
  // Nothing collected, nothing painted.
  d.Doc->SelectionRects.clear();
  d.Doc->Surface = &canvas;
  d.Doc->PaintSelectionOutline();
  d.Doc->Surface = nullptr;
  EXPECT_EQ(canvas.TakeLog(), "");
}

}  // namespace
}  // namespace vyk::tests
