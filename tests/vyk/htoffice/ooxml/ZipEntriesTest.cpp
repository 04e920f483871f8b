// The package's zip-entry helpers: stored entries that run on into their data
// descriptor are cut back, deflated ones never; entries inflate under the size and
// ratio limits; streams of entries whose sizes follow in a descriptor.
#include <gtest/gtest.h>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/ZipWriter.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/ooxml/ZipEntries.h"

namespace tests::office {
namespace {

using platform::TMemoryStream;
using platform::TZipArchive;
using vyk::THtBytes;

THtBytes B(const std::string& S) { return THtBytes(S.begin(), S.end()); }
std::string S(const THtBytes& B) { return std::string(B.begin(), B.end()); }

std::string Le32(uint32_t V) {
  return std::string{char(V & 0xFF), char(V >> 8 & 0xFF), char(V >> 16 & 0xFF), char(V >> 24 & 0xFF)};
}

TEST(ZipEntries, HasTrailingDescriptor) {
  const uint32_t crc = 0x11223344;
  const struct {
    std::string Bytes;
    uint64_t Size;
    bool Expected;
  } cases[] = {
      {"data" + Le32(0x08074B50) + Le32(crc), 4, true},                      // signature and CRC
      {"data" + Le32(crc) + Le32(4) + Le32(4), 4, true},                     // the CRC straight away
      {"data" + Le32(crc), 4, true},                                         // just room for the CRC
      {"data" + Le32(0x08074B50) + Le32(crc + 1), 4, false},                 // another CRC
      {"data" + Le32(0x08074B50), 4, false},                                 // the signature alone
      {"data" + Le32(crc).substr(0, 3), 4, false},                           // cut
      {"data", 4, false},                                                    // nothing follows
      {"da", 4, false},                                                      // shorter than the size
      {Le32(0x08074B50) + Le32(crc), 0, true},                               // an empty entry
  };
  for (const auto& c : cases)
    EXPECT_EQ(vyk::HasTrailingDescriptor(B(c.Bytes), c.Size, crc), c.Expected) << c.Bytes.size() << " " << c.Size;
}

// A stored entry whose writer counted its descriptor into its compressed size reads
// 16 bytes too long: it comes back at its declared size.
TEST(ZipEntries, AStoredEntryIsCutAtItsDescriptor) {
  tests::TZipTestEntry counted{"word/document.xml", "<w:document/>", true};
  counted.DescriptorCounted = true;
  TMemoryStream stream(B(ZipArchiveBytes({counted, {"plain.xml", "<p/>"}})));
  const TZipArchive zip(stream);
  EXPECT_EQ(S(vyk::ReadZipEntryTrimmed(zip, 0)), "<w:document/>");
  EXPECT_EQ(S(vyk::ReadZipPart(zip, "word/document.xml")), "<w:document/>");
  EXPECT_EQ(S(vyk::ReadZipPart(zip, "plain.xml")), "<p/>");
  EXPECT_THROW(vyk::ReadZipPart(zip, "Plain.xml"), platform::EZipError);
  // As a stream, with its header.
  std::unique_ptr<platform::TStream> s;
  platform::TZipEntryInfo header;
  vyk::OpenZipPartStream(zip, "word/document.xml", s, header);
  EXPECT_TRUE(header.DataDescriptor);
  EXPECT_EQ(header.Size, 13u);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Size(), 13);
  EXPECT_EQ(s->Position(), 0);
  vyk::ReadZipStreamTrimmed(zip, 1, s, header);
  EXPECT_EQ(s->Size(), 4);
  EXPECT_FALSE(header.DataDescriptor);
}

// Without a descriptor behind its data, such an entry fails its CRC: the zip layer's error.
TEST(ZipEntries, AnEntryThatReadsLongWithoutItsDescriptorFails) {
  tests::TZipTestEntry counted{"a.xml", "<a/>", false};
  counted.DescriptorCounted = true;
  std::string bytes = ZipArchiveBytes({counted, {"b.xml", "<b/>"}});
  TMemoryStream stream(B(bytes));
  const TZipArchive zip(stream);
  try {
    vyk::ReadZipEntryTrimmed(zip, 0);
    ADD_FAILURE() << "read";
  } catch (const platform::EZipError& e) {
    EXPECT_NE(std::string(e.what()).find("CRC"), std::string::npos) << e.what();
  }
}

// Trimmed data must still match the entry's CRC.
TEST(ZipEntries, TrimmedDataAreCheckedAgainstTheirCrc) {
  tests::TZipTestEntry counted{"a.xml", "<hello/>", true};
  counted.DescriptorCounted = true;
  std::string bytes = ZipArchiveBytes({counted});
  bytes[30 + 5 + 1] ^= 0x20;  // a letter of the data changes case
  TMemoryStream stream(B(bytes));
  const TZipArchive zip(stream);
  EXPECT_THROW(vyk::ReadZipEntryTrimmed(zip, 0), platform::EZipError);
}

// A deflated entry is never cut, even where its data end like a descriptor.
TEST(ZipEntries, ADeflatedEntryIsNeverTrimmed) {
  const std::string data = "<x/>" + Le32(0x08074B50) + Le32(0x12345678);
  tests::TZipTestEntry deflated{"d.xml", data, true, true};
  TMemoryStream stream(B(ZipArchiveBytes({deflated})));
  const TZipArchive zip(stream);
  EXPECT_EQ(zip.Entry(0).Method, 8);
  EXPECT_EQ(S(vyk::ReadZipEntryTrimmed(zip, 0)), data);
  std::unique_ptr<platform::TStream> s;
  platform::TZipEntryInfo header;
  vyk::ReadZipStreamTrimmed(zip, 0, s, header);
  EXPECT_EQ(s->Size(), static_cast<int64_t>(data.size()));
  // Data of which the declared size and CRC cover the first 4 bytes, followed by a
  // descriptor of that CRC: stored, they are cut there; deflated, never.
  const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("<x/>"), 4));
  const std::string looksLike = "<x/>" + Le32(0x08074B50) + Le32(crc);
  for (const bool deflate : {false, true}) {
    tests::TZipTestEntry e{"d.xml", looksLike, false, deflate};
    e.DeclaredSize = 4;
    e.DeclaredCrc = crc;
    TMemoryStream s(B(ZipArchiveBytes({e})));
    const TZipArchive z(s);
    if (deflate)
      EXPECT_THROW(vyk::ReadZipEntryTrimmed(z, 0), platform::EZipError);
    else
      EXPECT_EQ(S(vyk::ReadZipEntryTrimmed(z, 0)), "<x/>");
  }
}

std::string ErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  }
  return "no error";
}

TEST(ZipEntries, EntriesInflateUnderTheLimits) {
  // 32 MiB of spaces deflate to about 32 KiB: far past the ratio.
  const std::string bomb(32 << 20, ' ');
  TMemoryStream stream(B(ZipArchiveBytes({{"word/document.xml", bomb, false, true}, {"small.xml", std::string(1 << 20, ' '), false, true}})));
  const TZipArchive zip(stream);
  const uint64_t stored = zip.Entry(0).CompressedSize;
  EXPECT_EQ(ErrorOf([&] { vyk::ReadZipEntryTrimmed(zip, 0); }),
            "The package is damaged: zip entry \"word/document.xml\" inflates to more than 500 times its " +
                std::to_string(stored) + " stored bytes");
  // Small entries may inflate as much as they like, under the grace size.
  EXPECT_EQ(vyk::ReadZipEntryTrimmed(zip, 1).size(), 1u << 20);
  // A declared size that lies: the entry is stopped where the limit is passed.
  tests::TZipTestEntry lying{"word/document.xml", bomb, false, true};
  lying.DeclaredSize = 1000;
  TMemoryStream lyingStream(B(ZipArchiveBytes({lying})));
  const TZipArchive lyingZip(lyingStream);
  EXPECT_NE(ErrorOf([&] { vyk::ReadZipEntryTrimmed(lyingZip, 0); }).find("inflates to more than 500 times"),
            std::string::npos);
  // A declared size past the size limit is refused before anything is read.
  tests::TZipTestEntry huge{"huge.bin", "x", false, false};
  huge.DeclaredSize = int64_t{600} << 20;
  TMemoryStream hugeStream(B(ZipArchiveBytes({huge})));
  const TZipArchive hugeZip(hugeStream);
  EXPECT_NE(ErrorOf([&] { vyk::ReadZipEntryTrimmed(hugeZip, 0); }).find("inflates"), std::string::npos);
  std::unique_ptr<platform::TStream> s;
  platform::TZipEntryInfo header;
  EXPECT_THROW(vyk::ReadZipStreamTrimmed(zip, 0, s, header), vyk::EHtOfficeFileCorrupted);
}

TEST(ZipEntries, TheLimitsAreNamed) {
  EXPECT_EQ(vyk::kMaxZipEntrySize, uint64_t{512} << 20);
  EXPECT_EQ(vyk::kMaxZipInflateRatio, 500u);
  EXPECT_EQ(vyk::kZipRatioGraceSize, uint64_t{4} << 20);
}

}  // namespace
}  // namespace tests::office
