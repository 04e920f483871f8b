// The zip writer's archives read back by our reader, by unzip and by Python's zipfile;
// and what the format's 32-bit fields cannot hold is refused.
#include "platform/rtl/ZipWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/ZipArchive.h"
#include "tests/support/TestSupport.h"

namespace platform {
namespace {

std::string Text(const std::vector<uint8_t>& Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

void AddText(TZipWriter& W, const std::string& Name, const std::string& Data, TZipCompression C) {
  W.Add(Name, Data.data(), Data.size(), C);
}

// Runs Command in a shell and returns what it printed, then a line with its exit code. Only
// standard output is captured, so callers add 2>&1 to see error messages too. If the shell can't
// be started the result is empty and holds no "exit" line, which makes the callers' checks fail.
std::string Output(const std::string& Command) {
  std::string out;
  FILE* f = popen(Command.c_str(), "r");
  if (!f) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  const int rc = pclose(f);
  return out + "\nexit " + std::to_string(WEXITSTATUS(rc));
}

TEST(ZipWriter, ArchivesReadBackWithEveryReader) {
  tests::TempDir dir;
  const std::string repeated(10000, 'a');
  const std::string path = (dir / "out.zip").string();
  {
    // The writer and its file stream end with this block, before the same path is opened again for
    // reading.
    TFileStream file(path, FileMode::Create);
    TZipWriter w(file);
    AddText(w, "stored.txt", "plain text", TZipCompression::zcStored);
    AddText(w, "folder/deflated.txt", repeated, TZipCompression::zcDeflated);
    // Too short to shrink: stored although deflating was asked for.
    AddText(w, "tiny", "ab", TZipCompression::zcDeflated);
    AddText(w, "empty", "", TZipCompression::zcDeflated);
    AddText(w, "caf\xC3\xA9.txt", "UTF-8 name", TZipCompression::zcDeflated);
    EXPECT_EQ(w.Count(), 5);
    w.Finish();
    EXPECT_TRUE(w.Finished());
  }
  TFileStream in(path, FileMode::OpenRead);
  TZipArchive zip(in);
  ASSERT_EQ(zip.Count(), 5);
  EXPECT_EQ(Text(zip.Read(zip.IndexOf("stored.txt"), 100)), "plain text");
  EXPECT_EQ(Text(zip.Read(zip.IndexOf("folder/deflated.txt"), 100000)), repeated);
  EXPECT_EQ(zip.Entry(zip.IndexOf("folder/deflated.txt")).Method, 8);
  EXPECT_LT(zip.Entry(zip.IndexOf("folder/deflated.txt")).CompressedSize, 200u);
  EXPECT_EQ(zip.Entry(zip.IndexOf("tiny")).Method, 0);
  EXPECT_TRUE(zip.Read(zip.IndexOf("empty"), 10).empty());
  EXPECT_EQ(Text(zip.Read(zip.IndexOf("caf\xC3\xA9.txt"), 100)), "UTF-8 name");
  // unzip tests every entry's CRC; Python's zipfile reads the names as UTF-8.
  const std::string unzip = Output("unzip -t '" + path + "' 2>&1");
  EXPECT_NE(unzip.find("No errors detected"), std::string::npos) << unzip;
  EXPECT_NE(unzip.find("exit 0"), std::string::npos) << unzip;
  // The path goes in as an argument, so the Python text needs no quoting of it. Names are printed
  // escaped, which keeps the output the same in every locale.
  const std::string python = Output(
      "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(z.testzip()); "
      "print(sorted(i.filename.encode('unicode_escape').decode() for i in z.infolist())); "
      "print(len(z.read('folder/deflated.txt')))\" '" +
      path + "' 2>&1");
  // testzip prints None when no entry is damaged. The escaped name holds one backslash, printing
  // the list doubles it, and the C++ literal doubles both again. The blank line comes from the
  // last print's line end followed by the one Output adds.
  EXPECT_EQ(python,
            "None\n['caf\\\\xe9.txt', 'empty', 'folder/deflated.txt', 'stored.txt', 'tiny']\n10000\n\nexit 0");
}

TEST(ZipWriter, AnEmptyArchiveIsTheEndRecordAlone) {
  TMemoryStream s;
  TZipWriter w(s);
  w.Finish();
  // An end record without a comment takes 22 bytes.
  EXPECT_EQ(s.Bytes().size(), 22u);
  TMemoryStream back(s.Bytes());
  TZipArchive zip(back);
  EXPECT_EQ(zip.Count(), 0);
}

TEST(ZipWriter, RefusesWhatTheFormatCannotHold) {
  TMemoryStream s;
  TZipWriter w(s);
  AddText(w, "a", "1", TZipCompression::zcStored);
  EXPECT_THROW(AddText(w, "a", "2", TZipCompression::zcStored), EZipError);
  EXPECT_THROW(AddText(w, "", "2", TZipCompression::zcStored), EZipError);
  // The format keeps a name's length in 16 bits, so 65535 is the longest and 70000 can't be
  // written.
  EXPECT_THROW(AddText(w, std::string(70000, 'n'), "2", TZipCompression::zcStored), EZipError);
  // The size is refused before a byte is read.
  static const char kNone = 0;
  try {
    // Only one byte stands behind the pointer, so the size has to be refused before the data are
    // touched. 5 GiB is 5368709120, above the 4294967295 that a 32-bit size field holds.
    w.Add("huge", &kNone, size_t{5} << 30, TZipCompression::zcStored);
    ADD_FAILURE() << "a 5 GiB entry was taken";
  } catch (const EZipError& e) {
    EXPECT_NE(StringToUtf8(e.Message()).find("ZIP64"), std::string::npos);
  }
  // The refused entries leave no trace: only "a" counts, and the archive can still be finished.
  EXPECT_EQ(w.Count(), 1);
  w.Finish();
  EXPECT_THROW(AddText(w, "b", "1", TZipCompression::zcStored), EZipError);
}

TEST(ZipWriter, HoldsAtMost65535Entries) {
  TMemoryStream s;
  TZipWriter w(s);
  // Each number serves as a name because a repeated one would be refused. The data may be null as
  // the size is 0.
  for (uint32_t i = 0; i < kZipMaxEntries; ++i) w.Add(std::to_string(i), nullptr, 0, TZipCompression::zcStored);
  try {
    w.Add("one more", nullptr, 0, TZipCompression::zcStored);
    ADD_FAILURE() << "the 65536th entry was taken";
  } catch (const EZipError& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "A zip archive holds at most 65535 entries");
  }
  w.Finish();
  TMemoryStream back(s.Bytes());
  TZipArchive zip(back);
  EXPECT_EQ(zip.Count(), 65535);
  // Entries keep the order they were added in, so the name "65534" also sits at index 65534.
  EXPECT_EQ(zip.IndexOf("65534"), 65534);
}

}  // namespace
}  // namespace platform
