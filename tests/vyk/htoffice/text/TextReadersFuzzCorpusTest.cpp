// Replays the fuzz corpora of the Markdown parser and of the text and CSV readers (the
// dialect's edge cases, small files in every encoding with their piece sizes, and inputs
// the fuzzers grew) through the fuzz targets' own entries.
#include <gtest/gtest.h>

#include "fuzz/MarkdownFuzzEntry.h"
#include "fuzz/TextReadersFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::office {
namespace {

TEST(MarkdownFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "markdown", fuzz::MarkdownForFuzzing), 20);
}

TEST(TextReadersFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "text-readers", fuzz::TextReadersForFuzzing), 20);
}

// The entries do report a broken invariant, and only that.
TEST(TextReadersFuzzCorpus, TheEntriesSeeWhatTheyCheck) {
  const std::string quoted = std::string(1, '\x01') + "\"a,b\nc\",d\n" + std::string(40, 'x') + ",\"" +
                             std::string(30, 'y') + "\"\"z\"";
  EXPECT_EQ(fuzz::TextReadersForFuzzing(reinterpret_cast<const uint8_t*>(quoted.data()), quoted.size()), "");
  const fuzz::TTextReaderRun run = fuzz::RunTextReader(std::vector<uint8_t>(quoted.begin() + 1, quoted.end()), true,
                                                       false, 8);
  EXPECT_LE(run.LargestWindow, 8u);
  EXPECT_NE(run.Html.find(u"<td>" + std::u16string(30, u'y') + u"\"z</td>"), std::u16string::npos);
  const std::string md = "> | a |\n- [x] *b* `c`";
  EXPECT_EQ(fuzz::MarkdownForFuzzing(reinterpret_cast<const uint8_t*>(md.data()), md.size()), "");
  EXPECT_EQ(fuzz::CountOf(u"<p>a</p><p>", u"<p>"), 2u);
}

}  // namespace
}  // namespace tests::office
