/*
 * Builds small zip archives in memory, hands them to TZipArchive as streams and checks the
 * listing, the look-up by name, the bounds on reading and the errors raised. StreamOf turns the
 * bytes of tests::ZipArchiveBytes into a stream, and in each test that stream is declared before
 * the archive reading it, so it is destroyed after it. Entries are addressed by an index that
 * starts at 0, which Entry, Read and ReadUnchecked share and IndexOf finds.
 */
#include "platform/rtl/ZipArchive.h"

#include <gtest/gtest.h>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/ZipWriter.h"

namespace platform {
namespace {

TMemoryStream StreamOf(const std::string& Bytes) { return TMemoryStream(std::vector<uint8_t>(Bytes.begin(), Bytes.end())); }

TEST(ZipArchive, ReadsEntriesOfTheCallersStream) {
  ASSERT_TRUE(TZipArchive::Available());
  // The third field asks for a data descriptor, which Entry(1) reports below.
  TMemoryStream s = StreamOf(tests::ZipArchiveBytes(
      {{"word/document.xml", "<w:document/>"}, {"Media/a.png", "PNG", true}, {"empty", ""}}));
  TZipArchive zip(s);
  ASSERT_EQ(zip.Count(), 3);
  EXPECT_EQ(zip.IndexOf("word/document.xml"), 0);
  // Names are compared exactly as stored.
  EXPECT_EQ(zip.IndexOf("media/a.png"), -1);
  EXPECT_EQ(zip.IndexOf("Media/a.png"), 1);
  EXPECT_EQ(zip.IndexOf("word"), -1);
  const TZipEntryInfo doc = zip.Entry(0);
  EXPECT_EQ(doc.Name, "word/document.xml");
  EXPECT_EQ(doc.Method, 0);
  EXPECT_EQ(doc.Size, 13u);
  EXPECT_EQ(doc.CompressedSize, 13u);
  EXPECT_EQ(doc.Crc, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("<w:document/>"), 13)));
  EXPECT_FALSE(doc.DataDescriptor);
  EXPECT_TRUE(zip.Entry(1).DataDescriptor);
  const std::vector<uint8_t> data = zip.Read(0, 1000);
  EXPECT_EQ(std::string(data.begin(), data.end()), "<w:document/>");
  const std::vector<uint8_t> png = zip.Read(1, 1000);
  EXPECT_EQ(std::string(png.begin(), png.end()), "PNG");
  EXPECT_TRUE(zip.Read(2, 0).empty());
  // The document has 13 bytes, so a bound of 5 raises an error instead of answering a shortened
  // text.
  EXPECT_THROW(zip.Read(0, 5), EZipError);
  EXPECT_THROW(zip.Entry(3), EZipError);
  EXPECT_THROW(zip.Read(-1, 5), EZipError);
}

TEST(ZipArchive, TheArchiveStartsWhereTheStreamStands) {
  const std::string zip = tests::ZipArchiveBytes({{"content.xml", "x"}});
  TMemoryStream s = StreamOf("prefix" + zip);
  // Six is the length of "prefix": offsets inside the archive have to count from here, not from
  // the stream's first byte.
  s.Seek(6, SeekOrigin::Beginning);
  TZipArchive archive(s);
  EXPECT_EQ(archive.IndexOf("content.xml"), 0);
}

TEST(ZipArchive, RefusesWhatIsNoArchive) {
  for (const std::string& bytes : {std::string("PK\x03\x04 not really"), std::string(100, 'x')}) {
    TMemoryStream s = StreamOf(bytes);
    EXPECT_THROW(TZipArchive archive(s), EZipError) << bytes;
  }
  // No bytes at all are an archive without entries.
  TMemoryStream empty;
  EXPECT_EQ(TZipArchive(empty).Count(), 0);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(ZipArchive, TooLargeEntriesRaiseTheirOwnError) {
  const std::string text(5000, 'a');
  TMemoryStream s = StreamOf(tests::ZipArchiveBytes({{"big.xml", text, false, true}}));
  TZipArchive zip(s);
  EXPECT_EQ(zip.Entry(0).Method, 8);
  EXPECT_LT(zip.Entry(0).CompressedSize, 100u);
  EXPECT_EQ(zip.Read(0, 5000).size(), 5000u);
  // The bound applies to the unpacked size: 4999 is one too few for 5000 letters, although they
  // take under 100 bytes packed.
  EXPECT_THROW(zip.Read(0, 4999), EZipEntryTooLarge);
}

// A stored entry whose writer counted its descriptor into its compressed size reads
// longer than it is and fails its CRC: Read refuses it, ReadUnchecked answers it.
TEST(ZipArchive, ReadUncheckedAnswersDataThatFailTheirCrc) {
  tests::TZipTestEntry e{"a.xml", "<r>hello</r>", true};
  e.DescriptorCounted = true;
  TMemoryStream s = StreamOf(tests::ZipArchiveBytes({e, {"b.xml", "<b/>"}}));
  TZipArchive zip(s);
  EXPECT_EQ(zip.Entry(0).Size, 12u);
  // 12 bytes of data and a 16-byte descriptor: signature, CRC and two sizes of 4 bytes each.
  EXPECT_EQ(zip.Entry(0).CompressedSize, 28u);
  try {
    zip.Read(0, 1000);
    ADD_FAILURE() << "read";
  } catch (const EZipError& error) {
    EXPECT_EQ(dynamic_cast<const EZipEntryTooLarge*>(&error), nullptr);
  }
  // Starts as true, so the false expected below can only come from the call.
  bool matched = true;
  const std::vector<uint8_t> data = zip.ReadUnchecked(0, 1000, matched);
  EXPECT_FALSE(matched);
  ASSERT_EQ(data.size(), 28u);
  EXPECT_EQ(std::string(data.begin(), data.begin() + 12), "<r>hello</r>");
  EXPECT_EQ(std::string(data.begin() + 12, data.begin() + 16), "PK\x07\x08");
  EXPECT_EQ(zip.ReadUnchecked(1, 1000, matched).size(), 4u);
  EXPECT_TRUE(matched);
  // 20 lies between the 12 bytes of Size and the 28 that are answered, so the longer count is held
  // against the bound.
  EXPECT_THROW(zip.ReadUnchecked(0, 20, matched), EZipEntryTooLarge);
}

}  // namespace
}  // namespace platform
