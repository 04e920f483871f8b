// Writing zip archives (PKWARE APPNOTE 6.3.10, without its ZIP64 extensions) to a
// caller's stream: each entry's local header, its data stored or deflated (zlib's raw
// deflate) with its CRC-32, then the central directory and its end record. An archive
// the format's 32-bit fields cannot describe (more than 65,535 entries, or a size or
// offset from 4 GiB on) raises EZipError instead of writing a damaged one.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/rtl/ZipArchive.h"

namespace platform {

class TStream;

enum class TZipCompression : uint8_t { zcStored, zcDeflated };

// The most entries and the largest size or offset the format's fields hold.
constexpr uint32_t kZipMaxEntries = 0xFFFF;
constexpr uint64_t kZipMaxOffset = 0xFFFFFFFEu;

class TZipWriter {
 public:
  // The archive starts at the stream's position; the stream is borrowed and must
  // outlive the writer.
  explicit TZipWriter(TStream& AStream);
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // Writes one entry under Name as it is (the caller checks it; a name with bytes past
  // ASCII is marked UTF-8). A deflated entry that would not shrink is stored. Modified
  // is the entry's local time (0: the format's first day, 1980-01-01, for archives
  // that do not change from run to run). EZipError past the format's limits, for a
  // name met before, an empty or overlong name, or after Finish.
  void Add(std::string_view Name, const void* Data, size_t Size, TZipCompression Compression, std::time_t Modified = 0);
  // The central directory and its end record; nothing can be added afterwards.
  void Finish();
  bool Finished() const { return FFinished; }
  int64_t Count() const { return static_cast<int64_t>(FEntries.size()); }
  const std::string& Name(int64_t Index) const { return FEntries.at(static_cast<size_t>(Index)).Name; }
  // The bytes written so far.
  uint64_t Written() const { return FWritten; }

 private:
  struct TEntry {
    std::string Name;
    uint16_t Flags = 0;
    uint16_t Method = 0;
    uint16_t Time = 0;
    uint16_t Date = 0;
    uint32_t Crc = 0;
    uint32_t CompressedSize = 0;
    uint32_t Size = 0;
    uint32_t Offset = 0;
  };
  void Put(const void* Bytes, size_t Count);

  TStream& FStream;
  std::vector<TEntry> FEntries;
  std::unordered_set<std::string> FNames;
  uint64_t FWritten = 0;
  bool FFinished = false;
};

}  // namespace platform
