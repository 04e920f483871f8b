#include "vyk/htfonts/OTFByteOrder.h"

#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/HtFontException.h"

namespace vyk {

std::string OTFTagText(uint32_t Tag) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((Tag >> (24 - 8 * i)) & 0xFF);
  return s;
}

void SwapWords(uint16_t* Values, size_t Count) {
  for (size_t i = 0; i < Count; ++i) Values[i] = SwapU16(Values[i]);
}

void SwapLongs(uint32_t* Values, size_t Count) {
  for (size_t i = 0; i < Count; ++i) Values[i] = SwapU32(Values[i]);
}

// --- TOTFReader ---

void TOTFReader::FailAt(size_t Pos, std::string_view What) const {
  std::string message = FTag ? "Font table '" + OTFTagText(FTag) + "': " : std::string("Font file: ");
  message += What;
  message += " at offset " + std::to_string(FBase + Pos);
  throw EHtFontException(message);
}

void TOTFReader::Fail(std::string_view What) const { FailAt(FPos, What); }

void TOTFReader::FailRoom(size_t Count, std::string_view What) const {
  FailAt(FPos, "no room for " + std::string(What) + " (" + std::to_string(Count) + " bytes)");
}

void TOTFReader::Seek(size_t Pos) {
  if (Pos > FSize) Fail("offset " + std::to_string(Pos) + " lies outside the data");
  FPos = Pos;
}

void TOTFReader::Skip(size_t Count) {
  Require(Count, "data");
  FPos += Count;
}

uint32_t TOTFReader::U24() {
  Require(3, "a value");
  const uint32_t v = (uint32_t(FData[FPos]) << 16) | (uint32_t(FData[FPos + 1]) << 8) | FData[FPos + 2];
  FPos += 3;
  return v;
}

void TOTFReader::Read(void* Dest, size_t Count) {
  Require(Count, "data");
  if (Count) std::memcpy(Dest, FData + FPos, Count);
  FPos += Count;
}

void TOTFReader::ReadBytes(std::vector<uint8_t>& Dest, size_t Count) {
  Require(Count, "data");
  Dest.assign(FData + FPos, FData + FPos + Count);
  FPos += Count;
}

size_t TOTFReader::ReadPadded(void* Dest, size_t Count) {
  const size_t got = Count < Remaining() ? Count : Remaining();
  if (got) std::memcpy(Dest, FData + FPos, got);
  if (got < Count) std::memset(static_cast<uint8_t*>(Dest) + got, 0, Count - got);
  FPos += got;
  return got;
}

TOTFReader TOTFReader::Sub(size_t Offset, size_t Length, std::string_view What) const {
  if (Offset > FSize || Length > FSize - Offset)
    FailAt(Offset, std::string(What) + " of " + std::to_string(Length) + " bytes lies outside its data");
  TOTFReader sub(FData + Offset, Length, FTag);
  sub.FBase = FBase + Offset;
  return sub;
}

void ReadWords(TOTFReader& Reader, std::vector<uint16_t>& Values, int64_t Count) {
  if (Count <= 0) return;
  Reader.Require(static_cast<size_t>(Count) * 2, "an array");
  Values.resize(static_cast<size_t>(Count));
  for (auto& v : Values) v = Reader.U16();
}

void ReadCountedWords(TOTFReader& Reader, std::vector<uint16_t>& Values) {
  const uint16_t count = Reader.U16();
  if (count) ReadWords(Reader, Values, count);
}

// --- writing ---

void WriteU8(platform::TStream& Stream, uint8_t Value) { Stream.WriteBuffer(&Value, 1); }

void WriteU16(platform::TStream& Stream, uint16_t Value) {
  const uint8_t b[2] = {uint8_t(Value >> 8), uint8_t(Value)};
  Stream.WriteBuffer(b, 2);
}

void WriteU32(platform::TStream& Stream, uint32_t Value) {
  const uint8_t b[4] = {uint8_t(Value >> 24), uint8_t(Value >> 16), uint8_t(Value >> 8), uint8_t(Value)};
  Stream.WriteBuffer(b, 4);
}

void WriteBytes(platform::TStream& Stream, const void* Data, size_t Count) {
  if (Count) Stream.WriteBuffer(Data, Count);
}

void WriteWords(platform::TStream& Stream, const std::vector<uint16_t>& Values, bool WithCount) {
  if (WithCount) WriteU16(Stream, static_cast<uint16_t>(Values.size()));
  std::vector<uint8_t> bytes(Values.size() * 2);
  for (size_t i = 0; i < Values.size(); ++i) {
    bytes[2 * i] = uint8_t(Values[i] >> 8);
    bytes[2 * i + 1] = uint8_t(Values[i]);
  }
  WriteBytes(Stream, bytes.data(), bytes.size());
}

void PadToFour(platform::TStream& Stream, int64_t Start) {
  static const uint8_t zeros[4] = {};
  const int64_t rest = (Stream.Position() - Start) & 3;
  if (rest) Stream.WriteBuffer(zeros, static_cast<size_t>(4 - rest));
}

uint32_t OTFChecksum(const uint8_t* Data, size_t Count) {
  uint32_t sum = 0;
  size_t i = 0;
  for (; i + 4 <= Count; i += 4)
    sum += (uint32_t{Data[i]} << 24) | (uint32_t{Data[i + 1]} << 16) | (uint32_t{Data[i + 2]} << 8) | Data[i + 3];
  uint32_t last = 0;
  for (int shift = 24; i < Count; ++i, shift -= 8) last |= uint32_t{Data[i]} << shift;
  return sum + last;
}

void WriteBlockAt(platform::TStream& Stream, int64_t Pos, const void* Data, size_t Count) {
  const int64_t back = Stream.Position();
  Stream.Seek(Pos, platform::SeekOrigin::Beginning);
  WriteBytes(Stream, Data, Count);
  Stream.Seek(back, platform::SeekOrigin::Beginning);
}

}  // namespace vyk
