// Painting tables on the recording canvas: which background layers each row and cell
// get, in which order, how often a stacking-context table paints its rows, that a table
// without rows paints nothing, and a row-spanning cell continued on the next page.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/PaintLog.h"
#include "tests/vyk/htmldraw/document/PagingFixture.h"
#include "tests/vyk/htmldraw/table/TableFixture.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"

namespace vyk::tests {
namespace {

using ::tests::TTestCanvas;

// The top-level filled rectangles of a canvas log as "rrggbb:w x h", in order; the
// page's white clear left out.
std::string Fills(const std::string& Log) {
  std::string out;
  size_t at = 0;
  while ((at = Log.find("\nFillRectangle(brush #ff", at)) != std::string::npos) {
    at += 24;
    const std::string colour = Log.substr(at, 6);
    const size_t comma = Log.find(", ", at), close = Log.find(')', at);
    std::string nums = Log.substr(comma + 2, close - comma - 2);
    // "x y w h" -> "w x h"
    const size_t s1 = nums.find(' '), s2 = nums.find(' ', s1 + 1), s3 = nums.find(' ', s2 + 1);
    out += (out.empty() ? "" : " ") + colour + ":" + nums.substr(s2 + 1, s3 - s2 - 1) + "x" + nums.substr(s3 + 1);
  }
  return out;
}

struct TPainted {
  explicit TPainted(const String& Html) : D(u"<body style='margin:0'>" + Html + u"</body>") {
    D.Doc->CalcSize(400, 300);
  }
  std::string Paint() {
    TTestCanvas canvas;
    D.Doc->Draw(&canvas, TRect{0, 0, 400, 300});
    return Fills(canvas.TakeLog());
  }
  TTestDocument D;
};

TEST(TableDraw, RowBackgroundOnlyWithoutSpacing) {
  const String rows =
      u"<tr style='background:#aa0000'><td style='width:10px; height:10px'></td>"
      u"<td style='width:10px; background:#00bb00'></td></table>";
  // No spacing: the row's own background over its whole width, then the cells (a cell
  // without a background of its own shows the row's).
  TPainted none(u"<table cellpadding=0 style='border-spacing:0'>" + rows);
  EXPECT_EQ(none.Paint(), "aa0000:20x10 aa0000:10x10 00bb00:10x10");
  // With spacing the row's background stays out of the gaps: only the cells paint.
  TPainted spaced(u"<table cellpadding=0>" + rows);
  EXPECT_EQ(spaced.Paint(), "aa0000:10x10 00bb00:10x10");
}

TEST(TableDraw, ColumnGroupThenColumnThenCell) {
  TPainted t(
      u"<table cellpadding=0><colgroup style='background:#110000'><col style='background:#220000'><col></colgroup>"
      u"<tr><td style='width:10px; height:10px'></td><td style='width:10px; background:#330000'></td></table>");
  // Column 0: the group, then the column over it; column 1: the group, then the cell.
  EXPECT_EQ(t.Paint(), "110000:10x10 220000:10x10 110000:10x10 330000:10x10");
}

TEST(TableDraw, RowGroupAsOneRectangleWithoutSpacing) {
  const String body =
      u"<tbody style='background:#440000'><tr><td style='width:10px; height:10px'></td>"
      u"<tr><td style='height:10px'></td></tbody></table>";
  TPainted none(u"<table cellpadding=0 style='border-spacing:0'>" + body);
  EXPECT_EQ(none.Paint(), "440000:10x20");
  TPainted spaced(u"<table cellpadding=0>" + body);
  EXPECT_EQ(spaced.Paint(), "440000:10x10 440000:10x10");
}

TEST(TableDraw, TableWithoutRowsPaintsNothing) {
  TPainted empty(u"<table style='background:#550000; width:50px; height:50px'></table>");
  EXPECT_EQ(empty.Paint(), "");
  TPainted rows(u"<table style='background:#550000; width:50px'><tr><td></table>");
  EXPECT_NE(rows.Paint().find("550000"), std::string::npos);
}

TEST(TableDraw, StackingContextPaintsItsRowsOncePerLayer) {
  TPainted t(
      u"<table style='opacity:0.9'><caption>c</caption><tr><td>"
      u"<span style='position:relative; z-index:-1'>a</span><span style='position:relative; z-index:1'>b</span>"
      u"</table>");
  TTableElement* table = TableIn(t.D);
  ASSERT_EQ(table->ElementRareData().FZLayers.size(), 3u);
  std::map<std::string, std::string> layers;
  t.D.Doc->BeforeElementDraw = [&](TElement* E, const THtDrawInfo& DI) {
    if (E->Tag() == u"tr" || E->Tag() == u"caption") layers[ElementU8(E->Tag())] += std::to_string(DI.ZIndex) + " ";
  };
  t.Paint();
  std::string each;
  for (int32_t z : table->ElementRareData().FZLayers) each += std::to_string(z) + " ";
  EXPECT_EQ(each, "-3 0 3 ");
  // Once per layer (z-index -1 and 1 of the spans, and the table's own), in order.
  EXPECT_EQ(layers["tr"], each);
  EXPECT_EQ(layers["caption"], each);
}

// The add-row mark sits on the top edge of row N, or on the bottom edge of the last row
// for N = RowCount; the add-column mark on the left edge of its column.
TEST(TableDraw, DesignerMarks) {
  const struct {
    int32_t Row, Col;
    const char* Ellipse;
  } cases[] = {
      // Rows of 20 px from y = 2, the table at x 0; the circle's box is 16 px around.
      {0, -1, "FillEllipse(brush #ff0000ff, -8 -6 16 16)"},
      // RowCount: the bottom of the last row, 2 + 20 + 2 + 20.
      {2, -1, "FillEllipse(brush #ff0000ff, -8 36 16 16)"},
      // Column 1 starts at 2 + 8 + 2; the mark is 8 px above the table.
      {-1, 1, "FillEllipse(brush #ff0000ff, 4 -16 16 16)"},
  };
  for (const auto& c : cases) {
    const String cell = u"<td style='width:8px; height:20px'></td>";
    TPainted t(u"<table cellpadding=0><tr>" + cell + cell + u"<tr>" + cell + cell + u"</table>");
    t.D.Doc->DesignerSelectionColor = 0xFF0000FFu;
    TTableElement* table = TableIn(t.D);
    table->AddRowMark = c.Row;
    table->AddColMark = c.Col;
    TTestCanvas canvas;
    t.D.Doc->Draw(&canvas, TRect{0, 0, 400, 300});
    const std::string log = canvas.TakeLog();
    EXPECT_TRUE(Has(log, c.Ellipse)) << c.Row << " " << c.Col << "\n" << log.substr(log.find("FillEllipse"), 60);
    EXPECT_EQ(CountOf(log, "DrawLine("), 2u);
  }
}

// A table laid out as a block still paints as a table: its designer marks come from the
// table painter alone.
TEST(TableDraw, TableShownAsABlockPaintsItsGrid) {
  for (const char16_t* display : {u"block"}) {
    const String cell = u"<td style='width:8px; height:20px'></td>";
    TPainted t(u"<table cellpadding=0 style='display:" + String(display) + u"'><tr>" + cell + cell + u"</table>");
    t.D.Doc->DesignerSelectionColor = 0xFF0000FFu;
    TTableElement* table = TableIn(t.D);
    table->AddRowMark = 0;
    TTestCanvas canvas;
    t.D.Doc->Draw(&canvas, TRect{0, 0, 400, 300});
    EXPECT_TRUE(Has(canvas.TakeLog(), "FillEllipse(brush #ff0000ff")) << ElementU8(display);
  }
}

// The line block nearest to a point inside the table is looked for in the row under it.
TEST(TableDraw, NearestLineBlockComesFromTheRowUnderThePoint) {
  TPainted t(u"<table cellpadding=0><tr><td>ab</td></tr><tr><td>cd</td></tr></table>");
  TTableElement* table = TableIn(t.D);
  TTableRow* second = table->Row(1);
  const float y = table->RealTop() + table->OuterRect.Top + table->TopDelta() +
                  (second->OuterRect.Top + second->OuterRect.Bottom) / 2;
  const float x = table->RealLeft() + table->OuterRect.Left + 4;
  EXPECT_EQ(table->GetNearestLineBlockAt(x, y), second->GetNearestLineBlockAt(x, y));
  EXPECT_NE(table->GetNearestLineBlockAt(x, y), nullptr);
  // Above the first row the element's own answer stands.
  EXPECT_EQ(table->GetNearestLineBlockAt(x, -50), table->TElement::GetNearestLineBlockAt(x, -50));
}

TEST(TableDraw, ContainsPointIsTheBorderBox) {
  TPainted t(u"<table><tr><td>a<td>b</table>");
  TTableElement* table = TableIn(t.D);
  const TRectF b = table->BorderRect();
  EXPECT_TRUE(table->ContainsPoint(b.Left, b.Top, 0, 0, false, false));
  EXPECT_FALSE(table->ContainsPoint(b.Right, b.Top, 0, 0, false, false));
  EXPECT_FALSE(table->ContainsPoint(b.Left, b.Bottom, 0, 0, false, false));
  EXPECT_TRUE(table->ContainsPoint(b.Left + 105, b.Top + 7, 100, 5, false, false));
  // Outside asks for positioned tables only.
  EXPECT_FALSE(table->ContainsPoint(b.Left, b.Top, 0, 0, false, true));
}

TEST(TableDraw, SpanningCellContinuesOnTheNextPage) {
  // Rows of 80 px that stay whole: three fit on the 258 px page. The middle cell of row
  // 2 spans rows 2 and 3; row 3 opens page 2, where the cell's background goes on.
  String rows;
  for (int32_t i = 0; i < 4; ++i) {
    rows += u"<tr style='page-break-inside:avoid'><td style='height:80px'>x</td>";
    if (i == 2) rows += u"<td rowspan=2 style='background: rgb(77,0,0)'>y</td>";
    if (i < 2) rows += u"<td>z</td>";
    rows += u"<td>w</td></tr>";
  }
  TPagedDocument doc(u"<body style='margin:0; font-size:8px; line-height:10px'><table cellpadding=0>" + rows +
                     u"</table></body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  const std::vector<std::string> pages = doc.PageFills();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], "77@181");
  // On page 2 the cell is painted from the top of the page's first row.
  EXPECT_EQ(pages[1], "77@17");
}

}  // namespace
}  // namespace vyk::tests
