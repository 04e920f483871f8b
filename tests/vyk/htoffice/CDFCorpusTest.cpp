// The compound files of the real-document corpus (../shared/corpus, beside the source
// tree): every file of its doc, xls, ppt and msg folders that starts with the
// compound-file signature opens and hands out each of its streams, or fails with the
// container's damaged-file error; nothing else escapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/rtl/BufferedFileStream.h"
#include "tests/support/TestSupport.h"
#include "vyk/htoffice/CDFContainer.h"
#include "vyk/htoffice/FormatQualifier.h"
#include "vyk/htoffice/OfficeErrors.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;

fs::path CorpusDir() { return DataDir() / ".." / ".." / ".." / "shared" / "corpus"; }

bool IsCompoundFile(const fs::path& File) {
  const std::string head = ReadFileText(File).substr(0, 4);
  return head == "\xD0\xCF\x11\xE0";
}

TEST(CDFCorpus, EveryCompoundFileOpensOrIsRefusedAsDamaged) {
  if (!fs::is_directory(CorpusDir())) GTEST_SKIP() << "no corpus at " << CorpusDir();
  size_t opened = 0, damaged = 0, streams = 0;
  for (const char* folder : {"doc", "xls", "ppt", "msg"}) {
    if (!fs::is_directory(CorpusDir() / folder)) continue;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(CorpusDir() / folder))
      if (e.is_regular_file() && IsCompoundFile(e.path())) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      SCOPED_TRACE(file.string());
      platform::TBufferedFileStream input(file, platform::FileMode::OpenRead);
      try {
        vyk::TCDFContainer cdf(&input);
        size_t topLevel = 0;
        for (size_t i = 0; i < cdf.Entries().size(); ++i) {
          if (cdf.Entries()[i].Parent() == 0) ++topLevel;
          if (cdf.Entries()[i].ObjectType != vyk::TCDFDirEntry::kStream) continue;
          try {
            cdf.GetStream(static_cast<int32_t>(i));
            ++streams;
          } catch (const vyk::EHtOfficeFileCorrupted&) {
            // A damaged stream in an otherwise readable file.
          }
        }
        EXPECT_GT(topLevel, 0u);
        ++opened;
      } catch (const vyk::EHtOfficeFileCorrupted&) {
        ++damaged;
      }
      // The qualifier names every one that opens, or nothing, and never raises.
      input.Seek(0, platform::SeekOrigin::Beginning);
      vyk::THtFormatQualifier q;
      q.GetFormat(input);
      EXPECT_EQ(input.Position(), 0);
    }
  }
  std::printf("compound files: %zu opened (%zu streams read), %zu refused as damaged\n", opened, streams, damaged);
  EXPECT_GT(opened, 100u);
  EXPECT_GT(opened, 10 * damaged);
}

// The folders name their formats: each opened file is the format of its folder.
TEST(CDFCorpus, TheQualifierNamesTheFoldersFormats) {
  if (!fs::is_directory(CorpusDir())) GTEST_SKIP() << "no corpus at " << CorpusDir();
  for (const auto& [folder, format] : {std::pair{"doc", "DOC"}, {"xls", "XLS"}, {"ppt", "PPT"}, {"msg", "MSG"}}) {
    if (!fs::is_directory(CorpusDir() / folder)) continue;
    size_t named = 0, total = 0;
    for (const auto& e : fs::directory_iterator(CorpusDir() / folder)) {
      if (!e.is_regular_file() || !IsCompoundFile(e.path())) continue;
      platform::TBufferedFileStream input(e.path(), platform::FileMode::OpenRead);
      ++total;
      if (platform::StringToUtf8(vyk::THtFormatQualifier().GetFormat(input)) == format) ++named;
    }
    std::printf("%s: %zu of %zu named %s\n", folder, named, total, format);
    EXPECT_GE(named * 10, total * 9) << folder;
  }
}

}  // namespace
}  // namespace tests::office
