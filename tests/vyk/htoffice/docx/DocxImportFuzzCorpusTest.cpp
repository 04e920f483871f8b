// Replays the DOCX HTML import's fuzz corpus (tests/data/fuzz/docx-import, seeded by
// scripts/generate/docx_import_fuzz_corpus.py) through the fuzz entry's invariants.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "fuzz/DocxImportFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::office {
namespace {

TEST(DocxImportFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "docx-import",
                             [](const uint8_t* D, size_t S) { return fuzz::DocxImportForFuzzing(D, S); }), 14);
}

TEST(DocxImportFuzzCorpus, TheBodyWritesBackItsContent) {
  const std::string html = "<html><body><p>one <b>two</b></p><table><tr><td>cell</td></tr></table></body></html>";
  std::string out;
  EXPECT_EQ(fuzz::DocxImportForFuzzing(reinterpret_cast<const uint8_t*>(html.data()), html.size(), &out), "");
  EXPECT_NE(out.find("one "), std::string::npos) << out;
  EXPECT_NE(out.find("two"), std::string::npos) << out;
  EXPECT_NE(out.find("<td"), std::string::npos) << out;
  EXPECT_NE(out.find("cell"), std::string::npos) << out;
}

TEST(DocxImportFuzzCorpus, ScriptAndDataLinksDoNotComeBack) {
  // Imported targets are kept as written in the relationships; what the body writes
  // back holds the link's text and none of these addresses.
  for (const std::string href : {"javascript:alert(1)", "JavaScript:alert(1)", "vbscript:x", "data:text/html,x"}) {
    const std::string html = "<html><body><p><a href=\"" + href + "\">go</a></p><a href=\"" + href +
                             "\"><div>block</div></a></body></html>";
    std::string out;
    EXPECT_EQ(fuzz::DocxImportForFuzzing(reinterpret_cast<const uint8_t*>(html.data()), html.size(), &out), "");
    std::string lower = out;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* scheme : {"javascript:", "vbscript:", "data:text"})
      EXPECT_EQ(lower.find(scheme), std::string::npos) << out;
    EXPECT_NE(out.find("go"), std::string::npos) << out;
    EXPECT_NE(out.find("block"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace tests::office
