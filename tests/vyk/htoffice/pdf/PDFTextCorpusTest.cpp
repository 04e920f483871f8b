// The text of the real files: every corpus PDF and installed manual that the reader
// opens writes one "part pdfpage" container per page of pdfinfo's count in HTML mode,
// and gives its text in text mode; the manuals' text holds at least 97 in 100 of
// pdftotext's words with a letter or a digit in their order, unless the table below
// says why not, and the script and symbol samples give pdftotext's text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/WordOrder.h"
#include "tests/vyk/htoffice/pdf/PDFCorpusFiles.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace tests::pdf {
namespace {

using namespace vyk;
namespace fs = std::filesystem;

void IgnoreWarning(const String&) {}

// The words of a text, folded as the viewer text checks fold them (pdftotext writes
// ligatures as their letters). Only words with a letter or a digit count: a row of
// leader dots is as many words as each reader's gap rule makes of it, and the text
// the comparison measures is the same either way.
std::vector<std::string> FoldedWords(const std::string& Text) { return FoldedLetterWords(Text); }

TEST(PDFTextCorpus, OnlyWordsWithALetterOrADigitAreCompared) {
  const struct {
    const char* Text;
    std::vector<std::string> Words;
  } cases[] = {
      {"Contents . . .. ... 7", {"Contents", "7"}},
      {"1.2 Intro\xE2\x80\xA6 -- | \xEF\xAC\x81nd", {"1.2", "Intro...", "find"}},
      {"[Function] f(x) \xE2\x80\x94", {"[Function]", "f(x)"}},
      {"\xD9\xA3 \xCE\xB1 \xC2\xB7\xC2\xB7", {"\xD9\xA3", "\xCE\xB1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldedWords(c.Text), c.Words) << c.Text;
}

std::string Quoted(const fs::path& File) { return "'" + File.string() + "'"; }

int PdfinfoPages(const fs::path& File) {
  const std::string out = CommandOutput("pdfinfo " + Quoted(File) + " 2>/dev/null");
  const size_t at = out.find("\nPages:");
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 7);
}

// Files whose pages pdfinfo finds and the reader does not, and why.
struct TPageDifference {
  const char* File;
  const char* Reason;
};
constexpr TPageDifference kPageDifferences[] = {
    {"PDFBOX-3148-2-fuzzed.pdf", "its cross-reference data are damaged: the reader reads no pages, poppler rebuilds them"},
    {"bug1250079.pdf", "its cross-reference data are damaged: the reader reads no pages, poppler rebuilds them"},
    {"bug1606566.pdf", "its cross-reference data are damaged: the reader reads no pages, poppler rebuilds them"},
    {"close-path-bug.pdf", "its cross-reference table is missing: the reader reads no pages, poppler rebuilds it"},
    {"helloworld-bad.pdf", "its cross-reference data are damaged: the reader reads no pages, poppler rebuilds them"},
    {"bug1978317.pdf", "pdfinfo finds no catalog in it, the reader reads its one page"},
};

const char* PageDifference(const fs::path& File) {
  for (const TPageDifference& d : kPageDifferences)
    if (File.filename() == d.File) return d.Reason;
  return nullptr;
}

int Count(const std::string& Text, std::string_view Part) {
  int n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

TEST(PDFTextCorpus, EveryFileWritesAContainerPerPageAndGivesItsText) {
  const std::vector<fs::path> files = RealPdfFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << PdfCorpusDir();
  const TPdfWarningProc saved = PdfPageWarningSink, savedDocument = PdfWarningSink;
  PdfPageWarningSink = IgnoreWarning;
  PdfWarningSink = IgnoreWarning;
  const TempDir work;
  size_t opened = 0, pages = 0, withText = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const auto data = ReadPdfFile(file);
    ASSERT_TRUE(data);
    TPDFDocument html;
    try {
      html.LoadFromBytes(*data);
    } catch (const EHtOfficeFileCorrupted&) {
      continue;
    } catch (const EHtOfficeFileEncrypted&) {
      continue;
    }
    ++opened;
    const std::string markup = platform::StringToUtf8(html.GetStyledHTML());
    const int containers = Count(markup, "<div class=\"part pdfpage\"");
    EXPECT_EQ(containers, html.PageCount());
    // pdfinfo refuses some files the reader opens: nothing to compare there.
    const int theirs = PdfinfoPages(PopplerReadable(file, work.Path()));
    if (!PageDifference(file) && theirs >= 0) {
      EXPECT_EQ(containers, theirs);
    }
    pages += static_cast<size_t>(containers);

    TPDFDocument text;
    text.SetTextMode(true);
    text.LoadFromBytes(*data);
    if (!FoldedWords(platform::StringToUtf8(text.AsText(nullptr))).empty()) ++withText;
  }
  PdfPageWarningSink = saved;
  PdfWarningSink = savedDocument;
  std::printf("%zu files opened, %zu pages, %zu with text\n", opened, pages, withText);
  EXPECT_GT(withText, 80u);
}

// Manuals whose words do not compare with pdftotext's, and why: their text is
// measured by its characters in order (blanks left out), with the floor given.
struct TKnownDifference {
  const char* File;
  double Share;
  const char* Reason;
};
constexpr TKnownDifference kKnownDifferences[] = {
    {"crc-doc.1.0.pdf.gz", 0.965,
     "pdftotext spaces the letters of its monospaced code listings apart (m u l t i p l y) and puts the listings' "
     "line numbers in a column of their own, and its formulas are set in many small pieces that the two readers "
     "break into words differently; by characters it falls short of the goal by the line numbers of the listings, "
     "which ours keeps in the order the content draws them"},
};

TEST(PDFTextCorpus, TheManualsKeepPdftotextsWordsInOrder) {
  const TPdfWarningProc saved = PdfPageWarningSink;
  PdfPageWarningSink = IgnoreWarning;
  const TempDir work;
  for (const char* manual : kPdfManuals) {
    const fs::path file(manual);
    if (!fs::exists(file)) continue;
    SCOPED_TRACE(manual);
    const auto data = ReadPdfFile(file);
    ASSERT_TRUE(data);
    TPDFDocument doc;
    doc.SetTextMode(true);
    doc.LoadFromBytes(*data);
    const std::string ourText = platform::StringToUtf8(doc.AsText(nullptr));
    const std::string theirText =
        CommandOutput("pdftotext -enc UTF-8 " + Quoted(PopplerReadable(file, work.Path())) + " - 2>/dev/null");
    const std::vector<std::string> ours = FoldedWords(ourText);
    const std::vector<std::string> theirs = FoldedWords(theirText);
    ASSERT_GT(theirs.size(), 1000u);
    const TKnownDifference* known = nullptr;
    for (const TKnownDifference& row : kKnownDifferences)
      if (file.filename() == row.File) known = &row;
    double share = 0;
    double least = 0.97;
    if (known) {
      least = known->Share;
      share = FoldedCharactersInOrder(theirText, ourText);
      std::printf("%-28s %6zu pdftotext characters, %.1f%% of them in order\n  by characters: %s\n",
                  file.filename().c_str(), FoldedCharacters(theirText).size(), 100 * share, known->Reason);
    } else {
      share = double(CommonWordCount(theirs, ours)) / double(theirs.size());
      std::printf("%-28s %6zu pdftotext words, %.1f%% of them in order, ours %zu\n", file.filename().c_str(),
                  theirs.size(), 100 * share, ours.size());
    }
    EXPECT_GE(share, least);
  }
  PdfPageWarningSink = saved;
}

// The script and symbol samples: the text mode's text beside pdftotext's, with the
// share of its characters (blanks left out, compatibility forms folded) that ours
// keeps in order, and why it keeps less.
struct TSample {
  const char* File;
  double Share;
  const char* Reason;
};
constexpr TSample kSamples[] = {
    {"TrueType_without_cmap.pdf", 1, ""},
    {"SimFang-variant.pdf", 0.95,
     "both give the GBK bytes of its font as Latin-1 characters (it has no ToUnicode map); its letter A is drawn "
     "by a Type 3 font, which adds nothing to the text mode's text"},
    {"XiaoBiaoSong.pdf", 0.95,
     "both give the GBK bytes of its font as Latin-1 characters (it has no ToUnicode map); ours keeps the order of "
     "the content, where pdftotext puts the page numbers of its contents before their leaders"},
    {"ZapfDingbats.pdf", 0.75,
     "its table sets each dingbat beside its name: pdftotext reads the column of dingbats before the column of "
     "names, ours row by row as the content draws them; the text of its FreeText annotation is not in the text "
     "mode's text"},
    {"90ms_rksj_h_sample.pdf", 1, ""},
    {"ArabicCIDTrueType.pdf", 1, ""},
};

TEST(PDFTextCorpus, TheScriptAndSymbolSamplesAgreeWithPdftotext) {
  if (!fs::is_directory(PdfCorpusDir())) GTEST_SKIP() << "no corpus at " << PdfCorpusDir();
  for (const TSample& sample : kSamples) {
    SCOPED_TRACE(sample.File);
    const fs::path file = PdfCorpusDir() / sample.File;
    const auto data = ReadPdfFile(file);
    ASSERT_TRUE(data);
    TPDFDocument doc;
    doc.SetTextMode(true);
    doc.LoadFromBytes(*data);
    const std::string theirs = CommandOutput("pdftotext -enc UTF-8 " + Quoted(file) + " - 2>/dev/null");
    ASSERT_FALSE(FoldedCharacters(theirs).empty());
    const double share = FoldedCharactersInOrder(theirs, platform::StringToUtf8(doc.AsText(nullptr)));
    std::printf("%-28s %5zu characters of pdftotext, %.1f%% in order%s%s\n", sample.File, FoldedCharacters(theirs).size(), 100 * share,
                *sample.Reason ? ": " : "", sample.Reason);
    EXPECT_GE(share, sample.Share);
  }
}

// ThuluthFeatures.pdf labels its samples in Times New Roman, a CID font of the Identity
// ordering without ToUnicode whose program has a Unicode cmap: the labels read as words
// (they were private values; pdftotext gives the glyph ids as characters, "RWOHVV)RUPV").
// Its Arabic fonts have only a symbol and a Mac cmap and keep their private values.
TEST(PDFTextCorpus, IdentityFontsWithoutToUnicodeReadThroughTheirProgramsCmap) {
  const fs::path file = PdfCorpusDir() / "ThuluthFeatures.pdf";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus at " << PdfCorpusDir();
  const auto data = ReadPdfFile(file);
  ASSERT_TRUE(data);
  TPDFDocument doc;
  doc.SetTextMode(true);
  doc.LoadFromBytes(*data);
  const std::string text = platform::StringToUtf8(doc.AsText(nullptr));
  for (const char* label : {"Dotless Forms", "Contextual Forms", "Islamic Ligature", "Ctrl + Alt + v", "Wide Forms",
                            "Farther Diacritics", "Chrct Alt 2"})
    EXPECT_NE(text.find(label), std::string::npos) << label << " in:\n" << text;
}

}  // namespace
}  // namespace tests::pdf
