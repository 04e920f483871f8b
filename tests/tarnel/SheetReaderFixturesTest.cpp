// The hand-made workbooks that hold what real ones held and the spreadsheet readers once
// mishandled (scripts/generate/xls_reader_fixtures.py and xlsx_fixtures.py
// --reader-mends), each through the conversion program to HTML and to PDF: what the
// sheet HTML must hold and must not, and the PDF's text (pdftotext -raw) holding the
// cells in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

struct TFixture {
  const char* File;  // under tests/data/office
  std::vector<std::string> InHtml;
  std::vector<std::string> NotInHtml;
  // In this order in the PDF's text.
  std::vector<std::string> InText;
  std::vector<std::string> NotInText;
};

const TFixture kFixtures[] = {
    // BIFF8 records in a "BOOK" stream: the labels whole, no option byte before them.
    {"xls/book-stream-biff8.xls",
     {"<h2 class=\"sheetname\">301. exposures by cpty</h2>", ">301. Exposures by Counterparty</td>"},
     {"\xEF\xBF\xBD", "&#0;"},
     {"301. Exposures by Counterparty", "Counterparty: COMAC CAPITAL LLP"},
     {"\xEF\xBF\xBD"}},
    // The macro sheet after the worksheet keeps its cells to itself.
    {"xls/macro-sheet.xls",
     {">MyWB meeting 28-MAY-13</td>"},
     {"Auto_Open", "Macro1"},
     {"MyWB meeting 28-MAY-13", "Col1 Col2", "1241574 20537"},
     {"Auto_Open", "Macro1", "TRUE"}},
    // Turned texts in their cells, the grid lines the sheet prints, and a long number in
    // a narrow column in the scientific form that fits it (whole in the wide one).
    {"xls/turned-text.xls",
     {"<table class=\"sheettable xg\"", "rotate(-90deg)\">Up ninety</div>", "rotate(90deg)\">Down ninety</div>",
      ">T\nA\nL\nL</div>", ">123456789012345</td>"},
     {">TALL<"},
     {"Up", "ninety", "Down", "ninety", "T\nA\nL\nL", "Plain text", "1.2E+14 123456789012345"},
     {}},
    {"xlsx/turned-text.xlsx",
     {"<table class=\"sheettable xg\"", "rotate(-90deg)\">Up ninety</div>", "rotate(90deg)\">Down ninety</div>",
      ">T\nA\nL\nL</div>", ">123456789012345</td>"},
     {">TALL<"},
     {"Up", "ninety", "Down", "ninety", "T\nA\nL\nL", "Plain text", "1.235E+14 123456789012345"},
     {}},
    // A sheet whose relation is empty is left out; the other converts.
    {"xlsx/dangling-sheet.xlsx",
     {"<h2 class=\"sheetname\">Sheet1</h2>", ">Kept on Sheet1</td>"},
     {"Module"},
     {"Sheet1", "Kept on Sheet1"},
     {"Module"}},
    // The picture at its own size, 10 px in from its anchor cell's edge, not stretched over
    // the cells under it.
    {"xlsx/lone-picture.xlsx",
     {"<div class=\"shape\" style=\"position: absolute; width: 59px; height:29px;left:10.000px;top:0.000px;\">",
      "width:59px;height:29px;\" src=\"data:image/png;base64,"},
     {"width:100%"},
     {"Picture", "The paragraph under the picture stays readable"},
     {}},
    // A picture anchored in a cell with text is placed from the empty cell beside it, so
    // that the positioned cell painted last holds no text and the PDF's text keeps the rows'
    // order; the picture stays where it was, 200 px into A2.
    {"xlsx/picture-in-text.xlsx",
     {"<td class=\"x0 xp\">The paragraph the picture is anchored in</td><td class=\"x0 xa\" style=\"overflow:visible\">"
      "<div style=\"position:absolute;width:414px;height:80px;left:-280px;top:0px;white-space:pre;\"><div class=\"shape\" "
      "style=\"position: absolute; width: 59px; height:29px;left:200.000px;top:0.000px;\">"},
     {"</div>The paragraph the picture is anchored in"},
     {"Heading above", "The paragraph the picture is anchored in", "The line under it", "The last line"},
     {}},
    // A sheet printed at 50%: the rich text's runs at the scale too, as its cell formats
    // are, so the text keeps to its one line in its row.
    {"xlsx/scaled-rich-text.xlsx",
     {"font-size:5pt;color:#FF0000;font-family:'Arial';font-weight:normal;\">Welcome!</span>",
      "<span style=\"font-size:10pt;font-family:'Arial';"},
     {"font-size:20pt", "font-size:10pt;color:#FF0000"},
     {"Scaled", "Welcome! A run at twice the cell's size\n", "Below the rich text"},
     {}},
    {"xls/scaled-rich-text.xls",
     {"<style>#sheet0 .x15{font-size:6.5px}</style>", "font-size:13.5px;font-style:normal;"},
     {"font-size:27px"},
     {"Scaled", "Welcome! A run at twice the cell's size\n", "Below the rich text"},
     {}},
    // Sheet bundles with four more bytes before their relation ids.
    {"xlsb/bundle-extra.xlsb",
     {"<h2 class=\"sheetname\">First</h2>", "<h2 class=\"sheetname\">Second</h2>"},
     {},
     {"First", "on the first sheet", "Second", "on the second sheet"},
     {}},
};

class SheetReaderFixtures : public ::testing::TestWithParam<TFixture> {};

TEST_P(SheetReaderFixtures, ThroughTheSheetHtmlAndThePdfText) {
  const TFixture& f = GetParam();
  const fs::path source = ::tests::DataDir() / "office" / f.File;
  ASSERT_TRUE(fs::exists(source)) << source;
  const ::tests::TempDir work;
  const fs::path html = work / "out.html", pdf = work / "out.pdf";
  ASSERT_TRUE(ConvertDocumentToHTML(platform::Utf8ToString(source.string()), platform::Utf8ToString(html.string())));
  const std::string markup = ::tests::ReadFileText(html);
  for (const std::string& piece : f.InHtml) EXPECT_NE(markup.find(piece), std::string::npos) << piece << "\n" << markup;
  for (const std::string& piece : f.NotInHtml) EXPECT_EQ(markup.find(piece), std::string::npos) << piece;

  ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(source.string()), platform::Utf8ToString(pdf.string())));
  const std::string text = RunTool("pdftotext -raw -enc UTF-8 '" + pdf.string() + "' -");
  size_t at = 0;
  for (const std::string& piece : f.InText) {
    const size_t found = text.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << " after " << at << "\n" << text;
    at = found + piece.size();
  }
  for (const std::string& piece : f.NotInText) EXPECT_EQ(text.find(piece), std::string::npos) << piece << "\n" << text;
}

std::string FixtureName(const ::testing::TestParamInfo<TFixture>& Info) {
  std::string name;
  for (const char* c = Info.param.File; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Files, SheetReaderFixtures, ::testing::ValuesIn(kFixtures), FixtureName);

}  // namespace
}  // namespace tarnel::tests
