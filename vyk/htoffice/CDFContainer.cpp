#include "vyk/htoffice/CDFContainer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include <unicode/uchar.h>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/OfficeErrors.h"

namespace vyk {

namespace {

uint16_t U16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }
uint32_t U32(const uint8_t* P) {
  return uint32_t{P[0]} | uint32_t{P[1]} << 8 | uint32_t{P[2]} << 16 | uint32_t{P[3]} << 24;
}
int32_t I32(const uint8_t* P) { return static_cast<int32_t>(U32(P)); }
uint64_t U64(const uint8_t* P) { return uint64_t{U32(P)} | uint64_t{U32(P + 4)} << 32; }

[[noreturn]] void Corrupted(std::string_view Message) { throw EHtOfficeFileCorrupted(Message); }

[[noreturn]] void ContainerCorrupted() { Corrupted("Office container file is corrupted"); }

// Appends the little-endian 32-bit values of Count bytes.
void AppendLinks(std::vector<int32_t>& To, const uint8_t* From, size_t Count) {
  for (size_t i = 0; i + 4 <= Count; i += 4) To.push_back(I32(From + i));
}

TCDFDirEntry ReadEntry(const uint8_t* P) {
  TCDFDirEntry e;
  for (int i = 0; i < 32; ++i) {
    const char16_t c = U16(P + 2 * i);
    if (c == 0) break;
    e.Name.push_back(c);
  }
  e.NameLength = U16(P + 64);
  e.ObjectType = P[66];
  e.Color = P[67];
  e.LeftSibling = I32(P + 68);
  e.RightSibling = I32(P + 72);
  e.Child = I32(P + 76);
  std::memcpy(e.ClassId.data(), P + 80, 16);
  e.StateBits = U32(P + 96);
  e.CreationTime = U64(P + 100);
  e.ModificationTime = U64(P + 108);
  e.StartSector = I32(P + 116);
  e.Size = I32(P + 120);
  return e;
}

void SetParent(TCDFDirEntry& E, int32_t Parent) {
  const auto p = static_cast<uint32_t>(Parent);
  for (int i = 0; i < 4; ++i) E.ClassId[static_cast<size_t>(i)] = static_cast<uint8_t>(p >> (8 * i));
}

}  // namespace

int32_t TCDFDirEntry::Parent() const { return I32(ClassId.data()); }

TCDFContainer::TCDFContainer(platform::TStream* AStream) : FStream(AStream) {
  if (!FStream) ContainerCorrupted();
  FStreamSize = FStream->Size();
  ReadHeader();
  LoadFat();
  LoadMiniFat();
  LoadDirectory();
  LinkTree();
  LoadMiniStream();
}

TCDFContainer::~TCDFContainer() = default;

// [MS-CFB] 2.2: of the signature only the first byte is tested.
void TCDFContainer::ReadHeader() {
  size_t got = 0;
  while (got < FHeader.size()) {
    const size_t n = FStream->Read(FHeader.data() + got, FHeader.size() - got);
    if (n == 0) break;
    got += n;
  }
  if (got < FHeader.size() || FHeader[0] != 0xD0) ContainerCorrupted();
  const int64_t sectorSize = int64_t{1} << (U16(&FHeader[30]) % 32);
  const int64_t miniSectorSize = int64_t{1} << (U16(&FHeader[32]) % 32);
  if (sectorSize < 128 || sectorSize > 4096) ContainerCorrupted();
  if (miniSectorSize <= 0 || miniSectorSize > sectorSize) ContainerCorrupted();
  FSectorSize = static_cast<int32_t>(sectorSize);
  FMiniSectorSize = static_cast<int32_t>(miniSectorSize);
  FMiniStreamCutoff = U32(&FHeader[56]);
}

bool TCDFContainer::SectorInFile(int32_t Sector) const {
  return Sector >= 0 && (int64_t{Sector} + 1) * FSectorSize < FStreamSize;
}

void TCDFContainer::ReadSector(int32_t Sector, uint8_t* Buffer) {
  if (Sector < 0 || Sector >= std::numeric_limits<int32_t>::max() / FSectorSize) Corrupted("CDF header is corrupted");
  const size_t size = static_cast<size_t>(FSectorSize);
  size_t got = 0;
  // A sector the file ends in, or one past its end, reads as zeros where it lacks bytes.
  if (SectorInFile(Sector)) {
    FStream->Seek((int64_t{Sector} + 1) * FSectorSize, platform::SeekOrigin::Beginning);
    while (got < size) {
      const size_t n = FStream->Read(Buffer + got, size - got);
      if (n == 0) break;
      got += n;
    }
  }
  std::memset(Buffer + got, 0, size - got);
}

void TCDFContainer::LoadFat() {
  const size_t size = static_cast<size_t>(FSectorSize);
  AppendLinks(FDifat, &FHeader[76], 109 * 4);
  const int64_t limit = std::min<int64_t>((FStreamSize - 1) / FSectorSize, std::numeric_limits<int32_t>::max());
  std::vector<uint8_t> sector(size);
  int32_t next = I32(&FHeader[68]);
  for (int64_t count = 0; next >= 0 && count < kMaxDifatSectors && count < limit; ++count) {
    ReadSector(next, sector.data());
    AppendLinks(FDifat, sector.data(), size - 4);
    next = I32(&sector[size - 4]);
  }
  const size_t fatSectors = static_cast<size_t>(std::max<int64_t>(limit, 109));
  for (size_t i = 0; i < FDifat.size() && FDifat[i] >= 0 && i < fatSectors; ++i) {
    ReadSector(FDifat[i], sector.data());
    AppendLinks(FFat, sector.data(), size);
  }
}

void TCDFContainer::LoadMiniFat() {
  const uint32_t count = U32(&FHeader[64]);
  if (count == 0) return;
  const size_t size = static_cast<size_t>(FSectorSize);
  std::vector<uint8_t> sector(size);
  std::vector<bool> visited(FFat.size());
  int32_t current = I32(&FHeader[60]);
  for (uint32_t i = 0; i < count; ++i) {
    if (current < 0 || static_cast<size_t>(current) >= FFat.size() || visited[static_cast<size_t>(current)]) break;
    // Deliberately unlike the format's reading, a sector past the file's end ends the
    // table: it could only give zeros, and a crafted count would fill memory with them.
    if (!SectorInFile(current)) break;
    visited[static_cast<size_t>(current)] = true;
    ReadSector(current, sector.data());
    AppendLinks(FMiniFat, sector.data(), size);
    current = FFat[static_cast<size_t>(current)];
  }
}

void TCDFContainer::LoadDirectory() {
  constexpr size_t kEntry = 128;
  const size_t size = static_cast<size_t>(FSectorSize);
  const int32_t first = I32(&FHeader[48]);
  if (first < 0) return;
  std::vector<uint8_t> bytes(size);
  ReadSector(first, bytes.data());
  std::vector<bool> visited(FFat.size());
  const auto inFat = [this](int32_t S) { return S >= 0 && static_cast<size_t>(S) < FFat.size(); };
  if (inFat(first)) visited[static_cast<size_t>(first)] = true;
  for (int32_t current = first; inFat(current);) {
    const int32_t link = FFat[static_cast<size_t>(current)];
    if (link < 0 || (inFat(link) && visited[static_cast<size_t>(link)])) break;
    // Past the file's end the entries would be zeros, which end the directory anyway.
    if (!SectorInFile(link)) break;
    if (inFat(link)) visited[static_cast<size_t>(link)] = true;
    bytes.resize(bytes.size() + size);
    ReadSector(link, bytes.data() + bytes.size() - size);
    current = link;
  }
  for (size_t at = 0; at + kEntry <= bytes.size(); at += kEntry) {
    TCDFDirEntry e = ReadEntry(bytes.data() + at);
    if (e.ObjectType == TCDFDirEntry::kUnused) break;
    FEntries.push_back(std::move(e));
  }
}

// [MS-CFB] 2.6.4: the red-black tree of each storage, walked from the root's child.
void TCDFContainer::LinkTree() {
  for (TCDFDirEntry& e : FEntries) SetParent(e, -1);
  if (FEntries.empty()) return;
  const auto count = static_cast<int32_t>(FEntries.size());
  const auto exists = [count](int32_t I) { return I >= 0 && I < count; };
  if (!exists(FEntries[0].Child)) return;
  // Depth first in the order a recursive walk takes: the entry, its left sibling, its
  // right sibling, then its child. No visited marks: the count ends a cyclic tree.
  struct TVisit {
    int32_t Entry, Parent;
  };
  std::vector<TVisit> stack{{FEntries[0].Child, 0}};
  int32_t visits = 0;
  while (!stack.empty()) {
    const TVisit v = stack.back();
    stack.pop_back();
    if (++visits > kMaxTreeVisits) break;
    TCDFDirEntry& e = FEntries[static_cast<size_t>(v.Entry)];
    SetParent(e, v.Parent);
    if (exists(e.Child)) stack.push_back({e.Child, v.Entry});
    if (exists(e.RightSibling)) stack.push_back({e.RightSibling, v.Parent});
    if (exists(e.LeftSibling)) stack.push_back({e.LeftSibling, v.Parent});
  }
}

void TCDFContainer::LoadMiniStream() {
  if (FEntries.empty() || FEntries[0].Size == 0) return;
  // Deliberately unlike the format's reading, a root size larger than the file is not
  // believed: the mini stream holds at most what the file can give (mini sectors past
  // it read as zeros all the same).
  const int64_t declared = std::max<int64_t>(FEntries[0].Size, FSectorSize);
  const size_t room = static_cast<size_t>(std::min<int64_t>(declared, FStreamSize + FSectorSize));
  const size_t size = static_cast<size_t>(FSectorSize);
  std::vector<uint8_t> sector(size);
  std::vector<bool> visited(FFat.size());
  int32_t current = FEntries[0].StartSector;
  size_t filled = 0;
  for (int32_t read = 0; read < kMaxRootChainSectors; ++read) {
    if (current < 0 || static_cast<size_t>(current) >= FFat.size()) break;
    // Deliberately: a sector met again ends the chain, which could otherwise copy the
    // same sectors until the declared size is reached.
    if (visited[static_cast<size_t>(current)]) break;
    visited[static_cast<size_t>(current)] = true;
    ReadSector(current, sector.data());
    if (FMiniStream.empty()) FMiniStream.resize(room);
    const size_t n = std::min(room - filled, size);
    std::memcpy(FMiniStream.data() + filled, sector.data(), n);
    filled += n;
    current = FFat[static_cast<size_t>(current)];
    if (current < 0 || filled >= room) break;
  }
  FHasMiniStream = !FMiniStream.empty();
}

// [MS-CFB] 2.6.4: names compare by length first, then character by character upper-cased
// by the simple case mapping (one code point for one, no locale's rules).
bool TCDFContainer::SameEntryName(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    const char16_t a = A[i], b = B[i];
    if (a == b) continue;
    // Surrogates map to themselves: a pair differing in them differs.
    if (u_toupper(a) != u_toupper(b)) return false;
  }
  return true;
}

// Deliberately an entry of that exact name first, and only then one that differs in
// case: a damaged directory may hold both, and the exact one was meant.
int32_t TCDFContainer::IndexOf(const String& Name) const {
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].Parent() < 1 && FEntries[i].Name == Name) return static_cast<int32_t>(i);
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].Parent() < 1 && SameEntryName(FEntries[i].Name, Name)) return static_cast<int32_t>(i);
  return -1;
}

int32_t TCDFContainer::IndexOfChild(const String& Name, int32_t Parent) const {
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].Parent() == Parent && FEntries[i].Name == Name) return static_cast<int32_t>(i);
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].Parent() == Parent && SameEntryName(FEntries[i].Name, Name)) return static_cast<int32_t>(i);
  return -1;
}

std::unique_ptr<platform::TMemoryStream> TCDFContainer::OpenStream(const String& Name) {
  const int32_t index = IndexOf(Name);
  if (index < 0) Corrupted("DirEntry " + platform::StringToUtf8(Name) + " not found");
  return GetStream(index);
}

std::unique_ptr<platform::TMemoryStream> TCDFContainer::GetStream(int32_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= FEntries.size()) Corrupted("CDF stream index out of directory range");
  const TCDFDirEntry& e = FEntries[static_cast<size_t>(Index)];
  if (e.Size == 0) return std::make_unique<platform::TMemoryStream>();
  if (int64_t{e.Size} < int64_t{FMiniStreamCutoff}) return GetMiniStream(e);
  return GetRegularStream(e);
}

std::unique_ptr<platform::TMemoryStream> TCDFContainer::GetMiniStream(const TCDFDirEntry& Entry) {
  if (!FHasMiniStream) Corrupted("CDF is corrupted: no short stream");
  // Deliberately: a declared size the mini stream cannot hold is refused before
  // anything is allocated for it.
  if (int64_t{Entry.Size} > static_cast<int64_t>(FMiniStream.size())) ContainerCorrupted();
  const size_t mini = static_cast<size_t>(FMiniSectorSize);
  const int64_t size = Entry.Size;
  std::vector<uint8_t> buffer(static_cast<size_t>(std::max<int64_t>(size, FMiniSectorSize)));
  std::vector<bool> visited(FMiniFat.size());
  size_t filled = 0;
  for (int32_t current = Entry.StartSector;;) {
    if (current < 0 || static_cast<size_t>(current) >= FMiniFat.size() || visited[static_cast<size_t>(current)]) {
      if (static_cast<int64_t>(filled) >= size) break;
      Corrupted("CDF short stream chain is broken");
    }
    visited[static_cast<size_t>(current)] = true;
    if (filled == buffer.size()) buffer.resize(buffer.size() + mini);
    // A mini sector past the held mini stream reads as zeros.
    const size_t offset = static_cast<size_t>(current) * mini;
    const size_t n = std::min(buffer.size() - filled, mini);
    if (offset < FMiniStream.size())
      std::memcpy(buffer.data() + filled, FMiniStream.data() + offset, std::min(n, FMiniStream.size() - offset));
    filled += n;
    current = FMiniFat[static_cast<size_t>(current)];
    if (current < 0) break;
  }
  return std::make_unique<platform::TMemoryStream>(std::move(buffer));
}

std::unique_ptr<platform::TMemoryStream> TCDFContainer::GetRegularStream(const TCDFDirEntry& Entry) {
  // Deliberately: a declared size larger than the file is refused before anything is
  // allocated for it (a small file cannot hold a large stream).
  if (int64_t{Entry.Size} > FStreamSize) ContainerCorrupted();
  const size_t size = static_cast<size_t>(FSectorSize);
  std::vector<uint8_t> buffer(static_cast<size_t>(std::max<int64_t>(Entry.Size, FSectorSize)));
  std::vector<uint8_t> sector(size);
  std::vector<bool> visited(FFat.size());
  size_t filled = 0;
  for (int32_t current = Entry.StartSector;;) {
    const bool inFat = current >= 0 && static_cast<size_t>(current) < FFat.size();
    if (inFat) {
      if (visited[static_cast<size_t>(current)]) {
        if (static_cast<int64_t>(filled) >= Entry.Size) break;
        Corrupted("CDF stream chain is cyclic");
      }
      visited[static_cast<size_t>(current)] = true;
    }
    if (!inFat) {
      // As the format's reading goes: the sector is read first, which refuses a number
      // too large for any file.
      if (current >= 0) ReadSector(current, sector.data());
      Corrupted("CDF SAT index out of SAT range");
    }
    const size_t n = std::min(buffer.size() - filled, size);
    if (n > 0) {
      ReadSector(current, sector.data());
      std::memcpy(buffer.data() + filled, sector.data(), n);
      filled += n;
    }
    current = FFat[static_cast<size_t>(current)];
    if (current < 0) break;
  }
  return std::make_unique<platform::TMemoryStream>(std::move(buffer));
}

}  // namespace vyk
