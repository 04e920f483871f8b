// Conditional formats of XLSX worksheets: cellIs rules compared natively with literal
// values, their differential formats as cell styles, the rule types left alone, and
// ranges that reach far past the cells a sheet holds.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/sheets/XlsxTestBook.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htutils/Colors.h"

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

// A cell of LibreOffice's HTML export of a workbook (conditional-fill-peers.txt,
// scripts/generate/conditional_fill_peers.py): sheet, row and column from the sheet's
// used area, its background ("-" for none).
struct TPeerFill {
  int32_t Sheet, Row, Col;
  std::string Background;
};

std::vector<TPeerFill> PeerFills(const std::string& File) {
  std::ifstream in(DataDir() / "office" / "conditional-fill-peers.txt");
  std::vector<TPeerFill> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string sheet, file, row, col, bg;
    std::getline(fields, sheet, '\t');
    std::getline(fields, file, '\t');
    std::getline(fields, row, '\t');
    std::getline(fields, col, '\t');
    std::getline(fields, bg, '\t');
    if (file == File) out.push_back({std::stoi(sheet), std::stoi(row), std::stoi(col), bg});
  }
  return out;
}

std::unique_ptr<TXLSXDocument> LoadCorpus(const std::string& File) {
  const std::filesystem::path path = CorpusDir() / "xlsx" / File;
  if (!std::filesystem::exists(path)) return nullptr;
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  auto doc = std::make_unique<TXLSXDocument>();
  doc->LoadFromFile(platform::Utf8ToString(path.string()));
  return doc;
}

// Every rule of the second sheet of this corpus workbook compares with another cell
// (B3 = B2, B4 <> B3, D3 = D2, F3 = F2), which LibreOffice evaluates and we leave
// without effect: the cells it fills are exactly those, and we fill none.
TEST(XLSXConditional, ReferenceRulesOfTheCorpusStayInertWhereLibreOfficeFills) {
  const auto doc = LoadCorpus("spreadsheet_conditional_formatting_cell_is.xlsx");
  if (!doc) GTEST_SKIP() << "no corpus";
  ASSERT_EQ(doc->SheetCount(), 2);
  std::set<std::string> peerFilled;
  const std::vector<TPeerFill> peer = PeerFills("spreadsheet_conditional_formatting_cell_is.xlsx");
  ASSERT_FALSE(peer.empty());
  for (const TPeerFill& p : peer) {
    // The table starts at the used area: A1 on the first sheet, B2 on the second.
    const int32_t origin = p.Sheet == 1 ? 1 : 0;
    if (p.Background != "-")
      peerFilled.insert(std::to_string(p.Sheet) + ":" + std::to_string(p.Row + origin) + "," +
                        std::to_string(p.Col + origin));
  }
  EXPECT_EQ(peerFilled, (std::set<std::string>{"1:2,1", "1:3,1", "1:2,3", "1:2,5"}));
  for (int32_t i = 0; i < doc->SheetCount(); ++i) {
    const vyk::TExcelSheet& sheet = doc->Sheet(i);
    sheet.FRows.ForEachIn(0, sheet.RowExtent(), [&](int32_t R, const vyk::TExcelRow& Row) {
      for (int32_t k = 0; k < Row.Cells.StoredCount(); ++k)
        EXPECT_EQ(U8(Row.Cells.Stored(k).Style), "") << i << ":" << R << "," << Row.Cells.StoredCol(k);
    });
  }
}

// This corpus workbook's rules compare with numbers and texts: every cell has the
// background LibreOffice gives it, the conditional one where a rule holds, else its
// cell format's.
TEST(XLSXConditional, LiteralRulesOfTheCorpusFillAsLibreOfficeDoes) {
  const auto doc = LoadCorpus("spreadsheet_Themes2.xlsx");
  if (!doc) GTEST_SKIP() << "no corpus";
  const std::vector<TPeerFill> peer = PeerFills("spreadsheet_Themes2.xlsx");
  ASSERT_FALSE(peer.empty());
  const vyk::TExcelSheet& sheet = doc->Sheet(0);
  int conditional = 0;
  for (const TPeerFill& p : peer) {
    ASSERT_EQ(p.Sheet, 0);
    SCOPED_TRACE(std::to_string(p.Row) + "," + std::to_string(p.Col));
    vyk::TCSSStyleSet css;
    doc->CellFormatCss(sheet.CellXF(p.Row, p.Col, true), css);
    if (const vyk::TExcelCell* cell = sheet.FindCell(p.Row, p.Col); cell && !cell->Style.empty()) {
      vyk::TCSSStyleSet style;
      style.Parse(cell->Style);
      platform::String fill = style.GetValue(u"background-color");
      // The parsed value keeps the blank after its colon.
      while (!fill.empty() && fill[0] == u' ') fill.erase(0, 1);
      if (!fill.empty()) {
        css.SetValue(u"background-color", fill);
        ++conditional;
      }
    }
    const platform::String bg = css.GetValue(u"background-color");
    EXPECT_EQ(bg.empty() ? "-" : "#" + U8(vyk::HtColorToHex6(vyk::HtParseColor(bg))), p.Background);
  }
  // G2 = 1, G3 = 2, G4 = 3, G7 = "std red" and G8 = "std green" hold.
  EXPECT_EQ(conditional, 5);
}

}  // namespace
}  // namespace tests::sheets
