/*
 * Writes a zip archive front to back, without seeking in the stream. Add computes an entry's CRC
 * and compressed size before writing anything, so the local header goes out complete and the data
 * follow it. The header fields stay in FEntries, with offsets counted by FWritten from the
 * archive's first byte, until Finish turns them into the central directory.
 */
#include "platform/rtl/ZipWriter.h"

#include <zlib.h>

#include <climits>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"

namespace platform {

namespace {

void Le16(std::string& Out, uint32_t V) {
  Out.push_back(static_cast<char>(V & 0xFF));
  Out.push_back(static_cast<char>((V >> 8) & 0xFF));
}

void Le32(std::string& Out, uint32_t V) {
  Le16(Out, V & 0xFFFF);
  Le16(Out, V >> 16);
}

[[noreturn]] void Refuse(std::string_view Why) { throw EZipError(Why); }

// Raw deflate (RFC 1951) of the bytes; empty when deflating fails.
std::string Deflated(const void* Data, size_t Size) {
  z_stream z{};
  // The negative window size selects raw deflate, without the zlib header and trailer that zip
  // entries do not have.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&z, static_cast<uLong>(Size)), '\0');
  z.next_in = static_cast<Bytef*>(const_cast<void*>(Data));
  z.avail_in = static_cast<uInt>(Size);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // deflateBound leaves room for the whole result, so one call with Z_FINISH is enough; anything
  // but Z_STREAM_END counts as failure.
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END ? out : std::string();
}

uint32_t Crc32Of(const void* Data, size_t Size) {
  uLong crc = crc32(0, nullptr, 0);
  const auto* p = static_cast<const Bytef*>(Data);
  // zlib takes at most UINT_MAX bytes a call.
  while (Size > 0) {
    const uInt n = static_cast<uInt>(Size > UINT_MAX ? UINT_MAX : Size);
    crc = crc32(crc, p, n);
    p += n;
    Size -= n;
  }
  return static_cast<uint32_t>(crc);
}

// The fields local and central headers share, from the flags to the name's length.
template <class TEntry>
void SharedFields(std::string& Out, const TEntry& E) {
  Le16(Out, E.Flags);
  Le16(Out, E.Method);
  Le16(Out, E.Time);
  Le16(Out, E.Date);
  Le32(Out, E.Crc);
  Le32(Out, E.CompressedSize);
  Le32(Out, E.Size);
  Le16(Out, static_cast<uint32_t>(E.Name.size()));
}

// MS-DOS date and time fields (APPNOTE 4.4.6); before 1980 is 1980-01-01.
void DosTime(std::time_t T, uint16_t& Time, uint16_t& Date) {
  Time = 0;
  Date = (1 << 5) | 1;
  if (T <= 0) return;
  std::tm tm{};
  // The year has 7 bits counted from 1980, so 2107 (tm_year 207) is the last that fits.
  if (!localtime_r(&T, &tm) || tm.tm_year < 80 || tm.tm_year > 207) return;
  // Seconds are kept in steps of two: 13:45:30 gives 13<<11 | 45<<5 | 15 = 28079.
  Time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  Date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

}  // namespace

TZipWriter::TZipWriter(TStream& AStream) : FStream(AStream) {}

void TZipWriter::Put(const void* Bytes, size_t Count) {
  FStream.WriteBuffer(Bytes, Count);
  FWritten += Count;
}

void TZipWriter::Add(std::string_view Name, const void* Data, size_t Size, TZipCompression Compression,
                     std::time_t Modified) {
  if (FFinished) Refuse("The zip archive is finished");
  if (Name.empty() || Name.size() > 0xFFFF) Refuse("A zip entry needs a name of 1 to 65535 bytes");
  if (FEntries.size() >= kZipMaxEntries) Refuse("A zip archive holds at most 65535 entries");
  if (FNames.count(std::string(Name)))
    throw EZipError(u"Zip entry '" + Utf8ToString(std::string(Name)) + u"' is in the archive already");
  // Also keeps the casts to 32 bits below, and zlib's input count in Deflated, from truncating.
  if (Size > kZipMaxOffset) Refuse("A zip entry of 4 GiB or more needs ZIP64, which is not written");
  TEntry e;
  e.Name = std::string(Name);
  for (char c : Name)
    if (static_cast<unsigned char>(c) >= 0x80) e.Flags |= 1u << 11;
  DosTime(Modified, e.Time, e.Date);
  e.Crc = Crc32Of(Data, Size);
  e.Size = static_cast<uint32_t>(Size);
  std::string packed;
  if (Compression == TZipCompression::zcDeflated && Size > 0) packed = Deflated(Data, Size);
  // Empty also means that deflating failed; either way the data are stored. 10 bytes that pack
  // into 12 go out as they are, with method 0.
  const bool deflate = !packed.empty() && packed.size() < Size;
  e.Method = deflate ? 8 : 0;
  const size_t dataSize = deflate ? packed.size() : Size;
  e.CompressedSize = static_cast<uint32_t>(dataSize);
  // 30 is the local header's fixed part. The test comes before the first Put, so a refused entry
  // leaves the stream untouched.
  if (FWritten + 30 + Name.size() + dataSize > kZipMaxOffset)
    Refuse("A zip archive of 4 GiB or more needs ZIP64, which is not written");
  e.Offset = static_cast<uint32_t>(FWritten);
  // APPNOTE 4.3.7: the local file header.
  std::string h;
  Le32(h, 0x04034b50);
  Le16(h, 20);
  SharedFields(h, e);
  Le16(h, 0);
  h.append(Name);
  Put(h.data(), h.size());
  if (dataSize) Put(deflate ? static_cast<const void*>(packed.data()) : Data, dataSize);
  // Recorded only once header and data are written, so an entry whose write raised is not listed
  // in the directory.
  FNames.insert(e.Name);
  FEntries.push_back(std::move(e));
}

void TZipWriter::Finish() {
  if (FFinished) return;
  const uint64_t start = FWritten;
  std::string d;
  // APPNOTE 4.3.12: a central directory header per entry.
  for (const TEntry& e : FEntries) {
    Le32(d, 0x02014b50);
    Le16(d, (3u << 8) | 20);  // made on Unix, by version 2.0
    Le16(d, 20);
    SharedFields(d, e);
    Le16(d, 0);
    Le16(d, 0);
    Le16(d, 0);
    Le16(d, 0);
    // A regular file readable by all (Unix mode in the high half).
    Le32(d, 0100644u << 16);
    Le32(d, e.Offset);
    d.append(e.Name);
  }
  const size_t directorySize = d.size();
  // 22 is the end record's size, its comment being empty. A refusal here writes nothing and leaves
  // FFinished false.
  if (start + directorySize + 22 > kZipMaxOffset)
    Refuse("A zip archive of 4 GiB or more needs ZIP64, which is not written");
  // APPNOTE 4.3.16: the end of central directory record.
  Le32(d, 0x06054b50);
  Le16(d, 0);
  Le16(d, 0);
  Le16(d, static_cast<uint32_t>(FEntries.size()));
  Le16(d, static_cast<uint32_t>(FEntries.size()));
  Le32(d, static_cast<uint32_t>(directorySize));
  Le32(d, static_cast<uint32_t>(start));
  Le16(d, 0);
  // Set before the write, so another Finish after a failed write does not append a second
  // directory.
  FFinished = true;
  Put(d.data(), d.size());
}

}  // namespace platform
