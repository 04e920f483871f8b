// The number formats of XLSX cells: the format id a cell format renders with, the
// display text of values under built-in and custom codes, text cells through the text
// section, and the values that stay as they were written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/sheets/XlsxTestBook.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"

namespace tests::sheets {
namespace {

using vyk::TXLSXDocument;

std::string U8(const std::u16string& S) { return platform::StringToUtf8(S); }

// Custom formats 164.. in order of Codes; cell formats 0.. with the ids of Ids.
std::string Styles(const std::vector<std::string>& Codes, const std::vector<int>& Ids) {
  std::string numFmts, xfs;
  for (size_t i = 0; i < Codes.size(); ++i) {
    std::string code;
    for (const char c : Codes[i]) code += c == '"' ? std::string("&quot;") : std::string(1, c);
    numFmts += "<numFmt numFmtId=\"" + std::to_string(164 + i) + "\" formatCode=\"" + code + "\"/>";
  }
  for (const int id : Ids) xfs += "<xf numFmtId=\"" + std::to_string(id) + "\"/>";
  return "<styleSheet xmlns=\"" + kMain + "\"><numFmts>" + numFmts + "</numFmts><cellXfs>" + xfs +
         "</cellXfs></styleSheet>";
}

std::unique_ptr<TXLSXDocument> LoadBook(const std::string& StylePart, const std::string& SheetData,
                                        const std::string& SharedStrings = "", const std::string& WorkbookPr = "") {
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  TBook book{{"S"}, {Worksheet("<sheetData>" + SheetData + "</sheetData>")}, SharedStrings};
  book.Styles = StylePart;
  auto doc = std::make_unique<TXLSXDocument>();
  std::vector<TZipTestEntry> entries = book.Entries();
  std::string& workbook = entries[0].Data;
  workbook.insert(workbook.find("<sheets>"), WorkbookPr);
  const std::string zip = ZipArchiveBytes(entries);
  doc->LoadFromBytes(std::vector<uint8_t>(zip.begin(), zip.end()));
  return doc;
}

TEST(XLSXNumberFormats, TheFormatIdOfACellFormat) {
  const auto doc = LoadBook(Styles({"[Red]General", "G/標準", "0.00", "General;-General"},
                                   {0, 2, 164, 165, 166, 167, 14, 300}),
                            "");
  // General in any spelling, and an id without any code, show the text unformatted.
  const std::vector<int32_t> expected = {0, 2, 0, 0, 166, 167, 14, 300};
  for (size_t xf = 0; xf < expected.size(); ++xf)
    EXPECT_EQ(doc->CellNumFmtId(static_cast<int32_t>(xf)), expected[xf]) << xf;
  EXPECT_EQ(doc->CellNumFmtId(8), 0);
  EXPECT_EQ(doc->CellNumFmtId(-1), 0);
  bool custom;
  EXPECT_EQ(U8(doc->NumFmtCode(165, custom)), "General");
  EXPECT_TRUE(custom);
  EXPECT_EQ(U8(doc->NumFmtCode(4, custom)), "#,##0.00");
  EXPECT_FALSE(custom);
}

TEST(XLSXNumberFormats, ValuesAsTheirFormatsShowThem) {
  const auto doc = LoadBook(Styles({"0.00;-0.00", "0", "dd/mm/yyyy", "0;-0;0;\"x\"@", "@"}, {}), "");
  struct TCase {
    std::u16string Text;
    int32_t Id;
    bool TextCell;
    std::string Expected;
  };
  for (const TCase& c : std::vector<TCase>{{u"-5", 164, false, "-5.00"},
                                           {u"1234567", 3, false, "1,234,567"},
                                           {u"0.25", 9, false, "25%"},
                                           {u"1.5", 46, false, "36:00:00"},
                                           {u"43845", 166, false, "15/01/2020"},
                                           {u"3000000", 14, false, "3000000"},
                                           // -0 stays as written; 0.0 renders as zero.
                                           {u"-0", 165, false, "-0"},
                                           {u"0.0", 165, false, "0"},
                                           {u"abc", 2, false, "abc"},
                                           {u"", 2, false, ""},
                                           // A text cell that reads as a number goes through the text section.
                                           {u"42", 167, true, "x42"},
                                           {u"42", 2, true, "42"},
                                           {u"12.5", 168, false, "12.5"},
                                           // Id 38 renders its red-negative code in full.
                                           {u"-1234", 38, false, "(1,234)"}}) {
    EXPECT_EQ(U8(doc->FormatCellValue(c.Text, c.Id, c.TextCell)), c.Expected) << U8(c.Text) << " " << c.Id;
  }
}

TEST(XLSXNumberFormats, TheReaderWritesCellsThroughTheirFormats) {
  const auto doc = LoadBook(Styles({"0.00;(0.00)", "0;-0;0;\"x\"@"}, {0, 164, 10, 165, 14}),
                            "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>-5</v></c><c r=\"B1\" s=\"2\"><v>0.1234</v></c>"
                            "<c r=\"C1\" s=\"3\" t=\"s\"><v>0</v></c><c r=\"D1\" s=\"3\" t=\"inlineStr\"><is><t>9</t>"
                            "</is></c><c r=\"E1\" s=\"4\"><v>43845</v></c><c r=\"F1\" s=\"1\" t=\"b\"><v>1</v></c>"
                            "<c r=\"G1\"><v>1.23456789</v></c><c r=\"H1\" s=\"2\" t=\"inlineStr\"><is><t>12</t></is>"
                            "</c></row>",
                            "<sst xmlns=\"" + kMain + "\"><si><t>007</t></si></sst>");
  const vyk::TExcelCells& cells = doc->Sheet(0).FRows.Find(0)->Cells;
  EXPECT_EQ(U8(cells[0].Text), "(5.00)");
  EXPECT_EQ(cells[0].Kind, 0);
  EXPECT_TRUE(cells[0].Numeric);
  EXPECT_DOUBLE_EQ(cells[0].Value, -5);
  EXPECT_EQ(U8(cells[1].Text), "12.34%");
  EXPECT_EQ(cells[1].Kind, 1);
  EXPECT_EQ(U8(cells[2].Text), "x007");
  EXPECT_FALSE(cells[2].Numeric);
  EXPECT_EQ(U8(cells[3].Text), "x9");
  EXPECT_EQ(U8(cells[4].Text), "1/15/2020");
  EXPECT_EQ(cells[4].Kind, 4);
  // A Boolean is no number, and its format does not apply.
  EXPECT_FALSE(cells[5].Numeric);
  EXPECT_EQ(U8(cells[5].Text), "TRUE");
  EXPECT_EQ(U8(cells[6].Text), "1.23456789");
  EXPECT_EQ(cells[6].Kind, 1);
  // A text in a number format stays a text, at the left of its cell.
  EXPECT_EQ(U8(cells[7].Text), "12");
  EXPECT_EQ(cells[7].Kind, 0);
  EXPECT_FALSE(cells[7].Numeric);
}

// A pivot table's data cells are stored in the plain format; each shows in its data
// field's format (its own numFmtId, else its source field's), the field told by each
// column item (or row item, when the values run down the rows). Row labels, cells of a
// format of their own and cells outside the table keep theirs.
TEST(XLSXNumberFormats, PivotTableDataCellsShowInTheirFieldsFormat) {
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  const std::string rows =
      "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>Year</t></is></c><c r=\"C2\" t=\"inlineStr\"><is><t>Cost</t>"
      "</is></c><c r=\"D2\" t=\"inlineStr\"><is><t>Share</t></is></c></row>"
      "<row r=\"3\"><c r=\"B3\"><v>2005</v></c><c r=\"C3\"><v>1234.5</v></c><c r=\"D3\" s=\"0\"><v>0.25</v></c>"
      "<c r=\"E3\"><v>7.125</v></c></row>"
      "<row r=\"4\"><c r=\"B4\"><v>2006</v></c><c r=\"C4\"><v>99</v></c><c r=\"D4\" s=\"1\"><v>0.5</v></c></row>";
  const auto load = [&](const std::string& Pivot, const std::string& Target) {
    TBook book{{"S"}, {Worksheet("<sheetData>" + rows + "</sheetData>")}};
    book.Styles = Styles({"0.0%"}, {0, 2});
    book.Extra = {{"xl/worksheets/_rels/sheet1.xml.rels",
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"" + kRelNs + "/pivotTable\" Target=\"" + Target + "\"/>"
                   "</Relationships>"},
                  {"xl/pivotTables/pivotTable1.xml", Pivot}};
    auto doc = std::make_unique<TXLSXDocument>();
    const std::string zip = ZipArchiveBytes(book.Entries());
    doc->LoadFromBytes(std::vector<uint8_t>(zip.begin(), zip.end()));
    return doc;
  };
  const std::string fields =
      "<pivotFields><pivotField axis=\"axisRow\"/><pivotField dataField=\"1\"/>"
      "<pivotField dataField=\"1\" numFmtId=\"164\"/></pivotFields>";
  const std::string data =
      "<dataFields><dataField name=\"Sum of Cost\" fld=\"1\" numFmtId=\"4\"/><dataField name=\"Share\" fld=\"2\"/>"
      "</dataFields>";
  const std::string across = "<pivotTableDefinition xmlns=\"" + kMain +
                             "\"><location ref=\"B2:D4\" firstHeaderRow=\"0\" firstDataRow=\"1\" firstDataCol=\"1\"/>" +
                             fields + "<colFields><field x=\"-2\"/></colFields><colItems><i><x/></i><i i=\"1\"><x v=\"1\"/>"
                             "</i></colItems>" + data + "</pivotTableDefinition>";
  const auto text = [](const TXLSXDocument& Doc, int32_t Row, int32_t Col) {
    return U8(Doc.Sheet(0).FRows.Find(Row)->Cells[Col].Text);
  };
  const auto doc = load(across, "../pivotTables/pivotTable1.xml");
  EXPECT_EQ(text(*doc, 2, 1), "2005");
  EXPECT_EQ(text(*doc, 2, 2), "1,234.50");
  EXPECT_EQ(text(*doc, 2, 3), "25.0%");
  EXPECT_EQ(text(*doc, 3, 2), "99.00");
  // A format of the cell's own stands; outside the table nothing changes.
  EXPECT_EQ(text(*doc, 3, 3), "0.50");
  EXPECT_EQ(text(*doc, 2, 4), "7.125");
  EXPECT_EQ(doc->Sheet(0).FRows.Find(2)->Cells[2].Kind, 1);
  // The values down the rows: row items name the fields.
  const std::string down = "<pivotTableDefinition xmlns=\"" + kMain +
                           "\"><location ref=\"B2:D4\" firstHeaderRow=\"0\" firstDataRow=\"1\" firstDataCol=\"1\"/>" +
                           fields + "<rowFields><field x=\"0\"/><field x=\"-2\"/></rowFields><rowItems><i><x/></i>"
                           "<i i=\"1\"><x/></i></rowItems>" + data + "</pivotTableDefinition>";
  const auto rowsDoc = load(down, "../pivotTables/pivotTable1.xml");
  EXPECT_EQ(text(*rowsDoc, 2, 2), "1,234.50");
  EXPECT_EQ(text(*rowsDoc, 2, 3), "0.25");
  EXPECT_EQ(text(*rowsDoc, 3, 2), "9900.0%");
  // A missing part, a location that names no range and a table without formats change
  // nothing.
  for (const auto& [pivot, target] : std::vector<std::pair<std::string, std::string>>{
           {across, "../pivotTables/none.xml"},
           {"<pivotTableDefinition xmlns=\"" + kMain + "\"><location ref=\"B2\"/>" + fields + data +
                "</pivotTableDefinition>",
            "../pivotTables/pivotTable1.xml"},
           {"<pivotTableDefinition xmlns=\"" + kMain + "\"><location ref=\"B2:D4\" firstDataRow=\"1\" "
                "firstDataCol=\"1\"/></pivotTableDefinition>",
            "../pivotTables/pivotTable1.xml"}}) {
    const auto plain = load(pivot, target);
    EXPECT_EQ(text(*plain, 2, 2), "1234.5") << pivot;
    EXPECT_EQ(text(*plain, 2, 3), "0.25") << pivot;
  }
}

TEST(XLSXNumberFormats, DatesOfThe1904System) {
  const std::string styles = Styles({"yyyy-mm-dd", "[h]:mm"}, {164, 165, 20});
  const std::string data =
      "<row r=\"1\"><c r=\"A1\" s=\"0\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>1.5</v></c>"
      "<c r=\"C1\" s=\"2\"><v>0.75</v></c></row>";
  const auto doc = LoadBook(styles, data, "", "<workbookPr date1904=\"1\"/>");
  EXPECT_TRUE(doc->FDate1904);
  const vyk::TExcelCells& cells = doc->Sheet(0).FRows.Find(0)->Cells;
  EXPECT_EQ(U8(cells[0].Text), "1904-01-01");
  // Elapsed time and a time of day count no epoch.
  EXPECT_EQ(U8(cells[1].Text), "36:00");
  EXPECT_EQ(U8(cells[2].Text), "18:00");
  EXPECT_EQ(U8(LoadBook(styles, data)->Sheet(0).FRows.Find(0)->Cells[0].Text), "1899-12-30");
}

}  // namespace
}  // namespace tests::sheets
