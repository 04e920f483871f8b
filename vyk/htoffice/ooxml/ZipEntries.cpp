#include "vyk/htoffice/ooxml/ZipEntries.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/OfficeErrors.h"

namespace vyk {

namespace {

using platform::TZipArchive;
using platform::TZipEntryInfo;

uint32_t U32At(const THtBytes& Bytes, uint64_t At) {
  const uint8_t* p = Bytes.data() + At;
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// APPNOTE 4.3.9: the descriptor's signature is optional, the CRC comes first after it.
constexpr uint32_t kDescriptorSignature = 0x08074B50;
// The largest declared size whose buffer, with the descriptor's 8 bytes, a 32-bit
// length still counts.
constexpr uint64_t kMaxDescriptorEntrySize = 0x7FFFFFF7;

std::string Quoted(const TZipEntryInfo& Entry) { return "\"" + Entry.Name + "\""; }

// The most bytes the entry may inflate to: the size limit, or the ratio limit over its
// stored bytes (which lie inside the archive) when that is lower.
uint64_t InflateLimit(const TZipEntryInfo& Entry) {
  if (Entry.CompressedSize >= kMaxZipEntrySize / kMaxZipInflateRatio) return kMaxZipEntrySize;
  return std::min(kMaxZipEntrySize, std::max(kZipRatioGraceSize, Entry.CompressedSize * kMaxZipInflateRatio));
}

[[noreturn]] void RaiseTooLarge(const TZipEntryInfo& Entry) {
  if (InflateLimit(Entry) == kMaxZipEntrySize)
    throw EHtOfficeFileCorrupted("The package is damaged: zip entry " + Quoted(Entry) + " inflates past " +
                                 std::to_string(kMaxZipEntrySize) + " bytes");
  throw EHtOfficeFileCorrupted("The package is damaged: zip entry " + Quoted(Entry) + " inflates to more than " +
                               std::to_string(kMaxZipInflateRatio) + " times its " +
                               std::to_string(Entry.CompressedSize) + " stored bytes");
}

// The entry read under its limit; a declared size past it is refused before reading.
THtBytes ReadLimited(const TZipArchive& Zip, int64_t Index, const TZipEntryInfo& Entry, bool* CrcMatched) {
  const uint64_t limit = InflateLimit(Entry);
  if (Entry.Size > limit) RaiseTooLarge(Entry);
  try {
    return CrcMatched ? Zip.ReadUnchecked(Index, limit, *CrcMatched) : Zip.Read(Index, limit);
  } catch (const platform::EZipEntryTooLarge&) {
    RaiseTooLarge(Entry);
  }
}

uint32_t Crc32Of(const THtBytes& Bytes) {
  uLong crc = crc32(0, nullptr, 0);
  // zlib counts in uInt: long data go through in pieces.
  for (size_t at = 0; at < Bytes.size();) {
    const uInt n = static_cast<uInt>(std::min<size_t>(Bytes.size() - at, 1u << 30));
    crc = crc32(crc, Bytes.data() + at, n);
    at += n;
  }
  return static_cast<uint32_t>(crc);
}

// Cuts Bytes to the entry's declared size when its descriptor follows there; the cut
// data must then match the CRC that libzip could not check over the longer data.
bool TrimAtDescriptor(THtBytes& Bytes, int64_t Index, const TZipEntryInfo& Entry) {
  if (Entry.Size >= Bytes.size() || !HasTrailingDescriptor(Bytes, Entry.Size, Entry.Crc)) return false;
  Bytes.resize(static_cast<size_t>(Entry.Size));
  if (Crc32Of(Bytes) != Entry.Crc)
    throw platform::EZipError("Cannot read zip entry " + std::to_string(Index) + ": CRC error");
  return true;
}

int64_t IndexOrRaise(const TZipArchive& Zip, std::string_view Name) {
  const int64_t index = Zip.IndexOf(Name);
  if (index < 0) throw platform::EZipError("No zip entry \"" + std::string(Name) + "\"");
  return index;
}

}  // namespace

bool HasTrailingDescriptor(const THtBytes& Bytes, uint64_t Size, uint32_t Crc) {
  const uint64_t n = Bytes.size();
  if (Size <= n && n - Size >= 8 && U32At(Bytes, Size) == kDescriptorSignature && U32At(Bytes, Size + 4) == Crc)
    return true;
  return Size <= n && n - Size >= 4 && U32At(Bytes, Size) == Crc;
}

THtBytes ReadZipEntryTrimmed(const TZipArchive& Zip, int64_t Index) {
  const TZipEntryInfo entry = Zip.Entry(Index);
  // Only a stored entry can read longer than it declares: its stored bytes are its data.
  if (entry.Method != 0 || entry.CompressedSize <= entry.Size) return ReadLimited(Zip, Index, entry, nullptr);
  bool crcMatched = true;
  THtBytes bytes = ReadLimited(Zip, Index, entry, &crcMatched);
  if (!TrimAtDescriptor(bytes, Index, entry) && !crcMatched)
    throw platform::EZipError("Cannot read zip entry " + std::to_string(Index) + ": CRC error");
  return bytes;
}

THtBytes ReadZipPart(const TZipArchive& Zip, std::string_view Name) {
  return ReadZipEntryTrimmed(Zip, IndexOrRaise(Zip, Name));
}

void ReadZipStreamTrimmed(const TZipArchive& Zip, int64_t Index, std::unique_ptr<platform::TStream>& Stream,
                          TZipEntryInfo& Header) {
  Stream.reset();
  Header = Zip.Entry(Index);
  if (Header.DataDescriptor && Header.Method == 0 && Header.Size <= kMaxDescriptorEntrySize) {
    bool crcMatched = true;
    THtBytes bytes = ReadLimited(Zip, Index, Header, &crcMatched);
    // What a buffer of the declared size and the descriptor's 8 bytes holds.
    if (bytes.size() > Header.Size + 8) bytes.resize(static_cast<size_t>(Header.Size + 8));
    if (TrimAtDescriptor(bytes, Index, Header) || (crcMatched && bytes.size() == Header.Size)) {
      Stream = std::make_unique<platform::TMemoryStream>(std::move(bytes));
      return;
    }
  }
  // Otherwise the entry is read afresh.
  Stream = std::make_unique<platform::TMemoryStream>(ReadZipEntryTrimmed(Zip, Index));
}

void OpenZipPartStream(const TZipArchive& Zip, std::string_view Name, std::unique_ptr<platform::TStream>& Stream,
                       TZipEntryInfo& Header) {
  ReadZipStreamTrimmed(Zip, IndexOrRaise(Zip, Name), Stream, Header);
}

}  // namespace vyk
