// The RTF reader over hand-written fixtures (tests/data/office/rtf/*.rtf), each pinned as
// its token stream and its paragraph lists in <name>.dump, and over real input: every
// .rtf of the corpus's rtf folder and the RTF files LibreOffice made from Word files
// (scripts/generate/rtf_libreoffice_fixtures.sh). rtf-corpus.dump holds one row per real
// file, so a change in what a file gives shows as a changed row. VYK_UPDATE_DUMPS=1
// writes the dumps afresh after a deliberate change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/rtf/RTFDumps.h"

namespace tests::rtf {
namespace {

namespace fs = std::filesystem;

bool UpdateDumps() {
  const char* update = std::getenv("VYK_UPDATE_DUMPS");
  return update && *update == '1';
}

void ExpectDump(const fs::path& Expected, const std::string& Dump) {
  if (UpdateDumps()) WriteFileText(Expected, Dump);
  EXPECT_EQ(Dump, ReadFileText(Expected)) << Expected;
}

std::vector<fs::path> RtfFiles(const fs::path& Folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(Folder)) return files;
  for (const auto& entry : fs::directory_iterator(Folder))
    if (entry.path().extension() == ".rtf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

fs::path FixtureDir() { return DataDir() / "office" / "rtf"; }

TEST(RTFFixtures, TokensAndParagraphsArePinned) {
  const auto files = RtfFiles(FixtureDir());
  ASSERT_EQ(files.size(), 4u);
  for (const fs::path& file : files) {
    const std::string rtf = ReadFileText(file);
    const auto p = Parsed(rtf);
    std::string dump = "tokens:\n" + TokenDump(rtf) + ProcessorDump(*p);
    const auto text = Parsed(rtf, vyk::TRTFTextMode::PlainText);
    dump += "text: \"" + Visible(platform::Utf8ToString(BodyText(*text))) + "\"\n";
    fs::path expected = file;
    ExpectDump(expected.replace_extension(".dump"), dump);
  }
}

// Groups opened and closed by the token stream, and what the processor made.
std::string CorpusRow(const fs::path& File) {
  const std::string rtf = ReadFileText(File);
  vyk::TRTFTokenizer tokenizer(Bytes(rtf));
  int64_t opened = 0, closed = 0;
  while (tokenizer.Next()) {
    if (tokenizer.FToken.Kind == vyk::rtkGroupOpen) ++opened;
    if (tokenizer.FToken.Kind == vyk::rtkGroupClose) ++closed;
  }
  const auto p = Parsed(rtf);
  int32_t raw = 0;
  size_t html = 0;
  for (int32_t i = 0; i < p->FMainDest->Paras.Count(); ++i) {
    raw += p->FMainDest->Paras.Para(i)->Raw ? 1 : 0;
    html += p->FMainDest->Paras.Para(i)->Text.size();
  }
  const auto text = Parsed(rtf, vyk::TRTFTextMode::PlainText);
  std::string row = File.filename().string() + ": groups " + std::to_string(opened) + "/" + std::to_string(closed) +
                    " paragraphs " + std::to_string(p->FMainDest->Paras.Count()) + " raw " + std::to_string(raw) +
                    " html " + std::to_string(html) + " text paragraphs " +
                    std::to_string(text->FMainDest->Paras.Count());
  if (p->FDestDepth != 0 || p->FStack.Count() != 0)
    row += " left open " + std::to_string(p->FDestDepth) + "/" + std::to_string(p->FStack.Count());
  if (!p->FDocument->Title.empty()) row += " title \"" + Visible(p->FDocument->Title) + "\"";
  return row + "\n";
}

TEST(RTFCorpus, EveryRealFileReadsWithBalancedGroups) {
  std::vector<fs::path> files = RtfFiles(CorpusDir() / "rtf");
  if (files.empty()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  const auto made = RtfFiles(FixtureDir() / "libreoffice");
  ASSERT_EQ(made.size(), 3u);
  files.insert(files.end(), made.begin(), made.end());
  std::string dump;
  for (const fs::path& file : files) {
    const std::string row = CorpusRow(file);
    EXPECT_EQ(row.find("left open"), std::string::npos) << row;
    dump += row;
  }
  ExpectDump(FixtureDir() / "rtf-corpus.dump", dump);
}

}  // namespace
}  // namespace tests::rtf
