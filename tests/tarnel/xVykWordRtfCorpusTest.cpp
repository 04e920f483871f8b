// Real .doc and .rtf documents end to end: every file of the corpus's doc and rtf
// folders goes through the conversion program to HTML and to PDF within a per-file
// budget, or is refused with the office reader's error naming its cause (never an
// assertion). kRefused says which files are not converted and why, so that a change
// shows. Each PDF is sound to qpdf and embeds every font it uses; the HTML loads in
// the HTML document and its words are the PDF's words, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tarnel/CorpusRoad.h"

#ifdef HTML_TO_PDF_PROGRAM
namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

// The corpus runs in this many parts, side by side under ctest.
constexpr int32_t kShards = 4;
// Seconds a file may take to one destination; the longest (a 92-page Word 95 file)
// takes about 3 s on an idle machine.
constexpr int kBudgetSeconds = 90;

// The files not converted to both destinations, with the words their refusal gives.
constexpr TRefusal kRefused[] = {
    {"document_Bug51944.doc", EOutcome::Corrupted, "DirEntry 1Table not found"},
    {"hpsf_TestRobert_Flaherty.doc", EOutcome::Corrupted, "DirEntry WordDocument not found"},
    {"document_PasswordProtected.doc", EOutcome::Encrypted, "File is encrypted"},
    {"document_password_password_cryptoapi.doc", EOutcome::Encrypted, "File is encrypted"},
    {"document_Bug53380_2.doc", EOutcome::NothingToShow, "The PDF holds nothing to show"},
    {"document_Bug53380_4.doc", EOutcome::NothingToShow, "The PDF holds nothing to show"},
    {"document_empty.doc", EOutcome::NothingToShow, "The PDF holds nothing to show"},
    {"document_clusterfuzz-testcase-minimized-POIHWPFFuzzer-4947285593948160.doc", EOutcome::NothingToShow,
     "The PDF holds nothing to show"},
    {"document_clusterfuzz-testcase-minimized-POIHWPFFuzzer-5050208641482752.doc", EOutcome::NothingToShow,
     "The PDF holds nothing to show"},
    {"document_clusterfuzz-testcase-minimized-POIHWPFFuzzer-5074346559012864.doc", EOutcome::NothingToShow,
     "The PDF holds nothing to show"},
    {"document_clusterfuzz-testcase-minimized-POIHWPFFuzzer-5418937293340672.doc", EOutcome::NothingToShow,
     "The PDF holds nothing to show"},
};

// The share of the HTML's words the PDF's text (pdftotext -raw, the order of drawing)
// holds in order. It falls short of all of them where the page draws what the markup
// tree's text does not or the other way round: running headers and footers once a page,
// page and date fields, footnote and list numbers, and a word the page breaks across
// lines.
constexpr double kMinWordsInOrder = 0.9;

// Files below kMinWordsInOrder, each with the share it reaches meanwhile.
constexpr TTextShortfall kTextShortfalls[] = {
    {"document_Bug46610_2.doc", 0.05,
     "lines of one 95-digit word: the page breaks none of them, pdftotext parts them where glyph runs meet"},
    {"document_PageSpecificHeadFoot.doc", 0.7,
     "the odd, even and first-page headers and footers are drawn on their pages, the markup holds each once"},
    {"document_test-fields.doc", 0.75,
     "the page number, file name and date fields are drawn with their values, and its text boxes stand at their "
     "anchors, apart from the markup's order"},
    {"document_Bug46817.doc", 0.6,
     "its form's text boxes are placed absolutely over the anchor paragraph, so the page's reading order is not the "
     "markup's"},
    {"document_equation.doc", 0.0, "the equation is an inline SVG picture whose letters the page draws as text; the markup's text holds none"},
    {"document_footnote.doc", 0.6, "the footnote's number is drawn where the markup holds a placeholder character"},
};

constexpr TCorpusRules kRules{kRefused, kTextShortfalls, kMinWordsInOrder, kBudgetSeconds};

std::vector<fs::path> CorpusFiles() { return CorpusFilesIn({"doc", "rtf"}); }

class WordRtfCorpus : public ::testing::TestWithParam<int32_t> {};

TEST_P(WordRtfCorpus, EveryFileConvertsOrIsRefusedClearly) {
  const std::vector<fs::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const TempDir dir;
  for (size_t i = size_t(GetParam()); i < files.size(); i += kShards) CheckCorpusFile(files[i], dir, kRules);
}

INSTANTIATE_TEST_SUITE_P(Shards, WordRtfCorpus, ::testing::Range(0, kShards));

// Every row of the tables names a file of the corpus: a renamed or removed file shows.
TEST(WordRtfCorpusTables, NameCorpusFiles) {
  const std::vector<fs::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  CheckRulesNameFiles(files, kRules);
  EXPECT_GE(files.size(), 80u);
}

}  // namespace
}  // namespace tarnel::tests
#endif
