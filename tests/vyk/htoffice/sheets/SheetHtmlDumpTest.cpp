// The HTML of sheets built in code, against a checked-in dump: merges (one lifted out of
// hidden rows, with the borders of its edges), hidden rows and columns, drawings anchored
// in cells with a drawing layer and shapes, and row heights with headers and a page.
// Rows end with CR LF in the HTML; the dump shows them as plain line ends.
// Set VYK_UPDATE_DUMPS=1 to write the dump afresh after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/sheets/SheetTestSupport.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"

namespace tests::sheets {
namespace {

using vyk::TExcelSheet;

void Merges(TExcelSheet& Sheet) {
  Sheet.FName = u"Merges";
  Sheet.FDefColWidth = 60;
  Merge(Sheet, 0, 0, 1, 3);
  Sheet.Cell(0, 0).Text = u"Across three, the middle hidden";
  Sheet.Cell(0, 0).XF = 1;
  Sheet.Cell(0, 2).XF = 2;
  Sheet.FCols[1].Hidden = true;
  Merge(Sheet, 1, 0, 4, 1);
  Sheet.Cell(1, 0).Text = u"Down four, lifted";
  Sheet.Cell(1, 0).XF = 3;
  Sheet.Cell(3, 0).XF = 4;
  HideRows(Sheet, 1, 2);
  for (int32_t r = 1; r <= 4; ++r) {
    vyk::TExcelCell& number = SetText(Sheet, r, 2, U16(std::to_string(r * 10)));
    number.Kind = 1;
    number.Value = r * 10;
  }
  SetText(Sheet, 5, 2, u"after");
  Sheet.LiftMergedCells();
}

void HiddenRowsAndColumns(TExcelSheet& Sheet) {
  Sheet.FName = u"Hidden <rows> & columns";
  Sheet.FIndex = 1;
  Sheet.FDefColWidth = 48;
  Sheet.FRowsHidden = true;
  for (int32_t r = 0; r < 6; ++r) {
    if (r % 2 == 0) Sheet.FRows.Ensure(r).Defined = true;
    for (int32_t c = 0; c < 4; ++c) SetText(Sheet, r, c, U16("r" + std::to_string(r) + "c" + std::to_string(c)));
  }
  Sheet.FCols[0].Hidden = true;
  Sheet.FCols[3].Width = 80.5f;
  Sheet.FRows.Ensure(4).Flags |= 0x20;  // a record that hides its row
  Sheet.SetRowCount(2000);
}

void Drawings(TExcelSheet& Sheet) {
  Sheet.FName = u"Drawings";
  Sheet.FIndex = 2;
  Sheet.FDefColWidth = 64;
  Sheet.FDrawingHTML = u"<svg width=\"10\" height=\"10\"></svg>";
  SetText(Sheet, 0, 0, u"Chart below");
  vyk::TExcelCell& picture = Sheet.Cell(1, 1);
  picture.Html = u"<img src=\"data:image/png;base64,AAAA\">";
  picture.HtmlCols = 2;
  picture.HtmlRows = 3;
  vyk::SetRowHeightPx(Sheet.FRows.Ensure(2), 40);
  Merge(Sheet, 4, 0, 1, 2);
  Sheet.Cell(4, 1).Html = u"<div class=\"shape\">in a merge</div>";
  Sheet.Cell(4, 1).HtmlCols = 1;
  Sheet.Cell(4, 1).HtmlRows = 1;
  Sheet.FDrawingRows = 6;
  auto shapes = std::make_unique<TRecordingShapes>();
  shapes->Markup = {u"<div shape-id=\"1025\" style=\"white-space: pre-line;left:0px\"></div>"};
  Sheet.FShapes = std::move(shapes);
}

void HeightsHeadersAndPage(TExcelSheet& Sheet) {
  Sheet.FName = u"Heights";
  Sheet.FIndex = 3;
  Sheet.FDefColWidth = 50;
  Sheet.FDefRowHeight = 20;
  Sheet.FShowHeaders = true;
  Sheet.FPageSize = u"A4 portrait";
  const int32_t kPx[] = {20, 12, 33, 0};
  for (int32_t r = 0; r < 4; ++r) {
    SetText(Sheet, r, 0, U16("height " + std::to_string(kPx[r])));
    vyk::SetRowHeightPx(Sheet.FRows.Ensure(r), kPx[r]);
  }
  vyk::TExcelCell& rich = SetText(Sheet, 1, 1, u"<span style=\"font-weight:bold\">rich</span> text");
  rich.IsHtml = true;
  SetText(Sheet, 2, 1, u"a < b").Style = u"color:#c00;font-family:'Liberation Sans'";
}

TEST(SheetHtmlDump, SheetsBuiltInCode) {
  TTestWorkbook doc;
  doc.FormatCss = {{1, u"border-right:3px solid #000"},
                   {2, u"border-right:1px solid #000"},
                   {3, u"border-bottom:2px solid #00f"},
                   {4, u"border-bottom:1px dashed #0f0"}};
  const std::pair<const char*, std::function<void(TExcelSheet&)>> kSheets[] = {
      {"merges", Merges},
      {"hidden rows and columns", HiddenRowsAndColumns},
      {"drawings", Drawings},
      {"heights, headers and page", HeightsHeadersAndPage},
  };
  std::string dump;
  for (const auto& [name, build] : kSheets) {
    TExcelSheet sheet(&doc);
    build(sheet);
    std::string html = U8(sheet.GetHTML());
    for (size_t at; (at = html.find("\r\n")) != std::string::npos;) html.replace(at, 2, "\n");
    dump += std::string("== ") + name + "\n" + html + "\n-- text\n" + U8(sheet.AsText(nullptr)) + "\n\n";
  }
  const std::filesystem::path expected = ::tests::DataDir() / "sheets" / "sheet-html.dump";
  if (const char* update = std::getenv("VYK_UPDATE_DUMPS"); update && *update == '1')
    ::tests::WriteFileText(expected, dump);
  EXPECT_EQ(dump, ::tests::ReadFileText(expected));
}

}  // namespace
}  // namespace tests::sheets
