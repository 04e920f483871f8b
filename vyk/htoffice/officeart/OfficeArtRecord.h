// The 8-byte record header of the binary Office drawing and PowerPoint streams
// ([MS-ODRAW] 2.2.1 OfficeArtRecordHeader, [MS-PPT] 2.3.1 RecordHeader), little-endian
// reads that leave their target alone on a short read, and the property tables of a
// shape ([MS-ODRAW] 2.2.9 OfficeArtFOPT, 2.3 property entries).
#pragma once

#include <cstdint>
#include <vector>

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

// Containers nest no deeper than this while a drawing is walked; deeper ones are skipped.
constexpr int32_t kOfficeArtMaxDepth = 32;

struct TOfficeArtRecordHeader {
  uint16_t VerInstance = 0;
  uint16_t RecType = 0;
  uint32_t Length = 0;
  // The body's first byte and the byte after it, the end clipped to the container's.
  int64_t Start = 0;
  int64_t End = 0;

  int32_t Version() const { return VerInstance & 0xF; }
  int32_t Instance() const { return VerInstance >> 4; }
  bool IsContainer() const { return Version() == 0xF; }
  // The body's declared length fits in what its container has left.
  bool Fits() const { return End - Start == static_cast<int64_t>(Length); }
};

// Reads the header at the stream's position. False, and the header unchanged, when
// fewer than 8 bytes lie before Limit; the body end is clipped to Limit.
bool ReadOfficeArtRecordHeader(platform::TStream& Stream, int64_t Limit, TOfficeArtRecordHeader& Header);

// Little-endian reads: the value stays as it was when the stream delivers fewer bytes.
bool ReadU8(platform::TStream& Stream, uint8_t& Value);
bool ReadU16(platform::TStream& Stream, uint16_t& Value);
bool ReadI16(platform::TStream& Stream, int16_t& Value);
bool ReadU32(platform::TStream& Stream, uint32_t& Value);
bool ReadI32(platform::TStream& Stream, int32_t& Value);
// Up to Count bytes, never more than the stream has left.
std::vector<uint8_t> ReadOfficeArtBytes(platform::TStream& Stream, int64_t Count);
// Moves the position to the record's end.
void SkipToEnd(platform::TStream& Stream, int64_t End);

// One property entry: the id without its two flag bits, the value and, for a complex
// property, its data.
struct TOfficeArtProperty {
  uint16_t Id = 0;
  int32_t Value = 0;
  std::vector<uint8_t> ComplexData;
};
using TOfficeArtProperties = std::vector<TOfficeArtProperty>;

// Appends the entries of the property table whose header was just read (the instance
// gives their number), then the complex data of the entries flagged 0x8000 in order,
// then moves to the record's end. Counts and lengths are checked against the record's
// bytes: an entry table or a complex datum that does not fit ends the reading there.
void ReadOfficeArtProperties(TOfficeArtProperties& Properties, platform::TStream& Stream,
                             const TOfficeArtRecordHeader& Header);
// The last entry with that id; none when there is none.
const TOfficeArtProperty* FindOfficeArtProperty(const TOfficeArtProperties& Properties, uint16_t Id);
// A signed 16.16 fixed-point value.
inline double FixedToFloat(int32_t Value) { return Value / 65536.0; }

}  // namespace vyk
