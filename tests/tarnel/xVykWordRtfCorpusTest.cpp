// Real .doc and .rtf documents end to end: every file of the corpus's doc and rtf
// folders goes through the conversion program to HTML and to PDF within a per-file
// budget, or is refused with the office reader's error naming its cause (never an
// assertion). kRefused says which files are not converted and why, so that a change
// shows. Each PDF is sound to qpdf and embeds every font it uses; the HTML loads in
// the HTML document and its words are the PDF's words, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WordOrder.h"
#include "tests/tarnel/ConversionProgram.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/vyk/htmldraw/document/ManualText.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htmldraw/document/HtDocument.h"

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

enum class EOutcome { Encrypted, Corrupted, NothingToShow };

// The files not converted to both destinations, with the words their refusal gives.
// NothingToShow: the HTML is written, the PDF is not (a body without text or picture).
struct TRefusal {
  const char* File;
  EOutcome Outcome;
  const char* Cause;
};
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
    {"document_clusterfuzz-testcase-minimized-POIHWPFFuzzer-5440721166139392.doc", EOutcome::NothingToShow,
     "The PDF holds nothing to show"},
};

// The share of the HTML's words the PDF's text (pdftotext -raw, the order of drawing)
// holds in order. It falls short of all of them where the page draws what the markup
// tree's text does not or the other way round: running headers and footers once a page,
// page and date fields, footnote and list numbers, and a word the page breaks across
// lines.
constexpr double kMinWordsInOrder = 0.9;

// Files below kMinWordsInOrder, each with the share it reaches meanwhile.
struct TTextShortfall {
  const char* File;
  double Min;
  const char* Reason;
};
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
    {"rtf_unicode.rtf", 0.0,
     "U+F0B7, a private-use character no installed face holds, is drawn as a blank inside the word, where "
     "pdftotext parts it"},
};

double MinWordsInOrder(const std::string& File) {
  for (const TTextShortfall& s : kTextShortfalls)
    if (File == s.File) return s.Min;
  return kMinWordsInOrder;
}

const TRefusal* Refusal(const std::string& File) {
  for (const TRefusal& r : kRefused)
    if (File == r.File) return &r;
  return nullptr;
}

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  for (const char* folder : {"doc", "rtf"}) {
    const fs::path dir = ::tests::CorpusDir() / folder;
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

// Words of Text, letter case folded; blanks of every kind end a word.
std::vector<std::string> Words(const String& Text) {
  std::vector<std::string> out;
  String word;
  const auto flush = [&] {
    if (!word.empty()) out.push_back(platform::StringToUtf8(word));
    word.clear();
  };
  for (char16_t c : vyk::AnsiLowerCase(Text))
    if (c <= u' ' || c == 0xA0 || c == 0x200B || c == 0xFEFF || (c >= 0x2000 && c <= 0x200A))
      flush();
    else
      word += c;
  flush();
  return out;
}

// The HTML's words as the document loaded for print gives them.
std::vector<std::string> HtmlWords(const fs::path& Html) {
  vyk::THtDocument doc(RecordingCanvasFor(U16(Html)), false);
  doc.LoadfromFile(U16(Html));
  doc.CalcSize(794, 0);
  doc.GeneratePagesForPrint(0, 0, false, 0);
  if (!doc.Body()) return {};
  return Words(vyk::tests::MarkupText(doc));
}

std::vector<std::string> PdfWords(const fs::path& Pdf) {
  return Words(platform::Utf8ToString(RunTool("pdftotext -raw -enc UTF-8 '" + Pdf.string() + "' - 2>/dev/null")));
}

// The share of A's words that B holds in the same order, to two decimals.
double InOrder(const std::vector<std::string>& A, const std::vector<std::string>& B) {
  if (A.empty()) return 1.0;
  double share = 0;
  for (int k = 100; k >= 0; --k)
    if (::tests::Agrees(A, B, k / 100.0)) {
      share = k / 100.0;
      break;
    }
  return share;
}

void CheckFile(const fs::path& File, const TempDir& Dir) {
  const std::string name = File.filename().string();
  SCOPED_TRACE(name);
  const fs::path pdf = Dir / "out.pdf", html = Dir / "out.html";
  fs::remove(pdf);
  fs::remove(html);
  const TRun toHtml = Convert(File, html, Dir, kBudgetSeconds);
  const TRun toPdf = Convert(File, pdf, Dir, kBudgetSeconds);
  ASSERT_NE(toHtml.Exit, 124) << "over the budget to HTML";
  ASSERT_NE(toPdf.Exit, 124) << "over the budget to PDF";
  for (const TRun* run : {&toHtml, &toPdf}) {
    EXPECT_EQ(run->Error.find("ssert"), std::string::npos) << run->Error;
    EXPECT_EQ(run->Error.find("ANITIZER"), std::string::npos) << run->Error;
  }
  const TRefusal* refusal = Refusal(name);
  if (refusal) {
    EXPECT_NE(toPdf.Exit, 0);
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_NE(toPdf.Error.find(name + " was not converted: " + refusal->Cause), std::string::npos) << toPdf.Error;
    if (refusal->Outcome != EOutcome::NothingToShow) {
      // The HTML road refuses it with the same reader's error.
      EXPECT_NE(toHtml.Exit, 0);
      EXPECT_FALSE(fs::exists(html));
      EXPECT_NE(toHtml.Error.find(name + " was not converted: " + refusal->Cause), std::string::npos) << toHtml.Error;
      return;
    }
    EXPECT_EQ(toHtml.Exit, 0) << toHtml.Error;
    EXPECT_NO_THROW(HtmlWords(html));
    return;
  }
  ASSERT_EQ(toHtml.Exit, 0) << toHtml.Error;
  ASSERT_EQ(toPdf.Exit, 0) << toPdf.Error;
  EXPECT_EQ(QpdfProblems(pdf), "");
  for (const TPdfFontRow& font : PdfFontRows(pdf)) EXPECT_TRUE(font.Embedded) << font.Name << " not embedded";
  std::vector<std::string> markup;
  ASSERT_NO_THROW(markup = HtmlWords(html));
  const std::vector<std::string> printed = PdfWords(pdf);
  const double share = InOrder(markup, printed);
  const double min = MinWordsInOrder(name);
  EXPECT_GE(share, min) << markup.size() << " words in the HTML, " << printed.size() << " in the PDF";
  if (min < kMinWordsInOrder) {
    std::printf("known shortfall: %s: %.2f of the HTML's words in order\n", name.c_str(), share);
    EXPECT_LT(share, kMinWordsInOrder) << "now agrees: its row of kTextShortfalls can go";
  }
}

class WordRtfCorpus : public ::testing::TestWithParam<int32_t> {};

TEST_P(WordRtfCorpus, EveryFileConvertsOrIsRefusedClearly) {
  const std::vector<fs::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const TempDir dir;
  for (size_t i = size_t(GetParam()); i < files.size(); i += kShards) CheckFile(files[i], dir);
}

INSTANTIATE_TEST_SUITE_P(Shards, WordRtfCorpus, ::testing::Range(0, kShards));

// Every row of the tables names a file of the corpus: a renamed or removed file shows.
TEST(WordRtfCorpusTables, NameCorpusFiles) {
  const std::vector<fs::path> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const auto has = [&](const std::string& Name) {
    return std::any_of(files.begin(), files.end(), [&](const fs::path& F) { return F.filename() == Name; });
  };
  for (const TRefusal& r : kRefused) EXPECT_TRUE(has(r.File)) << r.File;
  for (const TTextShortfall& s : kTextShortfalls) {
    EXPECT_TRUE(has(s.File)) << s.File;
    EXPECT_FALSE(Refusal(s.File)) << s.File;
  }
  EXPECT_GE(files.size(), 80u);
}

}  // namespace
}  // namespace tarnel::tests
#endif
