#include "vyk/htoffice/officeart/OfficeArtRecord.h"

#include <algorithm>

#include "platform/rtl/BinaryStream.h"

namespace vyk {

namespace {

template <class T>
bool ReadLittle(platform::TStream& Stream, T& Value) {
  uint8_t bytes[sizeof(T)];
  size_t got = 0;
  while (got < sizeof(T)) {
    const size_t n = Stream.Read(bytes + got, sizeof(T) - got);
    if (n == 0) return false;
    got += n;
  }
  std::make_unsigned_t<T> v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::make_unsigned_t<T>>(bytes[i]) << (8 * i);
  Value = static_cast<T>(v);
  return true;
}

// The two arrays of a shape's geometry whose complex length the table does not give:
// [MS-ODRAW] 2.3.6.4 pVertices and 2.3.6.8 pSegmentInfo (IMsoArray headers).
constexpr uint16_t kVerticesId = 0x0145;
constexpr uint16_t kSegmentInfoId = 0x0146;
constexpr uint16_t kComplexFlag = 0x8000;
constexpr uint16_t kFlagBits = 0xC000;
constexpr int64_t kEntrySize = 6;
constexpr int64_t kArrayHeaderSize = 6;
// An element size of 0xFFF0 stands for half-size points of 4 bytes.
constexpr uint16_t kHalfElementSize = 0xFFF0;

}  // namespace

bool ReadU8(platform::TStream& Stream, uint8_t& Value) { return ReadLittle(Stream, Value); }
bool ReadU16(platform::TStream& Stream, uint16_t& Value) { return ReadLittle(Stream, Value); }
bool ReadI16(platform::TStream& Stream, int16_t& Value) { return ReadLittle(Stream, Value); }
bool ReadU32(platform::TStream& Stream, uint32_t& Value) { return ReadLittle(Stream, Value); }
bool ReadI32(platform::TStream& Stream, int32_t& Value) { return ReadLittle(Stream, Value); }

void SkipToEnd(platform::TStream& Stream, int64_t End) { Stream.Seek(End, platform::SeekOrigin::Beginning); }

std::vector<uint8_t> ReadOfficeArtBytes(platform::TStream& Stream, int64_t Count) {
  const int64_t left = Stream.Size() - Stream.Position();
  std::vector<uint8_t> bytes(static_cast<size_t>(std::clamp<int64_t>(Count, 0, std::max<int64_t>(left, 0))));
  size_t got = 0;
  while (got < bytes.size()) {
    const size_t n = Stream.Read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

bool ReadOfficeArtRecordHeader(platform::TStream& Stream, int64_t Limit, TOfficeArtRecordHeader& Header) {
  const int64_t start = Stream.Position();
  if (Limit - start < 8) return false;
  uint16_t verInstance = 0, type = 0;
  uint32_t length = 0;
  if (!ReadU16(Stream, verInstance) || !ReadU16(Stream, type) || !ReadU32(Stream, length)) return false;
  Header.VerInstance = verInstance;
  Header.RecType = type;
  Header.Length = length;
  Header.Start = start + 8;
  Header.End = std::min<int64_t>(Header.Start + length, Limit);
  return true;
}

void ReadOfficeArtProperties(TOfficeArtProperties& Properties, platform::TStream& Stream,
                             const TOfficeArtRecordHeader& Header) {
  const int64_t end = Header.End;
  const size_t first = Properties.size();
  // Never more entries than the record's bytes hold, whatever the instance says.
  const int64_t room = std::max<int64_t>(0, (end - Stream.Position()) / kEntrySize);
  const int64_t count = std::min<int64_t>(Header.Instance(), room);
  std::vector<uint16_t> rawIds;
  rawIds.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    TOfficeArtProperty entry;
    uint16_t id = 0;
    if (!ReadU16(Stream, id) || !ReadI32(Stream, entry.Value)) break;
    rawIds.push_back(id);
    entry.Id = id & ~kFlagBits;
    Properties.push_back(std::move(entry));
  }
  for (size_t i = 0; i < rawIds.size(); ++i) {
    if (!(rawIds[i] & kComplexFlag)) continue;
    TOfficeArtProperty& entry = Properties[first + i];
    const int64_t left = end - Stream.Position();
    int64_t length = static_cast<uint32_t>(entry.Value);
    if (entry.Id == kVerticesId || entry.Id == kSegmentInfoId) {
      if (left < kArrayHeaderSize) break;
      const int64_t at = Stream.Position();
      uint16_t elements = 0, allocated = 0, elementSize = 0;
      if (!ReadU16(Stream, elements) || !ReadU16(Stream, allocated) || !ReadU16(Stream, elementSize)) break;
      Stream.Seek(at, platform::SeekOrigin::Beginning);
      const int64_t size = elementSize == kHalfElementSize ? 4 : elementSize;
      length = elements * size + kArrayHeaderSize;
    }
    // A datum longer than what is left ends the table: its declared size is not believed.
    if (length > left) break;
    entry.ComplexData = ReadOfficeArtBytes(Stream, length);
  }
  SkipToEnd(Stream, end);
}

const TOfficeArtProperty* FindOfficeArtProperty(const TOfficeArtProperties& Properties, uint16_t Id) {
  for (auto it = Properties.rbegin(); it != Properties.rend(); ++it)
    if (it->Id == Id) return &*it;
  return nullptr;
}

}  // namespace vyk
