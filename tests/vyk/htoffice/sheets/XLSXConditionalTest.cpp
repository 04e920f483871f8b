// Conditional formats of XLSX worksheets: cellIs rules compared natively with literal
// values, their differential formats as cell styles, the rule types left alone, and
// ranges that reach far past the cells a sheet holds.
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

// Differential formats: 0 a red fill, 1 a bold blue font, 2 a border only.
const std::string kDxfs =
    "<dxfs><dxf><fill><patternFill><bgColor rgb=\"FFFF0000\"/></patternFill></fill></dxf>"
    "<dxf><font><b/><color rgb=\"FF0000FF\"/></font></dxf>"
    "<dxf><border><left style=\"thin\"/></border></dxf></dxfs>";

std::unique_ptr<TXLSXDocument> LoadRules(const std::string& SheetData, const std::string& Formatting,
                                         bool TextMode = false) {
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  TBook book{{"S"}, {Worksheet("<sheetData>" + SheetData + "</sheetData>" + Formatting)}};
  book.Styles = "<styleSheet xmlns=\"" + kMain + "\">" + kDxfs + "</styleSheet>";
  auto doc = std::make_unique<TXLSXDocument>();
  doc->SetTextMode(TextMode);
  const std::string zip = ZipArchiveBytes(book.Entries());
  doc->LoadFromBytes(std::vector<uint8_t>(zip.begin(), zip.end()));
  return doc;
}

// Numbers down column A from row 1.
std::string Column(const std::vector<std::string>& Values) {
  std::string rows;
  for (size_t i = 0; i < Values.size(); ++i) {
    const std::string r = std::to_string(i + 1);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + Values[i] + "</v></c></row>";
  }
  return rows;
}

std::string Rule(const std::string& Sqref, const std::string& Attrs, const std::string& Formulas) {
  return "<conditionalFormatting sqref=\"" + Sqref + "\"><cfRule " + Attrs + " priority=\"1\">" + Formulas +
         "</cfRule></conditionalFormatting>";
}

std::string F(const std::string& Text) { return "<formula>" + Text + "</formula>"; }

std::vector<std::string> Styles(const TXLSXDocument& Doc) {
  std::vector<std::string> out;
  const vyk::TExcelSheet& sheet = Doc.Sheet(0);
  for (int32_t r = 0; r < sheet.FRows.Extent(); ++r) {
    const vyk::TExcelRow* row = sheet.FRows.Find(r);
    out.push_back(row ? U8(row->Cells[0].Style) : "-");
  }
  return out;
}

const std::string kRed = "background-color:#FF0000;";

TEST(XLSXConditional, GreaterThanStylesOnlyTheCellsAboveIt) {
  const auto doc = LoadRules(Column({"50", "150"}),
                             Rule("A1:A2", "type=\"cellIs\" operator=\"greaterThan\" dxfId=\"0\"", F("100")));
  EXPECT_EQ(Styles(*doc), (std::vector<std::string>{"", kRed}));
  EXPECT_NE(U8(doc->GetHTML()).find("background-color:#FF0000"), std::string::npos);
}

TEST(XLSXConditional, OperatorsAgainstNumbersAndTexts) {
  struct TCase {
    std::string Operator;
    std::string Formulas;
    std::vector<std::string> Styled;
  };
  const std::vector<std::string> values = {"9", "10", "15", "20", "21"};
  const std::string y = kRed, n;
  for (const TCase& c : std::vector<TCase>{
           {"between", F("10") + F("20"), {n, y, y, y, n}},
           // The ends in either order.
           {"between", F("20") + F("10"), {n, y, y, y, n}},
           {"notBetween", F("10") + F("20"), {y, n, n, n, y}},
           {"equal", F("15"), {n, n, y, n, n}},
           {"notEqual", F("15"), {y, y, n, y, y}},
           {"lessThan", F("10"), {y, n, n, n, n}},
           {"lessThanOrEqual", F("10"), {y, y, n, n, n}},
           {"greaterThanOrEqual", F("20"), {n, n, n, y, y}},
           {"greaterThan", F(" 1.5E1 "), {n, n, n, y, y}},
           // Without its second formula a between rule holds for nothing.
           {"between", F("10"), {n, n, n, n, n}},
           // An unknown operator compares for equality.
           {"sameAs", F("9"), {y, n, n, n, n}},
           // A text never equals a number.
           {"equal", F("\"15\""), {n, n, n, n, n}}}) {
    const auto doc = LoadRules(Column(values), Rule("A1:A5", "type=\"cellIs\" operator=\"" + c.Operator +
                                                                 "\" dxfId=\"0\"",
                                                    c.Formulas));
    EXPECT_EQ(Styles(*doc), c.Styled) << c.Operator << " " << c.Formulas;
  }
}

TEST(XLSXConditional, TextValuesCompareWithoutCase) {
  const auto doc = LoadRules(
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Apple</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>say \"hi\"</t></is></c></row>"
      "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>pear</t></is></c></row>",
      Rule("A1:A3", "type=\"cellIs\" operator=\"equal\" dxfId=\"0\"", F("\"apple\"")) +
          Rule("A1:A3", "type=\"cellIs\" operator=\"equal\" dxfId=\"0\"", F("\"say \"\"hi\"\"\"")));
  EXPECT_EQ(Styles(*doc), (std::vector<std::string>{kRed, kRed, ""}));
}

TEST(XLSXConditional, OtherRuleTypesAndFormulasThatAreNoLiteralChangeNothing) {
  for (const std::string& rule :
       {Rule("A1:A2", "type=\"expression\" dxfId=\"0\"", F("A1&gt;1")),
        Rule("A1:A2", "type=\"colorScale\"", "<colorScale><cfvo type=\"min\"/><cfvo type=\"max\"/></colorScale>"),
        Rule("A1:A2", "type=\"dataBar\"", "<dataBar><cfvo type=\"min\"/><cfvo type=\"max\"/></dataBar>"),
        Rule("A1:A2", "type=\"top10\" rank=\"1\" dxfId=\"0\"", ""),
        Rule("A1:A2", "type=\"containsText\" operator=\"containsText\" text=\"5\" dxfId=\"0\"",
             F("NOT(ISERROR(SEARCH(\"5\",A1)))")),
        // A reference or a function is not evaluated: the rule stays inert.
        Rule("A1:A2", "type=\"cellIs\" operator=\"greaterThan\" dxfId=\"0\"", F("$B$1")),
        Rule("A1:A2", "type=\"cellIs\" operator=\"greaterThan\" dxfId=\"0\"", F("SUM(1,2)")),
        Rule("A1:A2", "type=\"cellIs\" operator=\"greaterThan\" dxfId=\"0\"", F("1+2")),
        Rule("A1:A2", "type=\"cellIs\" operator=\"greaterThan\" dxfId=\"0\"", ""),
        // A format outside the list applies nothing.
        Rule("A1:A2", "type=\"cellIs\" operator=\"greaterThan\" dxfId=\"7\"", F("1"))}) {
    const auto doc = LoadRules(Column({"50", "150"}), rule);
    EXPECT_EQ(Styles(*doc), (std::vector<std::string>{"", ""})) << rule;
  }
}

TEST(XLSXConditional, TheLastRuleThatHoldsWinsAndABorderOnlySetsNothing) {
  const auto doc = LoadRules(Column({"5", "50"}),
                             Rule("A1:A2", "type=\"cellIs\" operator=\"greaterThan\" dxfId=\"0\"", F("1")) +
                                 Rule("A2", "type=\"cellIs\" operator=\"greaterThan\" dxfId=\"1\"", F("10")) +
                                 Rule("A1", "type=\"cellIs\" operator=\"greaterThan\" dxfId=\"2\"", F("1")));
  EXPECT_EQ(Styles(*doc), (std::vector<std::string>{"", "color:#0000FF;font-weight:bold;"}));
}

TEST(XLSXConditional, WholeColumnRangesVisitOnlyTheCellsTheSheetHolds) {
  std::vector<std::string> values;
  for (int i = 0; i < 10; ++i) values.push_back(std::to_string(i * 100));
  const auto doc = LoadRules(Column(values), Rule("A1:A1048576 C1:XFD1048576 B2", "type=\"cellIs\" "
                                                                                   "operator=\"greaterThan\" dxfId=\"0\"",
                                                  F("500")));
  const vyk::TExcelSheet& sheet = doc->Sheet(0);
  EXPECT_EQ(sheet.FRows.Count(), 10);
  EXPECT_EQ(sheet.FRows.Extent(), 10);
  EXPECT_EQ(sheet.FRowCount, 10);
  for (int32_t r = 0; r < 10; ++r) EXPECT_EQ(sheet.FRows.Find(r)->Cells.Count(), 1) << r;
  EXPECT_EQ(Styles(*doc), (std::vector<std::string>{"", "", "", "", "", "", kRed, kRed, kRed, kRed}));
}

TEST(XLSXConditional, RulesPerSheetAreBounded) {
  std::string formatting;
  const int32_t pairs = TXLSXDocument::kMaxConditionalRuleRanges;
  // Every pair up to the limit names B1; the one past it names A1.
  for (int32_t i = 0; i < pairs; ++i)
    formatting += Rule("B1", "type=\"cellIs\" operator=\"greaterThan\" dxfId=\"0\"", F("0"));
  formatting += Rule("A1", "type=\"cellIs\" operator=\"greaterThan\" dxfId=\"0\"", F("0"));
  const auto doc = LoadRules("<row r=\"1\"><c r=\"A1\"><v>5</v></c><c r=\"B1\"><v>5</v></c></row>", formatting);
  const vyk::TExcelCells& cells = doc->Sheet(0).FRows.Find(0)->Cells;
  EXPECT_EQ(U8(cells[1].Style), kRed);
  EXPECT_EQ(U8(cells[0].Style), "");
}

TEST(XLSXConditional, TextModeSkipsConditionalFormats) {
  const auto doc = LoadRules(Column({"150"}),
                             Rule("A1", "type=\"cellIs\" operator=\"greaterThan\" dxfId=\"0\"", F("100")), true);
  EXPECT_EQ(Styles(*doc), (std::vector<std::string>{""}));
}

TEST(XLSXConditional, SqrefRanges) {
  const std::vector<vyk::TSheetRange> ranges = vyk::ParseSqref(u"A1  B2:C3 zz:9 D4");
  ASSERT_EQ(ranges.size(), 4u);
  EXPECT_EQ(ranges[0].FirstRow, 0);
  EXPECT_EQ(ranges[0].LastCol, 0);
  EXPECT_EQ(ranges[1].FirstRow, 1);
  EXPECT_EQ(ranges[1].FirstCol, 1);
  EXPECT_EQ(ranges[1].LastRow, 2);
  EXPECT_EQ(ranges[1].LastCol, 2);
  EXPECT_EQ(ranges[2].FirstRow, -1);
  EXPECT_EQ(ranges[2].LastCol, -1);
  EXPECT_EQ(ranges[3].FirstRow, 3);
  EXPECT_EQ(ranges[3].FirstCol, 3);
}

}  // namespace
}  // namespace tests::sheets
