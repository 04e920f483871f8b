// The binary reader's and writer's buffering at its edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/rtl/BinaryStream.h"

namespace {

TEST(BinaryStreamBuffering, ReaderGivesBackItsReadAheadAndLargeBlocksPassThrough) {
  platform::TMemoryStream stream;
  {
    // The 40-byte block is larger than the 16-byte buffer, and the integer before it is still
    // waiting there. That integer must reach the stream first or the order would break.
    platform::TIcBinaryWriter writer(&stream, 16);
    std::vector<uint8_t> block(40);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i);
    writer.WriteInteger(-3);
    writer.Write(block.data(), block.size());
    writer.WriteCardinal(0xFFFFFFFFu);
    writer.WriteString(u"\u00e9x");
  }
  // Integer 4, block 40, cardinal 4, then the string: a 4-byte length and two UTF-16 units.
  EXPECT_EQ(stream.Bytes().size(), 4u + 40u + 4u + 4u + 4u);
  stream.Seek(0, platform::SeekOrigin::Beginning);
  {
    platform::TIcBinaryReader reader(&stream, 16);
    EXPECT_EQ(reader.ReadInteger(), -3);
    std::vector<uint8_t> block(40);
    reader.Read(block.data(), block.size());
    for (size_t i = 0; i < block.size(); ++i) ASSERT_EQ(block[i], i);
    EXPECT_EQ(reader.ReadCardinal(), 0xFFFFFFFFu);
  }
  // 4 + 40 + 4 = 48: the destroyed reader moved the stream back to just after the last value used,
  // so the next reader starts at the string.
  EXPECT_EQ(stream.Position(), 48);
  platform::TIcBinaryReader reader(&stream, 16);
  EXPECT_EQ(reader.ReadString(), u"\u00e9x");
  EXPECT_THROW(reader.ReadByte(), platform::EStreamError);
}

}  // namespace
