// TCDFContainer: a reader of the Compound File Binary format ([MS-CFB]), the sector
// container of Word, Excel and PowerPoint binary files, Outlook messages, OLE objects
// and encrypted OOXML packages. It checks the header, loads the allocation tables, the
// directory and the mini stream once, and hands out any stream of the directory as an
// in-memory copy. It only reads. Every damage is an EHtOfficeFileCorrupted.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"

namespace platform {
class TStream;
class TMemoryStream;
}  // namespace platform

namespace vyk {

using platform::String;

// One 128-byte directory entry ([MS-CFB] 2.6.1).
struct TCDFDirEntry {
  static constexpr uint8_t kUnused = 0;
  static constexpr uint8_t kStorage = 1;
  static constexpr uint8_t kStream = 2;
  static constexpr uint8_t kRoot = 5;

  // Up to 32 UTF-16 code units, ended by the first 0.
  String Name;
  uint16_t NameLength = 0;
  uint8_t ObjectType = kUnused;
  uint8_t Color = 0;
  int32_t LeftSibling = -1;
  int32_t RightSibling = -1;
  int32_t Child = -1;
  // After loading, the first 4 bytes hold the entry's parent index (little-endian).
  std::array<uint8_t, 16> ClassId{};
  uint32_t StateBits = 0;
  uint64_t CreationTime = 0;
  uint64_t ModificationTime = 0;
  int32_t StartSector = 0;
  // The low 32 bits of the stored size, as a signed number.
  int32_t Size = 0;

  // The entry that holds this one in the tree; -1 when it is not linked from the root.
  int32_t Parent() const;
};

class TCDFContainer {
 public:
  // Chains are bounded by these counts as well as by their visited marks.
  static constexpr int32_t kMaxDifatSectors = 1000000;
  static constexpr int32_t kMaxRootChainSectors = 1000001;
  static constexpr int32_t kMaxTreeVisits = 4096;

  // Reads the header from the stream's position (the container expects 0; sector
  // offsets count from the stream's start) and loads the tables. The stream is borrowed
  // and must outlive the container.
  explicit TCDFContainer(platform::TStream* AStream);
  ~TCDFContainer();
  TCDFContainer(const TCDFContainer&) = delete;
  TCDFContainer& operator=(const TCDFContainer&) = delete;

  // Whether two entry names are the same name: compound files compare names without
  // letter case.
  static bool SameEntryName(std::u16string_view A, std::u16string_view B);
  // The first entry of that name whose parent index is below 1 (the root, its children
  // and entries not linked from the root): of that exact name, else of that name in
  // another letter case; -1 when none.
  int32_t IndexOf(const String& Name) const;
  // The first entry of that name under Parent, found the same way; -1 when none.
  int32_t IndexOfChild(const String& Name, int32_t Parent) const;
  // A new stream (owned by the caller) over a copy of the entry's data, at position 0.
  // A stream shorter than one (mini) sector comes back as that whole sector.
  std::unique_ptr<platform::TMemoryStream> GetStream(int32_t Index);
  // GetStream(IndexOf(Name)); raises "DirEntry %s not found" when there is none.
  std::unique_ptr<platform::TMemoryStream> OpenStream(const String& Name);

  const std::vector<TCDFDirEntry>& Entries() const { return FEntries; }
  int32_t SectorSize() const { return FSectorSize; }
  int32_t MiniSectorSize() const { return FMiniSectorSize; }
  // The header's mini stream cutoff: streams smaller than this live in the mini stream.
  uint32_t MiniStreamCutoff() const { return FMiniStreamCutoff; }
  // The bytes of the root entry's stream that the container holds.
  size_t MiniStreamSize() const { return FMiniStream.size(); }

 private:
  void ReadHeader();
  void LoadFat();
  void LoadMiniFat();
  void LoadDirectory();
  void LinkTree();
  void LoadMiniStream();
  // One sector into Buffer (sector size bytes), what the file lacks as zeros.
  void ReadSector(int32_t Sector, uint8_t* Buffer);
  // The sector starts inside the file.
  bool SectorInFile(int32_t Sector) const;
  std::unique_ptr<platform::TMemoryStream> GetMiniStream(const TCDFDirEntry& Entry);
  std::unique_ptr<platform::TMemoryStream> GetRegularStream(const TCDFDirEntry& Entry);

  platform::TStream* FStream;
  int64_t FStreamSize = 0;
  std::array<uint8_t, 512> FHeader{};
  int32_t FSectorSize = 0;
  int32_t FMiniSectorSize = 0;
  uint32_t FMiniStreamCutoff = 0;
  std::vector<int32_t> FDifat;
  std::vector<int32_t> FFat;
  std::vector<int32_t> FMiniFat;
  // The root entry's stream, where the mini sectors live.
  std::vector<uint8_t> FMiniStream;
  bool FHasMiniStream = false;
  std::vector<TCDFDirEntry> FEntries;
};

}  // namespace vyk
