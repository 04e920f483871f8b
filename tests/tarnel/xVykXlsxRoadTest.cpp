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
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

// File name to whether the reader reads it.
std::map<std::string, bool> ReadableWorkbooks() {
  std::map<std::string, bool> out;
  std::istringstream rows(::tests::ReadFileText(::tests::DataDir() / "office" / "xlsx" / "xlsx-corpus-manifest.txt"));
  for (std::string row; std::getline(rows, row);) {
    const size_t tab = row.find('\t');
    if (tab != std::string::npos) out[row.substr(0, tab)] = row.compare(tab + 1, 7, "sheets ") == 0;
  }
  return out;
}

bool IsProtected(const std::string& Name) {
  return Name == "spreadsheet_protected_passtika.xlsx" || Name == "poifs_60320-protected.xlsx" ||
         Name == "poifs_extenxls_pwd123.xlsx";
}

TEST(XlsxRoad, EveryCorpusWorkbookConvertsOrIsRefused) {
  const fs::path dir = ::tests::CorpusDir() / "xlsx";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const std::map<std::string, bool> readable = ReadableWorkbooks();
  ASSERT_GE(readable.size(), 190u);
  const TempDir work;
  int converted = 0;
  for (const auto& [name, reads] : readable) {
    SCOPED_TRACE(name);
    const fs::path file = dir / name;
    ASSERT_TRUE(fs::exists(file));
    const fs::path pdf = work / "out.pdf", html = work / "out.html";
    fs::remove(pdf);
    fs::remove(html);
    const bool expected = reads && !IsProtected(name);
    EXPECT_EQ(conversion::HtmlToPdfProc(U16(file), U16(pdf)), expected);
    EXPECT_EQ(ConvertDocumentToHTML(U16(file), U16(html)), expected);
    if (!expected) continue;
    ++converted;
    EXPECT_EQ(QpdfProblems(pdf), "");
    EXPECT_TRUE(::tests::ReadFileText(html).starts_with("\xEF\xBB\xBF<style>.sheet {font-size:11px;"));
  }
  EXPECT_GE(converted, 180);
}

// The workbooks with pictures keep them: the PDF holds every raster picture that
// LibreOffice's PDF holds (scripts/generate/xlsx_libreoffice_pages.sh lists those and
// puts the pages side by side), at the pictures' own pixel sizes.
TEST(XlsxRoad, TheDrawingWorkbooksKeepTheirPictures) {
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

TEST(XlsxRoad, TheFixturesCellsComeBackInOrder) {
  const TempDir work;
  const fs::path pdf = work / "workbook.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(::tests::DataDir() / "office" / "xlsx" / "workbook.xlsx"), U16(pdf)));
  const std::string text = RunTool("pdftotext -raw -enc UTF-8 '" + pdf.string() + "' -");
  size_t at = 0;
  // The sheets' names are drawn before their tables.
  for (const char* name : {"Cells", "Second", "Empty"}) EXPECT_NE(text.find(name), std::string::npos) << name;
  for (const char* cell : {"Name", "Value", "alpha", "1.23457", "beta", "1", "gamma", "#DIV/0!", "merged", "42", "alpha",
                           "< & >", "alpha"}) {
    const size_t found = text.find(cell, at);
    ASSERT_NE(found, std::string::npos) << cell << " after " << at << " in " << text;
    at = found + 1;
  }
  EXPECT_EQ(text.find("hidden row"), std::string::npos);
}

}  // namespace
}  // namespace tarnel::tests
