// A sheet of the spreadsheet model (merges, hidden rows and columns, a drawing in a
// cell, row heights, headers), written as HTML inside its part, converted to PDF
// through the HTML-to-PDF road: the file passes qpdf's check and holds the shown cells'
// texts, not the hidden ones.
#include <gtest/gtest.h>

#include <filesystem>

#include "conversion/xWeb.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/vyk/htoffice/sheets/SheetTestSupport.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::sheets::HideRows;
using ::tests::sheets::Merge;
using ::tests::sheets::SetText;

platform::String SheetDocument() {
  ::tests::sheets::TTestWorkbook doc;
  doc.FormatCss = {{1, u"border-right:2px solid #000;border-bottom:2px solid #000"}, {2, u"border-right:1px solid #888"}};
  vyk::TExcelSheet sheet(&doc);
  sheet.FName = u"Quarterly figures";
  sheet.FDefColWidth = 90;
  sheet.FDefRowHeight = 18;
  sheet.FShowHeaders = true;
  sheet.FPageSize = u"A4 portrait";
  Merge(sheet, 0, 0, 1, 3);
  sheet.Cell(0, 0).Text = u"Sales by region";
  sheet.Cell(0, 0).XF = 1;
  sheet.Cell(0, 2).XF = 2;
  const char16_t* kRegions[] = {u"North", u"Secret", u"South", u"East"};
  for (int32_t r = 1; r <= 4; ++r) {
    SetText(sheet, r, 0, kRegions[r - 1]);
    vyk::TExcelCell& amount = SetText(sheet, r, 1, platform::Utf8ToString(std::to_string(1000 * r)));
    amount.Kind = 1;
    SetText(sheet, r, 3, u"Hiddencolumn");
  }
  sheet.FCols[3].Hidden = true;
  HideRows(sheet, 2, 2);
  Merge(sheet, 1, 2, 4, 1);
  vyk::TExcelCell& chart = sheet.Cell(1, 2);
  chart.Html = u"<svg width=\"80\" height=\"60\"><rect x=\"5\" y=\"5\" width=\"70\" height=\"50\" fill=\"#4a7\"/></svg>";
  chart.HtmlCols = 1;
  chart.HtmlRows = 4;
  vyk::SetRowHeightPx(sheet.FRows.Ensure(4), 30);
  SetText(sheet, 6, 0, u"Total");
  SetText(sheet, 6, 1, u"8000").Kind = 1;
  sheet.LiftMergedCells();
  // The fixed sheet rules the workbooks write before their cell formats' classes.
  const platform::String styles =
      u".sheet {font-size: 11px; min-width: 210mm; padding: 16px; margin: 16px; vertical-align: top;color: black; "
      u"background: white;} .sheettable td{white-space:pre-wrap;position:relative;overflow:hidden;vertical-align: "
      u"bottom;word-break:break-word}.sheettable .xp{white-space:pre;overflow:visible}.sheettable "
      u".xr{text-align:right}.sheettable .xpr{white-space:pre;overflow:visible;text-align:right}"
      u".sheettable .x1{font-weight:bold}";
  return u"<style>" + styles + u"</style><div class=\"part sheet\">" + sheet.GetHTML() + u"</div>";
}

TEST(SheetToPdf, ASheetConvertsToAPdfThatHoldsItsShownCells) {
  const ::tests::TempDir dir;
  ::tests::WriteFileText(dir / "sheet.html", platform::StringToUtf8(SheetDocument()));
  const fs::path pdf = dir / "sheet.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString((dir / "sheet.html").string()),
                                        platform::Utf8ToString(pdf.string())));
  EXPECT_EQ(QpdfProblems(pdf), "");
  EXPECT_EQ(PdfInfoField(pdf, "Pages"), "1");
  const std::string text = RunTool("pdftotext -layout '" + pdf.string() + "' -");
  for (const char* shown : {"Quarterly figures", "Sales by region", "North", "South", "East", "1000", "3000", "4000",
                            "Total", "8000"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
  for (const char* hidden : {"Secret", "2000", "Hiddencolumn"})
    EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << " in\n" << text;
  if (const char* keep = std::getenv("TESSIVO_KEEP_SHEET_PDF")) fs::copy_file(pdf, keep, fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace tarnel::tests
