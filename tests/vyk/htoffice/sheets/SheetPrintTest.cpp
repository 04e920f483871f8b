// A sheet on paper: the page box of a page text, the scale of a page setup, and the bands
// of columns a sheet wider than its page is written in (each band a table over every
// row, on pages after the band before), merges across a band's edge and empty bands;
// print areas, which keep a sheet to the rows and columns they reach.
#include "vyk/htoffice/sheets/SheetPrint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/sheets/SheetTestSupport.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/HiddenRows.h"
#include "vyk/htoffice/sheets/SheetHtml.h"
#include "vyk/htoffice/sheets/ShownColumns.h"

namespace tests::sheets {
namespace {

using vyk::TExcelSheet;

size_t Occurrences(const std::string& Text, const std::string& Piece) {
  size_t n = 0;
  for (size_t at = Text.find(Piece); at != std::string::npos; at = Text.find(Piece, at + 1)) ++n;
  return n;
}

// The markup of table Index (from 0) of the sheet's HTML.
std::string Table(const std::string& Html, size_t Index) {
  size_t at = 0;
  for (size_t i = 0; i <= Index; ++i) {
    at = Html.find("<table ", i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return "(no table " + std::to_string(Index) + ")";
  }
  return Html.substr(at, Html.find("</table>", at) - at);
}

// Cols columns of 100 pixels and Rows rows; cell (r, c) holds "r:c".
void WideSheet(TExcelSheet& Sheet, int32_t Cols, int32_t Rows) {
  for (int32_t r = 0; r < Rows; ++r)
    for (int32_t c = 0; c < Cols; ++c) SetText(Sheet, r, c, U16(std::to_string(r) + ":" + std::to_string(c)));
  for (vyk::TExcelCol& col : Sheet.FCols) col.Width = 100;
}

vyk::TSheetPrintPlan Plan(const TExcelSheet& Sheet) {
  const vyk::THiddenRowTable hidden = vyk::HiddenRowPrefix(Sheet);
  const int32_t last = static_cast<int32_t>(Sheet.FCols.size()) - 1;
  const vyk::TShownColumns shown(Sheet, last);
  return vyk::PlanSheetPrint(Sheet, shown, hidden, last, Sheet.FRowCount - 1);
}

TEST(SheetPrint, PageBoxesOfPageTexts) {
  const float a4w = 210 * 96 / 25.4f, a4h = 297 * 96 / 25.4f;
  struct {
    const char* Text;
    float Width, Height;
  } cases[] = {
      {"", a4w, a4h},
      {"A4 portrait", a4w, a4h},
      {"A4 landscape", a4h, a4w},
      {" landscape", a4h, a4w},
      {"A3 portrait", 297 * 96 / 25.4f, 420 * 96 / 25.4f},
      {"8.5in 11in portrait", 816, 1056},
      {"8.5in 11in landscape", 1056, 816},
      // A size wider than tall stays so in portrait, as the page layout keeps it.
      {"17in 11in portrait", 1632, 1056},
      {"110mm 230mm landscape", 230 * 96 / 25.4f, 110 * 96 / 25.4f},
      {"nonsense words", a4w, a4h},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    float w = 0, h = 0;
    vyk::SheetPageBox(U16(c.Text), w, h);
    EXPECT_NEAR(w, c.Width, 0.01);
    EXPECT_NEAR(h, c.Height, 0.01);
  }
  EXPECT_EQ(U8(vyk::SheetPaperSize(9)), "A4");
  EXPECT_EQ(U8(vyk::SheetPaperSize(36)), "110mm 230mm");
  EXPECT_EQ(U8(vyk::SheetPaperSize(0)), "");
  EXPECT_EQ(U8(vyk::SheetPaperSize(37)), "");
}

// An A4 portrait page takes 653 pixels of columns within the XLSX default margins (0.7in
// a side): six of 100 a band.
TEST(SheetPrint, AWideSheetIsWrittenInBandsOfColumns) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  WideSheet(sheet, 20, 3);
  const vyk::TSheetPrintPlan plan = Plan(sheet);
  ASSERT_EQ(plan.Bands.size(), 4u);
  EXPECT_EQ(plan.Bands[1].First, 6);
  EXPECT_EQ(plan.Bands[1].Last, 11);
  EXPECT_EQ(plan.Bands[3].First, 18);
  EXPECT_EQ(plan.Bands[3].Last, 19);
  EXPECT_EQ(plan.Scale, 1);

  const std::string html = U8(sheet.GetHTML());
  EXPECT_EQ(Occurrences(html, "<table "), 4u);
  // Every band over every row, the first one as the sheet's table, the others on pages
  // of their own.
  EXPECT_EQ(Occurrences(html, "<tr "), 12u);
  EXPECT_EQ(Table(html, 0).find("page-break-before"), std::string::npos);
  const std::string second = Table(html, 1);
  EXPECT_NE(second.find("id=\"sheet0-1\""), std::string::npos);
  EXPECT_NE(second.find("page-break-before: always;width:600px;"), std::string::npos);
  EXPECT_EQ(Occurrences(second, "<col width=\"100\"/>"), 6u);
  EXPECT_NE(second.find(">0:6</td>"), std::string::npos);
  EXPECT_NE(second.find(">2:11</td>"), std::string::npos);
  EXPECT_EQ(second.find(">0:5<"), std::string::npos);
  EXPECT_EQ(second.find(">0:12<"), std::string::npos);
  EXPECT_NE(Table(html, 3).find("width:200px;"), std::string::npos);

  // A landscape page takes nine columns; a narrow sheet stays one table.
  sheet.FPageSize = u"A4 landscape";
  EXPECT_EQ(Plan(sheet).Bands.size(), 3u);
  // Narrower margins widen the bands: with none a landscape page takes ten columns.
  sheet.FMargins = {0, 0, 0, 0};
  EXPECT_EQ(Plan(sheet).Bands.size(), 2u);
  sheet.FMargins = {0.75, 0.7, 0.75, 0.7};
  TExcelSheet narrow(&doc);
  WideSheet(narrow, 6, 2);
  EXPECT_EQ(Occurrences(U8(narrow.GetHTML()), "<table "), 1u);
}

// A later band's table stops at the last row that shows something in its columns: a
// spreadsheet prints no blank page for the rows only the first band fills. A merge
// reaching down keeps its rows.
TEST(SheetPrint, ALaterBandStopsAtItsLastRowInUse) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  WideSheet(sheet, 12, 2);
  for (int32_t r = 2; r < 10; ++r) SetText(sheet, r, 0, U16("left" + std::to_string(r)));
  std::string html = U8(sheet.GetHTML());
  EXPECT_EQ(Occurrences(Table(html, 0), "<tr "), 10u);
  EXPECT_EQ(Occurrences(Table(html, 1), "<tr "), 2u);
  Merge(sheet, 1, 7, 4, 1);
  html = U8(sheet.GetHTML());
  EXPECT_EQ(Occurrences(Table(html, 1), "<tr "), 5u);
  // An empty cell whose format fills or borders it prints; a white fill does not.
  TTestWorkbook book;
  book.FormatCss[3] = u"background-color:#ccffcc";
  book.FormatCss[4] = u"background-color:#FFFFFF;border-right:none";
  book.FormatCss[5] = u"border-bottom:1px solid black";
  TExcelSheet filled(&book);
  WideSheet(filled, 12, 2);
  for (int32_t r = 2; r < 10; ++r) SetText(filled, r, 0, U16("left" + std::to_string(r)));
  filled.Cell(8, 9).XF = 4;
  filled.Cell(6, 8).XF = 3;
  EXPECT_EQ(Occurrences(Table(U8(filled.GetHTML()), 1), "<tr "), 7u);
  filled.Cell(7, 10).XF = 5;
  EXPECT_EQ(Occurrences(Table(U8(filled.GetHTML()), 1), "<tr "), 8u);
}

// The first band of a banded sheet stops at its own last row in use too: the rows only
// a later band fills would print blank pages there, which a spreadsheet leaves out. Rows
// a drawing reaches stay. A sheet of one band writes its rows up to the last in use and
// one more.
TEST(SheetPrint, TheFirstBandStopsAtItsLastRowInUse) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  WideSheet(sheet, 12, 2);
  for (int32_t r = 2; r < 40; ++r) SetText(sheet, r, 11, U16("right" + std::to_string(r)));
  std::string html = U8(sheet.GetHTML());
  EXPECT_EQ(Occurrences(Table(html, 0), "<tr "), 2u);
  EXPECT_EQ(Occurrences(Table(html, 1), "<tr "), 40u);
  sheet.FDrawingRows = 12;
  EXPECT_EQ(Occurrences(Table(U8(sheet.GetHTML()), 0), "<tr "), 12u);
  TExcelSheet narrow(&doc);
  WideSheet(narrow, 3, 2);
  narrow.FRows.Ensure(9);
  narrow.SetRowCount(10);
  EXPECT_EQ(Occurrences(Table(U8(narrow.GetHTML()), 0), "<tr "), 3u);
  SetText(narrow, 8, 2, u"low");
  EXPECT_EQ(Occurrences(Table(U8(narrow.GetHTML()), 0), "<tr "), 10u);
}

// A merge over a band's edge keeps its text in the band it begins in; the next band
// starts with an empty cell over the columns and rows the merge still covers.
TEST(SheetPrint, AMergeAcrossABandEdge) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  WideSheet(sheet, 12, 4);
  Merge(sheet, 1, 4, 2, 4);
  const std::string html = U8(sheet.GetHTML());
  const std::string first = Table(html, 0), second = Table(html, 1);
  EXPECT_NE(first.find("rowspan=\"2\" colspan=\"2\">1:4</td>"), std::string::npos);
  EXPECT_NE(second.find("<tr >\r\n<td class=\"x0\" rowspan=\"2\" colspan=\"2\"></td><td class=\"x0\">1:8</td>"),
            std::string::npos);
  // Row 2 of the second band: the merge's cells are covered, not written.
  EXPECT_NE(second.find("<tr >\r\n<td class=\"x0\">2:8</td>"), std::string::npos);
}

// Each sheet starts a page of its own and is cut into bands for it. The sheets before the
// first that names a page print on that one, whose page-geometry element stays in its
// part; a later sheet without a page setup prints on the plain A4 portrait page. A later
// sheet on another page than the one before writes its element ahead of its part, so
// that the layout turns the sheet of that page; a page text without a paper is told the
// layout as A4.
TEST(SheetPrint, EachSheetIsBandedForItsOwnPage) {
  struct {
    const char16_t* Page;
    const char* PrintPage;
    size_t Bands;
    const char* Opens;
  } cases[] = {
      // Before the first sheet that names a page, a page element of its page with this
      // sheet's margins (the XLSX defaults: 0.75in and 0.7in, less the 40 pixels the page
      // keeps around the table).
      {u"", "A4 landscape", 1,
       "<doc-section size=\"A4 landscape\" margins=\"40px 27px 72px 27px\"></doc-section><div class=\"part sheet\"><h2"},
      {u"A4 landscape", "A4 landscape", 1,
       "<div class=\"part sheet\" style=\"page-break-before: always\"><doc-section size=\"A4 landscape\" "
       "margins=\"40px 27px 72px 27px\"></doc-section><h2"},
      {u"A4 portrait", "A4 portrait", 2,
       "<doc-section size=\"A4 portrait\" margins=\"40px 27px 72px 27px\"></doc-section><div class=\"part sheet\" "
       "style=\"page-break-before: always\"><h2"},
      // No setup: the plain page, here the one before.
      {u"", "", 2, "<div class=\"part sheet\" style=\"page-break-before: always\"><h2"},
      {u" landscape", " landscape", 1,
       "<doc-section size=\"A4 landscape\" margins=\"40px 27px 72px 27px\"></doc-section><div class=\"part sheet\" "
       "style=\"page-break-before: always\"><h2"},
      // The same sheet of paper by another text: no page element, but a page of its own.
      {u"A4 landscape", "A4 landscape", 1, "<div class=\"part sheet\" style=\"page-break-before: always\"><h2"},
  };
  TPlainDocument doc;
  vyk::TExcelSheetList sheets;
  for (const auto& c : cases) {
    sheets.push_back(std::make_unique<TExcelSheet>(&doc));
    WideSheet(*sheets.back(), 9, 2);
    sheets.back()->FPageSize = c.Page;
    sheets.back()->FName = U16("s" + std::to_string(sheets.size()));
  }
  const std::string html = U8(vyk::SheetPartsHTML(doc, sheets));
  size_t tables = 0, at = 0;
  for (size_t i = 0; i < sheets.size(); ++i) {
    SCOPED_TRACE(i);
    const size_t heading = html.find("<h2 class=\"sheetname\">s" + std::to_string(i + 1) + "<");
    ASSERT_NE(heading, std::string::npos);
    const std::string opens = cases[i].Opens;
    const size_t begins = html.rfind(opens.substr(0, 20), heading);
    ASSERT_NE(begins, std::string::npos);
    EXPECT_GE(begins, at);
    EXPECT_EQ(html.substr(begins, opens.size()), opens);
    at = heading;
    EXPECT_EQ(U8(sheets[i]->FPrintPage), cases[i].PrintPage);
    EXPECT_EQ(Plan(*sheets[i]).Bands.size(), cases[i].Bands);
    tables += cases[i].Bands;
  }
  EXPECT_EQ(Occurrences(html, "<table "), tables);
  EXPECT_EQ(Occurrences(html, "<doc-section "), 4u);
  EXPECT_EQ(Occurrences(html, "page-break-before: always\"><h2"), 4u);
  // A later sheet without a page setup after a landscape one turns to the plain page.
  sheets.erase(sheets.begin() + 2);
  const std::string turned = U8(vyk::SheetPartsHTML(doc, sheets));
  EXPECT_NE(turned.find("<doc-section size=\"A4 portrait\" margins=\"40px 27px 72px 27px\"></doc-section><div class=\"part sheet\" "
                        "style=\"page-break-before: always\"><h2 class=\"sheetname\">s4<"),
            std::string::npos)
      << turned;
  // A sheet without cells stays on the page before, with or without a name: no blank
  // page of its own.
  sheets.push_back(std::make_unique<TExcelSheet>(&doc));
  sheets.back()->FPageSize = u"A4 portrait";
  sheets.push_back(std::make_unique<TExcelSheet>(&doc));
  sheets.back()->FName = u"empty";
  const std::string blank = U8(vyk::SheetPartsHTML(doc, sheets));
  EXPECT_EQ(Occurrences(blank, "page-break-before: always\">"), Occurrences(turned, "page-break-before: always\">"));
  EXPECT_NE(blank.rfind("<div class=\"part sheet\"><table "), std::string::npos);
  EXPECT_NE(blank.rfind("<div class=\"part sheet\"><h2 class=\"sheetname\">empty<"), std::string::npos);
}

TEST(SheetPrint, PageTurnsAreChangesOfTheSheetOfPaper) {
  EXPECT_FALSE(vyk::SheetPageTurns(u"A4 portrait", u" portrait"));
  EXPECT_FALSE(vyk::SheetPageTurns(u"", u"210mm 297mm"));
  EXPECT_TRUE(vyk::SheetPageTurns(u"A4 portrait", u" landscape"));
  EXPECT_TRUE(vyk::SheetPageTurns(u"A4", u"A5"));
  EXPECT_TRUE(vyk::SheetPageTurns(u"8.5in 11in portrait", u"A4 portrait"));
}

// A band without cells in use prints nothing and is left out: cells far to the right
// come right after the first band.
TEST(SheetPrint, EmptyBandsAreLeftOut) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  SetText(sheet, 0, 0, u"left");
  SetText(sheet, 0, 30, u"right");
  for (vyk::TExcelCol& col : sheet.FCols) col.Width = 100;
  const vyk::TSheetPrintPlan plan = Plan(sheet);
  ASSERT_EQ(plan.Bands.size(), 2u);
  EXPECT_EQ(plan.Bands[0].First, 0);
  EXPECT_EQ(plan.Bands[1].First, 30);
  const std::string html = U8(sheet.GetHTML());
  EXPECT_EQ(Occurrences(html, "<table "), 2u);
  EXPECT_NE(Table(html, 1).find(">right</td>"), std::string::npos);
  // A drawing keeps the columns it reaches in use: from column 2 over 10 more, so the
  // bands from column 6 and from column 12 print too.
  vyk::TExcelCell& drawing = sheet.Cell(3, 2);
  drawing.Html = u"<svg width=\"1000\" height=\"10\"></svg>";
  drawing.HtmlCols = 10;
  const vyk::TSheetPrintPlan drawn = Plan(sheet);
  ASSERT_EQ(drawn.Bands.size(), 4u);
  EXPECT_EQ(drawn.Bands[1].First, 6);
  EXPECT_EQ(drawn.Bands[2].First, 12);
  EXPECT_EQ(drawn.Bands[3].First, 30);
  const std::vector<bool> inUse = sheet.ColumnsInUse(30);
  EXPECT_EQ(std::count(inUse.begin(), inUse.end(), true), 13);
  EXPECT_TRUE(inUse[12]);
  EXPECT_FALSE(inUse[13]);
}

// A print scale shrinks the columns, the rows and the fonts, the cell formats' too.
TEST(SheetPrint, APrintScaleShrinksTheTable) {
  TTestWorkbook book;
  book.FormatCss[5] = u"font-size:12pt;color:red";
  TExcelSheet sheet(&book);
  sheet.FIndex = 2;
  sheet.FDefRowHeight = 20;
  WideSheet(sheet, 2, 2);
  sheet.Cell(0, 0).XF = 5;
  vyk::SetRowHeightPx(sheet.FRows.Ensure(1), 40);
  sheet.FPrintScale = 50;
  const std::string html = U8(sheet.GetHTML());
  EXPECT_EQ(html.find("<style> #sheet2 tr {height:10px}</style>"), 0u);
  EXPECT_NE(html.find("style=\"font-size: 5.5px;border-collapse: collapse; table-layout: fixed;width:100px;\""),
            std::string::npos);
  EXPECT_EQ(Occurrences(html, "<col width=\"50\"/>"), 2u);
  EXPECT_NE(html.find("<tr style=\"height:20px\">"), std::string::npos);
  EXPECT_NE(html.find("<style>#sheet2 .x5{font-size:6pt}</style>"), std::string::npos);
  // Scales beyond what a page setup may ask for are held to 10 .. 400 percent.
  sheet.FPrintScale = 1;
  EXPECT_FLOAT_EQ(Plan(sheet).Scale, 0.1f);
  sheet.FPrintScale = 1000;
  EXPECT_FLOAT_EQ(Plan(sheet).Scale, 4.0f);
}

// Fitted to pages across, a wide sheet is scaled to them instead of banded; fitted to
// pages down, a long one to those; 0 pages do not bound.
TEST(SheetPrint, FitToPagesScalesTheSheet) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  WideSheet(sheet, 20, 3);
  sheet.FFitToPage = true;
  sheet.FFitWidth = 1;
  sheet.FFitHeight = 0;
  vyk::TSheetPrintPlan plan = Plan(sheet);
  EXPECT_NEAR(plan.Scale, 653.7 / 2000, 0.001);
  EXPECT_EQ(plan.Bands.size(), 1u);
  sheet.FFitWidth = 2;
  plan = Plan(sheet);
  EXPECT_NEAR(plan.Scale, 2 * 653.7 / 2000, 0.001);
  EXPECT_EQ(plan.Bands.size(), 2u);
  // A sheet that fits is not enlarged.
  TExcelSheet small(&doc);
  WideSheet(small, 2, 2);
  small.FFitToPage = true;
  EXPECT_EQ(Plan(small).Scale, 1);
  // 100 rows of 40 pixels on a page that takes 938 of them down (the margins of 32 pixels,
  // twice 40 around the table, 40 for the heading).
  TExcelSheet tall(&doc);
  WideSheet(tall, 1, 100);
  for (int32_t r = 0; r < 100; ++r) vyk::SetRowHeightPx(tall.FRows.Ensure(r), 40);
  tall.FFitToPage = true;
  tall.FFitWidth = 0;
  tall.FFitHeight = 1;
  EXPECT_NEAR(Plan(tall).Scale, (1122.5 - 184) / 4000, 0.001);
  // Without the fit flag the pages to fit ask for nothing.
  tall.FFitToPage = false;
  EXPECT_EQ(Plan(tall).Scale, 1);
}

// Print-area formulas as workbooks write them: a cell range, a cell, whole columns,
// whole rows, several ranges, quoted sheet names holding "!" and ",", and what is none.
TEST(SheetPrint, PrintAreaFormulasParseIntoAreas) {
  constexpr int32_t kRows = vyk::kSheetRowLimit - 1, kCols = vyk::kSheetColumnLimit - 1;
  struct TCase {
    const char* Formula;
    std::vector<std::vector<int32_t>> Areas;  // first row, last row, first col, last col
  };
  const TCase cases[] = {
      {"'CS Worksheet'!$B$1:$M$71", {{0, 70, 1, 12}}},
      {"Sheet1!A1:C3", {{0, 2, 0, 2}}},
      {"Sheet1!$C$5", {{4, 4, 2, 2}}},
      {"Sheet1!$E$9:$B$2", {{1, 8, 1, 4}}},
      {"Sheet1!$A:$C", {{0, kRows, 0, 2}}},
      {"Sheet1!$2:$3", {{1, 2, 0, kCols}}},
      {"Sheet1!$A$1:$B$2,Sheet1!$D$4:$E$5", {{0, 1, 0, 1}, {3, 4, 3, 4}}},
      {"'a!b, c'!$AA$10:$AB$11", {{9, 10, 26, 27}}},
      {"$XFD$1048576", {{kRows, kRows, kCols, kCols}}},
      {"Sheet1!#REF!", {}},
      {"Sheet1!$A$1:$C", {}},
      {"Sheet1!$XFE$1", {}},
      {"Sheet1!$A$0", {}},
      {"Sheet1!$A$1048577", {}},
      {"", {}},
      {"#REF!,Sheet1!$B$2", {{1, 1, 1, 1}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Formula);
    std::vector<vyk::TSheetArea> areas;
    vyk::ParseSheetAreas(U16(c.Formula), areas);
    ASSERT_EQ(areas.size(), c.Areas.size());
    for (size_t i = 0; i < areas.size(); ++i) {
      EXPECT_EQ(areas[i].FirstRow, c.Areas[i][0]);
      EXPECT_EQ(areas[i].LastRow, c.Areas[i][1]);
      EXPECT_EQ(areas[i].FirstCol, c.Areas[i][2]);
      EXPECT_EQ(areas[i].LastCol, c.Areas[i][3]);
    }
  }
  // A formula of very many ranges keeps the first kMaxPrintAreas.
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "$A$1,";
  std::vector<vyk::TSheetArea> areas;
  vyk::ParseSheetAreas(U16(many), areas);
  EXPECT_EQ(areas.size(), vyk::kMaxPrintAreas);
}

// The tokens of binary print-area formulas: XLS (rows of 2 bytes) and XLSB (4), plain
// and 3-D references and areas in each token class, unions in a memory-function token,
// parentheses; error references are passed over, an unknown token or one cut off ends
// the walk, and the areas come back as a formula's text.
TEST(SheetPrint, BinaryPrintAreaTokensReadIntoAreas) {
  const auto put = [](std::vector<uint8_t>& B, uint32_t V, size_t N) {
    for (size_t k = 0; k < N; ++k) B.push_back(static_cast<uint8_t>(V >> (8 * k)));
  };
  const auto area = [&](uint8_t Ptg, size_t Rw, uint32_t R1, uint32_t R2, uint16_t C1, uint16_t C2) {
    std::vector<uint8_t> b{Ptg};
    if ((Ptg & 0x1F) >= 0x1A) put(b, 0, 2);  // ixti of a 3-D token
    put(b, R1, Rw);
    put(b, R2, Rw);
    put(b, C1, 2);
    put(b, C2, 2);
    return b;
  };
  const auto ref = [&](uint8_t Ptg, size_t Rw, uint32_t R, uint16_t C) {
    std::vector<uint8_t> b{Ptg};
    if ((Ptg & 0x1F) >= 0x1A) put(b, 0, 2);
    put(b, R, Rw);
    put(b, C, 2);
    return b;
  };
  const auto cat = [](std::initializer_list<std::vector<uint8_t>> Parts) {
    std::vector<uint8_t> out;
    for (const auto& p : Parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Tokens;
    int32_t RowBytes;
    const char* Text;
  };
  const TCase cases[] = {
      {"xls 3-D area", area(0x3B, 2, 0, 70, 1, 12), 2, "$B$1:$M$71"},
      {"xls whole columns", area(0x5B, 2, 0, 0xFFFF, 0xC000, 0xC002), 2, "$A$1:$C$65536"},
      {"xlsb 3-D area", area(0x3B, 4, 2, 1048575, 0, 3), 4, "$A$3:$D$1048576"},
      {"reversed corners", area(0x25, 2, 9, 1, 4, 1), 2, "$B$2:$E$10"},
      {"3-D reference", ref(0x7A, 2, 4, 2), 2, "$C$5:$C$5"},
      {"reference", ref(0x44, 4, 7, 0), 4, "$A$8:$A$8"},
      {"union", cat({{0x29, 23, 0}, area(0x3B, 2, 0, 1, 0, 1), area(0x3B, 2, 3, 4, 3, 4), {0x10}}), 2,
       "$A$1:$B$2,$D$4:$E$5"},
      {"parentheses", cat({area(0x3B, 2, 0, 0, 0, 0), {0x15}}), 2, "$A$1:$A$1"},
      {"error area", cat({area(0x3D, 2, 0, 5, 0, 5), area(0x3B, 2, 1, 1, 1, 1)}), 2, "$B$2:$B$2"},
      {"error reference", cat({ref(0x3C, 2, 0, 0), ref(0x2A, 2, 0, 0), ref(0x3A, 2, 2, 2)}), 2, "$C$3:$C$3"},
      {"row past the grid", area(0x3B, 4, 0, 1048576, 0, 0), 4, ""},
      {"unknown token ends", cat({area(0x3B, 2, 0, 0, 0, 0), {0x1E, 5, 0}, area(0x3B, 2, 1, 1, 1, 1)}), 2, "$A$1:$A$1"},
      {"cut off", cat({area(0x3B, 2, 0, 0, 0, 0), {0x3B, 0, 0, 1}}), 2, "$A$1:$A$1"},
      {"nothing", {}, 2, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<vyk::TSheetArea> areas;
    vyk::ReadFormulaAreas(c.Tokens, c.RowBytes, areas);
    const vyk::String text = vyk::SheetAreasText(areas);
    EXPECT_EQ(U8(text), c.Text);
    // The text reads back into the same areas.
    std::vector<vyk::TSheetArea> again;
    vyk::ParseSheetAreas(text, again);
    ASSERT_EQ(again.size(), areas.size());
    for (size_t i = 0; i < areas.size(); ++i) {
      EXPECT_EQ(again[i].FirstRow, areas[i].FirstRow);
      EXPECT_EQ(again[i].LastRow, areas[i].LastRow);
      EXPECT_EQ(again[i].FirstCol, areas[i].FirstCol);
      EXPECT_EQ(again[i].LastCol, areas[i].LastCol);
    }
  }
  // The last column of the grid writes as "XFD"; very many tokens keep the first kMaxPrintAreas.
  EXPECT_EQ(U8(vyk::SheetAreasText({{0, 0, 16383, 16383}})), "$XFD$1:$XFD$1");
  std::vector<uint8_t> many;
  for (int i = 0; i < 1000; ++i) many = cat({many, ref(0x3A, 2, 0, 0)});
  std::vector<vyk::TSheetArea> areas;
  vyk::ReadFormulaAreas(many, 2, areas);
  EXPECT_EQ(areas.size(), vyk::kMaxPrintAreas);
}

// A sheet with a print area writes only the area's cells, as a spreadsheet prints only
// the area: one table of its columns, its rows, and the rows hidden within it stay
// hidden; once written, the sheet's columns are as they were.
TEST(SheetPrint, APrintAreaKeepsTheSheetToItsCells) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  WideSheet(sheet, 20, 9);
  sheet.FCols[3].Hidden = true;
  sheet.FRows.Ensure(4).Flags |= 0x20;
  vyk::ParseSheetAreas(u"S!$B$3:$E$7", sheet.FPrintAreas);
  const std::string html = U8(sheet.GetHTML());
  EXPECT_EQ(Occurrences(html, "<table "), 1u);
  EXPECT_EQ(Occurrences(html, "<tr "), 4u);
  for (const char* cell : {">2:1<", ">2:2<", ">2:4<", ">6:4<", ">5:1<"}) EXPECT_NE(html.find(cell), std::string::npos) << cell;
  for (const char* cell : {">1:1<", ">7:1<", ">2:0<", ">2:5<", ">2:3<", ">4:1<", ">0:0<", ">8:19<"})
    EXPECT_EQ(html.find(cell), std::string::npos) << cell;
  EXPECT_FALSE(sheet.FCols[0].Hidden);
  EXPECT_TRUE(sheet.FCols[3].Hidden);
  EXPECT_FALSE(sheet.FCols[19].Hidden);
  // The text of the sheet is all of it.
  EXPECT_NE(U8(sheet.AsText(nullptr)).find("0:0"), std::string::npos);

  // Two areas of whole columns: A and C over every row.
  TExcelSheet columns(&doc);
  WideSheet(columns, 20, 3);
  vyk::ParseSheetAreas(u"S!$A:$A,S!$C:$C", columns.FPrintAreas);
  const std::string two = U8(columns.GetHTML());
  EXPECT_EQ(Occurrences(two, "<tr "), 3u);
  EXPECT_EQ(Occurrences(two, "<col width=\"100\"/>"), 2u);
  for (const char* cell : {">0:0<", ">2:2<"}) EXPECT_NE(two.find(cell), std::string::npos) << cell;
  EXPECT_EQ(two.find(">0:1<"), std::string::npos);
  EXPECT_EQ(two.find(">0:3<"), std::string::npos);

  // Whole rows: row 2 of every column, in bands as the sheet is wide.
  TExcelSheet rows(&doc);
  WideSheet(rows, 20, 5);
  vyk::ParseSheetAreas(u"S!$2:$2", rows.FPrintAreas);
  const std::string one = U8(rows.GetHTML());
  EXPECT_EQ(Occurrences(one, "<table "), 4u);
  EXPECT_EQ(Occurrences(one, "<tr "), 4u);
  EXPECT_NE(one.find(">1:19<"), std::string::npos);
  EXPECT_EQ(one.find(">0:0<"), std::string::npos);
  EXPECT_EQ(one.find(">2:0<"), std::string::npos);
}

// The margins a page element gives the layout: the sheet's, less the 40 pixels the page
// keeps around the table inside them, never below 0.
TEST(SheetPrint, MarginsTextGivesTheSheetsMarginsLessTheTablesInset) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  // Across, the sheet's box keeps 40 px inside the margin on every page; down, the pages
  // the table goes on to keep 32 px above it and nothing below.
  EXPECT_EQ(U8(vyk::SheetMarginsText(sheet)), "40px 27px 72px 27px");
  sheet.FMargins = {1, 0.25, 0, 4};
  EXPECT_EQ(U8(vyk::SheetMarginsText(sheet)), "64px 0px 0px 344px");
}

// The print titles head each band's table in a header group, which the pages repeat,
// and are not written again among the rows; a title row the sheet hides stays out.
TEST(SheetPrint, PrintTitlesHeadEveryBandsTable) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  WideSheet(sheet, 20, 30);
  sheet.FTitleFirstRow = 0;
  sheet.FTitleLastRow = 2;
  sheet.FRows.Ensure(1).Flags |= 0x20;
  const std::string html = U8(sheet.GetHTML());
  const size_t tables = Occurrences(html, "<table ");
  ASSERT_GT(tables, 1u);
  EXPECT_EQ(Occurrences(html, "<thead>"), tables);
  EXPECT_EQ(Occurrences(html, "</tbody></table>"), tables);
  EXPECT_EQ(Occurrences(html, ">0:0<"), 1u);
  EXPECT_EQ(Occurrences(html, ">2:0<"), 1u);
  EXPECT_EQ(Occurrences(html, ">1:0<"), 0u);
  // Each band's header holds its own columns of the title rows, then the body begins.
  const size_t head = html.find("<thead>", html.find("id=\"sheet0-1\""));
  ASSERT_NE(head, std::string::npos);
  const std::string band = html.substr(head, html.find("</thead>", head) - head);
  EXPECT_EQ(Occurrences(band, "<tr "), 2u);
  EXPECT_EQ(band.find(">0:0<"), std::string::npos);
  EXPECT_EQ(html.find("<tr ", html.find("<tbody>")), html.find("<tbody>") + 7);
  // Without titles no header group is written; titles past the rows write none either.
  sheet.FTitleFirstRow = sheet.FTitleLastRow = -1;
  EXPECT_EQ(U8(sheet.GetHTML()).find("<thead>"), std::string::npos);
  sheet.FTitleFirstRow = sheet.FTitleLastRow = 40;
  EXPECT_EQ(U8(sheet.GetHTML()).find("<thead>"), std::string::npos);
}

// The row table of a print area: rows before, between and after the areas are hidden,
// the sheet's own hidden rows inside stay so, and the counts add up.
TEST(SheetPrint, PrintAreaRowsHideTheRowsOutside) {
  vyk::THiddenRowTable own(20);
  own.Hide(5, 7);
  const std::vector<vyk::TSheetArea> areas{{10, 12, 0, 0}, {3, 8, 0, 0}, {4, 5, 0, 0}};
  const vyk::THiddenRowTable table = vyk::PrintAreaRows(own, areas, 20);
  std::string shown;
  for (int32_t r = 0; r < 20; ++r)
    if (!table.IsHidden(r)) shown += std::to_string(r) + " ";
  EXPECT_EQ(shown, "3 4 7 8 10 11 12 ");
  EXPECT_EQ(table[20], 13);
  // Without areas the sheet's own table stands.
  EXPECT_EQ(vyk::PrintAreaRows(own, {}, 20)[20], 2);
  // An area past the rows hides nothing more than the rows before it.
  EXPECT_EQ(vyk::PrintAreaRows(vyk::THiddenRowTable(20), {{15, vyk::kSheetRowLimit - 1, 0, 0}}, 20)[20], 15);
}

}  // namespace
}  // namespace tests::sheets
