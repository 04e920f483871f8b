// Reading zip archives (PKWARE APPNOTE) over libzip, from a caller's stream: libzip
// reads the stream through a source callback, so the archive is never copied. libzip
// is opened the first time an archive is read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exception.h"

namespace platform {

class TStream;

// Not a zip archive, a damaged one, an entry that does not read, or no libzip.
class EZipError : public EInOutError {
 public:
  using EInOutError::EInOutError;
};

// An entry whose data pass the bytes the reader allows.
class EZipEntryTooLarge : public EZipError {
 public:
  using EZipError::EZipError;
};

struct TZipEntryInfo {
  // As the archive stores it.
  std::string Name;
  // 0 stored, 8 deflated, ...
  uint16_t Method = 0;
  uint64_t CompressedSize = 0;
  uint64_t Size = 0;
  uint32_t Crc = 0;
  // General-purpose flag bit 3: the sizes and CRC follow the data in a descriptor.
  bool DataDescriptor = false;
};

class TZipArchive {
 public:
  // The archive is the stream from its position to its end; the stream is borrowed
  // and must outlive the archive, and its position moves while the archive reads.
  explicit TZipArchive(TStream& AStream);
  ~TZipArchive();
  TZipArchive(const TZipArchive&) = delete;
  TZipArchive& operator=(const TZipArchive&) = delete;

  int64_t Count() const;
  // The entry of exactly that stored name; -1 when none.
  int64_t IndexOf(std::string_view Name) const;
  // Raises EZipError for an index outside the archive.
  TZipEntryInfo Entry(int64_t Index) const;
  // The entry's data, inflated; raises EZipEntryTooLarge past MaxBytes and EZipError
  // when it does not read.
  std::vector<uint8_t> Read(int64_t Index, uint64_t MaxBytes) const;
  // As Read, except that data which read to their end but do not match the entry's CRC
  // are answered, with CrcMatched false, for a caller that checks them its own way.
  std::vector<uint8_t> ReadUnchecked(int64_t Index, uint64_t MaxBytes, bool& CrcMatched) const;

  // libzip can be loaded (for tests of a program without it).
  static bool Available();

 private:
  struct TSource;
  std::vector<uint8_t> ReadData(int64_t Index, uint64_t MaxBytes, bool* CrcMatched) const;
  // The general-purpose flags of the central directory's entries, in order; read once.
  const std::vector<uint16_t>& Flags() const;

  std::unique_ptr<TSource> FSource;
  void* FArchive = nullptr;
  mutable std::vector<uint16_t> FFlags;
  mutable bool FFlagsRead = false;
};

}  // namespace platform
