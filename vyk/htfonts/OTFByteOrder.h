// Byte order and bounded reading for the font tables. Tables keep their fields in
// machine order and turn them big-endian only while they read or write; every read of
// font bytes goes through TOTFReader, which never looks past the bytes it was given.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class TStream;
}

namespace vyk {

// A tag as a 32-bit value, first character in the most significant byte.
constexpr uint32_t OTFTag(const char (&Text)[5]) {
  return (uint32_t(uint8_t(Text[0])) << 24) | (uint32_t(uint8_t(Text[1])) << 16) |
         (uint32_t(uint8_t(Text[2])) << 8) | uint32_t(uint8_t(Text[3]));
}
// The four characters of a tag, most significant byte first.
std::string OTFTagText(uint32_t Tag);

// Between big-endian (file) and machine order; the same call turns both ways.
constexpr uint16_t SwapU16(uint16_t V) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap16(V);
  return V;
}
constexpr int16_t SwapI16(int16_t V) { return static_cast<int16_t>(SwapU16(static_cast<uint16_t>(V))); }
constexpr uint32_t SwapU32(uint32_t V) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(V);
  return V;
}
constexpr int32_t SwapI32(int32_t V) { return static_cast<int32_t>(SwapU32(static_cast<uint32_t>(V))); }
constexpr int64_t SwapI64(int64_t V) {
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<int64_t>(__builtin_bswap64(static_cast<uint64_t>(V)));
  return V;
}
// In place over arrays.
void SwapWords(uint16_t* Values, size_t Count);
void SwapLongs(uint32_t* Values, size_t Count);

// Reads big-endian values from a block of font bytes. Reading past the block raises
// EHtFontException naming the table and the offset.
class TOTFReader {
 public:
  // Tag names the table in messages (0 for the font file itself).
  TOTFReader(const uint8_t* Data, size_t Size, uint32_t Tag = 0) : FData(Data), FSize(Size), FTag(Tag) {}

  size_t Position() const { return FPos; }
  size_t Size() const { return FSize; }
  size_t Remaining() const { return FSize - FPos; }
  const uint8_t* Data() const { return FData; }
  uint32_t Tag() const { return FTag; }

  void Seek(size_t Pos);
  void Skip(size_t Count);
  uint8_t U8() {
    Require(1, "a value");
    return FData[FPos++];
  }
  uint16_t U16() {
    Require(2, "a value");
    const uint16_t v = static_cast<uint16_t>((FData[FPos] << 8) | FData[FPos + 1]);
    FPos += 2;
    return v;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U24();
  uint32_t U32() {
    Require(4, "a value");
    const uint32_t v = (uint32_t(FData[FPos]) << 24) | (uint32_t(FData[FPos + 1]) << 16) |
                       (uint32_t(FData[FPos + 2]) << 8) | FData[FPos + 3];
    FPos += 4;
    return v;
  }
  // Exactly Count bytes.
  void Read(void* Dest, size_t Count);
  void ReadBytes(std::vector<uint8_t>& Dest, size_t Count);
  // A fixed record: what the block still holds, the rest of Dest zeroed. Answers
  // the bytes taken.
  size_t ReadPadded(void* Dest, size_t Count);
  // True when Count more bytes are there.
  bool Has(size_t Count) const { return Count <= FSize - FPos; }
  // Raises unless Count bytes remain; What names the structure in the message ("the
  // name records").
  void Require(size_t Count, std::string_view What) const {
    if (!Has(Count)) FailRoom(Count, What);
  }
  // A reader over Length bytes from Offset of this block.
  TOTFReader Sub(size_t Offset, size_t Length, std::string_view What) const;

  // "Font table 'tag': What at offset N", the offset counted from the table's start.
  [[noreturn]] void Fail(std::string_view What) const;

 private:
  [[noreturn]] void FailAt(size_t Pos, std::string_view What) const;
  [[noreturn]] void FailRoom(size_t Count, std::string_view What) const;

  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
  uint32_t FTag;
  size_t FBase = 0;  // where the block starts in its table, for messages
};

// Count big-endian words. Nothing for a count of 0 or less.
void ReadWords(TOTFReader& Reader, std::vector<uint16_t>& Values, int64_t Count);
// A big-endian word count, then the words; a zero count leaves Values untouched.
void ReadCountedWords(TOTFReader& Reader, std::vector<uint16_t>& Values);

void WriteU8(platform::TStream& Stream, uint8_t Value);
void WriteU16(platform::TStream& Stream, uint16_t Value);
void WriteU32(platform::TStream& Stream, uint32_t Value);
void WriteBytes(platform::TStream& Stream, const void* Data, size_t Count);
// The words big-endian, after their count when WithCount.
void WriteWords(platform::TStream& Stream, const std::vector<uint16_t>& Values, bool WithCount = false);
// Zero bytes until the position, counted from Start, is a multiple of 4.
void PadToFour(platform::TStream& Stream, int64_t Start);
// Writes a block at Pos and returns to where the stream stood.
void WriteBlockAt(platform::TStream& Stream, int64_t Pos, const void* Data, size_t Count);
// The sum of a block's big-endian 32-bit words, the last one padded with zeros (the
// checksum of an sfnt table, https://learn.microsoft.com/typography/opentype/spec/otff).
uint32_t OTFChecksum(const uint8_t* Data, size_t Count);
// What head's checksumAdjustment holds: 0xB1B0AFBA less the whole file's checksum.
inline constexpr uint32_t kOTFChecksumMagic = 0xB1B0AFBA;

}  // namespace vyk
