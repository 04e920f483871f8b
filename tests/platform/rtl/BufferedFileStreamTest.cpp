/*
 * Checks that a file stream with a 16-byte buffer behaves like an unbuffered one, and that a
 * string stream holds its text as UTF-8 bytes. One file is written byte by byte, partly
 * overwritten and flushed, then read back both directly and through a second buffered stream.
 * Reads, writes and seeks share one logical position, which must stay right whether the bytes are
 * in the buffer or in the file.
 */
#include "platform/rtl/BufferedFileStream.h"

#include <gtest/gtest.h>

#include "platform/rtl/StringStream.h"
#include "tests/support/TestSupport.h"

namespace platform {
namespace {

TEST(BufferedFileStream, ReadsSeeksAndWritesThroughItsBuffer) {
  tests::TempDir dir;
  const std::filesystem::path file = dir / "data";
  {
    TBufferedFileStream out(file, FileMode::Create, 16);
    for (int i = 0; i < 100; ++i) {
      const uint8_t b = static_cast<uint8_t>(i);
      out.WriteBuffer(&b, 1);
    }
    // 100 is not a multiple of 16, so a last part block can still be in the buffer. Position and
    // Size must count it.
    EXPECT_EQ(out.Position(), 100);
    EXPECT_EQ(out.Size(), 100);
    // A seek back and an overwrite, then a read after it.
    out.Seek(10, SeekOrigin::Beginning);
    const uint8_t x[3] = {0xAA, 0xBB, 0xCC};
    out.WriteBuffer(x, 3);
    uint8_t next = 0;
    // The overwrite covered bytes 10 to 12, so the read must continue at 13, with the pending
    // write neither lost nor read over.
    out.ReadBuffer(&next, 1);
    EXPECT_EQ(next, 13);
    out.Flush();
  }
  const std::string bytes = tests::ReadFileText(file);
  ASSERT_EQ(bytes.size(), 100u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[11]), 0xBB);
  EXPECT_EQ(static_cast<uint8_t>(bytes[99]), 99);

  TBufferedFileStream in(file, FileMode::OpenRead, 16);
  uint8_t two[2];
  in.ReadBuffer(two, 2);
  EXPECT_EQ(two[1], 1);
  // Inside the read-ahead, before it and after it.
  EXPECT_EQ(in.Seek(-2, SeekOrigin::Current), 0);
  in.ReadBuffer(two, 2);
  EXPECT_EQ(two[0], 0);
  // Position 50 lies beyond the 16 bytes read ahead from the start, so the old buffer must not
  // serve this read.
  EXPECT_EQ(in.Seek(50, SeekOrigin::Beginning), 50);
  in.ReadBuffer(two, 1);
  EXPECT_EQ(two[0], 50);
  EXPECT_EQ(in.Seek(-1, SeekOrigin::End), 99);
  in.ReadBuffer(two, 1);
  EXPECT_EQ(two[0], 99);
  // At the end of the file Read returns 0 instead of throwing.
  EXPECT_EQ(in.Read(two, 2), 0u);
  // A large read bypasses the buffer.
  in.Seek(0, SeekOrigin::Beginning);
  std::vector<uint8_t> all(100);
  in.ReadBuffer(all.data(), all.size());
  EXPECT_EQ(all[12], 0xCC);
  EXPECT_THROW(TBufferedFileStream(dir / "missing", FileMode::OpenRead), EInOutError);
}

TEST(StringStream, KeepsItsTextAndHoldsItAsMarkedUtf8) {
  TStringStream s(u"a\u00E9");
  EXPECT_EQ(s.DataString(), u"a\u00E9");
  // The bytes begin with the UTF-8 byte order mark EF BB BF, which DataString leaves out; U+00E9
  // becomes C3 A9.
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9}));
}

}  // namespace
}  // namespace platform
