// Saves that fail half way, on a file system too small for them: the old file stays
// whole and nothing cut short is left under its name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/XMLIni.h"
#include "base/xFileUtil.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using platform::String;
using platform::Utf8ToString;

namespace {

constexpr size_t kFileSystemBytes = 64 * 1024;
const std::string kOld = "the old content\r\n";
const std::string kBig(256 * 1024, 'x');  // larger than the whole file system

String U16(const fs::path& p) { return Utf8ToString(p.string()); }

// Names in the folder other than the one given: temporary files left behind.
std::string Leftovers(const fs::path& folder, const std::string& keep) {
  std::string found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename() != keep) found += " " + entry.path().filename().string();
  return found;
}

struct WriterCase {
  const char* name;
  // Writes the big content to the file; true when the writer reported success.
  std::function<bool(const String&)> write;
};

std::string CheckOldFileKept(const fs::path& folder, const WriterCase& c) {
  const fs::path file = folder / "target.txt";
  tests::WriteFileText(file, kOld);
  if (tests::ReadFileText(file) != kOld) return "the old file could not be made";
  bool reported = false;
  try {
    reported = c.write(U16(file));
  } catch (const platform::Exception&) {
    reported = false;
  }
  std::string problems;
  if (reported) problems += " the failed save was reported as done;";
  if (tests::ReadFileText(file) != kOld)
    problems += " the old file changed (now " + std::to_string(fs::file_size(file)) + " bytes);";
  const std::string left = Leftovers(folder, "target.txt");
  if (!left.empty()) problems += " left behind:" + left + ";";
  return problems;
}

}  // namespace

TEST(FullDisk, FileWritersKeepTheOldFile) {
  const WriterCase cases[] = {
      {"WriteFileBytes",
       [](const String& f) {
         base::WriteFileBytes(std::vector<uint8_t>(kBig.begin(), kBig.end()), f);
         return true;
       }},
      {"SaveTextFile UTF-8",
       [](const String& f) {
         base::SaveTextFile(Utf8ToString(kBig), f, true);
         return true;
       }},
      {"SaveTextFile ANSI",
       [](const String& f) {
         base::SaveTextFile(Utf8ToString(kBig), f, false);
         return true;
       }},
      {"WriteWholeFile",
       [](const String& f) {
         base::TFileWriteStep step;
         return base::WriteWholeFile(f, kBig, step) == 0;
       }},
  };
  for (const WriterCase& c : cases) {
    std::optional<std::string> problems =
        tests::RunOnSmallFileSystem(kFileSystemBytes, [&](const fs::path& folder) { return CheckOldFileKept(folder, c); });
    if (!problems) GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(*problems, "") << c.name;
  }
}

TEST(FullDisk, WriteFailureRaisesTheWriteError) {
  std::optional<std::string> problems = tests::RunOnSmallFileSystem(kFileSystemBytes, [](const fs::path& folder) {
    try {
      base::WriteFileBytes(std::vector<uint8_t>(kBig.begin(), kBig.end()), U16(folder / "new.bin"));
    } catch (const platform::EInOutError& e) {
      const std::string text = e.what();
      if (text.find("No space left on device [") == std::string::npos) return "message: " + text;
      return fs::exists(folder / "new.bin") ? std::string("a cut-short new file was left") : std::string();
    }
    return std::string("no error raised");
  });
  if (!problems) GTEST_SKIP() << "no small file system can be mounted here";
  EXPECT_EQ(*problems, "");
}

TEST(FullDisk, FailedSettingsSaveKeepsTheOldValues) {
  std::optional<std::string> problems = tests::RunOnSmallFileSystem(kFileSystemBytes, [](const fs::path& folder) {
    const String file = U16(folder / "Tessivo.xml");
    std::string result;
    {
      base::TXMLIni ini(file);
      bool ok = false, written = false;
      ini.OpenKey(u"ConvertFile", true, -1, ok);
      ini.WriteString(u"Source", u"old source");
      ini.Flush(written);
      if (!written) return std::string("the first save failed");
    }
    const std::string before = tests::ReadFileText(folder / "Tessivo.xml");
    {
      base::TXMLIni ini(file);
      bool ok = false, written = true;
      ini.OpenKey(u"ConvertFile", true, -1, ok);
      ini.WriteString(u"Source", u"new source");
      ini.WriteString(u"Param", Utf8ToString(kBig));
      ini.Flush(written);
      if (written) result += " Flush answered true;";
    }
    if (tests::ReadFileText(folder / "Tessivo.xml") != before) result += " the file changed;";
    base::TXMLIni again(file);
    bool ok = false;
    String source;
    again.OpenKey(u"ConvertFile", false, -1, ok);
    again.ReadString(u"Source", u"", source);
    if (source != u"old source") result += " Source is now " + platform::StringToUtf8(source) + ";";
    const std::string left = Leftovers(folder, "Tessivo.xml");
    if (!left.empty()) result += " left behind:" + left + ";";
    return result;
  });
  if (!problems) GTEST_SKIP() << "no small file system can be mounted here";
  EXPECT_EQ(*problems, "");
}

TEST(WholeFileWrites, ReplacedFileKeepsItsPermissionsAndLinksStay) {
  tests::TempDir dir;
  const fs::path file = dir / "kept.txt";
  tests::WriteFileText(file, "old");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  base::WriteFileBytes({'n', 'e', 'w'}, U16(file));
  EXPECT_EQ(tests::ReadFileText(file), "new");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // Through a link: the file it names gets the content, the link stays a link.
  fs::create_symlink("kept.txt", dir / "link.txt");
  base::SaveTextFile(u"via link", U16(dir / "link.txt"), false);
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(tests::ReadFileText(file), "via link");
  EXPECT_EQ(Leftovers(dir.Path(), "kept.txt"), " link.txt");
}
