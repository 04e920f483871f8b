#include "vyk/htcanvas/PageStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace vyk {

namespace {

constexpr size_t kReadChunk = 64 * 1024;

}  // namespace

// --- writer ---

void THtPageStreamWriter::WriteU16(uint16_t Value) {
  FData.push_back(static_cast<uint8_t>(Value));
  FData.push_back(static_cast<uint8_t>(Value >> 8));
}

void THtPageStreamWriter::WriteU32(uint32_t Value) {
  for (int shift = 0; shift < 32; shift += 8) FData.push_back(static_cast<uint8_t>(Value >> shift));
}

void THtPageStreamWriter::WriteF32(float Value) { WriteU32(std::bit_cast<uint32_t>(Value)); }

void THtPageStreamWriter::WriteRect(const TRectF& R) {
  WriteF32(R.Left);
  WriteF32(R.Top);
  WriteF32(R.Right);
  WriteF32(R.Bottom);
}

void THtPageStreamWriter::WriteStr(std::u16string_view S) {
  WriteI32(static_cast<int32_t>(S.size()));
  for (char16_t c : S) WriteU16(static_cast<uint16_t>(c));
}

void THtPageStreamWriter::WriteBytes(const uint8_t* P, size_t Count) {
  if (Count) FData.insert(FData.end(), P, P + Count);
}

void THtPageStreamWriter::FlushTo(platform::TStream& ST) {
  if (!FData.empty()) ST.WriteBuffer(FData.data(), FData.size());
  FData.clear();
}

// --- reader ---

THtPageStreamReader::THtPageStreamReader(platform::TStream& ST) : FStream(ST) {
  const int64_t position = ST.Position();
  FTotal = std::max<int64_t>(0, ST.Size() - position);
}

THtPageStreamReader::~THtPageStreamReader() {
  // Give back what was buffered and not read, so the stream stands after the list.
  if (FEnd > FStart) {
    try {
      FStream.Seek(-static_cast<int64_t>(FEnd - FStart), platform::SeekOrigin::Current);
    } catch (...) {
    }
  }
}

void THtPageStreamReader::Fail(std::string_view What) const { FailAt(FConsumed, What); }

void THtPageStreamReader::FailAt(int64_t Offset, std::string_view What) const {
  std::string message = "Page stream: ";
  message += What;
  message += " at offset " + std::to_string(Offset);
  if (!FContext.empty()) {
    message += " (";
    message += FContext;
    message += " record)";
  }
  throw EHtPageStreamError(std::string_view(message));
}

const uint8_t* THtPageStreamReader::Take(size_t Count) {
  if (static_cast<int64_t>(Count) > BytesLeft()) Fail("the stream ends early");
  if (FEnd - FStart < Count) {
    // Keep the unread tail, then fill up to a chunk (or the whole field).
    const size_t kept = FEnd - FStart;
    if (FStart > 0 && kept) std::memmove(FBuffer.data(), FBuffer.data() + FStart, kept);
    FStart = 0;
    FEnd = kept;
    const size_t want = std::max(Count, std::min<size_t>(kReadChunk, static_cast<size_t>(BytesLeft())));
    if (FBuffer.size() < want) FBuffer.resize(want);
    while (FEnd < Count) {
      const size_t got = FStream.Read(FBuffer.data() + FEnd, want - FEnd);
      if (got == 0) Fail("the stream ends early");
      FEnd += got;
    }
  }
  const uint8_t* p = FBuffer.data() + FStart;
  FStart += Count;
  FConsumed += static_cast<int64_t>(Count);
  return p;
}

uint8_t THtPageStreamReader::ReadU8() { return *Take(1); }

uint16_t THtPageStreamReader::ReadU16() {
  const uint8_t* p = Take(2);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t THtPageStreamReader::ReadU32() {
  const uint8_t* p = Take(4);
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

float THtPageStreamReader::ReadF32() { return std::bit_cast<float>(ReadU32()); }

TRectF THtPageStreamReader::ReadRect() {
  TRectF r;
  r.Left = ReadF32();
  r.Top = ReadF32();
  r.Right = ReadF32();
  r.Bottom = ReadF32();
  return r;
}

String THtPageStreamReader::ReadStr() {
  const int32_t count = ReadCount(2, "string");
  String s(static_cast<size_t>(count), u'\0');
  const uint8_t* p = Take(static_cast<size_t>(count) * 2);
  for (int32_t i = 0; i < count; ++i) s[static_cast<size_t>(i)] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  return s;
}

uint8_t THtPageStreamReader::ReadEnum(uint8_t Last, std::string_view What) {
  const uint8_t value = ReadU8();
  if (value > Last) FailAt(FConsumed - 1, std::string(What) + " " + std::to_string(value) + " out of range");
  return value;
}

int32_t THtPageStreamReader::ReadCount(size_t ItemSize, std::string_view What) {
  const int32_t count = ReadI32();
  if (count < 0) FailAt(FConsumed - 4, "negative " + std::string(What) + " count " + std::to_string(count));
  if (static_cast<int64_t>(count) * static_cast<int64_t>(ItemSize) > BytesLeft())
    FailAt(FConsumed - 4, std::string(What) + " count " + std::to_string(count) + " larger than the bytes left");
  return count;
}

void THtPageStreamReader::ReadBytes(uint8_t* P, size_t Count) {
  // Large pictures go through in chunks rather than one buffer of their size.
  while (Count) {
    const size_t n = std::min(Count, kReadChunk);
    std::memcpy(P, Take(n), n);
    P += n;
    Count -= n;
  }
}

void THtPageStreamReader::Skip(size_t Count) {
  while (Count) {
    const size_t n = std::min(Count, kReadChunk);
    Take(n);
    Count -= n;
  }
}

}  // namespace vyk
