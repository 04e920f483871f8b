/*
 * Checks the binary reader and writer together with the memory and file streams beneath them.
 * Values pass through the writer's buffer into a stream and come back through a reader's buffer,
 * so the tests look at exact bytes, at values split across buffer ends and at the stream position
 * afterwards. A writer must be flushed or destroyed before its stream is read, and a reader
 * returns unused read-ahead when it is destroyed. Short data, null streams and bad seeks raise
 * EStreamError, while files that can't be opened raise EInOutError.
 */
#include "platform/rtl/BinaryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/TestSupport.h"

using namespace platform;

TEST(BinaryStream, NumbersAreLittleEndian) {
  TMemoryStream stream;
  {
    TIcBinaryWriter writer(&stream);
    writer.WriteCardinal(0x01020304u);
    writer.WriteInteger(-2);
    writer.WriteInt64(0x0102030405060708LL);
    writer.WriteDouble(1.0);
    writer.WriteString(u"A\u00e9");
    // A single byte after the string shows that the text is followed by neither a terminator nor
    // padding.
    writer.WriteByte(0xAB);
  }  // the destructor flushes
  const std::vector<uint8_t> expected = {
      4, 3, 2, 1,                                  // Cardinal
      0xFE, 0xFF, 0xFF, 0xFF,                      // Integer -2
      8, 7, 6, 5, 4, 3, 2, 1,                      // Int64
      0, 0, 0, 0, 0, 0, 0xF0, 0x3F,                // 1.0
      2, 0, 0, 0, 'A', 0, 0xE9, 0,                 // two UTF-16 units
      0xAB};
  EXPECT_EQ(stream.Bytes(), expected);
}

TEST(BinaryStream, RoundTripTable) {
  const int32_t integers[] = {0, 1, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  const double doubles[] = {0.0, -0.0, 1.5, -1e300, std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity()};
  // The lengths count UTF-16 units: the last string is one character but a surrogate pair, so two
  // units. The 3000-unit string takes 6000 bytes, far more than the 16-byte buffer.
  const std::u16string strings[] = {u"", u"x", std::u16string(3000, u'\u4e2d'), u"\U0001F600"};
  TMemoryStream stream;
  TIcBinaryWriter writer(&stream, 16);  // small buffer: values straddle flushes
  for (int32_t i : integers) writer.WriteInteger(i);
  for (double d : doubles) writer.WriteDouble(d);
  for (const auto& s : strings) writer.WriteString(s);
  writer.WriteCardinal(0xFFFFFFFFu);
  // The writer outlives the reading below, so its destructor can't do this in time. Without the
  // flush the last values would be missing from the stream.
  writer.Flush();

  stream.Seek(0, SeekOrigin::Beginning);
  TIcBinaryReader reader(&stream, 16);
  for (int32_t i : integers) EXPECT_EQ(reader.ReadInteger(), i);
  for (double d : doubles) {
    double got = reader.ReadDouble();
    EXPECT_EQ(got, d);
    // -0.0 compares equal to 0.0, so only the sign bit shows whether it survived.
    EXPECT_EQ(std::signbit(got), std::signbit(d));
  }
  for (const auto& s : strings) EXPECT_EQ(reader.ReadString(), s);
  EXPECT_EQ(reader.ReadCardinal(), 0xFFFFFFFFu);
  EXPECT_THROW(reader.ReadByte(), EStreamError);
}

TEST(BinaryStream, ReaderGivesBackWhatItReadAhead) {
  TMemoryStream stream(std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
  {
    TIcBinaryReader reader(&stream);
    EXPECT_EQ(reader.ReadInteger(), 1);
  }
  // Only the first integer was used, so the stream must stand at 4 however much the reader had
  // fetched. A new reader then finds the 2.
  EXPECT_EQ(stream.Position(), 4);
  TIcBinaryReader again(&stream);
  EXPECT_EQ(again.ReadInteger(), 2);
}

TEST(BinaryStream, ShortDataAndMissingStreams) {
  TMemoryStream stream(std::vector<uint8_t>{5, 0, 0, 0, 1, 0});  // a string of five units, one there
  TIcBinaryReader reader(&stream);
  EXPECT_THROW(reader.ReadString(), EStreamError);
  EXPECT_THROW(TIcBinaryReader(nullptr), EStreamError);
  EXPECT_THROW(TIcBinaryWriter(nullptr), EStreamError);
  // A huge claimed length fails at the end of the data, not on allocation.
  TMemoryStream bogus(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 'a', 0});
  // The length field claims 0xFFFFFFFF units, but only one follows.
  TIcBinaryReader bogusReader(&bogus);
  EXPECT_THROW(bogusReader.ReadString(), EStreamError);
}

TEST(BinaryStream, MemoryStreamSeeksAndOverwrites) {
  TMemoryStream stream;
  stream.WriteBuffer("abcdef", 6);
  EXPECT_EQ(stream.Size(), 6);
  // Two back from the end of six is position 4. Writing three bytes there replaces "ef" and grows
  // the stream to seven.
  stream.Seek(-2, SeekOrigin::End);
  stream.WriteBuffer("XYZ", 3);
  EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "abcdXYZ");
  stream.Seek(1, SeekOrigin::Beginning);
  char two[2];
  stream.ReadBuffer(two, 2);
  EXPECT_EQ(std::string(two, 2), "bc");
  EXPECT_THROW(stream.Seek(-1, SeekOrigin::Beginning), EStreamError);
  stream.Seek(0, SeekOrigin::End);
  EXPECT_THROW(stream.ReadBuffer(two, 1), EStreamError);
  // Reading nothing into no buffer (an empty vector's data) reads nothing.
  stream.Seek(1, SeekOrigin::Beginning);
  std::vector<uint8_t> none;
  // Read returns the number of bytes it got, while ReadBuffer throws unless it gets them all. A
  // request for zero bytes satisfies both and leaves the position alone.
  EXPECT_EQ(stream.Read(none.data(), 0), 0u);
  stream.ReadBuffer(none.data(), 0);
  EXPECT_EQ(stream.Position(), 1);
}

TEST(BinaryStream, FileStreamCreatesReplacesAndReads) {
  tests::TempDir dir;
  auto path = dir / "data.bin";
  {
    TFileStream file(path, FileMode::Create);
    // Eight bytes hold just two integers, so the thousand values go to the file in many small
    // writes.
    TIcBinaryWriter writer(&file, 8);
    for (int32_t i = 0; i < 1000; ++i) writer.WriteInteger(i);
    writer.Flush();
  }
  {
    TFileStream file(path, FileMode::OpenRead);
    // 1000 integers of 4 bytes each. The next read after them must throw rather than return a
    // made-up value.
    EXPECT_EQ(file.Size(), 4000);
    TIcBinaryReader reader(&file);
    for (int32_t i = 0; i < 1000; ++i) ASSERT_EQ(reader.ReadInteger(), i);
    EXPECT_THROW(reader.ReadInteger(), EStreamError);
  }
  {
    TFileStream file(path, FileMode::Create);  // empties it
    EXPECT_EQ(file.Size(), 0);
  }
  // Create makes the file but not its parent directory.
  EXPECT_THROW(TFileStream(dir / "missing" / "x.bin", FileMode::Create), EInOutError);
  // Written as try and catch because the error code is checked as well as the type; FAIL covers
  // the case where nothing is thrown.
  try {
    TFileStream missing(dir / "missing.bin", FileMode::OpenRead);
    FAIL() << "opened a missing file";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, ENOENT);
  }
}
