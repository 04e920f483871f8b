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
                            "<c r=\"G1\"><v>1.23456789</v></c></row>",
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
