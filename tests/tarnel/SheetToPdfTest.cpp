// A sheet of the spreadsheet model (merges, hidden rows and columns, a drawing in a
// cell, row heights, headers), written as HTML inside its part, converted to PDF
// through the HTML-to-PDF road: the file passes qpdf's check and holds the shown cells'
// texts, not the hidden ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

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

// The fixed sheet rules the workbooks write before their cell formats' classes.
platform::String SheetStyles() {
  return u".sheet {font-size: 11px; min-width: 210mm; padding: 16px; margin: 16px; vertical-align: top;color: black; "
         u"background: white;} .sheettable td{white-space:pre-wrap;overflow:hidden;vertical-align: "
         u"bottom;word-break:break-word}.sheettable .xa{position:relative}.sheettable .xp{white-space:pre;overflow:visible}.sheettable "
         u".xr{text-align:right}.sheettable .xpr{white-space:pre;overflow:visible;text-align:right}";
}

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
  return u"<style>" + SheetStyles() + u".sheettable .x1{font-weight:bold}</style><div class=\"part sheet\">" +
         sheet.GetHTML() + u"</div>";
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

// Down the page a spreadsheet fills the height within the sheet's margins with rows:
// 20 px rows on Letter paper with 0.75in margins give 45 a page (LibreOffice's pages of
// such a sheet hold 45). Every page after the first, which also holds the sheet's name,
// holds as many, all inside the margins.
TEST(SheetToPdf, ThePagesATableGoesOnToHoldTheRowsOfTheSheetsMargins) {
  ::tests::sheets::TPlainDocument doc;
  vyk::TExcelSheet sheet(&doc);
  sheet.FName = u"Rows";
  sheet.FDefRowHeight = 20;
  sheet.FPageSize = u"8.5in 11in portrait";
  constexpr int32_t kRows = 200;
  for (int32_t r = 0; r < kRows; ++r) SetText(sheet, r, 0, platform::Utf8ToString("r" + std::to_string(r)));
  const ::tests::TempDir dir;
  const platform::String html = u"<style>" + SheetStyles() + u"</style><div class=\"part sheet\">" + sheet.GetHTML() + u"</div>";
  ::tests::WriteFileText(dir / "rows.html", platform::StringToUtf8(html));
  const fs::path pdf = dir / "rows.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString((dir / "rows.html").string()),
                                        platform::Utf8ToString(pdf.string())));
  const int32_t pages = std::stoi(PdfInfoField(pdf, "Pages"));
  ASSERT_GE(pages, 4);
  int32_t seen = 0;
  for (int32_t p = 1; p <= pages; ++p) {
    SCOPED_TRACE(p);
    std::istringstream lines(RunTool("pdftotext -raw -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" +
                                     pdf.string() + "' -"));
    int32_t rows = 0;
    for (std::string line; std::getline(lines, line);) rows += line.starts_with("r") ? 1 : 0;
    if (p > 1 && p < pages) {
      EXPECT_EQ(rows, 45);
    }
    seen += rows;
    // Each word's box, in points from the top of the 792-point page: within 0.75in.
    std::istringstream words(RunTool("pdftotext -bbox -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" +
                                     pdf.string() + "' -"));
    for (std::string line; std::getline(words, line);) {
      const size_t top = line.find("yMin=\""), bottom = line.find("yMax=\"");
      if (line.find("<word") == std::string::npos || top == std::string::npos || bottom == std::string::npos) continue;
      EXPECT_GE(std::stod(line.substr(top + 6)), 54.0) << line;
      EXPECT_LE(std::stod(line.substr(bottom + 6)), 738.0) << line;
    }
  }
  EXPECT_EQ(seen, kRows);
}

}  // namespace
}  // namespace tarnel::tests
