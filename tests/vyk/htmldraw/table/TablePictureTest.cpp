// Fixture tables painted on the raster canvas against pinned pictures: separated and
// collapsed borders, spans, fixed layout with column-group and column backgrounds, row
// and row-group backgrounds. The cells hold no text, so no font is involved.
#include <gtest/gtest.h>

#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htmldraw/table/TableFixture.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk::tests {
namespace {

constexpr int32_t kPictureW = 300, kPictureH = 320;

const char16_t* const kFixtureTables =
    u"<body style='margin:10px'>"
    // Separated borders, 4 px spacing, a cell spanning two rows and one spanning two columns.
    u"<table border=1 style='border-spacing:4px; background:#ddd'>"
    u"<tr><td rowspan=2 style='width:30px; height:60px; background:#c33'></td>"
    u"<td style='width:40px; height:25px; background:#3c3'></td><td style='width:20px; background:#33c'></td>"
    u"<tr><td colspan=2 style='height:25px; background:#cc3'></td></table>"
    // Collapsed borders of different widths and colours. Cells overlap by half their
    // borders and each paints its own, the later over the earlier: where the 4 px black
    // edge meets the 2 px red one the red lies over its middle, while CSS 2.1 border
    // conflict resolution would give the whole shared edge to the wider black border.
    u"<div style='height:10px'></div><table style='border-collapse:collapse'>"
    u"<tr><td style='border:4px solid #000; width:40px; height:30px; background:#9cf'></td>"
    u"<td style='border:2px solid #c00; width:40px; background:#fc9'></td>"
    u"<tr><td colspan=2 style='border:2px solid #060; height:20px; background:#cfc'></td></table>"
    u"<div style='height:10px'></div>"
    // Fixed layout: the colgroup's background under the column's, the row's background
    // with no spacing.
    u"<table style='table-layout:fixed; width:240px; border-spacing:0'>"
    u"<colgroup style='background:#fcc'><col><col style='background:#ccf'></colgroup><col>"
    u"<tr><td style='height:30px'></td><td></td><td></td>"
    u"<tr style='background:#cfc'><td style='height:30px'></td><td></td><td style='background:#333'></td></table>"
    u"<div style='height:10px'></div>"
    // A row group's background shows in the cells only when there is spacing.
    u"<table style='border-spacing:6px; background:#eee'><tbody style='background:#f90'>"
    u"<tr><td style='width:50px; height:20px'></td><td style='width:50px'></td>"
    u"<tr><td style='height:20px'></td><td style='background:#09f'></td></tbody></table>"
    u"</body>";

std::unique_ptr<platform::graphics::TSurface> PaintTables() {
  THtDocument doc(&THtCanvasGP::ClassInfo, false);
  doc.Parse(kFixtureTables);
  doc.CalcSize(kPictureW, kPictureH);
  ::tests::TGPScene scene(kPictureW, kPictureH);
  scene.Canvas.Clear(0xFFFFFFFF);
  doc.RawPaint(&scene.Canvas, TRect{0, 0, kPictureW, kPictureH}, TRect{0, 0, kPictureW, kPictureH});
  scene.End();
  return scene.Surface.Copy();
}

TEST(TablePicture, FixtureTables) {
  ::tests::ExpectSceneMatchesReference("tables", ::tests::DataDir() / "htmldraw/paint/tables.png", PaintTables);
}

// A table over three pages of a 384 x 288 px sheet: the caption on the first page only,
// the header row at the top of every page, rows of 25 px (below a tenth of the page) kept
// whole, and a cell spanning three rows whose last row opens page 2 continued there. The
// cells' letters are hidden: they make the pages count as having content, and no font
// shows in the picture. The pages are laid side by side.
std::unique_ptr<platform::graphics::TSurface> PaintPagedTable() {
  std::string rows;
  for (int32_t i = 0; i < 20; ++i) {
    const std::string shade = std::to_string(120 + 6 * i);
    rows += "<tr><td style='height:25px; width:120px; background: rgb(" + shade + "," + shade + ",255)'><i>x</i></td>";
    if (i == 5) rows += "<td rowspan=3 style='width:60px; background:#f80'><i>y</i></td>";
    if (i < 5 || i > 7) rows += "<td style='width:60px; background:#ddd'><i>z</i></td>";
    rows += "</tr>";
  }
  THtDocument doc(&THtCanvasGP::ClassInfo, false);
  doc.Parse(u"<style>i { visibility: hidden; font-size: 8px; line-height: 10px }</style><body style='margin:0'>"
            u"<table cellpadding=0 style='background:#eee'><caption style='height:20px; background:#393'></caption>"
            u"<thead><tr><td style='height:30px; background:#c00'><i>h</i></td><td style='background:#900'><i>h</i>"
            u"</td></tr></thead><tbody>" +
            platform::Utf8ToString(rows) + u"</tbody></table></body>");
  THtMetaCanvas pages;
  doc.Surface = &pages;
  doc.GeneratePagesForPrint(101.6f, 76.2f, false, 0);
  doc.Surface = nullptr;
  EXPECT_EQ(pages.PageCount(), 3);
  return ::tests::PagesSideBySide(pages, 3, 384, 288);
}

TEST(TablePicture, ThreePageTable) {
  ::tests::ExpectSceneMatchesReference("paged table", ::tests::DataDir() / "htmldraw/paint/table-pages.png",
                                       PaintPagedTable);
}

}  // namespace
}  // namespace vyk::tests
