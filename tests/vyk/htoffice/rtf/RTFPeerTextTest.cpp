// The RTF reader's text beside LibreOffice's (scripts/generate/rtf_peer_texts.sh): the
// share of LibreOffice's words that the text mode gives in the same order, for every
// RTF file of the corpus and of the LibreOffice-made fixtures, and the page size of the
// style sheet beside that of LibreOffice's PDF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/MetafileFuzzEntry.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/rtf/RTFPeerWords.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/rtf/RTFDocument.h"

namespace tests::rtf {
namespace {

namespace fs = std::filesystem;

// Known differences, each with the share it reaches meanwhile.
const TKnownDifference kKnown[] = {
    {"document_Lists.rtf", 0.85,
     "LibreOffice's text gives the numbers of the ordered lists; ours are CSS list markers, not text"},
};

TEST(RTFPeerText, Words) {
  EXPECT_EQ(Words("The quick,\xC2\xA0"
                  "brown FOX\xE2\x80\x99s caf\xC3\xA9"),
            (std::vector<std::string>{"the", "quick", "brown", "fox", "s", "caf\xC3\xA9"}));
  // A symbol font's private-use bullet (U+F0B7) parts words as the bullet it shows
  // does; U+F900 (a CJK compatibility letter) is a letter.
  EXPECT_EQ(Words("hi\xEF\x82\xB7\xCE\xB1 a\xE2\x80\xA2" "b \xEE\x80\x80x \xEF\xA4\x80y"),
            (std::vector<std::string>{"hi", "\xCE\xB1", "a", "b", "x", "\xEF\xA4\x80y"}));
}

TEST(RTFPeerText, TheReadersWordsFollowLibreOfficesInOrder) {
  size_t compared = 0;
  for (const fs::path& peer : RtfPeerTexts()) {
    const fs::path source = RtfSourceOf(peer);
    if (!fs::exists(source)) continue;
    SCOPED_TRACE(source.filename().string());
    vyk::TRTFDocument doc;
    doc.SetTextMode(true);
    doc.LoadFromFile(platform::Utf8ToString(source.string()));
    const std::vector<std::string> ours = Words(platform::StringToUtf8(doc.AsText(nullptr)));
    const std::vector<std::string> theirs = Words(ReadFileText(peer));
    const size_t same = CommonWordCount(ours, theirs);
    const double share = theirs.empty() ? 1 : double(same) / double(theirs.size());
    std::printf("%-28s %5zu of %5zu LibreOffice words (%.1f%%), ours %zu\n", source.filename().string().c_str(), same,
                theirs.size(), 100 * share, ours.size());
    EXPECT_GE(share, MinPeerShare(kKnown, source.filename().string()));
    ++compared;
  }
  EXPECT_GE(compared, 12u);
}

TEST(RTFPeerText, PageSizeOfWriterIsLibreOfficesPdfPage) {
  const fs::path source = CorpusDir() / "rtf" / "writer.rtf";
  if (!fs::exists(source)) GTEST_SKIP() << "no corpus";
  std::istringstream rows(ReadFileText(DataDir() / "office" / "rtf" / "peers" / "page-sizes.txt"));
  double width = 0, height = 0;
  for (std::string row; std::getline(rows, row);)
    if (row.starts_with("writer.rtf\t")) std::sscanf(row.c_str() + 11, "%lf x %lf", &width, &height);
  ASSERT_GT(width, 0);
  const fuzz::TFuzzConverterScope scope(!vyk::THtDocumentConverter::ImageConverter());
  vyk::TRTFDocument doc;
  doc.LoadFromFile(platform::Utf8ToString(source.string()));
  const std::string size = platform::StringToUtf8(
      vyk::PageSizeCss(static_cast<float>(width * 96 / 72), static_cast<float>(height * 96 / 72)));
  EXPECT_TRUE(platform::StringToUtf8(doc.GetStyles()).starts_with("@page {size: " + size + ";"))
      << platform::StringToUtf8(doc.GetStyles());
}

}  // namespace
}  // namespace tests::rtf
