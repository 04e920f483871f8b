#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "vyk/htoffice/pdf/PDFOutput.h"

namespace tests::pdf {
namespace {

using namespace vyk;

// A line's box at row Row (lines 20 pixels apart, 12 high) from Left to Right.
TRectF Line(float Left, float Right, int Row) {
  return {Left, 100 + 20.0f * static_cast<float>(Row), Right, 112 + 20.0f * static_cast<float>(Row)};
}

// Boxes in drawing order and the order they read in: the page's text is written so,
// for what a reader copies from the HTML.
TEST(TextReadingOrder, ReadsTopDownAndColumnByColumn) {
  struct TCase {
    const char* What;
    std::vector<TRectF> Boxes;
    std::vector<size_t> Order;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const TCase cases[] = {
      {"a column drawn bottom up", {Line(10, 200, 2), Line(10, 200, 1), Line(10, 200, 0)}, {2, 1, 0}},
      {"lines drawn two, one, four, three", {Line(10, 200, 1), Line(10, 200, 0), Line(10, 200, 3), Line(10, 200, 2)},
       {1, 0, 3, 2}},
      {"a title over two columns whose lines align, the right column drawn first",
       {Line(300, 500, 1), Line(300, 500, 2), Line(10, 500, 0), Line(10, 250, 1), Line(10, 250, 2)},
       {2, 3, 4, 0, 1}},
      {"a footer drawn before the page's text", {Line(10, 20, 30), Line(10, 200, 0), Line(10, 200, 1)}, {1, 2, 0}},
      // A line's pieces (a right-to-left line put in reading order) keep their order.
      {"one line's pieces", {Line(300, 400, 0), Line(150, 250, 0), Line(10, 100, 0)}, {0, 1, 2}},
      // A line beside a block is no column: the page still reads top down.
      {"a short line left of a block's end",
       {Line(300, 500, 0), Line(300, 500, 1), Line(300, 500, 2), Line(10, 100, 3)},
       {0, 1, 2, 3}},
      // A gap narrower than half the text's size is a gap between words: no column.
      {"each line's halves drawn as two columns", {Line(10, 100, 0), Line(10, 100, 1), Line(104, 200, 0), Line(104, 200, 1)},
       {0, 2, 1, 3}},
      {"a box that is not finite", {Line(10, 200, 1), {nan, 0, 1, 1}, Line(10, 200, 0)}, {0, 1, 2}},
  };
  for (const TCase& c : cases) EXPECT_EQ(TextReadingOrder(c.Boxes), c.Order) << c.What;
}

// Evenly spaced lines come off one by one: a tall column drawn backwards reads top down.
TEST(TextReadingOrder, ATallColumnDrawnBackwardsReadsTopDown) {
  std::vector<TRectF> boxes;
  for (int row = 1999; row >= 0; --row) boxes.push_back(Line(10, 200, row));
  const std::vector<size_t> order = TextReadingOrder(boxes);
  ASSERT_EQ(order.size(), boxes.size());
  for (size_t k = 0; k < order.size(); ++k) ASSERT_EQ(order[k], boxes.size() - 1 - k) << k;
  // Beyond 2000 boxes the page keeps its drawing order.
  boxes.push_back(Line(10, 200, 2000));
  EXPECT_EQ(TextReadingOrder(boxes)[0], 0u);
}

}  // namespace
}  // namespace tests::pdf
