// The binary form of recorded pages, one field at a time: little-endian integers and
// IEEE singles, bools as one byte, rectangles as four singles (left, top, right,
// bottom), strings as an int32 count of UTF-16 code units followed by the units. The
// writer collects a whole list before it reaches the stream; the reader checks every
// count against the bytes left and raises EHtPageStreamError, saying where, instead of
// reading on out of step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

using platform::String;

// A page stream that ends early, holds an unknown record kind, a value out of range or
// a count larger than the bytes left.
class EHtPageStreamError : public platform::EStreamError {
 public:
  using platform::EStreamError::EStreamError;
};

class THtPageStreamWriter {
 public:
  void WriteU8(uint8_t Value) { FData.push_back(Value); }
  void WriteU16(uint16_t Value);
  void WriteU32(uint32_t Value);
  void WriteI32(int32_t Value) { WriteU32(static_cast<uint32_t>(Value)); }
  void WriteF32(float Value);
  void WriteBool(bool Value) { WriteU8(Value ? 1 : 0); }
  void WriteRect(const TRectF& R);
  void WriteStr(std::u16string_view S);
  void WriteBytes(const uint8_t* P, size_t Count);
  // Count zero bytes.
  void WritePadding(size_t Count) { FData.insert(FData.end(), Count, 0); }

  const std::vector<uint8_t>& Data() const { return FData; }
  // Hands the bytes collected to the stream and starts empty again.
  void FlushTo(platform::TStream& ST);

 private:
  std::vector<uint8_t> FData;
};

class THtPageStreamReader {
 public:
  // Reads from the stream's position on, through a buffer.
  explicit THtPageStreamReader(platform::TStream& ST);
  // Leaves the stream right after the last byte handed out.
  ~THtPageStreamReader();
  THtPageStreamReader(const THtPageStreamReader&) = delete;
  THtPageStreamReader& operator=(const THtPageStreamReader&) = delete;

  uint8_t ReadU8();
  uint16_t ReadU16();
  uint32_t ReadU32();
  int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
  float ReadF32();
  // Any byte but 0 reads as true.
  bool ReadBool() { return ReadU8() != 0; }
  TRectF ReadRect();
  String ReadStr();
  // An enumeration byte; above Last is an error.
  uint8_t ReadEnum(uint8_t Last, std::string_view What);
  // An int32 count of items of ItemSize bytes each that must fit in the bytes left; a
  // negative count is an error.
  int32_t ReadCount(size_t ItemSize, std::string_view What);
  void ReadBytes(uint8_t* P, size_t Count);
  void Skip(size_t Count);

  // Bytes from the start of the list to the next unread one.
  int64_t Offset() const { return FConsumed; }
  int64_t BytesLeft() const { return FTotal - FConsumed; }
  // Named in error messages: the record being read.
  void SetContext(std::string_view Context) { FContext = Context; }
  // Raise EHtPageStreamError naming the offset (by default the next unread byte).
  [[noreturn]] void Fail(std::string_view What) const;
  [[noreturn]] void FailAt(int64_t Offset, std::string_view What) const;

 private:
  // Makes Count bytes available in the buffer, or fails.
  const uint8_t* Take(size_t Count);

  platform::TStream& FStream;
  std::vector<uint8_t> FBuffer;
  size_t FStart = 0;
  size_t FEnd = 0;
  int64_t FTotal = 0;
  int64_t FConsumed = 0;
  std::string_view FContext;
};

}  // namespace vyk
