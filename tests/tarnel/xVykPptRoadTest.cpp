// PowerPoint 97-2003 presentations on the road to PDF and HTML through the conversion
// program's entries: every .ppt of the corpus (../shared/corpus/ppt) and of the fixtures
// (tests/data/office/ppt, from scripts/generate/ppt_fixtures.sh) becomes a PDF that qpdf
// finds sound with as many pages as LibreOffice's PDF of the same file, and an HTML file
// that html5lib's strict parser reads without an error. road-pages.txt lists the page
// counts LibreOffice gave (scripts/generate/ppt_libreoffice_compare.sh prints them; a page
// a slide for a file LibreOffice cannot read), the files the reader refuses ("refused":
// neither is written) and those whose PDF the road refuses ("empty"; none now: a deck's
// slides are its pages, blank ones too, so bug45124's blank last slide and the slides of
// WithMacros that draw nothing make pages). Each slide is a page of the slide's size,
// shapes past its edges clipped (alianca's slides are wider than A4, bug61881's have
// shapes past their bottom). "differs N" marks a file whose page count is not yet
// LibreOffice's N: its PDF is checked but not its page count.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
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

struct TPptRow {
  std::string Name;
  std::string Outcome;  // a page count, "refused", "empty" or "differs N"
};

std::vector<TPptRow> Rows() {
  std::vector<TPptRow> rows;
  std::istringstream in(::tests::ReadFileText(::tests::DataDir() / "office" / "ppt" / "road-pages.txt"));
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) rows.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return rows;
}

void PrintTo(const TPptRow& Row, std::ostream* Out) { *Out << Row.Name; }

fs::path SupportScript(const std::string& Name) { return ::tests::DataDir().parent_path() / "support" / Name; }

class PptRoad : public ::testing::TestWithParam<TPptRow> {};

TEST_P(PptRoad, ConvertsToSoundPdfAndStrictHtml) {
  const TPptRow& row = GetParam();
  const fs::path fixture = ::tests::DataDir() / "office" / "ppt" / row.Name;
  const fs::path file = fs::exists(fixture) ? fixture : ::tests::CorpusDir() / "ppt" / row.Name;
  if (!fs::exists(file)) GTEST_SKIP() << "no presentation at " << file;
  const TempDir work;
  const fs::path pdf = work / "out.pdf", html = work / "out.html";
  const bool madePdf = conversion::HtmlToPdfProc(U16(file), U16(pdf));
  const bool madeHtml = ConvertDocumentToHTML(U16(file), U16(html));
  if (row.Outcome == "refused") {
    EXPECT_FALSE(madePdf);
    EXPECT_FALSE(madeHtml);
    return;
  }
  ASSERT_TRUE(madeHtml);
  EXPECT_EQ(
      RunTool("/usr/bin/python3 '" + SupportScript("html5_strict_check.py").string() + "' '" + html.string() + "'"),
      "");
  if (row.Outcome == "empty") {
    EXPECT_FALSE(madePdf);
    return;
  }
  ASSERT_TRUE(madePdf);
  EXPECT_EQ(QpdfProblems(pdf), "");
  if (row.Outcome.rfind("differs", 0) == 0) return;
  EXPECT_EQ(PdfInfoField(pdf, "Pages"), row.Outcome);
}

INSTANTIATE_TEST_SUITE_P(Presentations, PptRoad, ::testing::ValuesIn(Rows()), [](const auto& Info) {
  std::string name;
  for (const char c : Info.param.Name.substr(0, Info.param.Name.size() - 4))
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

}  // namespace
}  // namespace tarnel::tests
