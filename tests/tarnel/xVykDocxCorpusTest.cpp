// Real .docx documents end to end: every package of the corpus's docx folder goes
// through the conversion program to HTML and to PDF within a per-file budget, or is
// refused with the reader's error naming its cause (never an assertion); kRefused says
// which and why, so that a change shows. Each PDF is sound to qpdf and embeds every
// font it uses; the HTML loads and its words come back from the PDF in order. Every
// conversion runs under strace: a document opens no file outside the source, the
// destination, the fonts and the program's own resources, and no connection. The
// password-protected package converts once its password is given through the reader's
// password callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/ConversionProgram.h"
#include "tests/tarnel/CorpusRoad.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/OfficeErrors.h"

#ifdef HTML_TO_PDF_PROGRAM
namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

// The corpus runs in this many parts, side by side under ctest.
constexpr int32_t kShards = 4;
// Seconds a package may take to one destination.
constexpr int kBudgetSeconds = 90;

constexpr const char* kProtected = "document_bug53475-password-is-solrcell.docx";

constexpr const char* kNotZip = "The document is damaged: Not a readable zip archive: Not a zip archive";
constexpr const char* kInconsistentZip = "The document is damaged: Not a readable zip archive: Zip archive inconsistent";
// An empty body (docx_alternate_document_path.docx: its main part is not the one read).
constexpr const char* kNothing = "The PDF holds nothing to show";

// The packages not converted to both destinations, with the words their refusal gives:
// the fuzzers' packages are no zip archives.
constexpr TRefusal kRefused[] = {
    {kProtected, EOutcome::Encrypted, "File is encrypted"},
    {"document_clusterfuzz-testcase-minimized-POIXWPFFuzzer-4791943399604224.docx", EOutcome::Corrupted, kInconsistentZip},
    {"document_clusterfuzz-testcase-minimized-POIXWPFFuzzer-4959857092198400.docx", EOutcome::Corrupted, kInconsistentZip},
    {"document_clusterfuzz-testcase-minimized-POIXWPFFuzzer-6120975439364096.docx", EOutcome::Corrupted, kInconsistentZip},
    {"document_clusterfuzz-testcase-minimized-POIXWPFFuzzer-5313273089884160.docx", EOutcome::Corrupted, kNotZip},
    {"document_clusterfuzz-testcase-minimized-POIXWPFFuzzer-5564805011079168.docx", EOutcome::Corrupted, kNotZip},
    {"document_clusterfuzz-testcase-minimized-POIXWPFFuzzer-6061520554164224.docx", EOutcome::Corrupted, kNotZip},
    {"document_clusterfuzz-testcase-minimized-POIXWPFFuzzer-6442791109263360.docx", EOutcome::Corrupted, kNotZip},
    {"document_crash-517626e815e0afa9decd0ebb6d1dee63fb9907dd.docx", EOutcome::Corrupted, kNotZip},
    {"document_Bug62859.docx", EOutcome::NothingToShow, kNothing},
    {"document_comment.docx", EOutcome::NothingToShow, kNothing},
    {"docx_alternate_document_path.docx", EOutcome::NothingToShow, kNothing},
    {"openxml4j_OPCCompliance_CoreProperties_DoNotUseCompatibilityMarkupFAIL.docx", EOutcome::NothingToShow, kNothing},
    {"openxml4j_OPCCompliance_CoreProperties_SUCCESS.docx", EOutcome::NothingToShow, kNothing},
    {"openxml4j_TestPackageCoreProperiesGetters.docx", EOutcome::NothingToShow, kNothing},
    {"openxml4j_TestPackageCoreProperiesSetters.docx", EOutcome::NothingToShow, kNothing},
};

// The share of the HTML's words the PDF's text holds in order; below it where the page
// draws what the markup does not or the other way round (running headers and footers
// once a page, page fields, list and footnote numbers).
constexpr double kMinWordsInOrder = 0.9;

constexpr const char* kBands =
    "the header and footer bands are drawn on every page (first, odd and even ones apart), the markup holds each once";
constexpr const char* kTables =
    "the cells are painted after the paragraphs around their table (relatively positioned), so the page's order is "
    "not the reading order";
constexpr const char* kRightToLeft =
    "right-to-left Arabic runs: pdftotext -raw gives their glyphs in drawing order, not the markup's logical order";
constexpr const char* kNotes =
    "its footnotes are drawn at the foot of their pages, among the endnotes and the text after them; the markup holds "
    "every note after the text";
// Files below kMinWordsInOrder, each with the share it reaches meanwhile.
constexpr TTextShortfall kTextShortfalls[] = {
    {"command_11113.docx", 0.33,
     "its emoji are parted by zero-width spaces and variation selectors, which the markup's words keep and the "
     "PDF's text leaves out"},
    {"command_9002.docx", 0.86, kTables},
    {"command_9358.docx", 0.76, kTables},
    {"document_60293.docx", 0.62, kBands},
    {"document_60316.docx", 0.82,
     "its text boxes and shapes are drawn at their anchors, apart from the markup's order"},
    {"document_Bug60341.docx", 0.25, "the footer's PAGE and NUMPAGES fields are drawn with their values"},
    {"document_DiffFirstPageHeadFoot.docx", 0.58, kBands},
    {"document_EmptyDocumentWithHeaderFooter.docx", 0.5, kBands},
    {"document_FancyFoot.docx", 0.8, kBands},
    {"document_Headers.docx", 0.75, kBands},
    {"document_IllustrativeCases.docx", 0.83, kTables},
    {"document_SimpleHeadThreeColFoot.docx", 0.8, kBands},
    {"document_ThreeColHeadFoot.docx", 0.8, kBands},
    // Its table's cells keep their paragraphs' spacing: the last paragraphs go to a
    // second page, as LibreOffice's do, read after the first page's table.
    {"document_bug65738.docx", 0.74, kBands},
    {"document_headerFooter.docx", 0.5, kBands},
    {"docx_0_level_headers.docx", 0.76,
     "the markup holds every section's bands, the pages show them only past the sections' title pages, as LibreOffice's "
     "do"},
    {"docx_german_styled_lists.docx", 0.14,
     "its one page is a title page without bands of its own, so the markup's header and footer text is not drawn (as "
     "in LibreOffice's), and the dash labels of its list: each tabs to its item's 7.1 pt hanging indent, as in "
     "LibreOffice's, but the stop falls on a whole pixel, 1.2 pt after the dash, and pdftotext joins the two"},
    {"docx_image_vml_as_object.docx", 0.6,
     "the object's picture is a metafile that draws its labels as text; the markup holds a picture"},
    {"docx_instrText_hyperlink.docx", 0.76,
     "Chinese text: pdftotext parts its lines into words where the page breaks them, the markup holds whole runs"},
    {"docx_notes.docx", 0.8, kNotes},
    {"docx_unicode.docx", 0.8,
     "the math symbols are drawn as glyph runs of their own, which pdftotext parts into words"},
    {"integration_stress001.docx", 0.85, kTables},
    {"integration_stress004.docx", 0.0, kRightToLeft},
    {"integration_stress010.docx", 0.05, kRightToLeft},
    {"integration_stress011.docx", 0.0, kRightToLeft},
};

constexpr TCorpusRules kRules{kRefused, kTextShortfalls, kMinWordsInOrder, kBudgetSeconds, true};

std::vector<fs::path> CorpusFiles() { return CorpusFilesIn({"docx"}); }

class DocxCorpus : public ::testing::TestWithParam<int32_t> {};

TEST_P(DocxCorpus, EveryPackageConvertsOrIsRefusedClearly) {
  const std::vector<fs::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const TempDir dir;
  for (size_t i = size_t(GetParam()); i < files.size(); i += kShards) CheckCorpusFile(files[i], dir, kRules);
}

INSTANTIATE_TEST_SUITE_P(Shards, DocxCorpus, ::testing::Range(0, kShards));

// Every row of the tables names a package of the corpus: a renamed or removed file shows.
TEST(DocxCorpusTables, NameCorpusFiles) {
  const std::vector<fs::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  CheckRulesNameFiles(files, kRules);
  EXPECT_GE(files.size(), 150u);
}

// The reader's HTML of the protected package with Password offered by the callback.
platform::String ProtectedHtml(const fs::path& File, const char16_t* Password, int* Asked) {
  const auto converter = vyk::THtDocumentConverter::GetConverter(u"docx");
  if (!converter) throw std::runtime_error("no DOCX converter");
  return converter->FiletoHTML(platform::Utf8ToString(File.string()), [&](auto*, platform::String& Answer) {
    ++*Asked;
    Answer = Password;
    return true;
  });
}

// The protected package opens with its password ("solrcell", in its name) handed to the
// reader's callback; its HTML then goes through the conversion program to a PDF that
// shows its text. A wrong password is refused with the reader's error.
TEST(DocxCorpusProtected, ConvertsWithItsPassword) {
  const fs::path file = ::tests::CorpusDir() / "docx" / kProtected;
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus";
  const TempDir dir;
  int asked = 0;
  const platform::String html = ProtectedHtml(file, u"solrcell", &asked);
  EXPECT_EQ(asked, 1);
  const fs::path page = dir / "protected.html", pdf = dir / "protected.pdf";
  {
    std::ofstream out(page, std::ios::binary);
    out << "\xEF\xBB\xBF" << platform::StringToUtf8(html);
  }
  const TRun run = Convert(page, pdf, dir, kBudgetSeconds);
  ASSERT_EQ(run.Exit, 0) << run.Error;
  EXPECT_EQ(QpdfProblems(pdf), "");
  for (const TPdfFontRow& font : PdfFontRows(pdf)) EXPECT_TRUE(font.Embedded) << font.Name << " not embedded";
  const std::vector<std::string> markup = HtmlWords(page);
  EXPECT_GE(markup.size(), 2u);
  EXPECT_GE(InOrder(markup, PdfWords(pdf)), kMinWordsInOrder);
  asked = 0;
  try {
    ProtectedHtml(file, u"wrong", &asked);
    ADD_FAILURE() << "a wrong password opened it";
  } catch (const vyk::EHtOfficeFileEncrypted& e) {
    EXPECT_STREQ(e.what(), "Incorrect password");
  }
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace tarnel::tests
#endif
