#include "conversion/ZipDelivery.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using conversion::CommitPartFile;
using conversion::DropPartFile;
using conversion::PartFileName;
using conversion::ZipHasEndRecord;
using platform::String;

void Put16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutText(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// End of central directory record with the given entry count and directory place.
void PutEndRecord(Bytes& b, uint16_t entries, uint32_t dirSize, uint32_t dirOffset, std::string_view comment) {
  Put32(b, 0x06054B50);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, entries);
  Put16(b, entries);
  Put32(b, dirSize);
  Put32(b, dirOffset);
  Put16(b, static_cast<uint32_t>(comment.size()));
  PutText(b, comment);
}

// A real archive holding one stored file.
Bytes OneEntryZip(std::string_view comment = {}) {
  const std::string name = "hello.txt";
  const std::string data = "Hello, zip delivery.\n";
  const uint32_t crc =
      static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  Bytes b;
  Put32(b, 0x04034B50);
  Put16(b, 10);  // version needed
  Put16(b, 0);   // flags
  Put16(b, 0);   // stored
  Put16(b, 0);   // time
  Put16(b, 0x21);  // date 1980-01-01
  Put32(b, crc);
  Put32(b, static_cast<uint32_t>(data.size()));
  Put32(b, static_cast<uint32_t>(data.size()));
  Put16(b, static_cast<uint32_t>(name.size()));
  Put16(b, 0);
  PutText(b, name);
  PutText(b, data);
  const uint32_t dirOffset = static_cast<uint32_t>(b.size());
  Put32(b, 0x02014B50);
  Put16(b, 20);  // made by
  Put16(b, 10);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, 0x21);
  Put32(b, crc);
  Put32(b, static_cast<uint32_t>(data.size()));
  Put32(b, static_cast<uint32_t>(data.size()));
  Put16(b, static_cast<uint32_t>(name.size()));
  Put16(b, 0);  // extra
  Put16(b, 0);  // comment
  Put16(b, 0);  // disk
  Put16(b, 0);  // internal attributes
  Put32(b, 0);  // external attributes
  Put32(b, 0);  // local header offset
  PutText(b, name);
  const uint32_t dirSize = static_cast<uint32_t>(b.size()) - dirOffset;
  PutEndRecord(b, 1, dirSize, dirOffset, comment);
  return b;
}

void WriteBytes(const fs::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

String Name(const fs::path& file) { return platform::Utf8ToString(file.string()); }

struct EndRecordCase {
  const char* label;
  Bytes bytes;
  bool complete;
};

std::vector<EndRecordCase> EndRecordCases() {
  std::vector<EndRecordCase> cases;
  Bytes empty;
  PutEndRecord(empty, 0, 0, 0, {});
  cases.push_back({"empty archive", empty, true});
  cases.push_back({"21 bytes", Bytes(empty.begin(), empty.end() - 1), false});
  cases.push_back({"one entry", OneEntryZip(), true});
  Bytes commented = OneEntryZip("ten bytes!");
  cases.push_back({"10-byte comment", commented, true});
  cases.push_back({"10-byte comment cut short", Bytes(commented.begin(), commented.end() - 1), false});
  Bytes trailing = OneEntryZip();
  trailing.push_back(0);
  cases.push_back({"byte after the record", trailing, false});

  // Signatures whose comment lengths miss the end: too short, then too long.
  Bytes noise(300, 0xA5);
  Bytes fake;
  PutEndRecord(fake, 0, 0, 0, {});
  fake[20] = 5;
  noise.insert(noise.begin() + 100, fake.begin(), fake.end());
  fake[20] = 0xFF;
  noise.insert(noise.end() - 10, fake.begin(), fake.end());
  cases.push_back({"random bytes with loose signatures", noise, false});

  // A file longer than the longest tail: the record with the longest comment
  // begins exactly where the tail does.
  Bytes longest(1000, 0x11);
  PutEndRecord(longest, 0, 0, 0, std::string(0xFFFF, 'c'));
  cases.push_back({"longest comment", longest, true});
  Bytes beyond = longest;
  beyond.push_back('c');
  cases.push_back({"record beyond the tail", beyond, false});
  Bytes big(70000, 0);
  PutEndRecord(big, 0, 0, 0, "x");
  cases.push_back({"large file", big, true});
  return cases;
}

TEST(ZipDelivery, EndRecordCheck) {
  tests::TempDir dir;
  int n = 0;
  for (const EndRecordCase& c : EndRecordCases()) {
    const fs::path file = dir / ("case" + std::to_string(n++) + ".zip");
    WriteBytes(file, c.bytes);
    EXPECT_EQ(ZipHasEndRecord(Name(file)), c.complete) << c.label;
  }
}

TEST(ZipDelivery, EndRecordCheckOfWhatIsNoZipFile) {
  tests::TempDir dir;
  EXPECT_FALSE(ZipHasEndRecord(u""));
  EXPECT_FALSE(ZipHasEndRecord(Name(dir / "missing.zip")));
  EXPECT_FALSE(ZipHasEndRecord(Name(dir.Path())));
}

TEST(ZipDelivery, PartNames) {
  EXPECT_TRUE(conversion::PartFilesEnabled());
  EXPECT_EQ(PartFileName(u""), u"");
  EXPECT_EQ(PartFileName(u"/out/result.zip"), u"/out/result.zip.part");
}

// The result shows under its final name only once it is whole.
TEST(ZipDelivery, ResultAppearsWhenComplete) {
  tests::TempDir dir;
  const String final = Name(dir / "result.zip");
  const String part = PartFileName(final);
  const Bytes zip = OneEntryZip("done");

  WriteBytes(dir / "result.zip.part", Bytes(zip.begin(), zip.begin() + 40));
  EXPECT_FALSE(ZipHasEndRecord(part));
  EXPECT_FALSE(fs::exists(dir / "result.zip"));

  WriteBytes(dir / "result.zip.part", zip);
  ASSERT_TRUE(ZipHasEndRecord(part));
  EXPECT_TRUE(CommitPartFile(part, final));
  EXPECT_FALSE(fs::exists(dir / "result.zip.part"));
  EXPECT_TRUE(ZipHasEndRecord(final));
  EXPECT_EQ(fs::file_size(dir / "result.zip"), zip.size());
}

TEST(ZipDelivery, CommitReplacesExistingFinal) {
  tests::TempDir dir;
  tests::WriteFileText(dir / "r.zip", "old");
  tests::WriteFileText(dir / "r.zip.part", "new");
  EXPECT_TRUE(CommitPartFile(Name(dir / "r.zip.part"), Name(dir / "r.zip")));
  EXPECT_EQ(tests::ReadFileText(dir / "r.zip"), "new");
  EXPECT_FALSE(fs::exists(dir / "r.zip.part"));
}

TEST(ZipDelivery, CommitWithoutPartFileFails) {
  tests::TempDir dir;
  tests::WriteFileText(dir / "r.zip", "old");
  EXPECT_FALSE(CommitPartFile(Name(dir / "r.zip.part"), Name(dir / "r.zip")));
  EXPECT_EQ(tests::ReadFileText(dir / "r.zip"), "old");
}

TEST(ZipDelivery, FailedMoveDropsPartFile) {
  tests::TempDir dir;
  tests::WriteFileText(dir / "r.zip.part", "data");
  EXPECT_FALSE(CommitPartFile(Name(dir / "r.zip.part"), Name(dir / "no-such-folder" / "r.zip")));
  EXPECT_FALSE(fs::exists(dir / "r.zip.part"));

  tests::WriteFileText(dir / "r.zip.part", "data");
  EXPECT_FALSE(CommitPartFile(Name(dir / "r.zip.part"), u""));
  EXPECT_FALSE(fs::exists(dir / "r.zip.part"));
}

// Nothing to move: the answer says whether the final file is there, and the file
// is left alone.
TEST(ZipDelivery, CommitWithoutMoveChecksFinalFile) {
  tests::TempDir dir;
  const String final = Name(dir / "r.zip");
  EXPECT_FALSE(CommitPartFile(final, final));
  EXPECT_FALSE(CommitPartFile(u"", final));
  EXPECT_FALSE(CommitPartFile(u"", u""));
  EXPECT_FALSE(CommitPartFile(Name(dir.Path()), Name(dir.Path())));

  tests::WriteFileText(dir / "r.zip", "kept");
  EXPECT_TRUE(CommitPartFile(final, final));
  EXPECT_TRUE(CommitPartFile(u"", final));
  EXPECT_EQ(tests::ReadFileText(dir / "r.zip"), "kept");
}

// Names that differ only in case are separate files here, so the part is moved.
TEST(ZipDelivery, CommitBetweenNamesDifferingInCase) {
  tests::TempDir dir;
  tests::WriteFileText(dir / "R.ZIP", "part");
  EXPECT_TRUE(CommitPartFile(Name(dir / "R.ZIP"), Name(dir / "r.zip")));
  EXPECT_EQ(tests::ReadFileText(dir / "r.zip"), "part");
  EXPECT_FALSE(fs::exists(dir / "R.ZIP"));
}

TEST(ZipDelivery, DropPartFileDeletesOnlyPartFiles) {
  tests::TempDir dir;
  tests::WriteFileText(dir / "result.zip", "zip");
  tests::WriteFileText(dir / "result.zip.PART", "part");
  DropPartFile(Name(dir / "result.zip"));
  DropPartFile(Name(dir / "result.zip.PART"));
  DropPartFile(Name(dir / "missing.part"));
  DropPartFile(u".part");
  EXPECT_TRUE(fs::exists(dir / "result.zip"));
  EXPECT_FALSE(fs::exists(dir / "result.zip.PART"));
}

}  // namespace
