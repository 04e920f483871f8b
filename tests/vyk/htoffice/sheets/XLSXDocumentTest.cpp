// The XLSX workbook reader: the sheet list and the part interface, worksheets into the
// sheet model (rows, columns, cells of every type, merges, the used range, the row
// cap), shared and inline strings with their runs, and the reader's refusals. Small
// packages are built here; workbook.xlsx is written by openpyxl
// (scripts/generate/xlsx_fixtures.py).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/ZipWriter.h"
#include "tests/vyk/htoffice/sheets/XlsxTestBook.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/SheetNumbers.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"

namespace tests::sheets {
namespace {

using vyk::TXLSXDocument;

std::string U8(const std::u16string& S) { return platform::StringToUtf8(S); }

class TXLSXReader : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  }

  static std::unique_ptr<TXLSXDocument> Load(const std::vector<TZipTestEntry>& Entries, bool TextMode = false,
                                             int32_t MaxRows = INT32_MAX) {
    auto doc = std::make_unique<TXLSXDocument>();
    doc->SetTextMode(TextMode);
    doc->MaxRows = MaxRows;
    const std::string zip = ZipArchiveBytes(Entries);
    doc->LoadFromBytes(std::vector<uint8_t>(zip.begin(), zip.end()));
    return doc;
  }
  static std::unique_ptr<TXLSXDocument> LoadSheet(const std::string& Body, const std::string& SharedStrings = "",
                                                  bool TextMode = false, int32_t MaxRows = INT32_MAX) {
    TBook book{{"S"}, {Worksheet(Body)}, SharedStrings};
    return Load(book.Entries(), TextMode, MaxRows);
  }
};

TEST_F(TXLSXReader, TheOpenpyxlWorkbookReadsIntoTheSheetModel) {
  auto doc = std::make_unique<TXLSXDocument>();
  doc->LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "xlsx" / "workbook.xlsx").string()));
  ASSERT_EQ(doc->SheetCount(), 3);
  EXPECT_EQ(doc->GetPartCount(), 3);
  const vyk::TExcelSheet& cells = doc->Sheet(0);
  EXPECT_EQ(U8(cells.FName), "Cells");
  EXPECT_EQ(U8(doc->Sheet(1).FName), "Second");
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(doc->Sheet(i).FIndex, i);
    EXPECT_EQ(doc->GetPart(i), &doc->Sheet(i));
  }
  EXPECT_THROW(doc->GetPart(3), vyk::EHtOfficeException);
  EXPECT_EQ(cells.FRowCount, 8);
  EXPECT_EQ(cells.FDefRowHeight, 20);
  EXPECT_EQ(U8(cells.FRows.Find(0)->Cells[0].Text), "Name");
  const vyk::TExcelCell& number = cells.FRows.Find(1)->Cells[1];
  EXPECT_EQ(U8(number.Text), "1.23456789");
  EXPECT_EQ(number.Kind, 1);
  EXPECT_DOUBLE_EQ(number.Value, 1.23456789);
  EXPECT_EQ(U8(cells.FRows.Find(2)->Cells[1].Text), "TRUE");  // a Boolean
  EXPECT_EQ(cells.FRows.Find(2)->Height, 300);
  EXPECT_EQ(U8(cells.FRows.Find(3)->Cells[1].Text), "#DIV/0!");
  EXPECT_EQ(cells.FRows.Find(3)->Cells[1].Kind, 3);
  EXPECT_TRUE(cells.FRows.Find(4)->Hidden());
  EXPECT_TRUE(cells.RowIsHidden(4));
  const vyk::TExcelCell& merged = cells.FRows.Find(5)->Cells[0];
  EXPECT_EQ(merged.ColSpan, 3);
  EXPECT_EQ(merged.RowSpan, 2);
  EXPECT_TRUE(cells.FRows.Find(6)->Cells[2].Covered);
  // Width 20 characters of 7 px; column B left at 0 is written 64 px wide; C hidden.
  ASSERT_GE(cells.FCols.size(), 4u);
  EXPECT_FLOAT_EQ(cells.FCols[0].Width, 140);
  EXPECT_FLOAT_EQ(cells.FCols[1].Width, 64);
  EXPECT_TRUE(cells.FCols[2].Hidden);
  const std::string html = U8(doc->GetHTML());
  // No sheet names a page: a page element gives the first sheet's margins (1in and 0.75in,
  // less the 40 pixels the page keeps around the table).
  EXPECT_EQ(html.rfind("<doc-section margins=\"64px 32px 96px 32px\"></doc-section><div class=\"part sheet\">", 0), 0u)
      << html.substr(0, 200);
  EXPECT_NE(html.find(">merged<"), std::string::npos);
  EXPECT_NE(html.find("&lt; &amp; &gt;"), std::string::npos);
  EXPECT_EQ(html.find("hidden row"), std::string::npos);
  EXPECT_NE(U8(doc->GetStyles()).find(".sheettable td{white-space:pre-wrap;"), std::string::npos);
}

TEST_F(TXLSXReader, TextModeReadsEverySheetsText) {
  auto doc = std::make_unique<TXLSXDocument>();
  doc->SetTextMode(true);
  doc->LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "xlsx" / "workbook.xlsx").string()));
  const std::string text = U8(doc->AsText(nullptr));
  const size_t name = text.find("Name"), alpha = text.find("alpha"), number = text.find("1.23456789"),
               second = text.find("< & >");
  EXPECT_LT(name, alpha);
  EXPECT_LT(alpha, number);
  EXPECT_LT(number, second);
  EXPECT_NE(second, std::string::npos);
  // Three sheets, each ended by CR LF.
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(XLSXCellRef, ReferencesToRowAndColumn) {
  struct TCase {
    std::u16string Text;
    int32_t Row, Col;
  };
  for (const TCase& c : std::vector<TCase>{{u"A1", 0, 0},
                                           {u"AA10", 9, 26},
                                           {u"b3", 2, 1},
                                           {u"XFD1048576", 1048575, 16383},
                                           {u"$A$1", -1, -1},
                                           {u"1", -1, -1},
                                           {u"A", -1, -1},
                                           {u"A1x", -1, -1},
                                           {u"A99999999999", -1, -1},
                                           {u"", -1, -1}}) {
    int32_t row = 7, col = 7;
    vyk::ParseCellRef(c.Text, row, col);
    EXPECT_EQ(row, c.Row) << U8(c.Text);
    EXPECT_EQ(col, c.Col) << U8(c.Text);
  }
  // Letters past the grid stay past it instead of overflowing.
  int32_t row, col;
  vyk::ParseCellRef(u"ZZZZZZZZZZZZ1", row, col);
  EXPECT_EQ(row, 0);
  EXPECT_GT(col, 16383);
  EXPECT_TRUE(vyk::IsDigitString(u"0123"));
  EXPECT_FALSE(vyk::IsDigitString(u"12a"));
  EXPECT_FALSE(vyk::IsDigitString(u"-1"));
}

TEST(XLSXNumbers, StrictNumbers) {
  struct TCase {
    std::u16string Text;
    bool Ok;
    double Value;
  };
  for (const TCase& c : std::vector<TCase>{{u"1.5", true, 1.5},
                                           {u"  -2,25", true, -2.25},
                                           {u"+3", true, 3},
                                           {u".5", true, 0.5},
                                           {u"1e5", true, 1e5},
                                           {u"1E-3", true, 1e-3},
                                           {u"1e17", false, 0},
                                           {u"1e", false, 0},
                                           {u"1.2.3", false, 0},
                                           {u"1 ", false, 0},
                                           {u"abc", false, 0},
                                           {u".", false, 0},
                                           {u"", false, 0}}) {
    double value = 99;
    EXPECT_EQ(vyk::StrictStrToFloat(c.Text, value), c.Ok) << U8(c.Text);
    EXPECT_DOUBLE_EQ(value, c.Value) << U8(c.Text);
  }
}

TEST_F(TXLSXReader, CellsOfEveryType) {
  const auto doc = LoadSheet(
      "<sheetData><row r=\"2\">"
      "<c r=\"B2\" t=\"s\"><v>3</v></c><c r=\"C2\" t=\"s\"><v>9</v></c><c r=\"D2\" t=\"s\"><v>x</v></c>"
      "<c r=\"E2\"><v>1.23456789</v></c><c r=\"F2\" t=\"b\"><v>1</v></c><c r=\"G2\" t=\"e\"><v>#DIV/0!</v></c>"
      "<c r=\"H2\" t=\"str\"><f>A1</f><v>text</v></c><c r=\"I2\" t=\"inlineStr\"><is><t>in line</t></is></c>"
      "<c r=\"J2\" t=\"s\"><v>1</v></c><c r=\"K2\"><v>007</v></c><c r=\"$L$2\"><v>5</v></c>"
      "<c r=\"M2\" t=\"b\"><v>0</v></c></row></sheetData>",
      Sst("<si><t>zero</t></si><si><t>2.50</t></si><si><t>two</t></si><si><r><t>three</t></r></si>", "4"));
  const vyk::TExcelSheet& sheet = doc->Sheet(0);
  const vyk::TExcelCells& cells = sheet.FRows.Find(1)->Cells;
  EXPECT_TRUE(cells[1].IsHtml);
  EXPECT_EQ(U8(cells[1].Text), "<span style=\"\">three</span>");
  EXPECT_EQ(cells[1].Kind, 0);
  // An index past the table, and one that is no number, leave the cell empty.
  EXPECT_EQ(U8(cells[2].Text), "");
  EXPECT_EQ(U8(cells[3].Text), "");
  EXPECT_EQ(U8(cells[4].Text), "1.23456789");
  EXPECT_EQ(cells[4].Kind, 1);
  EXPECT_DOUBLE_EQ(cells[4].Value, 1.23456789);
  // A Boolean shows as its word.
  EXPECT_EQ(U8(cells[5].Text), "TRUE");
  EXPECT_EQ(cells[5].Kind, 2);
  EXPECT_DOUBLE_EQ(cells[5].Value, 1);
  EXPECT_FALSE(cells[5].Numeric);
  EXPECT_EQ(U8(cells[6].Text), "#DIV/0!");
  EXPECT_EQ(cells[6].Kind, 3);
  EXPECT_EQ(U8(cells[7].Text), "text");
  EXPECT_EQ(cells[7].Kind, 7);
  EXPECT_EQ(U8(cells[8].Text), "in line");
  EXPECT_FALSE(cells[8].IsHtml);
  // A shared string that reads as a number is written as one.
  EXPECT_EQ(U8(cells[9].Text), "2.5");
  EXPECT_EQ(cells[9].Kind, 1);
  EXPECT_EQ(U8(cells[10].Text), "007");
  EXPECT_EQ(cells[10].Kind, 1);
  EXPECT_DOUBLE_EQ(cells[10].Value, 7);
  EXPECT_EQ(U8(cells[12].Text), "FALSE");
  // A cell whose reference is none is skipped.
  EXPECT_FALSE(cells[11].Text.empty() && cells.Count() == 11);
  EXPECT_TRUE(cells[11].Text.empty());
  EXPECT_EQ(cells.Count(), 13);
  EXPECT_EQ(sheet.FRowCount, 2);
  EXPECT_EQ(sheet.FMaxCol, 12);
}

// A sheet that gives no default row height prints its rows at LibreOffice's plain
// 12.75 points (17 px), not at the height of the text.
TEST_F(TXLSXReader, ASheetWithoutADefaultRowHeightTakesThePlainOne) {
  const std::string data = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
  const struct {
    const char* Format;
    int32_t Px;
  } kCases[] = {{"", 17}, {"<sheetFormatPr baseColWidth=\"10\"/>", 17}, {"<sheetFormatPr defaultRowHeight=\"15\"/>", 20},
                {"<sheetFormatPr defaultRowHeight=\"0\"/>", 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Format);
    const auto doc = LoadSheet(c.Format + data);
    EXPECT_EQ(doc->Sheet(0).FDefRowHeight, c.Px);
    const std::string html = U8(doc->Sheet(0).GetHTML());
    EXPECT_EQ(html.find("tr {height:" + std::to_string(c.Px) + "px}") != std::string::npos, c.Px != 0) << html;
  }
}

// A column's width counts characters of the first font's widest digit: 7 px in 11 pt
// Calibri and 10 pt Arial (and without fonts), 9 px in 12 pt type of another face.
TEST_F(TXLSXReader, ColumnWidthsCountDigitsOfTheFirstFont) {
  const struct {
    const char* Fonts;
    float Width;
  } kCases[] = {{"", 70},
                {"<fonts><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>", 70},
                {"<fonts><font><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>", 70},
                {"<fonts><font><sz val=\"12\"/><name val=\"\u5b8b\u4f53\"/></font>"
                 "<font><sz val=\"30\"/></font></fonts>",
                 90},
                {"<fonts><font><sz val=\"1000\"/></font></fonts>", 64 * 10}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Fonts);
    TBook book{{"S"}, {Worksheet("<cols><col min=\"1\" max=\"1\" width=\"10\"/></cols>"
                                 "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>")}};
    book.Styles = "<styleSheet xmlns=\"" + kMain + "\">" + c.Fonts + "</styleSheet>";
    const auto doc = Load(book.Entries());
    ASSERT_FALSE(doc->Sheet(0).FCols.empty());
    EXPECT_EQ(doc->Sheet(0).FCols[0].Width, c.Width);
  }
}

// Columns the sheet does not size take its plain width: defaultColWidth characters with
// the cell's padding (5 px), else baseColWidth characters of text (8 make 64 px), else
// 64 px; a column sized 0 takes it too.
TEST_F(TXLSXReader, UnsizedColumnsTakeTheSheetsPlainWidth) {
  const struct {
    const char* Format;
    float Width;
  } kCases[] = {{"", 64},
                {"<sheetFormatPr defaultRowHeight=\"15\"/>", 64},
                {"<sheetFormatPr baseColWidth=\"10\" defaultRowHeight=\"15\"/>", 78},
                {"<sheetFormatPr baseColWidth=\"8\" defaultColWidth=\"12\"/>", 89},
                {"<sheetFormatPr defaultColWidth=\"-3\" baseColWidth=\"x\"/>", 64}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Format);
    const auto doc = LoadSheet(std::string(c.Format) +
                               "<cols><col min=\"2\" max=\"2\" width=\"0\"/></cols>"
                               "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>2</v></c></row>"
                               "</sheetData>");
    const vyk::TExcelSheet& sheet = doc->Sheet(0);
    ASSERT_EQ(sheet.FCols.size(), 3u);
    for (size_t col = 0; col < 3; ++col) EXPECT_EQ(sheet.FCols[col].Width, c.Width) << col;
  }
}

TEST_F(TXLSXReader, RowsColumnsAndTheUsedRange) {
  const auto doc = LoadSheet(
      "<dimension ref=\"A1:D100\"/><sheetFormatPr defaultRowHeight=\"12\" zeroHeight=\"true\"/>"
      "<cols><col min=\"2\" max=\"3\" width=\"10\" style=\"4\" hidden=\"1\"/><col min=\"x\" max=\"1\" width=\"2\"/></cols>"
      "<sheetData><row r=\"1\" customHeight=\"1\" ht=\"15\"><c r=\"A1\"><v>1</v></c></row>"
      "<row r=\"3\" customFormat=\"true\" s=\"5\" hidden=\"1\"/><row r=\"10\"><c r=\"A10\"><v>2</v></c></row></sheetData>");
  const vyk::TExcelSheet& sheet = doc->Sheet(0);
  // The dimension said 100 rows; the last row read is 10.
  EXPECT_EQ(sheet.FRowCount, 10);
  EXPECT_EQ(sheet.FDefRowHeight, 16);
  EXPECT_TRUE(sheet.FRowsHidden);
  EXPECT_EQ(sheet.FRows.Find(0)->Height, 300);
  EXPECT_TRUE(sheet.FRows.Find(0)->Defined);
  EXPECT_TRUE(sheet.FRows.Find(2)->HasXF);
  EXPECT_EQ(sheet.FRows.Find(2)->XF, 5);
  EXPECT_TRUE(sheet.FRows.Find(2)->Hidden());
  // Hidden by default unless a row says otherwise.
  EXPECT_TRUE(sheet.RowIsHidden(4));
  EXPECT_FALSE(sheet.RowIsHidden(9));
  ASSERT_EQ(sheet.FColRanges.size(), 2u);
  EXPECT_EQ(sheet.FColRanges[0].FirstCol, 1);
  EXPECT_EQ(sheet.FColRanges[0].LastCol, 2);
  EXPECT_EQ(sheet.FColRanges[0].XF, 4);
  EXPECT_FLOAT_EQ(sheet.FColRanges[0].Width, 70);
  EXPECT_EQ(sheet.FColRanges[1].FirstCol, -1);
  // The dimension's D made four columns; those no range reaches are 64 px wide.
  ASSERT_EQ(sheet.FCols.size(), 4u);
  EXPECT_FLOAT_EQ(sheet.FCols[0].Width, 14);
  EXPECT_FLOAT_EQ(sheet.FCols[1].Width, 70);
  EXPECT_TRUE(sheet.FCols[2].Hidden);
  EXPECT_FLOAT_EQ(sheet.FCols[3].Width, 64);
}

// A row's ht holds without customHeight too: it is the height the writer grew the row
// to for its wrapped text or taller font, and LibreOffice prints the row at it.
TEST_F(TXLSXReader, RowHeightsWithAndWithoutCustomHeight) {
  const auto doc = LoadSheet(
      "<sheetData><row r=\"1\" ht=\"60\"><c r=\"A1\"><v>1</v></c></row>"
      "<row r=\"2\" ht=\"75\" customHeight=\"0\"><c r=\"A2\"><v>2</v></c></row>"
      "<row r=\"3\" ht=\"9\" customHeight=\"1\"><c r=\"A3\"><v>3</v></c></row>"
      "<row r=\"4\"><c r=\"A4\"><v>4</v></c></row></sheetData>");
  const vyk::TExcelSheet& sheet = doc->Sheet(0);
  EXPECT_EQ(vyk::RowHeightPx(*sheet.FRows.Find(0)), 80);
  EXPECT_EQ(vyk::RowHeightPx(*sheet.FRows.Find(1)), 100);
  EXPECT_EQ(vyk::RowHeightPx(*sheet.FRows.Find(2)), 12);
  EXPECT_EQ(sheet.FRows.Find(3)->Height, 0);
}

TEST_F(TXLSXReader, CoordinatesPastTheGridAreNotRead) {
  // A row of 2^31 - 1 and a dimension past the grid: nothing huge is asked for.
  const auto doc = LoadSheet(
      "<dimension ref=\"A1:ZZZZ99999999\"/><sheetData><row r=\"2147483647\"><c r=\"A2147483647\"><v>1</v></c></row>"
      "<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>"
      "<row r=\"2\"><c r=\"XFE2\"><v>1</v></c><c r=\"B2\"><v>2</v></c></row></sheetData>");
  const vyk::TExcelSheet& sheet = doc->Sheet(0);
  EXPECT_EQ(sheet.FRowCount, 2);
  EXPECT_EQ(U8(sheet.FRows.Find(1)->Cells[1].Text), "2");
  EXPECT_EQ(sheet.FRows.Find(1)->Cells.Count(), 2);
  const auto wide = LoadSheet("<dimension ref=\"A1:ZZZ2000000\"/>");
  EXPECT_EQ(wide->Sheet(0).FRowCount, vyk::kSheetRowLimit);
  EXPECT_EQ(wide->Sheet(0).FCols.size(), size_t{vyk::kSheetColumnLimit});
  const auto capped = LoadSheet("<dimension ref=\"A1:B2000000\"/>", "", false, 50);
  EXPECT_EQ(capped->Sheet(0).FRowCount, 50);
}

TEST_F(TXLSXReader, TheRowCapCountsVisibleRowsOnly) {
  const auto doc = LoadSheet(
      "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\" hidden=\"1\"><c r=\"A2\"><v>2</v></c></row>"
      "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row><row r=\"4\"><c r=\"A4\"><v>4</v></c></row></sheetData>",
      "", false, 2);
  const vyk::TExcelSheet& sheet = doc->Sheet(0);
  EXPECT_TRUE(doc->Truncated);
  EXPECT_EQ(U8(sheet.FRows.Find(2)->Cells[0].Text), "3");
  EXPECT_EQ(sheet.FRows.Find(3), nullptr);
  EXPECT_EQ(sheet.FRowCount, 3);
  const auto whole = LoadSheet("<sheetData><row r=\"1\"/><row r=\"2\"/></sheetData>", "", false, 2);
  EXPECT_FALSE(whole->Truncated);
}

TEST_F(TXLSXReader, MergedRanges) {
  const auto doc = LoadSheet(
      "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"/></sheetData>"
      "<mergeCells><mergeCell ref=\"A1:C3\"/><mergeCell ref=\"E5:F6\"/><mergeCell ref=\"B2\"/>"
      "<mergeCell ref=\"D2:C1\"/><mergeCell ref=\"A1:XFE2\"/></mergeCells>");
  const vyk::TExcelSheet& sheet = doc->Sheet(0);
  const vyk::TExcelCell& top = sheet.FRows.Find(0)->Cells[0];
  EXPECT_EQ(top.ColSpan, 3);
  EXPECT_EQ(top.RowSpan, 2);
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 3; ++c) {
      const vyk::TExcelCell& cell = sheet.FRows.Find(r)->Cells[c];
      EXPECT_EQ(cell.Covered, r != 0 || c != 0) << r << "," << c;
      if (r == 1) {
        EXPECT_EQ(cell.XF, vyk::kNoCellXF);
      }
    }
  // Below the rows, reversed and past the grid: skipped.
  EXPECT_EQ(sheet.FRows.Find(1)->Cells.Count(), 3);
  EXPECT_EQ(sheet.FRowCount, 2);
  // Text mode reads no merges.
  const auto text = LoadSheet("<sheetData><row r=\"1\"/></sheetData><mergeCells><mergeCell ref=\"A1:B1\"/></mergeCells>",
                              "", true);
  EXPECT_EQ(text->Sheet(0).FRows.Find(0)->Cells.Count(), 0);
}

TEST_F(TXLSXReader, MalformedNestingEndsTheSheetData) {
  const auto doc = LoadSheet(
      "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v><c r=\"B1\"><v>2</v></c></c></row>"
      "<row r=\"5\"><c r=\"A5\"><v>5</v></c></row></sheetData>");
  const vyk::TExcelSheet& sheet = doc->Sheet(0);
  EXPECT_EQ(U8(sheet.FRows.Find(0)->Cells[0].Text), "1");
  EXPECT_EQ(sheet.FRows.Find(4), nullptr);
  EXPECT_EQ(sheet.FRowCount, 1);
  // A row whose number is no integer stops the workbook.
  EXPECT_THROW(LoadSheet("<sheetData><row r=\"x\"><c r=\"A1\"><v>1</v></c></row></sheetData>"),
               platform::EConvertError);
}

TEST_F(TXLSXReader, RowsAndCellsWithoutNumbersFollowTheOnesBefore) {
  const auto doc = LoadSheet(
      "<sheetData><row><c><v>1</v></c><c><v>2</v></c></row><row r=\"4\"><c r=\"C4\"><v>3</v></c><c><v>4</v></c></row>"
      "<row><c><v>5</v></c></row></sheetData>");
  const vyk::TExcelSheet& sheet = doc->Sheet(0);
  EXPECT_EQ(U8(sheet.FRows.Find(0)->Cells[1].Text), "2");
  EXPECT_EQ(U8(sheet.FRows.Find(3)->Cells[3].Text), "4");
  EXPECT_EQ(U8(sheet.FRows.Find(4)->Cells[0].Text), "5");
  EXPECT_EQ(sheet.FRowCount, 5);
}

TEST_F(TXLSXReader, TheSheetList) {
  TBook book{{"One", "Two"}, {Worksheet(""), Worksheet("")}};
  book.Between = "\n  ";
  const auto doc = Load(book.Entries());
  ASSERT_EQ(doc->SheetCount(), 2);
  EXPECT_EQ(U8(doc->Sheet(1).FName), "Two");
  EXPECT_EQ(doc->Sheet(1).FIndex, 1);
  // Without a style part the workbook converts.
  book.Styles.clear();
  const auto plain = Load(book.Entries());
  EXPECT_EQ(plain->FCellXfs, nullptr);
  EXPECT_EQ(plain->FNumFmts, nullptr);
  EXPECT_EQ(plain->SheetCount(), 2);
  // No sheets element; a relationship that does not resolve; a missing worksheet part.
  const auto refusal = [](const std::vector<TZipTestEntry>& Entries) {
    try {
      Load(Entries);
    } catch (const vyk::EHtOfficeFileCorrupted& e) {
      return U8(e.Message());
    }
    return std::string("no error");
  };
  EXPECT_EQ(refusal({{"xl/workbook.xml", "<workbook xmlns=\"" + kMain + "\"/>"}}), "Sheets node not found in XLSX");
  EXPECT_EQ(refusal({{"xl/workbook.xml", "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRelNs +
                                             "\"><sheets><sheet name=\"a\" r:id=\"rId7\"/></sheets></workbook>"}}),
            "Relation for sheet rId7 not found");
  TBook missing{{"One"}, {}};
  EXPECT_EQ(refusal(missing.Entries()), "The worksheet part xl/worksheets/sheet1.xml is missing");
}

// A sheet that cannot be read (an empty or unknown relation, a worksheet part that is
// missing) is left out and offered to OnError; the others convert,
// and a print area still finds its sheet by its place. Only a workbook of which no
// sheet reads is refused, with the first sheet's reason; an OnError answering false
// refuses at the first.
TEST_F(TXLSXReader, ASheetThatCannotBeReadIsLeftOutWithANotice) {
  const auto cell = [](const std::string& Text) {
    return Worksheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + Text +
                     "</t></is></c></row></sheetData>");
  };
  TBook book{{"Good", "Module", "Gone", "Unknown", "Last"}, {cell("good"), cell("x"), "", "", cell("last")}};
  std::vector<TZipTestEntry> entries = book.Entries();
  const auto replace = [](std::string& In, const std::string& From, const std::string& To) {
    In.replace(In.find(From), From.size(), To);
  };
  replace(entries[0].Data, "r:id=\"rId2\"", "r:id=\"\"");
  replace(entries[0].Data, "r:id=\"rId4\"", "r:id=\"rId9\"");
  replace(entries[0].Data, "</workbook>",
          "<definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"4\">Last!$A$1:$A$1</definedName>"
          "</definedNames></workbook>");
  std::erase_if(entries, [](const TZipTestEntry& E) { return E.Name == "xl/worksheets/sheet3.xml"; });
  const auto load = [&](const std::vector<TZipTestEntry>& Entries, std::vector<std::string>& Notices, bool Accept) {
    auto doc = std::make_unique<TXLSXDocument>();
    doc->OnError = [&](vyk::THtOfficeDocument*, const std::exception& E) {
      Notices.push_back(U8(static_cast<const platform::Exception&>(E).Message()));
      return Accept;
    };
    const std::string zip = ZipArchiveBytes(Entries);
    doc->LoadFromBytes(std::vector<uint8_t>(zip.begin(), zip.end()));
    return doc;
  };
  std::vector<std::string> notices;
  const auto doc = load(entries, notices, true);
  ASSERT_EQ(doc->SheetCount(), 2);
  EXPECT_EQ(U8(doc->Sheet(0).FName), "Good");
  EXPECT_EQ(U8(doc->Sheet(1).FName), "Last");
  EXPECT_EQ(doc->Sheet(1).FIndex, 1);
  EXPECT_EQ(doc->Sheet(1).FPrintAreas.size(), 1u);
  EXPECT_NE(U8(doc->GetHTML()).find("last"), std::string::npos);
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0], "Relation for sheet  not found");
  EXPECT_EQ(notices[1], "The worksheet part xl/worksheets/sheet3.xml is missing");
  EXPECT_EQ(notices[2], "Relation for sheet rId9 not found");
  // Without OnError the same sheets are left out.
  EXPECT_EQ(Load(entries)->SheetCount(), 2);

  std::vector<std::string> refused;
  EXPECT_THROW(load(entries, refused, false), vyk::EHtOfficeFileCorrupted);
  EXPECT_EQ(refused.size(), 1u);

  TBook none{{"Module", "Gone"}, {}};
  std::vector<TZipTestEntry> unreadable = none.Entries();
  replace(unreadable[0].Data, "r:id=\"rId1\"", "r:id=\"\"");
  try {
    Load(unreadable);
    ADD_FAILURE() << "a workbook of no readable sheet converted";
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    EXPECT_EQ(U8(e.Message()), "Relation for sheet  not found");
  }
}

// An xf's alignment textRotation is its cell format's text rotation: 0 .. 180 or 255;
// another value, none and a missing xf turn nothing.
TEST_F(TXLSXReader, AnXfsTextRotationIsRead) {
  TBook book{{"S"}, {Worksheet("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row></sheetData>")}};
  book.Styles = "<styleSheet xmlns=\"" + kMain + "\"><cellXfs count=\"5\"><xf/><xf><alignment textRotation=\"90\"/>"
                "</xf><xf><alignment textRotation=\"255\"/></xf><xf><alignment textRotation=\"181\"/></xf>"
                "<xf><alignment textRotation=\"x\"/></xf></cellXfs></styleSheet>";
  const auto doc = Load(book.Entries());
  const int32_t kExpected[] = {0, 90, 255, 0, 0, 0};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(doc->TextRotation(i), kExpected[i]) << i;
}

// rowBreaks: each brk's id is the row below the break, from 0; the fitToPage flag
// that prints without them is read beside.
TEST_F(TXLSXReader, ManualRowBreaksAreRead) {
  const auto doc = LoadSheet(
      "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
      "</sheetData><rowBreaks count=\"4\" manualBreakCount=\"4\"><brk id=\"30\" max=\"16383\" man=\"1\"/>"
      "<brk id=\"12\" max=\"16383\" man=\"1\"/><brk id=\"0\"/><brk id=\"x\"/></rowBreaks>"
      "<colBreaks count=\"1\"><brk id=\"3\"/></colBreaks>");
  EXPECT_EQ(doc->Sheet(0).FRowBreaks, (std::vector<int32_t>{12, 30}));
  EXPECT_TRUE(doc->Sheet(0).FFitToPage);
}

// A sheet two bands wide whose second column holds text on its first and fourth pages
// only: the second band prints those two pages, the second one starting a page, and
// leaves out the blank ones between.
TEST_F(TXLSXReader, ALaterBandLeavesOutItsBlankPages) {
  std::string rows;
  for (int32_t r = 1; r <= 200; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c>";
    if (r == 2 || r == 180) rows += "<c r=\"B" + n + "\" t=\"inlineStr\"><is><t>b" + n + "</t></is></c>";
    rows += "</row>";
  }
  const auto doc = LoadSheet("<sheetFormatPr defaultRowHeight=\"15\" customHeight=\"1\"/>"
                             "<cols><col min=\"1\" max=\"2\" width=\"90\" customWidth=\"1\"/></cols><sheetData>" +
                             rows + "</sheetData>");
  const std::string html = U8(doc->Sheet(0).GetHTML());
  std::vector<std::string> tables;
  for (size_t at = html.find("id=\"sheet0-1\""); at != std::string::npos; at = html.find("id=\"sheet0-1\"", at + 1))
    tables.push_back(html.substr(at, html.find("</table>", at) - at));
  ASSERT_EQ(tables.size(), 2u) << html;
  EXPECT_NE(tables[0].find(">b2<"), std::string::npos);
  EXPECT_NE(tables[1].find(">b180<"), std::string::npos);
  EXPECT_NE(tables[1].find("page-break-before: always;"), std::string::npos);
  // The first page's rows, then the fourth page's up to the last text: far fewer than 180.
  size_t rowsWritten = 0;
  for (const std::string& table : tables)
    for (size_t at = table.find("<tr "); at != std::string::npos; at = table.find("<tr ", at + 1)) ++rowsWritten;
  EXPECT_LT(rowsWritten, 110u);
  // The first band keeps every row.
  EXPECT_NE(html.find(">200<"), std::string::npos);
}

// Hidden and very hidden sheets are written like the others; a print area finds its
// sheet by its place among all of them.
TEST_F(TXLSXReader, HiddenSheetsAreWrittenLikeTheOthers) {
  const auto cell = [](const std::string& Text) {
    return Worksheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + Text +
                     "</t></is></c></row></sheetData>");
  };
  TBook book{{"One", "Two", "Three", "Four"}, {cell("one"), cell("two"), cell("three"), cell("four")}};
  book.SheetAttributes = {"", " state=\"hidden\"", " state=\"visible\"", " state=\"veryHidden\""};
  std::vector<TZipTestEntry> entries = book.Entries();
  entries[0].Data.insert(entries[0].Data.find("</workbook>"),
                         "<definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"2\">Three!$A$1:$B$2"
                         "</definedName></definedNames>");
  const auto doc = Load(entries);
  ASSERT_EQ(doc->SheetCount(), 4);
  EXPECT_EQ(U8(doc->Sheet(1).FName), "Two");
  EXPECT_EQ(U8(doc->Sheet(2).FName), "Three");
  EXPECT_EQ(doc->Sheet(3).FIndex, 3);
  EXPECT_EQ(doc->GetPart(2), &doc->Sheet(2));
  EXPECT_TRUE(doc->Sheet(1).FPrintAreas.empty());
  ASSERT_EQ(doc->Sheet(2).FPrintAreas.size(), 1u);
  EXPECT_EQ(doc->Sheet(2).FPrintAreas[0].LastCol, 1);
  const std::string html = U8(doc->GetHTML());
  EXPECT_LT(html.find("one"), html.find("two"));
  EXPECT_LT(html.find("two"), html.find("three"));
  EXPECT_LT(html.find("three"), html.find("four"));
}

TEST_F(TXLSXReader, ABinaryWorkbookTakesTheBinaryBranch) {
  TBook book{{"One"}, {Worksheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>")}};
  book.Extra.push_back({"xl/workbook.bin", std::string("\x83\x01\x00", 3)});
  // The binary builders read it: a BrtBeginBook alone lists no sheets.
  EXPECT_EQ(Load(book.Entries())->SheetCount(), 0);
  // Without a builder it is refused, not read as XML.
  try {
    TXLSXDocument bare;
    bare.WorkbookBuilder = nullptr;
    const std::string bytes = ZipArchiveBytes(book.Entries());
    bare.LoadFromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ADD_FAILURE() << "read as XML";
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    EXPECT_EQ(U8(e.Message()), "No reader for the binary part xl/workbook.bin");
  }
  // With a builder the binary parts' trees are read as the XML ones are.
  auto doc = std::make_unique<TXLSXDocument>();
  int built = 0;
  doc->WorkbookBuilder = [&](platform::TStream&) {
    ++built;
    auto tree = std::make_unique<vyk::THtXMLNode>();
    tree->LoadXML(u"<workbook><sheets><sheet name=\"B\" r:id=\"rId1\"/></sheets></workbook>");
    return tree;
  };
  doc->SheetBuilder = [&](platform::TStream&) {
    ++built;
    return std::make_unique<vyk::THtXMLNode>();
  };
  book.Extra.push_back({"xl/_rels/workbook.bin.rels",
                        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"t\" Target=\"worksheets/sheet1.xml\"/></Relationships>"});
  doc->SetTextMode(true);
  const std::string zip = ZipArchiveBytes(book.Entries());
  doc->LoadFromBytes(std::vector<uint8_t>(zip.begin(), zip.end()));
  EXPECT_TRUE(doc->FBinary);
  EXPECT_EQ(built, 2);
  ASSERT_EQ(doc->SheetCount(), 1);
  EXPECT_EQ(U8(doc->Sheet(0).FName), "B");
  EXPECT_EQ(doc->Sheet(0).FRowCount, 0);
}

TEST_F(TXLSXReader, ThePreviewCapWritesTheFirstSheetWhole) {
  TBook book{{"One", "Two"},
             {Worksheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>first sheet</t></is></c></row>"
                        "</sheetData>"),
              Worksheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>second sheet</t></is></c></row>"
                        "</sheetData>")}};
  auto doc = Load(book.Entries());
  doc->MaxHtmlChars = 10;
  const std::string html = U8(doc->GetHTML());
  EXPECT_NE(html.find("first sheet"), std::string::npos);
  EXPECT_EQ(html.find("second sheet"), std::string::npos);
  EXPECT_TRUE(doc->Truncated);
}

TEST_F(TXLSXReader, RichTextRuns) {
  struct TCase {
    std::string Item;
    std::string Html;
    bool IsHtml;
  };
  const std::string defaults = "color:#000000;font-weight:normal;font-style:normal;";
  for (const TCase& c : std::vector<TCase>{
           {"<t>a &lt; b &amp; c</t>", "a < b & c", false},
           {"<t>base</t><rPh sb=\"0\" eb=\"1\"><t>phonetic</t></rPh><phoneticPr fontId=\"1\"/>", "base", false},
           {"<r><rPr><b/></rPr><t>x</t></r>",
            "<span style=\"font-weight:bold;color:#000000;font-style:normal;\">x</span>", true},
           {"<r><rPr><i/><sz val=\"11\"/></rPr></r>", "<span style=\"font-style:italic;font-size:11pt;color:#000000;"
                                                      "font-weight:normal;\"></span>",
            true},
           {"<r><rPr><color rgb=\"FF00FF00\"/><rFont val=\"A'B&quot;\"/></rPr><t>g</t></r>",
            "<span style=\"color:#00FF00;font-family:'A\\27 B\\22 ';font-weight:normal;font-style:normal;\">g</span>", true},
           // A font name cannot end its attribute through an entity either.
           {"<r><rPr><rFont val=\"A&amp;#39;;x:y&lt;\"/></rPr><t>f</t></r>",
            "<span style=\"font-family:'A\\26 #39\\3b \\3b x:y\\3c ';" + defaults + "\">f</span>", true},
           {"<r><rPr><color rgb=\"12345\"/></rPr><t>n</t></r>", "<span style=\"" + defaults + "\">n</span>", true},
           {"<r><rPr><color indexed=\"64\"/></rPr><t>n</t></r>", "<span style=\"" + defaults + "\">n</span>", true},
           {"<r><rPr><sz val=\"1;x:y\"/></rPr><t>n</t></r>", "<span style=\"" + defaults + "\">n</span>", true},
           // Markup characters are encoded in runs and before them.
           {"<t>&lt;b&gt;&amp;</t><r><t>&lt;i&gt;</t></r>", "&lt;b&gt;&amp;<span style=\"\">&lt;i&gt;</span>", true},
           // White space between a run's elements is no text.
           {"<r>\n <rPr><b/></rPr>\n <t>y</t>\n</r>",
            "<span style=\"font-weight:bold;color:#000000;font-style:normal;\">y</span>", true},
       }) {
    const auto doc = LoadSheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is>" +
                                   c.Item + "</is></c></row></sheetData>",
                               Sst("<si>" + c.Item + "</si>"));
    for (int32_t col = 0; col < 2; ++col) {
      const vyk::TExcelCell& cell = doc->Sheet(0).FRows.Find(0)->Cells[col];
      EXPECT_EQ(U8(cell.Text), c.Html) << c.Item;
      EXPECT_EQ(cell.IsHtml, c.IsHtml) << c.Item;
    }
  }
}

TEST_F(TXLSXReader, TextModeConcatenatesRunsAndKeepsRepeatedStrings) {
  const auto doc = LoadSheet(
      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row></sheetData>",
      Sst("<si><r><rPr><b/></rPr><t>ab</t></r><r><t>&lt;c</t></r></si>"), true);
  const vyk::TExcelCells& cells = doc->Sheet(0).FRows.Find(0)->Cells;
  EXPECT_EQ(U8(cells[0].Text), "ab<c");
  EXPECT_FALSE(cells[0].IsHtml);
  // The same index again still reads its text.
  EXPECT_EQ(U8(cells[1].Text), "ab<c");
  EXPECT_EQ(U8(doc->AsText(nullptr)), "ab<c ab<c \r\n");
}

TEST_F(TXLSXReader, TheSharedStringTable) {
  // A declared count far past what the part holds is not asked for at once; items past
  // the declared count grow the table.
  auto doc = LoadSheet("", Sst("<si><t>a</t></si><si><t>b</t></si>", "2000000000"));
  EXPECT_LT(doc->FSharedStrings.size(), 100u);
  EXPECT_EQ(U8(doc->FSharedStrings[1].Text), "b");
  doc = LoadSheet("", Sst("<si><t>a</t></si><si><t>b</t></si><si><t>c</t></si>", "1"));
  ASSERT_GE(doc->FSharedStrings.size(), 3u);
  EXPECT_EQ(U8(doc->FSharedStrings[2].Text), "c");
  // A prefixed table reads; without a count it starts at 1024 entries (within the part).
  doc = LoadSheet("", "<x:sst xmlns:x=\"" + kMain + "\">" + std::string(9000, ' ') + "<x:si><x:t>p</x:t></x:si></x:sst>");
  EXPECT_EQ(doc->FSharedStrings.size(), 1024u);
  EXPECT_EQ(U8(doc->FSharedStrings[0].Text), "p");
  EXPECT_THROW(LoadSheet("", Sst("", "many")), platform::EConvertError);
}

TEST_F(TXLSXReader, DeclaredEntitiesExpandNothing) {
  const std::string doctype =
      "<!DOCTYPE worksheet [<!ENTITY boom \"BOOM\"><!ENTITY ext SYSTEM \"file:///etc/passwd\">]>";
  TBook book{{"S"},
             {doctype + Worksheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a&boom;&ext;b</t></is>"
                                  "</c></row></sheetData>")},
             doctype + Sst("<si><t>&boom;</t></si>")};
  const auto doc = Load(book.Entries());
  const std::string text = U8(doc->Sheet(0).FRows.Find(0)->Cells[0].Text);
  EXPECT_EQ(text.find("BOOM"), std::string::npos);
  EXPECT_EQ(text.find("root:"), std::string::npos);
  EXPECT_EQ(U8(doc->FSharedStrings[0].Text).find("BOOM"), std::string::npos);
}

TEST_F(TXLSXReader, AWorksheetThatInflatesTooFarIsRefused) {
  // 40 MB of zeros deflate to about 40 kB: past the package's ratio limit.
  TBook book{{"S"}, {}};
  auto entries = book.Entries();
  entries.push_back({"xl/worksheets/sheet1.xml", Worksheet("<sheetData>") + std::string(40 << 20, ' '), false, true});
  EXPECT_THROW(Load(entries), vyk::EHtOfficeFileCorrupted);
}

// A fuzz find: a worksheet or shared-string part in UTF-16 (byte-order mark FE FF) is
// refused as the workbook's damage, not with the streaming parser's own error.
TEST_F(TXLSXReader, APartInUtf16IsRefusedAsDamage) {
  const std::string utf16("\xFE\xFF\0<\0w\0o\0r", 10);
  for (const bool inStrings : {false, true}) {
    SCOPED_TRACE(inStrings ? "shared strings" : "worksheet");
    TBook book{{"S"}, {inStrings ? Worksheet("<sheetData/>") : utf16}, inStrings ? utf16 : ""};
    try {
      Load(book.Entries());
      ADD_FAILURE() << "loaded";
    } catch (const vyk::EHtOfficeFileCorrupted& e) {
      EXPECT_STREQ(e.what(), "The workbook is corrupted: one of its parts is written in UTF-16, which is not read");
    }
  }
}

// The sheet's page setup: paper and orientation as the XLS page text, the scale and
// the pages to fit to; a custom view's page setup is not the sheet's.
TEST_F(TXLSXReader, PageSetupReachesTheSheet) {
  const std::string data = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData>";
  struct {
    std::string Before, After;
    const char* Size;
    int32_t Scale, FitWidth, FitHeight;
    bool Fit;
  } cases[] = {
      {"", "<pageSetup paperSize=\"9\" scale=\"63\" fitToWidth=\"0\" fitToHeight=\"0\" orientation=\"landscape\"/>",
       "A4 landscape", 63, 0, 0, false},
      {"<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>", "<pageSetup paperSize=\"1\" fitToHeight=\"0\"/>",
       "8.5in 11in portrait", 100, 1, 0, true},
      // Without a paper size the page is Letter, the attribute's default; an unreadable one names none.
      {"", "<pageSetup orientation=\"landscape\"/>", "8.5in 11in landscape", 100, 1, 1, false},
      {"", "<pageSetup paperSize=\"A4\" orientation=\"landscape\"/>", " landscape", 100, 1, 1, false},
      {"", "<pageSetup orientation=\"default\" paperSize=\"99\"/>", "", 100, 1, 1, false},
      {"", "<customSheetViews><customSheetView guid=\"{0}\"><pageSetup paperSize=\"8\" orientation=\"landscape\" "
           "scale=\"10\"/></customSheetView></customSheetViews>",
       "", 100, 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.After);
    const auto doc = LoadSheet(c.Before + data + c.After);
    const vyk::TExcelSheet& s = doc->Sheet(0);
    EXPECT_EQ(U8(s.FPageSize), c.Size);
    EXPECT_EQ(s.FPrintScale, c.Scale);
    EXPECT_EQ(s.FFitWidth, c.FitWidth);
    EXPECT_EQ(s.FFitHeight, c.FitHeight);
    EXPECT_EQ(s.FFitToPage, c.Fit);
  }
}

// pageMargins gives the sheet's margins in inches, held to 0 .. 4; an attribute left
// out, or the whole element, keeps the margins LibreOffice gives a sheet without them
// (1in above and below, 0.75in at the sides).
TEST_F(TXLSXReader, PageMarginsReachTheSheet) {
  const std::string data = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData>";
  const auto doc = LoadSheet(data + "<pageMargins left=\"0.25\" right=\"9\" top=\"1.5\" header=\"0.3\"/>");
  const std::array<double, 4> margins{1.5, 4, 1, 0.25};
  EXPECT_EQ(doc->Sheet(0).FMargins, margins);
  const std::array<double, 4> plain{1, 0.75, 1, 0.75};
  EXPECT_EQ(LoadSheet(data)->Sheet(0).FMargins, plain);
}

// printOptions: headings="1" prints the row and column headings; grid lines print when
// gridLines and gridLinesSet (true unless given) both say so. A custom view's options
// are the view's, not the sheet's.
TEST_F(TXLSXReader, PrintOptionsAskForHeadingsAndGridLines) {
  const std::string data = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData>";
  const struct {
    std::string Options;
    bool Headings, Grid;
  } cases[] = {
      {"<printOptions headings=\"1\"/>", true, false},
      {"<printOptions headings=\"true\" gridLines=\"1\"/>", true, true},
      {"<printOptions gridLines=\"1\" gridLinesSet=\"0\"/>", false, false},
      {"<printOptions headings=\"0\" gridLines=\"true\" gridLinesSet=\"1\"/>", false, true},
      {"<customSheetViews><customSheetView guid=\"{1}\"><printOptions headings=\"1\"/></customSheetView>"
       "</customSheetViews>",
       false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    const auto doc = LoadSheet(data + c.Options);
    EXPECT_EQ(doc->Sheet(0).FShowHeaders, c.Headings) << c.Options;
    EXPECT_EQ(doc->Sheet(0).FGridLines, c.Grid) << c.Options;
  }
}

// Print areas are defined names local to a sheet by its place in the list: each reaches
// its own sheet; a name of another kind, a global one, a place past the sheets or a
// damaged formula sets none. printarea.xlsx (openpyxl) prints B3:E20 of its first sheet.
TEST_F(TXLSXReader, PrintAreasReachTheirSheets) {
  const std::string data = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData>";
  TBook book{{"One", "Two", "Three"}, {Worksheet(data), Worksheet(data), Worksheet(data)}};
  std::vector<TZipTestEntry> entries = book.Entries();
  std::string& workbook = entries[0].Data;
  ASSERT_EQ(entries[0].Name, "xl/workbook.xml");
  workbook.insert(workbook.find("</workbook>"),
                  "<definedNames>"
                  "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">Two!$B$2:$C$4,Two!$F:$F</definedName>"
                  "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">One!$1:$1</definedName>"
                  "<definedName name=\"_xlnm.Print_Area\">One!$A$1:$B$2</definedName>"
                  "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"7\">One!$A$1:$B$2</definedName>"
                  "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"-1\">One!$A$1:$B$2</definedName>"
                  "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"2\">#REF!</definedName>"
                  "<definedName name=\"plain\" localSheetId=\"0\">One!$A$1</definedName>"
                  "</definedNames>");
  const auto doc = Load(entries);
  EXPECT_TRUE(doc->Sheet(0).FPrintAreas.empty());
  EXPECT_TRUE(doc->Sheet(2).FPrintAreas.empty());
  const std::vector<vyk::TSheetArea>& areas = doc->Sheet(1).FPrintAreas;
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].FirstRow, 1);
  EXPECT_EQ(areas[0].LastRow, 3);
  EXPECT_EQ(areas[0].FirstCol, 1);
  EXPECT_EQ(areas[0].LastCol, 2);
  EXPECT_EQ(areas[1].FirstCol, 5);
  EXPECT_EQ(areas[1].LastRow, vyk::kSheetRowLimit - 1);

  auto file = std::make_unique<TXLSXDocument>();
  file->LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "xlsx" / "printarea.xlsx").string()));
  ASSERT_EQ(file->SheetCount(), 2);
  ASSERT_EQ(file->Sheet(0).FPrintAreas.size(), 1u);
  const vyk::TSheetArea& area = file->Sheet(0).FPrintAreas[0];
  EXPECT_EQ(area.FirstRow, 2);
  EXPECT_EQ(area.LastRow, 19);
  EXPECT_EQ(area.FirstCol, 1);
  EXPECT_EQ(area.LastCol, 4);
  EXPECT_TRUE(file->Sheet(1).FPrintAreas.empty());
}

// _xlnm.Print_Titles gives its sheet the rows that head every page: whole rows only
// (a title column is passed over), with or without "$", and no more than
// kMaxPrintTitleRows of them.
TEST_F(TXLSXReader, PrintTitlesGiveTheirSheetsTheRowsThatHeadEveryPage) {
  const std::string data = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData>";
  TBook book{{"One", "Two", "Three", "Four"}, {Worksheet(data), Worksheet(data), Worksheet(data), Worksheet(data)}};
  std::vector<TZipTestEntry> entries = book.Entries();
  std::string& workbook = entries[0].Data;
  workbook.insert(workbook.find("</workbook>"),
                  "<definedNames>"
                  "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">One!$A:$B,One!$3:$4</definedName>"
                  "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">'Two'!1:1</definedName>"
                  "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"2\">Three!$C:$C</definedName>"
                  "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"3\">Four!$1:$65</definedName>"
                  "</definedNames>");
  const auto doc = Load(entries);
  const std::pair<int32_t, int32_t> expected[] = {{2, 3}, {0, 0}, {-1, -1}, {-1, -1}};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(doc->Sheet(i).FTitleFirstRow, expected[i].first);
    EXPECT_EQ(doc->Sheet(i).FTitleLastRow, expected[i].second);
    EXPECT_TRUE(doc->Sheet(i).FPrintAreas.empty());
  }
}

}  // namespace
}  // namespace tests::sheets
