// Writes small zip archives (PKWARE APPNOTE 4.3) of stored entries for tests, with a
// choice of a data descriptor after an entry (flag bit 3) and of bytes before the
// archive.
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
};

inline std::string ZipArchiveBytes(const std::vector<TZipTestEntry>& Entries) {
  std::string out, central;
  const auto u16 = [](std::string& S, uint32_t V) { S.push_back(char(V & 0xFF)), S.push_back(char(V >> 8 & 0xFF)); };
  const auto u32 = [&](std::string& S, uint32_t V) { u16(S, V & 0xFFFF), u16(S, V >> 16); };
  for (const TZipTestEntry& e : Entries) {
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.Data.data()), static_cast<uInt>(e.Data.size())));
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t size = static_cast<uint32_t>(e.Data.size());
    const uint16_t flags = e.Descriptor ? 8 : 0;
    u32(out, 0x04034b50), u16(out, 20), u16(out, flags), u16(out, 0), u16(out, 0), u16(out, 0x21);
    u32(out, e.Descriptor ? 0 : crc), u32(out, e.Descriptor ? 0 : size), u32(out, e.Descriptor ? 0 : size);
    u16(out, static_cast<uint32_t>(e.Name.size())), u16(out, 0);
    out += e.Name + e.Data;
    if (e.Descriptor) u32(out, 0x08074b50), u32(out, crc), u32(out, size), u32(out, size);
    u32(central, 0x02014b50), u16(central, 20), u16(central, 20), u16(central, flags), u16(central, 0);
    u16(central, 0), u16(central, 0x21), u32(central, crc), u32(central, size), u32(central, size);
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
