// Every EPUB and FictionBook book of the corpus beside pandoc's HTML of it (Debian
// pandoc): the words of our HTML's text come in pandoc's order, at least 95 in 100 but
// for the few books listed with their reasons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tests/support/TestSupport.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/ebook/EPUBDocument.h"
#include "vyk/htoffice/ebook/FB2Document.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;
using platform::String;

std::vector<std::string> Words(const String& Html) {
  std::istringstream in(platform::StringToUtf8(vyk::THtmlNode::HTMLtoText(Html)));
  std::vector<std::string> words;
  // Letters and digits only: pandoc writes note marks as "[1]" and quotes as it likes,
  // and puts a back-link arrow behind each note.
  for (std::string w; in >> w;) {
    for (const std::string_view mark : {"\xE2\x86\xA9", "\xEF\xB8\x8E"})
      for (size_t at; (at = w.find(mark)) != std::string::npos;) w.erase(at, mark.size());
    std::string kept;
    for (const char c : w)
      if (static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c))) kept += c;
    if (!kept.empty()) words.push_back(kept);
  }
  return words;
}

// The length of the longest common subsequence of the two word lists.
size_t CommonWords(const std::vector<std::string>& A, const std::vector<std::string>& B) {
  std::vector<size_t> row(B.size() + 1, 0), next(B.size() + 1, 0);
  for (size_t i = 0; i < A.size(); ++i) {
    for (size_t j = 0; j < B.size(); ++j)
      next[j + 1] = A[i] == B[j] ? row[j] + 1 : std::max(row[j + 1], next[j]);
    std::swap(row, next);
  }
  return row[B.size()];
}

// Books where fewer than 95 words in 100 of pandoc's come in its order, with the share
// they keep and why. Neither loses text of the book.
struct TKnownDifference {
  const char* File;
  double Share;
  const char* Reason;
};
constexpr TKnownDifference kKnownDifferences[] = {
    {"epub_features.epub", 0.9,
     "its MathML formulas: pandoc writes them as TeX source, the book's MathML keeps its own token text"},
    {"fb2_math.fb2", 0.93,
     "a formula is a code element straight after a paragraph, and the words of the HTML's text join its first "
     "word to the paragraph's last; pandoc drops that formula"},
};

template <class TDocument>
void ComparesWithPandoc(const char* Folder, const char* Format, size_t Books) {
  std::vector<fs::path> files;
  if (fs::is_directory(CorpusDir() / Folder))
    for (const auto& e : fs::directory_iterator(CorpusDir() / Folder))
      if (e.is_regular_file()) files.push_back(e.path());
  if (files.empty()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  if (CommandOutput("command -v pandoc").empty()) GTEST_SKIP() << "pandoc is not installed (scripts/setup.sh)";
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files.size(), Books);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    TDocument doc;
    doc.LoadFromFile(platform::Utf8ToString(file.string()));
    const String theirs = platform::Utf8ToString(
        CommandOutput("pandoc -f " + std::string(Format) + " -t html '" + file.string() + "' 2>/dev/null"));
    const std::vector<std::string> a = Words(doc.GetHTML()), b = Words(theirs);
    const size_t same = CommonWords(a, b);
    const double share = b.empty() ? 1 : double(same) / double(b.size());
    std::printf("%-40s %6zu of %6zu pandoc words (%.1f%%), ours %zu\n", file.filename().string().c_str(), same,
                b.size(), 100 * share, a.size());
    double least = 0.95;
    for (const TKnownDifference& known : kKnownDifferences)
      if (file.filename() == known.File) {
        least = known.Share;
        std::printf("  known: %s\n", known.Reason);
      }
    EXPECT_GE(share, least);
  }
}

TEST(EbookCorpus, EpubWordsComeInPandocsOrder) { ComparesWithPandoc<vyk::TEPUBDocument>("epub", "epub", 4); }

TEST(EbookCorpus, FictionBookWordsComeInPandocsOrder) { ComparesWithPandoc<vyk::TFB2Document>("fb2", "fb2", 4); }

}  // namespace
}  // namespace tests::office
