// Writes small zip archives (PKWARE APPNOTE 4.3) for tests: stored or deflated entries,
// with a choice of a data descriptor after an entry (flag bit 3), of a writer that
// counted the descriptor into the entry's compressed size, of a declared size other
// than the real one or a CRC other than the data's, and of bytes before the archive.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tests {

struct TZipTestEntry {
  std::string Name;
  std::string Data;
  bool Descriptor = false;
  // Deflated (method 8) instead of stored.
  bool Deflate = false;
  // The central directory's compressed size takes in the descriptor's 16 bytes.
  bool DescriptorCounted = false;
  // The uncompressed size the headers declare; the real one when negative.
  int64_t DeclaredSize = -1;
  // The CRC the headers declare; the data's when negative.
  int64_t DeclaredCrc = -1;
};

// Raw deflate (RFC 1951) of Data at the best compression.
inline std::string DeflatedBytes(const std::string& Data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(Data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  z.avail_in = static_cast<uInt>(Data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::string ZipArchiveBytes(const std::vector<TZipTestEntry>& Entries) {
  std::string out, central;
  const auto u16 = [](std::string& S, uint32_t V) { S.push_back(char(V & 0xFF)), S.push_back(char(V >> 8 & 0xFF)); };
  const auto u32 = [&](std::string& S, uint32_t V) { u16(S, V & 0xFFFF), u16(S, V >> 16); };
  for (const TZipTestEntry& e : Entries) {
    const uint32_t crc = e.DeclaredCrc >= 0 ? static_cast<uint32_t>(e.DeclaredCrc)
                                            : static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.Data.data()),
                                                                          static_cast<uInt>(e.Data.size())));
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const std::string stored = e.Deflate ? DeflatedBytes(e.Data) : e.Data;
    const uint32_t size = static_cast<uint32_t>(e.DeclaredSize >= 0 ? e.DeclaredSize : int64_t(e.Data.size()));
    const uint32_t packed = static_cast<uint32_t>(stored.size());
    const uint32_t listed = packed + (e.DescriptorCounted ? 16 : 0);
    const uint16_t flags = e.Descriptor ? 8 : 0;
    const uint16_t method = e.Deflate ? 8 : 0;
    u32(out, 0x04034b50), u16(out, 20), u16(out, flags), u16(out, method), u16(out, 0), u16(out, 0x21);
    u32(out, e.Descriptor ? 0 : crc), u32(out, e.Descriptor ? 0 : packed), u32(out, e.Descriptor ? 0 : size);
    u16(out, static_cast<uint32_t>(e.Name.size())), u16(out, 0);
    out += e.Name + stored;
    if (e.Descriptor) u32(out, 0x08074b50), u32(out, crc), u32(out, packed), u32(out, size);
    u32(central, 0x02014b50), u16(central, 20), u16(central, 20), u16(central, flags), u16(central, method);
    u16(central, 0), u16(central, 0x21), u32(central, crc), u32(central, listed), u32(central, size);
    u16(central, static_cast<uint32_t>(e.Name.size())), u16(central, 0), u16(central, 0), u16(central, 0);
    u16(central, 0), u32(central, 0), u32(central, offset);
    central += e.Name;
  }
  const uint32_t cdOffset = static_cast<uint32_t>(out.size());
  out += central;
  u32(out, 0x06054b50), u16(out, 0), u16(out, 0), u16(out, static_cast<uint32_t>(Entries.size()));
  u16(out, static_cast<uint32_t>(Entries.size())), u32(out, static_cast<uint32_t>(central.size())), u32(out, cdOffset);
  u16(out, 0);
  return out;
}

}  // namespace tests
