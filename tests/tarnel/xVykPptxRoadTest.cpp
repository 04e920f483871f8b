// Presentations on the road to PDF and HTML through the conversion program's entries:
// every deck of the corpus (../shared/corpus/pptx) and of the fixtures
// (tests/data/office/pptx, from scripts/generate/pptx_fixtures.sh) becomes a PDF that
// qpdf finds sound, with one page a slide, whose text holds, in order, at least 95% of
// the words of the slides' own top-level shapes (road-words.txt, read from the
// packages by scripts/generate/pptx_road_words.py; tests/support/pptx_words_check.py
// counts them in pdftotext's output), and an HTML file that html5lib's
// strict parser reads without an error. Decks the reader refuses convert to neither; a
// deck with no text of its own still has a page a slide (a slide that holds only a chart
// shows its background, or nothing).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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

struct TDeckRow {
  std::string Name;
  bool Refused = false;
  int Slides = 0;
  bool HasWords = false;
};

std::vector<TDeckRow> Decks() {
  std::vector<TDeckRow> rows;
  std::istringstream in(::tests::ReadFileText(::tests::DataDir() / "office" / "pptx" / "road-words.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    TDeckRow row;
    std::string count, words;
    std::getline(fields, row.Name, '\t');
    std::getline(fields, count, '\t');
    std::getline(fields, words);
    if (row.Name.empty()) continue;
    row.Refused = count == "refused";
    if (!row.Refused) row.Slides = std::stoi(count);
    row.HasWords = words.find_first_not_of(' ') != std::string::npos;
    rows.push_back(row);
  }
  return rows;
}

fs::path DeckFile(const std::string& Name) {
  const fs::path fixture = ::tests::DataDir() / "office" / "pptx" / Name;
  return fs::exists(fixture) ? fixture : ::tests::CorpusDir() / "pptx" / Name;
}

// Decks whose text now takes the master's sizes and fonts and meets faults outside the
// reader: a space that starts a run set in a fallback font ("Calibri Light") is lost, so
// two words read as one. Each keeps the level it reaches, so that any further loss
// shows. (ecodesign's slide whose 32 pt body overflows its frame no longer gets a page
// of its own: slides are printed on pages of their size, clipped.)
struct TShortfall {
  int ExtraPages;
  int MinPercent;
};
const std::map<std::string, TShortfall> kShortfalls = {
    {"slideshow_at.ecodesign.www_downloads_Vertiefungsvortrag_elektronik.pptx", {0, 94}},
    {"slideshow_bug65673.pptx", {0, 50}},
};

void PrintTo(const TDeckRow& Row, std::ostream* Out) { *Out << Row.Name; }

fs::path SupportScript(const std::string& Name) { return ::tests::DataDir().parent_path() / "support" / Name; }

class PptxRoad : public ::testing::TestWithParam<TDeckRow> {};

TEST_P(PptxRoad, ConvertsToSoundPdfAndStrictHtml) {
  const TDeckRow& row = GetParam();
  const fs::path file = DeckFile(row.Name);
  if (!fs::exists(file)) GTEST_SKIP() << "no deck at " << file;
  const TempDir work;
  const fs::path pdf = work / "out.pdf", html = work / "out.html";
  const bool madePdf = conversion::HtmlToPdfProc(U16(file), U16(pdf));
  const bool madeHtml = ConvertDocumentToHTML(U16(file), U16(html));
  if (row.Refused) {
    EXPECT_FALSE(madePdf);
    EXPECT_FALSE(madeHtml);
    return;
  }
  ASSERT_TRUE(madeHtml);
  EXPECT_EQ(
      RunTool("/usr/bin/python3 '" + SupportScript("html5_strict_check.py").string() + "' '" + html.string() + "'"),
      "");
  ASSERT_TRUE(madePdf) << platform::StringToUtf8(HtmlToPdfFailure());
  EXPECT_EQ(QpdfProblems(pdf), "");
  const auto shortfall = kShortfalls.find(row.Name);
  const TShortfall allowed = shortfall == kShortfalls.end() ? TShortfall{0, 95} : shortfall->second;
  EXPECT_EQ(PdfInfoField(pdf, "Pages"), std::to_string(row.Slides + allowed.ExtraPages));
  if (!row.HasWords) return;
  // "found total", the words read as pptx_words_check.py says.
  std::istringstream counts(RunTool("/usr/bin/python3 '" + SupportScript("pptx_words_check.py").string() + "' '" +
                                    (::tests::DataDir() / "office" / "pptx" / "road-words.txt").string() + "' '" +
                                    row.Name + "' '" + pdf.string() + "'"));
  size_t found = 0, total = 0;
  ASSERT_TRUE(counts >> found >> total);
  EXPECT_GT(total, 0u);
  EXPECT_GE(found * 100, total * size_t(allowed.MinPercent)) << found << " of " << total << " words";
}

INSTANTIATE_TEST_SUITE_P(Decks, PptxRoad, ::testing::ValuesIn(Decks()), [](const auto& Info) {
  std::string name;
  for (const char c : Info.param.Name.substr(0, Info.param.Name.size() - 5))
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

}  // namespace
}  // namespace tarnel::tests
