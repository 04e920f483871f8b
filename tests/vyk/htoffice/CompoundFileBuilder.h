// Writes small compound files ([MS-CFB]) for the container's tests: sector 0 holds the
// FAT, the directory follows, then the mini FAT, the mini stream and the regular
// streams, each in consecutive sectors. Entries hang from the root as a chain of right
// siblings unless added unlinked; an unused entry can be placed anywhere. After Build,
// the FAT and the directory can be patched in the bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tests::office {

// Collects entries and lays them out as the bytes of a compound file. Tests call Add, AddStorage
// and AddUnused in directory order, then Build, which first packs small streams into the mini
// stream, then gives sectors to everything, and writes the directory only once the start sectors
// are known. Entry numbers count from the root at 0, so number n is Entries[n - 1]. SetFat and
// SetEntry32 change a built copy and depend on the DirectoryStart and SectorShift of that Build.
class TCompoundFileBuilder {
 public:
  // Ends a chain, and is also the start of a stream without data.
  static constexpr int32_t kEnd = -2;
  static constexpr int32_t kFree = -1;

  struct TEntry {
    std::u16string Name;
    uint8_t Type = 2;  // 0 unused, 1 storage, 2 stream
    std::vector<uint8_t> Data;
    bool Linked = true;
    int32_t Parent = 0;  // the storage (entry index) it hangs under
    // Filled by Build.
    int32_t Start = kEnd;
    // Start counts mini sectors when this is true, regular sectors otherwise.
    bool Mini = false;
  };

  uint16_t SectorShift = 9;
  uint16_t MiniShift = 6;
  // Only sizes strictly below this go to the mini stream; 4096 bytes exactly get regular sectors.
  uint32_t Cutoff = 4096;

  int32_t Add(std::u16string Name, std::vector<uint8_t> Data, bool Linked = true, int32_t Parent = 0) {
    TEntry e;
    e.Name = std::move(Name);
    e.Data = std::move(Data);
    e.Linked = Linked;
    e.Parent = Parent;
    Entries.push_back(std::move(e));
    return static_cast<int32_t>(Entries.size());  // the root is entry 0
  }
  int32_t AddStorage(std::u16string Name) {
    const int32_t index = Add(std::move(Name), {});
    Entries.back().Type = 1;
    return index;
  }
  // The unused entry still takes a directory number, so entries added after it move up by one.
  void AddUnused() {
    TEntry e;
    e.Type = 0;
    e.Linked = false;
    Entries.push_back(std::move(e));
  }

  std::vector<uint8_t> Build() {
    const size_t ss = size_t{1} << SectorShift, ms = size_t{1} << MiniShift;
    std::vector<int32_t> miniFat;
    std::vector<uint8_t> mini;
    for (TEntry& e : Entries) {
      if (e.Type != 2 || e.Data.empty() || e.Data.size() >= Cutoff) continue;
      e.Mini = true;
      e.Start = static_cast<int32_t>(mini.size() / ms);
      // With 64-byte mini sectors, 100 bytes take 2: the first links to Start + 1, the second
      // holds kEnd.
      const size_t n = (e.Data.size() + ms - 1) / ms;
      for (size_t i = 0; i < n; ++i) miniFat.push_back(i + 1 < n ? e.Start + static_cast<int32_t>(i) + 1 : kEnd);
      mini.insert(mini.end(), e.Data.begin(), e.Data.end());
      // Padding keeps the next Start exact: 100 bytes grow by 28 to 128. The outer modulo adds
      // nothing when the size is already a multiple.
      mini.resize(mini.size() + (ms - mini.size() % ms) % ms);
    }
    Fat.assign(1, -3);  // sector 0: the FAT itself
    // Slot 0 is held for the FAT. body and Fat grow together from here, so an index in either is
    // the sector number.
    std::vector<std::vector<uint8_t>> body(1);
    const auto place = [&](const std::vector<uint8_t>& Data) {
      if (Data.empty()) return kEnd;
      const int32_t first = static_cast<int32_t>(body.size());
      const size_t n = (Data.size() + ss - 1) / ss;
      for (size_t i = 0; i < n; ++i) {
        std::vector<uint8_t> sector(ss);
        std::memcpy(sector.data(), Data.data() + i * ss, std::min(ss, Data.size() - i * ss));
        body.push_back(sector);
        Fat.push_back(i + 1 < n ? first + static_cast<int32_t>(i) + 1 : kEnd);
      }
      return first;
    };
    // Reserves the directory's sectors with filler, because its entries need start sectors that
    // are handed out only below.
    DirectoryStart = place(std::vector<uint8_t>((Entries.size() + 1) * 128, 0xEE));
    std::vector<uint8_t> miniFatBytes;
    for (int32_t v : miniFat) Put32(miniFatBytes, v);
    const int32_t miniFatStart = place(miniFatBytes);
    const int32_t miniStart = place(mini);
    for (TEntry& e : Entries)
      if (e.Type == 2 && !e.Mini) e.Start = place(e.Data);
    // The directory.
    std::vector<uint8_t> dir;
    const auto entry = [&](const std::u16string& Name, uint8_t Type, int32_t Left, int32_t Right, int32_t Child,
                           int32_t Start, uint32_t Size) {
      std::vector<uint8_t> e(128, 0);
      // 31 characters fill 62 of the field's 64 bytes, which leaves room for the closing zero.
      for (size_t i = 0; i < Name.size() && i < 31; ++i) {
        e[2 * i] = static_cast<uint8_t>(Name[i]);
        e[2 * i + 1] = static_cast<uint8_t>(Name[i] >> 8);
      }
      // The length is in bytes and counts the closing zero: "Big" gives 8.
      const uint16_t nameLength = Type == 0 ? 0 : static_cast<uint16_t>((Name.size() + 1) * 2);
      e[64] = static_cast<uint8_t>(nameLength);
      e[65] = static_cast<uint8_t>(nameLength >> 8);
      e[66] = Type;
      e[67] = 1;
      Set32(e, 68, Left);
      Set32(e, 72, Right);
      Set32(e, 76, Child);
      Set32(e, 116, Start);
      Set32(e, 120, static_cast<int32_t>(Size));
      dir.insert(dir.end(), e.begin(), e.end());
    };
    // Children of each storage as a chain of right siblings, in the order added.
    const auto nextSibling = [&](size_t I) {
      // Unlinked entries are passed over, so no sibling or child field leads to them.
      for (size_t k = I + 1; k < Entries.size(); ++k)
        if (Entries[k].Linked && Entries[k].Parent == Entries[I].Parent) return static_cast<int32_t>(k + 1);
      return -1;
    };
    const auto firstChild = [&](int32_t Storage) {
      for (size_t k = 0; k < Entries.size(); ++k)
        if (Entries[k].Linked && Entries[k].Parent == Storage) return static_cast<int32_t>(k + 1);
      return -1;
    };
    // The root's start and size describe the mini stream, padding included.
    entry(u"Root Entry", 5, -1, -1, firstChild(0), mini.empty() ? kEnd : miniStart,
          static_cast<uint32_t>(mini.size()));
    for (size_t i = 0; i < Entries.size(); ++i) {
      const TEntry& e = Entries[i];
      entry(e.Name, e.Type, -1, e.Linked ? nextSibling(i) : -1, e.Type == 1 ? firstChild(static_cast<int32_t>(i + 1)) : -1,
            e.Type == 2 ? e.Start : 0, static_cast<uint32_t>(e.Data.size()));
    }
    // Rounds up to the sectors reserved above: 3 entries are 384 bytes and become 512. The zeros
    // read as unused entries.
    dir.resize(body.size() > 1 ? ((dir.size() + ss - 1) / ss) * ss : dir.size(), 0);
    for (size_t i = 0; i < dir.size() / ss; ++i)
      std::memcpy(body[static_cast<size_t>(DirectoryStart) + i].data(), dir.data() + i * ss, ss);
    std::vector<uint8_t> fat;
    for (int32_t v : Fat) Put32(fat, v);
    // The FAT has this one sector, so a file may have at most ss / 4 sectors, 128 at 512 bytes.
    // The 0xFF bytes mark the remaining slots as kFree.
    fat.resize(ss, 0xFF);
    body[0] = fat;
    // The header.
    std::vector<uint8_t> out(512, 0);
    const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(out.data(), signature, 8);
    out[24] = 0x3E, out[26] = 3, out[28] = 0xFE, out[29] = 0xFF;
    out[30] = static_cast<uint8_t>(SectorShift), out[32] = static_cast<uint8_t>(MiniShift);
    Set32(out, 44, 1);
    Set32(out, 48, DirectoryStart);
    Set32(out, 56, static_cast<int32_t>(Cutoff));
    Set32(out, 60, miniFatBytes.empty() ? kEnd : miniFatStart);
    Set32(out, 64, miniFatBytes.empty() ? 0 : static_cast<int32_t>((miniFatBytes.size() + ss - 1) / ss));
    Set32(out, 68, kEnd);
    // The first of 109 FAT locations names sector 0; the loop marks the other 108 free, up to byte
    // 512.
    Set32(out, 76, 0);
    for (int i = 1; i < 109; ++i) Set32(out, 76 + 4 * i, kFree);
    out.resize(ss, 0);  // the header takes a whole first sector
    for (const auto& s : body) out.insert(out.end(), s.begin(), s.end());
    return out;
  }

  // Patches of a built file (sector size of 512 bytes or more).
  void SetFat(std::vector<uint8_t>& File, int32_t Sector, int32_t Value) const {
    Set32(File, SectorOffset(0) + 4 * static_cast<size_t>(Sector), Value);
  }
  // Field at Offset of directory entry Index (0 is the root).
  void SetEntry32(std::vector<uint8_t>& File, int32_t Index, size_t Offset, int32_t Value) const {
    // Directory sectors are consecutive, so plain arithmetic reaches any entry: with the directory
    // in sector 1, offset 72 of entry 2 is 1024 + 256 + 72 = 1352.
    Set32(File, SectorOffset(DirectoryStart) + 128 * static_cast<size_t>(Index) + Offset, Value);
  }
  size_t SectorOffset(int32_t Sector) const { return (static_cast<size_t>(Sector) + 1) << SectorShift; }

  std::vector<TEntry> Entries;
  // As Build left it; SetFat changes only the bytes passed to it.
  std::vector<int32_t> Fat;
  int32_t DirectoryStart = 0;

 private:
  static void Put32(std::vector<uint8_t>& To, int32_t V) {
    for (int i = 0; i < 4; ++i) To.push_back(static_cast<uint8_t>(static_cast<uint32_t>(V) >> (8 * i)));
  }
  // Overwrites four bytes, low byte first, without growing To: -2 becomes FE FF FF FF.
  static void Set32(std::vector<uint8_t>& To, size_t At, int32_t V) {
    for (int i = 0; i < 4; ++i) To[At + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(V) >> (8 * i));
  }
};

// Test data that starts at Seed and rises by 7 modulo 256, so streams with different seeds differ
// from their first byte: seed 3 gives 3, 10, 17.
inline std::vector<uint8_t> Bytes(size_t N, uint8_t Seed = 1) {
  std::vector<uint8_t> b(N);
  for (size_t i = 0; i < N; ++i) b[i] = static_cast<uint8_t>(Seed + i * 7);
  return b;
}

}  // namespace tests::office
