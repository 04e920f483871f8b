// Little-endian reads inside one metafile record. The reader never leaves its record:
// a read that would end past the record's last byte raises ERecordOverrun, which the
// converter takes as the end of the picture (the record lies about its contents).
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "vyk/htutils/Geometry.h"

namespace vyk {

// A record whose fields, counts or offsets reach past its own size.
class ERecordOverrun {};

class TMetafileReader {
 public:
  TMetafileReader(std::span<const uint8_t> Bytes, size_t Start, size_t End)
      : FBytes(Bytes), FStart(Start), FPos(Start), FEnd(End <= Bytes.size() ? End : Bytes.size()) {}

  size_t Start() const { return FStart; }
  size_t Position() const { return FPos; }
  size_t End() const { return FEnd; }
  size_t Remaining() const { return FEnd - FPos; }
  // At least Count bytes are left (Count may be any size).
  bool Holds(uint64_t Count) const { return Count <= Remaining(); }

  // Moves to an offset from the record's start; an offset outside the record raises.
  void SeekFromStart(uint64_t Offset) {
    if (Offset > FEnd - FStart) throw ERecordOverrun();
    FPos = FStart + static_cast<size_t>(Offset);
  }
  void Skip(uint64_t Count) {
    Need(Count);
    FPos += static_cast<size_t>(Count);
  }

  uint8_t U8() { return Take<uint8_t>(); }
  uint16_t U16() { return Take<uint16_t>(); }
  int16_t I16() { return Take<int16_t>(); }
  uint32_t U32() { return Take<uint32_t>(); }
  int32_t I32() { return Take<int32_t>(); }
  float F32() { return Take<float>(); }
  // Four 32-bit values: left, top, right, bottom.
  TRect Rect32() {
    TRect r;
    r.Left = I32();
    r.Top = I32();
    r.Right = I32();
    r.Bottom = I32();
    return r;
  }
  // Count bytes at the position, which moves past them.
  std::span<const uint8_t> Bytes(uint64_t Count) {
    Need(Count);
    const auto out = FBytes.subspan(FPos, static_cast<size_t>(Count));
    FPos += static_cast<size_t>(Count);
    return out;
  }

 private:
  void Need(uint64_t Count) const {
    if (!Holds(Count)) throw ERecordOverrun();
  }
  template <class T>
  T Take() {
    Need(sizeof(T));
    T v;
    std::memcpy(&v, FBytes.data() + FPos, sizeof v);
    FPos += sizeof v;
    return v;
  }

  std::span<const uint8_t> FBytes;
  size_t FStart;
  size_t FPos;
  size_t FEnd;
};

}  // namespace vyk
