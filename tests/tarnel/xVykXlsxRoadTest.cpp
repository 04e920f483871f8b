// XLSX workbooks on the road to PDF and HTML through the conversion program: every
// workbook of the corpus that the reader reads (tests/data/office/xlsx/
// xlsx-corpus-manifest.txt says which) becomes a PDF that qpdf finds sound and an HTML
// file with the sheets' style sheet in front; every other one, and the password-protected
// ones (no password is given here), is not converted. The openpyxl fixture's cells come
// back from the PDF in order.
//
// The corpus workbooks take about a minute.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/tarnel/SheetRoadSupport.h"
#include "tests/vyk/htoffice/sheets/XlsxTestBook.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

// The reader's corpus manifest (tests/data/office/xlsx/xlsx-corpus-manifest.txt): every
// file that it reads converts, but the password-protected ones.
const std::vector<TSheetRoadFile>& Workbooks() {
  static const std::vector<TSheetRoadFile> files =
      SheetManifestFiles(::tests::DataDir() / "office" / "xlsx" / "xlsx-corpus-manifest.txt",
                         [](const std::string& Outcome) { return Outcome.starts_with("sheets "); },
                         {"spreadsheet_protected_passtika.xlsx", "poifs_60320-protected.xlsx", "poifs_extenxls_pwd123.xlsx"});
  return files;
}

class XlsxRoad : public ::testing::TestWithParam<int> {};

TEST_P(XlsxRoad, EveryCorpusWorkbookConvertsOrIsRefused) {
  const fs::path dir = ::tests::CorpusDir() / "xlsx";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  ASSERT_GE(Workbooks().size(), 190u);
  EXPECT_GE(SheetRoadConverts(Workbooks()), 180);
  CheckSheetRoadShard(dir, Workbooks(), GetParam(), "\xEF\xBB\xBF<style>.sheet {font-size:11px;");
}

INSTANTIATE_TEST_SUITE_P(Shards, XlsxRoad, ::testing::Range(0, kSheetShards));

// The workbooks with pictures keep them: the PDF holds every raster picture that
// LibreOffice's PDF holds (scripts/generate/xlsx_libreoffice_pages.sh lists those and
// puts the pages side by side), at the pictures' own pixel sizes.
TEST(XlsxRoadFiles, TheDrawingWorkbooksKeepTheirPictures) {
  const fs::path dir = ::tests::CorpusDir() / "xlsx";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  struct TCase {
    const char* Name;
    std::vector<std::string> Pictures;
  };
  const TempDir work;
  for (const TCase& c : std::vector<TCase>{{"spreadsheet_WithDrawing.xlsx", {"192 176 jpeg", "130 92 image"}},
                                           {"spreadsheet_picture.xlsx", {"1605 801 jpeg"}}}) {
    SCOPED_TRACE(c.Name);
    const fs::path pdf = work / "out.pdf";
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(dir / c.Name), U16(pdf)));
    // "page num type width height color comp bpc enc ..." rows after two heading lines.
    std::istringstream rows(RunTool("pdfimages -list '" + pdf.string() + "'"));
    std::vector<std::string> pictures;
    std::string row;
    std::getline(rows, row);
    std::getline(rows, row);
    while (std::getline(rows, row)) {
      std::istringstream fields(row);
      std::string page, num, type, width, height, color, comp, bpc, enc;
      fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc;
      pictures.push_back(width + " " + height + " " + enc);
    }
    for (const std::string& picture : c.Pictures)
      EXPECT_NE(std::find(pictures.begin(), pictures.end(), picture), pictures.end()) << picture;
  }
}

TEST(XlsxRoadFiles, TheFixturesCellsComeBackInOrder) {
  const TempDir work;
  const fs::path pdf = work / "workbook.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(::tests::DataDir() / "office" / "xlsx" / "workbook.xlsx"), U16(pdf)));
  const std::string text = RunTool("pdftotext -raw -enc UTF-8 '" + pdf.string() + "' -");
  size_t at = 0;
  // The sheets' names are drawn before their tables.
  for (const char* name : {"Cells", "Second", "Empty"}) EXPECT_NE(text.find(name), std::string::npos) << name;
  for (const char* cell : {"Name", "Value", "alpha", "1.23456789", "beta", "TRUE", "gamma", "#DIV/0!", "merged", "42", "alpha",
                           "< & >", "alpha"}) {
    const size_t found = text.find(cell, at);
    ASSERT_NE(found, std::string::npos) << cell << " after " << at << " in " << text;
    at = found + 1;
  }
  EXPECT_EQ(text.find("hidden row"), std::string::npos);
  // Each sheet starts a page, as LibreOffice prints them; the empty one adds none.
  EXPECT_EQ(PdfInfoField(pdf, "Pages"), "2");
  const std::string second = RunTool("pdftotext -raw -f 2 -l 2 -enc UTF-8 '" + pdf.string() + "' -");
  for (const char* piece : {"Second", "< & >", "Empty"}) EXPECT_NE(second.find(piece), std::string::npos) << piece;
  EXPECT_EQ(second.find("gamma"), std::string::npos);
}

struct TWordBox {
  double Right = 0;
  double Top = 0;
};

// The right edge and top of each word of a PDF's first page (pdftotext -bbox), by its text.
std::map<std::string, TWordBox> WordBoxes(const fs::path& Pdf) {
  std::map<std::string, TWordBox> boxes;
  std::istringstream lines(RunTool("pdftotext -bbox -f 1 -l 1 -enc UTF-8 '" + Pdf.string() + "' -"));
  for (std::string line; std::getline(lines, line);) {
    const size_t x = line.find("xMax=\""), y = line.find("yMin=\""), end = line.find("\">"), close = line.find("</word>");
    if (line.find("<word ") == std::string::npos || x == std::string::npos || y == std::string::npos ||
        close == std::string::npos)
      continue;
    boxes[line.substr(end + 2, close - end - 2)] = {std::atof(line.c_str() + x + 6), std::atof(line.c_str() + y + 6)};
  }
  return boxes;
}

// "#,##0_);(#,##0)": a positive number leaves a blank as wide as ")" after it, so that it
// lines up with the negative one's digits, and its text holds no ")". Numbers in custom
// formats stand at the right of their cells, a number stored as text at the left. A pad
// makes its row no taller, and a padded number wider than its cell stays whole on its line.
TEST(XlsxRoadFiles, APaddedNumberLinesUpWithItsNegative) {
  const TempDir work;
  using namespace ::tests::sheets;
  TBook book{{"Pads"},
             {Worksheet("<cols><col min=\"1\" max=\"1\" width=\"30\" customWidth=\"1\"/>"
                        "<col min=\"2\" max=\"2\" width=\"5\" customWidth=\"1\"/></cols><sheetData>"
                        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1234</v></c><c r=\"B1\" s=\"1\"><v>123456789</v></c>"
                        "<c r=\"C1\" t=\"inlineStr\"><is><t>next</t></is></c></row>"
                        "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>-5678</v></c></row>"
                        "<row r=\"3\"><c r=\"A3\" s=\"2\"><v>9012</v></c></row>"
                        "<row r=\"4\"><c r=\"A4\" s=\"3\" t=\"inlineStr\"><is><t>3456</t></is></c></row>"
                        "</sheetData>")}};
  book.Styles = "<styleSheet xmlns=\"" + kMain +
                "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"#,##0_);(#,##0)\"/>"
                "<numFmt numFmtId=\"165\" formatCode=\"0.0\"/></numFmts><cellXfs><xf numFmtId=\"0\"/>"
                "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"3\"/></cellXfs></styleSheet>";
  const fs::path xlsx = work / "pads.xlsx", pdf = work / "pads.pdf";
  std::ofstream(xlsx, std::ios::binary) << ZipArchiveBytes(book.Entries());
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(xlsx), U16(pdf)));
  const std::string text = RunTool("pdftotext -raw -enc UTF-8 '" + pdf.string() + "' -");
  EXPECT_NE(text.find("1,234 123,456,789\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("1,234)"), std::string::npos) << text;
  const std::map<std::string, TWordBox> box = WordBoxes(pdf);
  ASSERT_TRUE(box.contains("1,234") && box.contains("(5,678)") && box.contains("9012.0") && box.contains("3456")) << text;
  // The blank is a ")" wide: a few points at this size, less than a digit.
  const double blank = box.at("(5,678)").Right - box.at("1,234").Right;
  EXPECT_GT(blank, 2) << blank;
  EXPECT_LT(blank, 5.5) << blank;
  EXPECT_NEAR(box.at("9012.0").Right, box.at("(5,678)").Right, 1);
  EXPECT_LT(box.at("3456").Right, box.at("1,234").Right - 100);
  EXPECT_NEAR(box.at("(5,678)").Top - box.at("1,234").Top, box.at("9012.0").Top - box.at("(5,678)").Top, 0.05);
  ASSERT_TRUE(box.contains("123,456,789")) << text;
  // On the first row's line (a second line would stand a line lower).
  EXPECT_NEAR(box.at("123,456,789").Top, box.at("1,234").Top, 4);
}

// The openpyxl fixtures of a sheet wider than its page: wide.xlsx (A4 portrait) prints
// its 30 columns in bands of four over all 40 rows, as LibreOffice does (eight pages),
// band after band; fitted.xlsx, fitted to one page across in landscape, is one
// landscape page with every cell.
TEST(XlsxRoadFiles, AWideSheetPrintsInBandsOrFitsItsPage) {
  const TempDir work;
  const fs::path dir = ::tests::DataDir() / "office" / "xlsx";
  const fs::path wide = work / "wide.pdf", fitted = work / "fitted.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(dir / "wide.xlsx"), U16(wide)));
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(dir / "fitted.xlsx"), U16(fitted)));
  EXPECT_EQ(PdfInfoField(wide, "Pages"), "8");
  EXPECT_EQ(PdfInfoField(fitted, "Pages"), "1");
  EXPECT_NE(PdfInfoField(wide, "Page size").find("596 x 842"), std::string::npos);
  EXPECT_NE(PdfInfoField(fitted, "Page size").find("842 x 596"), std::string::npos);
  // Page 1 holds the first band's columns of every row; the last page the last band's.
  const std::string first = RunTool("pdftotext -raw -f 1 -l 1 -enc UTF-8 '" + wide.string() + "' -");
  const std::string last = RunTool("pdftotext -raw -f 8 -l 8 -enc UTF-8 '" + wide.string() + "' -");
  for (const char* cell : {"r1c1", "r1c4", "r40c1", "r40c4"}) EXPECT_NE(first.find(cell), std::string::npos) << cell;
  EXPECT_EQ(first.find("r1c5"), std::string::npos);
  for (const char* cell : {"r1c29", "r1c30", "r40c30"}) EXPECT_NE(last.find(cell), std::string::npos) << cell;
  const std::string all = RunTool("pdftotext -raw -enc UTF-8 '" + fitted.string() + "' -");
  for (const char* cell : {"r1c1", "r1c30", "r40c1", "r40c30"}) EXPECT_NE(all.find(cell), std::string::npos) << cell;
  EXPECT_EQ(QpdfProblems(wide), "");
}

// turns.xlsx: a portrait sheet of 12 wide columns, then a landscape one. The first prints
// in three bands of four columns on portrait pages, the second starts a page of its own
// and prints in two bands of six on landscape pages within its margins of 0.75in a side,
// as LibreOffice prints it.
TEST(XlsxRoadFiles, EachSheetPrintsOnItsOwnPage) {
  const TempDir work;
  const fs::path pdf = work / "turns.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(::tests::DataDir() / "office" / "xlsx" / "turns.xlsx"), U16(pdf)));
  ASSERT_EQ(PdfInfoField(pdf, "Pages"), "5");
  const std::string sizes = RunTool("pdfinfo -f 1 -l 9 '" + pdf.string() + "'");
  // A cell's text as a whole word: "u1c1" is not found in "u1c12".
  const auto hasCell = [](const std::string& Text, const std::string& Cell) {
    for (size_t at = Text.find(Cell); at != std::string::npos; at = Text.find(Cell, at + 1))
      if (at + Cell.size() == Text.size() || !std::isdigit(static_cast<unsigned char>(Text[at + Cell.size()])))
        return true;
    return false;
  };
  for (int page = 1; page <= 5; ++page) {
    SCOPED_TRACE(page);
    const std::string label = "Page" + std::string(page < 10 ? "    " : "   ") + std::to_string(page) + " size: ";
    const size_t at = sizes.find(label);
    ASSERT_NE(at, std::string::npos) << sizes;
    const size_t box = sizes.find_first_not_of(' ', at + label.size());
    EXPECT_EQ(sizes.substr(box, 9), page <= 3 ? "596 x 842" : "842 x 596");
    const std::string text =
        RunTool("pdftotext -raw -f " + std::to_string(page) + " -l " + std::to_string(page) + " -enc UTF-8 '" +
                pdf.string() + "' -");
    // The first and last cell of each page's band, and nothing of the next band.
    const int first = page <= 3 ? (page - 1) * 4 + 1 : (page - 4) * 6 + 1;
    const int last = page <= 3 ? first + 3 : first + 5;
    const std::string prefix = page <= 3 ? "u" : "a";
    for (const std::string& cell : {prefix + "1c" + std::to_string(first), prefix + "20c" + std::to_string(last)})
      EXPECT_TRUE(hasCell(text, cell)) << cell << " in " << text;
    if (last < 12) {
      EXPECT_FALSE(hasCell(text, prefix + "1c" + std::to_string(last + 1))) << text;
    }
  }
  EXPECT_EQ(QpdfProblems(pdf), "");
}

// printarea.xlsx: the first sheet's print area B3:E20 prints alone on its first page, as
// LibreOffice prints it, instead of 30 columns by 60 rows in bands; the second sheet,
// without one, prints whole from the next page on.
TEST(XlsxRoadFiles, APrintAreaPrintsOnlyItsCells) {
  const TempDir work;
  const fs::path pdf = work / "printarea.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(::tests::DataDir() / "office" / "xlsx" / "printarea.xlsx"), U16(pdf)));
  const auto page = [&](int Page) {
    return RunTool("pdftotext -raw -f " + std::to_string(Page) + " -l " + std::to_string(Page) + " -enc UTF-8 '" +
                   pdf.string() + "' -");
  };
  // A cell's text as a whole word: "p2c2" is not found in "p2c20".
  const auto hasCell = [](const std::string& Text, const std::string& Cell) {
    for (size_t at = Text.find(Cell); at != std::string::npos; at = Text.find(Cell, at + 1))
      if ((at == 0 || !std::isalnum(static_cast<unsigned char>(Text[at - 1]))) &&
          (at + Cell.size() == Text.size() || !std::isdigit(static_cast<unsigned char>(Text[at + Cell.size()]))))
        return true;
    return false;
  };
  const std::string first = page(1);
  for (const char* cell : {"p3c2", "p3c5", "p20c2", "p20c5", "p11c3"}) EXPECT_TRUE(hasCell(first, cell)) << cell;
  for (const char* cell : {"p1c1", "p2c2", "p21c2", "p3c1", "p3c6", "p60c30"}) EXPECT_FALSE(hasCell(first, cell)) << cell;
  const std::string second = page(2);
  EXPECT_NE(second.find("Whole"), std::string::npos) << second;
  EXPECT_TRUE(hasCell(second, "p1c1")) << second;
  // The area's cells are on no later page.
  const int pages = std::stoi(PdfInfoField(pdf, "Pages"));
  EXPECT_GT(pages, 2);
  const std::string rest = RunTool("pdftotext -raw -f 2 -enc UTF-8 '" + pdf.string() + "' -");
  EXPECT_EQ(rest.find("Area"), std::string::npos);
  EXPECT_EQ(QpdfProblems(pdf), "");
}

// printtitles.xlsx: rows 1 and 2 are the sheet's print titles; they head every page,
// as LibreOffice prints them, and every other row prints once, in order.
TEST(XlsxRoadFiles, PrintTitlesHeadEveryPage) {
  const TempDir work;
  const fs::path pdf = work / "printtitles.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(::tests::DataDir() / "office" / "xlsx" / "printtitles.xlsx"), U16(pdf)));
  const int pages = std::stoi(PdfInfoField(pdf, "Pages"));
  ASSERT_GE(pages, 3);
  std::vector<std::string> words;
  for (int page = 1; page <= pages; ++page) {
    std::istringstream text(RunTool("pdftotext -raw -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                    " -enc UTF-8 '" + pdf.string() + "' -"));
    std::vector<std::string> cells;
    for (std::string word; text >> word;)
      if (word.rfind("t", 0) == 0 && word.size() > 3) cells.push_back(word);
    ASSERT_GE(cells.size(), 9u) << page;
    EXPECT_EQ(cells[0], "t1c1") << page;
    EXPECT_EQ(cells[3], "t2c1") << page;
    EXPECT_EQ(cells[5], "t2c3") << page;
    words.insert(words.end(), cells.begin() + 6, cells.end());
  }
  ASSERT_EQ(words.size(), 148u * 3);
  for (int r = 3; r <= 150; ++r) EXPECT_EQ(words[static_cast<size_t>(r - 3) * 3], "t" + std::to_string(r) + "c1");
  EXPECT_EQ(QpdfProblems(pdf), "");
}

}  // namespace
}  // namespace tarnel::tests
